// Point normals of a lit shape: each point's normal is the mean of the
// normals of the facets that use it, scaled to fill 16 bits and stored as
// further ROM coordinates after the shape's points.
#include "engine/core/error.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/fixed_vector.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"

namespace {

struct WideVector {
    i64 X, Y, Z;
};

bool Lists(const Facet &f, u16 point) {
    u16 count = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
    for (u16 k = 0; k < count; ++k)
        if (f.Points[k] == point) return true;
    return false;
}

// A facet seen from its back only (no front texture) faces the other way.
WideVector FacetNormal(const RomObject &shape, const Facet &f) {
    const u16 a = f.Points[0], b = f.Points[1], c = f.Points[2];
    if (f.PointCount == 2 || a == b || b == c || a == c || a >= shape.PointCount ||
        b >= shape.PointCount || c >= shape.PointCount)
        return {0, 1, 0};
    const RomCoord *p = shape.Coords;
    FixedVector p0{p[a].X, p[a].Y, p[a].Z}, p1{p[b].X, p[b].Y, p[b].Z}, p2{p[c].X, p[c].Y, p[c].Z};
    // Taken from the last point back, as the facet lighting takes its normal:
    // the side the renderer draws (clockwise on the screen) faces along it,
    // so lit points face the lights that reach the visible side.
    FixedVector n;
    CalcFixedNormal(&p2, &p1, &p0, &n);
    const Texture *front = (f.Flags & FF_PAIRS) ? f.FrontPairs[0] : f.Front;
    if (!front) return {-(i64)n.X, -(i64)n.Y, -(i64)n.Z};
    return {n.X, n.Y, n.Z};
}

bool Outside16(i64 v) {
    return v < -32768 || v > 32767;
}
bool RoomToDouble(i64 v) {
    return 2 * v >= -32767 && 2 * v <= 32766;
}

} // namespace

i16 CalcNormals(RomObject *shape) {
    if (!shape) return -1;
    const u16 points = shape->PointCount;
    if (!RomCoords || MaxRomCoords - (RomCoordNext - RomCoords) < points) {
        ErrorMessage("No room for normals. Increase MaxRomCoords. ", shape->Name, 0, 4);
        return -1;
    }
    RomCoord *normals = RomCoordNext;
    for (u16 i = 0; i < points; ++i) {
        WideVector sum{0, 0, 0};
        u16 sharing = 0;
        for (u16 f = 0; f < shape->FacetCount; ++f) {
            const Facet &facet = shape->Facets[f];
            if (!Lists(facet, i)) continue;
            if (++sharing == MAXSHARED) {
                ErrorMessage("Increase MAXSHARED for ", shape->Name, 0, 4);
                return -1;
            }
            WideVector n = FacetNormal(*shape, facet);
            sum.X += n.X;
            sum.Y += n.Y;
            sum.Z += n.Z;
        }
        WideVector v{0, 2500, 0};
        if (sharing >= 2) {
            WideVector mean{sum.X / sharing, sum.Y / sharing, sum.Z / sharing};
            if (mean.X | mean.Y | mean.Z) v = mean;
        }
        // As large as 16 bits hold, then a quarter of that: lighting scales by
        // it. Halving and quartering truncate toward zero, so mirrored points
        // get mirrored normals.
        while (Outside16(v.X) || Outside16(v.Y) || Outside16(v.Z)) {
            v.X /= 2;
            v.Y /= 2;
            v.Z /= 2;
        }
        while (RoomToDouble(v.X) && RoomToDouble(v.Y) && RoomToDouble(v.Z)) {
            v.X *= 2;
            v.Y *= 2;
            v.Z *= 2;
        }
        normals[i] = RomCoord{};
        normals[i].X = (i16)(v.X / 4);
        normals[i].Y = (i16)(v.Y / 4);
        normals[i].Z = (i16)(v.Z / 4);
    }
    shape->Normals = normals;
    RomCoordNext += points;
    return 0;
}
