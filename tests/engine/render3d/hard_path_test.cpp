// The device path's seam: the scene bracket around batches of at most 250,
// batches that take fewer or nothing, the list limit, and the frame's
// temporary textures freed after the list is drawn.
#include <unistd.h>
#include "engine/render3d/clip.h"
#include "engine/world3d/tcoord_pool.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;
// The device path is taken at two bytes a pixel on a window with a device.
class HardPathTest : public FrameTest {
  protected:
    u16 Bits() const override { return 16; }
};

// Appends n entries of one node after the lists are emptied, then draws.
void DrawListOf(u16 h, PolygonNode *node, u32 n) {
    ASSERT_EQ(BeginViewPortPolygons(h), 0);
    for (u32 i = 0; i < n; ++i) HardPath.Add(node);
    ASSERT_EQ(NumHardPolygons, n);
    ASSERT_EQ(DrawViewPortPolygons(h), 0);
}

TEST_F(HardPathTest, BatchesOfAtMost250BetweenBeginAndEnd) {
    u16 h = OpenView(VPF_OUTLINE);
    PolygonNode node{};
    node.Texture = Tex(TEX_MAP1);
    struct Case {
        u32 entries;
        std::vector<u32> batches;
    };
    const Case cases[] = {{600, {250, 250, 100}}, {251, {250, 1}}, {250, {250}}, {0, {}}};
    for (const Case &c : cases) {
        HardScene = HardSceneRecord{};
        DrawListOf(h, &node, c.entries);
        EXPECT_EQ(HardScene.Begins, 1u) << c.entries;
        EXPECT_EQ(HardScene.Ends, 1u) << c.entries;
        ASSERT_EQ(HardScene.Batches, c.batches.size()) << c.entries;
        EXPECT_EQ(HardScene.BatchesInScene, c.batches.size()) << c.entries;
        u32 first = 0;
        for (size_t i = 0; i < c.batches.size(); ++i) {
            const HardBatchCall &call = HardScene.Calls[i];
            EXPECT_EQ(call.Count, c.batches[i]) << c.entries << " " << i;
            EXPECT_EQ(call.First, first) << c.entries << " " << i;
            EXPECT_EQ(call.Window, window);
            EXPECT_EQ(call.Outline, 1);
            first += call.Count;
        }
    }
    EXPECT_EQ(HardPolygonPool[0].Node, &node);
    EXPECT_EQ(HardPolygonPool[0].Material, TEX_MAP1);
    EXPECT_EQ(HardPolygonPool[0].Skip, 0);
}

std::vector<std::pair<u32, u32>> Calls;
i32 TakeAtMost100(u16, HardPolygon *first, u32 count, u16) {
    Calls.push_back({(u32)(first - HardPolygonPool), count});
    return count < 100 ? (i32)count : 100;
}
i32 TakeNothing(u16, HardPolygon *first, u32 count, u16) {
    Calls.push_back({(u32)(first - HardPolygonPool), count});
    return 0;
}
i32 TakeTooMany(u16, HardPolygon *first, u32 count, u16) {
    Calls.push_back({(u32)(first - HardPolygonPool), count});
    return 1000;
}

// A batch that takes fewer moves the start on by what it took; one that takes
// nothing ends the frame's batches; more than offered counts as all of it.
TEST_F(HardPathTest, TheStartMovesOnByWhatEachBatchTook) {
    u16 h = OpenView();
    PolygonNode node{};
    struct Case {
        HardBatchRoutine routine;
        std::vector<std::pair<u32, u32>> calls;
    };
    const Case cases[] = {
        {TakeAtMost100, {{0, 250}, {100, 250}, {200, 250}, {300, 250}, {400, 200}, {500, 100}}},
        {TakeNothing, {{0, 250}}},
        {TakeTooMany, {{0, 250}, {250, 250}, {500, 100}}},
    };
    for (const Case &c : cases) {
        HardPath.DrawBatch = c.routine;
        Calls.clear();
        HardScene = HardSceneRecord{};
        DrawListOf(h, &node, 600);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_EQ(HardScene.Ends, 1u);
    }
}

Texture *Temporary;
bool SeenFree;
i32 LookAtTheTemporary(u16, HardPolygon *, u32 count, u16) {
    SeenFree = Temporary->Flags & TXF_FREE;
    return (i32)count;
}

// The list is drawn while the temporary textures it points at still exist;
// they are freed afterwards, with every temporary down to the lowest one taken
// in the frame, past a permanent texture between them.
TEST_F(HardPathTest, TemporariesOutliveTheListAndAreAllFreed) {
    u16 h = OpenView();
    const i32 last = MaxTextures - 1;
    Texture *t = Textures;
    t[last].Flags = 0; // permanent, in use
    t[last - 1].Flags = TXF_TEMPORARY;
    t[last - 2].Flags = TXF_TEMPORARY | 0x80;
    t[last - 3].Flags = TXF_TEMPORARY; // from before this frame: not taken now
    Temporary = &t[last - 2];
    PolygonNode node{};
    node.Texture = Temporary;
    ASSERT_EQ(BeginViewPortPolygons(h), 0);
    FrameTextureScan = &t[last - 2];
    TCoordTop -= 15;
    HardPath.Add(&node);
    HardPath.DrawBatch = LookAtTheTemporary;
    SeenFree = true;
    ASSERT_EQ(DrawViewPortPolygons(h), 0);
    EXPECT_FALSE(SeenFree);
    EXPECT_EQ(t[last].Flags, 0);
    EXPECT_EQ(t[last - 1].Flags, TXF_TEMPORARY | TXF_FREE);
    EXPECT_EQ(t[last - 2].Flags, TXF_TEMPORARY | 0x80 | TXF_FREE);
    EXPECT_EQ(t[last - 3].Flags, TXF_TEMPORARY);
    // Their coordinates are given back with them.
    EXPECT_EQ(TCoordTop, TCoordPool + MaxTCoords - 1);
    EXPECT_EQ(FrameTextureScan, nullptr);
}

// A frame without temporaries frees nothing.
TEST_F(HardPathTest, AFrameWithoutTemporariesFreesNothing) {
    u16 h = OpenView();
    Textures[MaxTextures - 1].Flags = TXF_TEMPORARY;
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(Textures[MaxTextures - 1].Flags, TXF_TEMPORARY);
}

using HardPathDeathTest = HardPathTest;

// MaxHardPolygons 700: 699 entries, and the 700th is fatal with exit code 4:
// the program ends on a failure, not as a success.
TEST_F(HardPathDeathTest, TheListHoldsOneLessThanItsLimit) {
    u16 h = OpenView();
    PolygonNode node{};
    ASSERT_EQ(BeginViewPortPolygons(h), 0);
    for (int i = 0; i < 699; ++i) HardPath.Add(&node);
    EXPECT_EQ(NumHardPolygons, 699u);
    ::Console = 0;
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            HardPath.Add(&node);
        },
        ::testing::ExitedWithCode(4), "No more hard polygons. Increase MaxHardPolygons\n");
    Warnings = -1;
    HardPath.Add(&node);
    EXPECT_EQ(NumHardPolygons, 699u);
    EXPECT_EQ(HardPolygonNext, HardPolygonPool + 699);
}

// The zones' walk as the list takes it: zones at 1000, 3000 and 5000, the
// farthest in force. A polygon's material is its own type in a plain zone
// (kind 7), the zone map's in another kind; a zone with a remap table drops
// it, except a plain one (the rain's fog), which keeps its own type. Past the
// nearest zone every polygon keeps its own type and the plain append takes
// over.
TEST_F(HardPathTest, TheZonesChooseTheMaterial) {
    Texture *t = Tex(TEX_MAP1);
    static u16 map[ZONE_MAP_TYPES];
    for (u16 k = 0; k < ZONE_MAP_TYPES; ++k) map[k] = k;
    map[TEX_MAP1] = TEX_FLAT;
    static const u8 remap[256] = {};
    struct Case {
        u16 kind;
        bool table;
        float depth;
        std::vector<u16> materials; // empty: dropped
        i16 zone;
    };
    const Case cases[] = {
        {7, false, 6000, {TEX_MAP1}, 2},  {2, false, 6000, {TEX_FLAT}, 2},
        {2, true, 6000, {}, 2},           {7, true, 6000, {TEX_MAP1}, 2},
        {2, false, 4000, {TEX_FLAT}, 1},  {2, false, 500, {TEX_MAP1}, -1},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(BeginViewPortPolygons(NO_HANDLE), 0);
        HardPolygonNext = HardPolygonPool, NumHardPolygons = 0;
        for (u16 z = 0; z < 3; ++z) {
            RasterZoneDistances[z] = 1000 + 2000 * z;
            RasterZoneKinds[z] = c.kind;
            RasterZoneTables[z] = c.table ? remap : nullptr;
            RasterZoneMaps[z] = nullptr;
        }
        RasterZoneMaps[c.kind < DEPTH_ZONES ? c.kind : 0] = map;
        CurrentZone = 2;
        CurrentRemapTable = RasterZoneTables[2];
        PolygonRoutine = HardPath.AddQueued;
        PolygonNode node{};
        node.Texture = t;
        node.MidDepth = c.depth;
        PolygonRoutine(&node);
        std::vector<u16> got;
        for (u32 i = 0; i < NumHardPolygons; ++i) got.push_back(HardPolygonPool[i].Material);
        EXPECT_EQ(got, c.materials) << c.kind << " " << c.table << " " << c.depth;
        EXPECT_EQ(CurrentZone, c.zone) << c.depth;
        EXPECT_EQ(PolygonRoutine, c.zone < 0 ? HardPath.Add : HardPath.AddQueued) << c.depth;
        for (u16 z = 0; z < DEPTH_ZONES; ++z) RasterZoneMaps[z] = nullptr, RasterZoneTables[z] = nullptr;
    }
    CurrentZone = -1;
    CurrentRemapTable = nullptr;
    PolygonRoutine = nullptr;
}

// The mapped append takes the map's type and answers the count.
TEST_F(HardPathTest, TheMappedAppendAnswersTheCount) {
    ASSERT_EQ(BeginViewPortPolygons(NO_HANDLE), 0);
    HardPolygonNext = HardPolygonPool, NumHardPolygons = 0;
    u16 map[ZONE_MAP_TYPES];
    for (u16 k = 0; k < ZONE_MAP_TYPES; ++k) map[k] = (u16)(ZONE_MAP_TYPES - 1 - k);
    PolygonNode node{};
    node.Texture = Tex(TEX_MAP2);
    EXPECT_EQ(AddHardPolygonMapped(&node, map), 1);
    EXPECT_EQ(AddHardPolygonMapped(&node, map), 2);
    EXPECT_EQ(HardPolygonPool[1].Material, ZONE_MAP_TYPES - 1 - TEX_MAP2);
    node.VertexCount = 5;
    HeadlessClearConsole();
    WListHardPolygons(HardPolygonPool, 2);
    EXPECT_EQ(Console(), "0) 5 points for texture tex\n1) 5 points for texture tex\n");
}

} // namespace
