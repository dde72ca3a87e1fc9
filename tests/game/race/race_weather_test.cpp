// The weather: the schedule, the level's drift, the replay path, spray from
// the cars ahead, the views' fog and the forecast texts.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/display2d/window.h"
#include "engine/render3d/viewport.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/replay.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/track/race_world.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Drives the weather through its globals and the state behind CurrentWeather. A test picks
// WeatherSetting and WeatherEnabled first, since InitWeather reads them to set the start level and
// the schedule. UpdateWeather then moves RainLevel, RainFrame and SprayDistance on, and the spray,
// fog and text checks read from those. Some tests cast the const off CurrentWeather to plant a
// schedule position that would otherwise take many steps to reach. The fixture seeds the random
// table, so each run draws the same schedule.
class WeatherTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        InitRandom(77);
        FrameTicks = 2;
        PlayBackActive = 0;
        WeatherEnabled = 1;
        WeatherSetting = 0;
        ClearRaceStateBlocks();
    }
    // The switches are plain globals that outlive a test, so they go back to the dry, enabled
    // state before the base fixture closes down.
    void TearDown() override {
        ClearRaceStateBlocks();
        PlayBackActive = 0;
        WeatherEnabled = 1;
        WeatherSetting = 0;
        RaceTest::TearDown();
    }
    // Frames until the next weather step has run.
    void Steps(i32 n) {
        // One weather step takes 100 ticks, which is 50 calls at the FrameTicks of 2 from SetUp; a
        // test that changes FrameTicks would make this count wrong.
        for (i32 k = 0; k < n; ++k)
            for (i32 t = 0; t < 50; ++t) UpdateWeather();
    }
};

TEST_F(WeatherTest, EachSettingStartsAtItsLevel) {
    struct Case {
        i16 setting;
        u16 enabled, level, variation, heavy, spray;
    };
    // Setting 9 lies past the listed ones and behaves like 4, heavy rain. The last row has steady
    // rain selected but the weather switched off, which must give the same dry start as setting 0.
    const Case cases[] = {{0, 1, 100, 0, 0, 0},   {1, 1, 100, 3, 0, 0},   {2, 1, 400, 5, 0, 1000},
                          {3, 1, 400, 0, 0, 1000}, {4, 1, 500, 0, 1, 1000}, {9, 1, 500, 0, 1, 1000},
                          {3, 0, 100, 0, 0, 0}};
    for (const Case &k : cases) {
        // A wet race before leaves its spray; a dry start clears it.
        SprayDistance = 8192;
        WeatherSetting = k.setting;
        WeatherEnabled = k.enabled;
        const u16 before = RandomIndex();
        InitWeather();
        EXPECT_EQ(RainLevel, k.level) << k.setting;
        EXPECT_EQ(CurrentWeather().RainVariation, k.variation) << k.setting;
        EXPECT_EQ(HeavyRain, k.heavy) << k.setting;
        EXPECT_EQ(SprayDistance, k.spray) << k.setting;
        // Only settings with a variation may draw from the race's random table. A draw by a fixed
        // setting would shift every later draw of the race.
        EXPECT_EQ(RandomIndex() != before, k.variation != 0) << k.setting;
        ClearRaceStateBlocks();
    }
}

TEST_F(WeatherTest, ScheduleChangesWaitTenStepsAndStayInTheirRange) {
    for (u32 seed = 1; seed < 40; ++seed) {
        InitRandom(seed);
        WeatherSetting = 1;
        InitWeather();
        // Word 0 is the start level. Pairs follow from word 1, first the steps to wait and then
        // the next level, until a pair whose level is 0 closes the list.
        const u16 *list = CurrentWeather().WeatherSchedule;
        EXPECT_EQ(list[0], 100);
        u16 level = 100;
        u32 at = 1;
        for (; list[at + 1] != 0; at += 2) {
            ASSERT_LT(at + 1, WEATHER_SCHEDULE_WORDS);
            EXPECT_GE(list[at], 10) << seed;
            EXPECT_LE(list[at + 1], 400) << seed;
            const i32 step = (i32)list[at + 1] - level;
            // Levels move by 100 either way, so 300 may lead to 200 or 400. No change at all is
            // accepted only at 400, the upper limit. The subtraction is signed, so a fall gives
            // -100 and does not wrap.
            EXPECT_TRUE(step == 100 || step == -100 || (step == 0 && level == 400)) << seed << " " << step;
            level = list[at + 1];
        }
        // The index starts at 1 and moves by two, so half its travel is the number of changes: 41
        // at the closing pair means 20, the most allowed.
        EXPECT_LE((at - 1) / 2, 20u);
        ClearRaceStateBlocks();
    }
}

TEST_F(WeatherTest, TheLevelMovesTenAStepAndTheScheduleRepeats) {
    WeatherSetting = 1;
    InitWeather();
    const WeatherState &w = CurrentWeather();
    // Rising from 100 to 400 takes 30 steps of 100 ticks.
    const_cast<WeatherState &>(w).TargetRainLevel = 400;
    // The 60 steps outlast the 30 that the rise needs, so no schedule change can replace the
    // planted target on the way.
    const_cast<WeatherState &>(w).WeatherStepsLeft = 60;
    Steps(1);
    EXPECT_EQ(RainLevel, 110);
    Steps(29);
    EXPECT_EQ(RainLevel, 400);
    EXPECT_EQ(Raining, 1);
    // At the closing pair the schedule starts over at its start level.
    u32 closing = 1;
    while (w.WeatherSchedule[closing + 1] != 0) closing += 2;
    // The index names the next level word to read, here the closing 0. With no steps left, the
    // next step has to read it and so meets the end of the list.
    const_cast<WeatherState &>(w).WeatherScheduleIndex = (u16)(closing + 1);
    const_cast<WeatherState &>(w).WeatherStepsLeft = 0;
    Steps(1);
    EXPECT_EQ(w.TargetRainLevel, w.WeatherSchedule[0]);
    EXPECT_EQ(w.WeatherStepsLeft, w.WeatherSchedule[1]);
    // Words 0 and 1 have just been used as target and wait, so the next level to read is word 2.
    EXPECT_EQ(w.WeatherScheduleIndex, 2);
}

TEST_F(WeatherTest, SteadyRainKeepsItsLevelAndSprayClimbsWhileTheRainFrameRuns) {
    WeatherSetting = 3;
    InitWeather();
    UpdateWeather();
    EXPECT_EQ(Raining, 1);
    EXPECT_EQ(RainFrame, 1);
    EXPECT_EQ(SprayDistance, 1002);
    for (i32 k = 0; k < 2000; ++k) UpdateWeather();
    EXPECT_EQ(RainLevel, 400);
    // The first call above counts too: 2001 calls at two each on the start of 1000 give 5002.
    EXPECT_EQ(SprayDistance, 1000 + 2 * 2001);
    const u16 frame = RainFrame;
    // An argument of 0xFFFF holds the rain frame still and takes the spray down by the two it
    // would have gained, from 5002 to 5000.
    UpdateWeather(0xFFFF);
    EXPECT_EQ(RainFrame, frame);
    EXPECT_EQ(SprayDistance, 1000 + 2 * 2000);
    // Heavy rain: frames 5..8 and spray four a frame.
    ClearRaceStateBlocks();
    WeatherSetting = 4;
    InitWeather();
    for (u16 want : {5, 6, 7, 8, 5}) {
        UpdateWeather();
        EXPECT_EQ(RainFrame, want);
    }
    EXPECT_EQ(SprayDistance, 1020);
}

TEST_F(WeatherTest, AReplayBringsTheLevelAndTheStepOnlyDerivesTheRainFlags) {
    WeatherSetting = 3;
    InitWeather();
    UpdateWeather();
    // A copy, not a reference, because the live state has to be compared with it after the next
    // step.
    const WeatherState before = CurrentWeather();
    PlayBackActive = 1;
    // The rain flag was on at 400; 390 is just below that, so the step has to notice that the rain
    // has stopped while leaving the level itself alone.
    RainLevel = 390;
    UpdateWeather();
    EXPECT_EQ(Raining, 0);
    EXPECT_EQ(RainFrame, 0) << "the stop was seen and cleared";
    EXPECT_EQ(memcmp(&before.WeatherSchedule, &CurrentWeather().WeatherSchedule, sizeof before.WeatherSchedule), 0);
    EXPECT_EQ(CurrentWeather().WeatherClock, before.WeatherClock);
    EXPECT_EQ(RainLevel, 390);
    // The schedule's state lies outside the replay's hash, inside the race's.
    const u32 live = RaceStateHash(false), replay = RaceStateHash(true);
    // Only the clock changes between the two pairs of hashes, so a difference can come from
    // nothing else. Hashing it for a replay would report a mismatch, since the clock stands still
    // during playback.
    const_cast<WeatherState &>(CurrentWeather()).WeatherClock += 1;
    EXPECT_NE(RaceStateHash(false), live);
    EXPECT_EQ(RaceStateHash(true), replay);
}

TEST_F(WeatherTest, SprayComesFromCarsFarEnoughAhead) {
    UseStraight(40);
    MakeCars(2, 0b1);
    SprayDistance = 2000;
    struct Case {
        i16 section;
        i32 dist, lateral;
        i16 speed, spray;
    };
    // With car 0 in section 5, the non-zero results fit 15 less one for each full 1280 ahead and
    // one for each 100 sideways: section 6 gives 14, and 300 to the side makes it 11. Nothing
    // comes from a car 400 or less ahead, 15 sections or more ahead, 1500 to the side, behind, or
    // standing still.
    const Case cases[] = {
        {5, 400, 0, 100, 0},   {5, 401, 0, 100, 15}, {6, 0, 0, 100, 14},   {5, 0, 1500, 100, 0},
        {6, 0, 1499, 100, 0},  {6, 0, 300, 100, 11}, {21, 0, 0, 100, 0},   {20, 0, 0, 100, 0},
        {19, 1279, 0, 100, 1}, {7, 0, 0, 0, 0},      {4, 1000, 0, 100, 0},
    };
    CarTable[0]->TrackSection = 5;
    for (const Case &k : cases) {
        CarTable[1]->TrackSection = k.section;
        CarTable[1]->SectionDist = k.dist;
        CarTable[1]->SectionX = k.lateral;
        CarTable[1]->speed = k.speed;
        EXPECT_EQ(CalcSprayFromCarsAhead(0), k.spray) << k.section << " " << k.dist << " " << k.lateral;
    }
    // Thin spray lowers what the view meets.
    CarTable[1]->TrackSection = 5;
    CarTable[1]->SectionDist = 401;
    CarTable[1]->SectionX = 0;
    CarTable[1]->speed = 100;
    // The same 401 ahead gave 15 with the spray at 2000; at 1000 it gives 10.
    SprayDistance = 1000;
    EXPECT_EQ(CalcSprayFromCarsAhead(0), 10);
}

TEST_F(WeatherTest, TheViewsFogFollowsTheLevelAndTheSprayMovesOneACall) {
    // A failed ASSERT inside a helper leaves only that helper, so the wrapper is needed to end the
    // test itself.
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    const u16 window = OpenWindow(64, 48, 8, 0, 0);
    ASSERT_NE(window, 0xFFFF);
    const u16 port = OpenViewPort(0, 0, 0, 0, 0, 64, 48, 64, 48, 32, 1, 100000, 0, 0, 100, 0, window, 0, 0, 0);
    ASSERT_NE(port, 0xFFFF);
    ASSERT_EQ(SetCurrentViewPort(port), 0);
    UseStraight(40);
    MakeCars(2, 0b1);
    static CameraControl camera;
    memset(&camera, 0, sizeof camera);
    camera.FollowedCar = 0;
    // One section ahead gives a spray of 14, the value that camera.Spray climbs to below and then
    // holds.
    CarTable[1]->TrackSection = 1;
    CarTable[1]->speed = 100;
    SprayDistance = 2000;
    RainLevel = 400;
    BadWeather(&camera);
    EXPECT_EQ(camera.Visibility, 9);
    EXPECT_EQ(camera.Spray, 1);
    ASSERT_EQ(CurrentViewPort->ZoneCount, 1);
    EXPECT_EQ(CurrentViewPort->ZoneDistance[0], -1000);
    EXPECT_EQ(CurrentViewPort->ZoneLevel[0], 14);
    EXPECT_EQ(CurrentViewPort->ZoneKind[0], 7);
    for (i16 want = 2; want <= 14; ++want) {
        BadWeather(&camera);
        EXPECT_EQ(camera.Spray, want);
    }
    BadWeather(&camera);
    EXPECT_EQ(camera.Spray, 14);
    // Between the listed levels the view keeps its visibility.
    struct Case {
        u16 level;
        i16 visibility;
    };
    // The order of the cases matters, because the camera carries its visibility from one to the
    // next: 410 keeps the 9 set at 400, 460 the 11 from 450 and 160 the 1 from 150.
    for (const Case &k : {Case{410, 9}, Case{450, 11}, Case{460, 11}, Case{500, 13}, Case{140, 0}, Case{150, 1},
                          Case{160, 1}, Case{370, 8}}) {
        RainLevel = k.level;
        BadWeather(&camera);
        EXPECT_EQ(camera.Visibility, k.visibility) << k.level;
    }
    CloseViewPort(port);
}

TEST_F(WeatherTest, TheForecastSaysWhatTheWeatherIs) {
    WeatherText text;
    WeatherEnabled = 0;
    InitWeather();
    DescribeWeather(&text);
    EXPECT_STREQ(text.Line[0], "SUNNY ALL DAY");
    EXPECT_STREQ(ShowWeatherForecast(&text, 9, 8), "WEATHER FORECAST\nSUNNY ALL DAY\n");
    // With the weather on the forecast describes it, rain included, even
    // when the race did not start in heavy rain.
    ClearRaceStateBlocks();
    WeatherEnabled = 1;
    WeatherSetting = 3;
    InitWeather();
    DescribeWeather(&text);
    EXPECT_STREQ(text.Line[0], "LIGHT RAIN");
    EXPECT_STREQ(text.Line[2], "NO CHANGE");
    EXPECT_STREQ(ShowWeatherForecast(&text, 9, 8),
                 "WEATHER FORECAST\nCurrent Weather: LIGHT RAIN\nOutlook for next 2 hours: \nNO CHANGE\n");
    ClearRaceStateBlocks();
    WeatherSetting = 1;
    InitWeather();
    WeatherState &w = const_cast<WeatherState &>(CurrentWeather());
    // The level still reads as sunny while the target is far above it, so state and trend have to
    // differ: SUNNY, but GETTING CLOUDIER.
    w.TargetRainLevel = 400;
    w.WeatherStepsLeft = 45;
    UpdateWeather();
    DescribeWeather(&text);
    EXPECT_STREQ(text.Line[0], "SUNNY");
    EXPECT_STREQ(text.Line[1], "GETTING CLOUDIER");
    EXPECT_EQ(std::string(text.Line[2]), "CONTINUING SUNNY, THEN ");
    EXPECT_EQ(strlen(text.Line[2]), 23u);
    // What comes next depends on the schedule drawn, so the text only has to be there.
    EXPECT_NE(text.Line[3][0], 0);
    // A state of 29 characters with its words fits the line.
    RainLevel = 200;
    DescribeWeather(&text);
    EXPECT_STREQ(text.Line[2], "CONTINUING LIGHT CLOUD, THEN ");
}

TEST_F(WeatherTest, StatusWordsFollowTheLevelAndTheTrend) {
    struct Case {
        u16 level;
        i16 change;
        const char *state, *trend;
    };
    // The trend depends on the state as well as the sign: a rise reads GETTING CLOUDIER at 200 but
    // STARTING TO RAIN at 400. The text buffer is shared by all cases, so the last row also proves
    // that a zero change clears the trend left by the row before it.
    const Case cases[] = {
        {100, 10, "SUNNY", "GETTING CLOUDIER"},     {150, -10, "SUNNY", "GETTING SUNNIER"},
        {200, 10, "LIGHT CLOUD", "GETTING CLOUDIER"}, {300, -10, "OVERCAST", "GETTING LIGHTER"},
        {400, 10, "LIGHT RAIN", "STARTING TO RAIN"}, {420, -10, "LIGHT RAIN", "STARTING TO CLEAR"},
        {500, 10, "HEAVY RAIN", "GETTING HEAVIER"},  {460, -10, "HEAVY RAIN", "GETTING LIGHTER"},
        {300, 0, "OVERCAST", ""},
    };
    WeatherText text;
    InitWeather();
    for (const Case &k : cases) {
        RainLevel = k.level;
        const_cast<WeatherState &>(CurrentWeather()).RainChange = k.change;
        WeatherStatusText(&text);
        EXPECT_STREQ(text.Line[0], k.state) << k.level;
        EXPECT_STREQ(text.Line[1], k.trend) << k.level;
    }
}

} // namespace
