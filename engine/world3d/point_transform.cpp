// Points between object, world, view and screen space, one routine per way of
// getting there so that the renderer's per-point loops make no decisions.
#include "engine/world3d/point_transform.h"
#include <cmath>
#include "engine/display2d/port.h"
#include "engine/render3d/rotate_vector.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/matrix.h"

Matrix CurrentMatrix;
FloatVector TransformedPoint;

namespace {

const RamObject *ParentOf(const RamObject *o) {
    return (o->Flags & ROF_PARENTED) ? o->Parent : nullptr;
}

FloatVector Widen(const ShapePoint *p) {
    return {(float)p->X, (float)p->Y, (float)p->Z};
}

// Rotation rows of m applied to v.
FloatVector Rotate(const Matrix &m, const FloatVector &v) {
    return {m.Row[0][0] * v.X + m.Row[0][1] * v.Y + m.Row[0][2] * v.Z,
            m.Row[1][0] * v.X + m.Row[1][1] * v.Y + m.Row[1][2] * v.Z,
            m.Row[2][0] * v.X + m.Row[2][1] * v.Y + m.Row[2][2] * v.Z};
}

void AddPosition(const RamObject *o, FloatVector *v) {
    v->X = v->X + o->Position.X;
    v->Y = v->Y + o->Position.Y;
    v->Z = v->Z + o->Position.Z;
}

// The low 16 bits of the truncated value.
i16 TruncateShort(float f) {
    return (i16)TruncateToInt(f);
}

void StoreShort(const FloatVector &v, ShapePoint *out) {
    out->X = TruncateShort(v.X);
    out->Y = TruncateShort(v.Y);
    out->Z = TruncateShort(v.Z);
}

} // namespace

void RamObjectPointToWorld(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    FloatVector v = Widen(p);
    for (; o; o = ParentOf(o)) {
        if (o->Flags & ROF_ROTATED) v = Rotate(o->Matrix, v);
        TransformedPoint = v;
        AddPosition(o, &v);
    }
    *out = v;
}

void ObjectPointToWorldUnchained(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    FloatVector v = Rotate(o->Matrix, Widen(p));
    TransformedPoint = v;
    AddPosition(o, &v);
    *out = v;
}

void OffsetByRamObjectPosition(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    FloatVector v = Widen(p);
    TransformedPoint = v;
    AddPosition(o, &v);
    *out = v;
}

void BuildGlobalMatrix(const RamObject *o) {
    SetIdentityMatrix(&CurrentMatrix);
    for (; o; o = ParentOf(o)) {
        if (o->Flags & ROF_ROTATED) ConcatMatrix(&o->Matrix, &CurrentMatrix);
        CurrentMatrix.Row[0][3] = CurrentMatrix.Row[0][3] + o->Position.X;
        CurrentMatrix.Row[1][3] = CurrentMatrix.Row[1][3] + o->Position.Y;
        CurrentMatrix.Row[2][3] = CurrentMatrix.Row[2][3] + o->Position.Z;
    }
}

void TransformByGlobalMatrix(const ShapePoint *p, const RamObject *, FloatVector *out) {
    FloatVector v = Rotate(CurrentMatrix, Widen(p));
    TransformedPoint = v;
    out->X = v.X + CurrentMatrix.Row[0][3];
    out->Y = v.Y + CurrentMatrix.Row[1][3];
    out->Z = v.Z + CurrentMatrix.Row[2][3];
}

void WorldToView(const ViewPort *vp, const FloatVector *world, FloatVector *out) {
    FloatVector d{world->X - vp->Eye.X, world->Y - vp->Eye.Y, world->Z - vp->Eye.Z};
    *out = TransformedPoint = Rotate(vp->ViewMatrix, d);
}

void RamObjectOriginToView(const RamObject *o, const ViewPort *vp, FloatVector *out) {
    const ShapePoint origin{0, 0, 0};
    FloatVector world;
    RamObjectPointToWorld(&origin, o, &world);
    WorldToView(vp, &world, out);
}

void RamObjectPointToViewInt(const ShapePoint *p, const RamObject *o, const ViewPort *vp,
                             i32 out[3]) {
    FloatVector world, view;
    ObjectPointToWorldUnchained(p, o, &world);
    WorldToView(vp, &world, &view);
    out[0] = TruncateToInt(view.X);
    out[1] = TruncateToInt(view.Y);
    out[2] = TruncateToInt(view.Z);
}

void RotatePointToShort(const ShapePoint *p, const RamObject *o, ShapePoint *out) {
    TransformedPoint = Rotate(o->Matrix, Widen(p));
    StoreShort(TransformedPoint, out);
}

void RotatePointToShortChain(const ShapePoint *p, const RamObject *o, ShapePoint *out) {
    FloatVector v = Widen(p);
    for (; o; o = ParentOf(o)) v = Rotate(o->Matrix, v);
    TransformedPoint = v;
    StoreShort(v, out);
}

void RotatePointByGlobalMatrix(const ShapePoint *p, const RamObject *, ShapePoint *out) {
    TransformedPoint = Rotate(CurrentMatrix, Widen(p));
    StoreShort(TransformedPoint, out);
}

float ProjectSize(const ViewPort *vp, float depth, float size) {
    float d = depth < vp->Near ? vp->Near : depth;
    return size * (float)vp->ProjectionDistance / d;
}

// The ray is built in view space at the near distance (scaled by 256), turned
// to world axes and normalised; the hit is found by similar triangles from the
// eye's height over the plane.
i16 ScreenToGround(const ViewPort *vp, i32 sx, i32 sy, FloatVector *out, i32 groundY) {
    if (!vp || !vp->Port) return -1;
    float units = (float)vp->ProjectionDistance;
    float depth = vp->Near * 256.0f;
    // The pixel scales are plain pixels per world unit, so the ray through a
    // pixel is the one the projection maps onto it.
    FloatVector d;
    d.X = (float)((i64)sx - vp->Port->CentreX) / vp->PixelsPerUnitX * vp->Near * 256.0f / units;
    d.Y = (float)((i64)sy - vp->Port->CentreY) / vp->PixelsPerUnitY * vp->Near * 256.0f / units;
    d.Z = depth;
    InverseRotateVector(&d, &vp->ViewMatrix);
    d.Y = -d.Y;
    NormaliseFloatVector(&d);
    if (std::fabs(d.Y) < 0.015625f) return -1;

    float height = vp->Eye.Y - (float)groundY;
    out->X = d.X / d.Y * height + vp->Eye.X;
    out->Y = (float)groundY;
    out->Z = d.Z / d.Y * height + vp->Eye.Z;

    // Behind the eye when the offset to the hit runs against the ray: along x,
    // or along z when the x offset is under one unit.
    float offset = std::trunc(out->X - vp->Eye.X), along = d.X;
    if (offset == 0.0f) offset = std::trunc(out->Z - vp->Eye.Z), along = d.Z;
    if ((offset >= 0.0f && along < 0.0f) || (offset < 0.0f && along > 0.0f)) return -1;
    return 0;
}

i16 ScreenToGround(i32 sx, i32 sy, FloatVector *out, i32 groundY) {
    return ScreenToGround(CurrentViewPort, sx, sy, out, groundY);
}

i16 ScreenWinding(const ScreenVertex *points) {
    float w = (points[1].X - points[0].X) * (points[2].Y - points[0].Y) -
              (points[2].X - points[0].X) * (points[1].Y - points[0].Y);
    return w > 0.0f ? 1 : w == 0.0f ? 0 : -1;
}
