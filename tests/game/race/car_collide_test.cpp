// Cars kept apart and damaged: the box table, distances to a box, the push
// rounds, spins and their decay, part damage and the crash timer.
#include <cstdlib>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/core/trig.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"
#include "game/track/track_load.h"
#include "game/race/ai_drive.h"
#include "game/race/car_attitude.h"
#include "game/race/car_collide.h"
#include "game/race/car_model.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/race_fixture.h"

namespace {

class CollideTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        UseStraight(40);
        ResetAIDrivers();
        InitRandom(7);
        FrameTicks = 2;
        memset(&CarContacts, 0, sizeof CarContacts);
        memset(WheelSmokeTimer, 0, sizeof WheelSmokeTimer);
    }
    void Cars(i16 n, u32 humans = 0) {
        MakeCars(n, humans);
        for (i16 i = 0; i < n; ++i) BuildCarBox(&CarBoxes[i], 400, 1000);
    }
    static void Place(i16 car, i32 x, i32 z, i16 heading, i16 speed) {
        CarControl *c = CarTable[car];
        c->xp = x;
        c->zp = z;
        c->angleY = heading;
        c->speed = speed;
        c->TrackSection = (i16)(z / 1280);
    }
};

TEST_F(CollideTest, TheEdgeTableOfABoxMeetsItsSidesAndEnds) {
    CarBox box;
    BuildCarBox(&box, 400, 1000);
    struct Case {
        u32 k;
        u16 edge, side;
    };
    const Case cases[] = {
        {0, 500, 0},     {32, 500, 2048}, {16, 200, 1024}, {48, 200, 3072},
        // 45 degrees: the width edge is met first, at 200 x sqrt 2.
        {8, 282, 1024},  {24, 282, 1024}, {40, 282, 3072}, {56, 282, 3072},
        // Nearly straight ahead the length edge is met.
        {1, 502, 0},     {63, 502, 0},    {31, 502, 2048},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(box.EdgeDistance[c.k], c.edge) << c.k;
        EXPECT_EQ(box.EdgeSide[c.k], c.side) << c.k;
    }
}

TEST_F(CollideTest, DistanceToABoxByDirectionAndAheadOnly) {
    Cars(1);
    Place(0, 0, 0, 0, 1000);
    struct Case {
        i32 x, z;
        bool aheadOnly;
        bool measured;
        i32 distance;
        u16 side;
    };
    const Case cases[] = {
        // Sectors start 32 before their direction: dead ahead reads sector 63.
        {0, 800, false, true, 298, 0},   {0, -800, false, true, 298, 2048}, {-700, 0, false, true, 500, 1024},
        {700, 0, false, true, 500, 3072}, {0, 800, true, true, 298, 0},     {0, -800, true, false, 0, 0},
        // Far points: no overflow.
        {2000000000, -2000000000, false, true, -1, 0xFFFF},
    };
    for (const Case &c : cases) {
        const i32 p[3] = {c.x, 0, c.z};
        i32 d = 0;
        u16 side = 0;
        EXPECT_EQ(DistanceToCarBox(0, p, &d, &side, c.aheadOnly), c.measured) << c.x << "," << c.z;
        if (!c.measured || c.distance < 0) continue;
        EXPECT_EQ(d, c.distance) << c.x << "," << c.z;
        EXPECT_EQ(side, c.side) << c.x << "," << c.z;
    }
    // Reversing, behind is ahead.
    CarTable[0]->speed = -1000;
    const i32 behind[3] = {0, 0, -800};
    i32 d;
    u16 side;
    EXPECT_TRUE(DistanceToCarBox(0, behind, &d, &side, true));
}

TEST_F(CollideTest, CoincidentCarsSeparate) {
    Cars(2);
    Place(0, 0, 5000, 0, 0);
    Place(1, 0, 5000, 0, 0);
    DoCarCollisions();
    EXPECT_NE(CarTable[0]->xp, CarTable[1]->xp);
    TestAllCarPairs();
    // Sixteen rounds of 10 cannot clear a 400-wide box on one frame; a few frames do.
    for (i32 i = 0; i < 4 && (CarContacts.bits[0] || CarContacts.bits[1]); ++i) DoCarCollisions();
    TestAllCarPairs();
    EXPECT_EQ(CarContacts.bits[0], 0);
    EXPECT_EQ(CarContacts.bits[1], 0);
    // The lower number goes one way, the higher the other.
    EXPECT_LT(CarTable[0]->xp, CarTable[1]->xp);
}

TEST_F(CollideTest, ContactBitsNameThePointsInsideTheBox) {
    Cars(2);
    struct Case {
        i32 x, z;
        i16 heading;
        u8 bits;
    };
    const Case cases[] = {
        {0, 0, 0, 0x7F},
        {0, 450, 0, 0x10 | 0x40 | 0x04 | 0x08},   // b ahead: its rear in a
        {0, -450, 0, 0x10 | 0x20 | 0x01 | 0x02},  // b behind: its front in a
        {0, 700, 0, 0},                           // beyond the 500 of the first test
        {380, 0, 0, 0x01 | 0x04},             // b to the right: its left corners
        {-380, 0, 0, 0x02 | 0x08},            // b to the left: its right corners
        {0, 0, 2048, 0x7F},
        {450, 0, 0, 0},                       // side by side, apart
        {0, 1200, 0, 0},
    };
    for (const Case &c : cases) {
        Place(0, 0, 5000, 0, 0);
        Place(1, c.x, 5000 + c.z, c.heading, 0);
        TestAllCarPairs();
        EXPECT_EQ(CarContacts.pair[0][1], c.bits) << c.x << "," << c.z;
    }
}

TEST_F(CollideTest, ComputerCarsBelowTheSpeedDifferenceNeverSpin) {
    Cars(2);
    for (i32 i = 0; i < 200; ++i) {
        Place(0, 0, 5000, 0, 3000);
        Place(1, 300, 5300, 0, (i16)(3000 + (i % 2 ? 1339 : -1339)));
        CarTable[0]->SpinTimer = CarTable[1]->SpinTimer = 0;
        SetRandomIndex((u32)i);
        DoCarCollisions();
        EXPECT_EQ(CarTable[0]->SpinTimer, 0);
        EXPECT_EQ(CarTable[1]->SpinTimer, 0);
    }
}

TEST_F(CollideTest, SpinsDecayAsMirrorImages) {
    Cars(2);
    CarTable[0]->SpinRate = 512;
    CarTable[1]->SpinRate = -512;
    CarTable[0]->SpinTimer = CarTable[1]->SpinTimer = 300;
    for (i32 f = 0; f < 200; ++f) {
        CarSpinStep(0);
        CarSpinStep(1);
        ASSERT_EQ(CarTable[0]->SpinRate, -CarTable[1]->SpinRate) << f;
        ASSERT_EQ(CarTable[0]->angleY, (4096 - CarTable[1]->angleY) & 0xFFF) << f;
    }
    // The negative spin lasted as long as the positive one.
    EXPECT_NE(CarTable[1]->angleY, 0);
}

TEST_F(CollideTest, ASideSpinTurnsByItsSide) {
    Cars(1);
    StartSideSpin(0, 1, 300);
    EXPECT_EQ(CarTable[0]->SpinRate, 300);
    EXPECT_EQ(CarTable[0]->KickTimer, 8);
    EXPECT_EQ(CarTable[0]->SpinTimer, 100);
    StartSideSpin(0, 0, 500);  // kicked already
    EXPECT_EQ(CarTable[0]->SpinRate, 300);
    CarTable[0]->KickTimer = 0;
    StartSideSpin(0, 0, 500);
    EXPECT_EQ(CarTable[0]->SpinRate, -500);
}

TEST_F(CollideTest, AKerbStrikeLeavesAComputerCarAlone) {
    Cars(1);
    Place(0, 0, 5000, 0, 4000);
    CarImpact(0, 1, 3, 0, 0);
    EXPECT_EQ(CarTable[0]->SpinTimer, 0);
    EXPECT_EQ(CarTable[0]->SpinRate, 0);
}

TEST_F(CollideTest, DamageNeedsFatalDamageAndPartsHoldAtAHundred) {
    Cars(1);
    GameConfig.RFlagDamageFatal = 0;
    DamageCarParts(0, 50, 50, 50, 50, 50, 50);
    for (u32 p = 0; p < 6; ++p) EXPECT_EQ(CarTable[0]->PartDamage[p][0], 0) << p;
    GameConfig.RFlagDamageFatal = 1;
    DamageCarParts(0, 70, 0, 0, 0, 0, 0);
    DamageCarParts(0, 70, 0, 0, 0, 0, 0);
    DamageCarParts(0, 70, 0, 0, 0, 0, 0);
    EXPECT_EQ(CarTable[0]->PartDamage[2][0], 100);
    EXPECT_EQ(WheelSmokeTimer[0][0], 3 * 170);
}

// A human car driven into a wall box by one corner: the wall takes it back
// and, with fatal damage, the corner's wheel and its end's wing take the
// speed / 100 (at least 1 when slow), every part from 7152 on.
TEST_F(CollideTest, AWallHitDamagesTheHitCornersWheelAndItsEndsWing) {
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
    const i32 z0 = 1280 * 10 + 640;
    // A box of section 10, 100 wide and 250 deep, reaching 50 inside where
    // the corner ends its move.
    auto wall = [&](u16 corner) {
        const i32 cx = corner & 1 ? 200 : -200, cz = z0 + (corner & 2 ? -450 : 450);
        const i32 x0 = cx - 50, x1 = cx + 50;
        const i32 za = corner & 2 ? cz - 250 : cz, zb = corner & 2 ? cz : cz + 250;
        const i32 face[4][2] = {{x0, -200}, {x0, 600}, {x1, 600}, {x1, -200}};
        std::string cdf = "10\n";
        for (i32 z : {za, zb})
            for (const auto &p : face)
                cdf += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(z) + "\n";
        return cdf;
    };
    struct Case {
        const char *what;
        u16 corner;
        i16 speed;
        u8 fatal;
        i16 damage[6];  // front wing, rear wing, wheels front left .. rear right
    };
    const Case cases[] = {
        {"front left", 0, 3000, 1, {30, 0, 30, 0, 0, 0}},
        {"front right", 1, 3000, 1, {30, 0, 0, 30, 0, 0}},
        {"rear left", 2, -3000, 1, {0, 30, 0, 0, 30, 0}},
        {"rear right", 3, -3000, 1, {0, 30, 0, 0, 0, 30}},
        {"slow", 1, 50, 1, {1, 0, 0, 1, 0, 0}},
        {"just below every part", 2, -7151, 1, {0, 71, 0, 0, 71, 0}},
        {"every part", 2, -7152, 1, {71, 71, 71, 71, 71, 71}},
        {"no fatal damage", 0, 3000, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &k : cases) {
        WriteFile("wall.cdf", wall(k.corner));
        TrackCollisionHandle = ReadCollisions("wall.cdf", 0);
        ASSERT_NE(TrackCollisionHandle, 0xFFFF) << k.what;
        Cars(1, 1);
        GameConfig.RFlagDamageFatal = k.fatal;
        CarControl *c = CarTable[0];
        Place(0, 0, z0 - (k.corner & 2 ? -100 : 100), 0, k.speed);
        CarCollisionResponse(0, true);
        c->zp = z0;
        CarCollisionResponse(0, false);
        EXPECT_EQ(c->TrackCollFlag, 1) << k.what;
        // Moved back by twice the 50 it went in.
        EXPECT_EQ(c->zp, z0 + (k.corner & 2 ? 100 : -100)) << k.what;
        for (u32 p = 0; p < 6; ++p) EXPECT_EQ(c->PartDamage[p][0], k.damage[p]) << k.what << " part " << p;
        FreeCollisions(TrackCollisionHandle);
        TrackCollisionHandle = 0xFFFF;
    }
}

TEST_F(CollideTest, ScrapingWingsSaturateAndTheCarRetires) {
    Cars(1);
    GameConfig.RFlagDamageFatal = 1;
    CarControl *c = CarTable[0];
    for (i32 f = 0; f < 5000; ++f) {
        DamageCarParts(0, 0, 0, 0, 0, 90, 90);
        ASSERT_GE(c->PartDamage[0][0], 0) << f;
        ASSERT_GE(c->PartDamage[1][0], 0) << f;
    }
    EXPECT_EQ(c->PartDamage[0][0], 32767);
    EXPECT_TRUE(c->Flags & CF_WING_LOST);
    EXPECT_TRUE(c->Flags & CF_RETIRED);
    EXPECT_TRUE(c->Flags & CF_CRASH_TIMER);
}

TEST_F(CollideTest, TheCrashTimerSwitchesOnlyToARacingHumanAndHoldsAt1100) {
    struct Case {
        u32 humans;
        u16 switches;
    };
    const Case cases[] = {{0, 0}, {0x2, 1}};
    for (const Case &k : cases) {
        Cars(2, k.humans);
        for (i16 i = 0; i < 2; ++i) CarTable[i]->RacePos = (i16)(i + 1);
        AllocCameraControls();
        CameraControls[0]->FollowedCar = 0;
        CameraControls[1]->FollowedCar = 1;
        StartCrashTimer(0);
        for (i32 f = 0; f < 300; ++f) CrashTimerStep(0);
        EXPECT_EQ(CarTable[0]->CrashTimer, 600);
        CrashTimerStep(0);
        EXPECT_TRUE(CarTable[0]->Flags & CF_CRASH_600);
        for (i32 f = 0; f < 600; ++f) CrashTimerStep(0);
        EXPECT_EQ(CarTable[0]->CrashTimer, 1100);
        EXPECT_TRUE(CarTable[0]->Flags & CF_CRASH_1100);
        // The camera on the crashed car moves to the racing human, if any.
        EXPECT_EQ(CameraControls[0]->FollowedCar, k.switches ? 1 : 0) << k.humans;
        EXPECT_EQ(CameraControls[1]->FollowedCar, 1);
        FreeCameraControls();
        EXPECT_EQ(CarCrashTimeOverrun(0), 500);
        CloseCars();
    }
}

TEST_F(CollideTest, SpeedChangeAndTurnRoundWithoutACaller) {
    Cars(1);
    CarControl *c = CarTable[0];
    c->speed = 3000;
    ImpactSpeedChange(0, 64, 1000);
    EXPECT_EQ(c->speed, 1500);
    c->speed = 1200;
    ImpactSpeedChange(0, 64, 1000);
    EXPECT_EQ(c->speed, 1000);
    c->speed = 3000;
    ImpactSpeedChange(0, 130, 1000);
    EXPECT_EQ(c->speed, 3000 * 141 / 128);
    ImpactReversal(0);
    EXPECT_EQ(c->speed, 670);
    EXPECT_EQ(c->SpinTimer, 16);
}

TEST_F(CollideTest, AHumanCarsImpactChangesItsModelsVelocity) {
    Cars(1, 0x1);
    CarControl *c = CarTable[0];
    CarModel *m = CarLinks[0].model;
    ASSERT_NE(m, nullptr);
    m->mass = 10;
    struct Case {
        i16 speed, heading, xv, zv;
        bool reversal;
        i32 factor;
        i16 wantXv, wantZv;
    };
    // Heading 0 points along +z, 1024 along -x: backward is the opposite.
    const Case cases[] = {
        {3000, 0, 100, 2000, false, 64, 50, 1000},       // at speed: scaled by 64/128
        {3000, 0, 100, 2000, false, 140, 110, 2203},     // 141/128 from 2235 up
        {500, 0, 100, 2000, false, 64, 0, -2200},        // too slow: bounced back at (1000 / 44) x 100
        {500, 1024, 100, 2000, false, 64, 2200, 0},      // against a heading along -x
        {3000, 0, 100, 2000, true, 0, -50, -1000},       // turned round at half speed
        {50, 0, 100, 2000, true, 0, 0, -223},            // at rest: bounced back by 223
    };
    for (const Case &k : cases) {
        c->speed = k.speed;
        m->yag = k.heading;
        m->xv = k.xv;
        m->zv = k.zv;
        if (k.reversal)
            ImpactReversal(0);
        else
            ImpactSpeedChange(0, k.factor, 1000);
        EXPECT_NEAR(m->xv, k.wantXv, 1) << k.speed << " " << k.heading;
        EXPECT_NEAR(m->zv, k.wantZv, 1) << k.speed << " " << k.heading;
        EXPECT_EQ(m->fxv, m->mass * m->xv);
        EXPECT_EQ(m->fzv, m->mass * m->zv);
    }
    // The speed word itself changes as a computer car's does.
    c->speed = 3000;
    ImpactSpeedChange(0, 64, 1000);
    EXPECT_EQ(c->speed, 1500);
}

TEST_F(CollideTest, KickAndContactSpinsTurnByTheirSideAndSize) {
    Cars(2, 0x1);
    CarControl *human = CarTable[0], *computer = CarTable[1];
    StartKickSpin(1, -1);
    EXPECT_EQ(computer->SpinRate, -256);
    EXPECT_EQ(computer->KickTimer, 8);
    StartKickSpin(1, 1);  // a kick runs: no second
    EXPECT_EQ(computer->SpinRate, -256);
    StartKickSpin(0, 1);
    EXPECT_EQ(human->SpinRate, 8);
    // Contact spins: 0x6 one way, 0x9 the other, only above 1787.
    computer->KickTimer = 0;
    computer->SpinRate = 0;
    computer->SpinTimer = 0;
    computer->speed = 1787;
    StartContactSpin(1, 0x6);
    EXPECT_EQ(computer->SpinTimer, 0);
    for (u16 bits : {0x2, 0x4, 0x1, 0x8}) {
        computer->SpinRate = computer->SpinTimer = 0;
        computer->RollFlags = 0;
        computer->Flags &= ~CF_OUT_OF_CONTROL;
        computer->speed = 30000;
        StartContactSpin(1, bits);
        const i32 sign = (bits & 0x6) ? 1 : -1;
        EXPECT_EQ(computer->SpinRate > 0 ? 1 : -1, sign) << bits;
        EXPECT_LE(std::abs(computer->SpinRate), 1024);
        EXPECT_LE(computer->SpinTimer, 300);
        // Size and length come from one draw.
        EXPECT_EQ(std::abs(computer->SpinRate) * 300 / 1024 / 2, computer->SpinTimer / 2) << bits;
    }
    // Already spinning: left alone.
    const i16 rate = computer->SpinRate;
    StartContactSpin(1, 0x9);
    EXPECT_EQ(computer->SpinRate, rate);
}

// A roll starts to its side and makes the car crash; a second one is refused
// and reported while the first runs, and leaves it as it was. A roll beyond
// 512 takes the controls away.
TEST_F(CollideTest, ARollStartsOnceToItsSideAndTakesTheControlsPastAQuarterTurn) {
    Cars(2);
    struct Case {
        u16 side;
        i16 amount;
        u16 flag;
        i16 angle;
        bool controlsCut;
    };
    const Case cases[] = {{0, 300, ROLL_LEFT, -300, false}, {1, 300, ROLL_RIGHT, 300, false},
                          {1, 700, ROLL_RIGHT, 700, true},  {0, 700, ROLL_LEFT, -700, true}};
    for (const Case &k : cases) {
        CarControl *c = CarTable[1];
        c->RollFlags = ROLL_CAR_MOVED;
        c->RollAngle = 0;
        Shown();
        ASSERT_EQ(CarStartRoll(1, k.side, k.amount), 0);
        EXPECT_EQ(c->RollFlags, k.flag | ROLL_CAR_MOVED) << k.side << " " << k.amount;
        EXPECT_EQ(c->RollAngle, k.angle);
        EXPECT_TRUE(CarIsCrashing(c));
        EXPECT_EQ(CarStartRoll(1, (u16)!k.side, 100), -1);
        EXPECT_EQ(Shown(), "CarStartRoll() flags already in use " + std::to_string(k.flag | ROLL_CAR_MOVED) + "\n");
        EXPECT_EQ(c->RollFlags, k.flag | ROLL_CAR_MOVED);
        EXPECT_EQ(c->RollAngle, k.angle);
        c->throttle = 4000;
        c->steer = 900;
        CrashControls(1);
        EXPECT_EQ(c->throttle == 0 && c->steer == 0, k.controlsCut) << k.amount;
    }
    EXPECT_EQ(CarStartRoll(MAX_CARS, 0, 100), -1);
    EXPECT_EQ(Shown(), "");
}

} // namespace
