// Engine timer over the platform's game clock: rate, reading and the hooks used
// while the engine timer is not installed.
#include "engine/core/timer.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/platform.h"

// Keeps the engine's tick rate and tick count on top of the platform's game clock. The SF_TIMER
// bit in SystemFlags decides the path: while it is set, rate calls use TimerRate and reads come
// from the game clock; while it is clear, they go to the hooks. A read with no read hook still
// falls back to the game clock.
u32 TimerRate;
float TimerInverse;
u32 TimerTicks;

namespace {

struct TimerHooks {
    TimerRateHookRoutine rate;
    TimerSetRateHookRoutine setRate;
    TimerReadHookRoutine read;
};

TimerHooks Hooks;

// Rate and inverse change together here, so they stay in step: a rate of 50 gives an inverse of
// 0.02.
void SetRate(u32 rate) {
    TimerRate = rate;
    // A zero rate would make the inverse infinite and poison every time sum.
    TimerInverse = rate ? 1.0f / (float)rate : 0.0f;
}

} // namespace

void OpenTimer(u32 rate) {
    SystemFlags |= SF_TIMER;
    SetRate(rate);
    WResetGameTime();
    TimerTicks = 0;
    if (WOpenTimer() == -1) {
        SystemFlags &= ~(u32)SF_TIMER;
        Printf("Error opening timer\n");
    }
}

// Unlike OpenTimer, this sets the flag and zeroes the clock without calling WOpenTimer.
void RestartTimer(u32 rate) {
    SystemFlags |= SF_TIMER;
    SetRate(rate);
    WResetGameTime();
    TimerTicks = 0;
}

void CheckTimerInstalled() {
    if (!(SystemFlags & SF_TIMER))
        ErrorMessage("Can't restore timer when it hasn't been installed.", "", ERR_SERIOUS,
                     EC_TABLES);
}

i32 RestoreTimer() {
    CheckTimerInstalled();
    WCloseTimer();
    SystemFlags &= ~(u32)SF_TIMER;
    return 0;
}

u32 ReadTimer() {
    if (!(SystemFlags & SF_TIMER) && Hooks.read) return Hooks.read();
    // The clock's value overwrites TimerTicks, so steps added by IncrementTimer last only until
    // this line runs again.
    TimerTicks = (u32)WGetGameTime();
    return TimerTicks;
}

void SetTimerFrequency(u32 rate) {
    if (SystemFlags & SF_TIMER)
        SetRate(rate);
    else if (Hooks.setRate)
        Hooks.setRate(rate);
}

i32 GetTimerFrequency() {
    if (SystemFlags & SF_TIMER) return (i32)TimerRate;
    if (Hooks.rate) return (i32)Hooks.rate();
    return -1;
}

i32 SetTimerHooks(TimerRateHookRoutine rate, TimerSetRateHookRoutine setRate,
                  TimerReadHookRoutine read) {
    Hooks.rate = rate;
    Hooks.setRate = setRate;
    Hooks.read = read;
    return 0;
}

void ClearTimerHooks() {
    Hooks = TimerHooks{};
}

// Returns the masked flag bit itself, so test it for non-zero rather than comparing it with 1.
u32 TimerInstalled() {
    return SystemFlags & SF_TIMER;
}

u32 IncrementTimer() {
    return ++TimerTicks;
}

void ResetTimerCount() {
    WResetGameTime();
    TimerTicks = 0;
}

void PauseTimer() {
    WPauseGameTime();
}

void ResumeTimer() {
    WResumeGameTime();
}

i32 DefaultFrameRate() {
    return 50;
}

void WaitFrame() {
    WWaitVerticalBlank();
}
