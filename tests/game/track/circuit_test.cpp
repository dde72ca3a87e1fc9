// The generated circuit's model: the facts every later test drives on.
#include "tools/datagen/circuit.h"
#include <algorithm>
#include <cmath>
#include "engine/core/trig.h"
#include "game/shell/units.h"
#include "game/track/track_geometry.h"
#include "tests/game/track/track_fixture.h"

namespace {

using CircuitTest = TrackTest;

bool In(i32 i, i32 low, i32 high) { return i >= low && i <= high; }

TEST_F(CircuitTest, DataSetCircuitLiesWhereItsFactsSay) {
    CircuitModel c = MakeCircuit(CIRCUIT_DATA_SET_M);
    ASSERT_EQ(c.N, 110);
    auto at = [&](i32 i) { return std::vector<i32>{c.centre[i].X, c.centre[i].Y, c.centre[i].Z}; };
    EXPECT_EQ(at(0), (std::vector<i32>{0, 0, 0}));
    EXPECT_EQ(at(4), (std::vector<i32>{5120, 0, 0}));
    EXPECT_EQ(at(90), (std::vector<i32>{-25600, 0, 0}));
    EXPECT_EQ(at(48)[1], 600);
    EXPECT_EQ(at(41)[1], 100);
    EXPECT_EQ(at(55)[1], 100);
    EXPECT_EQ(at(40)[1], 0);
    EXPECT_EQ(at(56)[1], 0);
    for (i32 i = 0; i < c.N; ++i) {
        u16 want = 0xFFFF;
        if (In(i, 91, 109) || In(i, 0, 3)) want = 3072;
        if (In(i, 9, 11) || In(i, 20, 22)) want = 4095;
        if (In(i, 36, 58)) want = 1023;
        if (In(i, 64, 66) || In(i, 75, 77)) want = 2048;
        if (want != 0xFFFF) {
            EXPECT_EQ(c.heading[i], want) << i;
        }
    }
    // Bends of the second half start at 31 + M + (4, 12, 17, 23, 31).
    std::vector<i32> firsts;
    for (const CircuitBend &b : c.bends) firsts.push_back(b.first);
    EXPECT_EQ(firsts, (std::vector<i32>{4, 12, 17, 23, 31, 59, 67, 72, 78, 86}));
}

// Racing offsets around each bend, pit offsets, barriers and speeds.
TEST_F(CircuitTest, LinesAndSpeedsFollowTheBends) {
    CircuitModel c = MakeCircuit(CIRCUIT_DATA_SET_M);
    struct {
        i32 section, racing;
    } racing[] = {{2, 0},    {3, 200},   {4, -200}, {5, -400}, {7, -400}, {8, -200}, {9, 200},
                  {10, 0},   {11, -200}, {12, 200}, {13, 400}, {14, 200}, {15, -200}, {16, 200},
                  {17, -200}, {18, -400}, {19, -200}, {20, 200}, {66, -200}, {67, 200}, {68, 400}};
    for (auto &r : racing) EXPECT_EQ(c.racingOffset[r.section], r.racing) << r.section;
    struct {
        i32 section, pit, barrier;
    } rows[] = {{93, 0, 2000},  {94, 900, 3600}, {95, 1800, 1000}, {109, 1800, 1000}, {0, 1800, 3600},
                {1, 900, 3600}, {2, 0, 2000},    {8, 0, 2000},     {9, 0, 2000},      {29, 0, 2000}};
    for (auto &r : rows) {
        EXPECT_EQ(c.pitOffset[r.section], r.pit) << r.section;
        EXPECT_EQ(c.rightBarrier[r.section], r.barrier) << r.section;
    }
    // Each bend at the speed the circuit's set-up holds round the curve a car
    // takes through it: the tight ones (a quarter of a turn in four sections)
    // at 40 mph at their middle, the kinks at 47 to 50, the wide one at 48 to
    // 52, the gentle one at 88; the straights brake down to them from at most
    // 125 (the hill's and the main straight's ends), at the pace the set-up
    // gains after each bend.
    struct {
        i32 section, mph;
    } speeds[] = {{5, 42},  {6, 40},   {61, 40},  {11, 47},  {14, 50}, {32, 52},  {33, 48},
                  {25, 88}, {0, 90},   {51, 125}, {106, 125}, {55, 90}, {4, 50},  {46, 114}};
    for (auto &v : speeds) {
        EXPECT_EQ(c.mph[v.section], v.mph) << v.section;
        EXPECT_EQ(c.sections[v.section].TargetSpeed, MphToSpeed(v.mph));
        EXPECT_EQ(c.sections[v.section].LowerSpeed, MphToSpeed(v.mph - 10));
    }
    EXPECT_EQ(*std::max_element(c.mph.begin(), c.mph.end()), 125);
}

// Off the grid the cars head, from a few sections before the first bend, for
// a point ahead of them on the straight (its turn-in), and the start ends at
// the bend: each section the head-for point is aimed from lies before it and
// sees it straight ahead; the first bend of a bad start lies ahead of the line.
TEST_F(CircuitTest, TheStartDataPointsAheadToTheFirstBend) {
    for (i32 m : {CIRCUIT_DATA_SET_M, CIRCUIT_BENCH_M}) {
        CircuitModel c = MakeCircuit(m);
        const TrackInformation &t = c.information;
        const i32 corner = c.bends.front().first;
        EXPECT_EQ(t.FirstCornerSection, corner) << m;
        const i32 lead = (t.HeadForSection - t.HeadForCornerAtSection + c.N) % c.N;
        EXPECT_GE(lead, 1) << m;
        EXPECT_LE(lead, 8) << m;
        EXPECT_LE((corner - t.HeadForSection + c.N) % c.N, 1) << m;
        // The head-for bit is set over four sections from its first; the
        // start ends over four from the first bend.
        for (i32 k = 0; k < 4; ++k) {
            const i32 from = (t.HeadForCornerAtSection + k) % c.N;
            if ((corner - from + c.N) % c.N > 4 || from == corner) continue;
            const SplinePoint &p = c.centre[from], &q = c.centre[t.HeadForSection];
            const i32 aim = ArcTan2(q.X - p.X, -(q.Z - p.Z));
            EXPECT_LT(AngleAbs(aim - c.heading[from]), 256) << m << " from " << from;
        }
        EXPECT_GT(t.BadStartFirstSection, 0) << m;
        EXPECT_LE(t.BadStartFirstSection, corner + c.bends.front().steps) << m;
    }
}

TEST_F(CircuitTest, BenchmarkCircuitFillsTheTables) {
    CircuitModel c = MakeCircuit(CIRCUIT_BENCH_M);
    EXPECT_EQ(c.N, 1000);
    // Every step, the closing one included, is a section long.
    for (i32 i = 0; i < c.N; ++i) {
        const SplinePoint &a = c.centre[i], &b = c.centre[(i + 1) % c.N];
        double d = std::hypot((double)b.X - a.X, (double)b.Z - a.Z);
        EXPECT_NEAR(d, 1280.0, 2.0) << i;
    }
}

} // namespace
