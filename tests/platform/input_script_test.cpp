// The headless timed input script: events wait for their millisecond of the
// virtual clock, and the script file reader skips and reports what it cannot read.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

using Events = std::vector<HeadlessScriptEvent>;

HeadlessScriptEvent Key(u32 ms, u8 scan, bool down = true) {
    HeadlessScriptEvent e;
    e.ms = ms;
    e.kind = down ? HEADLESS_SCRIPT_KEY_DOWN : HEADLESS_SCRIPT_KEY_UP;
    e.scan = scan;
    return e;
}

HeadlessScriptEvent Mouse(u32 ms, i32 dx, i32 dy, u32 buttons) {
    HeadlessScriptEvent e;
    e.ms = ms;
    e.kind = HEADLESS_SCRIPT_MOUSE;
    e.x = dx;
    e.y = dy;
    e.buttons = buttons;
    return e;
}

HeadlessScriptEvent Joy(u32 ms, i32 n, i32 x, i32 y, u32 buttons) {
    HeadlessScriptEvent e;
    e.ms = ms;
    e.kind = HEADLESS_SCRIPT_JOYSTICK;
    e.index = n;
    e.x = x;
    e.y = y;
    e.buttons = buttons;
    return e;
}

bool Same(const HeadlessScriptEvent &a, const HeadlessScriptEvent &b) {
    return a.ms == b.ms && a.kind == b.kind && a.scan == b.scan && a.index == b.index &&
           a.x == b.x && a.y == b.y && a.buttons == b.buttons;
}

struct InputScriptTest : QenTest {
    u8 state[256];
    bool Down(u8 scan) {
        WGetKeyState(state);
        return state[scan] == 0x80;
    }
};

TEST_F(InputScriptTest, EventsApplyWhenTheClockReachesTheirMillisecond) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    ASSERT_EQ(WOpenMouse(), 0);
    HeadlessSetJoystickCount(1);
    ASSERT_EQ(WOpenJoysticks(), 0);
    // Given out of order: the clock, not the list, decides.
    HeadlessScriptInput({Key(30, 17, false), Key(10, 17), Mouse(20, 7, -2, 1), Joy(25, 0, 90, -40, 1)});
    EXPECT_EQ(HeadlessScriptPending(), 4u);

    HeadlessAdvance(9999);
    EXPECT_FALSE(Down(17));
    HeadlessAdvance(1);
    EXPECT_TRUE(Down(17));

    i32 x = 0, y = 0;
    HeadlessAdvance(9999); // 19.999 ms
    EXPECT_EQ(WReadMouse(&x, &y), 0u);
    EXPECT_EQ(x, 0);
    HeadlessAdvance(5001); // 25 ms: the mouse and the joystick at once
    EXPECT_EQ(WReadMouse(&x, &y), 1u);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(WReadJoystick(&x, &y), 1u);
    EXPECT_EQ(x, 90);
    EXPECT_EQ(y, -40);
    EXPECT_TRUE(Down(17));

    // A vertical-blank wait moves the clock the same way (16.667 ms).
    EXPECT_EQ(WWaitVerticalBlank(), 0);
    EXPECT_FALSE(Down(17));
    EXPECT_EQ(HeadlessScriptPending(), 0u);

    // Events for a moment already past apply as they are given.
    HeadlessScriptInput({Key(5, 30)});
    EXPECT_TRUE(Down(30));

    // A reset drops what is left.
    HeadlessScriptInput({Key(1000000, 31)});
    HeadlessReset();
    EXPECT_EQ(HeadlessScriptPending(), 0u);
}

// The 20 ms timer tick sees the keys scripted for its own millisecond and not
// those scripted after it, even inside one long advance.
u8 seenAtTick[4];
u32 ticks;
void Tick() {
    u8 state[256];
    WGetKeyState(state);
    if (ticks < 4) seenAtTick[ticks] = state[44];
    ++ticks;
}

TEST_F(InputScriptTest, TimerTicksSeeTheInputOfTheirMoment) {
    ASSERT_EQ(WOpenKeyboard(), 0);
    ticks = 0;
    memset(seenAtTick, 0xAA, sizeof seenAtTick);
    HeadlessScriptInput({Key(20, 44), Key(41, 44, false), Key(60, 44)});
    HostDriver *host = HeadlessDriver();
    ASSERT_EQ(host->timerStart(20000, Tick), HOST_OK);
    HeadlessAdvance(80000);
    host->timerStop();
    EXPECT_EQ(ticks, 4u);
    EXPECT_EQ(seenAtTick[0], 0x80); // 20 ms
    EXPECT_EQ(seenAtTick[1], 0x80); // 40 ms: the release comes at 41
    EXPECT_EQ(seenAtTick[2], 0x80); // 60 ms: pressed again at 60
    EXPECT_EQ(seenAtTick[3], 0x80);
    EXPECT_EQ(HeadlessNow(), 80000u);
}

TEST_F(InputScriptTest, TheReaderTakesEachFormAndReportsEveryOtherLine) {
    std::string text =
        "# a comment, then a blank line\n"
        "\n"
        "0 key 28\n"
        "16 up 0x1C\r\n"
        "  40 mouse -5 12 3\n"
        "50 joy 1 -16384 16383 15\n"
        "60 key 256\n"         // 2: scan out of range
        "70 press 28\n"        // 3: unknown event
        "80 mouse 1 2\n"       // 4: a field missing
        "x key 28\n"           // 5: no millisecond
        "-1 key 28\n"          // 6: negative millisecond
        "90 joy 8 0 0 0\n"     // 7: no such joystick
        "100 key 28 29\n"      // 8: a field too many
        "110 mouse 1 2 3 4 5 6\n" // 9: far too many
        "120 key 2x\n"         // 10: not a number
        "130 key 28";          // no final newline
    Events events;
    std::vector<std::string> reports;
    EXPECT_EQ(HeadlessParseScript(text, &events, &reports), 9u);
    Events expected = {Key(0, 28), Key(16, 28, false), Mouse(40, -5, 12, 3),
                       Joy(50, 1, -16384, 16383, 15), Key(130, 28)};
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) EXPECT_TRUE(Same(events[i], expected[i])) << i;
    std::vector<std::string> want = {
        "Input script line 7 ignored: bad value\n",
        "Input script line 8 ignored: unknown event\n",
        "Input script line 9 ignored: wrong number of fields\n",
        "Input script line 10 ignored: bad millisecond\n",
        "Input script line 11 ignored: bad millisecond\n",
        "Input script line 12 ignored: bad value\n",
        "Input script line 13 ignored: wrong number of fields\n",
        "Input script line 14 ignored: too many fields\n",
        "Input script line 15 ignored: bad value\n",
    };
    EXPECT_EQ(reports, want);
}

TEST_F(InputScriptTest, TheFileReaderSurvivesBinaryAndMissingFiles) {
    Events events;
    std::vector<std::string> reports;
    EXPECT_EQ(HeadlessReadScript("absent.txt", &events, &reports), -1);
    EXPECT_EQ(reports, std::vector<std::string>{"Input script absent.txt cannot be opened\n"});

    std::string junk("5 key 1\n", 8);
    junk += std::string("7 key \0 3\n", 10);
    for (u32 i = 0; i < 600; ++i) junk += (char)(i * 37);
    junk += "\n9 up 1\n";
    WriteFile("script.txt", junk);
    events.clear();
    reports.clear();
    i32 bad = HeadlessReadScript("script.txt", &events, &reports);
    EXPECT_GE(bad, 2);
    EXPECT_EQ((size_t)bad, reports.size());
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(Same(events.front(), Key(5, 1)));
    EXPECT_TRUE(Same(events.back(), Key(9, 1, false)));

    // Read events go straight into the script.
    ASSERT_EQ(WOpenKeyboard(), 0);
    HeadlessScriptInput({events.front()});
    HeadlessAdvance(5000);
    u8 state[256];
    WGetKeyState(state);
    EXPECT_EQ(state[1], 0x80);
}

} // namespace
