// The handling model after impacts and off the road: walls, barriers,
// damage masks, and the rules each fault switch turns on.
#include <algorithm>
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/model.h"
#include "game/race/race_random.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"
#include "tests/game/race/model_fixture.h"

namespace {

// Puts a car into a known motion, applies an impact or a surface, and reads back what the model
// changed. Walls and grass act through words on the car that the next Step picks up, while barrier
// hits and impact effects are called directly. Each table row opens its cars afresh, so no damage
// or timer carries over from the row before. Moving has to come after OpenModelCars, which sets
// the model up again, and the switches in GameConfig are shared by all the tests here.
class ModelImpact : public ModelTest {
  protected:
    // The car moving at kv along its heading.
    void Moving(u16 car, i16 heading, i32 kv) {
        CarModel *m = Model(car);
        Car(car)->angleY = heading;
        m->yag = heading;
        // Headings run 4096 to the turn and the sine is scaled by 65536. Heading 0 puts all of kv
        // on z; heading 3072, where the sine is -1, puts it on positive x.
        m->xv = (i16)(-(i64)Sin(heading) * kv >> 16);
        m->zv = (i16)((i64)Cos(heading) * kv >> 16);
        m->mass = 1336;
        // The model keeps velocity times mass beside the velocity itself, so the two must be set
        // to agree.
        m->fxv = m->mass * m->xv;
        m->fzv = m->mass * m->zv;
        m->kv = (i16)kv;
        Car(car)->HandBrakeFlag = 0;
        m->gear = 3;
        // gr_sel counts the same gear from 0, so it is one less than gear.
        m->gr_sel = 2;
    }
    void Damage(bool on) {
        GameConfig.RFlagDamageSteer = GameConfig.RFlagDamageFaring = GameConfig.RFlagDamageRadiator = on;
    }
};

// Each wall direction is the car's heading turned by half a circle: 2048 against 0, and 1024
// against 3072. With or without push words the car must come back at more than 300 and keep almost
// no speed sideways.
TEST_F(ModelImpact, AWallWithoutPushWordsBouncesByItsDirection) {
    OpenModelCars(2, 1);
    // Car 0 runs up the z axis into a wall facing back down it, with the
    // collision's push words; car 1 along x into a wall facing back, without.
    Moving(0, 0, 3000);
    Car(0)->TrackCollFlag = 1;
    Car(0)->BounceDir = 2048;
    Car(0)->Push[0] = 0;
    Car(0)->Push[1] = -5000;
    Moving(1, 3072, 3000);
    Car(1)->TrackCollFlag = 1;
    Car(1)->BounceDir = 1024;
    Car(1)->Push[0] = Car(1)->Push[1] = 0;
    Step(4, 0);
    Step(4, 1);
    EXPECT_EQ(Car(0)->TrackCollFlag, 0);
    EXPECT_EQ(Car(1)->TrackCollFlag, 0);
    EXPECT_LT(Model(0)->zv, -300);
    EXPECT_LT(std::abs(Model(0)->xv), 50);
    EXPECT_LT(Model(1)->xv, -300);
    EXPECT_LT(std::abs(Model(1)->zv), 50);
    EXPECT_EQ(Model(0)->HoldTimer, 20);
    EXPECT_EQ(Car(0)->EffectBlock[0] & 1, 1);
    // Reversed, each car's next step is a full one.
    Step(4, 0);
    EXPECT_LT(Model(0)->zv, 0);
}

// In each row the wall stands 1024, a quarter turn, from the car's heading, for instance 4024
// against 3000. Turning car and wall together must therefore leave the damage exactly the same.
TEST_F(ModelImpact, DamageFromAWallDependsOnTheAngleAgainstTheCarOnly) {
    Damage(true);
    struct Hit {
        i16 heading;
        u16 wall;
    } hits[] = {{0, 1024}, {2048, 3072}, {1024, 2048}, {3000, (u16)((3000 + 1024) & 0xFFF)}};
    i16 steer = 0, faring = 0;
    i32 radiator = 0;
    for (const Hit &h : hits) {
        OpenModelCars(1, 1);
        Moving(0, h.heading, 6000);
        Car()->TrackCollFlag = 1;
        Car()->BounceDir = h.wall;
        // Set after the car is opened and just before the step, so each row draws the same random
        // numbers and only the heading differs.
        SetRandomIndex(100);
        Step(4);
        // The first row sets the figures for the others. Comparing addresses works because h is a
        // reference into the array; a copy would never match.
        if (&h == hits) {
            steer = Model()->SteerDamage;
            faring = Model()->FaringDamage;
            radiator = Model()->RadiatorDamage;
            EXPECT_NE(steer, 0);
            EXPECT_GT(faring, 0);
            continue;
        }
        EXPECT_EQ(Model()->SteerDamage, steer) << h.heading;
        EXPECT_EQ(Model()->FaringDamage, faring) << h.heading;
        EXPECT_EQ(Model()->RadiatorDamage, radiator) << h.heading;
    }
}

// Bit 1 damages the steering, 2 the radiator, and 4 the faring and the radiator together. Adding 8
// to the other three changes none of these outcomes.
TEST_F(ModelImpact, ImpactMasksChooseTheDamage) {
    Damage(true);
    struct Case {
        u32 mask;
        bool steer, faring, radiator;
    } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, false, true},
                 {4, false, true, true},   {7, true, true, true},    {15, true, true, true}};
    for (const Case &k : cases) {
        OpenModelCars(1, 1);
        CarModel *m = Model();
        // Five hard hits pile the damage up, so the upper limits below are tested along with the
        // choice of part.
        for (i32 hit = 0; hit < 5; ++hit) ImpactEffects(Car(), m, 1024, 16000, k.mask);
        EXPECT_EQ(m->SteerDamage != 0, k.steer) << k.mask;
        EXPECT_EQ(m->FaringDamage != 0, k.faring) << k.mask;
        EXPECT_EQ(m->RadiatorDamage != 0, k.radiator) << k.mask;
        EXPECT_LE(m->FaringDamage, 16383);
        EXPECT_LE(std::abs(m->SteerDamage), 2046);
    }
    // The side of the steering damage follows the side hit, then sticks.
    OpenModelCars(1, 1);
    ImpactEffects(Car(), Model(), 3072, 16000, 1);
    EXPECT_LT(Model()->SteerDamage, 0);
    // The second hit comes from the other side, which alone would give a positive value, yet the
    // sign of the first one stays.
    ImpactEffects(Car(), Model(), 1024, 16000, 1);
    EXPECT_LT(Model()->SteerDamage, 0);
    OpenModelCars(1, 1);
    ImpactEffects(Car(), Model(), 1024, 16000, 1);
    EXPECT_GT(Model()->SteerDamage, 0);
    // A car that takes no radiator damage keeps its -1; the switches off, nothing.
    Model()->RadiatorDamage = -1;
    ImpactEffects(Car(), Model(), 1024, 16000, 2);
    EXPECT_EQ(Model()->RadiatorDamage, -1);
    Damage(false);
    OpenModelCars(1, 1);
    ImpactEffects(Car(), Model(), 1024, 16000, 15);
    EXPECT_EQ(Model()->SteerDamage, 0);
    EXPECT_EQ(Model()->FaringDamage, 0);
    EXPECT_EQ(Model()->RadiatorDamage, 0);
}

// For kind 0 the kick follows the speed and its sign: 5700 gives 500 for 20 ticks of timer, -2850
// gives -250 for 10. Kinds 2 and 4 kick at three times the speed, so 500 gives 1500 and 5700 gives
// 17100, but 16384 would give 49152 and is held at 32767. An amount of 8000 turns the kick to the
// other side and makes the timer negative.
TEST_F(ModelImpact, BarrierHitsByKindAndSide) {
    struct Case {
        u16 kind, side;
        i32 kv, amount;
        i16 timer, steer;  // steer 0: either sign of the magnitude below
        i16 magnitude;
    } cases[] = {
        {0, 1, 5700, 0, 20, 500, 500},      {0, 0, 5700, 0, 20, -500, 500},
        {0, 1, -2850, 0, 10, -250, 250},    {1, 1, 5700, 0, 20, 0, 1000},
        {3, 0, 5700, 0, 10, 0, 500},        {2, 1, 5700, 0, 22, 17100, 17100},
        {4, 0, 5700, 0, 22, -17100, 17100}, {2, 1, 500, 0, 14, 1500, 1500},
        {2, 1, 5700, 8000, -10, -860, 860}, {4, 0, 5700, 8000, -10, 860, 860},
        {2, 1, 16384, 0, 22, 32767, 32767}, {4, 0, 16384, 0, 22, -32767, 32767},
    };
    for (const Case &k : cases) {
        OpenModelCars(1, 1);
        Model()->kv = (i16)k.kv;
        BarrierHitResponse(0, k.side, k.kind, k.amount);
        EXPECT_EQ(Model()->KickTimer, k.timer) << k.kind << " " << k.side << " " << k.kv;
        if (k.steer)
            EXPECT_EQ(Model()->KickSteer, k.steer) << k.kind << " " << k.side << " " << k.kv;
        else
            EXPECT_EQ(std::abs(Model()->KickSteer), k.magnitude) << k.kind;
        // These two kinds also raise an effect bit and fill the sound words: the first lies from
        // 100 to 127, the second is 128 for side 1 and 0 for side 0.
        if (k.kind == 2 || k.kind == 4) {
            EXPECT_EQ(Car()->EffectBlock[0] & 8, 8);
            EXPECT_EQ(Car()->SoundWords[1], k.side ? 128 : 0);
            EXPECT_GE(Car()->SoundWords[0], 100);
            EXPECT_LE(Car()->SoundWords[0], 127);
        }
    }
    // Kinds past the table's last, 4, must leave the whole model record byte for byte as it was.
    for (u16 kind : {5, 100}) {
        OpenModelCars(1, 1);
        Model()->kv = 5700;
        const CarModel before = *Model();
        BarrierHitResponse(0, 1, kind, 0);
        EXPECT_EQ(memcmp(&before, Model(), sizeof before), 0) << kind;
    }
}

TEST_F(ModelImpact, AFastBarrierPushKeepsTheSteeringInTheTable) {
    for (u16 kind : {2, 4})
        for (u16 side : {0, 1}) {
            OpenModelCars(1, 1);
            Moving(0, 0, 16384);
            Model()->kv = 16384;
            BarrierHitResponse(0, side, kind, 0);
            EXPECT_EQ(Model()->KickSteer, side ? 32767 : -32767);
            // The wheel is held hard over against the kick's sign while the largest kick wears
            // off. The resulting ModelSteer has to stay within 2047 either way on each of the 40
            // frames.
            Drive(4095, 0, side ? -2047 : 2047);
            for (u32 f = 0; f < 40; ++f) {
                Step(4);
                ASSERT_LE(std::abs(Car()->ModelSteer), 2047);
            }
        }
}

TEST_F(ModelImpact, AnUnfilledCamberWordIsALevelRoad) {
    // A global record shared with other tests, so the switch is put back to 0 at the end.
    CurrentTrackInformation.Camber = 1;
    struct Case {
        i16 word;
        bool pulls;
    } cases[] = {{0, false}, {2048, false}, {2048 + 400, true}, {2048 - 400, true}};
    // The camber word is centred on 2048, so 2448 and 1648 lean the road by 400 to either side. A
    // 0 counts as level too, not as a lean of 2048.
    for (const Case &k : cases) {
        OpenModelCars(1, 1);
        Moving(0, 0, 3000);
        Car()->RoadCamber = k.word;
        Car()->SectionX = 0;
        Drive(1500, 0, 0);
        Steps(100);
        // The heading starts at 0 and the wheel is never turned, so a heading other than 0 can
        // come only from the road's pull.
        EXPECT_EQ(Model()->yag != 0, k.pulls) << k.word;
        EXPECT_EQ(Car()->ModelSteer, 0);
    }
    CurrentTrackInformation.Camber = 0;
}

TEST_F(ModelImpact, EachOffRoadRuleNeedsItsSwitch) {
    // Grass at speed for 150 frames with the switch off and on.
    auto run = [&](bool tyreWear, bool spinOffRoad, bool loseRear) {
        GameConfig.TyreWear = tyreWear;
        GameConfig.RFlagSpinOffRoad = spinOffRoad;
        GameConfig.RFlagLoseRearWheel = loseRear;
        OpenModelCars(1, 1);
        Surfaces(2, 2, 2, 2);
        struct Seen {
            i32 wear = 0, grass = 0, dirt = 0, spins = 0, brakes = 0;
        } seen;
        for (u32 f = 0; f < 150; ++f) {
            // Speed and heading are put back before each frame, otherwise the grass would slow the
            // car and the later frames would test something else.
            Moving(0, 0, 5000);
            // Clearing the timers lets the spin rule decide afresh on each frame, so `spins`
            // counts the frames that started one.
            Car()->SpinTimer = Car()->SpinRate = Car()->KickTimer = 0;
            // The speed word is the model's velocity times 49/64: 5000 becomes 3828.
            Car()->speed = (i16)(5000 * 49 / 64);
            Drive(4095, 0, 300);
            Step(4);
            seen.spins += Car()->SpinTimer != 0;
            seen.brakes += Model()->FrontLockCount > 0;
        }
        // Wear, grass loss and dirt build up inside the model, so their last values are enough;
        // spins and brakes had to be counted frame by frame.
        seen.wear = Model()->TWear[0];
        seen.grass = Model()->GrassLoss;
        seen.dirt = Model()->TDirt[0];
        return seen;
    };
    const auto none = run(false, false, false);
    EXPECT_EQ(none.wear, 0);
    EXPECT_EQ(none.spins, 0);
    EXPECT_GT(none.brakes, 0) << "without the spin rule the grass brakes the car";
    EXPECT_GT(none.grass, 0);
    EXPECT_GT(none.dirt, 0);
    const auto wear = run(true, false, false);
    EXPECT_GT(wear.wear, 0);
    EXPECT_EQ(wear.spins, 0);
    const auto spins = run(false, true, false);
    EXPECT_GT(spins.spins, 0);
    EXPECT_EQ(spins.wear, 0);
    EXPECT_EQ(spins.brakes, 0);
    // Grass loss and dirt are the surface's, whatever the switches; the loss
    // stops at the rear tyre grade's limit (all grade 3 without tyre wear).
    EXPECT_EQ(none.grass, 2550);
    EXPECT_EQ(wear.grass, 2850);
    EXPECT_EQ(spins.dirt, none.dirt);
}

// One step on grass is enough to start the spin. Steering of -500 gives a positive rate and 500 a
// negative one, with a size from 40 to 128.
TEST_F(ModelImpact, AGrassSpinTurnsToTheSteeringsSide) {
    GameConfig.RFlagSpinOffRoad = 1;
    struct Case {
        i16 steer;
        i32 sign;
    } cases[] = {{-500, 1}, {500, -1}, {0, 0}};
    for (const Case &k : cases) {
        OpenModelCars(1, 1);
        Surfaces(2, 2, 2, 2);
        Moving(0, 0, 4000);
        Car()->speed = (i16)(4000 * 49 / 64);
        Drive(2000, 0, k.steer);
        Step(4);
        const i32 rate = Car()->SpinRate;
        EXPECT_EQ(Car()->SpinTimer, 100) << k.steer;
        EXPECT_EQ(Car()->KickTimer, 8);
        EXPECT_GE(std::abs(rate), 40);
        EXPECT_LE(std::abs(rate), 128);
        // With the wheel straight the spin may go either way, so only its size is checked.
        if (k.sign) {
            EXPECT_EQ(rate > 0 ? 1 : -1, k.sign) << k.steer;
        }
    }
}

} // namespace
