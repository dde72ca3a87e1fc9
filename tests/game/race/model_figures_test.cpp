// The circuit's set-up on a level pad against the figures the data set takes
// from it: the computer cars' bend speeds assume the grip it holds in a
// steady turn, their acceleration table what it gains at full throttle.
#include <gtest/gtest.h>
#include <cmath>
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/units.h"
#include "tests/game/race/model_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

class ModelFigures : public ModelTest {
  protected:
    // The car moving straight ahead at `speed` in a gear it leaves by itself.
    void Launch(i32 speed) {
        OpenModelCars(1, 1);
        CarModel *m = Model();
        Car()->HandBrakeFlag = 0;
        m->gear = 1;
        m->zv = (i16)(speed * 64 / 49);
        m->fzv = m->mass * m->zv;
    }
    // One frame with the pedals holding `speed` and the wheel at `steer`.
    void Hold(i32 speed, i16 steer) {
        const i32 error = speed - Car()->speed;
        Drive((i16)std::clamp(1500 + error * 8, 0, 4095), (i16)(error < -60 ? std::min(-error * 4, 2800) : 0), steer);
        Step(4);
    }
    // The lateral acceleration (units a second squared) of a steady turn at
    // `speed` with `steer` on the wheel, over the turn's second half; 0 when
    // the pedals could not hold the speed within a tenth.
    double SteadyTurn(i32 speed, i16 steer) {
        Launch(speed);
        for (u32 f = 0; f < 60; ++f) Hold(speed, 0);
        double path = 0;
        i64 turned = 0;
        i32 low = 0x7FFF, high = 0;
        constexpr u32 TURN = 160;
        for (u32 f = 0; f < TURN; ++f) {
            const CarModel *m = Model();
            const i32 x = m->xp, z = m->zp, heading = m->YPos;
            Hold(speed, steer);
            if (f < TURN / 2) continue;
            path += std::hypot((double)(m->xp - x), (double)(m->zp - z));
            // The fine heading runs 1024 steps to the 12-bit one and wraps
            // with it.
            turned += (i32)((((u32)m->YPos - (u32)heading) + 0x200000u) & 0x3FFFFFu) - 0x200000;
            low = std::min<i32>(low, Car()->speed);
            high = std::max<i32>(high, Car()->speed);
        }
        if (low * 10 < speed * 9 || high * 10 > speed * 11) return 0;
        const double seconds = TURN / 2 * 4 / 100.0;
        return path / seconds * (std::fabs((double)turned) / (4096.0 * 1024.0) * 2 * M_PI) / seconds;
    }
};

// At each speed some steering holds a steady turn at the grip the speed file
// takes the bends at (more steering slides the front tyres and turns the car
// less, so the search stops once past the best).
TEST_F(ModelFigures, TheSetUpHoldsTheGripTheBendSpeedsAssume) {
    for (i32 mph : {35, 45, 65, 95, 125, 155, 165}) {
        const i32 speed = MphToSpeed(mph);
        double best = 0;
        for (i16 steer = 20; steer <= 2040; steer = (i16)(steer + 20)) {
            const double a = SteadyTurn(speed, (i16)-steer);
            best = std::max(best, a);
            if (a < best * 0.7) break;
        }
        EXPECT_GE(best, GeneratedCarGrip(speed)) << mph << " mph";
    }
}

// From a standstill at full throttle, its gears changing by themselves, the
// car reaches each 10 mph no later than the computer cars' gain says it does.
TEST_F(ModelFigures, TheSetUpGainsAtLeastWhatTheComputerCarsTableSays) {
    OpenModelCars(1, 1);
    Car()->HandBrakeFlag = 0;
    EngageFirst();
    Drive(4095, 0, 0);
    double promised = 0;
    i32 frames = 0;
    for (i32 mph = 10; mph <= 170; mph += 10) {
        // The table's time for the band.
        promised += (double)(MphToSpeed(mph) - MphToSpeed(mph - 10)) / GeneratedCarAcceleration(MphToSpeed(mph - 5));
        while (Car()->speed < MphToSpeed(mph) && frames < 3000) {
            Step(4);
            ++frames;
        }
        EXPECT_LE(frames * 4 / 100.0, promised) << mph << " mph";
    }
}

} // namespace
