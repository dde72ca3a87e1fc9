// Headless virtual time: a clock only tests and waits move, the periodic timer
// run synchronously at each period boundary, and vertical blanks that only count.
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

constexpr u64 DEFAULT_FRAME_PERIOD = 16667; // one 60 Hz frame
constexpr u64 IDLE_STEP = 1000;             // one busy-wait step lets 1 ms pass

struct TimeState {
    u64 now;
    u64 framePeriod;
    u32 verticalBlanks;
    bool timerRunning;
    u64 timerPeriod;
    u64 nextTick;
    HostTimerRoutine timerRoutine;
};
TimeState T = {0, DEFAULT_FRAME_PERIOD, 0, false, 0, 0, nullptr};

} // namespace

namespace headless {

void ResetTime() {
    T = TimeState{0, DEFAULT_FRAME_PERIOD, 0, false, 0, 0, nullptr};
}

u64 ClockMicroseconds() {
    return T.now;
}

HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine) {
    if (Failures() & HF_TIMER) return HOST_FAILED;
    T.timerRunning = true;
    T.timerPeriod = periodMicroseconds ? periodMicroseconds : 20000;
    T.nextTick = T.now + T.timerPeriod;
    T.timerRoutine = routine;
    return HOST_OK;
}

void TimerStop() {
    T.timerRunning = false;
    T.timerRoutine = nullptr;
}

void Idle() {
    HeadlessAdvance(IDLE_STEP);
}

HostStatus WaitVerticalBlank() {
    ++T.verticalBlanks;
    HeadlessAdvance(T.framePeriod);
    return HOST_OK;
}

} // namespace headless

void HeadlessAdvance(u64 microseconds) {
    u64 target = T.now + microseconds;
    // The routine may stop the timer; each tick sees the clock at its own moment.
    while (T.timerRunning && T.nextTick <= target) {
        T.now = T.nextTick;
        T.nextTick += T.timerPeriod;
        if (T.timerRoutine) T.timerRoutine();
    }
    T.now = target;
    if (microseconds) headless::NoteProgress();
}

u64 HeadlessNow() {
    return T.now;
}

void HeadlessSetFramePeriod(u64 microseconds) {
    T.framePeriod = microseconds;
}

u32 HeadlessVerticalBlanks() {
    return T.verticalBlanks;
}
