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
    // Front and rear axle grip of the new tyres, and as each lap from the
    // second began (the first begins at the line, after the run from the
    // grid).
    struct Grips {
        i32 newFront = 0, newRear = 0;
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
                g.newFront = m->FGrip;
                g.newRear = m->RGrip;
            }
            if (sinceStart >= 0 || RaceStarted) ++sinceStart;
            DrivePlayerCar(car, sinceStart);
            const i16 lap = CarTable[car]->Lap;
            if (lap >= 2 && (size_t)lap > g.front.size() + 1) {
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
        // After lap k the grips are at k - 1; the car finishes the tenth.
        ASSERT_GE(g.front.size(), 10u) << (int)grade;
        const i32 front = g.newFront, rear = g.newRear;
        EXPECT_GE(g.front[0] * 100, front * 97) << (int)grade;
        EXPECT_GE(g.rear[0] * 100, rear * 97) << (int)grade;
        EXPECT_LT(g.front[9], front) << (int)grade;
        EXPECT_LT(g.rear[9], rear) << (int)grade;
        EXPECT_GT(g.front[9] * 2, front) << (int)grade;
        EXPECT_GT(g.rear[9] * 2, rear) << (int)grade;
    }
}

} // namespace
