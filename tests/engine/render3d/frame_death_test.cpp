// The fatal reports of the frame: full node pool, full vertex list (found
// before anything is written), viewports without a layer, a window or a record,
// and the frame end of the tcoord pool meeting the permanent one.
#include <unistd.h>
#include "engine/world3d/tcoord_pool.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class FrameDeathTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        ::Console = 0;
    }
    // count quads at rising depths in one instance.
    void Quads(u32 count) {
        Texture *t = Tex(TEX_FLAT);
        Script s;
        for (u32 i = 0; i < count; ++i) s.polygons.push_back(Quad((u8)i, t, 100.0f + (float)i));
        Instance(s);
    }
};

#define EXPECT_REPORT_AND_EXIT(statement, code, text)                                              \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            HeadlessSetEcho(true);                                                                 \
            dup2(2, 1);                                                                            \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(code), text)

// MaxPolys 64: a frame holds 63 nodes; the 64th is fatal, and should the report
// return, the polygon is left out.
TEST_F(FrameDeathTest, TheLastNodeOfThePoolIsNeverTaken) {
    Quads(63);
    u16 h = OpenView();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(Log.size(), 63u);
    Scripts[0].polygons.push_back(Quad(63, Scripts[0].polygons[0].texture, 1));
    EXPECT_REPORT_AND_EXIT(UpdateViewPort(h), 4,
                           "Error : Polygon display list overflow. Increase MaxPolys. \n");
    Warnings = -1;
    Log.clear();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(Log.size(), 63u);
    EXPECT_EQ(PolygonTreeNext, PolygonTreePool + 63);
}

// A screen polygon takes its node with the same test.
TEST_F(FrameDeathTest, AScreenPolygonTestsTheNodePoolToo) {
    u16 h = OpenView();
    ASSERT_EQ(BeginViewPortPolygons(h), 0);
    for (int i = 0; i < 63; ++i) ASSERT_NE(AddPolygonNode(i), nullptr);
    ScreenVertex corners[4] = {Vertex(1, 1, 5), Vertex(9, 1, 5), Vertex(9, 9, 5), Vertex(1, 9, 5)};
    Texture *t = Tex(TEX_FLAT);
    EXPECT_REPORT_AND_EXIT(DrawScreenPolygon(4, corners, t, 0), 4,
                           "Error : Polygon display list overflow. Increase MaxPolys. \n");
    Warnings = -1;
    EXPECT_EQ(DrawScreenPolygon(4, corners, t, 0), -1);
    EXPECT_EQ(PolygonTreeNext, PolygonTreePool + 63);
}

// MaxCoords 400: a writer of n vertices needs n + 6 entries left, and is
// stopped before it writes; so is a screen polygon's copy.
TEST_F(FrameDeathTest, TheVertexListIsTestedBeforeItIsWritten) {
    ResetFrameLists();
    CoordListNext = CoordListPool + 400 - 10;
    EXPECT_EQ(CoordListRoom(4), 0);
    EXPECT_REPORT_AND_EXIT(CoordListRoom(5), 4,
                           "Error : CCoordList overflow. Increase MaxCoords. \n");

    // Polygons of ten vertices: 39 fit in 390 entries; the 40th's 10 + 6 do not.
    Texture *t = Tex(TEX_FLAT);
    Script s;
    for (u8 i = 0; i < 40; ++i) {
        Scripted p{i, {}, t};
        for (int v = 0; v < 10; ++v) p.vertices.push_back(Vertex((float)v, (float)(v * v), 100));
        s.polygons.push_back(p);
    }
    Instance(s);
    u16 h = OpenView();
    EXPECT_REPORT_AND_EXIT(UpdateViewPort(h), 4,
                           "Error : CCoordList overflow. Increase MaxCoords. \n");
    Warnings = -1;
    const ScreenVertex canary = Vertex(-7, -7, -7);
    for (i32 i = 390; i < 400; ++i) CoordListPool[i] = canary;
    ASSERT_EQ(UpdateViewPort(h), 0);
    for (i32 i = 390; i < 400; ++i) EXPECT_EQ(CoordListPool[i].X, -7.0f) << i;
    EXPECT_EQ(CoordListNext, CoordListPool + 390);
    EXPECT_EQ(Log.size(), 39u);

    ScreenVertex corners[4] = {Vertex(1, 1, 5), Vertex(9, 1, 5), Vertex(9, 9, 5), Vertex(1, 9, 5)};
    CoordListNext = CoordListPool + 395;
    EXPECT_EQ(DrawScreenPolygon(4, corners, t, 0), -1);
    EXPECT_EQ(CoordListPool[395].X, -7.0f);
}

i16 RunPastTheList(RamObject *, LightListNode *, ViewPort *) {
    CoordListNext = CoordListPool + MaxCoords;
    return 0;
}

// A draw routine that writes without asking is still caught after the walk.
TEST_F(FrameDeathTest, TheListIsTestedAgainAfterTheWalk) {
    Instance(Script{})->Shape->Draw = RunPastTheList;
    u16 h = OpenView();
    EXPECT_REPORT_AND_EXIT(UpdateViewPort(h), 4,
                           "Error : CCoordList overflow. Increase MaxCoords. \n");
}

TEST_F(FrameDeathTest, ViewportsNeedTheLayerAWindowAndARecord) {
    EXPECT_REPORT_AND_EXIT(
        OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, 7, 0, 0, 0), 6,
        "Error : Trying to assign a ViewPort to a NULL window. \n");
    EXPECT_REPORT_AND_EXIT(SetCurrentViewPort(0), 7,
                           "Error : Can't make a NULL ViewPort current. \n");
    EXPECT_REPORT_AND_EXIT(SetCurrentViewPort(MAXVIEWPORTS), 7,
                           "Error : Can't make a NULL ViewPort current. \n");
    Close3d(0);
    EXPECT_REPORT_AND_EXIT(
        OpenViewPort(0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 1, 100, 0, 0, 10, 0, window, 0, 0, 0), 4,
        "Error : Call Open3d before OpenViewPort. \n");
}

// 1000 permanent entries of 1024: 30 from the top would start at entry 994.
TEST_F(FrameDeathTest, TheFrameTCoordsMayNotMeetThePermanentOnes) {
    ASSERT_NE(AllocTCoords(1000), nullptr);
    EXPECT_NE(AllocFrameTCoords(24), nullptr);
    EXPECT_REPORT_AND_EXIT(AllocFrameTCoords(6), 4,
                           "Trying to allocate 6 tcoords 3e8 3e2 \\(1024\\)\n"
                           "Error : No more TCoords. Increase MaxTCoords. \n");
    Warnings = -1;
    EXPECT_EQ(AllocFrameTCoords(6), nullptr);
    EXPECT_EQ(TCoordTop, TCoordPool + 1023 - 24);
}

} // namespace
