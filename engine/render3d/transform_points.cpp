// Shape points into world and view space, one routine per kind of instance.
// The arithmetic is written out once in one order (products summed left to
// right, then the position or translation added), so that every build gives
// the same bits; the whole-shape transform runs the known variants' arithmetic
// inline, with the matrices held in locals, instead of a call per point.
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

inline FloatVector Scale(FloatVector v, float s) {
    return {v.X * s, v.Y * s, v.Z * s};
}
inline FloatVector Scale(FloatVector v) {
    return Scale(v, CoordScale);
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

// The world point of every variant: scaled when asked, turned by the rows of
// a matrix when asked, then moved by an offset (the instance's position, or
// the composed matrix's translation column).
template <bool ROTATE, bool SCALE>
inline FloatVector WorldOf(FloatVector p, const Matrix &m, const FloatVector &offset, float s) {
    if (SCALE) p = Scale(p, s);
    if (ROTATE) p = Rotate(m, p);
    return Add(p, offset);
}

// The view transform: world less the eye, turned by the view matrix's rows.
// Held in a record of its own so that a loop keeps it in registers while it
// writes points.
struct ViewTransform {
    Matrix m;
    FloatVector eye;
    explicit ViewTransform(const ViewPort *vp) : m(vp->ViewMatrix), eye(vp->Eye) {}
    FloatVector operator()(const FloatVector &w) const {
        return Rotate(m, FloatVector{w.X - eye.X, w.Y - eye.Y, w.Z - eye.Z});
    }
};

// The view point, left in TransformedPoint as well: the last point turned.
inline FloatVector *ToView(const ViewPort *vp, const FloatVector &world, FloatVector *view) {
    *view = TransformedPoint = ViewTransform(vp)(world);
    return view;
}

template <bool ROTATE, bool SCALE>
inline FloatVector *Variant(const ViewPort *vp, const ShapePoint *p, const Matrix &m,
                            const FloatVector &offset, FloatVector *world, FloatVector *view) {
    *world = WorldOf<ROTATE, SCALE>(Widen(p), m, offset, CoordScale);
    return ToView(vp, *world, view);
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

// A shape's points and the lists they go to. They come from one of the loops
// below, chosen once per instance: a variant's arithmetic inline (the same as
// the variant's own), the cache, or the screen-facing layout; else the
// variant called per point.
struct Points {
    const RomCoord *coords;
    u32 count;
    FloatVector4 *world;
    ScreenVertex *view;
    float nearZ;

    // Point i's view point takes the shape point's light bytes; answers its
    // near bit.
    u32 Finish(u32 i, const FloatVector &v) const {
        ScreenVertex &out = view[i];
        static_cast<FloatVector &>(out) = v;
        out.Intensity = coords[i].Brightness;
        out.Shine = coords[i].Spare;
        return v.Z >= nearZ ? POINTS_BEYOND : POINTS_NEARER;
    }
};

template <bool ROTATE, bool SCALE>
u32 Transform(const Points &p, const ViewPort *vp, const Matrix &m, const FloatVector &offset) {
    const Matrix rotation = m;
    const FloatVector move = offset;
    const float s = CoordScale;
    const ViewTransform toView(vp);
    u32 where = 0;
    for (u32 i = 0; i < p.count; ++i) {
        const FloatVector w = WorldOf<ROTATE, SCALE>(Widen(&p.coords[i]), rotation, move, s);
        static_cast<FloatVector &>(p.world[i]) = w;
        where |= p.Finish(i, toView(w));
    }
    return where;
}

u32 FromCache(const Points &p, const ViewPort *vp, const FloatVector4 *cache) {
    const ViewTransform toView(vp);
    u32 where = 0;
    for (u32 i = 0; i < p.count; ++i) where |= p.Finish(i, toView(cache[i]));
    return where;
}

u32 FacingTheScreen(const Points &p, const FloatVector &origin, float s) {
    u32 where = 0;
    for (u32 i = 0; i < p.count; ++i) {
        const FloatVector q = Widen(&p.coords[i]);
        const FloatVector v{origin.X + q.X * s, origin.Y + q.Y * s, origin.Z + q.Z * s};
        static_cast<FloatVector &>(p.world[i]) = v;
        where |= p.Finish(i, v);
    }
    return where;
}

u32 ThroughVariant(const Points &p, const ViewPort *vp, const RamObject *o,
                   PointTransformRoutine variant) {
    const Matrix &c = CurrentMatrix;
    if (variant == TransformPointRotated)
        return Transform<true, false>(p, vp, o->Matrix, o->Position);
    if (variant == TransformPointRotatedScaled)
        return Transform<true, true>(p, vp, o->Matrix, o->Position);
    if (variant == TransformPointTranslated)
        return Transform<false, false>(p, vp, o->Matrix, o->Position);
    if (variant == TransformPointTranslatedScaled)
        return Transform<false, true>(p, vp, o->Matrix, o->Position);
    if (variant == TransformPointChained) return Transform<true, false>(p, vp, c, Translation(c));
    if (variant == TransformPointChainedScaled)
        return Transform<true, true>(p, vp, c, Translation(c));
    u32 where = 0;
    for (u32 i = 0; i < p.count; ++i) {
        FloatVector v;
        variant(vp, &p.coords[i], o, &p.world[i], &v);
        where |= p.Finish(i, v);
    }
    return where;
}

} // namespace

FloatVector *TransformPointRotated(const ViewPort *vp, const ShapePoint *p, const RamObject *o,
                                   FloatVector *world, FloatVector *view) {
    return Variant<true, false>(vp, p, o->Matrix, o->Position, world, view);
}

FloatVector *TransformPointRotatedScaled(const ViewPort *vp, const ShapePoint *p,
                                         const RamObject *o, FloatVector *world,
                                         FloatVector *view) {
    return Variant<true, true>(vp, p, o->Matrix, o->Position, world, view);
}

FloatVector *TransformPointTranslated(const ViewPort *vp, const ShapePoint *p, const RamObject *o,
                                      FloatVector *world, FloatVector *view) {
    return Variant<false, false>(vp, p, o->Matrix, o->Position, world, view);
}

FloatVector *TransformPointTranslatedScaled(const ViewPort *vp, const ShapePoint *p,
                                            const RamObject *o, FloatVector *world,
                                            FloatVector *view) {
    return Variant<false, true>(vp, p, o->Matrix, o->Position, world, view);
}

FloatVector *TransformPointChained(const ViewPort *vp, const ShapePoint *p, const RamObject *,
                                   FloatVector *world, FloatVector *view) {
    return Variant<true, false>(vp, p, CurrentMatrix, Translation(CurrentMatrix), world, view);
}

FloatVector *TransformPointChainedScaled(const ViewPort *vp, const ShapePoint *p, const RamObject *,
                                         FloatVector *world, FloatVector *view) {
    return Variant<true, true>(vp, p, CurrentMatrix, Translation(CurrentMatrix), world, view);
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
    const Points p{shape->Coords, shape->PointCount, world, view, (float)nearDepth};
    u32 where;
    if (o->Flags & ROF_SCREEN_FACING) {
        FloatVector origin;
        RamObjectOriginToView(o, vp, &origin);
        where = FacingTheScreen(p, origin, shape->ScaleExponent ? CoordScale : 1.0f);
    } else if ((o->Flags & ROF_CACHED) && o->Cache && !(o->Flags & ROF_CACHE_STALE)) {
        where = FromCache(p, vp, o->Cache);
    } else {
        where = ThroughVariant(p, vp, o, variant);
        if ((o->Flags & ROF_CACHE_STALE) && o->Cache) {
            memcpy((void *)o->Cache, world, (size_t)p.count * sizeof(FloatVector4));
            o->Flags &= ~(u32)ROF_CACHE_STALE;
        }
    }
    if (p.count) TransformedPoint = view[p.count - 1];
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
    const FloatVector w = (o->Flags & ROF_ROTATED)
                              ? WorldOf<true, false>(*p, o->Matrix, o->Position, 1.0f)
                              : WorldOf<false, false>(*p, o->Matrix, o->Position, 1.0f);
    ToView(vp, w, out);
    return out;
}

ScreenVertex *TransformMeshPointChained(const FloatVector *p, const RamObject *, const ViewPort *vp,
                                        ScreenVertex *out) {
    ToView(vp, WorldOf<true, false>(*p, CurrentMatrix, Translation(CurrentMatrix), 1.0f), out);
    return out;
}

ScreenVertex *TransformMeshPointScaled(const FloatVector *p, const RamObject *o, const ViewPort *vp,
                                       ScreenVertex *out) {
    const FloatVector w = (o->Flags & ROF_ROTATED)
                              ? WorldOf<true, true>(*p, o->Matrix, o->Position, CoordScale)
                              : WorldOf<false, true>(*p, o->Matrix, o->Position, CoordScale);
    ToView(vp, w, out);
    return out;
}

ScreenVertex *TransformMeshPointChainedScaled(const FloatVector *p, const RamObject *,
                                              const ViewPort *vp, ScreenVertex *out) {
    ToView(vp, WorldOf<true, true>(*p, CurrentMatrix, Translation(CurrentMatrix), CoordScale), out);
    return out;
}
