// Shape points into world and view space, one routine per kind of instance.
// Each routine's arithmetic is written out in one order (products summed left
// to right, then the position or translation added), so that every build gives
// the same bits.
#include "engine/render3d/transform_points.h"
#include <cmath>
#include <cstring>
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

float CoordScale = 1.0f;

namespace {

inline FloatVector Widen(const ShapePoint *p) {
    return {(float)p->X, (float)p->Y, (float)p->Z};
}

inline FloatVector Scale(FloatVector v) {
    const float s = CoordScale;
    return {v.X * s, v.Y * s, v.Z * s};
}

// Rotation rows of m applied to v.
inline FloatVector Rotate(const Matrix &m, const FloatVector &v) {
    return {m.Row[0][0] * v.X + m.Row[0][1] * v.Y + m.Row[0][2] * v.Z,
            m.Row[1][0] * v.X + m.Row[1][1] * v.Y + m.Row[1][2] * v.Z,
            m.Row[2][0] * v.X + m.Row[2][1] * v.Y + m.Row[2][2] * v.Z};
}

inline FloatVector Add(const FloatVector &v, const FloatVector &d) {
    return {v.X + d.X, v.Y + d.Y, v.Z + d.Z};
}

inline FloatVector Translation(const Matrix &m) {
    return {m.Row[0][3], m.Row[1][3], m.Row[2][3]};
}

// The world point to the view point, left in TransformedPoint as well: the
// last point turned.
inline FloatVector *ToView(const ViewPort *vp, const FloatVector &world, FloatVector *view) {
    const FloatVector d{world.X - vp->Eye.X, world.Y - vp->Eye.Y, world.Z - vp->Eye.Z};
    *view = TransformedPoint = Rotate(vp->ViewMatrix, d);
    return view;
}

inline FloatVector Rotated(const FloatVector &p, const RamObject *o) {
    return Add(Rotate(o->Matrix, p), o->Position);
}

inline FloatVector Chained(const FloatVector &p) {
    return Add(Rotate(CurrentMatrix, p), Translation(CurrentMatrix));
}

// Up the chain: each level's rotation when it is rotated, then its position.
FloatVector CarryUpChain(FloatVector v, const RamObject *o) {
    for (; o; o = (o->Flags & ROF_PARENTED) ? o->Parent : nullptr) {
        if (o->Flags & ROF_ROTATED) v = Rotate(o->Matrix, v);
        TransformedPoint = v;
        v = Add(v, o->Position);
    }
    return v;
}

} // namespace

FloatVector *TransformPointRotated(const ViewPort *vp, const ShapePoint *p, const RamObject *o,
                                   FloatVector *world, FloatVector *view) {
    *world = Rotated(Widen(p), o);
    return ToView(vp, *world, view);
}

FloatVector *TransformPointRotatedScaled(const ViewPort *vp, const ShapePoint *p,
                                         const RamObject *o, FloatVector *world,
                                         FloatVector *view) {
    *world = Rotated(Scale(Widen(p)), o);
    return ToView(vp, *world, view);
}

FloatVector *TransformPointTranslated(const ViewPort *vp, const ShapePoint *p, const RamObject *o,
                                      FloatVector *world, FloatVector *view) {
    *world = Add(Widen(p), o->Position);
    return ToView(vp, *world, view);
}

FloatVector *TransformPointTranslatedScaled(const ViewPort *vp, const ShapePoint *p,
                                            const RamObject *o, FloatVector *world,
                                            FloatVector *view) {
    *world = Add(Scale(Widen(p)), o->Position);
    return ToView(vp, *world, view);
}

FloatVector *TransformPointChained(const ViewPort *vp, const ShapePoint *p, const RamObject *,
                                   FloatVector *world, FloatVector *view) {
    *world = Chained(Widen(p));
    return ToView(vp, *world, view);
}

FloatVector *TransformPointChainedScaled(const ViewPort *vp, const ShapePoint *p,
                                         const RamObject *, FloatVector *world,
                                         FloatVector *view) {
    *world = Chained(Scale(Widen(p)));
    return ToView(vp, *world, view);
}

void WorldPointChainedScaled(const ShapePoint *p, const RamObject *, FloatVector *out) {
    const FloatVector v = Scale(Widen(p));
    TransformedPoint = Rotate(CurrentMatrix, v);
    *out = Add(TransformedPoint, Translation(CurrentMatrix));
}

void WorldPointRotatedScaled(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    TransformedPoint = Rotate(o->Matrix, Scale(Widen(p)));
    *out = Add(TransformedPoint, o->Position);
}

void WorldPointTranslatedScaled(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    TransformedPoint = Scale(Widen(p));
    *out = Add(TransformedPoint, o->Position);
}

void ChainPointToWorld(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    *out = CarryUpChain(Widen(p), o);
}

void ObjectPointToWorld(const ShapePoint *p, const RamObject *o, FloatVector *out) {
    const i32 e = o->Shape ? o->Shape->ScaleExponent : 0;
    CoordScale = std::ldexp(1.0f, e);
    *out = CarryUpChain(Scale(Widen(p)), o);
}

u32 TransformRamObjectPoints(RamObject *o, const ViewPort *vp, FloatVector4 *world,
                             ScreenVertex *view, i16 nearDepth, PointTransformRoutine variant) {
    const RomObject *shape = o ? o->Shape : nullptr;
    if (!shape || !vp) return 0;
    const u32 count = shape->PointCount;
    const RomCoord *points = shape->Coords;
    const float nearZ = (float)nearDepth;
    u32 where = 0;
    if (o->Flags & ROF_SCREEN_FACING) {
        FloatVector origin;
        RamObjectOriginToView(o, vp, &origin);
        const float s = shape->ScaleExponent ? CoordScale : 1.0f;
        for (u32 i = 0; i < count; ++i) {
            const FloatVector p = Widen(&points[i]);
            const FloatVector v{origin.X + p.X * s, origin.Y + p.Y * s, origin.Z + p.Z * s};
            static_cast<FloatVector &>(world[i]) = v;
            static_cast<FloatVector &>(view[i]) = v;
        }
    } else if ((o->Flags & ROF_CACHED) && o->Cache && !(o->Flags & ROF_CACHE_STALE)) {
        const FloatVector4 *cache = o->Cache;
        for (u32 i = 0; i < count; ++i) ToView(vp, cache[i], &view[i]);
    } else {
        for (u32 i = 0; i < count; ++i) variant(vp, &points[i], o, &world[i], &view[i]);
        if ((o->Flags & ROF_CACHE_STALE) && o->Cache) {
            memcpy((void *)o->Cache, world, (size_t)count * sizeof(FloatVector4));
            o->Flags &= ~(u32)ROF_CACHE_STALE;
        }
    }
    for (u32 i = 0; i < count; ++i) {
        view[i].Intensity = points[i].Brightness;
        view[i].Shine = points[i].Spare;
        where |= view[i].Z >= nearZ ? POINTS_BEYOND : POINTS_NEARER;
    }
    return where;
}

void CopyRotationMatrix(const Matrix *source, Matrix *destination) {
    for (u32 r = 0; r < 3; ++r) {
        for (u32 c = 0; c < 3; ++c) destination->Row[r][c] = source->Row[r][c];
        destination->Row[r][3] = 0.0f;
    }
}

ScreenVertex *TransformMeshPoint(const FloatVector *p, const RamObject *o, const ViewPort *vp,
                                 ScreenVertex *out) {
    const FloatVector w = (o->Flags & ROF_ROTATED) ? Rotated(*p, o) : Add(*p, o->Position);
    ToView(vp, w, out);
    return out;
}

ScreenVertex *TransformMeshPointChained(const FloatVector *p, const RamObject *,
                                        const ViewPort *vp, ScreenVertex *out) {
    ToView(vp, Chained(*p), out);
    return out;
}

ScreenVertex *TransformMeshPointScaled(const FloatVector *p, const RamObject *o,
                                       const ViewPort *vp, ScreenVertex *out) {
    const FloatVector s = Scale(*p);
    const FloatVector w = (o->Flags & ROF_ROTATED) ? Rotated(s, o) : Add(s, o->Position);
    ToView(vp, w, out);
    return out;
}

ScreenVertex *TransformMeshPointChainedScaled(const FloatVector *p, const RamObject *,
                                              const ViewPort *vp, ScreenVertex *out) {
    ToView(vp, Chained(Scale(*p)), out);
    return out;
}
