// The front end's lines as a player clicks them: the game from its title
// slides, driven by a key and mouse script that clicks every line whose item
// acts on a click (the realism switches, the players' set-up and names, the
// gearbox, the renderer and its optimisation, the race's laps), types names,
// and leaves; the settings the game saved show each change.
#include <cstring>
#include <string>
#include <vector>
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_main.h"
#include "platform/host/headless/headless.h"
#include "tests/game/shell/game_fixture.h"

namespace {

// The generated menu's screen: tabs at their points, each tab's lines in a
// column from (200, 140), 14 pixels apart (a line in a taller font adds its
// own height).
constexpr i32 COLUMN_X = 210, FIRST_ROW_Y = 145, ROW = 14;
constexpr i32 RACE_TAB[2] = {221, 71}, GAME_TAB[2] = {365, 71}, REALISM_TAB[2] = {508, 71},
              WORKSHOP_TAB[2] = {224, 103}, DISPLAY_TAB[2] = {508, 103};
constexpr u8 SC_ESCAPE = 1, SC_BACKSPACE = 14, SC_ENTER = 28, SC_Y = 21;

struct ScriptWriter {
    std::string text;
    u32 ms = 1000;
    i32 x = 320, y = 240;  // the pointer starts in the middle of the screen
    void Line(const std::string &event) { text += std::to_string(ms) + " " + event + "\n"; }
    void Key(u8 scan) {
        Line("key " + std::to_string(scan));
        ms += 50;
        Line("up " + std::to_string(scan));
        ms += 100;
    }
    void Click(i32 toX, i32 toY) {
        Line("mouse " + std::to_string(toX - x) + " " + std::to_string(toY - y) + " 0");
        ms += 40;
        Line("mouse 0 0 1");
        ms += 80;
        Line("mouse 0 0 0");
        ms += 200;
        x = toX, y = toY;
    }
    void Tab(const i32 *tab) { Click(tab[0], tab[1]); }
    void Row(i32 row, i32 extra = 0) { Click(COLUMN_X, FIRST_ROW_Y + row * ROW + extra); }
    // A name line clicked, its old text rubbed out and the new one typed.
    void Name(i32 row, i32 extra, const std::vector<u8> &scans) {
        Row(row, extra);
        for (i32 k = 0; k < 32; ++k) Key(SC_BACKSPACE);
        for (u8 scan : scans) Key(scan);
        Key(SC_ENTER);
    }
};

using MenuClicksTest = GameTest;

TEST_F(MenuClicksTest, EveryLineThatActsOnAClickChangesTheSavedSettings) {
    const GameConfigRecord before = SavedConfig();
    ASSERT_EQ(before.Players, 1);
    ScriptWriter w;
    for (i32 k = 0; k < 3; ++k) {
        w.Key(SC_ESCAPE);
        w.ms += 900;
    }
    // Realism: each switch in its row, all damage last among the damage rows.
    w.Tab(REALISM_TAB);
    for (i32 row = 0; row <= 12; ++row) w.Row(row);
    // Game: two players, the second player's set-up, the cars swapped, and
    // three names typed (the name line's font is 7 pixels taller).
    w.Tab(GAME_TAB);
    w.Click(304, 145);  // the players' second button
    w.Row(2);
    w.Row(3);
    w.Name(4, 0, {16, 18, 49});      // "qen"
    w.Name(5, 7, {30, 49, 49});      // "ann"
    w.Name(6, 7, {48, 18, 49});      // "ben"
    // Workshop: the second player's gearbox, then the first player's.
    w.Tab(WORKSHOP_TAB);
    w.Row(9);
    w.Row(0);
    w.Row(9);
    w.Tab(DISPLAY_TAB);
    w.Row(2);
    w.Row(4);
    w.Tab(RACE_TAB);
    w.Row(5);
    w.ms += 500;
    w.Key(SC_ESCAPE);
    w.ms += 300;
    w.Key(SC_Y);

    std::vector<HeadlessScriptEvent> events;
    ASSERT_EQ(HeadlessParseScript(w.text, &events, nullptr), 0u);
    HeadlessScriptInput(events);
    ResetFrontEndState();
    ForgetFrontEndRun();
    OpenGame();
    HeadlessSetActive(true);
    u32 races = 0;
    while (RunFrontEnd() == 1) ++races;
    SaveConfigOnExit();
    CloseGame();
    EXPECT_EQ(races, 0u);

    const GameConfigRecord after = SavedConfig();
    struct Flipped {
        const char *line;
        i32 (*read)(const GameConfigRecord &);
    };
    for (const Flipped &f : {Flipped{"gravel traps", [](const GameConfigRecord &c) -> i32 { return c.GravelTraps; }},
                             Flipped{"tyre wear", [](const GameConfigRecord &c) -> i32 { return c.TyreWear; }},
                             Flipped{"wheelies", [](const GameConfigRecord &c) -> i32 { return c.RFlagWheelie; }},
                             Flipped{"engine temperature", [](const GameConfigRecord &c) -> i32 { return c.RFlagEngineTemperature; }},
                             Flipped{"lose rear wheel", [](const GameConfigRecord &c) -> i32 { return c.RFlagLoseRearWheel; }},
                             Flipped{"fuel use", [](const GameConfigRecord &c) -> i32 { return c.RFlagFuelConsumption; }},
                             Flipped{"spin off road", [](const GameConfigRecord &c) -> i32 { return c.RFlagSpinOffRoad; }},
                             Flipped{"no penalties", [](const GameConfigRecord &c) -> i32 { return c.NoPenaltyForShortcuts; }},
                             Flipped{"no penalties", [](const GameConfigRecord &c) -> i32 { return c.NoPenaltyForPitLaneSpeeding; }},
                             Flipped{"no penalties", [](const GameConfigRecord &c) -> i32 { return c.NoPenaltyForDangerousDriving; }},
                             Flipped{"own renderer", [](const GameConfigRecord &c) -> i32 { return c.UseQenRender; }}})
        EXPECT_EQ(f.read(after), f.read(before) ? 0 : 1) << f.line;
    EXPECT_EQ(after.NoPenaltyForJumpStarts[0], before.NoPenaltyForShortcuts ? 0 : 1) << "no penalties";
    // The four damage switches were each flipped, then all damage set them
    // all to the opposite of the radiator's.
    const u8 all = before.RFlagDamageRadiator ? 1 : 0;
    EXPECT_EQ(after.RFlagDamageRadiator, all);
    EXPECT_EQ(after.RFlagDamageSteer, all);
    EXPECT_EQ(after.RFlagDamageFaring, all);
    EXPECT_EQ(after.RFlagDamageFatal, all);

    EXPECT_EQ(after.Players, 2);
    EXPECT_EQ(after.PlayerCars[0], before.PlayerCars[1]);
    EXPECT_EQ(after.PlayerCars[1], before.PlayerCars[0]);
    EXPECT_STREQ(after.HumanPlayerName1, "qen");
    EXPECT_STREQ(after.RiderNamesA, "ann");
    EXPECT_STREQ(after.RiderNamesB, "ben");
    EXPECT_EQ(after.ManualGearBox[0], before.ManualGearBox[0] ? 0 : 1);
    EXPECT_EQ(after.ManualGearBox[1], before.ManualGearBox[1] ? 0 : 1);
    EXPECT_EQ(after.OptimisationMode, before.OptimisationMode == 0 ? 5 : before.OptimisationMode - 1);
    // The laps step on round 3, 5, 10, a race's distance.
    const i16 laps[4] = {3, 5, 10, 666};
    i16 next = 3;
    for (u32 k = 0; k + 1 < 4; ++k)
        if (before.Laps == laps[k]) next = laps[k + 1];
    EXPECT_EQ(after.Laps, next);
}

}  // namespace
