// Fixture of the menu loop's tests.
#include "tests/game/shell/d_menu/front_end_fixture.h"
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "game/presentation/sound_effects.h"
#include "game/race/controls.h"
#include "game/shell/d_menu/key_names.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/screen_modes.h"
#include "game/track/text_lines.h"
#include "game/track/track_list.h"
#include "tests/game/shell/d_menu/menu_fixture.h"

// Brings the whole front end up on the headless platform for each test and takes it down again,
// and gives tests the means to script input and find menu items. Key and mouse helpers only queue
// timed events, so a test queues its input first and then runs the menu code that consumes it. The
// mouse helpers share scriptX and scriptY, the place the pointer will have reached after the moves
// queued so far.
void FrontEndTest::SetUp() {
    QenTest::SetUp();
    LinkDataSet(dir);
    // Installed before anything opens and removed last in TearDown(), so opening and closing are
    // covered as well as the test itself.
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_ENTER); });
    memset(&GameConfig, 0, sizeof GameConfig);
    memset(&UserData, 0, sizeof UserData);
    memset(&LanguageInfo, 0, sizeof LanguageInfo);
    SetGameConfigName(nullptr);
    ResetScreenModes();
    ResetNearestAvailableRes();
    FrontEndWindow = Font4x7 = 0xFFFF;  // as the program starts: none open
    HeadlessSetSoundAvailable(true);
    // The program's own path to the menus: start-up, then the front end's
    // opening (track list, paths, key names, controls, settings, track,
    // championship and results), from the state a program starts with.
    ResetFrontEndState();
    ForgetFrontEndRun();
    OpenGame();
    // A failure here skips the test body, but TearDown() still runs.
    ASSERT_EQ(OpenFrontEnd(), 0);
    ASSERT_EQ(DMenuOpen(), 0);
    // Drops the start-up messages, so the first Shown() in a test returns just what the test
    // caused.
    HeadlessClearConsole();
}

void FrontEndTest::TearDown() {
    CloseSfx();
    DCloseMenuScreen();
    DCloseFrontEndFonts();
    DMenuFree();
    // The texts are freed only while the system is still open, as a test may have closed it
    // already.
    if (SystemFlags & SF_SYSTEM_OPEN) {
        FreeGameText();
        FreeClassText();
    }
    SetGameConfigName(nullptr);
    FrontEndWindow = 0xFFFF;
    QenTest::TearDown();
    HeadlessSetStarvedHandler(nullptr);
}

// Reading also clears, so each call returns the text printed since the last one.
std::string FrontEndTest::Shown() {
    std::string text = HeadlessConsoleText();
    HeadlessClearConsole();
    return text;
}

// A missing label is recorded as a failure, and item 0 is returned in place of the negative index
// so that the test can run on.
u16 FrontEndTest::Labelled(const char *label) {
    i16 i = DFindMenuLabel(label);
    EXPECT_GE(i, 0) << label;
    return i < 0 ? 0 : (u16)i;
}

u16 FrontEndTest::WithSlot(i16 slot) {
    // The function number is compared only on items flagged MF_HANDLER; the first match wins.
    for (u16 i = 0; i < DNumMenuItems; ++i)
        if ((DMenuItems[i].flags & MF_HANDLER) && DMenuItems[i].function == slot) return i;
    ADD_FAILURE() << "no item names slot " << slot;
    return 0;
}

u32 FrontEndTest::Now() const {
    return (u32)(HeadlessNow() / 1000);
}

// The key is released 50 ms after it goes down: pressed at 1000, up at 1050.
void FrontEndTest::Key(u32 atMs, u8 scan) {
    HeadlessScriptEvent down, up;
    down.ms = atMs;
    down.kind = HEADLESS_SCRIPT_KEY_DOWN;
    down.scan = scan;
    up = down;
    up.ms = atMs + 50;
    up.kind = HEADLESS_SCRIPT_KEY_UP;
    HeadlessScriptInput({down, up});
}

// Takes a screen position but queues the step from the last one: from (100, 50) to (300, 40) it
// sends (200, -10). Moves must therefore be queued in the order they are to happen.
void FrontEndTest::Move(u32 atMs, i32 x, i32 y) {
    HeadlessScriptEvent e;
    e.ms = atMs;
    e.kind = HEADLESS_SCRIPT_MOUSE;
    e.x = x - scriptX;
    e.y = y - scriptY;
    scriptX = x;
    scriptY = y;
    HeadlessScriptInput({e});
}

// The button goes down 20 ms after the move, so the pointer is already in place when the press
// arrives.
void FrontEndTest::Hold(u32 atMs, i32 x, i32 y) {
    Move(atMs, x, y);
    HeadlessScriptEvent e;
    e.ms = atMs + 20;
    e.kind = HEADLESS_SCRIPT_MOUSE;
    e.buttons = 1;
    HeadlessScriptInput({e});
}

void FrontEndTest::Release(u32 atMs) {
    HeadlessScriptEvent e;
    e.ms = atMs;
    e.kind = HEADLESS_SCRIPT_MOUSE;
    HeadlessScriptInput({e});
}

// The press comes at atMs + 20 and the release at atMs + 60, which holds the button for 40 ms.
void FrontEndTest::Click(u32 atMs, i32 x, i32 y) {
    Hold(atMs, x, y);
    Release(atMs + 60);
}

// Searches the controls active at the moment of the call. When none matches both item and param it
// returns false and leaves x and y as they were.
bool FrontEndTest::ControlCentre(u16 item, i16 param, i32 *x, i32 *y) {
    for (u16 i = 0; i < DActiveControlCount(); ++i) {
        const DActiveControl *c = DActiveControlAt(i);
        if (c->item == item && c->param == param) {
            *x = (c->x0 + c->x1) / 2;
            *y = (c->y0 + c->y1) / 2;
            return true;
        }
    }
    return false;
}
