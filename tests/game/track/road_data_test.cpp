// Road data, curvature, the racing line's lateral distances, nearest places
// and distances.
#include <climits>
#include <cmath>
#include <cstring>
#include "engine/core/trig.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/section_lookup.h"
#include "game/track/track_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_fixture.h"

namespace {

using RoadDataTest = TrackTest;

// The lateral convention end to end: heading 0, centre at the origin, racing
// point at (100, 0, 0) lies to the right. PointOnLeftOf keeps its own formula
// and calls that side left.
TEST_F(RoadDataTest, OffsetDistanceAndSideAgreeOnTheRight) {
    std::vector<TrackSection> rows(4);
    for (u32 i = 0; i < rows.size(); ++i) {
        memset(&rows[i], 0, sizeof rows[i]);
        rows[i].CentrePoint = {0, 0, (i32)(1280 * i), 0};
        rows[i].RacingPoint = {100, 0, (i32)(1280 * i), 0};
        rows[i].Heading = 0;
    }
    rows[2].CentrePoint.Z = rows[2].RacingPoint.Z = 2560;
    UseSections(rows);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    EXPECT_EQ(RacingLineOffset(0), 100);
    EXPECT_EQ(RoadRacingLineOffset(0), 100);
    EXPECT_EQ(DistanceFromCentreLine(0, 0, 0), 100);
    const i32 centre[3] = {0, 0, 0}, racing[3] = {100, 0, 0};
    EXPECT_TRUE(PointOnLeftOf(centre, 0, racing));

    // Mirrored to the other side, every sign turns.
    for (TrackSection &r : rows) r.RacingPoint.X = -100;
    UseSections(rows);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    EXPECT_EQ(RacingLineOffset(0), -100);
    EXPECT_EQ(DistanceFromCentreLine(0, 0, 0), -100);
    EXPECT_EQ(DistanceFromCentreLineAt(TrackPosFromSection(1, 640), 0), -100);
}

TEST_F(RoadDataTest, CurvatureBordersAndTableWords) {
    CurrentTrackInfo.NumSections = 10;
    struct {
        i16 curvature;
        bool curved;
    } cases[] = {{227, false}, {228, true}, {-228, true}, {-227, false}, {0, false}, {2048, true}};
    for (auto &c : cases) {
        SectionCurvatures[4] = c.curvature;
        EXPECT_EQ(SectionIsCurved(4), c.curved) << c.curvature;
    }
    EXPECT_EQ(SectionCurvature(10), 0);  // outside the track
    EXPECT_FALSE(SectionIsCurved(-1));
}

TEST_F(RoadDataTest, RoadDataFileNeedsTheRightSizeAndCrc) {
    strcpy(TrackList[0].DirName, "ring");
    UseSections(4);
    for (i32 i = 0; i < 4; ++i) RoadEdges[i] = {(i16)-700, 700, (i16)-2000, (i16)(2000 + i), (i16)i};
    ASSERT_EQ(system("mkdir ring"), 0);
    EXPECT_EQ(SaveRoadData(), 0);
    EXPECT_EQ(ReadFile("ring/road.dat").size(), 44u);
    std::string good = ReadFile("ring/road.dat");
    RoadEdges[2].RightBarrier = 1;
    EXPECT_EQ(LoadRoadData(), 0);
    EXPECT_EQ(RoadEdges[2].RightBarrier, 2002);
    i16 left, right;
    EXPECT_EQ(RoadEdgeDistances(3, &left, &right), 700);
    EXPECT_EQ(left, -700);
    BarrierDistances(3, &left, &right);
    EXPECT_EQ(left, -2000);
    EXPECT_EQ(right, 2003);
    EXPECT_EQ(RoadRacingLineOffset(3), 3);

    std::string flipped = good;
    flipped[10] ^= 1;
    for (const std::string &bytes : {good + "xyz", flipped, good.substr(0, 30)}) {
        WriteFile("ring/road.dat", bytes);
        RoadEdges[1].LeftEdge = 77;
        EXPECT_EQ(LoadRoadData(), -1);
        EXPECT_EQ(RoadEdges[1].LeftEdge, 77);
    }
    std::remove((dir + "/ring/road.dat").c_str());
    EXPECT_EQ(LoadRoadData(), 0xFFFF);
}

// Samples of a straight spline along x: the nearest sample to a point placed
// at a known TrackPos is that TrackPos; between two equal samples the first.
TEST_F(RoadDataTest, NearestSplinePosFindsThePlacedPoint) {
    UseSections(40);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    for (i32 pos : {0, 16, 5 * 256 + 64, 39 * 256 + 240}) {
        i32 at[3];
        CalcSplinePosition(CentreLineSpline, pos, at);
        at[1] += 5000;  // height takes no part
        i32 first = pos / 256 - 3;
        EXPECT_EQ(NearestSplinePos(CentreLineSpline, at, (i16)first, 8, 16), pos) << pos;
    }
    // Midway between samples 16 and 32 of section 2: both 8 away, the first wins.
    const i32 mid[3] = {2 * 1280 + 120, 0, 0};
    EXPECT_EQ(NearestSplinePos(CentreLineSpline, mid, 0, 5, 16), 2 * 256 + 16);
    EXPECT_EQ(NearestSplinePos(CentreLineSpline, mid, 2, 1, 1), 2 * 256);
}

// The nearest place is the first sample whose whole distance is smaller than
// every earlier one's, however the search spares its roots: points near and
// far beside the line, and midway between samples where whole distances tie.
// The racing line's search reads its samples from the line's own table, made
// again when the line is opened again after its points moved.
TEST_F(RoadDataTest, NearestSplinePosKeepsTheFirstOfTheWholeDistances) {
    UseSections(40);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    ASSERT_EQ(OpenRacingLineSpline(0), 0);
    auto plain = [](u16 spline, const i32 point[3], i16 firstSection, i16 sections, i16 steps) {
        i32 best = 0;
        u32 bestDistance = 0;
        for (i32 n = 0; n < sections; ++n)
            for (i32 k = 0; k < steps; ++k) {
                const i32 pos = WrapSection((i16)(firstSection + n)) * TRACKPOS_PER_SECTION +
                                k * (TRACKPOS_PER_SECTION / steps);
                i32 at[3];
                CalcSplinePosition(spline, pos, at);
                const u32 d = IntegerSqrt64(DistanceSquaredXZ(at, point));
                if ((n == 0 && k == 0) || d < bestDistance) {
                    best = pos;
                    bestDistance = d;
                }
            }
        return best;
    };
    i32 count = 0;
    EXPECT_EQ(SplineSamples(CentreLineSpline, &count), nullptr);
    u32 compared = 0;
    for (i32 moved = 0; moved < 2; ++moved) {
        ASSERT_NE(SplineSamples(RacingLineSpline, &count), nullptr);
        EXPECT_EQ(count, 40 * SPLINE_SAMPLES_PER_SECTION);
        for (u16 spline : {CentreLineSpline, RacingLineSpline})
            for (i32 x = -2000; x < 8 * 1280; x += 37)
                for (i32 z : {0, 1, 3, 40, -300, 5000, 1 << 20, -(1 << 30)})
                    for (i16 steps : {1, 5, 16}) {
                        const i32 point[3] = {x, 0, z};
                        const i16 first = (i16)(x / 1280 - 2);
                        ASSERT_EQ(NearestSplinePos(spline, point, first, 5, steps), plain(spline, point, first, 5, steps))
                            << x << " " << z << " " << steps << " " << spline << " " << moved;
                        ++compared;
                    }
        // The racing line swings out to one side and back.
        for (i32 i = 0; i < 40; ++i) TrackSections[i].RacingPoint.Z = (i % 8) * 150 - 500;
        ASSERT_EQ(OpenRacingLineSpline(0), 0);
    }
    EXPECT_GT(compared, 4000u);
    CloseTrackSplines();
    EXPECT_EQ(SplineSamples(RacingLineSpline, &count), nullptr);
}

// Squares in 64 bits: exact against a long double reference where 32-bit
// sums overflowed (beyond 46,340 units).
TEST_F(RoadDataTest, DistancesStayExactFarApart) {
    struct {
        i32 x1, y1, z1, x2, y2, z2;
    } cases[] = {{0, 0, 0, 60000, 0, 0},          {-30000, 0, 20000, 30000, 0, -40000},
                 {0, 0, 0, 46341, 100, 46341},    {5, 7, 9, 5, 7, 9},
                 {0, 0, 0, 1 << 30, 1 << 29, -(1 << 30)}, {-(1 << 30), 0, 0, 1 << 30, 0, 0},
                 {123, -456, 789, -321, 654, -987}};
    for (auto &c : cases) {
        const i32 p[3] = {c.x1, c.y1, c.z1}, q[3] = {c.x2, c.y2, c.z2};
        long double dx = (long double)c.x2 - c.x1, dy = (long double)c.y2 - c.y1, dz = (long double)c.z2 - c.z1;
        long double h = std::floor(std::sqrt(dx * dx + dz * dz));
        EXPECT_EQ(DistanceXZ(p, q), (i32)h) << c.x2;
        EXPECT_EQ(Distance2D(c.x1, c.z1, c.x2, c.z2), (i32)h);
        EXPECT_EQ(Distance3D(p, q), (i32)std::floor(std::sqrt(h * h + dy * dy))) << c.x2;
    }
    EXPECT_EQ(IntegerSqrt64(0), 0u);
    EXPECT_EQ(IntegerSqrt64(15), 3u);
    EXPECT_EQ(IntegerSqrt64(16), 4u);
    EXPECT_EQ(IntegerSqrt64(~0ull), 0xFFFFFFFFu);
    EXPECT_EQ(IntegerSqrt64((1ull << 62) - 1), (1u << 31) - 1);
}

TEST_F(RoadDataTest, NearestSectionByXPlusZFarOut) {
    std::vector<TrackSection> rows(3);
    memset(rows.data(), 0, rows.size() * sizeof rows[0]);
    rows[0].CentrePoint = {-(1 << 30), 0, 1 << 30, 0};
    rows[1].CentrePoint = {1 << 30, 0, -(1 << 30), 0};
    rows[2].CentrePoint = {1 << 30, 0, 1 << 30, 0};
    UseSections(rows);
    // 32-bit sums of |dx| + |dz| would overflow for each of these.
    EXPECT_EQ(NearestSectionXYZ((1 << 30) - 5, 999999, 1 << 30), 2);
    EXPECT_EQ(NearestSectionXYZ(-(1 << 30), 0, (1 << 30) - 1), 0);
    EXPECT_EQ(NearestSectionXYZ(INT_MAX, 0, INT_MIN), 1);
    const i32 tie[3] = {0, 0, 0};  // every section 2^31 away: the first
    EXPECT_EQ(NearestSection(tie), 0);
    ReleaseTrackSections();
    EXPECT_EQ(NearestSection(tie), -1);
}

TEST_F(RoadDataTest, ReversedIndexMirrors) {
    CurrentTrackInfo.NumSections = 300;
    EXPECT_EQ(ReversedSectionIndex(0), 0);
    CurrentTrackInformation.Reversed = 1;
    EXPECT_EQ(ReversedSectionIndex(0), 299);
    EXPECT_EQ(ReversedSectionIndex(299), 0);
}

} // namespace
