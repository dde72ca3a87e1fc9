// The level of each part of a subdivided facet, chosen by the view depths of
// its points against a distance: wholly far parts drawn whole, wholly near ones
// not drawn, straddling ones through their children down to the deepest level.
#include <gtest/gtest.h>
#include <vector>
#include "engine/render3d/facet_levels.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/shape.h"

namespace {

// A square 800 across in x and z subdivided to level 3: its 84 children
// follow it breadth first (level 1 at 0..3, level 2 at 4..19, level 3 at
// 20..83 of the children); each point's view depth is its z.
struct Subdivided {
    std::vector<RomCoord> coords = std::vector<RomCoord>(4 + 81);
    std::vector<Facet> facets = std::vector<Facet>(1 + 84);
    std::vector<ScreenVertex> view = std::vector<ScreenVertex>(4 + 81);

    Subdivided() {
        coords[0] = RomCoord{{0, 0, 0}, 0, 0};
        coords[1] = RomCoord{{800, 0, 0}, 0, 0};
        coords[2] = RomCoord{{800, 0, 800}, 0, 0};
        coords[3] = RomCoord{{0, 0, 800}, 0, 0};
        Facet &f = facets[0];
        f.PointCount = 4;
        for (u16 k = 0; k < 4; ++k) f.Points[k] = k;
        EXPECT_EQ(SubdivideFacet(&f, coords.data(), coords.data() + 4, 3, nullptr, nullptr), 81);
        for (size_t i = 0; i < coords.size(); ++i) view[i].Z = coords[i].Z;
    }
    Facet *Children() { return &facets[1]; }
    // Drawn children of each level.
    std::vector<u16> Drawn() {
        std::vector<u16> n(3, 0);
        for (u16 i = 0; i < 84; ++i)
            if (Children()[i].Flags & FF_DRAWN) ++n[i < 4 ? 0 : i < 20 ? 1 : 2];
        return n;
    }
};

TEST(SelectFacetLevels, FarNearAndStraddlingParts) {
    struct Case {
        const char *name;
        u16 deepest;
        i16 distance;
        bool drawnBefore;
        std::vector<u16> drawn;
    };
    const Case cases[] = {
        // Wholly beyond: the four drawn whole, nothing below looked at.
        {"far", 3, -100, false, {4, 0, 0}},
        {"far, children left as they were", 3, -100, true, {4, 16, 64}},
        {"near", 3, 10000, true, {0, 16, 64}},
        // 650: the far half straddles; of its quarters, those from 600 to 800
        // straddle again and are drawn through their own children, which are
        // all at or beyond it or at the deepest level.
        {"straddling to level 3", 3, 650, false, {0, 0, 16}},
        {"straddling to level 2", 2, 650, false, {0, 4, 0}},
        {"straddling at level 1", 1, 650, false, {2, 0, 0}},
        // A point at the distance counts as beyond it: the far half is drawn
        // whole, the near half straddles down to the quarters from 300 to 400.
        {"at the distance", 3, 400, false, {2, 0, 8}},
    };
    for (const Case &c : cases) {
        Subdivided s;
        for (u16 i = 0; i < 84; ++i)
            if (c.drawnBefore) s.Children()[i].Flags |= FF_DRAWN;
        SelectFacetLevels(s.Children(), 1, c.deepest, 0, c.distance, s.view.data());
        EXPECT_EQ(s.Drawn(), c.drawn) << c.name;
        EXPECT_EQ(s.facets[0].Flags & FF_DRAWN, 0) << c.name;
    }
}

} // namespace
