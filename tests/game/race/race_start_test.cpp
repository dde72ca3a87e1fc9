// The start sequence, chase and bonus modes and the race fog, with scripted
// cars and a seeded random table.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/config.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"
#include "game/track/temp_objects.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Checks the start sequence, the chase and bonus modes and the fog without running a race loop: a
// test writes the race's globals, calls the update under test and reads the globals back. Time
// moves as the test says, through RaceClock for the start lights and through FrameTicks per
// UpdateBonuses call for the arrows. The random table is seeded afresh for each test, so draws can
// be counted with RandomIndex. BonusTest adds an open car world, a straight and an arrow shape;
// its tests make the cars first, then the arrows, then step the updates.
class RaceStartTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        InitRandom(1234);
        RaceClock = 0;
        RaceStarted = StartGo = 0;
        RacePaused = 0;
        FrameTicks = 2;
        GameConfig.Flags = 0;
        // Stands in for FindStartLights, which sets this count from the track information; tests
        // that skip that call still have five lamps.
        NumStartLightFacets = 5;
    }
    void TearDown() override {
        // The slots are global, so a message left here would be seen by the next test's priority
        // and text checks.
        memset(MessageSlots, 0, sizeof MessageSlots);
        RaceTest::TearDown();
    }
};

TEST_F(RaceStartTest, FiveLampsLightOneByOneHoldThenGo) {
    InitStartSequence();
    // The hold is a random draw from 200 to 299, and go comes at 900 plus the hold. That puts the
    // start between 1100 and 1199, the bounds checked at the end.
    const i32 hold = CurrentStartSequence().StartHold;
    ASSERT_GE(hold, 200);
    ASSERT_LT(hold, 300);
    u8 go = 0;
    RaceClock = 783;
    EXPECT_EQ(StartLightsLit(&go), 4);
    RaceClock = 784;
    EXPECT_EQ(StartLightsLit(&go), 5);
    EXPECT_TRUE(AllStartLightsLit());
    // Steps one tick at a time so that the exact tick of the go is caught. The increment still
    // runs after the update that sets RaceStarted, which leaves RaceClock one past the start.
    for (RaceClock = 784; !RaceStarted; RaceClock += 1) {
        UpdateStartLights();
        if (!RaceStarted) {
            EXPECT_EQ(StartGo, 0u) << RaceClock;
        }
    }
    EXPECT_EQ(RaceStartClock, (u32)(900 + hold));
    EXPECT_EQ(RaceStartClock, RaceClock - 1);
    EXPECT_EQ(StartGo, 1u);
    EXPECT_GE(RaceStartClock, 1100u);
    EXPECT_LE(RaceStartClock, 1199u);
    EXPECT_EQ(StartLightsShown(), 5);
}

TEST_F(RaceStartTest, QuickStartGoesAt200AndStillDrawsTheHold) {
    GameConfig.Flags = GCF_QUICK_START;
    const u16 before = RandomIndex();
    InitStartSequence();
    // A quick start ignores the hold but still takes its draw, so the random numbers that follow
    // are the same with or without the flag.
    EXPECT_EQ(RandomIndex(), (u16)(before + 1));
    RaceClock = 199;
    UpdateStartLights();
    EXPECT_EQ(RaceStarted, 0u);
    RaceClock = 200;
    UpdateStartLights();
    EXPECT_EQ(RaceStarted, 1u);
    EXPECT_EQ(RaceStartClock, 200u);
}

TEST_F(RaceStartTest, TheGridWaitsOnlyInARace) {
    struct Case {
        i16 raceType;
        u32 clock;
        bool over;
    };
    // RaceType 2 alone holds the grid, up to clock 1399; types 0 and 1 are free to move at clock
    // 0.
    for (const Case &k : {Case{0, 0, true}, Case{1, 0, true}, Case{2, 1399, false}, Case{2, 1400, true}}) {
        GameConfig.RaceType = k.raceType;
        RaceClock = k.clock;
        EXPECT_EQ(StartWaitOver(), k.over) << k.raceType << " " << k.clock;
    }
}

TEST_F(RaceStartTest, LampsShowOffThenRedThenGreen) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    RamObject *lamps = CreateRamObject("startli", "owbody");
    ASSERT_NE(lamps, nullptr);
    strcpy(CurrentTrackInformation.StartLightName, "");
    // 0xFFFF marks an unused facet entry, so these eight entries count as five lamps.
    for (u16 k = 0; k < 8; ++k) CurrentTrackInformation.StartLightFacets[k] = k < 5 ? k : 0xFFFF;
    FindStartLights();
    EXPECT_EQ(NumStartLightFacets, 5);
    const u16 handle = CurrentStartSequence().StartLightsHandle;
    ASSERT_NE(handle, 0xFFFF);
    InitStartSequence();
    struct Case {
        u32 clock;
        i16 frame;
    };
    // Frame 0 is off, 1 red and 2 green. The fifth lamp lights at 784, and 1099 is the last tick
    // before the earliest possible go. 1300 lies beyond the latest one, 1199, so the expected
    // frames hold for any hold drawn.
    for (const Case &k : {Case{300, 0}, Case{784, 1}, Case{1099, 1}, Case{1300, 2}}) {
        RaceClock = k.clock;
        UpdateStartLights();
        for (u16 slot = 0; slot < 5; ++slot) EXPECT_EQ(GetRamObjectAnimFrame(nullptr, slot, handle), k.frame) << k.clock;
    }
    EXPECT_EQ(Shown(), "");
}

TEST_F(RaceStartTest, AMissingLampObjectIsReportedAndTheStartStillComes) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    strcpy(CurrentTrackInformation.StartLightName, "gantry");
    CurrentTrackInformation.StartLightFacets[0] = 0xFFFF;
    FindStartLights();
    EXPECT_NE(Shown().find("Could not find start lights object \"gantry\"\n"), std::string::npos);
    EXPECT_EQ(NumStartLightFacets, 0);
    InitStartSequence();
    // One tick past the latest go a drawn hold allows, 900 + 299 = 1199.
    RaceClock = 1200;
    UpdateStartLights();
    EXPECT_EQ(RaceStarted, 1u);
}

TEST_F(RaceStartTest, FogIsChosenFromTheSettingAndTheTrack) {
    UseGeneratedCircuit();
    struct Case {
        u8 fog, haze, qen;
        i16 chance;
        i32 fogEnd, hazeStart;
        u16 fogOn;
        i32 fogging;
        float start, end;
        i32 value;
        u32 colour;
    };
    // Fog 1 forces fog on even at chance 0, while fog 2 leaves it to the track's chance, tested at
    // 0 and 100 so the draw cannot change the outcome. UseQenRender keeps it off in spite of both.
    // With fog 0 and haze on, a HazeStart of 0 gives the default range 4000 to 14000, and 3000
    // takes the track's own range, value and colour.
    const Case cases[] = {
        {2, 0, 0, 0, 20000, 0, 0, 0, 6000.0f, 20000.0f, 200, 0xA0A0B0},
        {1, 0, 0, 0, 20000, 0, 1, 1, 6000.0f, 20000.0f, 200, 0xA0A0B0},
        {2, 0, 0, 100, 20000, 0, 1, 1, 6000.0f, 20000.0f, 200, 0xA0A0B0},
        {1, 0, 1, 100, 20000, 0, 0, 0, 6000.0f, 20000.0f, 200, 0xA0A0B0},
        {0, 1, 0, 0, 0, 0, 0, 0, 4000.0f, 14000.0f, 255, 0xFFFFFF},
        {0, 1, 0, 0, 0, 3000, 0, 1, 3000.0f, 9000.0f, 100, 0x102030},
    };
    for (const Case &k : cases) {
        GameConfig.Fog = k.fog;
        GameConfig.Haze = k.haze;
        GameConfig.UseQenRender = k.qen;
        CurrentTrackInformation.ChanceOfFog = k.chance;
        CurrentTrackInformation.FogEnd = k.fogEnd;
        CurrentTrackInformation.HazeStart = k.hazeStart;
        CurrentTrackInformation.HazeEnd = 9000;
        CurrentTrackInformation.HazeValue = 100;
        const u16 rgb[4] = {0x10, 0x20, 0x30, 0};
        memcpy(CurrentTrackInformation.HazeRGB, rgb, sizeof rgb);
        const u16 before = RandomIndex();
        SetUpFog();
        // One draw is taken in every case, even where the setting alone decides, so the choice of
        // fog does not shift later random numbers.
        EXPECT_EQ(RandomIndex(), (u16)(before + 1));
        EXPECT_EQ(FogOn, k.fogOn) << (int)k.fog << " " << k.chance;
        EXPECT_EQ(Fogging, k.fogging) << (int)k.fog << " " << k.chance;
        EXPECT_EQ(FogStart, k.start);
        EXPECT_EQ(FogEnd, k.end);
        EXPECT_EQ(FogValue, k.value);
        EXPECT_EQ(FogColour, k.colour);
    }
}

TEST_F(RaceStartTest, ACaughtChaseCarFinishesTheCatcherWithAMessage) {
    UseStraight(20);
    // The mask has a bit for each user car: cars 0 and 1 are users and car 2, the chased one, is
    // not. That is why slots 0 and 1 get the message and slot 2 stays empty.
    MakeCars(3, 0b011);
    ChaseTargetCar = 2;
    CarTable[2]->TrackSection = 7;
    // One section behind the target is not a catch; car 1, in the target's own section, is the
    // catcher.
    CarTable[0]->TrackSection = 6;
    CarTable[1]->TrackSection = 7;
    ChaseCatchCheck();
    EXPECT_FALSE(CarTable[0]->Flags & CF_FINISHED);
    EXPECT_TRUE(CarTable[1]->Flags & CF_FINISHED);
    for (u16 user : {0, 1}) {
        EXPECT_STREQ(MessageSlots[user].Text, (std::string(PlayerDisplayName(1)) + " ").c_str());
        EXPECT_EQ(MessageSlots[user].Priority, 20);
    }
    EXPECT_EQ(MessageSlots[2].Priority, 0);
}

class BonusTest : public RaceStartTest {
  protected:
    void SetUp() override {
        RaceStartTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
        UseStraight(40);
        GameConfig.Flags = GCF_BONUS_MODE;
        WriteFile("arrow.obs", "ARROWRED\n3\n0,0,0\n10,0,0\n0,10,0\n1\n3\nNULL\nNULL\n0,1,2\n");
        ASSERT_EQ(ReadRom("arrow.obs"), 0);
        // Drops whatever the set-up printed, since a test below compares the whole console text.
        HeadlessClearConsole();
    }
    // The arrows made, arrow 0 placed; the others kept waiting.
    void PlaceFirst() {
        CreateBonusObjects();
        UpdateBonuses();
        // A countdown this long cannot run out within a test. An arrow that came due would take a
        // random draw and print a line, upsetting the counts.
        for (u16 n = 1; n < BONUS_ARROWS; ++n) BonusArrows[n].Countdown = 1 << 30;
    }
};

TEST_F(BonusTest, TheNearerOfTwoUserCarsCollects) {
    MakeCars(2, 0b11);
    PlaceFirst();
    // A copy, so the cars are placed from the values before the collecting update; the checks
    // after it read BonusArrows[0] itself.
    const BonusArrow a = BonusArrows[0];
    ASSERT_TRUE(a.Flags & BONUS_ACTIVE);
    for (i16 car = 0; car < 2; ++car) {
        CarTable[car]->TrackSection = a.Section;
        // Both cars share the arrow's section and differ in distance alone: car 0 is 50 away along
        // z, car 1 is 60 away along x.
        CarTable[car]->xp = a.x + (car ? 60 : 0);
        CarTable[car]->zp = a.z + (car ? 0 : -50);
    }
    UpdateBonuses();
    EXPECT_FALSE(BonusArrows[0].Flags & BONUS_ACTIVE);
    EXPECT_EQ(BonusArrows[0].Countdown, 1000);
    EXPECT_TRUE(CarTable[0]->Flags2 & CF2_DROPPING_BONUS);
    EXPECT_EQ(CarTable[0]->BonusFlags, BONUS_COLLECTED);
    EXPECT_EQ(CarTable[0]->BonusBlock[3], 8);
    EXPECT_FALSE(CarTable[1]->Flags2 & CF2_DROPPING_BONUS);
    EXPECT_EQ(MessageSlots[0].Priority, 4);
}

TEST_F(BonusTest, AnArrowShowsBlinksHidesAndIsPlacedAgain) {
    MakeCars(1, 0b1);
    // Off every section, the car cannot collect the arrow and cut its countdown short.
    CarTable[0]->TrackSection = -1;
    CreateBonusObjects();
    for (u16 n = 1; n < BONUS_ARROWS; ++n) BonusArrows[n].Countdown = 1 << 30;
    const u16 before = RandomIndex();
    UpdateBonuses();
    EXPECT_EQ(RandomIndex(), (u16)(before + 1));
    // A reference this time, because the loops below wait for UpdateBonuses to change the
    // countdown and the flags.
    const BonusArrow &a = BonusArrows[0];
    const std::string shown = Shown();
    EXPECT_EQ(shown, "SetUpBonus " + std::to_string(a.Section) + "\n");
    RamObject *arrow = AddressRamObject(nullptr, a.Handle);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->Group, a.Section + 1);
    FrameTicks = 10;
    // Shown for 2000 ticks, then blinking by the countdown's bits.
    while (a.Countdown > 1000) {
        UpdateBonuses();
        EXPECT_EQ(arrow->Group, a.Section + 1) << a.Countdown;
    }
    i32 hiddenFrames = 0;
    while (a.Flags & BONUS_ACTIVE) {
        const i32 left = a.Countdown - 10;
        UpdateBonuses();
        if (!(a.Flags & BONUS_ACTIVE)) break;
        // The blink quickens as time runs out: the tested bit flips every 64 ticks, then every 32,
        // then every 16. With 990 left bit 0x40 is set and the arrow sits in group 1000, hidden;
        // with 950 left the bit is clear and it shows.
        const u32 bit = left >= 500 ? 0x40 : left >= 200 ? 0x20 : 0x10;
        EXPECT_EQ(arrow->Group, (left & bit) ? 1000 : a.Section + 1) << left;
        hiddenFrames += arrow->Group == 1000;
    }
    EXPECT_GT(hiddenFrames, 0);
    EXPECT_EQ(arrow->Group, 1000);
    EXPECT_EQ(a.Countdown, 1000);
    // The wait of 1000 lasts 100 updates of 10 ticks: after 99 of them 10 ticks remain, and the
    // next one places the arrow again.
    for (i32 k = 0; k < 99; ++k) UpdateBonuses();
    EXPECT_FALSE(a.Flags & BONUS_ACTIVE);
    UpdateBonuses();
    EXPECT_TRUE(a.Flags & BONUS_ACTIVE);
    EXPECT_EQ(BonusArrowsPlaced, 2u);
}

TEST_F(BonusTest, TheArrowTurnsAboutATurnASecond) {
    MakeCars(1, 0b1);
    FrameTicks = 6;
    PlaceFirst();
    for (i32 k = 0; k < 9; ++k) UpdateBonuses();
    // Ten updates of 6 ticks at 41 a tick make 2460; the update inside PlaceFirst is the tenth and
    // already turns the arrow.
    EXPECT_EQ(BonusArrows[0].Spin, 10 * 6 * 41);
    u16 ax = 0, ay = 0, az = 0;
    ASSERT_EQ(GetRamObjectAngles(nullptr, &ax, &ay, &az, BonusArrows[0].Handle), 0);
    EXPECT_EQ(ay, 10 * 6 * 41);
}

TEST_F(BonusTest, ACollectorDropsEightObjectsWhileItMoves) {
    MakeCars(1, 0b1);
    PlaceFirst();
    CarControl *c = CarTable[0];
    c->TrackSection = BonusArrows[0].Section;
    c->xp = BonusArrows[0].x;
    c->zp = BonusArrows[0].z;
    UpdateBonuses();
    ASSERT_TRUE(c->Flags2 & CF2_DROPPING_BONUS);
    c->TrackSection = -1;
    c->speed = 44;
    for (i32 k = 0; k < 100; ++k) UpdateBonuses();
    EXPECT_EQ(c->BonusBlock[3], 8) << "no drop at speed 44";
    c->speed = 45;
    FrameTicks = 10;
    i32 frames = 0;
    // The frame limit ends the loop if the dropping never finishes, so the test fails instead of
    // hanging.
    while ((c->Flags2 & CF2_DROPPING_BONUS) && frames < 1000) {
        UpdateBonuses();
        ++frames;
    }
    EXPECT_EQ(c->BonusBlock[3], 0);
    // Each of the eight drops takes three frames of 10 ticks, 24 frames in all.
    EXPECT_EQ(frames, 8 * 3);
    EXPECT_TRUE(c->BonusFlags & BONUS_DROPPED);
    // No small objects were loaded: every drop is reported and refused.
    const std::string shown = Shown();
    size_t drops = 0;
    // The search resumes one character past the last match; without that step it would find the
    // same report for ever.
    for (size_t at = 0; (at = shown.find("No Temporary Small Objects for collisions\n", at)) != std::string::npos; ++at)
        ++drops;
    // A refused drop still uses up one of the eight, so the car stops dropping even when no object
    // can be made.
    EXPECT_EQ(drops, 8u);
}

TEST_F(BonusTest, AnArrowWithoutItsObjectKeepsItsTimesAndDraws) {
    MakeCars(1, 0b1);
    CreateBonusObjects();
    BonusArrows[0].Handle = 0xFFFF;
    for (u16 n = 1; n < BONUS_ARROWS; ++n) BonusArrows[n].Countdown = 1 << 30;
    const u16 index = RandomIndex();
    FrameTicks = 10;
    // The first update places the arrow and takes the single draw. The other 300 run through its
    // 3000 active ticks, and the last of them starts the wait of 1000.
    for (i32 k = 0; k < 301; ++k) UpdateBonuses();
    EXPECT_EQ(RandomIndex(), (u16)(index + 1));
    EXPECT_EQ(BonusArrows[0].Countdown, 1000);
}

} // namespace
