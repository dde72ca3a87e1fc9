// Subdivided facets cut by the near plane are drawn at the finest level only
// where they straddle it, so that the split polygons stay small.
#include "engine/render3d/facet_levels.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/world3d/shape.h"

void SelectFacetLevels(Facet *children, u16 level, u16 maxLevel, u16 first, i16 distance,
                       const ScreenVertex *view) {
    const float depth = (float)distance;
    for (u32 c = 0; c < 4; ++c) {
        Facet &f = children[first + c];
        const u32 count = f.PointCount < MAXFACETPOINTS ? f.PointCount : MAXFACETPOINTS;
        bool nearer = false, beyond = false;
        for (u32 k = 0; k < count; ++k) {
            if (view[f.Points[k]].Z >= depth)
                beyond = true;
            else
                nearer = true;
        }
        if (!beyond) {
            f.Flags &= (u16)~FF_DRAWN; // wholly nearer: not drawn
        } else if (!nearer || level >= maxLevel) {
            f.Flags |= FF_DRAWN; // the near split cuts a straddling one at the last level
        } else {
            f.Flags &= (u16)~FF_DRAWN;
            SelectFacetLevels(children, (u16)(level + 1), maxLevel, (u16)(4 * (first + c) + 4),
                              distance, view);
        }
    }
}
