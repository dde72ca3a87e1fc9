// The engine timer over the headless game clock, and the hooks that stand in
// for it when it is not installed.
#include <gtest/gtest.h>
#include <string>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

class EngineTimerTest : public QenTest {};

TEST_F(EngineTimerTest, ReadsTheGameClockAtTheChosenRate) {
    ASSERT_EQ(OpenQuietSystem(), 0);
    ASSERT_TRUE(TimerInstalled());
    EXPECT_EQ(TimerRate, 70u);
    OpenTimer(100);
    EXPECT_TRUE(TimerInstalled());
    EXPECT_EQ(TimerRate, 100u);
    EXPECT_FLOAT_EQ(TimerInverse, 0.01f);
    EXPECT_EQ(GetTimerFrequency(), 100);
    HeadlessAdvance(250000);
    EXPECT_EQ(ReadTimer(), 25u);
    EXPECT_EQ(TimerTicks, 25u);

    PauseTimer();
    HeadlessAdvance(1000000);
    ResumeTimer(); // the paused second is left out of later readings
    HeadlessAdvance(10000);
    EXPECT_EQ(ReadTimer(), 26u);

    SetTimerFrequency(50);
    EXPECT_EQ(TimerRate, 50u);
    EXPECT_FLOAT_EQ(TimerInverse, 0.02f);

    ResetTimerCount();
    EXPECT_EQ(TimerTicks, 0u);
    EXPECT_EQ(ReadTimer(), 0u);
    EXPECT_EQ(IncrementTimer(), 1u);
    EXPECT_EQ(TimerTicks, 1u);
}

TEST_F(EngineTimerTest, TimerThatFailsToOpenIsOnlyPrinted) {
    ASSERT_EQ(OpenQuietSystem(0x18 | OS_NO_TIMER), 0);
    HeadlessFail(HF_TIMER);
    HeadlessClearConsole();
    OpenTimer(100);
    EXPECT_FALSE(TimerInstalled());
    EXPECT_NE(HeadlessConsoleText().find("Error opening timer\n"), std::string::npos);
    HeadlessFail(0);
}

u32 HookRate = 33, HookTicks = 1234, HookSetTo = 0;
u32 RateHook() {
    return HookRate;
}
void SetRateHook(u32 rate) {
    HookSetTo = rate;
}
u32 ReadHook() {
    return HookTicks;
}

TEST_F(EngineTimerTest, HooksServeOnlyWhileTheTimerIsNotInstalled) {
    ASSERT_EQ(OpenQuietSystem(0x18 | OS_NO_TIMER), 0);
    ASSERT_FALSE(TimerInstalled());
    // No timer and no hooks: no rate, and the platform's game time as it is.
    EXPECT_EQ(GetTimerFrequency(), -1);
    TimerRate = 100;
    HeadlessAdvance(500000);
    EXPECT_EQ(ReadTimer(), 50u);

    EXPECT_EQ(SetTimerHooks(RateHook, SetRateHook, ReadHook), 0);
    EXPECT_EQ(ReadTimer(), 1234u);
    EXPECT_EQ(GetTimerFrequency(), 33);
    SetTimerFrequency(60);
    EXPECT_EQ(HookSetTo, 60u);
    EXPECT_EQ(TimerRate, 100u);

    RestartTimer(100);
    EXPECT_TRUE(TimerInstalled());
    EXPECT_EQ(ReadTimer(), 0u); // the clock restarted; the read hook is not asked
    EXPECT_EQ(GetTimerFrequency(), 100);
    ClearTimerHooks();
}

TEST_F(EngineTimerTest, RestoringAnUninstalledTimerIsReported) {
    ASSERT_EQ(OpenQuietSystem(0x18 | OS_NO_TIMER), 0);
    ASSERT_TRUE(SystemFlags & SF_KEYBOARD);
    HeadlessTypeKeys({SC_SPACE}); // the serious report waits for a key
    HeadlessClearConsole();
    EXPECT_EQ(RestoreTimer(), 0);
    EXPECT_NE(
        HeadlessConsoleText().find("Error : Can't restore timer when it hasn't been installed. \n"),
        std::string::npos)
        << HeadlessConsoleText();
}

TEST_F(EngineTimerTest, RestoreStopsAnInstalledTimerQuietly) {
    ASSERT_EQ(OpenQuietSystem(), 0);
    HeadlessClearConsole();
    EXPECT_EQ(RestoreTimer(), 0);
    EXPECT_FALSE(TimerInstalled());
    EXPECT_EQ(HeadlessConsoleText().find("Error"), std::string::npos);
}

TEST_F(EngineTimerTest, WaitFrameWaitsOneVerticalBlank) {
    ASSERT_EQ(OpenQuietSystem(), 0);
    u32 before = HeadlessVerticalBlanks();
    WaitFrame();
    EXPECT_EQ(HeadlessVerticalBlanks(), before + 1);
    EXPECT_EQ(DefaultFrameRate(), 50);
}

} // namespace
