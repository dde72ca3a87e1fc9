// Depth-queue zones on the current viewport: even spreads, sorted insertion,
// the zone and type limits, resets, and a zone drawing through the map row of
// its kind.
#include <cstring>
#include "engine/render3d/depth_queue.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

// The readers copy just the first ZoneCount entries, so comparing a whole vector checks the count
// as well as the values, and leftovers past the count never enter a comparison.
class DepthQueueTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        handle = OpenView();
        vp = ViewPortPointer(handle);
        // Drops whatever opening the window and viewport printed, so that Console() holds the
        // output of the test's own calls.
        HeadlessClearConsole();
    }
    std::vector<i32> Distances() const {
        return std::vector<i32>(vp->ZoneDistance, vp->ZoneDistance + vp->ZoneCount);
    }
    std::vector<u16> Levels() const {
        return std::vector<u16>(vp->ZoneLevel, vp->ZoneLevel + vp->ZoneCount);
    }
    std::vector<u16> Kinds() const {
        return std::vector<u16>(vp->ZoneKind, vp->ZoneKind + vp->ZoneCount);
    }
    // Walks the full table, not just the rows of zones in use, so a row left remapped beyond
    // ZoneCount is found too.
    static bool IdentityMaps(const ViewPort *v) {
        for (u16 z = 0; z < DEPTH_ZONES; ++z)
            for (u16 t = 0; t < ZONE_MAP_TYPES; ++t)
                if (v->ZoneMap[z][t] != t) return false;
        return true;
    }

    u16 handle = NO_HANDLE;
    ViewPort *vp = nullptr;
};

TEST_F(DepthQueueTest, ZonesAreSpreadEvenlyWithLevelsRoundedToTheNearest) {
    // With 8 zones there are 7 steps: level 1 is 100/7 = 14.3, giving 14, and level 2 is 28.6,
    // giving 29. A count of one has no step to divide by and takes the start values alone. Levels
    // are read back as u16, so -32768 appears as 0x8000; the middle of that case is -0.5 and is
    // expected as 0.
    struct Case {
        i16 level0, level1;
        i32 distance0, distance1;
        u16 count;
        std::vector<i32> distances;
        std::vector<u16> levels;
    } cases[] = {
        {0,
         100,
         1000,
         8000,
         8,
         {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000},
         {0, 14, 29, 43, 57, 71, 86, 100}},
        {12, 99, 500, 9000, 1, {500}, {12}},
        {15, 10, 4000, 1000, 4, {4000, 3000, 2000, 1000}, {15, 13, 12, 10}},
        // Ranges whose differences do not fit 32 bits.
        {-32768,
         32767,
         -2147483647,
         2147483647,
         3,
         {-2147483647, 0, 2147483647},
         {0x8000, 0, 0x7FFF}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.level0 << ".." << c.level1 << " x" << c.count);
        // The cases share one viewport with no reset between them, so each call has to replace the
        // previous zones: eight become one, then four, then three.
        ASSERT_EQ(SetDepthQueue(c.level0, c.level1, c.distance0, c.distance1, 0, c.count, 5), 0);
        EXPECT_EQ(Distances(), c.distances);
        EXPECT_EQ(Levels(), c.levels);
        EXPECT_EQ(Kinds(), std::vector<u16>(c.count, 5));
    }
    EXPECT_EQ(Console(), "");
}

TEST_F(DepthQueueTest, CountsOutsideOneToEightAreRefusedAndChangeNothing) {
    // Two known zones go in first, so the last check can tell a refused call from one that emptied
    // or overwrote the queue.
    ASSERT_EQ(SetDepthQueue(1, 2, 100, 200, 0, 2, 7), 0);
    EXPECT_EQ(SetDepthQueue(0, 100, 1000, 8000, 0, 0, 7), -1);
    EXPECT_EQ(Console(), "");
    // A count of zero is refused silently, while one above the limit also prints the error. 0xFFFF
    // would be -1 if it were taken as signed.
    for (u16 count : {(u16)9, (u16)0xFFFF}) {
        HeadlessClearConsole();
        EXPECT_EQ(SetDepthQueue(0, 100, 1000, 8000, 0, count, 7), -1) << count;
        EXPECT_NE(Console().find("Error : Too many zones for depth queue. Increase MAXZONES.\n"),
                  std::string::npos)
            << count;
    }
    EXPECT_EQ(Distances(), (std::vector<i32>{100, 200}));
}

TEST_F(DepthQueueTest, AddedZonesKeepTheirOrderAndAnEqualDistanceGoesInFront) {
    ASSERT_EQ(ResetDepthQueue(), 0);
    const i32 distances[] = {5000, 1000, 3000, 3000};
    // The kind is set to the order of insertion, so Kinds() shows where each zone ended up: 1, 3,
    // 2, 0 means the second zone at 3000 went in front of the first one.
    for (u16 i = 0; i < 4; ++i) ASSERT_EQ(AddDepthQueueZone(distances[i], (i16)(10 + i), i), 0);
    EXPECT_EQ(Distances(), (std::vector<i32>{1000, 3000, 3000, 5000}));
    EXPECT_EQ(Kinds(), (std::vector<u16>{1, 3, 2, 0}));
    EXPECT_EQ(Levels(), (std::vector<u16>{11, 13, 12, 10}));
    // In front of all, behind all, between two, and a third equal distance: four more zones bring
    // the count to the limit of eight, so the next one must fail and leave the list alone.
    for (i32 d : {-1000, 9000, 2000, 3000}) ASSERT_EQ(AddDepthQueueZone(d, 15, 7), 0);
    EXPECT_EQ(vp->ZoneCount, 8);
    EXPECT_EQ(AddDepthQueueZone(4000, 15, 7), -1);
    EXPECT_EQ(Distances(), (std::vector<i32>{-1000, 1000, 2000, 3000, 3000, 3000, 5000, 9000}));
}

TEST_F(DepthQueueTest, MapsTakeOnlyZonesAndTypesOfTheTable) {
    ASSERT_EQ(SetDepthQueueMap(7, TEX_LAST, TEX_COLOUREDFILTER), 0);
    ASSERT_EQ(SetDepthQueueMap(0, TEX_FLAT, TEX_MAP1), 0);
    EXPECT_EQ(vp->ZoneMap[7][TEX_LAST], TEX_COLOUREDFILTER);
    EXPECT_EQ(vp->ZoneMap[0][TEX_FLAT], TEX_MAP1);
    // The record after the maps is the viewport's own: nothing may reach it.
    ViewPort before;
    // The whole record is copied byte for byte, so a stray write to a field outside the maps shows
    // up as well.
    memcpy((void *)&before, vp, sizeof before);
    struct Case {
        // Each row breaks one limit and keeps its other values in range, so no refusal can be owed
        // to a different check.
        u16 zone, type, newType;
    } refused[] = {{8, 0, 0}, {0, 0, 32}, {0, 33, 0}, {7, 0xFFFF, 1}, {0xFFFF, 1, 1}};
    for (const Case &c : refused) {
        EXPECT_EQ(SetDepthQueueMap(c.zone, c.type, c.newType), -1)
            << c.zone << " " << c.type << " " << c.newType;
        EXPECT_EQ(memcmp((const void *)&before, vp, sizeof before), 0);
    }
}

TEST_F(DepthQueueTest, AResetEmptiesTheZonesAndRestoresEveryMapRow) {
    ASSERT_EQ(SetDepthQueue(0, 10, 100, 800, 0, 8, 3), 0);
    // Changes one entry in each of the eight rows: row 0 maps 0 to 31, row 7 maps 7 to 24. A reset
    // that missed any row would leave IdentityMaps false.
    for (u16 z = 0; z < DEPTH_ZONES; ++z) ASSERT_EQ(SetDepthQueueMap(z, z, 31 - z), 0);
    ASSERT_FALSE(IdentityMaps(vp));
    ASSERT_EQ(ResetDepthQueue(), 0);
    EXPECT_EQ(vp->ZoneCount, 0);
    EXPECT_TRUE(IdentityMaps(vp));
}

TEST_F(DepthQueueTest, TheSwitchesActOnTheCurrentViewportAndNeedOne) {
    ASSERT_EQ(EnableDepthQueue(), 0);
    EXPECT_TRUE(vp->Flags & VPF_DEPTH_QUEUE);
    ASSERT_EQ(DisableDepthQueue(), 0);
    EXPECT_FALSE(vp->Flags & VPF_DEPTH_QUEUE);

    // From here on vp must not be read, as its viewport is closed; the remaining checks look at
    // return values only.
    ASSERT_EQ(CloseViewPort(handle), 0);
    ASSERT_EQ(CurrentViewPort, nullptr);
    EXPECT_EQ(EnableDepthQueue(), -1);
    EXPECT_EQ(DisableDepthQueue(), -1);
    EXPECT_EQ(SetDepthQueue(0, 100, 1000, 8000, 0, 8, 7), -1);
    EXPECT_EQ(AddDepthQueueZone(1000, 1, 7), -1);
    EXPECT_EQ(ResetDepthQueue(), -1);
    EXPECT_EQ(SetDepthQueueMap(0, 0, 0), -1);
}

// A zone without a remap table draws through the map row its kind names, not
// the row of its place among the zones.
TEST_F(DepthQueueTest, AZoneWithoutATableDrawsThroughTheRowOfItsKind) {
    Texture *t = Tex(TEX_FLAT, 7);
    Instance(Script{{Quad(1, t, 5000), Quad(2, t, 500)}});
    ASSERT_EQ(ResetDepthQueue(), 0);
    ASSERT_EQ(AddDepthQueueZone(1000, -1, 3), 0);
    ASSERT_EQ(SetDepthQueueMap(3, TEX_FLAT, TEX_FILTER), 0);
    // A decoy: the only zone has place 0 but kind 3, so picking the row by place would log the far
    // quad as TEX_GOURAUD. The near quad at 500 lies before the zone at 1000 and keeps TEX_FLAT.
    ASSERT_EQ(SetDepthQueueMap(0, TEX_FLAT, TEX_GOURAUD), 0);
    ASSERT_EQ(EnableDepthQueue(), 0);
    ASSERT_EQ(UpdateViewPort(handle), 0);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].id, 1);
    EXPECT_EQ(Log[0].type, TEX_FILTER);
    EXPECT_EQ(Log[1].id, 2);
    EXPECT_EQ(Log[1].type, TEX_FLAT);
}

} // namespace
