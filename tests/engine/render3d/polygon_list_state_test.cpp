// The current polygon's state across frames and layers: the facet an object
// emitted last may be freed with its shape or its layer, so nothing emitted
// after a frame starts or the layer opens again reads it.
#include <memory>
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

class PolygonListStateTest : public InstanceDrawTest {
  protected:
    // A mapped texture with coordinates of its own.
    Texture *Mapped() {
        Texture *t = Tex(TEX_MAP1);
        t->TCoords = own;
        return t;
    }

    // An object's square whose facet carries its own coordinates, drawn by
    // the facet emitter; then the shape's storage is given back.
    void DrawAndFreeAFacetWithCoordinates() {
        Model &m = NewModel();
        m.points = {P(-20, 20, 320), P(20, 20, 320), P(20, -20, 320), P(-20, -20, 320)};
        m.facets.push_back(Poly({0, 1, 2, 3}, Mapped(), nullptr, FF_TCOORDS));
        m.facets[0].TCoords = facetCoords;
        Polygons.clear();
        Draw(Place(m));
        ASSERT_EQ(Polygons.size(), 1u);
        ASSERT_EQ(Polygons[0].facet, &m.facets[0]);
        models.clear();
    }

    // A square handed to the sorting emitter by a caller that emits no facet.
    PolygonNode *EmitWithoutAFacet(Texture *t) {
        const ScreenVertex corners[4] = {Vertex(10, 10, 500), Vertex(40, 10, 500),
                                         Vertex(40, 40, 500), Vertex(10, 40, 500)};
        EXPECT_EQ(CoordListRoom(4), 0);
        memcpy((void *)CoordListNext, corners, sizeof corners);
        PolygonNode *node = PolygonTreeNext;
        PolygonVertexCount = 4;
        PolygonTexture = t;
        EXPECT_EQ(AddPolygonToTree(0, 0), 0);
        CoordListNext += 4;
        return node;
    }

    TCoord own[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    TCoord facetCoords[5] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
};

// Each way the lists are emptied before the next polygon: a new frame of the
// viewport, and the layer closed and opened again.
TEST_F(PolygonListStateTest, APolygonEmittedAfterTheListsAreEmptiedHasItsTexturesCoordinates) {
    struct Case {
        const char *what;
        bool reopenLayer;
    };
    for (const Case &c : {Case{"a new frame", false}, Case{"the layer opened again", true}}) {
        SCOPED_TRACE(c.what);
        DrawAndFreeAFacetWithCoordinates();
        if (c.reopenLayer) {
            Close3d(0);
            ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
        } else {
            ASSERT_EQ(BeginViewPortPolygons(view), 0);
        }
        EXPECT_EQ(GroupNode, nullptr);
        Texture *t = Mapped();
        PolygonNode *node = EmitWithoutAFacet(t);
        EXPECT_EQ(node->TCoords, own);
        EXPECT_EQ(node->Texture, t);
    }
}

} // namespace
