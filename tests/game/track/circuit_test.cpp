// The generated circuit's model: the facts every later test drives on.
#include "tools/datagen/circuit.h"
#include <cmath>
#include "game/shell/units.h"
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
        i32 section, pit, barrier, mph;
    } rows[] = {{93, 0, 2000, 180},  {94, 900, 3600, 180}, {95, 1800, 1000, 180},
                {109, 1800, 1000, 180}, {0, 1800, 3600, 180}, {1, 900, 3600, 180},
                {2, 0, 2000, 80},   {8, 0, 2000, 80},     {9, 0, 2000, 180},
                {29, 0, 2000, 110}, {21, 0, 2000, 160},   {27, 0, 2000, 160}};
    for (auto &r : rows) {
        EXPECT_EQ(c.pitOffset[r.section], r.pit) << r.section;
        EXPECT_EQ(c.rightBarrier[r.section], r.barrier) << r.section;
        EXPECT_EQ(c.mph[r.section], r.mph) << r.section;
        EXPECT_EQ(c.sections[r.section].TargetSpeed, MphToSpeed(r.mph));
        EXPECT_EQ(c.sections[r.section].LowerSpeed, MphToSpeed(r.mph - 10));
    }
    EXPECT_EQ(c.sections[60].TargetSpeed, 3575);  // 80 mph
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
