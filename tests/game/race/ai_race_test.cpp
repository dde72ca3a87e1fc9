// Whole races of computer cars in the process, each run once and every check
// of it read from the one run: the field gets round inside its barriers on
// the lead lap, at laps close to each other, passing cars; a lone car laps at
// the speed file's lap time; two runs hash alike; a race the fuzz target
// found keeps every car inside its barriers.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_invariants.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

constexpr i32 RACE_PASSES = 20000;

// What the checks read of a whole race.
struct RaceRecord {
    i16 result = -1;
    i32 loopFrames = 0;
    std::string broken;      // the first frame whose invariants failed
    i32 allocations = 0;     // passes after the first whose memory in use changed
    i32 passes = 0;          // one car's progress going from behind another's to ahead
    i16 cars = 0, laps = 0;  // the race's car and lap counts
    i16 lap[MAX_CARS] = {};
    i32 best[MAX_CARS] = {};
    u32 flags[MAX_CARS] = {};
    i32 namedLap = 0;        // hundredths: the speed file's first line
};

class AIRaceTest : public RaceRunTest {
  protected:
    // A race of the field over 3 laps, not drawn (drawing changes no hash).
    void Field(const char *cars, u32 seed) {
        RaceDrawFrames = 0;
        ParseCommandSwitches(cars, &GameConfig, 1);
        ParseCommandSwitches("/L3", &GameConfig, 1);
        GameConfig.RaceType = 2;
        GameConfig.RandomSeed = seed;
    }
    std::vector<u32> Hashes() {
        std::vector<u32> out;
        for (const SteppedFrame &f : frames) out.push_back(f.hash);
        return out;
    }
    // The lap time the data set's speed file names, in hundredths.
    i32 NamedLapTime() {
        std::ifstream file(dir + "/circuit/cars.spd");
        std::string first;
        std::getline(file, first);
        i32 minutes = 0, seconds = 0, hundredths = 0;
        if (sscanf(first.c_str(), "; Lap Time %d:%d.%d", &minutes, &seconds, &hundredths) != 3) return 0;
        return (minutes * 60 + seconds) * 100 + hundredths;
    }
    // Runs the race the settings describe to its end, keeping what the checks read.
    void Record(RaceRecord *out) {
        RaceRecord &r = *out;
        r.namedLap = NamedLapTime();
        u64 inUse = 0;
        i64 lastProgress[MAX_CARS] = {};
        i32 travelled[MAX_CARS] = {};
        i16 lastSection[MAX_CARS] = {};
        char why[160];
        r.result = Race(RACE_PASSES, {4}, [&](i32 pass, bool stepped) {
            if (!stepped) return;
            if (pass == 2) inUse = QMallocUsage();
            if (pass > 2 && QMallocUsage() != inUse) ++r.allocations;
            if (r.broken.empty() && RaceInvariantsBroken(why, sizeof why))
                r.broken = "pass " + std::to_string(pass) + ": " + why;
            r.cars = NumCars;
            r.laps = NumRaceLaps;
            i64 progress[MAX_CARS];
            for (i16 car = 0; car < NumCars; ++car) {
                const CarControl *c = CarTable[car];
                if (pass > 2) travelled[car] += WrapDifference(c->TrackSection, lastSection[car], (i16)NumSections());
                lastSection[car] = c->TrackSection;
                progress[car] = (i64)travelled[car] * SECTION_LENGTH + c->SectionDist;
                r.lap[car] = c->Lap;
                r.best[car] = c->BestLapClocks;
                r.flags[car] = c->Flags;
            }
            if (pass > 200)
                for (i16 a = 0; a < NumCars; ++a)
                    for (i16 b = 0; b < NumCars; ++b)
                        if (lastProgress[a] < lastProgress[b] && progress[a] > progress[b]) ++r.passes;
            memcpy(lastProgress, progress, sizeof progress);
        });
        r.loopFrames = loopFrames;
    }
};

i32 ShortOfTheLaps(const RaceRecord &r) {
    i32 short_ = 0;
    for (i16 car = 0; car < r.cars; ++car) short_ += r.lap[car] < r.laps || (r.flags[car] & CF_RETIRED);
    return short_;
}

// The README's race (24 cars, 3 laps, seed 42, the data set's own difficulty,
// 4 ticks a frame) ends by itself when the winner finishes, every frame
// inside the invariants (each computer car within its barriers) and without
// an allocation after the first pass; at most two cars end it a lap down,
// cars pass each other, and every car sets a lap time, the slowest best lap
// at most half as long again as the fastest: nothing holds a car back. The
// field's middle best lap is within a fifth of the lap time the speed file
// names: the cars race at the file's speeds, not at a share of them.
TEST_F(AIRaceTest, TheFieldRacesRoundOnTheLeadLapInsideItsBarriers) {
    Field("/c24", 42);
    RaceRecord r;
    Record(&r);
    ASSERT_EQ(r.result, 0);
    EXPECT_LT(r.loopFrames, RACE_PASSES);
    EXPECT_EQ(r.broken, "");
    EXPECT_EQ(r.allocations, 0);
    ASSERT_EQ(r.cars, 24);
    ASSERT_EQ(r.laps, 3);
    EXPECT_LE(ShortOfTheLaps(r), 2);
    EXPECT_GT(r.passes, 0);
    const i32 fastest = *std::min_element(r.best, r.best + r.cars);
    const i32 slowest = *std::max_element(r.best, r.best + r.cars);
    ASSERT_GT(fastest, 0);
    EXPECT_LT(slowest, (i32)NO_BEST_LAP);
    EXPECT_LE(slowest * 2, fastest * 3) << fastest << " " << slowest;
    std::vector<i32> best(r.best, r.best + r.cars);
    std::nth_element(best.begin(), best.begin() + best.size() / 2, best.end());
    const i32 middle = best[best.size() / 2];
    ASSERT_GT(r.namedLap, 0);
    EXPECT_LE(middle * 5, r.namedLap * 6) << middle << " " << r.namedLap;
}

// Alone on the circuit, at the data set's own difficulty, a car finishes its
// laps, its best within a tenth of the lap time the speed file names.
TEST_F(AIRaceTest, ALoneCarLapsAtTheSpeedFilesLapTime) {
    Field("/c1", 42);
    RaceRecord r;
    Record(&r);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.broken, "");
    ASSERT_EQ(r.cars, 1);
    EXPECT_GT(r.lap[0], r.laps);
    EXPECT_TRUE(r.flags[0] & CF_FINISHED);
    ASSERT_GT(r.namedLap, 0);
    EXPECT_NEAR(r.best[0], r.namedLap, r.namedLap / 10) << r.namedLap;
}

// The field's race twice over hashes alike, frame for frame, at 4 ticks a
// frame and with a schedule of odd ticks carried; another seed races
// differently.
TEST_F(AIRaceTest, TwoRunsHashAlikeForEachScheduleAndSeedsDiffer) {
    Field("/c24", 42);
    const GameConfigRecord kept = GameConfig;
    const std::vector<std::vector<u32>> schedules = {{4}, {3, 7, 2, 10, 5, 1, 25}};
    std::vector<u32> atFour;
    for (const std::vector<u32> &ticks : schedules) {
        std::vector<u32> first;
        for (i32 run = 0; run < 2; ++run) {
            GameConfig = kept;
            ASSERT_EQ(Race(350, ticks), 0);
            if (run == 0)
                first = Hashes();
            else
                EXPECT_EQ(Hashes(), first) << ticks.size();
        }
        if (atFour.empty()) atFour = first;
    }
    GameConfig = kept;
    GameConfig.RandomSeed = 43;
    ASSERT_EQ(Race(350, {4}), 0);
    EXPECT_NE(Hashes(), atFour);
}

// A race the fuzz target found: qualifying at the demo race's difficulty, in
// which a spinning car once ended a frame beyond the barrier on the outside of
// the first bend. No car ends a frame outside its barriers.
TEST_F(AIRaceTest, TheFuzzersQualifyingKeepsEveryCarInsideItsBarriers) {
    RaceDrawFrames = 0;
    ParseCommandSwitches("/c8", &GameConfig, 1);
    GameConfig.Laps = 1;
    GameConfig.RaceType = 1;
    GameConfig.Difficulty = 4;
    for (i16 &p : GameConfig.Positions) p = 0;
    GameConfig.Positions[3] = 3;
    for (i16 &m : GameConfig.ModelTypes) m = GameConfig.ModelTypes[0];
    GameConfig.RandomSeed = 0;
    GameConfig.RFlagDamageFatal = GameConfig.RFlagSpinOffRoad = GameConfig.RFlagLoseRearWheel = 0;
    GameConfig.Flags &= ~(0x8u | 0x10u | 0x40u);
    // The fuzz target moves the clock after each pass only.
    const u32 cycle[8] = {12, 24, 1, 1, 8, 1, 1, 1};
    std::vector<u32> ticks = {0};
    for (u32 k = 1; k <= 300; ++k) ticks.push_back(cycle[k % 8]);
    std::string broken;
    char why[160];
    ASSERT_EQ(Race(300, ticks, [&](i32 pass, bool stepped) {
                  if (stepped && broken.empty() && RaceInvariantsBroken(why, sizeof why))
                      broken = "pass " + std::to_string(pass) + ": " + why;
              }),
              0);
    EXPECT_EQ(broken, "");
}

} // namespace
