// A lap of the generated circuit by the handling model under a pursuit
// driver: it follows the centre line two sections ahead at a speed per kind
// of section, and must get round in order, on the road.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include "engine/core/trig.h"
#include "game/race/car_model.h"
#include "game/race/car_movement.h"
#include "game/race/command_switches.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/model_fixture.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

class ModelLap : public RaceRunTest {};

// Speed words for a straight and for a curve.
constexpr i32 STRAIGHT_SPEED = 50 * MPH60 / 60, CURVE_SPEED = 30 * MPH60 / 60;

void Pursue(CarControl *c) {
    const i32 n = NumSections();
    const i16 here = c->TrackSection < 0 ? 0 : c->TrackSection;
    const TrackSection &target = TrackSections[(here + 2) % n];
    const i32 dx = target.CentrePoint.X - c->xp, dz = target.CentrePoint.Z - c->zp;
    const i32 wanted = ArcTan2(dx, -dz);
    const i32 off = ((wanted - c->angleY + 2048) & 0xFFF) - 2048;
    // Never past what the front tyres can hold (the grip's own limit).
    const i32 most = std::max<i32>(c->OldPerc * 10, 150);
    c->steer = (i16)std::clamp(-off * 16, -most, most);
    bool curved = false;
    for (i32 k = 0; k < 4; ++k) curved = curved || SectionIsCurved((i16)((here + k) % n));
    const i32 speed = curved ? CURVE_SPEED : STRAIGHT_SPEED;
    if (c->speed < speed) {
        c->throttle = 4095;
        c->brake = 0;
    } else if (c->speed > speed + 200) {
        c->throttle = 0;
        c->brake = 4095;
    } else {
        c->throttle = 1200;
        c->brake = 0;
    }
}

TEST_F(ModelLap, APursuitDriverGetsRoundTheCircuitOnTheRoad) {
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    // The lights go out 200 ticks in; the driver takes over then (a car over
    // the line before the start is out of the race).
    GameConfig.Flags |= GCF_QUICK_START;
    // The car alone on the circuit: the field's boxes would push it about.
    ParseCommandSwitches("/c1", &GameConfig, 1);
    u32 frames = 0, offRoad = 0;
    bool driven = false;
    std::vector<i16> order;
    bool finished = false;
    ASSERT_EQ(Race(100, {4}, [&](i32, bool) {
                  if (driven || !RaceStarted) return;
                  driven = true;
                  const i16 car = PlayerCar[0];
                  ASSERT_GE(car, 0);
                  CarControl *c = CarTable[car];
                  c->UpGearFlag = 1;
                  i16 last = c->TrackSection;
                  order.push_back(last);
                  for (frames = 0; frames < 3000 && !finished; ++frames) {
                      Pursue(c);
                      FrameTicks = 4;
                      HalfFrameTicks = 2;
                      RaceClock += 4;
                      UpdateCars();
                      c->UpGearFlag = 0;
                      i32 off = 0;
                      // The off-road surfaces; 4 is a wheel off the ground.
                      for (i16 s : c->wheelsurface) off += s == 1 || s == 2;
                      offRoad += off >= 2;
                      if (c->TrackSection != last && c->TrackSection >= 0) {
                          last = c->TrackSection;
                          order.push_back(last);
                          finished = order.size() > (size_t)NumSections() && last == order[0];
                      }
                  }
              }),
              0);
    ASSERT_TRUE(driven) << "the lights never went out";
    EXPECT_TRUE(finished) << frames << " frames, " << order.size() << " sections";
    // Every section once, in order, round to the start.
    for (size_t k = 1; k < order.size(); ++k)
        EXPECT_EQ(order[k], (order[k - 1] + 1) % NumSections()) << k;
    EXPECT_LT(offRoad * 50, frames) << offRoad << " of " << frames;
}

} // namespace
