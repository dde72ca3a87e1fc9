// The frame routines kept with the 3D layer: list resets, the tcoord pool,
// group slots, projection, rounding, facing and the perspective fractions.
#include <cstring>
#include <unistd.h>
#include "engine/display2d/port.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using FrameTest = World3dTest;

// Each cursor and bucket 5 are disturbed by hand first, so a list that the reset forgets fails its
// own check.
TEST_F(FrameTest, ResettingTheFrameListsEmptiesThemAll) {
    ASSERT_EQ(OpenDefaults(), 0);
    CoordListNext += 12;
    PolygonTreeNext += 3;
    HardPolygonNext += 2;
    NumHardPolygons = 2;
    DepthBuckets[5].Count = 3;
    DepthBuckets[5].Root = PolygonTreePool;
    ResetFrameLists();
    EXPECT_EQ(CoordListNext, CoordListPool);
    EXPECT_EQ(PolygonTreeNext, PolygonTreePool);
    EXPECT_EQ(HardPolygonNext, HardPolygonPool);
    EXPECT_EQ(NumHardPolygons, 0u);
    EXPECT_EQ(DepthBuckets[5].Count, 0u);
    EXPECT_EQ(DepthBuckets[5].Root, nullptr);
    // Emptying a bucket must leave it with its place in depth: bucket 5 still starts at 5 x 16384
    // = 81920.
    EXPECT_EQ(DepthBuckets[5].LowerBound, 5 * 16384);
}

TEST_F(FrameTest, PermanentTCoordsFillThePoolFromTheBottom) {
    WriteFile("config3D.dat", "MaxTCoords 40\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    // Each call returns the cursor as it stood and then moves it by the count, so 15 and 25
    // exactly fill the 40 entries.
    EXPECT_EQ(AllocTCoords(15), TCoordPool);
    EXPECT_EQ(AllocTCoords(25), TCoordPool + 15);
    EXPECT_EQ(TCoordNext, TCoordPool + 40);
    // Asking for none of a full pool is no overflow. The pointer returned is one past the end and
    // must not be written through.
    EXPECT_EQ(AllocTCoords(0), TCoordPool + 40);
    // The top cursor rests on the last entry, 39, not one past the end as TCoordNext does when the
    // pool is full.
    TCoordTop = TCoordPool + 3;
    ResetFrameTCoords();
    EXPECT_EQ(TCoordTop, TCoordPool + 39);
}

using FrameDeathTest = FrameTest;

TEST_F(FrameDeathTest, TCoordsPastTheLimitAreFatal) {
    WriteFile("config3D.dat", "MaxTCoords 40\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    ASSERT_NE(AllocTCoords(30), nullptr);
    ::Console = 0;
    // 30 taken and 11 more make 41, one over the limit. The block runs in a child process, so its
    // exit leaves this process's pool at 30. Only stderr is matched against the message, hence the
    // dup2 that sends stdout there.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            AllocTCoords(11);
        },
        ::testing::ExitedWithCode(4), "Error : No more TCoords. Increase MaxTCoords.");
    // With Warnings at -1 the same request returns null instead of exiting, and a refused request
    // leaves the cursor where it was.
    Warnings = -1;
    EXPECT_EQ(AllocTCoords(11), nullptr);
    EXPECT_EQ(TCoordNext, TCoordPool + 30);
}

TEST_F(FrameTest, GroupSlotsGiveBackTheirMembers) {
    ASSERT_EQ(OpenDefaults(), 0);
    u64 empty = QMallocUsage();
    // Slot 1 is freed on its own and slot 6 is left for the call that frees all, which must also
    // cope with slots that are already free.
    for (i16 slot : {1, 6}) {
        RamObjectGroups[slot].Members = (RamObject **)QMalloc(3 * sizeof(RamObject *), "members");
        RamObjectGroups[slot].Count = 3;
        RamObjectGroups[slot].Flags = 0;
    }
    EXPECT_EQ(FreeRamObjectGroup(1), 0);
    EXPECT_EQ(RamObjectGroups[1].Members, nullptr);
    EXPECT_EQ(RamObjectGroups[1].Flags & GRPF_FREE, GRPF_FREE);
    // Slots run from 0 to 7, so 8 is the first bad one.
    EXPECT_EQ(FreeRamObjectGroup(8), -1);
    EXPECT_EQ(FreeAllRamObjectGroups(), 0);
    EXPECT_EQ(QMallocUsage(), empty);
    for (const RamObjectGroup &g : RamObjectGroups) {
        EXPECT_EQ(g.Flags & GRPF_FREE, GRPF_FREE);
        EXPECT_EQ(g.Count, 0);
    }
    // A stale count in a free slot, with no members behind it, must be cleared too.
    RamObjectGroups[2].Count = 5;
    EXPECT_EQ(ResetRamObjectGroups(), 0);
    EXPECT_EQ(RamObjectGroups[2].Count, 0);
    EXPECT_EQ(Console(), "");
}

// Port centre (100, 50), scales 200 and 100, near 10.
TEST(ProjectToScreen, DividesByTheDepthOrTheNearDistanceWhicheverIsFarther) {
    Port port{};
    port.CentreX = 100;
    port.CentreY = 50;
    ViewPort vp{};
    vp.Port = &port;
    vp.ScaleX = 200;
    vp.ScaleY = 100;
    vp.Near = 10;
    struct Case {
        float z;
        float x, y; // expected screen point of the view point (5, 2, z)
    };
    // The divisor is the larger of z and Near. At z = 20, x is 100 + 5 x 200 / 20 = 150 and y is
    // 50 - 2 x 100 / 20 = 40, subtracted because screen y grows downwards. Depths 5 and -4 both
    // divide by 10 and land on (200, 30).
    const Case cases[] = {{5, 200, 30}, {10, 200, 30}, {20, 150, 40}, {-4, 200, 30}};
    for (const Case &c : cases) {
        ScreenVertex view{};
        view.X = 5;
        view.Y = 2;
        view.Z = c.z;
        view.Intensity = 77;
        view.Shine = 9;
        ScreenVertex screen{};
        float flat[2] = {0, 0};
        EXPECT_EQ(ProjectToScreen(&vp, &view, &screen, flat), &screen);
        EXPECT_EQ(screen.X, c.x) << c.z;
        EXPECT_EQ(screen.Y, c.y) << c.z;
        // Only the divisor is held at Near; the depth itself passes through unchanged, even when
        // negative.
        EXPECT_EQ(screen.Z, c.z);
        EXPECT_EQ(screen.Intensity, 77);
        EXPECT_EQ(screen.Shine, 9);
        EXPECT_EQ(flat[0], c.x);
        EXPECT_EQ(flat[1], c.y);
    }
}

TEST(FloatToIntRound, HalvesGoToEven) {
    // 1.5 and 2.5 both give 2, which tells this rule from rounding halves up or away from zero.
    // The last value is the lowest an i32 can hold.
    const std::pair<float, i32> cases[] = {
        {0.5f, 0},  {1.5f, 2},   {2.5f, 2}, {-1.5f, -2},        {-0.5f, 0},
        {2.49f, 2}, {-7.6f, -8}, {3.0f, 3}, {1e9f, 1000000000}, {-2147483648.0f, INT32_MIN}};
    for (auto [value, want] : cases) EXPECT_EQ(FloatToIntRound(value), want) << value;
}

TEST(ScreenTriangleFacing, TheSignOfTheTurn) {
    auto v = [](float x, float y) {
        ScreenVertex p{};
        p.X = x;
        p.Y = y;
        return p;
    };
    ScreenVertex a = v(0, 0), b = v(10, 0), c = v(0, 10), d = v(20, 0);
    // The cross product of b - a and c - a is 10 x 10 - 0 x 0 = 100, so the answer is 1: clockwise
    // with y downwards. Swapping two corners flips the sign, and three points on a line give 0.
    EXPECT_EQ(ScreenTriangleFacing(&a, &b, &c), 1);
    EXPECT_EQ(ScreenTriangleFacing(&a, &c, &b), -1);
    EXPECT_EQ(ScreenTriangleFacing(&a, &b, &d), 0);
}

TEST(PerspectiveFraction, TableOfEdges) {
    struct Case {
        i16 a, b;
        u16 c, d;
        u16 plain, byOrder;
    };
    // The first four rows fit a(d - c) / (a(d - c) + bc) of 65535, truncated: 10, 30, 5, 10 gives
    // 50 / 200, or 16383. The second form answers there as if the larger of a and b came first,
    // 150 / 200, or 49151; subtracting 16383 from 65535 would give 49152 instead.
    const Case cases[] = {
        {10, 10, 5, 10, 32767, 32767},
        {10, 30, 5, 10, 16383, 49151},
        {30, 10, 5, 10, 49151, 49151},
        {10, 30, 0, 10, 65535, 65535},
        {0, 0, 5, 10, 0, 0},                 // no divisor
        {-32767, 1, 32768, 32769, 65535, 0}, // a quotient of 2^27 counts as negative
        {-30000, 30000, 65535, 65535, 0, 0}, // the divisor passes 32 bits
        {32767, 32767, 65535, 65535, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PerspectiveFraction(c.a, c.b, c.c, c.d), c.plain)
            << c.a << "," << c.b << "," << c.c << "," << c.d;
        EXPECT_EQ(PerspectiveFractionByOrder(c.a, c.b, c.c, c.d), c.byOrder)
            << c.a << "," << c.b << "," << c.c << "," << c.d;
    }
}

} // namespace
