// Computer drivers' driving on a straight: steering to a target point in
// each quadrant, the sharp-turn bit, barriers that hold a car and damage a
// crashing one, the stop plan and the pit drive's states.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/ai_drive.h"
#include "game/race/ai_speed.h"
#include "game/race/car_collide.h"
#include "game/race/cars.h"
#include "game/presentation/messages.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/circuit.h"

namespace {

class DriveTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        UseStraight(40);
        ResetAIDrivers();
        InitRandom(5);
        FrameTicks = 2;
        for (u32 s = 0; s < 40; ++s) RoadEdges[s] = RoadEdgeRow{-1500, 1500, -1800, 1800, 0};
        MakeCars(1, 0);
        c = CarTable[0];
        c->TrackSection = 10;
        c->zp = 10 * 1280;
    }
    CarControl *c = nullptr;
};

TEST_F(DriveTest, SteeringTurnsTowardATargetInEachQuadrant) {
    struct Case {
        i32 dx, dz;
    };
    const Case cases[] = {{3000, 3000}, {-3000, 3000}, {3000, -3000}, {-3000, -3000}, {0, 5000}, {5000, 0}};
    for (const Case &k : cases) {
        c->xp = 0;
        c->zp = 10 * 1280;
        c->angleY = 0;
        c->speed = 2000;
        c->TargetPoint[0] = k.dx;
        c->TargetPoint[1] = c->zp + k.dz;
        const u16 wanted = ArcTan2(k.dx, -k.dz);
        for (i32 f = 0; f < 400; ++f) SteerToTarget(0);
        // A turn of under 13 rounds to nothing at 2 ticks a frame.
        const i32 miss = (((i32)wanted - c->angleY) & 0xFFF);
        EXPECT_TRUE(miss < 13 || miss > 4083) << k.dx << "," << k.dz << " heading " << c->angleY;
    }
    // Within 24 of the target the heading is kept.
    c->angleY = 700;
    c->TargetPoint[0] = c->xp + 20;
    c->TargetPoint[1] = c->zp - 23;
    SteerToTarget(0);
    EXPECT_EQ(c->angleY, 700);
}

// Every computer car counts the straight sections ahead every frame: the
// counts worked out once when the track opens are the walk's, on the
// generated circuit and on the 1000-section one with its straight longer than
// 255 sections; counts made for another section table are not read.
TEST_F(DriveTest, TheStraightsWorkedOutOnceCountAsTheWalk) {
    for (i32 m : {CIRCUIT_DATA_SET_M, CIRCUIT_BENCH_M}) {
        UseSections(MakeCircuit(m).sections);
        std::vector<i16> walked;
        for (i32 s = 0; s < NumSections(); ++s) {
            c->TrackSection = (i16)s;
            walked.push_back(CountStraightsAhead(0));
        }
        IndexStraights();
        bool capped = false;
        for (i32 s = 0; s < NumSections(); ++s) {
            c->TrackSection = (i16)s;
            EXPECT_EQ(CountStraightsAhead(0), walked[s]) << m << " " << s;
            capped |= walked[s] == 255;
        }
        EXPECT_EQ(capped, m == CIRCUIT_BENCH_M);
    }
    UseStraight(300);
    c->TrackSection = 7;
    EXPECT_EQ(CountStraightsAhead(0), 255);
    ForgetStraights();
}

// One step turns by the heading's difference held within 182, times the
// frame's ticks x 4 / 100 toward zero; a stopped car keeps its heading.
TEST_F(DriveTest, OneStepTurnsByTheHeldDifferenceScaledByTheFrame) {
    struct Case {
        i32 difference;
        u16 ticks;
        i16 speed;
        i32 turn;
    };
    const Case cases[] = {
        {1024, 4, 2000, 29},   {-1024, 4, 2000, -29}, {182, 2, 2000, 14},   {183, 10, 2000, 72},
        {-183, 10, 2000, -72}, {100, 10, 2000, 40},   {-60, 6, 2000, -14},  {2000, 10, 2000, 72},
        {10, 2, 2000, 0},      {1024, 4, 0, 0},
    };
    c->xp = 0;
    c->zp = 10 * 1280;
    c->TargetPoint[0] = 0;
    c->TargetPoint[1] = c->zp + 5000;
    const i32 ahead = ArcTan2(0, -5000);
    for (const Case &k : cases) {
        FrameTicks = k.ticks;
        c->speed = k.speed;
        c->angleY = (i16)((ahead - k.difference) & 0xFFF);
        SteerToTarget(0);
        EXPECT_EQ(WrapAngleSigned(c->angleY - (ahead - k.difference)), k.turn) << k.difference << " at " << k.ticks;
    }
    FrameTicks = 2;
}

TEST_F(DriveTest, TheSharpTurnBitNeedsBothAngleAndSpeed) {
    struct Case {
        i32 turn;
        i16 speed;
        bool sharp;
    };
    const Case cases[] = {{126, 6258, true}, {125, 6258, false}, {126, 6257, false}, {-400, 7000, true}};
    for (const Case &k : cases) {
        c->Flags2 = 0;
        c->angleY = 0;
        c->speed = k.speed;
        c->xp = 0;
        c->zp = 0;
        // A far point whose heading differs by the turn.
        c->TargetPoint[0] = -(i32)(((i64)1000000 * Sin(k.turn)) >> 16);
        c->TargetPoint[1] = (i32)(((i64)1000000 * Cos(k.turn)) >> 16);
        SteerToTarget(0);
        EXPECT_EQ((c->Flags2 & CF2_SHARP_TURN) != 0, k.sharp) << k.turn << " " << k.speed;
    }
}

TEST_F(DriveTest, BarriersHoldTheCarAndDamageItWhileCrashing) {
    GameConfig.RFlagDamageFatal = 1;
    BuildCarBox(&CarBoxes[0], 400, 1000);
    c->SectionX = -1750;  // past the left barrier's 1800 - 145
    c->SectionDist = 300;
    c->speed = 3000;
    c->SpinTimer = 50;  // crashing
    EXPECT_TRUE(KeepInsideBarriers(0));
    EXPECT_EQ(c->SectionX, -1655);
    EXPECT_EQ(c->PartDamage[2][0], 30);  // front left
    EXPECT_EQ(c->PartDamage[4][0], 30);  // rear left
    EXPECT_EQ(c->PartDamage[0][0], 30);  // front wing
    EXPECT_EQ(c->PartDamage[3][0], 0);
    EXPECT_EQ(c->PartDamage[1][0], 0);
    // Barriers closer than the margins: the middle.
    for (u32 s = 0; s < 40; ++s) RoadEdges[s] = RoadEdgeRow{-100, 100, -100, 100, 0};
    c->SpinTimer = 0;
    c->SectionX = 250;
    EXPECT_TRUE(KeepInsideBarriers(0));
    EXPECT_EQ(c->SectionX, 0);
    EXPECT_FALSE(KeepInsideBarriers(0));
}

TEST_F(DriveTest, TheStopPlanSpreadsStopsOverTheRace) {
    NumRaceLaps = 30;
    PitStrategy(0, 0, 0);
    EXPECT_EQ(c->PitStopsPlanned, 0);
    for (u32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        InitRandom(seed);
        const u32 index = RandomIndex();
        PitStrategy(0, 0, 2);
        SetRandomIndex(index);
        const i32 draw = (i32)Random(5);
        EXPECT_EQ(c->LapsToNextStop, 10 + draw - 2) << seed;
    }
    // A lap counts down; below one a computer car is called in.
    c->LapsToNextStop = 1;
    PitStrategy(0, 2, 0);
    EXPECT_EQ(c->LapsToNextStop, 0);
    EXPECT_FALSE(c->Flags & CF_CALL_IN);
    PitStrategy(0, 2, 0);
    EXPECT_TRUE(c->Flags & CF_CALL_IN);
    // A stop made clears the call and plans the next over the laps left.
    c->Lap = 12;
    PitStrategy(0, 1, 0);
    EXPECT_EQ(c->PitStopsDone, 1);
    EXPECT_FALSE(c->Flags & CF_CALL_IN);
    EXPECT_EQ(c->LapsToNextStop, (30 - 12) / 2);
}

TEST_F(DriveTest, ThePitDriveStatesSetTheirSpeeds) {
    c->PitMode = 2;
    c->speed = 3300;
    UpdateCarPitStop(0);
    EXPECT_EQ(c->speed, 3333);
    c->PitMode = 4;
    c->speed = 1100;
    UpdateCarPitStop(0);
    EXPECT_EQ(c->speed, 1072);
    c->PitMode = 5;
    c->speed = 500;
    UpdateCarPitStop(0);
    EXPECT_EQ(c->speed, 357);
    c->PitMode = 12;
    c->speed = 900;
    UpdateCarPitStop(0);
    EXPECT_EQ(c->speed, 0);
    c->PitMode = 7;
    c->speed = 3250;
    UpdateCarPitStop(0);
    EXPECT_EQ(c->speed, 3333);
    for (u16 idle : {3, 8, 9, 10}) {
        c->PitMode = idle;
        c->speed = 1234;
        UpdateCarPitStop(0);
        EXPECT_EQ(c->speed, 1234) << idle;
    }
}

// A car record may hold a section outside the table (a replay's, a car not
// yet placed): the straights ahead count none, a lateral path keeps the
// target it had and the pit drive's last state keeps the heading, without a
// read past the table's ends.
TEST_F(DriveTest, ASectionOffTheTableIsNeverLookedUp) {
    for (bool indexed : {false, true}) {
        if (indexed) IndexStraights();
        for (i16 section : {(i16)-1, (i16)NumSections(), (i16)999}) {
            c->TrackSection = section;
            EXPECT_EQ(CountStraightsAhead(0), 0) << section;
            c->TargetPoint[0] = 123;
            c->TargetPoint[1] = 456;
            LateralPathTarget(0, 500);
            EXPECT_EQ(c->TargetPoint[0], 123) << section;
            EXPECT_EQ(c->TargetPoint[1], 456) << section;
            c->PitMode = 5;
            c->angleY = 700;
            c->xp = (i32)PitPoints[0].Box[0];
            c->zp = (i32)PitPoints[0].Box[2];
            UpdateCarPitStop(0);
            EXPECT_EQ(c->speed, 0) << section;
            EXPECT_EQ(c->angleY, 700) << section;
        }
        ForgetStraights();
    }
}

// Eight sections before the pit entry a called-in car goes in when its
// team's box is free, and its team mate (car 12) is told; with the mate in
// the lane for its own stop the car is called again instead, shown to both.
// What the players are shown is not race state: the hash leaves it out.
TEST_F(DriveTest, AtThePitEntryACalledCarGoesInOrIsCalledAgain) {
    MakeCars(13, 0);
    c = CarTable[0];
    const i16 entry = PitStartSection;
    PitStartSection = 20;
    struct Case {
        i16 section;
        u32 mateFlags;
        bool goesIn, carShown, mateShown;
    };
    const Case cases[] = {
        {12, 0, true, false, true},
        {12, CF_CALL_IN | CF_STARTED_IN_BOX, false, true, true},
        {13, 0, false, false, false},
        {11, CF_CALL_IN | CF_STARTED_IN_BOX, false, false, false},
    };
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        c->Flags = CF_CALL_IN;
        c->TrackSection = k.section;
        CarTable[12]->Flags = k.mateFlags;
        AIPitCalls(0);
        EXPECT_EQ((c->Flags & CF_STARTED_IN_BOX) != 0, k.goesIn) << k.section << " " << k.mateFlags;
        EXPECT_EQ(MessageIsShowing(0), k.carShown) << k.section << " " << k.mateFlags;
        EXPECT_EQ(MessageIsShowing(12), k.mateShown) << k.section << " " << k.mateFlags;
        for (u16 car : {0, 12}) {
            if (MessageIsShowing(car)) {
                EXPECT_STREQ(MessageSlots[car].Texts[0], GameText(261));
                EXPECT_EQ(MessageSlots[car].Priority, 19);
            }
        }
        const u32 shown = RaceStateHash();
        memset(MessageSlots, 0, sizeof MessageSlots);
        EXPECT_EQ(RaceStateHash(), shown);
    }
    PitStartSection = entry;
}

// The names of the driving states, for the readouts.
TEST(AIStateNames, EightNamesByState) {
    const char *names[] = {"CLEAR",    "TOO BUSY",      "SOME TRAFFIC", "OVERTAKE",
                           "PULL OUT", "WE ARE SLOWER", "KEEP DIST",    "ON THE GRID"};
    for (u16 k = 0; k < AI_STATE_NAMES; ++k) EXPECT_STREQ(AIStateNames[k], names[k]) << k;
}

} // namespace
