// Computer cars' pit plans: in a race of 30 laps without fuel use and tyre
// wear each computer car plans a stop as the race opens, counts the laps down
// as it crosses the line, and stops in its box at the end of the lap its plan
// sets.
#include <gtest/gtest.h>
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

class AIPitPlanTest : public RaceRunTest {};

TEST_F(AIPitPlanTest, AComputerCarStopsOnTheLapItsPlanSets) {
    RaceDrawFrames = 0;
    ParseCommandSwitches("/c2", &GameConfig, 1);
    GameConfig.Laps = 30;
    GameConfig.RaceType = 2;
    GameConfig.NoReplayAfterRace = 1;
    GameConfig.RFlagFuelConsumption = 0;
    GameConfig.TyreWear = 0;
    // The stop falls due past the event's time limit.
    atStart = [] { StartCountdown = 0; };
    constexpr i16 CARS = 2;
    i16 planned[CARS] = {-1, -1}, due[CARS] = {-1, -1}, stopLap[CARS] = {-1, -1}, stops[CARS] = {0, 0};
    bool stopping[CARS] = {false, false};
    // Past the latest lap a plan sets (15 + 2), not to the race's end.
    Race(21000, {4}, [&](i32 pass, bool) {
        for (i16 car = 0; car < CARS && car < NumCars; ++car) {
            const CarControl *c = CarTable[car];
            if (pass == 1) {
                planned[car] = c->PitStopsPlanned;
                due[car] = c->LapsToNextStop;
            }
            const bool stop = (c->Flags2 & CF2_PIT_STOP) != 0;
            if (stop && !stopping[car] && stops[car]++ == 0) stopLap[car] = c->Lap;
            stopping[car] = stop;
        }
    });
    ASSERT_EQ(NumCars, CARS);
    for (i16 car = 0; car < CARS; ++car) {
        // One stop in 30 laps, due after half of them, give or take two.
        EXPECT_EQ(planned[car], 1) << car;
        EXPECT_GE(due[car], 13) << car;
        EXPECT_LE(due[car], 17) << car;
        EXPECT_EQ(stopLap[car], due[car]) << car;
        EXPECT_EQ(stops[car], 1) << car;
    }
}

} // namespace
