// Routines that work through the current viewport: pixels into the world, the
// view matrix in and out, clearing part of its port.
#include "engine/world3d/screen_rays.h"
#include <cmath>
#include "engine/display2d/port.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"

namespace {

i32 Held32(i64 v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (i32)v;
}

// The world offset from the eye that the view matrix turns into v: the
// matrix's inverse, not its transpose. Rows built from the 16.16 sine table
// are a few parts in 100000 off unit length, which the transpose would carry
// into a ray a hundredth of a pixel off its pixel. False for a matrix that
// has no inverse.
bool ViewToWorldOffset(const Matrix &m, FloatVector *v) {
    const double a = m.Row[0][0], b = m.Row[0][1], c = m.Row[0][2];
    const double d = m.Row[1][0], e = m.Row[1][1], f = m.Row[1][2];
    const double g = m.Row[2][0], h = m.Row[2][1], i = m.Row[2][2];
    const double A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    if (!(det != 0.0) || !std::isfinite(det)) return false;
    const double x = v->X, y = v->Y, z = v->Z;
    v->X = (float)((A * x + (c * h - b * i) * y + (b * f - c * e) * z) / det);
    v->Y = (float)((B * x + (a * i - c * g) * y + (c * d - a * f) * z) / det);
    v->Z = (float)((C * x + (b * g - a * h) * y + (a * e - b * d) * z) / det);
    return true;
}

} // namespace

i16 ScreenToWorldFlat(i32 sx, i32 sy, i32 out[3]) {
    const ViewPort *vp = CurrentViewPort;
    if (!vp || !vp->Port || vp->ScaleX == 0.0f || vp->ScaleY == 0.0f) return -1;
    const float d = vp->Near;
    const i64 across = TruncateToInt64(
        (float)TruncateToInt64((float)((i64)sx - vp->Port->CentreX) * d) / vp->ScaleX);
    const i64 down = TruncateToInt64(
        (float)TruncateToInt64((float)((i64)sy - vp->Port->CentreY) * d) / vp->ScaleY);
    out[0] = Held32(across + TruncateToInt64(vp->Eye.X));
    out[1] = Held32(TruncateToInt64(vp->Eye.Y) - down);
    out[2] = Held32(TruncateToInt64(d) + TruncateToInt64(vp->Eye.Z));
    return 0;
}

// The projection's own sizes, so that WorldToView and ProjectPoint put the
// point back on the pixel's centre.
i16 ScreenToWorldPoint(i32 sx, i32 sy, FloatVector *out) {
    const ViewPort *vp = CurrentViewPort;
    if (!vp || !vp->Port) return -1;
    const ::Port *port = vp->Port;
    const float a = vp->ViewWidth, b = vp->ViewHeight, c = vp->ProjectionDistance;
    const float width = port->Width, height = port->Height;
    if (width == 0.0f || height == 0.0f || c == 0.0f) return -1;
    const float d = vp->Near;
    FloatVector v;
    v.X = (a * ((float)sx + 0.5f - (float)port->CentreX) * d) / (width * c);
    v.Y = -(b * ((float)sy + 0.5f - (float)port->CentreY) * d) / (height * c);
    v.Z = d;
    if (!ViewToWorldOffset(vp->ViewMatrix, &v)) return -1;
    out->X = v.X + vp->Eye.X;
    out->Y = v.Y + vp->Eye.Y;
    out->Z = v.Z + vp->Eye.Z;
    return 0;
}

i16 GetViewMatrix(Matrix *out) {
    if (!CurrentViewPort || !out) return -1;
    *out = CurrentViewPort->ViewMatrix;
    return 0;
}

i16 SetViewMatrix(const Matrix *matrix) {
    if (!CurrentViewPort || !matrix) return -1;
    CurrentViewPort->ViewMatrix = *matrix;
    return 0;
}

i16 ClearViewPortArea(i32 x0, i32 y0, i32 x1, i32 y1) {
    if (!CurrentViewPort) return -1;
    return ClearPortArea(CurrentViewPort->PortHandle, x0, y0, x1, y1);
}
