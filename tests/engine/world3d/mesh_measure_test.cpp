// The on-screen measure of a shape's bounds against spans worked out by hand
// (projection 320 pixels per unit of x / depth, Near 10): a point box, a
// mesh's grid box and a sphere, placed directly or through CurrentMatrix, at
// scale; and the shapes it refuses.
#include "engine/world3d/mesh_measure.h"
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

class MeshMeasureTest : public InstanceDrawTest {};

TEST_F(MeshMeasureTest, BoundsAreMeasuredOnScreen) {
    struct Case {
        const char *name;
        u8 type;
        FloatVector low, high;
        i8 exponent;
        FloatVector position;
        bool chained;
        i32 width, height;
        float depth2;
    };
    const Case cases[] = {
        // Nearest corners at 320: 80 x 40 pixels; the diagonal 80, 40, 640.
        {"box",
         BOUNDS_POINTS,
         {-40, -20, -320},
         {40, 20, 320},
         0,
         {0, 0, 640},
         false,
         80,
         40,
         417600},
        {"box through the chain",
         BOUNDS_POINTS,
         {-40, -20, -320},
         {40, 20, 320},
         0,
         {},
         true,
         80,
         40,
         417600},
        {"box at scale 2",
         BOUNDS_POINTS,
         {-40, -20, -320},
         {40, 20, 320},
         1,
         {0, 0, 1280},
         false,
         80,
         40,
         1670400},
        // The grid 400 x 150 and 40 high, its near side at 650: 196.9 x 19.7.
        {"mesh", BOUNDS_MESH, {0, 0, 0}, {0, 40, 0}, 0, {-200, -20, 800}, false, 196, 19, 184100},
        // Radius 50: 100 x 320 / 800.
        {"sphere", BOUNDS_SPHERE, {0, 0, 0}, {50, 0, 0}, 0, {0, 0, 800}, false, 40, 40, 10000},
        {"sphere nearer than Near",
         BOUNDS_SPHERE,
         {0, 0, 0},
         {50, 0, 0},
         0,
         {0, 0, 5},
         false,
         3200,
         3200,
         10000},
        {"sphere at scale 2",
         BOUNDS_SPHERE,
         {0, 0, 0},
         {50, 0, 0},
         1,
         {0, 0, 800},
         false,
         80,
         80,
         40000},
        {"sphere at scale 1/2, off centre",
         BOUNDS_SPHERE,
         {100, 0, 0},
         {50, 0, 0},
         -1,
         {0, 0, 800},
         false,
         20,
         20,
         2500},
    };
    for (const Case &c : cases) {
        Model &m = NewModel();
        RamObject *o = Place(m, SHF_BOUNDS);
        RomObject *s = o->Shape;
        s->BoundsType = c.type;
        s->BoundsMin = c.low;
        s->BoundsMax = c.high;
        s->ScaleExponent = c.exponent;
        s->MeshAcross = 4, s->MeshDown = 3, s->CellSizeX = 100, s->CellSizeZ = 50;
        o->Position = c.position;
        SetIdentityMatrix(&CurrentMatrix);
        if (c.chained) {
            o->Flags |= ROF_PARENTED;
            CurrentMatrix.Row[2][3] = 640;
        }
        i32 width = -1, height = -1;
        float depth2 = -1;
        ASSERT_EQ(MeasureMeshOnScreen(vp, o, s, &width, &height, &depth2), 0) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_FLOAT_EQ(depth2, c.depth2) << c.name;
    }
}

// Without valid bounds, a shape, an instance or a known kind of bounds there
// is no measure, and nothing is written.
TEST_F(MeshMeasureTest, ShapesWithoutBoundsAreNotMeasured) {
    Model &m = NewModel();
    RamObject *o = Place(m, SHF_BOUNDS);
    o->Shape->BoundsMax = FloatVector{50, 0, 0};
    o->Position = FloatVector{0, 0, 800};
    i32 width = -7, height = -7;
    float depth2 = -7;
    o->Shape->BoundsType = 3;
    EXPECT_EQ(MeasureMeshOnScreen(vp, o, o->Shape, &width, &height, &depth2), -1);
    o->Shape->BoundsType = BOUNDS_SPHERE;
    EXPECT_EQ(MeasureMeshOnScreen(vp, o, nullptr, &width, &height, &depth2), -1);
    EXPECT_EQ(MeasureMeshOnScreen(vp, nullptr, o->Shape, &width, &height, &depth2), -1);
    o->Shape->Flags = 0;
    EXPECT_EQ(MeasureMeshOnScreen(vp, o, o->Shape, &width, &height, &depth2), -1);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    EXPECT_EQ(depth2, -7);
    o->Shape->Flags = SHF_BOUNDS;
    EXPECT_EQ(MeasureMeshOnScreen(vp, o, o->Shape, &width, &height, &depth2), 0);
    EXPECT_EQ(width, 40);
}

} // namespace
