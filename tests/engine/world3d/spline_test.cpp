// Splines: opening and its limits, positions, directions and orientation along
// the two bases, the step-count forms, open and closed ends, point edits, and
// the reports of empty handles.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "engine/world3d/matrix.h"
#include "engine/world3d/spline.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

class SplineTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
    }

    static std::vector<i32> Position(u16 h, i32 step) {
        std::vector<i32> out(3, 0x55555555);
        EXPECT_EQ(CalcSplinePosition(h, step, out.data()), 0);
        return out;
    }
    static std::vector<i32> Xyz(const SplinePoint &p) { return {p.X, p.Y, p.Z}; }
    static std::vector<i32> Coefficients(u16 h) {
        const Spline *s = GetSpline(h);
        std::vector<i32> all;
        for (const i32 *k : {s->XCoefficients, s->YCoefficients, s->ZCoefficients})
            all.insert(all.end(), k, k + 4 * s->PointCount);
        return all;
    }
};

// Six points of a closed loop a few thousand units across, off the origin.
const std::vector<SplinePoint> LOOP = {{10000, 50, -2000, 1}, {14000, 80, 1000, 2},
                                       {13000, 120, 6000, 3}, {9000, 90, 8000, 4},
                                       {5000, 40, 5000, 5},   {6000, 20, 0, 6}};

// Catmull-Rom passes through every point: step 256 i is point i, exactly, and
// step -1 lies in the last segment, just before point 0 again.
TEST_F(SplineTest, CatmullRomPassesThroughItsPoints) {
    u16 h = OpenSpline(LOOP.data(), (i16)LOOP.size(), 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    ASSERT_EQ(h, 0);
    for (i32 i = 0; i < (i32)LOOP.size(); ++i) {
        EXPECT_EQ(Position(h, 256 * i), Xyz(LOOP[i])) << i;
        // Round the loop in both directions.
        EXPECT_EQ(Position(h, 256 * (i + 6)), Xyz(LOOP[i])) << i;
        EXPECT_EQ(Position(h, 256 * (i - 12)), Xyz(LOOP[i])) << i;
    }
    EXPECT_EQ(Position(h, -1), Position(h, 6 * 256 - 1));
    std::vector<i32> near = Position(h, -1);
    for (int a = 0; a < 3; ++a) EXPECT_LE(std::abs(near[a] - Xyz(LOOP[0])[a]), 40) << a;
    EXPECT_EQ(Console(), "");
}

// The B-spline passes near its points: at step 256 i it gives (P0 + 4 P1 + P2)/6
// formed with the sixth 10922, which falls short of the true sixth.
TEST_F(SplineTest, BSplineUsesItsTruncatedSixths) {
    const std::vector<SplinePoint> pts = {
        {30000, 0, -6, 0}, {0, 0, 0, 0}, {30000, 60, 6, 0}, {0, 0, 0, 0}};
    u16 h = OpenSpline(pts.data(), 4, 256, SPLINE_BSPLINE, SPLF_CLOSED);
    ASSERT_NE(h, 0xFFFF);
    // True sixths would give 10000, 10 and 0.
    EXPECT_EQ(Position(h, 256), (std::vector<i32>{9999, 9, 0}));
    // An open B-spline starts on its first point: its mirror makes D0 = -D2.
    u16 open = OpenSpline(pts.data(), 4, 256, SPLINE_BSPLINE, 0);
    EXPECT_EQ(Position(open, 0), Xyz(pts[0]));
}

// Open ends mirror the end points: a row of evenly spaced points gives a
// straight, evenly paced curve right to the ends, and the last segment runs on
// past the last point toward its mirror image.
TEST_F(SplineTest, OpenEndsAreMirrored) {
    const std::vector<SplinePoint> row = {
        {0, 0, 0, 0}, {100, 10, 0, 0}, {200, 20, 0, 0}, {300, 30, 0, 0}};
    u16 h = OpenSpline(row.data(), 4, 256, SPLINE_CATMULL_ROM, 0);
    for (i32 seg = 0; seg < 4; ++seg)
        for (i32 f : {64, 128, 192}) {
            i32 x = 100 * seg + 100 * f / 256;
            EXPECT_EQ(Position(h, 256 * seg + f), (std::vector<i32>{x, x / 10, 0}))
                << seg << " " << f;
        }
}

// The step forms: a power of two shifts, any other count divides and scales
// the fraction by 65536 / steps (655 for 100).
TEST_F(SplineTest, StepCountsMapToTheSameCurve) {
    u16 fine = OpenSpline(LOOP.data(), 6, 65536, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    u16 h100 = OpenSpline(LOOP.data(), 6, 100, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    u16 h64 = OpenSpline(LOOP.data(), 6, 64, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    ASSERT_EQ(GetSpline(h100)->Flags, SPLF_CLOSED | SPLF_STEPS_NOT_POWER);
    EXPECT_EQ(GetSpline(h100)->StepShift, 7);
    EXPECT_EQ(GetSpline(h64)->Flags, SPLF_CLOSED);
    EXPECT_EQ(GetSpline(h64)->StepShift, 6);
    EXPECT_EQ(GetSpline(fine)->StepShift, 16);
    for (i32 seg : {0, 3, 5, 8})
        for (i32 f : {1, 37, 50, 99}) {
            EXPECT_EQ(Position(h100, 100 * seg + f), Position(fine, 65536 * seg + 655 * f));
            EXPECT_EQ(Position(h64, 64 * seg + f % 64),
                      Position(fine, 65536 * seg + 1024 * (f % 64)));
        }
}

TEST_F(SplineTest, StepShiftIsTheNearestPowerSmallerOnATie) {
    struct Case {
        i32 steps;
        i16 shift;
        bool notPower;
    };
    for (Case c : std::vector<Case>{{1, 0, false},
                                    {2, 1, false},
                                    {3, 1, true},
                                    {6, 2, true},
                                    {12, 3, true},
                                    {100, 7, true},
                                    {256, 8, false},
                                    {383, 8, true},
                                    {384, 8, true},
                                    {385, 9, true},
                                    {65535, 16, true},
                                    {65536, 16, false}}) {
        u16 h = OpenSpline(LOOP.data(), 2, c.steps, SPLINE_CATMULL_ROM, 0);
        ASSERT_NE(h, 0xFFFF) << c.steps;
        EXPECT_EQ(GetSpline(h)->StepShift, c.shift) << c.steps;
        EXPECT_EQ((GetSpline(h)->Flags & SPLF_STEPS_NOT_POWER) != 0, c.notPower) << c.steps;
        CloseSpline((i16)h);
    }
}

// With a count that is not a power of two a negative step keeps the truncated
// segment and evaluates its cubic before the segment's start.
TEST_F(SplineTest, NegativeStepsOfAnUnevenCountExtendTheFirstSegment) {
    u16 h = OpenSpline(LOOP.data(), 6, 100, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    const double t = -50 * 655 / 65536.0;
    auto cr = [t](double p0, double p1, double p2, double p3) {
        return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    };
    std::vector<i32> got = Position(h, -50);
    const SplinePoint &a = LOOP[5], &b = LOOP[0], &c = LOOP[1], &d = LOOP[2];
    EXPECT_NEAR(got[0], cr(a.X, b.X, c.X, d.X), 2.0);
    EXPECT_NEAR(got[1], cr(a.Y, b.Y, c.Y, d.Y), 2.0);
    EXPECT_NEAR(got[2], cr(a.Z, b.Z, c.Z, d.Z), 2.0);
    // Not the last segment's point, where a power-of-two count would land.
    EXPECT_NE(got, Position(h, 550));
}

// Differences come from the low 16 bits and the sums wrap at 32: a curve moved
// by any offset, across the ends of the 32-bit range too, moves by that offset.
TEST_F(SplineTest, ACurveMovesWithItsPointsAcrossTheWordsEnds) {
    u16 base = OpenSpline(LOOP.data(), 6, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    for (u32 offset : {65536u, 1000000u, 0x7FFFD000u, 0x80000000u, 0xFFFF0001u}) {
        std::vector<SplinePoint> moved = LOOP;
        for (SplinePoint &p : moved) {
            p.X = (i32)((u32)p.X + offset);
            p.Z = (i32)((u32)p.Z - offset);
        }
        u16 h = OpenSpline(moved.data(), 6, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
        EXPECT_EQ(Coefficients(h), Coefficients(base)) << offset;
        for (i32 step = -300; step < 6 * 256; step += 37) {
            std::vector<i32> a = Position(base, step), b = Position(h, step);
            ASSERT_EQ((u32)b[0], (u32)a[0] + offset) << offset << " " << step;
            ASSERT_EQ(b[1], a[1]);
            ASSERT_EQ((u32)b[2], (u32)a[2] - offset) << offset << " " << step;
        }
        CloseSpline((i16)h);
    }
}

// Neighbours 32767 apart overflow the 32-bit products; the low 32 bits are kept
// and the curve still passes through its points.
TEST_F(SplineTest, LargeNeighbourStepsKeepTheLowWords) {
    const std::vector<SplinePoint> far = {
        {0, 0, 0, 0}, {32767, -32768, 0, 0}, {0, 0, 0, 0}, {-32768, 32767, 0, 0}};
    u16 h = OpenSpline(far.data(), 4, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(Position(h, 256 * i), Xyz(far[i])) << i;
    // Row b of segment 1 in x: differences -32767, -32767 and, from the low 16 bits
    // of -32768 - 32767, 1; the sum is far outside 32 bits.
    const Spline *s = GetSpline(h);
    i64 exact = 65536ll * -32767 + 131072ll * -32767 - 32768ll * 1;
    EXPECT_EQ(s->XCoefficients[4 * 1 + 1], (i32)(u32)(u64)exact);
}

// A count -n scans at most n points for the terminator and makes room for n.
TEST_F(SplineTest, ANegativeCountScansForTheTerminator) {
    std::vector<SplinePoint> pts(LOOP.begin(), LOOP.begin() + 4);
    pts.push_back({0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0});
    u16 h = OpenSpline(pts.data(), -10, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    ASSERT_NE(h, 0xFFFF);
    const Spline *s = GetSpline(h);
    EXPECT_EQ(s->PointCount, 4);
    EXPECT_EQ(s->SegmentCount, 4);
    EXPECT_EQ(s->Capacity, 10);
    EXPECT_EQ(s->CapacityCopy, 10);
    u16 exact = OpenSpline(pts.data(), 4, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    EXPECT_EQ(QMallocSize(s->Points),
              QMallocSize(GetSpline(exact)->Points) + 6 * sizeof(SplinePoint));
    EXPECT_EQ(Position(h, 4 * 256), Xyz(LOOP[0]));
    // A terminator needs all three words.
    pts[4].Z = 0;
    std::vector<SplinePoint> room = pts;
    room.resize(10, SplinePoint{0x7FFFFFFF, 0x7FFFFFFF, 0, 0});
    EXPECT_EQ(GetSpline(OpenSpline(room.data(), -10, 256, 1, 0))->PointCount, 10);
}

// Without a terminator -n takes the n points given and reads no further: the
// buffer here is exactly n points long (ASan reports a read past it).
TEST_F(SplineTest, ANegativeCountReadsNoFurtherThanItsPoints) {
    for (i16 n : {2, 5, 9}) {
        std::unique_ptr<SplinePoint[]> pts(new SplinePoint[n]);
        for (i16 i = 0; i < n; ++i) pts[i] = {100 * i, 0, 0, 0};
        u16 h = OpenSpline(pts.get(), (i16)-n, 256, SPLINE_CATMULL_ROM, 0);
        ASSERT_NE(h, 0xFFFF) << n;
        EXPECT_EQ(GetSpline(h)->PointCount, n);
        EXPECT_EQ(GetSpline(h)->Capacity, n);
        CloseSpline((i16)h);
    }
    // -1 holds no room for two points.
    SplinePoint one{0, 0, 0, 0};
    EXPECT_EQ(OpenSpline(&one, -1, 256, 1, 0), 0xFFFF);
    EXPECT_EQ(Console(), "Error : Need at least 2 points for a spline. \n");
}

TEST_F(SplineTest, OpeningRefusesBadArgumentsAndHoldsNothing) {
    std::vector<SplinePoint> many(10001, SplinePoint{1, 2, 3, 4});
    struct Case {
        i16 count;
        i32 steps;
        u16 basis;
        std::string report;
    };
    for (const Case &c : std::vector<Case>{
             {10001, 256, 1, "Too many points for a spline. Increase MAXSPLINEPOINTS."},
             {-10001, 256, 1, "Too many points for a spline. Increase MAXSPLINEPOINTS."},
             {-32768, 256, 1, "Too many points for a spline. Increase MAXSPLINEPOINTS."},
             {1, 256, 1, "Need at least 2 points for a spline. "},
             {0, 256, 1, "Need at least 2 points for a spline. "},
             {4, 0, 1, "Number of steps for a spline must be 1...65536. "},
             {4, 65537, 1, "Number of steps for a spline must be 1...65536. "},
             {4, -256, 1, "Number of steps for a spline must be 1...65536. "},
             {4, 256, 2, "Basis for a spline must be 0 or 1. "},
             {4, 256, 0xFFFF, "Basis for a spline must be 0 or 1. "},
         }) {
        HeadlessClearConsole();
        u64 before = QMallocUsage();
        EXPECT_EQ(OpenSpline(many.data(), c.count, c.steps, c.basis, 0), 0xFFFF) << c.report;
        EXPECT_EQ(Console(), "Error : " + c.report + "\n");
        EXPECT_EQ(QMallocUsage(), before);
        for (Spline *s : Splines) ASSERT_EQ(s, nullptr);
    }
    // 10000 points is the limit itself.
    u16 h = OpenSpline(many.data(), 10000, 256, 1, 0);
    ASSERT_NE(h, 0xFFFF);
    EXPECT_EQ(GetSpline(h)->PointCount, 10000);
}

TEST_F(SplineTest, TheTwentyFirstSplineFailsAndLeavesTheOthers) {
    Spline *open[MAXSPLINES];
    for (u16 i = 0; i < MAXSPLINES; ++i) {
        ASSERT_EQ(OpenSpline(LOOP.data(), 6, 256, 1, SPLF_CLOSED | 0x40), i);
        open[i] = Splines[i];
    }
    EXPECT_EQ(GetSpline(3)->Flags, SPLF_CLOSED | 0x40);
    u64 before = QMallocUsage();
    EXPECT_EQ(OpenSpline(LOOP.data(), 6, 256, 1, 0), 0xFFFF);
    EXPECT_EQ(Console(), "Error : No more free spline handles. Increase MAXSPLINES.\n");
    EXPECT_EQ(QMallocUsage(), before);
    for (u16 i = 0; i < MAXSPLINES; ++i) EXPECT_EQ(Splines[i], open[i]);
    EXPECT_EQ(Position(19, 256), Xyz(LOOP[1]));
    // A closed handle is taken again first.
    ASSERT_EQ(CloseSpline(7), 0);
    EXPECT_EQ(OpenSpline(LOOP.data(), 6, 256, 1, 0), 7);
}

// The points are copied: the caller's buffer is free for the next spline.
TEST_F(SplineTest, PointsAreCopiedAtOpening) {
    std::vector<SplinePoint> buffer = LOOP;
    u16 h = OpenSpline(buffer.data(), 6, 256, 1, SPLF_CLOSED);
    for (SplinePoint &p : buffer) p = SplinePoint{-1, -1, -1, -1};
    EXPECT_EQ(Position(h, 512), Xyz(LOOP[2]));
    EXPECT_EQ(GetSpline(h)->Points[2].W, 3);
}

TEST_F(SplineTest, EmptyHandlesAreReportedAndLeaveTheirOutputs) {
    u16 h = OpenSpline(LOOP.data(), 6, 256, 1, SPLF_CLOSED);
    ASSERT_EQ(h, 0);
    for (i32 handle : {1, 19, 20, -1, 0x7FFF}) {
        HeadlessClearConsole();
        i32 out[3] = {7, 8, 9};
        EXPECT_EQ(CalcSplinePosition((u16)handle, 10, out), -1);
        EXPECT_EQ((std::vector<i32>(out, out + 3)), (std::vector<i32>{0, 0, 0}));
        i32 dir[3] = {7, 8, 9};
        EXPECT_EQ(CalcSplineDirection((i16)handle, 10, dir), -1);
        EXPECT_EQ((std::vector<i32>(dir, dir + 3)), (std::vector<i32>{7, 8, 9}));
        Matrix m;
        for (auto &row : m.Row)
            for (float &w : row) w = 5.0f;
        EXPECT_EQ(CalcSplineMatrix((i16)handle, 10, &m), -1);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(m.Row[r][c], r == c ? 1.0f : 0.0f);
            EXPECT_EQ(m.Row[r][3], 5.0f);
        }
        EXPECT_EQ(CalcSplineCoefficients((i16)handle, 0), -1);
        EXPECT_EQ(MoveSplinePoint((i16)handle, 0, 1, 1, 1), -1);
        EXPECT_EQ(SetSplinePoints((i16)handle, LOOP.data()), -1);
        EXPECT_EQ(SetSplinePoint((i16)handle, 0, &LOOP[0]), -1);
        EXPECT_EQ(CloseSpline((i16)handle), -1);
        EXPECT_EQ(GetSpline((u16)handle), nullptr);
        EXPECT_EQ(Console(), "Error : Can't calc a position from a NULL spline. \n"
                             "Error : Can't calc a direction from a NULL spline. \n"
                             "Error : Can't calc a direction from a NULL spline. \n"
                             "Error : Spline handle has no data. \n"
                             "Error : Spline handle has no data. \n"
                             "Error : Trying to close a NULL spline. \n")
            << handle;
    }
    EXPECT_EQ(SetSpline(20, nullptr), -1);
    EXPECT_EQ(SetSpline(0, nullptr), 0);
    EXPECT_EQ(GetSpline(0), nullptr);
}

// An index outside the points is refused; an edit near the seam of a closed
// curve or the end of an open one recomputes what a fresh open would.
TEST_F(SplineTest, PointEditsRecomputeWhatAFreshOpenWould) {
    for (u16 flags : {(u16)SPLF_CLOSED, (u16)0})
        for (i16 count : {2, 3, 6, 7, 8, 12}) {
            std::vector<SplinePoint> pts;
            for (i16 i = 0; i < count; ++i)
                pts.push_back({1000 * i, (i * 37) % 11 * 100, (i * i) % 7 * 300, i});
            u16 h = OpenSpline(pts.data(), count, 256, SPLINE_CATMULL_ROM, flags);
            ASSERT_NE(h, 0xFFFF);
            for (i16 bad : {(i16)-1, count, (i16)0x7FFF}) {
                EXPECT_EQ(SetSplinePoint((i16)h, bad, &pts[0]), -1);
                EXPECT_EQ(MoveSplinePoint((i16)h, bad, 1, 2, 3), -1);
                EXPECT_EQ(CalcSplineCoefficients((i16)h, bad), -1);
            }
            for (i16 index : {(i16)0, (i16)(count / 2), (i16)(count - 1)}) {
                SplinePoint p{pts[index].X + 555, pts[index].Y - 77, pts[index].Z + 9, 42};
                pts[index] = p;
                ASSERT_EQ(SetSplinePoint((i16)h, index, &p), 0);
                u16 fresh = OpenSpline(pts.data(), count, 256, SPLINE_CATMULL_ROM, flags);
                EXPECT_EQ(Coefficients(h), Coefficients(fresh)) << flags << count << index;
                EXPECT_EQ(GetSpline(h)->Points[index].W, 42);
                CloseSpline((i16)fresh);

                pts[index].X -= 30, pts[index].Y += 20, pts[index].Z -= 10;
                ASSERT_EQ(MoveSplinePoint((i16)h, index, -30, 20, -10), 0);
                fresh = OpenSpline(pts.data(), count, 256, SPLINE_CATMULL_ROM, flags);
                EXPECT_EQ(Coefficients(h), Coefficients(fresh)) << flags << count << index;
                CloseSpline((i16)fresh);
            }
            CloseSpline((i16)h);
        }
    EXPECT_EQ(Console(), "");
}

TEST_F(SplineTest, SetSplinePointsReplacesTheCurve) {
    u16 h = OpenSpline(LOOP.data(), 6, 256, SPLINE_BSPLINE, SPLF_CLOSED);
    std::vector<SplinePoint> other = LOOP;
    std::reverse(other.begin(), other.end());
    ASSERT_EQ(SetSplinePoints((i16)h, other.data()), 0);
    u16 fresh = OpenSpline(other.data(), 6, 256, SPLINE_BSPLINE, SPLF_CLOSED);
    EXPECT_EQ(Coefficients(h), Coefficients(fresh));
    // A segment's coefficients recomputed alone come out the same.
    std::vector<i32> before = Coefficients(h);
    GetSpline(h)->XCoefficients[4 * 2] = 0;
    EXPECT_EQ(CalcSplineCoefficients((i16)h, 2), 0);
    EXPECT_EQ(Coefficients(h), before);
}

// Directions are unit vectors along the curve; the orientation's rows are an
// orthonormal frame with row 2 the direction and row 1 leaning up.
TEST_F(SplineTest, DirectionsAndFramesFollowTheCurve) {
    for (u16 basis : {SPLINE_BSPLINE, SPLINE_CATMULL_ROM}) {
        u16 h = OpenSpline(LOOP.data(), 6, 256, basis, SPLF_CLOSED);
        // Sampling allocates nothing.
        const u64 calls = QMallocCalls();
        for (i32 step = -100; step < 6 * 256; step += 29) {
            i32 d[3];
            ASSERT_EQ(CalcSplineDirection((i16)h, step, d), 0);
            double len = std::sqrt((double)d[0] * d[0] + (double)d[1] * d[1] + (double)d[2] * d[2]);
            EXPECT_NEAR(len, 65536.0, 8.0) << step;
            // Along the chord of the next few steps.
            std::vector<i32> a = Position(h, step - 2), b = Position(h, step + 2);
            double chord[3] = {(double)b[0] - a[0], (double)b[1] - a[1], (double)b[2] - a[2]};
            double cl = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2]);
            double cosine = (chord[0] * d[0] + chord[1] * d[1] + chord[2] * d[2]) / (cl * 65536.0);
            EXPECT_GT(cosine, 0.99) << step;

            Matrix m;
            for (int r = 0; r < 3; ++r) m.Row[r][3] = 100.0f + r;
            ASSERT_EQ(CalcSplineMatrix((i16)h, step, &m), 0);
            for (int r = 0; r < 3; ++r) {
                EXPECT_EQ(m.Row[r][3], 100.0f + r);
                for (int c = 0; c < 3; ++c) {
                    double dot = 0;
                    for (int k = 0; k < 3; ++k) dot += (double)m.Row[r][k] * m.Row[c][k];
                    EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-5) << step << " " << r << c;
                }
                EXPECT_NEAR(m.Row[2][r], d[r] / 65536.0, 1e-3) << step;
            }
            EXPECT_GT(m.Row[1][1], 0.0f);
            EXPECT_EQ(m.Row[0][1], 0.0f); // the right vector stays level
        }
        EXPECT_EQ(QMallocCalls(), calls);
        CloseSpline((i16)h);
    }
}

// A curve standing still has no direction; one going straight up still gets a
// frame, leaning toward x.
TEST_F(SplineTest, StillAndVerticalCurvesKeepSoundFrames) {
    const std::vector<SplinePoint> still = {{5, 5, 5, 0}, {5, 5, 5, 0}, {5, 5, 5, 0}};
    u16 h = OpenSpline(still.data(), 3, 256, SPLINE_CATMULL_ROM, SPLF_CLOSED);
    i32 d[3] = {1, 1, 1};
    ASSERT_EQ(CalcSplineDirection((i16)h, 100, d), 0);
    EXPECT_EQ((std::vector<i32>(d, d + 3)), (std::vector<i32>{0, 0, 0}));

    const std::vector<SplinePoint> up = {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 200, 0, 0}};
    u16 v = OpenSpline(up.data(), 3, 256, SPLINE_CATMULL_ROM, 0);
    for (u16 s : {h, v}) {
        Matrix m;
        ASSERT_EQ(CalcSplineMatrix((i16)s, 128, &m), 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(std::isfinite(m.Row[r][c]));
        double right = std::sqrt(m.Row[0][0] * m.Row[0][0] + m.Row[0][2] * m.Row[0][2]);
        EXPECT_NEAR(right, 1.0, 1e-6) << s;
    }
}

// Closing the layer closes the splines left open and gives back their blocks.
TEST_F(SplineTest, CloseGivesEverySplineBack) {
    ASSERT_EQ(Close3d(0), 0);
    u64 closed = QMallocUsage();
    ASSERT_EQ(OpenDefaults(), 0);
    u64 open = QMallocUsage();
    for (int i = 0; i < 5; ++i) ASSERT_NE(OpenSpline(LOOP.data(), -6, 64, 0, 0), 0xFFFF);
    CloseSpline(2);
    EXPECT_GT(QMallocUsage(), open);
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EQ(QMallocUsage(), closed);
    for (Spline *s : Splines) EXPECT_EQ(s, nullptr);
    EXPECT_EQ(Console(), "");
}

} // namespace
