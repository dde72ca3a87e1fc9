// Ground facets and the probes that find them under a point: a facet is
// marked once as ground when it lies more level than steep, and a probe
// counts the crossings of a ray along +x over each ground facet's outline in
// x and z (or over each triangle of its fan) to find the facets the point
// lies in, with their plane's height.
#include <cmath>
#include "engine/world3d/float_vector.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/outline_inside.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/text_writer.h"
#include "engine/world3d/texture.h"

namespace {

bool Indexed(const RomObject &shape, const Facet &f, u16 count) {
    for (u16 k = 0; k < count; ++k)
        if (f.Points[k] >= shape.PointCount) return false;
    return true;
}

u16 PointsOf(const Facet &f) {
    return f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
}

Texture *FirstFront(const Facet &f) {
    return (f.Flags & FF_PAIRS) ? (f.FrontPairs ? f.FrontPairs[0] : nullptr) : f.Front;
}
Texture *FirstBack(const Facet &f) {
    return (f.Flags & FF_PAIRS) ? (f.BackPairs ? f.BackPairs[0] : nullptr) : f.Back;
}

// The probe's group distance, wrapping round groupCount groups.
i32 GroupDistance(i32 probe, i32 own, i32 count) {
    i32 d = probe - own;
    if (d < -(count / 2)) d += count + 1;
    if (d > count / 2) d -= count;
    return d < 0 ? -d : d;
}

// A facet point scaled as the shape is drawn.
FloatVector Scaled(const RomCoord &p, float scale) {
    return FloatVector{p.X * scale, p.Y * scale, p.Z * scale};
}

// What both probes share: the list cleared; the shape, the point relative to
// the instance in whole units within -32768..32767 and the scale, when the
// instance's group is near enough the probe's.
struct Probe {
    const RomObject *shape;
    float x, z, scale;
};
bool StartProbe(const RamObject *object, intptr_t point, intptr_t group, intptr_t groupCount,
                intptr_t maxDistance, Probe *probe) {
    GroundHits.Count = 0;
    const float *at = (const float *)point;
    const i16 *probeGroup = (const i16 *)group, *count = (const i16 *)groupCount,
              *most = (const i16 *)maxDistance;
    const RomObject *shape = object ? object->Shape : nullptr;
    if (!shape || !shape->Facets || !shape->Coords || !at || !probeGroup || !count || !most)
        return false;
    if (GroupDistance(*probeGroup, object->Group, *count) > *most) return false;
    const float fx = at[0] - object->Position.X, fz = at[2] - object->Position.Z;
    if (!(fx > -32769.0f && fx < 32768.0f && fz > -32769.0f && fz < 32768.0f)) return false;
    // The crossing test and the height take the points alike, as drawn.
    *probe = Probe{shape, (float)(i32)fx, (float)(i32)fz, std::ldexp(1.0f, shape->ScaleExponent)};
    return true;
}

// The height under (x, z) of the plane through three points: false for a
// plane standing upright, which has none. Upright is told exactly, from the
// points' whole coordinates (scaled by a power of two), not by a normal whose
// rounding could leave it a hair off upright and the height far away; such a
// triangle can still hold the point by the crossing rule when the point lies
// on its edge.
bool PlaneHeight(const FloatVector &p0, const FloatVector &p1, const FloatVector &p2, float x,
                 float z, float *y) {
    const double across = ((double)p1.X - p0.X) * ((double)p2.Z - p0.Z) -
                          ((double)p2.X - p0.X) * ((double)p1.Z - p0.Z);
    if (across == 0.0) return false;
    FloatVector n;
    CalcFloatNormal(&p0, &p1, &p2, &n);
    NormaliseFloatVector(&n);
    if (n.Y == 0.0f) return false;
    *y = p0.Y - (n.X * (x - p0.X) + n.Z * (z - p0.Z)) / n.Y;
    return true;
}

void RecordHit(const Facet &f, u16 index, float height, u32 brightness) {
    const i32 hit = GroundHits.Count++;
    GroundHits.Heights[hit] = TruncateToInt(height);
    GroundHits.Brightness[hit] = (i32)brightness;
    GroundHits.Front[hit] = FirstFront(f);
    GroundHits.Back[hit] = FirstBack(f);
    GroundHits.Facets[hit] = index;
}

} // namespace

i16 MarkGroundFacets(RamObject *object) {
    const RomObject *shape = object ? object->Shape : nullptr;
    if (!shape || !shape->Facets || !shape->Coords) return 0;
    for (u16 i = 0; i < shape->FacetCount; ++i) {
        Facet &f = shape->Facets[i];
        if (PointsOf(f) <= 2 || !Indexed(*shape, f, 3)) continue;
        FloatVector p[3], n;
        for (u16 k = 0; k < 3; ++k)
            ObjectPointToWorldUnchained(&shape->Coords[f.Points[k]], object, &p[k]);
        CalcFloatNormal(&p[0], &p[1], &p[2], &n);
        const float x = std::fabs(n.X), y = std::fabs(n.Y), z = std::fabs(n.Z);
        if (y > x && y > z) f.Flags |= FF_GROUND;
    }
    return 0;
}

i16 FindGroundHitsByCrossings(RamObject *object, intptr_t point, intptr_t group,
                              intptr_t groupCount, intptr_t maxDistance) {
    Probe p;
    if (!StartProbe(object, point, group, groupCount, maxDistance, &p)) return -1;
    const RomObject *shape = p.shape;
    for (u16 i = 0; i < shape->FacetCount && GroundHits.Count < (i32)MAXGROUNDHITS; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = PointsOf(f);
        if (!(f.Flags & FF_GROUND) || points < 3 || !Indexed(*shape, f, points)) continue;
        FloatVector outline[MAXFACETPOINTS];
        for (u16 k = 0; k < points; ++k) outline[k] = Scaled(shape->Coords[f.Points[k]], p.scale);
        float y;
        if (!InsideOutlineXZ(outline, points, p.x, p.z) ||
            !PlaneHeight(outline[0], outline[1], outline[2], p.x, p.z, &y))
            continue;
        u32 brightness = 0;
        for (u16 k = 0; k < points; ++k) brightness += shape->Coords[f.Points[k]].Brightness;
        RecordHit(f, i, object->Position.Y + y, brightness / points);
    }
    return GroundHits.Count ? 0 : -1;
}

// Each triangle of a ground facet's fan (its first point and each later pair)
// that holds the point is a hit of its own, its height that of its own plane,
// without the instance's height: the caller adds it.
i16 FindGroundHits(RamObject *object, intptr_t point, intptr_t group, intptr_t groupCount,
                   intptr_t maxDistance) {
    Probe p;
    if (!StartProbe(object, point, group, groupCount, maxDistance, &p)) return -1;
    const RomObject *shape = p.shape;
    for (u16 i = 0; i < shape->FacetCount && GroundHits.Count < (i32)MAXGROUNDHITS; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = PointsOf(f);
        if (!(f.Flags & FF_GROUND) || points < 3 || !Indexed(*shape, f, points)) continue;
        for (u16 k = 0; k + 2 < points && GroundHits.Count < (i32)MAXGROUNDHITS; ++k) {
            const RomCoord *c[3] = {&shape->Coords[f.Points[0]], &shape->Coords[f.Points[k + 1]],
                                    &shape->Coords[f.Points[k + 2]]};
            const FloatVector t[3] = {Scaled(*c[0], p.scale), Scaled(*c[1], p.scale),
                                      Scaled(*c[2], p.scale)};
            float y;
            if (!InsideOutlineXZ(t, 3, p.x, p.z) || !PlaneHeight(t[0], t[1], t[2], p.x, p.z, &y)) continue;
            RecordHit(f, i, y, ((u32)c[0]->Brightness + c[1]->Brightness + c[2]->Brightness) / 3);
        }
    }
    return GroundHits.Count ? 0 : -1;
}

i32 GetGroundHitCount() {
    return GroundHits.Count;
}

i32 GetGroundHitHeight(i16 n) {
    return n >= 0 && n < GroundHits.Count ? GroundHits.Heights[n] : -1;
}

i32 GetGroundHitBrightness(i16 n) {
    return n >= 0 && n < GroundHits.Count ? GroundHits.Brightness[n] : -1;
}

i16 GetGroundHitTextures(i16 n, Texture **front, Texture **back) {
    if (n < 0 || n >= GroundHits.Count) return -1;
    if (front) *front = GroundHits.Front[n];
    if (back) *back = GroundHits.Back[n];
    return 0;
}
