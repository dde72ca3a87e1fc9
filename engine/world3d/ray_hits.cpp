// A ray against the facets of a placed instance: each facet's points are
// carried into the world as it is tested, so no shape is too big for the test
// and nothing is allocated.
#include <cmath>
#include "engine/world3d/float_vector.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/screen_rays.h"
#include "engine/world3d/shape.h"

namespace {

float Dot(const FloatVector &a, const FloatVector &b) {
    return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

// Object space to world as the instance is drawn: its own rotation (when it
// is rotated) and position, or the chain of its parents composed.
Matrix WorldTransform(const RamObject *o) {
    Matrix m;
    if ((o->Flags & ROF_PARENTED) && o->Parent) {
        const Matrix kept = CurrentMatrix;
        BuildGlobalMatrix(o);
        m = CurrentMatrix;
        CurrentMatrix = kept;
        return m;
    }
    if (o->Flags & ROF_ROTATED)
        m = o->Matrix;
    else
        SetIdentityMatrix(&m);
    m.Row[0][3] = o->Position.X;
    m.Row[1][3] = o->Position.Y;
    m.Row[2][3] = o->Position.Z;
    return m;
}

FloatVector Apply(const Matrix &m, const FloatVector &v) {
    FloatVector out;
    float *o = &out.X;
    for (u32 r = 0; r < 3; ++r)
        o[r] = m.Row[r][0] * v.X + m.Row[r][1] * v.Y + m.Row[r][2] * v.Z + m.Row[r][3];
    return out;
}

// The level whose switch distance first reaches the origin's world z; -1 when
// none does or its shape is missing.
i32 DetailLevel(const RamObject *o, float originZ) {
    for (u16 level = 0; level < DETAIL_LEVELS; ++level)
        if ((double)o->DetailDistances[level] >= (double)originZ)
            return o->DetailShapes[level] ? level : -1;
    return -1;
}

Texture *FrontOf(const Facet &f) {
    if (f.Flags & FF_PAIRS) return f.FrontPairs ? f.FrontPairs[0] : nullptr;
    return f.Front;
}

Texture *BackOf(const Facet &f) {
    if (f.Flags & FF_PAIRS) return f.BackPairs ? f.BackPairs[0] : nullptr;
    return f.Back;
}

// Crossings of the facet's outline by the ray from the hit point along the
// first of the two axes kept (the normal's largest is dropped); odd: inside.
bool Inside(const FloatVector *points, u16 count, const FloatVector &normal,
            const FloatVector &hit) {
    const float ax = std::fabs(normal.X), ay = std::fabs(normal.Y), az = std::fabs(normal.Z);
    u32 drop;
    if (ax <= ay)
        drop = ay <= az ? 2 : 1;
    else
        drop = ax <= az ? 2 : 0;
    const u32 u = drop == 0 ? 1 : 0;
    const u32 v = drop == 2 ? 1 : 2;
    const float *h = &hit.X;
    bool inside = false;
    for (u16 k = 0; k < count; ++k) {
        const float *p = &points[(k + 1) % count].X;
        const float *q = &points[(k + 2) % count].X;
        const float pu = p[u] - h[u], pv = p[v] - h[v];
        const float qu = q[u] - h[u], qv = q[v] - h[v];
        if ((pv >= 0.0f) == (qv >= 0.0f)) continue;
        const bool pBeyond = pu >= 0.0f, qBeyond = qu >= 0.0f;
        if (pBeyond && qBeyond)
            inside = !inside;
        else if ((pBeyond || qBeyond) && pu - pv * (qu - pu) / (qv - pv) > 0.0f)
            inside = !inside;
    }
    return inside;
}

} // namespace

u32 RayHitsRamObject(Ray *ray, RamObject *object, RayHit *hits, u32 capacity) {
    NormaliseFloatVector(&ray->Direction);
    if (!object) return 0;
    const Matrix toWorld = WorldTransform(object);
    if (object->Flags & ROF_DETAIL_LEVELS) {
        const FloatVector origin = Apply(toWorld, FloatVector{0.0f, 0.0f, 0.0f});
        const i32 level = DetailLevel(object, origin.Z);
        if (level < 0) return 0;
        object->Shape = object->DetailShapes[level];
    }
    const RomObject *shape = object->Shape;
    if (!shape || !shape->Coords || !shape->Facets) return 0;
    const float scale = std::ldexp(1.0f, shape->ScaleExponent);
    if (object->Flags & ROF_SCREEN_FACING) return 0;

    const FloatVector &origin = ray->Origin;
    const FloatVector &direction = ray->Direction;
    u32 found = 0;
    for (u16 f = 0; f < shape->FacetCount && found < capacity; ++f) {
        const Facet &facet = shape->Facets[f];
        const u16 count = facet.PointCount < MAXFACETPOINTS ? facet.PointCount : MAXFACETPOINTS;
        if (count < 3) continue;
        FloatVector points[MAXFACETPOINTS];
        bool whole = true;
        for (u16 k = 0; k < count && whole; ++k) {
            const u16 index = facet.Points[k];
            whole = index < shape->PointCount;
            if (!whole) break;
            const RomCoord &c = shape->Coords[index];
            points[k] = Apply(toWorld, FloatVector{c.X * scale, c.Y * scale, c.Z * scale});
        }
        if (!whole) continue;

        FloatVector normal;
        CalcFloatNormal(&points[2], &points[1], &points[0], &normal);
        NormaliseFloatVector(&normal);
        const float d = -Dot(normal, points[0]);
        const float s = Dot(normal, direction);
        Texture *front = FrontOf(facet), *back = BackOf(facet);
        Texture *side;
        if (front && s < 0.0f)
            side = front;
        else if (back && s > 0.0f)
            side = back;
        else
            continue;
        const float t = -(Dot(normal, origin) + d) / s;
        if (!(t > 0.0f)) continue;
        const FloatVector hit{origin.X + t * direction.X, origin.Y + t * direction.Y,
                              origin.Z + t * direction.Z};
        if (!Inside(points, count, normal, hit)) continue;
        hits[found++] = RayHit{t, hit, ray->Origin.W, side};
    }
    return found;
}
