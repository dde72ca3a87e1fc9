// Whole races of computer cars in the process: the field gets round the
// circuit inside its barriers, overtakes, and runs the same twice.
#include <gtest/gtest.h>
#include "engine/core/qmalloc.h"
#include "game/race/ai_decide.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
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
    i32 overtakes = 0, broken = 0;
    u8 lastTarget[MAX_CARS] = {};
    u32 lastFlags[MAX_CARS] = {};
    i32 startDistance[MAX_CARS] = {};
    i32 endDistance[MAX_CARS] = {};
    u64 allocatedAfterFirst = 0;
    char why[160];
    ASSERT_EQ(Race(3000, {2},
                   [&](i32 pass, bool stepped) {
                       if (!stepped) return;
                       if (pass == 2) allocatedAfterFirst = QMallocUsage();
                       if (!broken && RaceInvariantsBroken(why, sizeof why)) {
                           ++broken;
                           ADD_FAILURE() << "pass " << pass << ": " << why;
                       }
                       for (i16 car = 0; car < NumCars; ++car) {
                           const CarControl *c = CarTable[car];
                           if (pass == 2) startDistance[car] = c->RaceDistance;
                           endDistance[car] = c->RaceDistance;
                           const bool started = (c->AIFlags & 0x2) && !(lastFlags[car] & 0x2);
                           if (started || ((c->AIFlags & 0x2) && c->OvertakeTarget != lastTarget[car])) ++overtakes;
                           lastFlags[car] = c->AIFlags;
                           lastTarget[car] = c->OvertakeTarget;
                       }
                       if (pass > 2) EXPECT_EQ(QMallocUsage(), allocatedAfterFirst) << pass;
                   }),
              0);
    EXPECT_GT(overtakes, 0);
    // A minute of racing: every car has gone at least two sections.
    for (i16 car = 0; car < 24; ++car) EXPECT_GT(endDistance[car] - startDistance[car], 2 * 256) << car;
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
