// Whole races of computer cars in the process: the field gets round the
// circuit inside its barriers, overtakes, and runs the same twice.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/qmalloc.h"
#include "game/race/ai_decide.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_invariants.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

class AIRaceTest : public RaceRunTest {
  protected:
    void Field(const char *cars, u32 seed) {
        ParseCommandSwitches(cars, &GameConfig, 1);
        GameConfig.RandomSeed = seed;
    }
    std::vector<u32> Hashes() {
        std::vector<u32> out;
        for (const SteppedFrame &f : frames) out.push_back(f.hash);
        return out;
    }
};

TEST_F(AIRaceTest, TwentyFourCarsGoRoundInsideTheirBarriersAndOvertake) {
    Field("/c24", 42);
    ParseCommandSwitches("/L3", &GameConfig, 1);
    GameConfig.RaceType = 2;
    i32 overtakes = 0, broken = 0, passes = 0;
    i16 laps[MAX_CARS] = {};
    u32 flags[MAX_CARS] = {};
    i64 lastProgress[MAX_CARS] = {};
    u8 lastTarget[MAX_CARS] = {};
    u32 lastFlags[MAX_CARS] = {};
    i32 startDistance[MAX_CARS] = {};
    i32 endDistance[MAX_CARS] = {};
    u64 allocatedAfterFirst = 0;
    char why[160];
    ASSERT_EQ(Race(30000, {2},
                   [&](i32 pass, bool stepped) {
                       if (!stepped) return;
                       if (pass == 2) allocatedAfterFirst = QMallocUsage();
                       if (!broken && RaceInvariantsBroken(why, sizeof why)) {
                           ++broken;
                           ADD_FAILURE() << "pass " << pass << ": " << why;
                       }
                       for (i16 car = 0; car < NumCars; ++car) {
                           const CarControl *c = CarTable[car];
                           if (pass > 2)
                               endDistance[car] += WrapDifference(c->TrackSection, (i16)startDistance[car],
                                                                  (i16)NumSections());
                           startDistance[car] = c->TrackSection;
                           const bool started = (c->AIFlags & 0x2) && !(lastFlags[car] & 0x2);
                           if (started || ((c->AIFlags & 0x2) && c->OvertakeTarget != lastTarget[car])) ++overtakes;
                           lastFlags[car] = c->AIFlags;
                           laps[car] = c->Lap;
                           flags[car] = c->Flags;
                           lastTarget[car] = c->OvertakeTarget;
                       }
                       if (pass > 2) {
                           EXPECT_EQ(QMallocUsage(), allocatedAfterFirst) << pass;
                       }
                       // A pass: one car's progress round the circuit goes from
                       // behind another's to ahead of it.
                       i64 progress[MAX_CARS];
                       for (i16 car = 0; car < NumCars; ++car)
                           progress[car] = (i64)endDistance[car] * 1280 + CarTable[car]->SectionDist;
                       if (pass > 200)
                           for (i16 a = 0; a < NumCars; ++a)
                               for (i16 b = 0; b < NumCars; ++b)
                                   if (lastProgress[a] < lastProgress[b] && progress[a] > progress[b]) ++passes;
                       memcpy(lastProgress, progress, sizeof progress);
                   }),
              0);
    EXPECT_GT(passes, 0);
    RecordProperty("overtakes", overtakes);
    // The race ended by itself when the winner finished; every car still in
    // it had done a lap by then.
    EXPECT_LT(loopFrames, 30000);
    for (i16 car = 0; car < 24; ++car)
        if (!(flags[car] & CF_RETIRED)) {
            EXPECT_GE(laps[car], 1) << car;
        }
}

TEST_F(AIRaceTest, TwoRunsHashAlikeForEachScheduleAndSeedsDiffer) {
    const std::vector<std::vector<u32>> schedules = {{2}, {10}, {3, 7, 2, 10, 5, 1, 25}};
    for (const auto &ticks : schedules) {
        Field("/c24", 42);
        ASSERT_EQ(Race(400, ticks), 0);
        const std::vector<u32> first = Hashes();
        TearDown();
        SetUp();
        Field("/c24", 42);
        ASSERT_EQ(Race(400, ticks), 0);
        EXPECT_EQ(Hashes(), first) << ticks.size();
        TearDown();
        SetUp();
    }
    Field("/c24", 42);
    ASSERT_EQ(Race(200, {2}), 0);
    const std::vector<u32> a = Hashes();
    TearDown();
    SetUp();
    Field("/c24", 43);
    ASSERT_EQ(Race(200, {2}), 0);
    EXPECT_NE(Hashes(), a);
}

} // namespace
namespace {
TEST_F(AIRaceTest, DISABLED_Trace) {
    Field("/c24", 42);
    Race(1200, {2}, [&](i32 pass, bool stepped) {
        if (!stepped || pass % 100) return;
        for (i16 car : {0, 5, 23}) {
            const CarControl *c = CarTable[car];
            printf("hb %d rate %d started %d go %d ", c->HandBrakeFlag, c->AutoRate, RaceStarted, StartGo);
            printf("p%d car %d sec %d dist %d x %d spd %d tgt %d ang %d head %d act %d %s| rd %d flags %x ai %x tp %d,%d pos %d,%d\n", pass, car, c->TrackSection, c->SectionDist, c->SectionX, c->speed,
                   c->TargetSpeed, c->angleY, TrackSections[c->TrackSection].Heading, AICarStates[car].action,
                   AICarStates[car].status, c->RaceDistance, c->Flags, c->AIFlags, c->TargetPoint[0], c->TargetPoint[1], c->xp, c->zp);
        }
    });
}
} // namespace
