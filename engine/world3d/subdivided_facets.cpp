// Subdivided facets: drawn whole while the instance lies beyond the near
// plane; where a facet crosses it, its children are drawn instead, down to the
// level that keeps the near split's pieces small.
#include "engine/render3d/facet_levels.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/shape_prep.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/shape.h"

namespace {

constexpr u16 STRADDLING = POINTS_NEARER | POINTS_BEYOND;

// The run of children that follows a parent, hidden.
void HideChildren(Facet *facets, u32 parent, u32 count) {
    for (u32 i = parent + 1; i < count && (facets[i].Flags & FF_CHILD); ++i)
        facets[i].Flags &= (u16)~FF_DRAWN;
}

u32 ChildRun(const Facet *facets, u32 parent, u32 count) {
    u32 i = parent + 1;
    while (i < count && (facets[i].Flags & FF_CHILD)) ++i;
    return i - parent - 1;
}

// The reader leaves a subdivided parent undrawn and its children too, a
// layout no choice of levels makes: until the instance first straddles the
// near plane the facet would not be seen at all. Parents are drawn whole
// again or chosen all at once, so the first one tells.
bool FreshFromTheReader(const Facet *facets, u32 count) {
    for (u32 i = 0; i < count; ++i)
        if (facets[i].Flags & FF_SUBDIVIDED) return !(facets[i].Flags & FF_DRAWN);
    return false;
}

// Where a facet's points lie against the near depth, as POINTS_ bits.
u16 Sides(const Facet &facet, const ScreenVertex *view, float nearDepth) {
    const u32 n = facet.PointCount < MAXFACETPOINTS ? facet.PointCount : MAXFACETPOINTS;
    u16 sides = 0;
    for (u32 k = 0; k < n; ++k)
        sides |= view[facet.Points[k]].Z >= nearDepth ? POINTS_BEYOND : POINTS_NEARER;
    return sides;
}

} // namespace

i16 SelectSubdividedFacets(RomObject *shape, i16 nearDepth, u16 nearState) {
    if (!shape || !shape->Facets) return 0;
    Facet *facets = shape->Facets;
    const u32 count = shape->FacetCount;
    if ((nearState & STRADDLING) != STRADDLING) {
        if (!(shape->Flags & SHF_LEVELS_CHOSEN) && !FreshFromTheReader(facets, count)) return 0;
        for (u32 i = 0; i < count; ++i) {
            if (facets[i].Flags & FF_SUBDIVIDED) facets[i].Flags |= FF_DRAWN;
            if (facets[i].Flags & FF_CHILD) facets[i].Flags &= (u16)~FF_DRAWN;
        }
        shape->Flags &= (u16)~SHF_LEVELS_CHOSEN;
        return 0;
    }
    for (u32 i = 0; i < count; ++i)
        if (facets[i].Flags & FF_CHILD) facets[i].Flags &= (u16)~FF_DRAWN;
    const ScreenVertex *view = SparePoints0;
    for (u32 i = 0; i < count; ++i) {
        Facet &parent = facets[i];
        if (!(parent.Flags & FF_SUBDIVIDED)) continue;
        switch (Sides(parent, view, (float)nearDepth)) {
        case STRADDLING: {
            // A parent without its whole tree of children is cut as it is.
            const u16 levels = parent.Flags & FF_LEVEL_MASK;
            if (levels == 0 || ChildRun(facets, i, count) < SubdivisionFacets(levels)) {
                parent.Flags |= FF_DRAWN;
                break;
            }
            parent.Flags &= (u16)~FF_DRAWN;
            SelectFacetLevels(&parent + 1, 1, levels, 0, nearDepth, view);
            break;
        }
        case POINTS_BEYOND:
            parent.Flags |= FF_DRAWN;
            HideChildren(facets, i, count);
            break;
        default:
            parent.Flags &= (u16)~FF_DRAWN;
            HideChildren(facets, i, count);
            break;
        }
    }
    shape->Flags |= SHF_LEVELS_CHOSEN;
    return 0;
}
