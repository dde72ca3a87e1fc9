// Keyboard presses into the engine's key ring, devices lost in the background,
// mouse and joystick reads.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

struct InputTest : QenTest {
    u8 ring[24] = {};
    u16 tail = 0, head = 0;

    // The unread keys from tail to head, as the engine takes them.
    std::vector<u8> Unread() const {
        std::vector<u8> keys;
        for (u16 i = tail; i != head; i = (u16)((i + 1) % 24)) keys.push_back(ring[i]);
        return keys;
    }
};

TEST_F(InputTest, PressesEnterTheRingInOrderAndAFullRingKeepsThe23Newest) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    // Releases add nothing; a key released and pressed again adds one entry.
    HeadlessTypeKeys({2, 3, 4, 5, 6, 7, 8, 9});
    HeadlessPressKey(0x9C); // keypad Enter, an extended key
    HeadlessReleaseKey(2);
    HeadlessPressKey(2);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 10);
    EXPECT_EQ(Unread(), (std::vector<u8>{2, 3, 4, 5, 6, 7, 8, 9, 0x9C, 2}));

    tail = head = 20;
    std::vector<u8> typed;
    for (u8 scan = 30; scan < 60; ++scan) typed.push_back(scan);
    HeadlessTypeKeys(typed);
    WReadKeyBuffer(ring, &tail, &head);
    EXPECT_EQ(head, (20 + 30) % 24);
    EXPECT_EQ(Unread(), std::vector<u8>(typed.end() - 23, typed.end()));
}

// A button pressed and let go between two reads is read held once, so a quick
// click is never lost; a button held reads held until it is let go.
TEST_F(InputTest, AClickBetweenTwoReadsIsReadOnce) {
    ASSERT_EQ(WOpenMouse(), 0);
    i32 x = 0, y = 0;
    struct Case {
        const char *what;
        std::vector<u32> states; // the buttons, one change after another, before a read
        u32 reads[2];            // the next two reads
    } cases[] = {
        {"left click", {1, 0}, {1, 0}},
        {"right click", {2, 0}, {2, 0}},
        {"left held", {1}, {1, 1}},
        {"left held, right clicked", {1, 3, 1}, {3, 1}},
        {"let go", {0}, {0, 0}},
    };
    for (const Case &c : cases) {
        for (u32 buttons : c.states) HeadlessMoveMouse(0, 0, buttons);
        EXPECT_EQ(WReadMouse(&x, &y), c.reads[0]) << c.what;
        EXPECT_EQ(WReadMouse(&x, &y), c.reads[1]) << c.what;
    }
    // While in the background a press is nobody's click.
    HeadlessSetActive(false);
    HeadlessMoveMouse(0, 0, 1);
    HeadlessMoveMouse(0, 0, 0);
    HeadlessSetActive(true);
    EXPECT_EQ(WReacquireMouse(), 0);
    EXPECT_EQ(WReadMouse(&x, &y), 0u);
}

TEST_F(InputTest, BackgroundDevicesReadNothingUntilReacquired) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    ASSERT_EQ(WOpenMouse(), 0);
    HeadlessPressKey(17);
    HeadlessMoveMouse(5, -3, 2);
    HeadlessSetActive(false);

    u8 state[256];
    memset(state, 0xAA, sizeof state);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), -1);
    EXPECT_EQ(head, 0);
    EXPECT_EQ(WGetKeyState(state), -1);
    EXPECT_EQ(std::string((char *)state, 256), std::string(256, '\0')); // no key stuck down
    i32 x = 99, y = 99;
    EXPECT_EQ(WReadMouse(&x, &y), 0u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(WReacquireKeyboard(), -1); // bounded: the program is still in the background

    HeadlessSetActive(true);
    EXPECT_EQ(WReacquireKeyboard(), 0);
    EXPECT_EQ(WReacquireMouse(), 0);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 1);
    EXPECT_EQ(ring[0], 17);
    EXPECT_EQ(WGetKeyState(state), 0);
    EXPECT_EQ(state[17], 0x80);
    EXPECT_EQ(WReadMouse(&x, &y), 2u);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, -3);
    EXPECT_EQ(WReadMouse(&x, &y), 2u);
    EXPECT_EQ(x, 0); // motion since the previous read

    HeadlessFail(HF_KEYBOARD | HF_MOUSE);
    EXPECT_EQ(WOpenKeyboard(), -1);
    EXPECT_EQ(WOpenMouse(), -1);
}

TEST_F(InputTest, JoysticksAnswerInSeparateButtonBits) {
    SystemFlags |= SF_CONSOLE;
    ASSERT_EQ(WOpenSystem(), 1);
    HeadlessClearConsole();
    EXPECT_EQ(WOpenJoysticks(), -1);
    HeadlessSetJoystickCount(2);
    EXPECT_EQ(WOpenJoysticks(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "No joystick found..\nJoystick found.. 0\n");

    HeadlessSetJoystick(0, 100, -100, 0xFF);
    HeadlessSetJoystick(1, 7, 8, 0xFF);
    i32 x = 0, y = 0;
    u32 first = WReadJoystick(&x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, -100);
    u32 second = WReadJoystick2(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(first, 0x0Fu);
    EXPECT_EQ(second, 0xF0u);
    EXPECT_EQ(WCloseJoysticks(), 0);
    WCloseSystem();
}

std::string &StarvedWait() {
    static std::string what;
    return what;
}

void ScriptEscape(const char *what) {
    StarvedWait() = what;
    HeadlessPressKey(1);
}

TEST_F(InputTest, AWaitOnUnscriptedInputEndsInsteadOfHanging) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    StarvedWait().clear();
    HeadlessSetStarvedHandler(ScriptEscape);
    u32 reads = 0;
    while (tail == head && reads < 20000) {
        WReadKeyBuffer(ring, &tail, &head);
        ++reads;
    }
    EXPECT_EQ(StarvedWait(), "keyboard");
    EXPECT_EQ(ring[tail], 1);
    EXPECT_LE(reads, 10001u);

    HeadlessConsoleInput("y");
    EXPECT_EQ(WConsoleCharWaiting(), 1);
    EXPECT_EQ(WConsoleReadChar(), 'y');
    EXPECT_EQ(WConsoleReadChar(), -1);
}

using InputDeathTest = InputTest;

TEST_F(InputDeathTest, ByDefaultAStarvedWaitAbortsNamingIt) {
    EXPECT_DEATH(
        {
            while (!WConsoleCharWaiting()) {
            }
        },
        "console");
}

// A report waits for a key; meanwhile the player switches to another window and
// back, then presses a key: the wait must get it.
u32 FocusSwitches = 0;
void SwitchAwayAndBackThenPress(const char *) {
    if (++FocusSwitches > 1) exit(3); // the key was not taken: the wait would spin for ever
    HeadlessSetActive(false);
    HeadlessSetActive(true);
    HeadlessPressKey(0x39);
}

TEST_F(InputDeathTest, AReportWaitingForAKeyGetsItAfterTheFocusCameBack) {
    EXPECT_EXIT(
        {
            if (OpenQuietSystem() != 0) exit(1);
            HeadlessSetStarvedHandler(SwitchAwayAndBackThenPress);
            Error(ERR_SERIOUS, 5, "Press a key\n");
            exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A keyboard opened while the program was in the background was never acquired;
// once the program is in front, the next read takes it.
TEST_F(InputTest, AReadAcquiresAKeyboardThatCouldNotBeAcquiredInTheBackground) {
    HeadlessSetActive(false);
    ASSERT_EQ(WOpenKeyboard(), -1);
    HeadlessSetActive(true);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 0);
    HeadlessPressKey(0x1E);
    EXPECT_EQ(WReadKeyBuffer(ring, &tail, &head), 1);
    EXPECT_EQ(Unread(), std::vector<u8>{0x1E});
    u8 state[256];
    EXPECT_EQ(WGetKeyState(state), 0);
    EXPECT_EQ(state[0x1E], 0x80);
}

} // namespace
