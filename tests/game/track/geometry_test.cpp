// Section wrapping, track positions, angles and the lateral convention.
#include <climits>
#include <vector>
#include "engine/core/trig.h"
#include "game/track/track_geometry.h"
#include "tests/game/track/track_fixture.h"

namespace {

using GeometryTest = TrackTest;

TEST_F(GeometryTest, WrappingKeepsSectionsAndPositionsOnTheLap) {
    CurrentTrackInfo.NumSections = 1000;
    EXPECT_EQ(WrapTrackPos(256000), 256000);  // the end value stays
    EXPECT_EQ(WrapTrackPos(-1), 255999);
    EXPECT_EQ(WrapTrackPos(256001), 1);
    EXPECT_EQ(WrapSection(-1), 999);
    EXPECT_EQ(WrapSection(2 * 1000 + 3), 3);
    EXPECT_EQ(WrapSection(1000), 0);
    EXPECT_EQ(WrapSection(999), 999);
    EXPECT_EQ(TrackPosFromSection(3, 640), 3 * 256 + 128);
    EXPECT_EQ(TrackPosFromSection(0, -1280), 255744);
    EXPECT_EQ(TrackPosLength(), 256000);
    i16 section = 998;
    i32 distance = 2 * 1280 + 5;
    NormaliseSectionDist(&section, &distance);
    EXPECT_EQ(section, 0);
    EXPECT_EQ(distance, 5);
}

// With no track loaded the wrap must end, leaving the argument as it was.
TEST_F(GeometryTest, WrappingWithoutSectionsReturnsTheArgument) {
    CurrentTrackInfo.NumSections = 0;
    for (i16 s : {(i16)-5, (i16)0, (i16)7, (i16)SHRT_MAX, (i16)SHRT_MIN}) EXPECT_EQ(WrapSection(s), s);
}

TEST_F(GeometryTest, DifferencesAndRangesWrap) {
    struct {
        i16 a, b, range, d;
    } diffs[] = {{10, 4090, 4096, 16}, {2048, 0, 4096, 2048}, {0, 2048, 4096, -2048},
                 {0, 2049, 4096, 2047}, {3, 997, 1000, 6}, {997, 3, 1000, -6}};
    for (auto &c : diffs) EXPECT_EQ(WrapDifference(c.a, c.b, c.range), c.d) << c.a << " " << c.b;
    EXPECT_TRUE(InRangeWrapped(2, 990, 5));
    EXPECT_FALSE(InRangeWrapped(500, 990, 5));
    EXPECT_TRUE(InRangeWrapped(5, 2, 5));
    EXPECT_FALSE(InRangeWrapped(6, 2, 5));
}

TEST_F(GeometryTest, AngleHelpers) {
    EXPECT_EQ(AngleAbs(2048), 2048);
    EXPECT_EQ(AngleAbs(2049), 2047);
    EXPECT_EQ(AngleAbs(-1), 1);
    EXPECT_EQ(AngleSigned(4095), -1);
    EXPECT_EQ(AngleSigned(2048), 2048);
    EXPECT_EQ(AngleSigned(2049), -2047);
    EXPECT_EQ(AngleInLeftHalf(2049), 1);
    EXPECT_EQ(AngleInRightHalf(2048), 1);
    EXPECT_EQ(AngleToDegrees(1024), 90);
    EXPECT_EQ(AngleToDegrees(4095), 359);
    EXPECT_EQ(NextPowerOfTwo(1), 1);
    EXPECT_EQ(NextPowerOfTwo(5), 8);
    EXPECT_EQ(NextPowerOfTwo(8), 8);
    EXPECT_EQ(NextPowerOfTwo(32768), 32768);
}

// The heading points along (-sin h, cos h), the right-hand side along
// (cos h, sin h), and the turn by -h takes an offset back.
TEST_F(GeometryTest, RotateXZFollowsTheLateralConvention) {
    struct {
        i32 h, s, t, x, z;
    } cases[] = {{0, 0, 100, 0, 100},     {0, 100, 0, 100, 0},    {1024, 0, 100, -100, 0},
                 {1024, 100, 0, 0, 100}, {3072, 0, 1280, 1280, 0}, {2048, 100, 100, -100, -100}};
    for (auto &c : cases) {
        i32 x = c.s, z = c.t;
        RotateXZ(c.h, &x, &z);
        EXPECT_EQ(x, c.x) << c.h;
        EXPECT_EQ(z, c.z) << c.h;
        RotateXZ(-c.h, &x, &z);
        EXPECT_EQ(x, c.s);
        EXPECT_EQ(z, c.t);
    }
    // The heading of a step RotateXZ(h, 0, t) is ArcTan2(dx, -dz) = h.
    for (i32 h : {0, 512, 1023, 1024, 3072, 4000}) {
        i32 x = 0, z = 20000;
        RotateXZ(h, &x, &z);
        EXPECT_LE(AngleAbs(ArcTan2(x, -z) - h), 1) << h;
    }
}

// 64-bit products: identical to the 32-bit formula inside its range, and
// defined beyond 32767 where the 32-bit one overflowed.
TEST_F(GeometryTest, RotateXZAtAndPastThe32BitRange) {
    for (i32 h : {0, 300, 1024, 2500}) {
        i32 x = 32767, z = 0;
        RotateXZ(h, &x, &z);
        EXPECT_EQ(x, (i32)(((i64)Cos(h) * 32767) >> 16));
        EXPECT_EQ(z, (i32)(((i64)Sin(h) * 32767) >> 16));
    }
    i32 x = 1000000, z = -3000000;
    RotateXZ(1024, &x, &z);
    EXPECT_EQ(x, 3000000);
    EXPECT_EQ(z, 1000000);
    x = INT_MAX;
    z = INT_MAX;
    RotateXZ(512, &x, &z);  // out of range: any value, but no undefined arithmetic
}

TEST_F(GeometryTest, QuadrantsAndViewCone) {
    const i32 p[3] = {0, 0, 0};
    // ArcTan2 sees (-3, 0, 3) at 512 and (-3, 0, -3) at 1535; the headings put
    // the relative angle on each side of the borders at 512 and 1536.
    struct {
        i32 qx, qz, heading;
        i16 quadrant;
        bool onLeft;
    } cases[] = {{-3, 3, 0, 0, false},     {-3, 3, 1, 2, false},     {-3, 3, 1024, 1, true},
                 {-3, 3, 1023, 2, true},   {-3, -3, -1, 0, false},   {-3, -3, -2, 3, false},
                 {-3, -3, 3071, 1, true},  {-3, -3, 3072, 3, true},  {5, 0, 0, 1, true},
                 {-5, 0, 0, 0, false},     {0, -5, 0, 3, false}};
    for (auto &c : cases) {
        const i32 q[3] = {c.qx, 0, c.qz};
        EXPECT_EQ(PointQuadrant(p, c.heading, q), c.quadrant) << c.qx << "," << c.qz << " h " << c.heading;
        EXPECT_EQ(PointOnLeftOf(p, c.heading, q), c.onLeft) << c.qx << "," << c.qz << " h " << c.heading;
    }
    const i32 ahead[3] = {0, 0, 500}, behind[3] = {0, 0, -500}, above[3] = {0, 900, 0};
    EXPECT_TRUE(InViewCone(p, 0, ahead));
    EXPECT_FALSE(InViewCone(p, 0, behind));
    EXPECT_TRUE(InViewCone(p, 2048, behind));
    EXPECT_TRUE(InViewCone(p, 1234, above));
}

TEST_F(GeometryTest, VectorsConvertTowardZero) {
    const float in[3] = {1.9f, -1.9f, -0.5f};
    i32 out[3];
    FloatToIntVector(in, out);
    EXPECT_EQ(std::vector<i32>(out, out + 3), (std::vector<i32>{1, -1, 0}));
    const i32 whole[3] = {-7, 0, 1 << 20};
    float back[3];
    IntToFloatVector(whole, back);
    EXPECT_EQ(std::vector<float>(back, back + 3), (std::vector<float>{-7.0f, 0.0f, 1048576.0f}));
}

} // namespace

