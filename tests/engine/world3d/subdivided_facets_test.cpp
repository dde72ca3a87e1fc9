// Subdivided facets through the near plane: a parent beyond it drawn whole,
// one across it replaced by the children the level choice keeps, one nearer
// not drawn, and every parent whole again once the instance leaves the plane.
#include <algorithm>
#include "engine/render3d/shape_prep.h"
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

class SubdividedFacetsTest : public InstanceDrawTest {
  protected:
    // A floor 2 below the eye from depth 100 to 500, 8 wide, subdivided to
    // level 2 as the shape reader leaves it (the parent undrawn, its 20
    // children after it), and a square far beyond.
    RamObject *Floor(Model &m, u16 childrenKept = 20) {
        Texture *t = Tex(TEX_FLAT);
        m.points = {P(-4, -2, 100), P(4, -2, 100), P(4, -2, 500), P(-4, -2, 500)};
        m.points.resize(4 + SubdivisionPoints(2));
        m.points.push_back(At(150, 50, 1000));
        m.points.push_back(At(170, 50, 1000));
        m.points.push_back(At(170, 70, 1000));
        m.points.push_back(At(150, 70, 1000));
        m.facets.resize(1 + SubdivisionFacets(2));
        m.facets[0] = Poly({0, 1, 2, 3}, t, t);
        EXPECT_EQ(SubdivideFacet(&m.facets[0], m.points.data(), m.points.data() + 4, 2, t, t),
                  SubdivisionPoints(2));
        m.facets[0].Flags = (u16)((m.facets[0].Flags & ~FF_DRAWN) | FF_SUBDIVIDED | 2);
        m.facets.resize(1 + childrenKept);
        const u16 far = (u16)(4 + SubdivisionPoints(2));
        m.facets.push_back(Poly({far, (u16)(far + 1), (u16)(far + 2), (u16)(far + 3)}, t, t));
        return Place(m, SHF_SUBDIVIDED);
    }

    // One frame at a near distance: the facets drawn, by index.
    std::vector<i64> Frame(RamObject *o, float nearDistance) {
        vp->Near = nearDistance;
        ResetFrameLists();
        Polygons.clear();
        const u16 state = Prepare(o);
        SelectSubdividedFacets(o->Shape, (i16)vp->Near, state);
        DrawRamObject(o, vp, nullptr, state, 0);
        std::vector<i64> drawn;
        for (const Handed &h : Polygons) drawn.push_back(h.facet - o->Shape->Facets);
        return drawn;
    }
};

TEST_F(SubdividedFacetsTest, TheNearPlaneChoosesWholeParentsOrChildren) {
    Model &m = NewModel();
    RamObject *o = Floor(m);
    const i64 far = (i64)m.facets.size() - 1;

    // Beyond the plane, straight from the reader: the parent whole.
    EXPECT_EQ(Frame(o, 10), (std::vector<i64>{0, far}));
    EXPECT_FALSE(o->Shape->Flags & SHF_LEVELS_CHOSEN);

    // Across it at 250: the first-level children from 300 to 500 whole; of
    // those from 100 to 300, the second-level ones from 200 to 300, cut.
    const std::vector<i64> across = Frame(o, 250);
    EXPECT_TRUE(o->Shape->Flags & SHF_LEVELS_CHOSEN);
    ASSERT_EQ(across.size(), 7u);
    EXPECT_EQ(across.back(), far);
    u32 levels[4] = {};
    for (size_t k = 0; k + 1 < across.size(); ++k) {
        const Handed &h = Polygons[k];
        const u16 level = h.tag & 3;
        ++levels[level];
        EXPECT_TRUE(h.facet->Flags & FF_CHILD);
        EXPECT_EQ(h.flags, level == 2 ? PLF_NEAR_CUT : 0) << k;
        float nearest = 1e9f;
        for (const ScreenVertex &v : h.points) nearest = std::min(nearest, v.Z);
        EXPECT_EQ(nearest, level == 2 ? 250.0f : 300.0f) << k;
    }
    EXPECT_EQ(levels[1], 2u);
    EXPECT_EQ(levels[2], 4u);

    // Nearer than the plane at 600: none of it.
    EXPECT_EQ(Frame(o, 600), (std::vector<i64>{far}));

    // Beyond it again: every parent whole, no child.
    EXPECT_EQ(Frame(o, 10), (std::vector<i64>{0, far}));
    EXPECT_FALSE(o->Shape->Flags & SHF_LEVELS_CHOSEN);
    for (size_t i = 1; i + 1 < m.facets.size(); ++i) EXPECT_FALSE(m.facets[i].Flags & FF_DRAWN);
}

// A parent whose children are not all there is cut as it is; the level
// choice never reaches past the facets.
TEST_F(SubdividedFacetsTest, AParentMissingChildrenIsCutWhole) {
    Model &m = NewModel();
    RamObject *o = Floor(m, 4);
    m.facets.back().Flags &= (u16)~FF_DRAWN;
    const std::vector<i64> drawn = Frame(o, 250);
    ASSERT_EQ(drawn, (std::vector<i64>{0}));
    EXPECT_EQ(Polygons[0].flags, PLF_NEAR_CUT);
}

} // namespace
