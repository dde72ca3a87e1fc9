// Screen modes: the resolution chosen from the display's modes, the race screen
// changed and resized, and the counted wrappers.
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "game/presentation/messages.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/presentation/overlay_menu.h"
#include "game/shell/resolution_menu.h"
#include "game/shell/screen_modes.h"
#include "platform/platform.h"
#include "platform/display.h"
#include "tests/game/shell/text_fixture.h"

namespace {

// The 16-bit masks give red 5 bits, green 6 and blue 5. The 32-bit ones give each colour 8 bits.
// Another depth, such as the 8 used below, gets zero masks.
HeadlessMode M(u16 width, u16 height, u16 bits) {
    if (bits == 16) return {width, height, bits, 0xF800, 0x07E0, 0x001F};
    if (bits == 32) return {width, height, bits, 0xFF0000, 0xFF00, 0xFF};
    return {width, height, bits, 0, 0, 0};
}

// Each test starts with no race window and a view size of zero. The base set-up runs first, so
// GameConfig is already cleared when the screen mode state is reset, and a test sets only the
// fields it depends on.
class ScreenModeTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ResetScreenModes();
        // 0xFFFF is the handle value for no window and no port. OpenRaceScreen and the mode change
        // test check against it.
        RaceWindow = RacePort = 0xFFFF;
        RaceViewWidth = RaceViewHeight = 0;
        SplitScreen = 0;
    }
    void TearDown() override {
        RaceWindow = RacePort = 0xFFFF;
        ShellTest::TearDown();
        // The handler stays in place until the base teardown has returned, so key presses are
        // still supplied while the system is being closed.
        HeadlessSetStarvedHandler(nullptr);
    }
    // The order matters: the display's modes are replaced first and listed afterwards, so that the
    // searches under test see the new set and not the previous one.
    static void UseModes(const std::vector<HeadlessMode> &modes) {
        HeadlessSetModes(modes);
        WListDisplayModes();
    }
    // The race drawing into a window filling a 640 x 480 x 16 screen.
    void OpenRaceScreen() {
        // An ASSERT leaves only this helper, not the test that called it. After a failure here the
        // test goes on with the view size still zero.
        ASSERT_EQ(Open2d(nullptr), 0);
        // The wrappers trace to the console only while Debug is set, and several tests compare
        // that trace.
        GameConfig.Debug = 1;
        LogOpenScreen(640, 480, 16);
        RaceWindow = LogOpenWindow(640, 480, 0, 0, 16);
        ASSERT_NE(RaceWindow, 0xFFFF);
        RaceViewWidth = 640;
        RaceViewHeight = 480;
        // Throws away the trace of the opening, so that a test's next Shown() holds only what its
        // own calls printed.
        Shown();
    }
};

TEST_F(ScreenModeTest, ColourModesAreDepths) {
    // Modes 0, 1 and 2 are the valid ones. A value outside them, negative or too large, is taken
    // as 8 bits and not refused.
    const std::pair<i32, u16> cases[] = {{0, 8}, {1, 16}, {2, 32}, {3, 8}, {-1, 8}, {9, 8}};
    for (auto c : cases) EXPECT_EQ(ColourModeBits(c.first), c.second) << c.first;
}

TEST_F(ScreenModeTest, PickResolutionFallsBackByDepthThenByRenderer) {
    const std::vector<HeadlessMode> defaults = HeadlessDefaultModes();
    const std::vector<HeadlessMode> no1024at16 = {M(320, 200, 8), M(640, 480, 8), M(640, 480, 16),
                                                  M(1024, 768, 32)};
    const std::vector<HeadlessMode> only320at8 = {M(320, 200, 8), M(640, 480, 16), M(800, 600, 16)};
    const std::vector<HeadlessMode> no8bit = {M(640, 480, 16), M(800, 600, 32)};
    // The first five values after the mode list are the input, the rest the answer. Width, height,
    // mode and software are passed by pointer and rewritten. Hardware is passed by value and only
    // permits the other renderer.
    struct Case {
        const char *what;
        const std::vector<HeadlessMode> *modes;
        u16 width, height;
        i16 mode;
        u16 software, hardware;
        i16 result;
        u16 outWidth, outHeight;
        i16 outMode;
        u16 outSoftware;
    } cases[] = {
        {"software at 16 bits: the size at 8", &defaults, 320, 200, 1, 1, 1, 0, 320, 200, 0, 1},
        {"software at 16 bits: 640x480 at 8", &defaults, 800, 600, 1, 1, 1, 0, 640, 480, 0, 1},
        {"the depth's fallback before the next depth", &no1024at16, 1024, 768, 1, 0, 1, 0, 640, 480, 1, 0},
        {"the only 8-bit mode", &only320at8, 800, 600, 1, 1, 1, 0, 320, 200, 0, 1},
        {"the requested mode", &defaults, 800, 600, 2, 0, 1, 0, 800, 600, 2, 0},
        {"colour mode 9 is 0", &defaults, 640, 480, 9, 0, 1, 0, 640, 480, 0, 0},
        {"without hardware, software first", &defaults, 800, 600, 1, 0, 0, 0, 640, 480, 0, 1},
        {"software failing, the hardware", &no8bit, 800, 600, 0, 1, 1, 0, 640, 480, 1, 0},
        {"without hardware, no other renderer", &no8bit, 800, 600, 0, 1, 0, -1, 800, 600, 0, 1},
        {"no mode at all", nullptr, 640, 480, 1, 0, 1, -1, 640, 480, 1, 0},
    };
    for (const Case &c : cases) {
        // The modes are set for each row, since a row would otherwise search the list of the row
        // before. A null pointer stands for a display with no modes.
        UseModes(c.modes ? *c.modes : std::vector<HeadlessMode>{});
        u16 width = c.width, height = c.height, software = c.software;
        i16 mode = c.mode;
        // In the third row 1024 x 768 is asked at 16 bits and exists only at 32. The answer is 640
        // x 480 at 16, because another size at the same depth is tried before another depth. In
        // the eighth row software finds no 8-bit mode, so software becomes 0 and the 16-bit mode
        // is taken.
        EXPECT_EQ(PickResolution(&width, &height, &mode, &software, c.hardware), c.result) << c.what;
        EXPECT_EQ(width, c.outWidth) << c.what;
        EXPECT_EQ(height, c.outHeight) << c.what;
        // On failure the colour mode must still be the caller's. The failing rows also repeat the
        // input size and renderer in their answers, so nothing passed by pointer may change.
        EXPECT_EQ(mode, c.result == 0 ? c.outMode : c.mode) << c.what;
        EXPECT_EQ(software, c.outSoftware) << c.what;
    }
}

TEST_F(ScreenModeTest, FindModeForDepthTakes640x480BeforeTheFirstRow) {
    u16 width = 1, height = 1;
    EXPECT_EQ(FindModeForDepth(&width, &height, 8, 1), 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(FindModeForDepth(&width, &height, 16, 1), 255); // software draws only at 8
    // The 1024 x 768 mode is given first, yet the answer at 32 bits is 800 x 600. The first row of
    // the search is therefore not simply the first mode handed over.
    UseModes({M(1024, 768, 32), M(800, 600, 32), M(640, 480, 16)});
    EXPECT_EQ(FindModeForDepth(&width, &height, 32, 0), 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    // The sevens are markers: a search that fails with 255 must not write to the width.
    width = height = 7;
    EXPECT_EQ(FindModeForDepth(&width, &height, 8, 0), 255);
    EXPECT_EQ(width, 7);
    // The config variants take the renderer from UseQenRender instead of an argument. With 0 the
    // 640 x 480 x 16 mode is usable, with 1 the same mode is not.
    GameConfig.UseQenRender = 0;
    EXPECT_EQ(FindModeForConfigDepth(&width, &height, 16), 0);
    EXPECT_TRUE(ModeUsableForConfig(640, 480, 16));
    GameConfig.UseQenRender = 1;
    EXPECT_EQ(FindModeForConfigDepth(&width, &height, 16), 255);
    EXPECT_FALSE(ModeUsableForConfig(640, 480, 16));
}

TEST_F(ScreenModeTest, ChooseStartResolutionSavesItsAnswer) {
    // 1024 x 768 at 16 bits cannot be drawn by the software renderer. The choice keeps that
    // renderer and falls to 640 x 480 at colour mode 0, even though the 3D device flag is set.
    GameConfig.GameScreenResolution[0] = 1024;
    GameConfig.GameScreenResolution[1] = 768;
    GameConfig.ColourDepth = 1;
    GameConfig.UseQenRender = 1;
    SystemFlags |= SF_HW3D_DEVICE;
    EXPECT_EQ(ChooseStartResolution(), 0);
    GameConfigRecord saved{};
    // The answer is read back from the file under BasePath, not from GameConfig, which proves that
    // it was saved as well as chosen.
    ASSERT_EQ(LoadGameConfig(BasePath, &saved), 0);
    EXPECT_EQ(saved.GameScreenResolution[0], 640);
    EXPECT_EQ(saved.GameScreenResolution[1], 480);
    EXPECT_EQ(saved.ColourDepth, 0);
    EXPECT_EQ(saved.UseQenRender, 1);
    UseModes({});
    EXPECT_EQ(ChooseStartResolution(), -1);
    // This is the first reading of the console in the test, so the exact match also shows that the
    // successful call before it printed nothing.
    EXPECT_EQ(Shown(), "No valid resolutions found\n");
}

TEST_F(ScreenModeTest, FindNearestAvailableResSkipsSettingsItChoseLastTime) {
    GameConfig.GameScreenResolution[0] = 800;
    GameConfig.GameScreenResolution[1] = 600;
    // Both values are out of range. The search brings the colour mode to 0 and the renderer flag
    // to 1, so later calls compare against tidy values.
    GameConfig.ColourDepth = 7;
    GameConfig.UseQenRender = 5;
    FindNearestAvailableRes();
    EXPECT_EQ(GameConfig.GameScreenResolution[0], 640);
    EXPECT_EQ(GameConfig.ColourDepth, 0);
    EXPECT_EQ(GameConfig.UseQenRender, 1);
    // The settings are now the ones the last call chose. The call returns before searching, which
    // is why even an empty mode list brings no error.
    UseModes({});
    FindNearestAvailableRes();
    EXPECT_EQ(Shown(), "");
    // One changed setting is enough to make the search run again. It fails on the empty list,
    // reports it and leaves the depth at 1.
    GameConfig.ColourDepth = 1;
    FindNearestAvailableRes();
    EXPECT_EQ(Shown(), "Error: FindNearestAvailableRes could not find a valid resolution\n");
    EXPECT_EQ(GameConfig.ColourDepth, 1);
}

TEST_F(ScreenModeTest, SelectScreenModeTakesTheScreenSizeOrTheNearestMode) {
    OpenRaceScreen();
    // A width of 0 asks for the size of the open screen, so the 640 x 480 of OpenRaceScreen is
    // filled into the configuration.
    GameConfig.GameScreenResolution[0] = 0;
    GameConfig.ColourDepth = 1;
    GameConfig.UseQenRender = 0;
    SelectScreenMode(0);
    EXPECT_EQ(GameConfig.GameScreenResolution[0], 640);
    EXPECT_EQ(GameConfig.GameScreenResolution[1], 480);
    // The renderer is set up again only when forced.
    EXPECT_EQ(Shown(), "ScreenResolution( 640 x 480 )\nMode already set\n");
    // The argument 1 forces the renderer's set-up. The mode is the same as before, yet the
    // textures are loaded again after "Mode already set".
    SelectScreenMode(1);
    EXPECT_TRUE(ShownInOrder(Shown(), {"Mode already set\n", "*** TEXTURES TO VRAM..\n"}));

    // 1600 x 1200 is missing at 8 bits, so 640 x 480 x 8 is used. That size equals the open
    // screen's, but the depth goes from 16 to 8, and so the window is changed all the same.
    GameConfig.GameScreenResolution[0] = 1600;
    GameConfig.GameScreenResolution[1] = 1200;
    GameConfig.ColourDepth = 0;
    GameConfig.UseQenRender = 1;
    Shown();
    SelectScreenMode(0);
    EXPECT_TRUE(ShownInOrder(Shown(), {"Resolution 1600x1200x8 not supported\nUsing mode 640x480x8\n"
                                       "ScreenResolution( 640 x 480 )\n",
                                       "ChangeWindow( 640,480,8 )\n", "QenRender\n"}));
    EXPECT_EQ(LastScreenDepth(), 8);
}

TEST_F(ScreenModeTest, SelectScreenModeEndsTheProgramWithoutAModeForTheDepth) {
    GameConfig.GameScreenResolution[0] = 640;
    GameConfig.GameScreenResolution[1] = 480;
    GameConfig.ColourDepth = 2;
    GameConfig.UseQenRender = 1;
    // Colour mode 2 means 32 bits, where the software renderer has no usable mode of any size, so
    // there is nothing to fall back to. The expected text is a pattern: the brackets are escaped
    // and ".*" spans whatever stands between the two reports.
    EXPECT_FATAL_REPORT(SelectScreenMode(0), 7,
                        "Resolution 640x480x32 not supported\n.*Could not get screen resolution for "
                        "this number of colours, depth\\(32\\)\n");
}

TEST_F(ScreenModeTest, TheSameModeChangesNothing) {
    OpenRaceScreen();
    u16 window = RaceWindow, port = RacePort;
    // The message serves as a probe. A real mode change takes messages off the screen, as the next
    // test shows, so a time still at 100 means that path was not entered.
    MessageSlots[0].TimeLeft = 100;
    EXPECT_FALSE(ScreenResolution(640, 480, 16));
    EXPECT_EQ(Shown(), "ScreenResolution( 640 x 480 )\nMode already set\n");
    EXPECT_EQ(RaceWindow, window);
    EXPECT_EQ(RacePort, port);
    EXPECT_EQ(OpenScreenCount(), 1);
    // The messages keep their time: nothing of the race screen was redone.
    EXPECT_EQ(MessageSlots[0].TimeLeft, 100);
    MessageSlots[0].TimeLeft = 0;
    // Another depth at the same size is a change.
    EXPECT_TRUE(ScreenResolution(640, 480, 8));
}

TEST_F(ScreenModeTest, AChangedModeReopensTheRaceWindowAtTheCorner) {
    UseModes({M(640, 480, 16), M(800, 600, 8)});
    OpenRaceScreen();
    // The split screen must not halve the stored view: its height is expected to be the full 600
    // below.
    SplitScreen = 1;
    MessageSlots[5].TimeLeft = 300;
    EXPECT_TRUE(ScreenResolution(800, 600, 8));
    EXPECT_FALSE(MessageIsShowing(5));
    // The numbers before the wrapper names are the open screens left after the call. The old
    // screen goes to 0 before the new one brings the count to 1, so two screens are never open
    // together.
    EXPECT_TRUE(ShownInOrder(Shown(), {"ScreenResolution( 800 x 600 )\n", "0. CloseScreen()\n",
                                       "1. OpenScreen( 800x600x8 )\n", "ChangeWindow( 800,600,8 )\n"}));
    // The window is looked up through RaceWindow after the change, because the handle from before
    // belongs to a window that has been closed.
    Window *w = WindowPointer(RaceWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 800);
    EXPECT_EQ(w->Height, 600);
    EXPECT_EQ(w->Bits, 8);
    EXPECT_EQ(w->ScreenX, 0);
    EXPECT_EQ(w->ScreenY, 0);
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(ScreenBits, 8);
    EXPECT_EQ(GameConfig.ScreenWidth, 800);
    EXPECT_EQ(GameConfig.ScreenHeight, 600);
    EXPECT_EQ(GameConfig.WindowWidth, 800);
    EXPECT_EQ(GameConfig.WindowHeight, 600);
    EXPECT_EQ(RaceScreenWidth, 800);
    EXPECT_EQ(RaceViewHeight, 600);
    EXPECT_NE(RacePort, 0xFFFF);
    // One screen and one window remain, so the old pair was closed and not merely replaced in the
    // globals.
    EXPECT_EQ(OpenScreenCount(), 1);
    EXPECT_EQ(OpenWindowCount(), 1);
}

TEST_F(ScreenModeTest, TheWrappersCountAndTrace) {
    GameConfig.Debug = 1;
    GameConfig.ColourDepth = 0;
    LogOpenScreen(640, 480, 16);
    LogOpenScreen(800, 600, 0xFFFF); // the depth in force
    EXPECT_EQ(LastScreenDepth(), 16);
    u16 window = LogOpenWindow(320, 200, 4, 6, 0xFFFF); // the configured depth
    EXPECT_EQ(WindowPointer(window)->Bits, 8);
    EXPECT_EQ(GameConfig.WindowWidth, 320);
    LogCloseWindow(window);
    // The same handle is closed twice, and there are three screen closes for two opens. The
    // counters stop at 0 instead of going below it, which would wrap or upset later counts.
    LogCloseWindow(window);
    LogCloseScreen();
    LogCloseScreen();
    LogCloseScreen();
    EXPECT_TRUE(ShownInOrder(Shown(), {"1. OpenScreen( 640x480x16 )\n", "2. OpenScreen( 800x600x16 )\n",
                                       "1.OpenWindow( 320x200@4,6 )\n", "0. CloseWindow()\n",
                                       "0. CloseWindow()\n", "1. CloseScreen()\n", "0. CloseScreen()\n",
                                       "0. CloseScreen()\n"}));
    EXPECT_EQ(OpenScreenCount(), 0);
    EXPECT_EQ(OpenWindowCount(), 0);
    // Debug silences the trace only. The screen is still opened and counted.
    GameConfig.Debug = 0;
    LogOpenScreen(640, 480, 16);
    EXPECT_EQ(Shown().find("OpenScreen"), std::string::npos);
    EXPECT_EQ(OpenScreenCount(), 1);
}

TEST_F(ScreenModeTest, TheRaceViewShrinksToHalfTheScreenAndGrowsToItsWidth) {
    OpenRaceScreen();
    std::vector<u16> widths;
    // Each step takes 16 off the width: 640 becomes 624 first and reaches 320 after 20 steps, at
    // index 19. The ten further calls meet the lower limit, still return 1 and change nothing.
    for (int k = 0; k < 30; ++k) {
        EXPECT_EQ(ShrinkRaceView(), 1);
        widths.push_back((u16)RaceViewWidth);
    }
    EXPECT_EQ(widths[0], 624);
    EXPECT_EQ(widths[19], 320);
    EXPECT_EQ(widths[29], 320);
    // The height follows the width in the screen's proportions: 320 * 480 / 640 = 240.
    EXPECT_EQ(RaceViewHeight, 240);
    EXPECT_EQ(GameConfig.WindowWidth, 320);
    Window *w = WindowPointer(RaceWindow);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Width, 320);
    // Half of what is left over goes on each side: (640 - 320) / 2 = 160 across and (480 - 240) /
    // 2 = 120 down.
    EXPECT_EQ(w->ScreenX, 160); // centred
    EXPECT_EQ(w->ScreenY, 120);
    // Twenty steps would restore the full width. The other ten show that the view does not grow
    // past the screen.
    for (int k = 0; k < 30; ++k) GrowRaceView();
    EXPECT_EQ(RaceViewWidth, 640);
    EXPECT_EQ(RaceViewHeight, 480);
    EXPECT_EQ(OpenWindowCount(), 1);
    // The same size again: nothing reopened.
    Shown();
    u16 window = RaceWindow, port = RacePort;
    EXPECT_EQ(ResizeRaceView(640, 480), 1);
    EXPECT_EQ(RaceWindow, window);
    EXPECT_EQ(RacePort, port);
    EXPECT_EQ(OpenWindowCount(), 1);
    EXPECT_EQ(Shown(), "");
}

TEST_F(ScreenModeTest, CheckGraphicsModesNeedsAn8BitMode) {
    // The configuration asks for the hardware renderer at 16 bits. The check turns it to the
    // software renderer and colour mode 0, and the 8-bit modes of the default list make that
    // possible.
    GameConfig.GameScreenResolution[0] = 1024;
    GameConfig.GameScreenResolution[1] = 768;
    GameConfig.ColourDepth = 1;
    GameConfig.UseQenRender = 0;
    EXPECT_EQ(CheckGraphicsModes(), 0);
    EXPECT_EQ(GameConfig.UseQenRender, 1);
    EXPECT_EQ(GameConfig.ColourDepth, 0);
    // With only a 16-bit mode left the software renderer has nothing to draw in, so the check
    // fails and says why.
    UseModes({M(640, 480, 16)});
    EXPECT_EQ(CheckGraphicsModes(), -1);
    EXPECT_EQ(Shown(), "No 3D Hardware and No 256 colour graphics modes available !\n");
}

TEST_F(ScreenModeTest, TheResolutionMenuListsTheDepthsModesAndAClickChoosesOne) {
    UseModes({M(320, 200, 8), M(640, 480, 16), M(800, 600, 16), M(1024, 768, 32)});
    OpenRaceScreen();
    // Colour mode 1 limits the menu to the 16-bit modes. The 320 x 200 x 8 and 1024 x 768 x 32
    // modes must not appear, which leaves two sizes between item 0 and EXIT.
    GameConfig.ColourDepth = 1;
    PlayerCar[0] = 2;
    // The 3D device renders 640 x 480 at 16 bits, not 800 x 600.
    FindScreenMode(640, 480, 16)->Flags |= SMF_ACCELERATED;
    // The complement is computed as an int, so it is cast back to the width of Flags. Clearing the
    // flag is what puts the exclamation marks round 800 x 600 in the menu.
    FindScreenMode(800, 600, 16)->Flags &= (u16)~SMF_ACCELERATED;
    // The mouse moves one line down and clicks in the first pass.
    HeadlessMoveMouse(0, 12, 1);
    EXPECT_EQ(ResolutionMenu(RaceWindow), 8);
    ASSERT_EQ(OverlayMenuCount(), 4);
    EXPECT_STREQ(OverlayMenuItemText(1), "640 x 480");
    EXPECT_STREQ(OverlayMenuItemText(2), "! 800 x 600 !");
    EXPECT_STREQ(OverlayMenuItemText(3), "EXIT");
    EXPECT_EQ(GameConfig.GameScreenResolution[0], 800);
    EXPECT_EQ(GameConfig.GameScreenResolution[1], 600);
    EXPECT_STREQ(MessageSlots[2].Text, "CHOSEN RESOLUTION 800X600");
    EXPECT_TRUE(ShownInOrder(Shown(), {"ScreenResolution( 800 x 600 )\n", "ChangeWindow( 800,600,16 )\n"}));
    // Left without a choice: nothing changes.
    HeadlessMoveMouse(0, 0, 0);
    // The quit request ends the menu without a click. It returns -1 and the 800 chosen before
    // stays in the configuration.
    HeadlessPostQuit();
    EXPECT_EQ(ResolutionMenu(RaceWindow), -1);
    EXPECT_EQ(GameConfig.GameScreenResolution[0], 800);
}

}  // namespace
