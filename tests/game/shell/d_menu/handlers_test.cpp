// The handler families through the table: each slot's message 1 text and its
// activation's effect on the settings and the edited set-up, with the decided
// bounds of choices, sliders, tyres, race laps, names and set-up files.
#include <cctype>
#include <cstdio>
#include <vector>
#include <cstring>
#include <functional>
#include <string>
#include "engine/core/keys.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/shell/game_main.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/front_texts.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/network_game.h"
#include "game/track/track_records.h"
#include "platform/platform.h"
#include "tests/game/shell/d_menu/front_end_fixture.h"

namespace {

// Activates menu handlers by slot number and compares the global settings, the edited set-up and
// the item's text with expected values. Text and Activate reach a handler through the first menu
// item that names its slot. Key, joystick and name entry take several frames: an activation
// installs a frame callback, and Pass then runs it once per call until the entry ends and the
// callback is null. Reports are checked through Shown, which hands over what was printed since it
// was last called, so tests call it once beforehand to drop older output.
struct HandlersTest : FrontEndTest {
    std::string Text(i16 slot) {
        char out[DMENU_OUT_BYTES];
        DCallHandler(&DMenuItems[WithSlot(slot)], 0, DM_TEXT, out);
        return out;
    }
    i16 Activate(i16 slot, i16 param) {
        char out[DMENU_OUT_BYTES];
        return DCallHandler(&DMenuItems[WithSlot(slot)], param, DM_ACTIVATE, out);
    }
    // One pass of the loop for an installed callback.
    void Pass() {
        // The keys are read before the callback runs, so a key queued by the test reaches it in
        // the same pass. The callback is fetched again on each pass because a finished entry
        // removes it.
        WWaitVerticalBlank();
        DReadKeys();
        if (DFrameCallback cb = DGetFrameCallback()) cb();
    }
};

// One row of a table test. The rows share one GameConfig that is not reset between them, so before
// must set whatever the step depends on; name only labels a failure.
struct Step {
    const char *name;
    i16 slot;
    std::function<void()> before;
    i16 param;
    std::function<bool()> after;
    const char *text; // the text after the step, or null
};

TEST_F(HandlersTest, SettingsFamiliesStepAndShowTheirValues) {
    GameConfigRecord &g = GameConfig;
    // Returns a setter for use as a row's before. The value is captured by copy because v is gone
    // once laps returns, while g refers to the global record and stays valid.
    auto laps = [&](i16 v) { return [&g, v] { g.Laps = v; }; };
    auto cars = [&](i16 v) { return [&g, v] { g.Vehicles = v; }; };
    // A positive param picks a choice counted from 1, so laps with param 3 gives 10, the third of
    // 3, 5, 10 and 666. DP_UP and DP_DOWN stop at the ends, while 0 moves on and wraps, as from
    // 666 laps to 3. A value outside the list, such as 7 cars, goes to the end in the direction of
    // the step. Fog stores 1, 0 and 2 for its params 1, 2 and 3; the other numbers tried, 0, -10
    // and 7, cycle it 0, 2, 1, 0.
    std::vector<Step> steps = {
        {"laps 3 down stays", 15, laps(3), DP_DOWN, [&] { return g.Laps == 3; }, "Laps \\B<3\\B>"},
        {"laps 666 up stays", 15, laps(666), DP_UP, [&] { return g.Laps == 666; }, "Laps \\B<RACE DISTANCE\\B>"},
        {"laps 10 up", 15, laps(10), DP_UP, [&] { return g.Laps == 666; }, nullptr},
        {"laps 666 down", 15, laps(666), DP_DOWN, [&] { return g.Laps == 10; }, nullptr},
        {"laps cycle 666", 15, laps(666), 0, [&] { return g.Laps == 3; }, nullptr},
        {"laps cycle 5", 15, laps(5), 3, [&] { return g.Laps == 10 && !(g.Flags & GCF_QUALIFYING); }, nullptr},
        {"cars 4 down", 14, cars(4), DP_DOWN, [&] { return g.Vehicles == 4; }, "Cars \\B<4\\B>"},
        {"cars 16 up", 14, cars(16), DP_UP, [&] { return g.Vehicles == 24; }, nullptr},
        {"cars 24 up", 14, cars(24), DP_UP, [&] { return g.Vehicles == 24; }, nullptr},
        {"cars 7 down", 14, cars(7), DP_DOWN, [&] { return g.Vehicles == 4; }, nullptr},
        {"cars 7 up", 14, cars(7), DP_UP, [&] { return g.Vehicles == 24; }, nullptr},
        {"cars cycle", 14, cars(24), 0, [&] { return g.Vehicles == 4; }, nullptr},
        {"render cars", 96, [&] { g.MaxRenderVehicles = 12; }, DP_UP, [&] { return g.MaxRenderVehicles == 16; }, "Cars drawn \\B<16\\B>"},
        // 0 draws every car: shown as such, the step after 24 and back.
        {"render cars 24 up", 96, [&] { g.MaxRenderVehicles = 24; }, DP_UP, [&] { return g.MaxRenderVehicles == 0; }, "Cars drawn \\B<ALL\\B>"},
        {"render all up stays", 96, [&] { g.MaxRenderVehicles = 0; }, DP_UP, [&] { return g.MaxRenderVehicles == 0; }, nullptr},
        {"render all down", 96, [&] { g.MaxRenderVehicles = 0; }, DP_DOWN, [&] { return g.MaxRenderVehicles == 24; }, "Cars drawn \\B<24\\B>"},
        {"render all cycles", 96, [&] { g.MaxRenderVehicles = 0; }, 0, [&] { return g.MaxRenderVehicles == 4; }, nullptr},
        {"render 7 up", 96, [&] { g.MaxRenderVehicles = 7; }, DP_UP, [&] { return g.MaxRenderVehicles == 0; }, nullptr},
        {"practice type 0", 16, [&] { g.GameType = 0; g.RaceType = 2; }, 0,
         [&] { return g.RaceType == 0 && (g.Flags & GCF_PRACTICE); }, "Practice&"},
        {"practice type 2", 16, [&] { g.GameType = 2; g.Flags = GCF_PRACTICE; }, 0,
         [&] { return g.RaceType == 0 && !(g.Flags & GCF_PRACTICE); }, nullptr},
        {"qualify", 17, [&] { g.Flags = GCF_PRACTICE; }, 0,
         [&] { return g.RaceType == 1 && g.Flags == GCF_QUALIFYING; }, nullptr},
        {"race", 18, [&] { g.Flags = GCF_PRACTICE | GCF_QUALIFYING; }, 0,
         [&] { return g.RaceType == 2 && g.Flags == GCF_QUALIFYING; }, nullptr},
        {"fog 1", 97, [&] { g.Fog = 0; }, 1, [&] { return g.Fog == 1; }, "Fog $On $Off $Track FOG"},
        {"fog 2", 97, [&] { g.Fog = 1; }, 2, [&] { return g.Fog == 0; }, nullptr},
        {"fog 3", 97, [&] { g.Fog = 0; }, 3, [&] { return g.Fog == 2; }, nullptr},
        {"fog cycle 0", 97, [&] { g.Fog = 0; }, 0, [&] { return g.Fog == 2; }, nullptr},
        {"fog cycle 2", 97, [&] { g.Fog = 2; }, -10, [&] { return g.Fog == 1; }, nullptr},
        {"fog cycle 1", 97, [&] { g.Fog = 1; }, 7, [&] { return g.Fog == 0; }, nullptr},
        {"fog bad", 97, [&] { g.Fog = 9; }, DP_KEEP, [&] { return g.Fog == 2; }, nullptr},
        {"optimisation wraps", 2, [&] { g.OptimisationMode = 0; }, 0, [&] { return g.OptimisationMode == 5; },
         "Optimisation FASTEST&"},
        {"optimisation steps down", 2, [&] { g.OptimisationMode = 3; }, 0, [&] { return g.OptimisationMode == 2; }, nullptr},
        {"toggle gravel", 5, [&] { g.GravelTraps = 0; }, 0, [&] { return g.GravelTraps == 1; }, "Gravel traps ON&"},
        {"toggle fuel", 103, [&] { g.RFlagFuelConsumption = 1; }, 0, [&] { return g.RFlagFuelConsumption == 0; },
         "Fuel use OFF&"},
        {"all damage", 30, [&] { g.RFlagDamageRadiator = 0; g.RFlagDamageSteer = 0; }, 0,
         [&] { return g.RFlagDamageRadiator && g.RFlagDamageSteer && g.RFlagDamageFaring && g.RFlagDamageFatal; }, nullptr},
        {"no penalties", 91, [&] { g.NoPenaltyForShortcuts = 0; }, 0,
         [&] { return g.NoPenaltyForShortcuts && g.NoPenaltyForPitLaneSpeeding && g.NoPenaltyForDangerousDriving &&
                      g.NoPenaltyForJumpStarts[0]; }, nullptr},
        {"chase not offered", 3, [&] { g.EnableChaseModeChoice = 0; g.Flags = 0; }, 0, [&] { return g.Flags == 0; }, ""},
        {"chase offered", 3, [&] { g.EnableChaseModeChoice = 1; g.Flags = 0; }, 0,
         [&] { return g.Flags == GCF_CHASE_MODE; }, "Chase mode ON&"},
        {"detail choice 7 keeps", 7, [&] { g.LevelOfDetail = 1; }, 7, [&] { return g.LevelOfDetail == 1; }, nullptr},
        {"detail choice 3", 7, [&] { g.LevelOfDetail = 1; }, 3, [&] { return g.LevelOfDetail == 2; }, "Detail \\B<HIGH\\B>"},
        {"detail bad", 7, [&] { g.LevelOfDetail = 9; }, DP_KEEP, [&] { return true; }, nullptr},
        {"players 3", 73, [&] { g.Players = 3; DHandlers.editedPlayer = DHandlers.shownPlayer = 1; }, DP_KEEP,
         [&] { return g.Players == 2; }, nullptr},
        {"players back to 1", 73, [&] { g.Players = 2; DHandlers.editedPlayer = DHandlers.shownPlayer = 1; g.Flags = GCF_QUALIFYING; }, 0,
         [&] { return g.Players == 1 && DHandlers.editedPlayer == 0 && DHandlers.shownPlayer == 0 && g.Flags == 0; }, nullptr},
        {"players text", 92, [&] { g.Players = 2; }, DP_KEEP, [&] { return true; }, "TWO PLAYERS"},
    };
    for (const Step &s : steps) {
        s.before();
        // The text is asked for only after the step, so it must show the new value and not the one
        // that before stored.
        Activate(s.slot, s.param);
        EXPECT_TRUE(s.after()) << s.name;
        if (s.text) EXPECT_EQ(Text(s.slot), s.text) << s.name;
    }
    // A bad level of detail shows its fixed caption.
    GameConfig.LevelOfDetail = 9;
    // No activation comes first: asking for the text copes with a stored 9 by itself.
    EXPECT_EQ(Text(7), "Detail \\B<Bad Level of Detail\\B>");
    GameConfig.Players = 3;
    // DP_KEEP picks nothing new but still brings the stored value into range, so 3 players become
    // 2.
    Activate(73, DP_KEEP);
    EXPECT_EQ(GameConfig.Players, 2);
}

TEST_F(HandlersTest, EachDifficultyAppliesItsPreset) {
    struct Row {
        i16 laps, vehicles;
        u8 wheelie, fuel, rear, temperature, wear, gravel, noPenalty, spin, damage;
    };
    // The columns follow the fields of Row. EXPERT and ACE hold the same values, so only the
    // stored difficulty and its name tell them apart.
    const Row rows[6] = {{3, 8, 0, 0, 0, 0, 0, 0, 1, 0, 0},  {3, 8, 1, 0, 0, 0, 0, 0, 1, 0, 0},
                         {5, 12, 1, 0, 1, 1, 0, 1, 1, 0, 0}, {10, 12, 1, 1, 1, 1, 1, 1, 0, 1, 0},
                         {666, 24, 1, 1, 1, 1, 1, 1, 0, 1, 1}, {666, 24, 1, 1, 1, 1, 1, 1, 0, 1, 1}};
    const char *names[6] = {"NOVICE", "EASY", "MEDIUM", "HARD", "EXPERT", "ACE"};
    for (i16 d = 0; d < 6; ++d) {
        // Fills the start of the record with a value that no row expects, so a setting there that
        // the preset fails to write shows up as a mismatch instead of passing on an old value.
        memset(&GameConfig, 0xFF, 300);
        GameConfig.Flags = GCF_QUALIFYING;
        // The fill also reached this field or may have, so it gets a valid value before the
        // handler runs.
        GameConfig.Difficulty = 0;
        // Choices count from 1: d = 3 sends 4 and selects HARD.
        Activate(13, (i16)(d + 1));
        const GameConfigRecord &g = GameConfig;
        const Row &r = rows[d];
        EXPECT_EQ(g.Difficulty, d);
        EXPECT_EQ(g.Flags & GCF_QUALIFYING, 0u) << d;
        EXPECT_EQ(g.Laps, r.laps) << d;
        EXPECT_EQ(g.Vehicles, r.vehicles) << d;
        EXPECT_EQ(g.RFlagWheelie, r.wheelie) << d;
        EXPECT_EQ(g.RFlagFuelConsumption, r.fuel) << d;
        EXPECT_EQ(g.RFlagLoseRearWheel, r.rear) << d;
        EXPECT_EQ(g.RFlagEngineTemperature, r.temperature) << d;
        EXPECT_EQ(g.TyreWear, r.wear) << d;
        EXPECT_EQ(g.GravelTraps, r.gravel) << d;
        EXPECT_EQ(g.NoPenaltyForShortcuts, r.noPenalty) << d;
        EXPECT_EQ(g.NoPenaltyForJumpStarts[0], r.noPenalty) << d;
        EXPECT_EQ(g.RFlagSpinOffRoad, r.spin) << d;
        // One column stands for the four damage switches: the sum is 4 for EXPERT and ACE and 0
        // for the other rows.
        EXPECT_EQ(g.RFlagDamageSteer + g.RFlagDamageFaring + g.RFlagDamageFatal + g.RFlagDamageRadiator,
                  4 * r.damage) << d;
        EXPECT_EQ(Text(13), std::string("Difficulty \\B<") + names[d] + "\\B>");
    }
    GameConfig.Difficulty = 7;
    Shown();
    // Asking for the text is what prints the report, so the older output is dropped just before
    // this call.
    EXPECT_EQ(Text(13), "Difficulty \\B<Bad difficulty\\B>");
    EXPECT_EQ(Shown(), "Out of range difficulty = 7\n");
}

TEST_F(HandlersTest, GameTypesStartAChampionshipAndLeavingItRestoresTheTrack) {
    GameConfig.GameType = 0;
    GameConfig.Track = 1;
    GameConfig.Flags = GCF_QUALIFYING;
    // A stale round and score, so that the zeros checked below can only come from the new
    // championship.
    FrontEnd.championship.CurrentRound = 4;
    FrontEnd.championship.TotalScores[3] = 9;
    // Choice 4 is type 3, the championship. Track 1 is selected at this moment, and it is the
    // track that comes back on leaving.
    Activate(12, 4);
    EXPECT_EQ(GameConfig.GameType, 3);
    EXPECT_EQ(GameConfig.RaceType, 2);
    EXPECT_EQ(FrontEnd.championship.CurrentRound, 0);
    EXPECT_EQ(FrontEnd.championship.Flags & 1, 1u);
    EXPECT_EQ(FrontEnd.championship.TotalScores[3], 0);
    EXPECT_EQ(GameConfig.Flags & GCF_QUALIFYING, 0u);
    EXPECT_EQ(Text(12), "Game type \\B<CHAMPIONSHIP\\B>");
    GameConfig.Track = 0; // the championship moved on
    // Choice 2 is type 1. Leaving the championship undoes the move to track 0 and brings back
    // track 1.
    Activate(12, 2);
    EXPECT_EQ(GameConfig.GameType, 1);
    EXPECT_EQ(GameConfig.RaceType, 0);
    EXPECT_EQ(GameConfig.Track, 1);
    // Slot 86 counts its choices from type 2, so its param 1 gives what slot 12 would give for
    // param 3.
    Activate(86, 1); // the upper pair: type 2
    EXPECT_EQ(GameConfig.GameType, 2);
    GameConfig.GameType = 5;
    Shown();
    EXPECT_EQ(Text(12), "Game type \\B<Bad game type\\B>");
    EXPECT_EQ(Shown(), "Out of range gametype = 5\n");
    // StartNewChampionship on its own.
    FrontEnd.championship.CurrentRound = 2;
    GameConfig.Flags = GCF_QUALIFYING;
    StartNewChampionship();
    EXPECT_EQ(FrontEnd.championship.CurrentRound, 0);
    // The qualifying flag was the only one set, so the whole word must be 0.
    EXPECT_EQ(GameConfig.Flags, 0u);
}

TEST_F(HandlersTest, SlidersAndTyresStayInsideTheirChoices) {
    // The handlers edit the record that this pointer refers to, so the checks read their results
    // straight through s.
    CarSetup *s = UpdateActiveCarSetup(0, 0);
    // The rows look at different fields of the set-up, so each brings its own reader in stored.
    struct Slide {
        i16 slot, from, param;
        std::function<i32()> stored;
        i32 expected;
    };
    DHandlers.sliderMouse = 300; // held within 0..99
    // Wings and brake bias store step x 163, steering lock step x 40, and fuel the step itself.
    // Slot 142 shows the brake bias mirrored, as 16384 - step x 163: from step 5, one up gives
    // 16384 - 978 = 15406. Setting from the mouse at 300 is held to step 99, which for a wing is
    // 16137.
    std::vector<Slide> slides = {
        {98, 0, DP_DOWN, [&] { return s->FrntWing; }, 0},
        {98, 99, DP_SLIDER_UP, [&] { return s->FrntWing; }, 99 * 163},
        {98, 10, DP_SLIDER_SET, [&] { return s->FrntWing; }, 99 * 163},
        {99, 40, DP_SLIDER_UP, [&] { return s->RearWing; }, 41 * 163},
        {100, 0, DP_DOWN, [&] { return s->BrkBias; }, 0},
        {100, 98, DP_SLIDER_UP, [&] { return s->BrkBias; }, 99 * 163},
        {142, 0, DP_DOWN, [&] { return s->BrkBias; }, 16384},
        {142, 5, DP_SLIDER_UP, [&] { return s->BrkBias; }, 16384 - 6 * 163},
        {101, 46, DP_SLIDER_UP, [&] { return s->StMax; }, 47 * 40},
        {101, 99, DP_SLIDER_UP, [&] { return s->StMax; }, 99 * 40},
        {102, 0, DP_DOWN, [&] { return s->Fuel; }, 0},
        {102, 50, DP_SLIDER_SET, [&] { return s->Fuel; }, 99},
    };
    for (const Slide &k : slides) {
        // Put the stored value at the step "from" through the handler itself.
        DHandlers.sliderMouse = k.from;
        // Steps in the table lie within 0..99, so this stores exactly the starting step. The mouse
        // then returns to 300 for the rows that set the slider from it.
        Activate(k.slot, DP_SLIDER_SET);
        DHandlers.sliderMouse = 300;
        Activate(k.slot, k.param);
        EXPECT_EQ(k.stored(), k.expected) << k.slot << " from " << k.from;
    }
    // The default steering lock is step 46; wings show their angle and step.
    SetDefaultCarSetup(s);
    s->FrntWing = 10 * 163;
    std::string wing = Text(98);
    // The byte after the slider mark is the step plus one: step 10 gives 11, the number also shown
    // in brackets.
    EXPECT_EQ(wing, std::string("\\B<\\BR") + (char)11 + "\\B> 9 (11) front wing");
    // The mark is six characters long, so index 6 holds the slider byte: the default step 46 plus
    // one.
    EXPECT_EQ(Text(101)[strlen("\\B<\\BR")], (char)47);

    // Four rear tyre grades; a choice beyond them keeps the grade.
    s->TGrade[2] = s->TGrade[3] = 3;
    // The choices run from 1 to 4 for grades 0 to 3. Choice 10 is ignored, and a step up from
    // grade 3 has nowhere to go.
    Activate(43, 10);
    EXPECT_EQ(s->TGrade[2], 3);
    Activate(43, DP_UP);
    EXPECT_EQ(s->TGrade[2], 3);
    // Choice 2 stores grade 1 on both rear tyres; the two tyres of an axle change together.
    Activate(43, 2);
    EXPECT_EQ(s->TGrade[2], 1);
    EXPECT_EQ(s->TGrade[3], 1);
    Activate(42, 4);
    EXPECT_EQ(s->TGrade[0], 3);
    EXPECT_EQ(s->TGrade[1], 3);
    EXPECT_EQ(Text(42), "^Front tyres $$$$ WET");
    // A stored grade outside them shows as the nearest.
    s->TGrade[0] = 9;
    EXPECT_EQ(Text(42), "^Front tyres $$$$ WET");
    // Gears: the top speed of the gear at its alternate step, and its ratio.
    s->GearAlternate[0] = 0;
    std::string gear = Text(34);
    // rfind with position 0 tests only the start of the text, since the speed and ratio that
    // follow depend on the gearing.
    EXPECT_EQ(gear.rfind("Gear 1 \\B<", 0), 0u) << gear;
    EXPECT_NE(gear.find("MPH"), std::string::npos) << gear;
    Activate(34, DP_UP);
    EXPECT_EQ(s->GearAlternate[0], 1);
    // A step far outside the table is pulled back to the last one, 9, and not counted up to 41.
    s->GearAlternate[1] = 40;
    Activate(35, DP_UP);
    EXPECT_EQ(s->GearAlternate[1], 9);
}

TEST_F(HandlersTest, RaceLapsOfARaceDistanceAreTheRacesOwn) {
    GameConfig.Laps = 666;
    CurrentTrackInformation.LapLengthInMetres = 2000;
    // 50 laps of 2000 metres make 100 kilometres; the stored 666 stands for a race distance and is
    // not itself a lap count.
    EXPECT_EQ(GetNumberOfRaceLaps(), 50);
    EXPECT_EQ(Text(84), "Laps in the race 50&");
    CurrentTrackInformation.LapLengthInMetres = 0;
    GameConfig.Track = 1;
    Shown();
    // A lap length of 0 gives nothing to divide a distance by, so track 1 answers 88 laps and
    // prints a report that names the track.
    EXPECT_EQ(GetNumberOfRaceLaps(), 88);
    EXPECT_EQ(Shown(), "GetNumberOfRaceLaps : Track 1 LapLengthInMetres is 0\n");
    GameConfig.Laps = 5;
    // The lap length is still 0 here: an ordinary lap count is returned as it is.
    EXPECT_EQ(GetNumberOfRaceLaps(), 5);
}

TEST_F(HandlersTest, ControllerPresetsLoadEachPlayersBindings) {
    // Choice 4 is preset 3. The handler stores the preset's number and also copies its whole
    // binding table to the player.
    Activate(9, 4);
    EXPECT_EQ(GameConfig.Controls[0], 3);
    EXPECT_EQ(memcmp(GameConfig.UserControls1, ControlSets[3], sizeof GameConfig.UserControls1), 0);
    Activate(10, 3);
    EXPECT_EQ(GameConfig.Controls[1], 2);
    EXPECT_EQ(memcmp(GameConfig.UserControls2, ControlSets[2], sizeof GameConfig.UserControls2), 0);
    DHandlers.shownPlayer = 1;
    // Slot 53 works on the player being shown, so the same kind of choice now lands in the second
    // player's bindings.
    Activate(53, 1);
    EXPECT_EQ(GameConfig.Controls[1], 0);
    EXPECT_EQ(memcmp(GameConfig.UserControls2, ControlSets[0], sizeof GameConfig.UserControls2), 0);
    // Preset 3's keys shown by their names; the clash of two equal bindings.
    DHandlers.shownPlayer = 0;
    EXPECT_EQ(Text(54), "Throttle KEY A&");
    EXPECT_EQ(Text(62), "");
    // A control's binding takes four values: the first is the kind of device and the third the
    // key. Key 30 is already the throttle's, so the two controls now clash and the clash line
    // names both.
    GameConfig.UserControls1[CB_BRAKE * 4 + 2] = 30;
    EXPECT_EQ(Text(62), "CONTROL_THROTTLE CONTROL_BRAKE");
    // 9 is no known kind of device, which is reported differently from a known kind whose details
    // have no name.
    GameConfig.UserControls1[CB_BRAKE * 4] = 9;
    EXPECT_EQ(Text(55), "Brake Bad controller&");
    // Only the kind changes; the other values are still those of a key binding, and no mouse
    // control can be named from them.
    GameConfig.UserControls1[CB_BRAKE * 4] = CTRL_MOUSE;
    EXPECT_EQ(Text(55), "Brake Unrecognised&");
}

// Choice (param of slot 9 or 10: the choice + 1), player, and the preset the
// player's bindings then hold.
struct KeyboardChoiceCase {
    i16 slot, param;
    u16 set;
};

TEST_F(HandlersTest, TwoPlayersChoosingTheKeyboardShareItWithoutAKeyInCommon) {
    const KeyboardChoiceCase cases[] = {
        {9, 4, KEYBOARD_SET},
        {10, 4, SECOND_KEYBOARD_SET},
        {10, 1, 0},  // other controllers load their own presets for either player
        {10, 3, 2},
    };
    for (const KeyboardChoiceCase &c : cases) {
        // Param 4 is the keyboard for both players, but the second gets a preset of its own. The
        // stored choice is 3 either way, so Controls alone does not tell which keys are bound.
        Activate(c.slot, c.param);
        // Slot 9 sets the first player's controls and slot 10 the second's, which is also why slot
        // - 9 indexes Controls.
        const i16 *bindings = c.slot == 9 ? GameConfig.UserControls1 : GameConfig.UserControls2;
        EXPECT_EQ(GameConfig.Controls[c.slot - 9], c.param - 1);
        EXPECT_EQ(memcmp(bindings, ControlSets[c.set], sizeof GameConfig.UserControls1), 0) << c.slot << " " << c.param;
    }
    // Both on the keyboard: no key steers, drives or brakes both cars.
    Activate(9, 4);
    Activate(10, 4);
    // Compares the key codes of the first four controls of one player with those of the other, 16
    // pairs in all, so a key shared between different controls is caught too.
    for (u32 a = 0; a < 4; ++a)
        for (u32 b = 0; b < 4; ++b) EXPECT_NE(GameConfig.UserControls1[a * 4 + 2], GameConfig.UserControls2[b * 4 + 2]);
    // The second player's keys as the controls screen names them.
    DHandlers.shownPlayer = 1;
    EXPECT_EQ(Text(56), "Steer left KEY V&");
    EXPECT_EQ(Text(54), "Throttle KEY H&");
}

TEST_F(HandlersTest, JoystickBindingsNameTheJoystickAsTheControllerChoiceDoes) {
    DHandlers.shownPlayer = 1;
    // The second player is shown throughout, so the number in the name comes from the joystick
    // chosen and not from the player.
    Activate(53, 2);  // JOYSTICK 2: the second joystick
    EXPECT_EQ(Text(56), "Steer left JOY 2 LEFT&");
    Activate(53, 1);  // JOYSTICK: the first
    EXPECT_EQ(Text(56), "Steer left JOY 1 LEFT&");
}

TEST_F(HandlersTest, SwappingCarsSwapsTheLocalPlayersCarsAndModels) {
    // PlayerCars maps a player slot to a car number, while models and driver numbers are stored
    // per car.
    GameConfig.PlayerCars[MyCar] = 7;
    GameConfig.PlayerCars[MyCar2] = 6;
    // Slots 0 and 1 must be other slots than MyCar and MyCar2, or these lines would overwrite the
    // pair being swapped.
    GameConfig.PlayerCars[0] = 0;
    GameConfig.PlayerCars[1] = 1;
    GameConfig.ModelTypes[7] = 0;
    GameConfig.ModelTypes[6] = 1;
    GameConfig.DriverNumbers[7] = 17;
    GameConfig.DriverNumbers[6] = 16;
    DHandlers.editedPlayer = 0;
    EXPECT_EQ(Text(31).rfind("Swap cars: driver 17", 0), 0u) << Text(31);
    Activate(31, 0);
    EXPECT_EQ(GameConfig.PlayerCars[MyCar], 6);
    EXPECT_EQ(GameConfig.PlayerCars[MyCar2], 7);
    // Player 0 now has car 6, whose model was 1. The answer 0 shows that the two cars' model
    // entries were swapped as well.
    EXPECT_EQ(CarModelType(0), 0);  // each player keeps the model the swap took along
    EXPECT_EQ(CarModelType(1), 1);
    EXPECT_EQ(GameConfig.PlayerCars[0], 0);  // no other player slot moves
    EXPECT_EQ(GameConfig.PlayerCars[1], 1);
    // The driver number stays with the car, so the first player's line changes from 17 to 16.
    EXPECT_EQ(Text(31).rfind("Swap cars: driver 16", 0), 0u) << Text(31);
}

TEST_F(HandlersTest, BindingsAreCapturedFromAKeyAJoystickAxisOrCancelled) {
    Activate(9, 4); // preset 3 for player 0
    // A key.
    Activate(54, 0);
    // Activation only begins the capture; the binding is written by the callback in a later pass.
    ASSERT_NE(DGetFrameCallback(), nullptr);
    EXPECT_EQ(Text(54), "Throttle PRESS A CONTROL&");
    // The key stays down across the pass. It is released afterwards with one more pass, so that
    // the next capture does not start with it held.
    HeadlessPressKey(31);
    Pass();
    EXPECT_EQ(DGetFrameCallback(), nullptr);
    EXPECT_EQ(GameConfig.UserControls1[CB_THROTTLE * 4 + 0], CTRL_KEY);
    EXPECT_EQ(GameConfig.UserControls1[CB_THROTTLE * 4 + 2], 31);
    HeadlessReleaseKey(31);
    Pass();
    // Esc leaves the binding as it was.
    Activate(55, 0);
    HeadlessPressKey(SC_ESCAPE);
    Pass();
    HeadlessReleaseKey(SC_ESCAPE);
    EXPECT_EQ(DGetFrameCallback(), nullptr);
    // 44 is the brake key that preset 3 loaded at the start of the test.
    EXPECT_EQ(GameConfig.UserControls1[CB_BRAKE * 4 + 2], 44);
    // A joystick pushed right: the smoothed axis crosses the middle of its
    // calibrated right half only after some passes.
    HeadlessSetJoystickCount(1);
    // The joystick count is set before opening, so that the opening finds one.
    WOpenJoysticks();
    JoyCalibration1 = JoystickCalibration{{-256, 255, -20, 20, -256, 255, -20, 20}};
    // The stick is centred while the capture starts, so the smoothing climbs from 0 and the push
    // comes afterwards.
    HeadlessSetJoystick(0, 0, 0, 0);
    Activate(56, 0);
    HeadlessSetJoystick(0, 255, 0, 0);
    u32 passes = 0;
    // The limit of 50 ends the loop even if no capture happens. In whole numbers the smoothed axis
    // runs 25, 48, 68, 86, 102, 117, 130, 142, and 142 is the first above the middle, 137.
    while (DGetFrameCallback() && passes < 50) {
        Pass();
        ++passes;
    }
    // (255 + 9 x previous) / 10 from 0 passes (20 + 255) / 2 at the eighth pass.
    EXPECT_EQ(passes, 8u);
    EXPECT_EQ(GameConfig.UserControls1[CB_STEER_LEFT * 4 + 0], CTRL_JOY);
    EXPECT_EQ(GameConfig.UserControls1[CB_STEER_LEFT * 4 + 1], 1);
    // The direction recorded is the one pushed, even though the control being bound is steer left.
    EXPECT_EQ(GameConfig.UserControls1[CB_STEER_LEFT * 4 + 3], CDIR_RIGHT);
}

TEST_F(HandlersTest, NamesAreTypedThroughTheCallback) {
    // With no stored name the entry starts from the default, DRIVER 1, followed by the cursor.
    memset(GameConfig.RiderNamesA, 0, 32 * 24);
    Activate(105, 0);
    ASSERT_NE(DGetFrameCallback(), nullptr);
    EXPECT_EQ(Text(105), "Driver 1 DRIVER 1_&");
    HeadlessTypeKeys({14, 14, 14}); // Backspace: "DRIVE"
    Pass();
    // Shift has to be down while the pass takes the keys, so it is released only after Pass: 2, 3,
    // 4 and 30 give !@#A, and 31 afterwards gives a small s.
    HeadlessPressKey(42);
    HeadlessTypeKeys({2, 3, 4, 30});
    Pass();
    HeadlessReleaseKey(42);
    HeadlessTypeKeys({31, SC_ENTER});
    Pass();
    EXPECT_EQ(DGetFrameCallback(), nullptr);
    EXPECT_STREQ(GameConfig.RiderNamesA, "DRIVE!@#As");
    // Esc clears the name.
    Activate(105, 0);
    // Unlike a binding, which Esc leaves alone, a name is emptied by it, including the text it had
    // before the entry.
    HeadlessTypeKeys({30, SC_ESCAPE});
    Pass();
    EXPECT_STREQ(GameConfig.RiderNamesA, "");
    // At most 31 characters, whatever the width allows.
    strcpy(GameConfig.TeamNamesA, "");
    Activate(129, 0);
    // Clears any default text first, so that the letters typed next start from an empty name.
    HeadlessTypeKeys({14, 14, 14, 14, 14, 14});
    Pass();
    // The key ring holds 23 keys: a pass takes them every ten.
    for (int i = 0; i < 40; ++i) {
        HeadlessTypeKeys({23});
        if (i % 10 == 9) Pass();
    }
    HeadlessTypeKeys({SC_ENTER});
    // Enter may have to wait behind letters still in the ring, so a few passes are allowed, with a
    // limit in case the entry does not end.
    for (int i = 0; i < 4 && DGetFrameCallback(); ++i) Pass();
    // 31 characters and the terminating zero fill 32 bytes; the other nine of the 40 letters are
    // dropped.
    EXPECT_EQ(strlen(GameConfig.TeamNamesA), 31u);
    // The width: a name in the 12-pixel font stops where the 300-pixel field ends.
    Activate(40, 0);
    for (int i = 0; i < 31; ++i) {
        HeadlessTypeKeys({17});
        if (i % 10 == 9) Pass();
    }
    HeadlessTypeKeys({SC_ENTER});
    for (int i = 0; i < 4 && DGetFrameCallback(); ++i) Pass();
    // 25 letters of 12 pixels fill the 300 pixels exactly, so here the width stops the name before
    // the 31-character limit does.
    EXPECT_EQ(strlen(GameConfig.HumanPlayerName1), 25u);
}

TEST_F(HandlersTest, PlaceholdersReportThemselves) {
    // The item is not in the menu table, so the handler functions are called directly, with the
    // argument their slot holds.
    DMenuItem item{};
    strcpy(item.text, "Odd %s");
    char out[DMENU_OUT_BYTES];
    for (i16 slot : {1, 11, 21, 78, 79}) {
        Shown();
        EXPECT_EQ(DHandlerTable[slot].family(&item, 0, DM_TEXT, out, DHandlerTable[slot].arg), -1);
        EXPECT_EQ(Shown(), "**Error : DDummyControl called\n");
        // The item's %s comes through untouched: its text is copied into the message and not used
        // as a format.
        EXPECT_STREQ(out, "**Error : DDummyControl: Odd %s");
    }
    // Slots past the handlers have a null function, so a caller must not call through them.
    for (u16 slot = DMENU_HANDLER_SLOTS; slot < DMENU_SLOTS; ++slot) EXPECT_EQ(DHandlerTable[slot].family, nullptr);
    // The empty entries show the item's text and answer 0.
    strcpy(item.text, "as it is %d");
    EXPECT_EQ(DHandlerTable[61].family(&item, 0, DM_TEXT, out, 0), 0);
    EXPECT_STREQ(out, "as it is %d");
}

TEST_F(HandlersTest, AnItemTextThatDoesNotFitIsShownAsItIsAndReportedOnce) {
    u16 i = WithSlot(14);
    // Two %s conversions do not match what slot 14 passes. The text is then copied unformatted,
    // since formatting it would read an argument that was not supplied.
    strcpy(DMenuItems[i].text, "Cars %s %s");
    Shown();
    EXPECT_EQ(Text(14), "Cars %s %s");
    EXPECT_EQ(Text(14), "Cars %s %s");
    std::string shown = Shown();
    EXPECT_NE(shown.find("Cars %s %s"), std::string::npos);
    // The first and last occurrence being the same means a single report for two requests. The
    // check before it is needed because both searches would also agree if there were no report.
    EXPECT_EQ(shown.find("Cars %s %s"), shown.rfind("Cars %s %s"));
}

TEST_F(HandlersTest, SetUpsFollowThePlayersModelAndAreHeldInsideTheModelsTables) {
    // A set-up file with a final drive and a tyre grade past the tables.
    GameConfig.BikeSetUpTrack[0] = 0;
    // No model has the number -1, so the next update takes the set-up as not loaded and reads the
    // file written below.
    FrontEnd.setups[0].model = -1;
    i16 model = CarModelType(0);
    char name[256];
    ASSERT_EQ(DCarSetupFileName(0, model, name), 0);
    CarSetup bad;
    SetDefaultCarSetup(&bad);
    // Both values are past their tables; on loading, final drive 40 is held to 9 and tyre grade 9
    // to 3, with a report for each.
    bad.FinalDrive = 40;
    bad.TGrade[0] = bad.TGrade[1] = 9;
    ASSERT_EQ(WriteCarSetup(name, &bad), 0);
    Shown();
    CarSetup *s = UpdateActiveCarSetup(0, 0);
    EXPECT_EQ(s->FinalDrive, 9);
    EXPECT_EQ(s->TGrade[0], 3);
    std::string shown = Shown();
    EXPECT_NE(shown.find("Bad car set-up value FinalDrive 40\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Bad car set-up value TGrade 9\n"), std::string::npos) << shown;
    Activate(33, DP_UP);
    EXPECT_EQ(s->FinalDrive, 9);

    // A model change writes the old set-up and reads the new model's.
    s->Fuel = 77;
    CarSetup other;
    SetDefaultCarSetup(&other);
    other.Fuel = 12;
    char otherName[256];
    i16 otherModel = (i16)(model + 1);
    ASSERT_EQ(DCarSetupFileName(0, otherModel, otherName), 0);
    // The new model's file must exist before the switch, and its fuel of 12 differs from 77 so
    // that the two set-ups cannot be confused.
    ASSERT_EQ(WriteCarSetup(otherName, &other), 0);
    // The model belongs to the car, so it is changed through the car number in the player's slot.
    GameConfig.ModelTypes[GameConfig.PlayerCars[MyCar]] = otherModel;
    s = UpdateActiveCarSetup(0, 0);
    EXPECT_EQ(s->Fuel, 12);
    CarSetup written;
    // Read back under the old model's name: the 77 must have gone there and not into the new
    // model's file.
    ASSERT_EQ(ReadCarSetup(name, &written), 0);
    EXPECT_EQ(written.Fuel, 77);

    Shown();
    UpdateActiveCarSetup(5, 0);
    EXPECT_EQ(Shown(), "Error: UpdateActiveCarSetup called with player=5\n");
}

TEST_F(HandlersTest, ATrackWithoutInformationIsReported) {
    Shown();
    // The failure shows both in the result, -1, and in a report naming the track; the search
    // allows other output around that line.
    EXPECT_EQ(DSelectTrack(7), -1);
    EXPECT_NE(Shown().find("Error: could not LoadTrackInformation for track 7\n"), std::string::npos);
}

// Every item of the generated menu says what it means in every state its
// texts follow: no placeholder, no conversion left unformatted, no report of
// a text that does not fit its handler, and each game type named once.
TEST_F(HandlersTest, EveryGeneratedItemShowsItsWordingInEveryState) {
    auto unworded = [](const std::string &text) {
        // Looks for a bare T or F followed by a digit, such as T12; the T in AT4 is passed over
        // because a letter precedes it. Writing k + 1 < size keeps an empty text out of the loop,
        // where size - 1 would wrap round to a huge number.
        for (size_t k = 0; k + 1 < text.size(); ++k)
            if ((text[k] == 'T' || text[k] == 'F') && (k == 0 || !isalnum((unsigned char)text[k - 1])) &&
                isdigit((unsigned char)text[k + 1]))
                return true;
        return text.find('%') != std::string::npos || text.find("**Error") != std::string::npos;
    };
    struct State {
        i16 gameType, players, round;
        i32 network;
    };
    Shown();
    // The five states cover the four game types, one and two players, and a championship both at
    // its first round and later.
    for (State st : {State{0, 1, 0, NGS_Inactive}, State{1, 2, 0, NGS_Connected}, State{2, 1, 0, NGS_Hosting},
                     State{3, 2, 1, NGS_Enquired}, State{3, 1, 0, NGS_Joined}}) {
        GameConfig.GameType = st.gameType;
        GameConfig.Players = st.players;
        FrontEnd.championship.CurrentRound = st.round;
        NetworkGame.status = st.network;
        std::vector<std::string> typeNames;
        for (u16 k = 0; k < DNumMenuItems; ++k) {
            char out[DMENU_OUT_BYTES];
            DMenuItem &item = DMenuItems[k];
            if (item.function == 1 || item.function == 11 || item.function == 21) continue;  // placeholders
            if (item.flags & MF_HANDLER) {
                DCallHandler(&item, 0, DM_TEXT, out);
                // These two slots return their item's text unchanged.
                if (item.function == 85 || item.function == 86) EXPECT_EQ(std::string(out), item.text);
            } else {
                // Copied through "%s" so that a percent sign in the text is not taken as a
                // conversion and is still caught by the check below.
                snprintf(out, sizeof out, "%s", item.text);
            }
            EXPECT_FALSE(unworded(out)) << k << " \"" << out << "\" in game type " << st.gameType;
            const std::string name = ClassText(FT_GAME_TYPE_0 + (u32)st.gameType);
            // Only items with a handler count; fixed menu wording may contain the same name
            // without reporting the current type.
            if ((item.flags & MF_HANDLER) && std::string(out).find(name) != std::string::npos)
                typeNames.push_back(out);
        }
        // The game type named by the handlers: its own line, the status line
        // and, outside a championship, the item that names the round in one.
        EXPECT_LE(typeNames.size(), st.gameType == 3 ? 2u : 3u) << st.gameType << " " << testing::PrintToString(typeNames);
        EXPECT_GE(typeNames.size(), 2u) << st.gameType;
    }
    EXPECT_EQ(Shown().find("does not match"), std::string::npos);
    // The network record is global, so the last state's status is not left in it.
    NetworkGame.status = NGS_Inactive;
}

} // namespace
