// Headless virtual time: a clock only tests and waits move, periodic timers run
// synchronously at each of their period boundaries, and vertical blanks that
// only count.
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

namespace {

constexpr u64 DEFAULT_FRAME_PERIOD = 16667; // one 60 Hz frame
constexpr u64 IDLE_STEP = 1000;             // one busy-wait step lets 1 ms pass
// The first timer and the further ones; ids of the further ones are 1..4.
constexpr u32 TIMERS = 5;

struct Timer {
    bool running;
    u64 period;
    u64 nextTick;
    HostTimerRoutine routine;
};

struct TimeState {
    u64 now;
    u64 framePeriod;
    u32 verticalBlanks;
    Timer timers[TIMERS];
};
TimeState T = {0, DEFAULT_FRAME_PERIOD, 0, {}};

HostStatus Start(Timer &t, u32 periodMicroseconds, HostTimerRoutine routine) {
    if (headless::Failures() & HF_TIMER) return HOST_FAILED;
    t.running = true;
    t.period = periodMicroseconds ? periodMicroseconds : 20000;
    t.nextTick = T.now + t.period;
    t.routine = routine;
    return HOST_OK;
}

// The running timer due first at or before the target, or none.
Timer *NextDue(u64 target) {
    Timer *due = nullptr;
    for (Timer &t : T.timers)
        if (t.running && t.nextTick <= target && (!due || t.nextTick < due->nextTick)) due = &t;
    return due;
}

} // namespace

namespace headless {

void ResetTime() {
    T = TimeState{0, DEFAULT_FRAME_PERIOD, 0, {}};
}

u64 ClockMicroseconds() {
    return T.now;
}

HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine) {
    return Start(T.timers[0], periodMicroseconds, routine);
}

void TimerStop() {
    T.timers[0] = Timer{};
}

HostStatus TimerAdd(u32 periodMicroseconds, HostTimerRoutine routine, u32 *id) {
    for (u32 i = 1; i < TIMERS; ++i) {
        if (T.timers[i].running) continue;
        HostStatus status = Start(T.timers[i], periodMicroseconds, routine);
        if (status == HOST_OK) *id = i;
        return status;
    }
    return HOST_FAILED;
}

void TimerRemove(u32 id) {
    if (id >= 1 && id < TIMERS) T.timers[id] = Timer{};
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
    // A routine may stop a timer; each tick sees the clock at its own moment.
    while (Timer *t = NextDue(target)) {
        T.now = t->nextTick;
        t->nextTick += t->period;
        if (t->routine) t->routine();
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
