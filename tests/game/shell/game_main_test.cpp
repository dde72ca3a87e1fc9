// The game's start-up, close-down, intro and race event on the generated data
// set, and the ways a start can fail.
#include <cstdio>
#include <filesystem>
#include <string>
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/display2d/font.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/screen_modes.h"
#include "game/shell/structure_file.h"
#include "game/track/text_lines.h"
#include "tests/game/shell/game_fixture.h"

namespace {

using GameMainTest = GameTest;

// Drives the game from OpenGame to CloseGame on the headless platform and checks what it leaves on
// the console, in the settings file and in shared globals. The intro and race events read their
// settings from the file, so tests change them with EditSavedConfig rather than in GameConfig.
// Shown empties the console, so a bare call to it before an event discards older text. Failing
// starts run OpenGame inside EXPECT_FATAL_REPORT, with code 1 for platform and screen failures and
// 2 for file failures.
TEST_F(GameMainTest, StartUpOpensEverythingInOrderAndCloseDownReleasesIt) {
    u64 start = QMallocUsage();
    OpenGame();
    EXPECT_EQ(TaggedFileKey, 0x3B9D1u);
    EXPECT_EQ(GetTimerFrequency(), 100);
    EXPECT_EQ(MyCar, 8);
    EXPECT_EQ(MyCar2, 9);
    Window *w = WindowPointer(FrontEndWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 640);
    EXPECT_EQ(w->Height, 480);
    EXPECT_EQ(w->Bits, 16);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(ScreenHeight, 480);
    EXPECT_EQ(ScreenBits, 16);
    // The software renderer at 8 bits.
    EXPECT_EQ(GameConfig.ColourDepth, 0);
    EXPECT_EQ(GameConfig.UseQenRender, 1);
    // Searched without Shown, because the ordered check further down still needs this text on the
    // console.
    EXPECT_NE(HeadlessConsoleText().find("SetUpRender()\nQenRender\n"), std::string::npos);
    EXPECT_STREQ(GameText(128), "PLAYER");

    // Read back from the file, so these checks prove that the start itself saved the settings,
    // default names included.
    GameConfigRecord saved = SavedConfig();
    EXPECT_EQ(saved.ProgramHasNotRunBefore, 0);
    EXPECT_STREQ(saved.HumanPlayerName8, "PLAYER 8");
    EXPECT_STREQ(saved.RiderNamesX, "RIDER 24");

    std::string shown = Shown();
    std::vector<std::string> order = {"SetUpRender()\n", "ReadTextFile(0)\n"};
    for (int k = 1; k <= 8; ++k) order.push_back("PLAYER " + std::to_string(k) + "\n");
    // The odd numbers come first, then the even ones: k = 0 to 11 gives 1 to 23, and k = 12 to 23
    // gives 2 to 24. The newline keeps "RIDER 1" from matching inside "RIDER 11".
    for (int k = 0; k < 24; ++k) order.push_back("RIDER " + std::to_string(k < 12 ? 2 * k + 1 : 2 * k - 22) + "\n");
    order.push_back("1. OpenScreen( 640x480x16 )\n");
    order.push_back("1.OpenWindow( 640x480@0,0 )\n");
    size_t at = 0;
    for (const std::string &line : order) {
        // Each search begins where the previous match ended, so other output may stand between the
        // lines, but a line out of order is not found.
        size_t found = shown.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " in order in\n" << shown;
        at = found + line.size();
    }
    for (const char *absent : {"OpenSystem()\n", "Open2d()\n", "Open3d()\n"})
        EXPECT_EQ(shown.find(absent), std::string::npos) << absent;

    EXPECT_EQ(CloseGame(), 0);
    EXPECT_EQ(FrontEndWindow, 0xFFFF);
    EXPECT_EQ(OpenScreenCount(), 0);
    EXPECT_EQ(OpenWindowCount(), 0);
    // Equal to the usage taken before OpenGame, so the close-down has to give back all that the
    // start allocated.
    EXPECT_EQ(QMallocUsage(), start);
    EXPECT_EQ(HeadlessSurfaceCount(), 0u);
    EXPECT_STREQ(GameText(0), "");
    shown = Shown();
    EXPECT_EQ(shown.find("unfreed"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("left open"), std::string::npos) << shown;
}

TEST_F(GameMainTest, AFailedStartEndsWithAFailureCode) {
    // The failure is armed in the same expression as OpenGame, so both belong to the statement the
    // macro runs.
    EXPECT_FATAL_REPORT((HeadlessFail(HF_PLATFORM_OPEN), OpenGame()), 1, "OpenSystem returned ERR\n");
}

TEST_F(GameMainTest, AMissingSettingsFileEndsTheStart) {
    std::filesystem::remove(dir + "/magdemo.jfg");
    std::filesystem::remove(dir + "/original.jfg");
    EXPECT_FATAL_REPORT(OpenGame(), 2, "Config file has been tampered with.\n");
}

TEST_F(GameMainTest, NoUsableScreenModeEndsTheStart) {
    // The first mode matches the 640x480x16 screen the front end opens, so it is the race's need
    // for an 8-bit mode that stops the start.
    const std::vector<HeadlessMode> no8bit = {{640, 480, 16, 0xF800, 0x07E0, 0x001F},
                                              {800, 600, 32, 0xFF0000, 0xFF00, 0xFF}};
    // Without a 3D device the race needs an 8-bit mode for the engine's rasteriser.
    EXPECT_FATAL_REPORT((HeadlessSetDevices({}), HeadlessSetModes(no8bit), OpenGame()), 1,
                        "No valid resolutions found\n");
    EXPECT_FATAL_REPORT((HeadlessSetModes({}), OpenGame()), 1, "No valid resolutions found\n");
}

TEST_F(GameMainTest, MissingTextsEndTheStart) {
    std::filesystem::remove(dir + "/info/ENGLISH0.mss");
    // The expected report is a regular expression, hence the escaped parentheses and the ".*" for
    // the directory.
    EXPECT_FATAL_REPORT(OpenGame(), 2, "OpenText\\(\\) Can't open text file: .*ENGLISH0.mss\n");
}

TEST_F(GameMainTest, ALanguageNameTooLongForAFileNameEndsTheStart) {
    LanguageInfoRecord languages{};
    std::string name(255, 'L');
    strcpy(languages.Languages[0].Language, name.c_str());
    ASSERT_EQ(WriteTextStructure(LanguageInfoFields, &languages, "info\\language.txt"), 0);
    // The report ends in the letters of the name, without a number and extension as in
    // ENGLISH0.mss: the 255 letters leave no room for them.
    EXPECT_FATAL_REPORT(OpenGame(), 2, "OpenText\\(\\) Can't open text file: .*LLLL\n");
}

// Two runs race the two tracks in turn under the forced name.
TEST_F(GameMainTest, SuccessiveRunsAlternateTheFirstTwoTracks) {
    // Each run starts from the track the run before it saved. The intro turns 0 into 1 and 1 into
    // 0, so three runs race 1, 0, 1.
    for (int expected : {1, 0, 1}) {
        EXPECT_EQ(GameMain(1, nullptr), 1);
        std::string shown = Shown();
        EXPECT_NE(shown.find("LoadGame( Track " + std::to_string(expected) + " )\n"), std::string::npos)
            << shown;
        EXPECT_NE(shown.find("RaceLoop()\n"), std::string::npos);
        GameConfigRecord saved = SavedConfig();
        EXPECT_EQ(saved.Track, expected);
        EXPECT_STREQ(saved.TrackName, "Magazine Demo");
    }
}

TEST_F(GameMainTest, AnEntryNamedAsTheForcedNameIsRacedEveryTime) {
    std::string list = ReadFile("z/OW/demotrks.txt");
    // The closing quote ties the match to the end of an entry's name. Only the 16 characters
    // before it are replaced, so the quote stays in the list.
    size_t name = list.find("Qen Test Circuit\"");
    ASSERT_NE(name, std::string::npos);
    list.replace(name, 16, "Magazine Demo");
    WriteFile("z/OW/demotrks.txt", list);
    for (int run = 0; run < 2; ++run) {
        GameMain(1, nullptr);
        std::string shown = Shown();
        // Two plain runs would race track 1 and then 0; with an entry bearing the forced name,
        // both race track 0.
        EXPECT_NE(shown.find("LoadGame( Track 0 )\n"), std::string::npos) << shown;
    }
}

TEST_F(GameMainTest, TheIntroTakesAnyTrackButTheFirstTwoBackToTheFirst) {
    OpenGame();
    // Saved track, then the track expected after the intro. Only 0 leads to 1. This is not a
    // parity rule: 2 goes to 0, where (2 + 1) % 2 would give 1. The negative values must not lead
    // to a negative track.
    const std::pair<i16, i16> cases[] = {{0, 1}, {1, 0}, {2, 0}, {5, 0}, {16, 0}, {-1, 0}, {-3, 0}};
    for (auto c : cases) {
        EditSavedConfig([&](GameConfigRecord &r) { r.Track = c.first; });
        ShowIntroSlides(FrontEndWindow);
        EXPECT_EQ(GameConfig.Track, c.second) << c.first;
        EXPECT_EQ(SavedConfig().Track, c.second) << c.first;
    }
    CloseGame();
}

TEST_F(GameMainTest, TheOutroShowsItsSlideThenWaitsForAKey) {
    OpenGame();
    // Drops the frames the start drew, so that the count below covers the outro alone.
    HeadlessClearFrames();
    static u32 waits;
    waits = 0;
    // Replaces the fixture's handler to count the waits, but must still press Enter, or the
    // outro's wait would not end. The counter is static because a lambda without captures can use
    // it.
    HeadlessSetStarvedHandler([](const char *) {
        ++waits;
        HeadlessPressKey(SC_ENTER);
    });
    ShowOutroSlides(FrontEndWindow);
    EXPECT_EQ(HeadlessFrames().size(), 1u);
    EXPECT_EQ(waits, 1u);
    CloseGame();
}

TEST_F(GameMainTest, OnlyASetUpDemoRunPutsSettingsBack) {
    OpenGame();
    std::string before = ReadFile("magdemo.jfg");
    // Bit clear: nothing written, whatever is in memory.
    GameConfig.Track = 9;
    SaveConfigOnExit();
    EXPECT_EQ(ReadFile("magdemo.jfg"), before);
    // Bit set but no demo set up: nothing to put back.
    GameConfig.Flags |= GCF_DEMO_RUN;
    SaveConfigOnExit();
    EXPECT_EQ(ReadFile("magdemo.jfg"), before);

    // Reloading from the file drops the Track of 9 and the flag set above, so the demo part starts
    // from the saved settings.
    GameConfig = SavedConfig();
    GameConfig.Flags |= GCF_DEMO_RUN;
    GameConfig.DemoTrack = 9;
    GameConfig.Vehicles = 8;
    GameConfig.Track = 1;
    SetUpDemoRace();
    // The demo's own values are now in the file: track 0, 12 vehicles and one lap in place of the
    // track 1 and 8 vehicles set above.
    GameConfigRecord demo = SavedConfig();
    EXPECT_EQ(demo.DemoTrack, 0);
    EXPECT_EQ(demo.Track, 0);
    EXPECT_EQ(demo.Vehicles, 12);
    EXPECT_EQ(demo.Laps, 1);
    EXPECT_EQ(demo.Difficulty, 4);
    SaveConfigOnExit();
    GameConfigRecord restored = SavedConfig();
    EXPECT_EQ(restored.Track, 1);
    EXPECT_EQ(restored.Vehicles, 8);
    // Track and Vehicles return to their values from before the demo, but DemoTrack keeps the 0
    // the demo left and does not go back to 9.
    EXPECT_EQ(restored.DemoTrack, 0);
    EXPECT_TRUE(restored.Flags & GCF_DEMO_RUN);
    EndDemoRace();
    EXPECT_FALSE(GameConfig.Flags & GCF_DEMO_RUN);
    // Without the bit, SetUpDemoRace changes nothing.
    GameConfigRecord kept = GameConfig;
    SetUpDemoRace();
    EXPECT_EQ(memcmp(&kept, &GameConfig, sizeof kept), 0);
    CloseGame();
}

// Settings naming a track the list lacks: the event says so and races the
// first listed track instead of ending on track files with no name.
TEST_F(GameMainTest, ARaceEventOnATrackTheListLacksRacesTheFirstListed) {
    OpenGame();
    // Numbers past the list and a negative one. PlayRaceEvent is called directly, so the intro has
    // no chance to replace them first.
    for (i16 track : {17, -1, 99}) {
        EditSavedConfig([&](GameConfigRecord &r) { r.Track = track; });
        Shown();
        PlayRaceEvent();
        const std::string shown = Shown();
        EXPECT_NE(shown.find("names track " + std::to_string(track) + ", which the track list lacks: track 0 races\n"),
                  std::string::npos)
            << shown;
        EXPECT_NE(shown.find("LoadGame( Track 0 )\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("RaceLoop()\n"), std::string::npos) << shown;
    }
    CloseGame();
}

TEST_F(GameMainTest, ARaceEventReadsTheLocalPlayersSetUps) {
    OpenGame();
    CarSetup custom;
    SetDefaultCarSetup(&custom);
    // Marks the set-up file: a Fuel of 77 in a player's slot can only have come from it.
    custom.Fuel = 77;
    std::filesystem::create_directories(dir + "/setups");
    ASSERT_EQ(WriteCarSetup("setups\\racecar.0", &custom), 0);
    Shown();
    // A stale value in the second player's slot, which the one-player event has to overwrite with
    // the defaults.
    PlayerSetUps[MyCar2].Fuel = 5;
    PlayRaceEvent();
    std::string shown = Shown();
    EXPECT_NE(shown.find("MYCAR = 8, model = 0, Loading .\\setups\\racecar.0 carset up\n"), std::string::npos)
        << shown;
    // Looks for a second "carset up" after the first: with one player, only one file may be
    // loaded.
    EXPECT_EQ(shown.find("carset up", shown.find("carset up") + 1), std::string::npos);
    EXPECT_EQ(PlayerSetUps[MyCar].Fuel, 77);
    CarSetup defaults;
    SetDefaultCarSetup(&defaults);
    // The slot of the absent second player gets the default set-up with AutoGear switched on, so
    // the expected record is adjusted to match.
    defaults.AutoGear = 1;
    EXPECT_EQ(PlayerSetUps[MyCar2].Fuel, defaults.Fuel);
    EXPECT_EQ(PlayerSetUps[MyCar2].AutoGear, 1);
    EXPECT_EQ(Font4x7, 0xFFFF);
    EXPECT_NE(shown.find("LoadGame( Track 0 )\n"), std::string::npos);

    EditSavedConfig([](GameConfigRecord &r) { r.Players = 2; });
    PlayRaceEvent();
    shown = Shown();
    EXPECT_NE(shown.find("MYCAR = 8, model = 0, Loading .\\setups\\racecar.0 carset up\n"
                        "Loading .\\setups\\racecar.0 carset up\n"),
              std::string::npos)
        << shown;
    // With two players the second slot is loaded as well, and from the same file, since both cars
    // are of model 0.
    EXPECT_EQ(PlayerSetUps[MyCar2].Fuel, 77);
    // The event saves the settings it ran with.
    EXPECT_EQ(SavedConfig().Players, 2);
    CloseGame();
}

TEST_F(GameMainTest, ANetworkEventReadsTheExchangedSetUpsOfAtMostEightPlayers) {
    OpenGame();
    // Nine files, one more than the event may read. Fuel is 100 plus the file's number, so each
    // slot shows which file filled it.
    for (int i = 0; i < 9; ++i) {
        CarSetup custom;
        SetDefaultCarSetup(&custom);
        custom.Fuel = (i16)(100 + i);
        char name[32];
        snprintf(name, sizeof name, "Ncarset.cs%d", i);
        ASSERT_EQ(WriteCarSetup(name, &custom), 0);
    }
    // A Fuel of 1 marks a slot the event has not touched.
    for (CarSetup &s : PlayerSetUps) s.Fuel = 1;
    EditSavedConfig([](GameConfigRecord &r) {
        r.Multiplayer = 1;
        r.NetPlayers = 2;
    });
    PlayRaceEvent();
    EXPECT_EQ(PlayerSetUps[0].Fuel, 100);
    EXPECT_EQ(PlayerSetUps[1].Fuel, 101);
    EXPECT_EQ(PlayerSetUps[2].Fuel, 1);
    EXPECT_EQ(Shown().find("MYCAR"), std::string::npos);

    EditSavedConfig([](GameConfigRecord &r) { r.NetPlayers = 12; });
    PlayRaceEvent();
    EXPECT_NE(Shown().find("Too many network players, 12\n"), std::string::npos);
    // The count of 12 is reported and held to eight: slot 7 gets 107 from the eighth file, while
    // slot 8 keeps its 1 although a ninth file exists. Slots 8 and 9, the local players' own, are
    // left alone in a network event.
    EXPECT_EQ(PlayerSetUps[7].Fuel, 107);
    EXPECT_EQ(PlayerSetUps[8].Fuel, 1);
    EXPECT_EQ(PlayerSetUps[9].Fuel, 1);
    CloseGame();
}

TEST_F(GameMainTest, SavedCalibrationsBecomeTheLiveOnesUnchanged) {
    OpenGame();
    const UserDataRecord user = UserData;
    // Zeroed first, so that a match with the saved values can only come from ApplyControlSettings.
    JoyCalibration1 = JoyCalibration2 = JoystickCalibration{};
    ApplyControlSettings();
    EXPECT_EQ(memcmp(JoyCalibration1.Values, user.Joy1, sizeof JoyCalibration1), 0);
    EXPECT_EQ(memcmp(JoyCalibration2.Values, user.Joy2, sizeof JoyCalibration2), 0);
    EXPECT_EQ(memcmp(&UserData, &user, sizeof user), 0);
    // Guards the comparisons above against passing on nothing but zeros.
    EXPECT_NE(JoyCalibration1.Values[1], 0);
    CloseGame();
}

TEST_F(GameMainTest, TheControlSetsAreCopiedLive) {
    GameConfig.UserControls1[0] = 3;
    GameConfig.UserControls2[31] = 7;
    ApplyControlSettings();
    EXPECT_EQ(LiveControls[0][0].device, 3);
    // Value 31 of the second set lands in control 7, in keeping with eight controls of four values
    // each: 7 * 4 + 3 = 31.
    EXPECT_EQ(LiveControls[1][7].direction, 7);
}

TEST_F(GameMainTest, TheJoystickTimeOutIsTheLargerSettingOrTheCalibrationsRange) {
    struct Case {
        i32 timeouts[2];
        i32 x, y;
        // A non-zero setting wins, the larger of the two: 0 and 3000 give 3000, whatever the
        // calibration holds. With both zero, the larger calibration value counts plus a tenth, so
        // 500 and 800 give 800 + 80 = 880. If that is zero too, the result is 1000.
        i32 expected;
    } cases[] = {
        {{4000, 2000}, 0, 0, 4000}, {{0, 3000}, 9, 9, 3000}, {{0, 0}, 500, 800, 880},
        {{0, 0}, 900, 0, 990},      {{0, 0}, 0, 0, 1000},
    };
    for (const Case &c : cases) {
        UserData.JoystickTimeouts[0] = c.timeouts[0];
        UserData.JoystickTimeouts[1] = c.timeouts[1];
        UserData.Joy1[1] = c.x;
        UserData.Joy1[5] = c.y;
        EXPECT_EQ(JoystickTimeoutSetting(), c.expected) << c.timeouts[0] << " " << c.x << " " << c.y;
    }
}

TEST_F(GameMainTest, SetUpNamesAndModels) {
    char name[SHELL_NAME_BYTES];
    strcpy(FrontEndHdPath, "fe\\");
    EXPECT_EQ(GetPlayerCarSetupName(3, "circuit", name), 0);
    EXPECT_STREQ(name, "fe\\setups\\racecar.3");
    EXPECT_EQ(MakeNetCarSetupName("base\\", 7, name), 0);
    EXPECT_STREQ(name, "base\\Ncarset.cs7");
    // Put back because the path is a global that later set-up names are built from.
    strcpy(FrontEndHdPath, ".\\");
    GameConfig.PlayerCars[8] = 5;
    GameConfig.PlayerCars[9] = 40; // no such car: model 0
    GameConfig.ModelTypes[5] = 2;
    MyCar = 8;
    MyCar2 = 9;
    // Player 0 leads to MyCar, 8; PlayerCars[8] is car 5, and ModelTypes[5] is 2. Player 1 leads
    // through MyCar2 to car 40, which is out of range and so gives model 0.
    EXPECT_EQ(CarModelType(0), 2);
    EXPECT_EQ(CarModelType(1), 0);
}

TEST_F(GameMainTest, TheGeneralRandomNumbersFollowTheirGenerator) {
    SeedGeneralRandom(1);
    // Fixes the exact sequence for seed 1, so a change to the generator's arithmetic shows at
    // once.
    for (u16 expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(GeneralRandom(), expected);
    SeedGeneralRandom(0xFFFFFFFF);
    // Results stay within 15 bits, 0 to 32767, even from the largest seed.
    for (int k = 0; k < 1000; ++k) EXPECT_LE(GeneralRandom(), 0x7FFF);
}

} // namespace

namespace {

TEST_F(GameMainTest, OtherPathFilesAreNamedUnderTheOtherPath) {
    OpenGame();
    strcpy(GameCfg.OtherPath, "fonts\\");
    u16 font = OpenOtherPathFont("small8.fff", 0xFFFF, 0);
    EXPECT_NE(font, 0xFFFF);
    // The check above does not end the test on failure, so the handle is tested again before it is
    // closed.
    if (font != 0xFFFF) CloseFont(font);
    // A name that does not fit is reported and not opened.
    std::string longName(SHELL_NAME_BYTES, 'x');
    Shown();
    EXPECT_EQ(OpenOtherPathFont(longName.c_str(), 0xFFFF, 0), 0xFFFF);
    EXPECT_EQ(LoadOtherPathLbm(longName.c_str(), nullptr, 0, nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(Shown().find("File name too long"), std::string::npos);
    // GameCfg outlives the test, so the path is emptied again.
    GameCfg.OtherPath[0] = 0;
    CloseGame();
}

} // namespace

// Settings saved while a race ran at 1024 x 768 hold that screen as their
// screen's size, and the game opens its 640 x 480 one: the race event still
// changes to the mode it asks for, so that the race window, the views, the
// message line and the replay's prompt are laid out for the window they are in.
TEST_F(GameMainTest, ARaceEventChangesToItsModeWhateverScreenTheSettingsLastHeld) {
    EditSavedConfig([](GameConfigRecord &r) {
        r.ScreenWidth = r.WindowWidth = r.GameScreenResolution[0] = 1024;
        r.ScreenHeight = r.WindowHeight = r.GameScreenResolution[1] = 768;
        r.ColourDepth = 1;
        r.UseQenRender = 0;
    });
    OpenGame();
    static u16 width, height, viewBottom;
    width = height = viewBottom = 0;
    // Takes the place of the fixture's hook and measures while the race window is open. It returns
    // 1 on its first call, stepped or not, so the event ends at once.
    RaceLoopHook = [](bool) -> i32 {
        const Window *w = WindowPointer(RaceWindow);
        if (w) width = (u16)w->Width, height = (u16)w->Height;
        viewBottom = (u16)RaceViewHeight;
        return 1;
    };
    PlayRaceEvent();
    // The sizes were zeroed before the event, so this also fails if the hook never ran or found no
    // window.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_LE(viewBottom, height);
    CloseGame();
}
