// Computer cars' speeds: the field's spread at the start, the target speed
// from damage and the pit lane, the speed, gear and engine speed that follow
// it, and the chase car's target.
#include <gtest/gtest.h>
#include <cstring>
#include "game/race/ai_drive.h"
#include "game/race/ai_speed.h"
#include "game/race/cars.h"
#include "game/race/model_files.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Fixture for computer cars on a straight of 40 sections, where each test sets a car's fields by
// hand and calls one speed routine directly. Miles an hour become speed units through 160900 /
// 3600, about 44.7 units each, with the fraction dropped: 180 mph is 8045.
class AISpeedTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        UseStraight(40);
        ResetAIDrivers();
        InitRandom(42);
        FrameTicks = 2;
        // Flat tables make a speed change independent of the entry used, so tests can name exact
        // results: one slowing update at these settings takes 3000 to 2960.
        for (u32 i = 0; i < ACC_TABLE_ENTRIES; ++i) {
            AccTable[i] = 30;
            DccTable[i] = -40;
        }
    }
    CarControl *Car(i16 n) { return CarTable[n]; }
};

// Each car's top speed is the track's base less a spread that shrinks towards the back of the
// grid. The spread is 357 at difficulty 0, 89 at 2 and 44 at 4; 7 and -1 must give the same as 4.
// At difficulty 2 the last car keeps 89 x 19 / 20 = 84 of it, so it is only 5 below the base.
TEST_F(AISpeedTest, TheGridSpreadsTopSpeedsByDifficultyAndDrawsInOrder) {
    struct Case {
        i16 difficulty;
        i32 firstBelow, lastBelow;
    };
    // The last car of twenty keeps 357 x 19 / 20 = 339 of the spread.
    const Case cases[] = {{0, 357, 18}, {2, 89, 5}, {4, 44, 3}, {7, 44, 3}, {-1, 44, 3}};
    for (const Case &c : cases) {
        MakeCars(20, 0);
        // Seeding again in each case restarts the draw count, which the check of 38 draws below
        // relies on. A draw added, dropped or made conditional in SetAIMaxSpeeds changes that
        // count.
        InitRandom(42);
        GameConfig.Difficulty = c.difficulty;
        // Car number and grid place are made equal, so car 0 is first and car 19 last in the
        // checks below.
        for (i16 i = 0; i < 20; ++i) GameConfig.Positions[i] = i;
        CurrentTrackInformation.CarMaximumSpeed = 180;
        NumRaceLaps = 3;
        SetAIMaxSpeeds();
        const i32 base = 180 * 160900 / 3600;
        EXPECT_EQ(Car(0)->AIMaxSpeed, base - c.firstBelow) << c.difficulty;
        EXPECT_EQ(Car(19)->AIMaxSpeed, base - c.lastBelow) << c.difficulty;
        // One draw for the damage switch, one per car, a lane for 16 of the
        // twenty grid places and a start delay for place 19.
        EXPECT_EQ(RandomIndex(), 38) << c.difficulty;
        EXPECT_EQ(Car(4)->AIStartLane, 0);
        EXPECT_EQ(Car(5)->AIStartLane, CurrentTrackInformation.PoleOnLeft ? 500 : -500);
        EXPECT_TRUE(Car(0)->AIFlags & AIF_START_LANE);
        EXPECT_GE(AISpeed.StartDelay[19], 25u);
        EXPECT_EQ(AISpeed.StartDelay[18], 0u);
    }
}

// With no track maximum the base is 9385, which is 210 mph. The first car loses the full spread of
// 357, leaving 9028, and that prints as 201 mph because the conversion back also drops its
// fraction.
TEST_F(AISpeedTest, AnUnsetTrackMaximumUsesTheDefaultAndDebugPrintsEachCar) {
    MakeCars(2, 0);
    CurrentTrackInformation.CarMaximumSpeed = 0;
    GameConfig.Difficulty = 0;
    GameConfig.Positions[0] = 0;
    GameConfig.Positions[1] = 1;
    GameConfig.Debug = 1;
    // Reading the captured output empties it, so the text checked below comes from SetAIMaxSpeeds
    // alone.
    Shown();
    SetAIMaxSpeeds();
    EXPECT_EQ(Car(0)->AIMaxSpeed, 9385 - 357);
    const std::string text = Shown();
    EXPECT_NE(text.find("Car 0 MaxSpeed 201 mph\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Car 1 MaxSpeed "), std::string::npos) << text;
}

// One wheel off costs nothing; two leave 7/8 of the target, three 3/4 and four half. With damage
// effects off, even four wheels off leave the 8000 unchanged.
TEST_F(AISpeedTest, WheelsOffTheRoadCutTheTargetOnlyWithDamageEffects) {
    MakeCars(1, 0);
    struct Case {
        i32 off;
        u16 effects;
        i32 target;
    };
    const Case cases[] = {{0, 1, 8000}, {1, 1, 8000}, {2, 1, 7000}, {3, 1, 6000},
                          {4, 1, 4000}, {4, 0, 8000}, {2, 0, 8000}};
    for (const Case &c : cases) {
        CarControl *car = Car(0);
        // A factor of one leaves the 8000 unscaled, so any difference in the result comes from the
        // wheels.
        car->AISpeedFactor = AI_SPEED_FACTOR_ONE;
        car->TargetSpeed = 8000;
        for (i32 w = 0; w < 4; ++w) car->wheelsurface[w] = w < c.off ? 1 : 0;
        AISpeed.DamageEffects = c.effects;
        EXPECT_EQ(CalcCarTargetSpeed(0), c.target) << c.off << " " << c.effects;
    }
}

// In the lane a car aims 5 mph under the limit: 60 gives 55 mph, or 2458. Entering the box lowers
// that to 446, about 10 mph, and a pit stop to 0. A car that started in its box gets 4469, about
// 100 mph, until it is in the lane. The 446 is also the floor for very low limits, while a limit
// of 0 means no limit.
TEST_F(AISpeedTest, PitLimitsHoldInTheLaneAndTheBox) {
    MakeCars(1, 0);
    struct Case {
        u32 flags, flags2;
        u16 inLane;
        i16 mph;
        i32 target;
    };
    const Case cases[] = {
        {0, 0, 0, 60, 8000},
        {CF_STARTED_IN_BOX, 0, 0, 60, 4469},
        {CF_STARTED_IN_BOX, 0, 1, 60, 55 * 160900 / 3600},
        {0, CF2_PIT_LANE, 0, 60, 55 * 160900 / 3600},
        {0, CF2_PIT_LANE | CF2_ENTER_BOX, 0, 60, 446},
        {0, CF2_PIT_LANE | CF2_PIT_STOP, 0, 60, 0},
        // A limit of 5 mph would stop the car in the lane for good.
        {0, CF2_PIT_LANE, 0, 5, 446},
        {0, CF2_PIT_LANE, 0, 1, 446},
        {0, CF2_PIT_LANE, 0, 0, 8000},
    };
    for (const Case &c : cases) {
        CarControl *car = Car(0);
        car->AISpeedFactor = AI_SPEED_FACTOR_ONE;
        car->TargetSpeed = 8000;
        car->Flags = c.flags;
        car->Flags2 = c.flags2;
        car->InPitLane = c.inLane;
        CurrentTrackInformation.PitSpeedLimit = c.mph;
        EXPECT_EQ(CalcCarTargetSpeed(0), c.target) << c.flags << " " << c.flags2 << " " << c.mph;
    }
}

// The corner speed is the speed file's, times the car's factor, then at most
// the car's top speed; a fast straight is marked above 4022 after that,
// before the cap of 4424.
TEST_F(AISpeedTest, TheCornerSpeedIsTheTracksAtMostTheCarsTopSpeed) {
    for (u32 i = 0; i < 40; ++i) TrackSections[i].TargetSpeed = 6000;
    ASSERT_EQ(OpenSpeedDataSpline(), 0);
    MakeCars(1, 0);
    CarControl *c = Car(0);
    struct Case {
        const char *what;
        i32 maxSpeed, factor;
        u32 flags;
        i16 speed;
        i32 target;
        bool fast;
    };
    // The factor is 16.16 fixed point, so 0x18000 is 1.5 and turns the file's 6000 into 9000. A
    // top speed of 8000 then cuts it, and one of 9500 does not. In the last case 5000 is above
    // 4022 and marks the fast straight, although the target ends at 4424.
    const Case cases[] = {
        {"below the car's top", 7000, 0x10000, 0, 5900, 6000, true},
        {"at the car's top", 6000, 0x10000, 0, 5900, 6000, true},
        {"just above the car's top", 5999, 0x10000, 0, 5900, 5999, true},
        {"above the car's top", 5000, 0x10000, 0, 4900, 5000, true},
        {"a slow car is on no fast straight", 4000, 0x10000, 0, 3900, 4000, false},
        {"the factor before the top", 8000, 0x18000, 0, 7900, 8000, true},
        {"the factor under the top", 9500, 0x18000, 0, 8900, 9000, true},
        {"4424 after the top", 5000, 0x10000, AIF_CAP_4424, 4900, 4424, true},
    };
    for (const Case &k : cases) {
        c->TrackSection = 20, c->SectionDist = 300, c->Lap = 3;
        c->speed = k.speed;
        c->AIMaxSpeed = k.maxSpeed;
        // Overwriting the flags also clears the fast straight mark left by the previous case;
        // otherwise the slow car could fail on a stale flag.
        c->AIFlags = k.flags;
        AISpeed.SpeedFactor[0] = k.factor;
        CalcAICornerSpeed(0);
        EXPECT_EQ(c->TargetSpeed, k.target) << k.what;
        EXPECT_EQ((c->AIFlags & AIF_FAST_STRAIGHT) != 0, k.fast) << k.what;
    }
    // The checks after the open are all of the EXPECT kind, so a failing case still reaches this
    // close.
    CloseSpeedDataSpline();
}

// A step is cut short at the target. From 5 down to 0, a full step of 40 would end at -35.
TEST_F(AISpeedTest, TheSpeedReachesItsTargetFromEitherSideAndNeverGoesNegative) {
    MakeCars(1, 0);
    CarControl *c = Car(0);
    c->AutoRate = 10000;
    struct Case {
        i16 start;
        i32 target;
    };
    const Case cases[] = {{0, 3000}, {6000, 2000}, {100, 0}, {5, 0}, {0, -500}, {4000, 4000}, {4400, 9000}};
    for (const Case &k : cases) {
        c->speed = k.start;
        c->TargetSpeed = k.target;
        c->OffRoadTimer = 0;
        // Targets are held to 0..8938, the upper end being 200 mph, so -500 settles at 0 and 9000
        // at 8938.
        const i32 want = k.target < 0 ? 0 : (k.target > 8938 ? 8938 : k.target);
        i32 frames = 0;
        // The frame bound ends the loop if the speed sticks or swings round its target; the
        // equality check after it then fails.
        while (c->speed != want && frames < 5000) {
            UpdateAICarSpeed(0);
            EXPECT_GE(c->speed, 0);
            // Never past the target from the side it started on.
            if (k.start <= want) {
                EXPECT_LE(c->speed, want);
            }
            if (k.start >= want) {
                EXPECT_GE(c->speed, want);
            }
            ++frames;
        }
        EXPECT_EQ(c->speed, want) << k.start << " -> " << k.target;
        // One more update shows that the speed rests at its target. For the cases that start
        // there, 4000 to 4000 and 0 to -500, the loop runs no update and this is the only one.
        UpdateAICarSpeed(0);
        EXPECT_EQ(c->speed, want);
        EXPECT_EQ(c->SpeedHistory[0], c->speed);
    }
}

// A wheel off the road halves the limit, here from 4000 to 2000, and starts a timer. After the
// timer has run out the car gains speed again.
TEST_F(AISpeedTest, OffTheRoadTheLimitHalvesAndAirborneWheelsBrake) {
    MakeCars(1, 0);
    CarControl *c = Car(0);
    c->AutoRate = 10000;
    c->speed = 3000;
    c->TargetSpeed = 4000;
    c->wheelsurface[0] = 2;
    UpdateAICarSpeed(0);
    EXPECT_EQ(c->OffRoadTimer, 49);
    EXPECT_EQ(c->speed, 2960);  // limit 2000: slowing, not gaining
    c->wheelsurface[0] = 0;
    for (i32 i = 0; i < 49; ++i) UpdateAICarSpeed(0);
    EXPECT_EQ(c->OffRoadTimer, 0);
    // Well below the target of 4000, so with the timer at 0 the next update must accelerate.
    c->speed = 1000;
    const i16 before = c->speed;
    UpdateAICarSpeed(0);
    EXPECT_GT(c->speed, before);
    c->wheelsurface[2] = 4;  // in the air: deceleration whatever the target
    const i16 flying = c->speed;
    UpdateAICarSpeed(0);
    EXPECT_LT(c->speed, flying);
}

// Runs a car from rest to full speed and back, expecting it to pass up to gear 5 and return to
// gear 0.
TEST_F(AISpeedTest, GearsFollowTheBandsAndTheEngineIdlesAtLowSpeed) {
    MakeCars(1, 0);
    CarControl *c = Car(0);
    c->AutoRate = 10000;
    c->AIGear = 0;
    c->TargetSpeed = 8938;
    c->speed = 0;
    i16 highest = 0;
    for (i32 i = 0; i < 4000; ++i) {
        UpdateAICarSpeed(0);
        const i32 m = c->speed / 44;
        // Speed / 44 is roughly miles an hour, the scale of the bands. The allowance of 44 leaves
        // room for a gear change that comes after the band's end.
        EXPECT_LE(m, AIGearBands[c->AIGear].upper + 44) << i;
        if (c->speed < 1787)
            EXPECT_EQ(c->AIRpm, 8000);
        else
            EXPECT_EQ(c->AIRpm, AIGearBands[c->AIGear].factor * c->speed / 200);
        if (c->AIGear > highest) highest = c->AIGear;
    }
    EXPECT_EQ(highest, 5);
    c->TargetSpeed = 0;
    for (i32 i = 0; i < 4000; ++i) UpdateAICarSpeed(0);
    EXPECT_EQ(c->speed, 0);
    EXPECT_EQ(c->AIGear, 0);
}

// Each lower bound is about 0.61 of its upper one, and the factor falls as the upper bound rises:
// 742 x 74 and 388 x 141 are nearly equal. The results go to AICalcGearBands, so the 87 in
// AIGearBands must survive the call.
TEST_F(AISpeedTest, GearBandsFromTheGearboxMatchTheRatios) {
    CurrentTrackInformation.GearBox = 0;
    CalcAIGearBands();
    const i16 upper[6] = {74, 90, 107, 121, 131, 141};
    const i16 lower[6] = {45, 55, 65, 74, 80, 86};
    for (i32 g = 0; g < 6; ++g) {
        EXPECT_EQ(AICalcGearBands[g].upper, upper[g]) << g;
        EXPECT_EQ(AICalcGearBands[g].lower, lower[g]) << g;
    }
    EXPECT_EQ(AICalcGearBands[0].factor, 742);
    EXPECT_EQ(AICalcGearBands[5].factor, 388);
    // The race keeps its own table.
    EXPECT_EQ(AIGearBands[0].upper, 87);
}

// The mask 0x2 makes car 1 the human. With a wanted speed of 6000, the chase car keeps all of it
// up to 2000 ahead of the human, drops to 3000 at 5000 and stops at 12000.
TEST_F(AISpeedTest, TheChaseCarWaitsForAHumanBehindIt) {
    MakeCars(2, 0x2);
    CarControl *chase = Car(0), *human = Car(1);
    chase->TrackSection = 20;
    chase->speed = human->speed = 3000;
    chase->xp = 0;
    chase->zp = 20 * 1280;
    human->xp = 0;
    struct Case {
        i32 d, speed;
    };
    const Case cases[] = {{900, 6000}, {2000, 6000}, {5000, 3000}, {12000, 0}};
    for (const Case &c : cases) {
        human->zp = chase->zp - c.d;
        human->TrackSection = (i16)(human->zp / 1280);
        // Filled again after each move, so that the occupancy matches the human's new section
        // before the target is asked for.
        FillSectionOccupancy();
        EXPECT_EQ(ChaseTargetSpeed(0, 6000), c.speed) << c.d;
    }
    // A human car ahead keeps the speed; none near stops the chase car.
    human->zp = chase->zp + 2000;
    human->TrackSection = (i16)(human->zp / 1280);
    FillSectionOccupancy();
    EXPECT_EQ(ChaseTargetSpeed(0, 6000), 6000);
    // 20000 behind puts the human at 5600, in section 4, sixteen sections back from the chase car.
    human->zp = chase->zp - 20000;
    human->TrackSection = (i16)(human->zp / 1280);
    FillSectionOccupancy();
    EXPECT_EQ(ChaseTargetSpeed(0, 6000), 0);
}

} // namespace
