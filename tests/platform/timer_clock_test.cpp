// The 20 ms timer on the headless clock, closing it at any moment, and the game
// clock with pauses and long runs.
#include <cstdio>
#include <string>
#include <vector>
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include <cstdlib>
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

struct TimerTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        SystemFlags |= SF_CONSOLE;
        ASSERT_EQ(WOpenSystem(), 1);
        HeadlessClearConsole();
        Moments().clear();
    }
    void TearDown() override {
        WCloseTimer();
        WCloseSystem();
        QenTest::TearDown();
    }
    static std::vector<u64> &Moments() {
        static std::vector<u64> moments;
        return moments;
    }
    static void Hook() { Moments().push_back(HeadlessNow()); }
};

TEST_F(TimerTest, TicksFallOnEvery20msBoundaryWhileTheTimerRuns) {
    SetTimerCallbackFunction(Hook);
    HeadlessAdvance(5000); // the period counts from the open
    ASSERT_EQ(WOpenTimer(), 0);
    HeadlessAdvance(19999);
    EXPECT_EQ(WTimerTickCount(), 0u);
    HeadlessAdvance(1);
    EXPECT_EQ(WTimerTickCount(), 1u);
    HeadlessAdvance(65000);
    EXPECT_EQ(WTimerTickCount(), 4u);
    EXPECT_EQ(Moments(), (std::vector<u64>{25000, 45000, 65000, 85000}));

    HeadlessClearConsole();
    EXPECT_EQ(WCloseTimer(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Timer...(4)\n");
    // One more tick came while it waited for a last one; none after.
    HeadlessAdvance(1000000);
    EXPECT_EQ(Moments().size(), 5u);
}

TEST_F(TimerTest, CloseIsSafeBeforeOpenTwiceAndWhenTheTimerIsLocked) {
    EXPECT_EQ(WCloseTimer(), 0);
    EXPECT_EQ(WCloseTimer(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Timer...(0)\nTimer...(0)\n");
    EXPECT_EQ(HeadlessVerticalBlanks(), 0u);

    // No time passes during the waits, so no tick can come: the timer is
    // reported locked after 10 blanks and stopped all the same.
    SetTimerCallbackFunction(Hook);
    ASSERT_EQ(WOpenTimer(), 0);
    HeadlessSetFramePeriod(0);
    HeadlessClearConsole();
    EXPECT_EQ(WCloseTimer(), 0);
    EXPECT_EQ(HeadlessConsoleText(), "Timer...(0)\nTimer seems to be locked...\n");
    EXPECT_EQ(HeadlessVerticalBlanks(), 10u);
    HeadlessAdvance(100000);
    EXPECT_TRUE(Moments().empty());

    HeadlessFail(HF_TIMER);
    EXPECT_EQ(WOpenTimer(), -1);
}

TEST_F(TimerTest, AddedTimersRunTheSameHookOnTheirOwnPeriods) {
    SetTimerCallbackFunction(Hook);
    ASSERT_EQ(WOpenTimer(), 0);
    HeadlessAdvance(5000);
    u32 id = 0;
    ASSERT_EQ(WAddTimer(&id, 30), 0);
    EXPECT_NE(id, 0u);
    HeadlessAdvance(65000);
    EXPECT_EQ(Moments(), (std::vector<u64>{20000, 35000, 40000, 60000, 65000}));
    EXPECT_EQ(WTimerTickCount(), 5u);

    // The table holds four more timers.
    u32 more[4] = {};
    EXPECT_EQ(WAddTimer(&more[0], 1000), 0);
    EXPECT_EQ(WAddTimer(&more[1], 1000), 0);
    EXPECT_EQ(WAddTimer(&more[2], 1000), 0);
    EXPECT_EQ(WAddTimer(&more[3], 1000), -1);
    EXPECT_EQ(WAddTimer(nullptr, 1000), -1);

    // Removing waits for a tick, then the timer is gone.
    WRemoveTimer(&id);
    EXPECT_EQ(id, 0u);
    for (u32 &m : more) WRemoveTimer(&m);
    Moments().clear();
    HeadlessAdvance(100000);
    EXPECT_EQ(Moments().size(), 5u); // the first timer's only
    WCloseTimer();

    // With nothing ticking, the removal reports the timer locked and removes it.
    ASSERT_EQ(WAddTimer(&id, 1000000), 0);
    HeadlessClearConsole();
    WRemoveTimer(&id);
    EXPECT_EQ(HeadlessConsoleText(), "Timer seems to be locked...\n");
    Moments().clear();
    HeadlessAdvance(3000000);
    EXPECT_TRUE(Moments().empty());
}

TEST_F(TimerTest, GameClockLeavesPausesOutAndNeverWraps) {
    TimerRate = 100;
    WResetGameTime();
    HeadlessAdvance(1234567);
    EXPECT_EQ(WGetGameTime(), 123);
    WPauseGameTime();
    HeadlessAdvance(5000000);
    HeadlessClearConsole();
    WPauseGameTime(); // a second pause keeps the first one's start, and says so
    EXPECT_EQ(HeadlessConsoleText(), "Game clock already paused.\n");
    HeadlessAdvance(1000000);
    WResumeGameTime();
    EXPECT_EQ(WGetGameTime(), 123);
    HeadlessClearConsole();
    WResumeGameTime(); // nothing to resume
    EXPECT_EQ(HeadlessConsoleText(), "Game clock not paused.\n");
    HeadlessAdvance(10000);
    EXPECT_EQ(WGetGameTime(), 124);

    // Seven hours at 100 ticks a second: the millisecond product passes 2^31.
    WResetGameTime();
    HeadlessAdvance(7ull * 3600 * 1000000);
    EXPECT_EQ(WGetGameTime(), 7 * 3600 * 100);
}

TEST_F(TimerTest, WaitLetsTheEngineClockMoveByTheTicksAsked) {
    TimerRate = 100;
    SystemFlags |= SF_TIMER;
    WResetGameTime();
    u64 before = HeadlessNow();
    Wait(50);
    EXPECT_EQ(ReadTimer(), 5u);
    EXPECT_GE(HeadlessNow() - before, 50000u);
    EXPECT_LT(HeadlessNow() - before, 60000u);
    // Less than one tick, or no rate at all, returns at once.
    before = HeadlessNow();
    Wait(9);
    SystemFlags &= ~SF_TIMER;
    Wait(1000);
    EXPECT_EQ(HeadlessNow(), before);
}

// A fatal report raised by the hook closes the timer from inside the hook; the
// close waits for a tick, and on the headless clock ticks run right there. The
// hook must not run again inside itself: the report is made once and the program
// ends with its code.
u32 FatalHookRuns = 0;
void FatalHook() {
    fprintf(stderr, "hook run %u\n", ++FatalHookRuns);
    Error(ERR_FATAL, 7, "Hook failed\n");
}

struct TimerHookTest : QenTest {};

TEST_F(TimerHookTest, AFatalReportInTheHookEndsTheProgramOnceWithItsCode) {
    EXPECT_EXIT(
        {
            if (OpenQuietSystem() != 0) exit(1);
            HeadlessPressKey(0x39); // the key the report waits for
            SetTimerCallbackFunction(FatalHook);
            HeadlessAdvance(20000);
            exit(2);
        },
        ::testing::ExitedWithCode(7), "^hook run 1\n$");
}

} // namespace

// With QEN_HEADLESS_TIME=real the clock is the steady clock and idle steps
// run the timers that fell due.
TEST_F(TimerTest, RealHeadlessTimeRunsTimersFromIdle) {
    setenv("QEN_HEADLESS_TIME", "real", 1);
    HeadlessReset();
    unsetenv("QEN_HEADLESS_TIME");
    static u32 ticks;
    ticks = 0;
    HostDriver *host = CurrentHost();
    ASSERT_EQ(host->timerStart(1000, [] { ++ticks; }), HOST_OK);
    u64 start = host->clockMicroseconds();
    for (u32 i = 0; i < 100000 && ticks < 3; ++i) host->idle();
    EXPECT_GE(ticks, 3u);
    EXPECT_GE(host->clockMicroseconds() - start, 2000u); // three 1 ms periods began after start
    host->timerStop();
    HeadlessReset();
    u64 virtualStart = host->clockMicroseconds();
    host->idle();
    EXPECT_EQ(host->clockMicroseconds() - virtualStart, 1000u); // virtual again: one step, 1 ms
}

// On the steady clock a vertical blank comes a frame period after the last,
// as on a display: a loop paced by blanks (the menus) runs no faster than one,
// and the clock its timed input follows never runs ahead of the real one.
TEST_F(TimerTest, RealHeadlessTimeWaitsForEachVerticalBlank) {
    setenv("QEN_HEADLESS_TIME", "real", 1);
    HeadlessReset();
    unsetenv("QEN_HEADLESS_TIME");
    HeadlessSetFramePeriod(10000);
    HostDriver *host = CurrentHost();
    const u64 start = host->clockMicroseconds();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(host->waitVerticalBlank(), HOST_OK);
    EXPECT_GE(host->clockMicroseconds() - start, 30000u);
    EXPECT_LE(HeadlessNow(), host->clockMicroseconds());
    EXPECT_EQ(HeadlessVerticalBlanks(), 3u);
    HeadlessReset();
}
