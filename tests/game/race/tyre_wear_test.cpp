// Tyres worn at a racing pace: the circuit's set-up driven round the circuit
// alone, by the race benchmark's player, with tyre wear on, on each grade of
// tyre. A lap keeps nearly all of the grip; ten wear it, not to half.
#include <gtest/gtest.h>
#include <vector>
#include "bench/player_driver.h"
#include "game/race/car_model.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

class TyreWearTest : public RaceRunTest {
  protected:
    // Front and rear axle grip as each lap began (0: as the race started).
    struct Grips {
        std::vector<i32> front, rear;
    };
    Grips DriveLaps(u8 grade, i16 laps) {
        CarSetup setup = GeneratedCircuitSetup();
        for (u8 &g : setup.TGrade) g = grade;
        EXPECT_EQ(WriteCarSetup("setups\\circuit.0", &setup), 0);
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        GivePlayerTheJoystick();
        ParseCommandSwitches("/c1", &GameConfig, 1);
        GameConfig.Laps = laps;
        GameConfig.RaceType = 2;
        GameConfig.NoReplayAfterRace = 1;
        GameConfig.TyreWear = 1;
        RaceDrawFrames = 0;
        // Ten laps outlast the event's time limit.
        atStart = [] { StartCountdown = 0; };
        Grips g;
        i64 sinceStart = -1;
        Race(60000, {2}, [&](i32 pass, bool) {
            const i16 car = PlayerCar[0];
            const CarModel *m = car >= 0 ? CarLinks[car].model : nullptr;
            if (!m) return;
            if (pass == 1) {
                AttachPlayerJoystick();
                PlanPlayerDrive(MeasurePlayerCar(car));
            }
            if (sinceStart >= 0 || RaceStarted) ++sinceStart;
            DrivePlayerCar(car, sinceStart);
            const i16 lap = CarTable[car]->Lap;
            if (lap >= 1 && (size_t)lap > g.front.size()) {
                g.front.push_back(m->FGrip);
                g.rear.push_back(m->RGrip);
            }
        });
        return g;
    }
};

TEST_F(TyreWearTest, EachGradeKeepsItsGripOverALapAndWearsOverTen) {
    for (u8 grade = 0; grade < 4; ++grade) {
        const Grips g = DriveLaps(grade, 10);
        // Lap 1 begins as the car first crosses the line, on new tyres.
        ASSERT_GE(g.front.size(), 11u) << (int)grade;
        const i32 front = g.front[0], rear = g.rear[0];
        EXPECT_GE(g.front[1] * 100, front * 97) << (int)grade;
        EXPECT_GE(g.rear[1] * 100, rear * 97) << (int)grade;
        EXPECT_LT(g.front[10], front) << (int)grade;
        EXPECT_LT(g.rear[10], rear) << (int)grade;
        EXPECT_GT(g.front[10] * 2, front) << (int)grade;
        EXPECT_GT(g.rear[10] * 2, rear) << (int)grade;
    }
}

} // namespace
