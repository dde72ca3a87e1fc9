// The handling model's frame: rest, sub-steps, speed words, gears, engine,
// fuel, temperature, drag alone and worn tyres.
#include <cstring>
#include "game/presentation/messages.h"
#include "game/race/model.h"
#include "game/race/model_work.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/model_fixture.h"

namespace {

// Puts the model into a chosen state, runs it for a few ticks and checks what the frame made of
// it. Most tests open a car, overwrite model or control fields, set the pedals with Drive and
// advance with Step, whose argument is the frame's ticks; two sets of checks call the gear and
// engine routines directly. Fields are written after OpenModelCars because opening sets the model
// up afresh, while edits to the set-up and the GameConfig switches come before it. Speed is held
// twice, as a velocity and as mass times velocity, and tests that start a moving car write both.
class ModelStep : public ModelTest {};

TEST_F(ModelStep, AStandingCarWithTheBrakeOnStaysExactlyStill) {
    for (i16 brake : {3500, 4095}) {
        OpenModelCars(1, 0);
        EngageFirst();
        const i32 x = Model()->xp, z = Model()->zp;
        Drive(0, brake, 1500);
        // Four ticks make two sub-steps. The velocities must be exactly zero in each frame, since
        // even a tiny creep would add up in the position compared after the loop.
        for (u32 f = 0; f < 200; ++f) {
            Step(4);
            ASSERT_EQ(Model()->xv, 0) << brake << " frame " << f;
            ASSERT_EQ(Model()->zv, 0) << brake << " frame " << f;
            ASSERT_EQ(Model()->YVel, 0) << brake << " frame " << f;
        }
        EXPECT_EQ(Model()->xp, x);
        EXPECT_EQ(Model()->zp, z);
        EXPECT_EQ(Car()->speed, 0);
    }
}

TEST_F(ModelStep, EachStepTickOfTheFrameIsOneSubStep) {
    GameConfig.RFlagFuelConsumption = 1;
    struct Case {
        u16 ticks;
        i32 subSteps;
    } cases[] = {{2, 1}, {3, 1}, {4, 2}, {7, 3}, {10, 5}};
    // A sub-step takes two ticks and an odd tick is dropped: 7 ticks give 3 sub-steps and burn 3 *
    // 60 = 180.
    for (const Case &c : cases) {
        OpenModelCars(1, 0);
        Drive(0, 4095, 0);
        const i32 before = Model()->RemFuel;
        Step(c.ticks);
        // At rest in neutral every sub-step burns (0 + 500) x (0 + 1200) / 10000.
        EXPECT_EQ(before - Model()->RemFuel, 60 * c.subSteps) << c.ticks;
    }
}

TEST(ModelSpeedWord, KvToSpeedTruncatesTowardZero) {
    struct Case {
        i32 kv;
        // The factor is 49/64: 63 gives 48.2, cut to 48, and -1 gives -0.77, cut to 0, where an
        // arithmetic right shift would round down to -1.
        i16 speed;
    } cases[] = {{-64, -49}, {63, 48}, {64, 49}, {-1, 0}, {0, 0}, {16384, 12544}, {-16384, -12544}};
    for (const Case &c : cases) EXPECT_EQ(CarSpeedWord(c.kv), c.speed) << c.kv;
}

TEST_F(ModelStep, UpInSixthOnlyCutsTheThrottle) {
    OpenModelCars(1, 0);
    Model()->gear = 6;
    // gr_sel runs one behind the forward gear, so sixth goes with 5; the two are set together
    // throughout these tests.
    Model()->gr_sel = 5;
    Car()->HandBrakeFlag = 0;
    Car()->UpGearFlag = 1;
    Drive(4095, 0, 0);
    Step(4);
    EXPECT_EQ(Model()->gear, 6);
    EXPECT_EQ(Model()->ThrottleTimer, 20);
}

TEST_F(ModelStep, DownBelow446GoesToNeutralThenReverse) {
    OpenModelCars(1, 0);
    CarControl *c = Car();
    CarModel *m = Model();
    m->gear = 3;
    m->gr_sel = 2;
    c->speed = 445;
    c->HandBrakeFlag = 0;
    // The request is set once here and serves the four direct calls below.
    c->DnGearFlag = 1;
    // From third the box skips second and first and lands in neutral with the hand brake on; the
    // second call then finds reverse and lets the brake go.
    GearChangeStep(c, m, 580, 0, 2);
    EXPECT_EQ(m->gear, 0);
    EXPECT_EQ(c->HandBrakeFlag, 1);
    GearChangeStep(c, m, 580, 0, 2);
    EXPECT_EQ(m->gear, GEAR_REVERSE);
    EXPECT_EQ(c->HandBrakeFlag, 0);
    EXPECT_EQ(c->ReverseFlag, 1);
    // At 446 a manual box drops one gear at a time.
    m->gear = 3;
    c->speed = 446;
    m->rpm = 9000;
    GearChangeStep(c, m, 580, 0, 2);
    EXPECT_EQ(m->gear, 2);
    // Near the limiter it keeps the gear.
    m->rpm = 14500;
    // Speed and request are as in the call before; only the rpm went from 9000 to 14500, and that
    // alone holds second gear.
    GearChangeStep(c, m, 580, 0, 2);
    EXPECT_EQ(m->gear, 2);
}

TEST_F(ModelStep, FirstGearUnderThrottleHoldsTheEngineAt8000OutsideTheLaunch) {
    OpenModelCars(1, 0);
    CarControl *c = Car();
    CarModel *m = Model();
    c->HandBrakeFlag = 0;
    c->UpGearFlag = c->DnGearFlag = 0;
    m->gear = 1;
    m->gr_sel = 0;
    for (i32 throttle : {501, 1500, 4095})
        for (i32 forward : {0, 100, 1000, 2000, 3000}) {
            // The launch state and old_rpm are reset on each pass, so what one call leaves behind
            // cannot reach the next. Starting from 2000, below the floor, shows that the call
            // itself raised the engine speed.
            m->LaunchFlag = 0;
            m->LaunchCount = 0;
            m->old_rpm = 2000;
            CalcEngineTorque(forward, throttle, m, c);
            EXPECT_GE(m->old_rpm, 8000) << throttle << " " << forward;
        }
    // At 500 or with the launch running the floor does not apply.
    m->old_rpm = 2000;
    // One unit below the loop's lowest throttle, 501, is enough to lift the floor.
    CalcEngineTorque(100, 500, m, c);
    EXPECT_LT(m->old_rpm, 8000);
}

TEST_F(ModelStep, WithoutFuelUseTheMassIsTheDryCarAfterTheFirstStep) {
    GameConfig.RFlagFuelConsumption = 0;
    NoTrackFile();
    editSetup = [](CarSetup *s, u16) { s->Fuel = 40; };
    OpenModelCars(1, 1);
    EXPECT_EQ(Model()->RemFuel, 1);
    // The 40 units of fuel count only until the first step: the mass opens at 374 * 4 = 1496 and
    // then drops to 334 * 4 = 1336.
    EXPECT_EQ(Model()->mass, (40 + 334) * 4);
    Drive(4095, 0, 0);
    Step(4);
    // With fuel use off the tank stays at 1, not at the 0 that stands for an empty one in the next
    // test.
    EXPECT_EQ(Model()->RemFuel, 1);
    EXPECT_EQ(Model()->mass, 1336);
    Steps(100);
    EXPECT_EQ(Model()->RemFuel, 1);
    EXPECT_EQ(Model()->mass, 1336);
}

TEST_F(ModelStep, FuelRunsOutIntoAWarningAndNoThrottle) {
    GameConfig.RFlagFuelConsumption = 1;
    NoTrackFile();
    editSetup = [](CarSetup *s, u16) { s->Fuel = 0; };
    OpenModelCars(1, 1);
    EXPECT_EQ(Model()->RemFuel, 0);
    // An empty set-up opens with no fuel, so a little is put in by hand. Even the idle rate of 60
    // a sub-step would use up 100 in two, and the count must stop at 0 instead of going negative.
    Model()->RemFuel = 100;
    // Cleared first, so that the priority of 16 below can only come from this run.
    MessageSlots[Car()->CarIndex].Priority = 0;
    EngageFirst();
    Drive(4095, 0, 0);
    Steps(5);
    EXPECT_EQ(Model()->RemFuel, 0);
    EXPECT_EQ(MessageSlots[Car()->CarIndex].Priority, 16) << "the fuel warning is posted";
    EXPECT_EQ(Model()->mass, 1336);
}

TEST_F(ModelStep, EngineTemperatureStaysInItsBandForTwentyMinutesFlatOut) {
    GameConfig.RFlagEngineTemperature = 1;
    GameConfig.RFlagDamageRadiator = 1;
    OpenModelCars(1, 1);
    Model()->RadiatorDamage = 4000;
    EngageFirst();
    Drive(4095, 0, 0);
    float hottest = 0;
    // 30000 frames of 4 ticks are 120000 ticks, twenty minutes at 100 ticks a second. The band is
    // checked in each frame, so a brief excursion cannot hide.
    for (u32 f = 0; f < 30000; ++f) {
        Step(4);
        ASSERT_GE(Model()->EngineTemp, 180.0f) << f;
        ASSERT_LE(Model()->EngineTemp, 200.0f) << f;
        if (Model()->EngineTemp > hottest) hottest = Model()->EngineTemp;
    }
    // Overheating cuts the throttle, so the engine runs hot but not away.
    EXPECT_GT(hottest, 195.0f);
    // Idling it cools back to the floor.
    Drive(0, 4095, 0);
    Model()->RadiatorDamage = 0;
    Steps(30000);
    EXPECT_EQ(Model()->EngineTemp, 180.0f);
}

TEST_F(ModelStep, WithNoWheelOnTheGroundOnlyDragActs) {
    auto run = [&](i16 throttle, i16 brake, i16 steer) {
        OpenModelCars(1, 1);
        Model()->gear = 3;
        Model()->gr_sel = 2;
        Car()->HandBrakeFlag = 0;
        // The dry mass the step keeps, so the momentum gives this speed.
        Model()->mass = 1336;
        Model()->zv = 6000;
        Model()->fzv = 1336 * 6000;
        Surfaces(4, 4, 4, 4);
        Drive(throttle, brake, steer);
        Step(4);
        // The two skid flags are joined, so a mark from either one shows as non-zero.
        return std::make_tuple(Model()->xv, Model()->zv, Model()->fxa, Model()->TSkidFlag[0] | Model()->TSkidFlag[2]);
    };
    const auto coasting = run(0, 0, 0);
    EXPECT_EQ(std::get<0>(coasting), 0);
    EXPECT_LT(std::get<1>(coasting), 6000);
    EXPECT_EQ(std::get<3>(coasting), 0);
    // The whole tuple is compared: throttle or brake may not change velocity, force or skid marks
    // while the wheels are off the ground.
    EXPECT_EQ(run(4095, 0, 0), coasting);
    EXPECT_EQ(run(0, 4095, 0), coasting);
    EXPECT_EQ(std::get<0>(run(0, 0, 2000)), 0);
    // On the road the same car slows harder under the brake.
    OpenModelCars(1, 1);
    // The same start as in run, but without the call to Surfaces, so the wheels stay on the road.
    Model()->mass = 1336;
    Model()->zv = 6000;
    Model()->fzv = 1336 * 6000;
    Car()->HandBrakeFlag = 0;
    Drive(0, 4095, 0);
    Step(4);
    EXPECT_LT(Model()->zv, std::get<1>(coasting));
}

TEST_F(ModelStep, WornFrontTyresHalveTheFrontGrip) {
    GameConfig.TyreWear = 1;
    NoTrackFile();
    editSetup = [](CarSetup *s, u16) { memset(s->TGrade, 0, 4); };
    struct Case {
        // Grip falls by one for every 20 of wear and stops at half: 50000 costs 2500 and leaves
        // 7500, while 400000 gives the same 5000 as 100000.
        i32 worn, grip;
    } cases[] = {{0, 10000}, {50000, 7500}, {100000, 5000}, {400000, 5000}};
    for (const Case &c : cases) {
        OpenModelCars(1, 1);
        Model()->TWorn[0] = c.worn;
        Drive(0, 4095, 0);
        Step(4);
        EXPECT_EQ(Model()->FGrip, c.grip) << c.worn;
        EXPECT_EQ(Model()->RGrip, 10000);
    }
}

TEST_F(ModelStep, AJumpStartIsPenalisedOnceAndTheSwitchHoldsTheCar) {
    for (u8 noPenalty : {0, 1}) {
        GameConfig.NoPenaltyForJumpStarts[0] = noPenalty;
        OpenModelCars(1, 1);
        RaceStarted = 0;
        PendingPenaltyTimer[Car()->CarIndex] = 0;
        CarModel *m = Model();
        m->gear = 1;
        m->zv = 2000;
        m->fzv = m->mass * 2000;
        Car()->HandBrakeFlag = 0;
        Drive(4095, 0, 0);
        Step(4);
        // The second step would show a penalty given twice: the timers must still read as they do
        // after a single one.
        Step(4);
        if (noPenalty) {
            EXPECT_EQ(Car()->HandBrakeFlag, 1);
            EXPECT_EQ(Car()->PenaltyBits, 0);
            EXPECT_EQ(PendingPenaltyTimer[Car()->CarIndex], 0);
        } else {
            EXPECT_EQ(Car()->PenaltyBits, 1);
            EXPECT_GE(Car()->StopGoServeTime, 1000);
            EXPECT_LE(Car()->StopGoServeTime, 2400);
            EXPECT_EQ(Car()->PitPenaltyTimer, 1000);
            EXPECT_EQ(PendingPenaltyTimer[Car()->CarIndex], 1500) << "the penalty's count starts";
        }
        // Put back inside the loop, so the race counts as started again after either case.
        RaceStarted = 1;
    }
    GameConfig.NoPenaltyForJumpStarts[0] = 0;
}

TEST_F(ModelStep, AStandingOverheatedCarWithABadRadiatorIsWarned) {
    GameConfig.RFlagEngineTemperature = GameConfig.RFlagDamageRadiator = 1;
    // Both conditions are needed. The radiator must be above 3000, so 3001 warns and 3000 does
    // not, and at 189 degrees even the worse radiator stays quiet.
    struct Case {
        float temperature;
        i32 radiator;
        bool shown;
    } cases[] = {{195.0f, 3001, true}, {189.0f, 3001, false}, {195.0f, 3000, false}};
    for (const Case &k : cases) {
        OpenModelCars(1, 1);
        memset(MessageSlots, 0, sizeof MessageSlots);
        Model()->EngineTemp = k.temperature;
        Model()->RadiatorDamage = k.radiator;
        Drive(0, 4095, 0);
        Step(4);
        EXPECT_EQ(MessageSlots[0].TimeLeft != 0, k.shown) << k.temperature << " " << k.radiator;
    }
}

} // namespace
