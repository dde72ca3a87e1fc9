// Command-line switches into the event's set-up: every letter, values out of
// range left alone, numbers that saturate, and the grid kept a permutation.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "game/race/car_setup.h"
#include "game/race/ai_speed.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Feeds single switch strings to ParseCommandSwitches and reads back the GameConfig fields and
// race globals they change. Every table case starts from the values Fresh writes, so a refused
// switch shows as the starting value still standing. After each of them the starting grid must
// still hold each slot once. The car list switch is tested apart, because one string there sets
// several fields and successive calls build on each other.
class SwitchTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        Fresh();
    }
    // The set-up each case starts from.
    void Fresh() {
        // A refused switch can only be told from an accepted one if these values differ from what
        // the switch asks for, so check the table before changing them. Damage, Difficulty and the
        // screen sizes are not set here and carry over between cases.
        GameConfig.Vehicles = 8;
        GameConfig.Laps = 3;
        GameConfig.Weather = 0;
        GameConfig.Players = 1;
        GameConfig.ColourDepth = 1;
        GameConfig.Track = 0;
        HandlingSwitch = 0;
        GameConfig.RaceType = 2;
        GameConfig.PlayerCars[8] = 5;
        // All 32 entries are filled, not just the 8 in use, so the /p8 case can read Positions[8]
        // and find 8 there.
        for (i16 k = 0; k < 32; ++k) GameConfig.Positions[k] = k;
        DemoMode = 0;
        AICornerFactor = 0;
        WeatherSetting = 0;
    }
    void TearDown() override {
        DemoMode = 0;
        HandlingSwitch = 0;
        RaceTest::TearDown();
    }
};

bool GridIsPermutation(i16 vehicles) {
    // Sorting a copy leaves the grid as it was. A repeated slot leaves a gap: 0, 2, 2 fails at
    // index 1.
    std::vector<i16> slots(GameConfig.Positions, GameConfig.Positions + vehicles);
    std::sort(slots.begin(), slots.end());
    for (i16 k = 0; k < vehicles; ++k)
        if (slots[k] != k) return false;
    return true;
}

TEST_F(SwitchTest, EachLetterSetsItsField) {
    struct Case {
        const char *arg;
        std::function<i32()> field;
        i32 expected;
    };
    // Some cases pack two fields into one number: /w3 gives 13 for Weather 1 and WeatherSetting 3,
    // and /p3 gives 300 because slots 0 and 3 swapped. /s takes a percentage into 16.16 fixed
    // point: 150 * 65536 / 100 is 98304. With 40000 the product passes 32 bits before the
    // division. /c3 pulls PlayerCars[8] from 5 down to 2, the last of three cars. /h9 is not
    // ignored: it gives 320 by 200 straight after /h3 gave 1024 by 768.
    const Case cases[] = {
        {"/L12", [] { return GameConfig.Laps; }, 12},
        {"/D3", [] { return GameConfig.Damage; }, 3},
        {"/P2", [] { return GameConfig.Players; }, 2},
        {"/P3", [] { return GameConfig.Players; }, 1},
        {"/X800", [] { return GameConfig.ScreenWidth * 10000 + GameConfig.WindowWidth; }, 8000800},
        {"/Y600", [] { return GameConfig.ScreenHeight * 10000 + GameConfig.WindowHeight; }, 6000600},
        {"/c4", [] { return GameConfig.Vehicles * 100 + NumCars; }, 404},
        {"/c25", [] { return GameConfig.Vehicles; }, 8},
        {"/c0", [] { return GameConfig.Vehicles; }, 8},
        {"/c3", [] { return GameConfig.PlayerCars[8]; }, 2},
        {"/d2", [] { return GameConfig.ColourDepth; }, 2},
        {"/d3", [] { return GameConfig.ColourDepth; }, 1},
        {"/h3", [] { return GameConfig.ScreenWidth * 10000 + GameConfig.WindowHeight; }, 10240768},
        {"/h9", [] { return GameConfig.ScreenWidth * 10000 + GameConfig.WindowHeight; }, 3200200},
        {"/m2", [] { return GameConfig.Difficulty; }, 2},
        {"/t16", [] { return GameConfig.Track; }, 16},
        {"/t17", [] { return GameConfig.Track; }, 0},
        {"/t-1", [] { return GameConfig.Track; }, 0},
        {"/w3", [] { return GameConfig.Weather * 10 + WeatherSetting; }, 13},
        {"/w5", [] { return GameConfig.Weather * 10 + WeatherSetting; }, 0},
        {"/xd", [] { return DemoMode * 10 + GameConfig.RaceType; }, 12},
        {"/xp", [] { return GameConfig.RaceType; }, 0},
        {"/xq", [] { return GameConfig.RaceType; }, 1},
        {"/xr", [] { return GameConfig.RaceType; }, 2},
        {"/S1", [] { return HandlingSwitch; }, 1},
        {"/s150", [] { return AICornerFactor; }, 98304},
        {"/s99999999999", [] { return AICornerFactor; }, 0x7FFFFFFF},
        {"/s-99999999999", [] { return AICornerFactor; }, -0x7FFFFFFF - 1},
        {"/s40000", [] { return AICornerFactor; }, 26214400},
        {"/L99999999999", [] { return GameConfig.Laps; }, 0x7FFF},
        {"/p3", [] { return GameConfig.Positions[0] * 100 + GameConfig.Positions[3]; }, 300},
        {"/p8", [] { return GameConfig.Positions[0] * 100 + GameConfig.Positions[8]; }, 8},
        {"/p-1", [] { return GameConfig.Positions[0]; }, 0},
        {"/p99999999999", [] { return GameConfig.Positions[0]; }, 0},
        {"L12", [] { return GameConfig.Laps; }, 3},
        {"/a12", [] { return GameConfig.Laps; }, 3},
        {"/B12", [] { return GameConfig.Laps; }, 3},
    };
    for (const Case &c : cases) {
        Fresh();
        ParseCommandSwitches(c.arg, &GameConfig, 1);
        EXPECT_EQ(c.field(), c.expected) << c.arg;
        // Checked for every switch, since changing the number of vehicles or the player's slot
        // could leave a repeated or missing place.
        EXPECT_TRUE(GridIsPermutation(GameConfig.Vehicles)) << c.arg;
    }
}

TEST_F(SwitchTest, TheCarListSetsTheCarsTheKindAndTheGrid) {
    ParseCommandSwitches("/Cabc", &GameConfig, 1);
    EXPECT_EQ(GameConfig.Vehicles, 3);
    EXPECT_EQ(GameConfig.ModelTypes[2], 2);
    EXPECT_EQ(GameConfig.PlayerCars[8], 0);
    EXPECT_EQ(GameConfig.RaceType, 2);
    EXPECT_TRUE(GridIsPermutation(3));
    // One car gives race type 0, so the next call's 2 must come from its own two-car list and not
    // from the starting value.
    ParseCommandSwitches("/Ca", &GameConfig, 1);
    EXPECT_EQ(GameConfig.RaceType, 0);
    ParseCommandSwitches("/Cab", &GameConfig, 1);
    EXPECT_EQ(GameConfig.RaceType, 2);
    // A list that was read would bring this down to 2.
    GameConfig.Vehicles = 8;
    ParseCommandSwitches("/Cab", &GameConfig, 0);  // without the grid nothing is read
    EXPECT_EQ(GameConfig.Vehicles, 8);
}

} // namespace
