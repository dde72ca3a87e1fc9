// A player's car driven by the handling model through whole races: its
// gearbox kept and saved back, and the same hash lines run after run.
#include <gtest/gtest.h>
#include <vector>
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

class ModelRace : public RaceRunTest {
  protected:
    // A race of the player's car at full throttle; the model's gearbox word
    // and the car's best speed noted on every pass.
    void HumanRace(i32 passes) {
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        // The lights go out 200 ticks in.
        GameConfig.Flags |= GCF_QUICK_START;
        gearboxes.clear();
        best = 0;
        i32 go = 0;
        ASSERT_EQ(Race(passes, {4}, [&](i32 pass, bool) {
                      const i16 car = PlayerCar[0];
                      if (car < 0 || !CarTable[car] || !CarLinks[car].model) return;
                      CarControl *c = CarTable[car];
                      // Away when the lights go out, not before: a car over the
                      // line before the start is out of the race.
                      if (!go && RaceStarted) go = pass;
                      // The player's bindings (preset 3) take the throttle from
                      // A and the gear-up key (P) into first.
                      if (go && pass == go) HeadlessPressKey(0x1E);
                      if (go && pass == go + 2) HeadlessPressKey(0x19);
                      if (go && pass == go + 3) HeadlessReleaseKey(0x19);
                      gearboxes.push_back(CarLinks[car].model->AutoGear);
                      if (c->speed > best) best = c->speed;
                  }),
                  0);
        HeadlessReleaseKey(0x1E);
    }
    std::vector<u16> gearboxes;
    i32 best = 0;
};

TEST_F(ModelRace, ThePlayersGearboxHoldsThroughTheRaceAndIsSavedUnchanged) {
    for (u8 manual : {0, 1}) {
        GameConfig.ManualGearBox[0] = manual;
        HumanRace(300);
        ASSERT_FALSE(gearboxes.empty());
        for (u16 g : gearboxes) ASSERT_EQ(g, manual ? 0 : 1);
        EXPECT_GT(best, 500) << "the car drives off";
        EXPECT_EQ(GameConfig.ManualGearBox[0], manual);
    }
}

TEST_F(ModelRace, AHumanRaceHashesTheSameRunAfterRun) {
    // A race writes back what lasts (the odometers among it): the second run
    // starts from the same settings as the first.
    const GameConfigRecord settings = GameConfig;
    HumanRace(200);
    std::vector<u32> first;
    for (const SteppedFrame &f : frames) first.push_back(f.hash);
    GameConfig = settings;
    HumanRace(200);
    std::vector<u32> second;
    for (const SteppedFrame &f : frames) second.push_back(f.hash);
    EXPECT_EQ(first, second);
    EXPECT_GT(best, 500);
}

} // namespace
