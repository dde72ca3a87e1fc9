// Ground facets and the probe that finds them under a point: a facet is
// marked once as ground when it lies more level than steep, and a probe
// counts the crossings of a ray along +x over each ground facet's outline in
// x and z to find the facets the point lies in, with their plane's height.
#include <cmath>
#include "engine/world3d/float_vector.h"
#include "engine/world3d/object_groups.h"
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

// Odd crossings of the ray from (x, z) towards +x: the point is inside.
bool Inside(const RomObject &shape, const Facet &f, u16 count, float scale, float x, float z) {
    u32 crossings = 0;
    for (u16 k = 0; k < count; ++k) {
        const FloatVector a = Scaled(shape.Coords[f.Points[k]], scale);
        const FloatVector b = Scaled(shape.Coords[f.Points[(k + 1) % count]], scale);
        if ((a.Z >= z) == (b.Z >= z)) continue;
        const bool aRight = a.X > x, bRight = b.X > x;
        if (aRight && bRight)
            ++crossings;
        else if ((aRight || bRight) && a.X + (z - a.Z) * (b.X - a.X) / (b.Z - a.Z) >= x)
            ++crossings;
    }
    return crossings & 1;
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
    GroundHits.Count = 0;
    const float *at = (const float *)point;
    const i16 *probeGroup = (const i16 *)group, *count = (const i16 *)groupCount,
              *most = (const i16 *)maxDistance;
    const RomObject *shape = object ? object->Shape : nullptr;
    if (!shape || !shape->Facets || !shape->Coords || !at || !probeGroup || !count || !most)
        return -1;
    if (GroupDistance(*probeGroup, object->Group, *count) > *most) return -1;
    const float fx = at[0] - object->Position.X, fz = at[2] - object->Position.Z;
    if (!(fx > -32769.0f && fx < 32768.0f && fz > -32769.0f && fz < 32768.0f)) return -1;
    const float x = (float)(i32)fx, z = (float)(i32)fz;
    // The crossing test and the height take the points alike, as drawn.
    const float scale = std::ldexp(1.0f, shape->ScaleExponent);
    for (u16 i = 0; i < shape->FacetCount && GroundHits.Count < (i32)MAXGROUNDHITS; ++i) {
        const Facet &f = shape->Facets[i];
        const u16 points = PointsOf(f);
        if (!(f.Flags & FF_GROUND) || points < 3 || !Indexed(*shape, f, points) ||
            !Inside(*shape, f, points, scale, x, z))
            continue;
        const FloatVector p0 = Scaled(shape->Coords[f.Points[0]], scale);
        const FloatVector p1 = Scaled(shape->Coords[f.Points[1]], scale);
        const FloatVector p2 = Scaled(shape->Coords[f.Points[2]], scale);
        FloatVector n;
        CalcFloatNormal(&p0, &p1, &p2, &n);
        NormaliseFloatVector(&n);
        // A plane standing upright has no height over a point.
        if (n.Y == 0.0f) continue;
        const float y = p0.Y - (n.X * (x - p0.X) + n.Z * (z - p0.Z)) / n.Y;
        u32 brightness = 0;
        for (u16 k = 0; k < points; ++k) brightness += shape->Coords[f.Points[k]].Brightness;
        const i32 hit = GroundHits.Count++;
        GroundHits.Heights[hit] = TruncateToInt(object->Position.Y + y);
        GroundHits.Brightness[hit] = (i32)(brightness / points);
        GroundHits.Front[hit] = FirstFront(f);
        GroundHits.Back[hit] = FirstBack(f);
        GroundHits.Facets[hit] = i;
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
