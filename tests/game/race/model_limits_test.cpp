// The handling model at its limits: the clamp speed with every part damaged
// and the wings at their largest, worn-out tyres, lost parts.
#include <algorithm>
#include "game/race/model.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/model_fixture.h"

namespace {

// Drives the model with extreme values and checks that its results stay inside their ranges. The
// tests write straight into the model record after OpenModelCars, then step it, so the odd state
// has to pass through the same code as a normal frame. Velocity and fzv are always written as a
// pair.
class ModelLimits : public ModelTest {};

TEST_F(ModelLimits, TheClampSpeedWithFullDamageAndWingsStaysInRange) {
    GameConfig.TyreWear = GameConfig.RFlagDamageSteer = GameConfig.RFlagDamageFaring = 1;
    GameConfig.RFlagLoseRearWheel = GameConfig.RFlagEngineTemperature = 1;
    GameConfig.RFlagFuelConsumption = 1;
    for (i16 steer : {0, 2047, -2047}) {
        OpenModelCars(1, 1);
        CarModel *m = Model();
        m->FWingAng = m->RWingAng = 32767;
        m->FaringDamage = 16383;
        m->zv = 16384;
        m->fzv = m->mass * 16384;
        m->gear = 6;
        m->gr_sel = 5;
        // This is only 65535 below the largest i32, which leaves little room for the wear the next
        // frames add.
        m->TWorn[0] = m->TWorn[2] = 0x7FFF0000;
        m->YVel = 0x40000000;
        Car()->HandBrakeFlag = 0;
        Car()->CarAheadFlag = 1;
        Car()->CarAheadDist = -5000;
        Drive(4095, 0, steer);
        for (u32 f = 0; f < 300; ++f) {
            // The speed is forced back up each frame, so all 300 run at the clamp speed; fzv is
            // worked out from the mass as it stands then.
            m->zv = 16384;
            m->fzv = m->mass * 16384;
            // Ten ticks instead of the usual four make each frame's changes larger.
            Step(10);
            ASSERT_GE(m->mass, 1336);
            ASSERT_GE(m->EngineTemp, 180.0f);
            ASSERT_LE(m->EngineTemp, 200.0f);
            for (u32 w = 0; w < 4; ++w) {
                ASSERT_GE(m->TLongGrip[w], 0);
                ASSERT_LE(m->TLongGrip[w], 1000);
                ASSERT_GE(m->TLatGrip[w], 0);
                ASSERT_LE(m->TLatGrip[w], 1000);
            }
            ASSERT_LE(std::abs(m->SlideVel), 1616);
        }
        // Worn through, the front keeps half the grip of its grade 1 tyres.
        EXPECT_EQ(m->FGrip, 9900 / 2);
    }
}

TEST_F(ModelLimits, AWearRateBeyondItsWordIsHeldAtTheTop) {
    GameConfig.TyreWear = 1;
    OpenModelCars(1, 1);
    CarModel *m = Model();
    // Huge wear over a distance of just 1 gives a rate far above 32767, which must be held there
    // and not wrap to a negative one.
    m->TWear[0] = 0x7FFFFF00;
    m->TyreDist = 1.0f;
    m->zv = 8000;
    m->fzv = m->mass * 8000;
    Car()->HandBrakeFlag = 0;
    m->gear = 4;
    m->gr_sel = 3;
    Drive(4095, 0, 500);
    Step(4);
    EXPECT_EQ(m->TWearRteSlow[0], 32767);
    EXPECT_GT(m->TWorn[0], 0);
}

TEST_F(ModelLimits, APartCountsAsLostAtAHundred) {
    OpenModelCars(1, 1);
    struct Case {
        i16 damage;
        bool lost;
    } cases[] = {{0, false}, {2, false}, {99, false}, {100, true}, {5000, true}};
    for (const Case &k : cases)
        for (u16 part = 0; part < 6; ++part) {
            Car()->PartDamage[part][0] = k.damage;
            EXPECT_EQ(CarPartLost(Car(), part), k.lost) << part << " " << k.damage;
            // Cleared again so that the next part is judged by its own damage alone.
            Car()->PartDamage[part][0] = 0;
        }
    // A lost front wing leaves the model without its angle.
    Car()->PartDamage[DAMAGE_FRONT_WING][0] = 100;
    Drive(0, 4095, 0);
    Step(4);
    EXPECT_EQ(Model()->FWingAng, 0);
    // The rear wing must keep its angle, which shows that only the lost part was taken away.
    EXPECT_NE(Model()->RWingAng, 0);
    // A lost wheel drags on the road.
    auto coast = [&](bool lost) {
        OpenModelCars(1, 1);
        Model()->gear = 3;
        Model()->gr_sel = 2;
        Model()->mass = 1336;
        Model()->zv = 4000;
        Model()->fzv = 1336 * 4000;
        Car()->HandBrakeFlag = 0;
        Car()->PartDamage[DAMAGE_WHEEL0 + 3][0] = lost ? 100 : 0;
        Drive(0, 0, 0);
        Steps(30);
        return Model()->zv;
    };
    // Both runs open a new car and coast for 30 frames from 4000, differing only in the wheel, so
    // the gap of 100 is its drag.
    EXPECT_LT(coast(true), coast(false) - 100);
}

} // namespace
