// The 20 ms periodic timer that runs the engine's timer hook, and the game clock
// read on demand from the host's monotonic clock.
#include <atomic>
#include "engine/core/error.h"
#include "engine/core/timer.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/platform_internal.h"

namespace {

constexpr u32 TIMER_PERIOD_US = 20000;
constexpr u32 CLOSE_WAIT_BLANKS = 10;

typedef void (*TimerHook)();

struct ClockState {
    // Written by the timer routine, which may run on the host's timer thread.
    std::atomic<u32> ticks{0};
    std::atomic<TimerHook> hook{nullptr};
    std::atomic<bool> hookRunning{false};
    // Read by a hook that closes the timer on the timer's thread.
    std::atomic<bool> timerRunning{false};
    // Game clock in milliseconds of the host clock, kept in 64 bits so that it
    // never wraps (32-bit products of elapsed time and rate wrap within hours).
    u64 start = 0;
    u64 pauseStart = 0;
    bool paused = false;
};
ClockState C;

u64 NowMilliseconds() {
    return CurrentHost()->clockMicroseconds() / 1000;
}

// The hook never runs inside itself, nor on two timers' threads at once: a hook
// that closes the timer (a fatal report does) waits for a tick, and on a host
// whose ticks run inside that wait the hook would start again, without end.
// Such a tick is counted and its hook skipped.
void WTimerCallback() {
    TimerHook hook = C.hook.load();
    if (hook && !C.hookRunning.exchange(true)) {
        hook();
        C.hookRunning.store(false);
    }
    C.ticks.fetch_add(1);
}

} // namespace

void ResetTimerClock() {
    C.ticks.store(0);
    C.hook.store(nullptr);
    C.hookRunning.store(false);
    C.timerRunning.store(false);
    C.start = C.pauseStart = 0;
    C.paused = false;
}

i32 SetTimerCallbackFunction(void (*routine)()) {
    C.hook.store(routine);
    return 0;
}

i32 WOpenTimer() {
    // Opening again replaces the running timer instead of adding a second one.
    if (C.timerRunning.exchange(false)) CurrentHost()->timerStop();
    C.ticks.store(0);
    // Running before the first tick: the hook may close the timer at once.
    C.timerRunning.store(true);
    if (CurrentHost()->timerStart(TIMER_PERIOD_US, WTimerCallback) == HOST_OK) return 0;
    C.timerRunning.store(false);
    return -1;
}

// Safe at any moment and more than once, and from the hook on the timer's own
// thread while the main thread closes too: only one of them stops the timer. The
// timer is stopped even when no last tick arrives: a routine left running after
// close would call into a closed engine.
i32 WCloseTimer() {
    Printf("Timer...(%d)\n", (i32)C.ticks.load());
    if (C.timerRunning.exchange(false)) {
        u32 before = C.ticks.load();
        bool ticked = false;
        for (u32 i = 0; i < CLOSE_WAIT_BLANKS && !ticked; ++i) {
            WWaitVerticalBlank();
            ticked = C.ticks.load() != before;
        }
        if (!ticked) Printf("Timer seems to be locked...\n");
        CurrentHost()->timerStop();
    }
    return 0;
}

// One more periodic timer on the same routine: it also runs the hook and
// counts ticks.
i32 WAddTimer(u32 *identifier, u32 periodMilliseconds) {
    if (!identifier) return -1;
    u32 id = 0;
    if (CurrentHost()->timerAdd(periodMilliseconds * 1000, WTimerCallback, &id) != HOST_OK)
        return -1;
    *identifier = id;
    return 0;
}

// As at close, the timer is stopped even when no last tick arrives.
void WRemoveTimer(u32 *identifier) {
    if (!identifier || !*identifier) return;
    u32 before = C.ticks.load();
    bool ticked = false;
    for (u32 i = 0; i < CLOSE_WAIT_BLANKS && !ticked; ++i) {
        WWaitVerticalBlank();
        ticked = C.ticks.load() != before;
    }
    if (!ticked) Printf("Timer seems to be locked...\n");
    CurrentHost()->timerRemove(*identifier);
    *identifier = 0;
}

u32 WTimerTickCount() {
    return C.ticks.load();
}

i64 WGetGameTime() {
    u64 now = NowMilliseconds();
    u64 elapsed = now > C.start ? now - C.start : 0;
    return (i64)(elapsed * TimerRate / 1000);
}

u32 WResetGameTime() {
    C.start = NowMilliseconds();
    C.paused = false;
    return (u32)C.start;
}

// Pauses do not nest: a second pause keeps the first one's start, and a resume
// without a pause does nothing, so no stretch is ever taken out twice. Either is
// a caller's slip, so it is logged where it is ignored.
void WPauseGameTime() {
    if (C.paused) {
        Printf("Game clock already paused.\n");
        return;
    }
    C.pauseStart = NowMilliseconds();
    C.paused = true;
}

void WResumeGameTime() {
    if (!C.paused) {
        Printf("Game clock not paused.\n");
        return;
    }
    C.start += NowMilliseconds() - C.pauseStart;
    C.paused = false;
}

bool WGameTimePaused() { return C.paused; }

// Busy-waits tick by tick on the engine clock. A clock that stops moving (a read
// hook that never changes) ends the wait once twice its length and a second
// more have passed on the host clock.
void Wait(u32 milliseconds) {
    i32 rate = GetTimerFrequency();
    if (rate <= 0) return;
    u64 ticks = (u64)rate * milliseconds / 1000;
    u64 begin = CurrentHost()->clockMicroseconds();
    u64 limit = ((u64)milliseconds * 2 + 1000) * 1000;
    for (u64 t = 0; t < ticks; ++t) {
        u32 previous = ReadTimer();
        while (ReadTimer() == previous) {
            if (CurrentHost()->clockMicroseconds() - begin > limit) return;
            CurrentHost()->idle();
        }
    }
}
