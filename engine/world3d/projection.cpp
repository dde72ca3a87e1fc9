// Small projection and rasteriser arithmetic kept with the 3D layer.
#include <cstring>
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"

namespace {

// The fraction from a quotient of the dividend and divisor: a quotient with bit
// 27 set counts as negative, whatever its other bits.
u16 FractionOf(i64 dividend, i64 divisor) {
    if (divisor == 0) return 0;
    i64 q = dividend / divisor;
    if (q & (1 << 27)) return 65535;
    i64 scaled = q * 16;
    if (scaled < 0) scaled = 0;
    if (scaled > 65535) scaled = 65535;
    return (u16)(65535 - scaled);
}

} // namespace

// Both the dividend and the divisor are formed in 64 bits: the divisor of two
// far depths over a long edge passes 32 bits.
u16 PerspectiveFraction(i16 a, i16 b, u16 c, u16 d) {
    i64 dividend = (i64)c * b * 4096;
    i64 divisor = (i64)a * d - ((i64)a - b) * c;
    return FractionOf(dividend, divisor);
}

u16 PerspectiveFractionByOrder(i16 a, i16 b, u16 c, u16 d) {
    i64 nearDepth = a < b ? a : b;
    i64 farDepth = a < b ? b : a;
    i64 dividend = c * nearDepth * 4096;
    i64 divisor = farDepth * d - (farDepth - nearDepth) * c;
    return FractionOf(dividend, divisor);
}

// The camera's projection, with the screen point also as a pair.
ScreenVertex *ProjectToScreen(const ViewPort *viewport, const ScreenVertex *view,
                              ScreenVertex *screen, float screen2d[2]) {
    ProjectPoint(viewport, view, screen);
    screen2d[0] = screen->X;
    screen2d[1] = screen->Y;
    return screen;
}

// Adding 1.5 x 2^52 leaves the rounded integer in the low word of the double's
// mantissa; the addition itself rounds halves to even.
i32 FloatToIntRound(float value) {
    double shifted = (double)value + 6755399441055744.0;
    u64 bits;
    memcpy(&bits, &shifted, sizeof bits);
    return (i32)(u32)bits;
}

i16 ScreenTriangleFacing(const ScreenVertex *p0, const ScreenVertex *p1, const ScreenVertex *p2) {
    float d = (p1->X - p0->X) * (p2->Y - p0->Y) - (p2->X - p0->X) * (p1->Y - p0->Y);
    if (d < 0) return -1;
    return d > 0 ? 1 : 0;
}
