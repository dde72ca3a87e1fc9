// The pause menu: moving between the items that can be chosen, a held key
// acting once, the screen switched to 640 x 480 and back, the saved screen's
// file, and the calibration copy.
#include <cstdio>
#include <cstring>
#include <vector>
#include "engine/core/keys.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/pause_menu.h"
#include "game/shell/screen_modes.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/game/shell/game_fixture.h"

namespace {

// Keyboard scan codes of the up and down arrows, used both in the scripts and in the direct call
// of PauseMenuStep.
constexpr u8 UP = 72, DOWN = 80;

// Opens the game and lets the front end's window stand in for the race window, with a sprite port
// covering all of its 640 x 480. Tests queue their keys with Script first, and PauseMenu then runs
// until the scripted Enter ends it.
class PauseMenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        OpenGame();
        RaceWindow = FrontEndWindow;
        RacePort = OpenSpritePort(0, 0, 640, 480, RaceWindow);
        SetCurrentSpritePort(RacePort);
        Shown();
    }
    void TearDown() override {
        HeadlessClearScript();
        // Only the port is closed here. RaceWindow is the front end's window under another name,
        // so it is merely forgotten.
        if (RacePort != 0xFFFF) CloseSpritePort(RacePort);
        RacePort = RaceWindow = 0xFFFF;
        CloseGame();
        GameTest::TearDown();
    }
    // Key presses (and releases, as negative scan codes) 40 ms apart from now.
    void Script(const std::vector<i32> &keys) {
        std::vector<HeadlessScriptEvent> events;
        // The clock's value is divided by 1000 to get the ms the events use. Counting from now
        // matters because a test may queue several scripts, and the clock has moved on by the
        // later ones.
        u32 ms = (u32)(HeadlessNow() / 1000) + 40;
        for (i32 key : keys) {
            HeadlessScriptEvent e;
            e.ms = ms;
            // The sign gives the direction and the size gives the key: 80 presses down, -80
            // releases it.
            e.kind = key < 0 ? HEADLESS_SCRIPT_KEY_UP : HEADLESS_SCRIPT_KEY_DOWN;
            e.scan = (u8)(key < 0 ? -key : key);
            events.push_back(e);
            ms += 40;
        }
        HeadlessScriptInput(events);
    }
};

// Every case ends with Enter, and the result is the number of the item chosen, counted from
// CONTINUE as 0. Empty lines keep their number, so three steps down give 0, 1, 2, 4. A fourth
// stays at 4, and one step up from there returns to 2.
TEST_F(PauseMenuTest, UpAndDownMoveBetweenTheItemsThatCanBeChosen) {
    struct Case {
        std::vector<i32> keys;
        u16 result;
    };
    const Case cases[] = {
        {{UP, -UP}, 0},  // the title and the empty line above CONTINUE cannot be chosen
        {{}, 0},
        {{DOWN, -DOWN}, 1},
        {{DOWN, -DOWN, DOWN, -DOWN}, 2},
        {{DOWN, -DOWN, DOWN, -DOWN, DOWN, -DOWN}, 4},  // past the empty line
        {{DOWN, -DOWN, DOWN, -DOWN, DOWN, -DOWN, DOWN, -DOWN, UP, -UP}, 2},
    };
    for (const Case &c : cases) {
        std::vector<i32> keys = c.keys;
        keys.push_back(SC_ENTER);
        keys.push_back(-SC_ENTER);
        Script(keys);
        EXPECT_EQ(PauseMenu(), c.result) << c.keys.size();
    }
    // The step function counts rows from the title, two above CONTINUE, so row 6 is result 4. It
    // is the last that can be chosen, and down leaves it where it is.
    EXPECT_EQ(PauseMenuStep(PauseMenuItems, 6, DOWN), 6);
}

// Repeats without a release between them count as one press: three downs move one item. In the
// second script the release makes the next down count, which gives 2.
TEST_F(PauseMenuTest, AHeldKeyActsOnce) {
    // Down held with its repeats, then released and pressed again.
    Script({DOWN, DOWN, DOWN, -DOWN, SC_ENTER, -SC_ENTER});
    EXPECT_EQ(PauseMenu(), 1);
    Script({DOWN, DOWN, -DOWN, DOWN, -DOWN, SC_ENTER, -SC_ENTER});
    EXPECT_EQ(PauseMenu(), 2);
}

TEST_F(PauseMenuTest, A640By480ScreenKeepsItsModeAndAnotherIsSwitchedAndBack) {
    Script({SC_ENTER});
    EXPECT_EQ(PauseMenu(), 0);
    EXPECT_EQ(Shown().find("ScreenResolution("), std::string::npos);

    ASSERT_TRUE(ScreenResolution(800, 600, 16));
    SetCurrentSpritePort(RacePort);
    // Drops the lines of the test's own switch to 800 x 600, so that what is found below was
    // printed by the menu.
    Shown();
    Script({SC_ENTER});
    EXPECT_EQ(PauseMenu(), 0);
    const std::string shown = Shown();
    const size_t to640 = shown.find("ScreenResolution( 640 x 480 )\n");
    ASSERT_NE(to640, std::string::npos) << shown;
    // Each search starts where the last one matched, which proves the order: to 640 x 480, back to
    // 800 x 600, then the window changed to match.
    const size_t back = shown.find("ScreenResolution( 800 x 600 )\n", to640);
    ASSERT_NE(back, std::string::npos) << shown;
    EXPECT_NE(shown.find("ChangeWindow( 800,600,16 )\n", back), std::string::npos) << shown;
    EXPECT_EQ(ScreenWidth, 800);
    EXPECT_EQ(WindowPointer(RaceWindow)->Width, 800);
}

TEST_F(PauseMenuTest, TheScreenGoesToTheTempFileAndComesBackWhole) {
    Window *w = WindowPointer(RaceWindow);
    // The platform's draw address is used when there is one, and the window's own pixels
    // otherwise.
    u8 *pixels = w->Platform.DrawAddress ? w->Platform.DrawAddress : w->Pixels;
    // The pattern differs along a row and from row to row, so a shifted or swapped row would show.
    // At x 40 and y 3 it is 283, stored as 27.
    for (u32 y = 0; y < w->Height; ++y)
        for (u32 x = 0; x < (u32)w->Width * w->PixelBytes; ++x) pixels[y * w->Pitch + x] = (u8)(x * 7 + y);
    ASSERT_EQ(SaveScreenToTemp(RaceWindow), 0);
    // The file holds 640 x 480 pixels of 2 bytes, 614400 in all, with no room for padding at the
    // row ends.
    EXPECT_EQ(ReadFile("temp0.tmp").size(), 640u * 480 * 2);
    const std::vector<u8> kept(pixels, pixels + (size_t)w->Pitch * w->Height);
    // With the window cleared, a match below can only come from the file.
    ClearWindow(RaceWindow);
    ASSERT_EQ(RestoreScreenFromTemp(RaceWindow), 0);
    // Rows are compared one by one over their visible width, because bytes between the width and
    // the pitch are not in the file.
    for (u32 y = 0; y < w->Height; ++y)
        ASSERT_EQ(memcmp(pixels + y * w->Pitch, kept.data() + y * w->Pitch, (size_t)w->Width * 2), 0) << y;
}

TEST_F(PauseMenuTest, AFileThatIsNotTheWindowsPicturesIsRefused) {
    Window *w = WindowPointer(RaceWindow);
    u8 *pixels = w->Platform.DrawAddress ? w->Platform.DrawAddress : w->Pixels;
    const std::string whole(640u * 480 * 2, '\x5A');
    // An empty file, one a byte short, one a byte too long and one of 4 bytes: only the exact
    // 614400 is accepted.
    for (const std::string &bytes : {std::string(), whole.substr(1), whole + "x", std::string(4, '\1')}) {
        // Zeroed each time, so a first pixel still at 0 shows that the refused file's bytes did
        // not reach it.
        memset(pixels, 0, (size_t)w->Pitch * w->Height);
        WriteFile("temp0.tmp", bytes);
        EXPECT_EQ(RestoreScreenFromTemp(RaceWindow), -1) << bytes.size();
        EXPECT_EQ(pixels[0], 0);
    }
    std::remove((dir + "/temp0.tmp").c_str());
    EXPECT_EQ(RestoreScreenFromTemp(RaceWindow), -1);
    EXPECT_EQ(RestoreScreenFromTemp(0xFFFF), -1);
    // The same bytes at full length are accepted, so the refusals above were due to the size.
    WriteFile("temp0.tmp", whole);
    EXPECT_EQ(RestoreScreenFromTemp(RaceWindow), 0);
    EXPECT_EQ(pixels[0], 0x5A);
}

TEST(CopyCalibrationTest, CopiesTheEightWords) {
    // Negative and large values are among the eight, and the target starts at zero, so a word left
    // out or cut short would show.
    JoystickCalibrationRecord from{{1, -2, 3, 400, -500, 6, 7, 32767}}, to{};
    CopyCalibration(&from, &to);
    EXPECT_EQ(memcmp(&from, &to, sizeof to), 0);
}

} // namespace
