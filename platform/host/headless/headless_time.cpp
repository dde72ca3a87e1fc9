// Headless virtual time: a clock only tests and waits move, periodic timers run
// synchronously at each of their period boundaries, and vertical blanks that
// only count. With QEN_HEADLESS_TIME=real the clock is the steady clock instead
// (programs talking to other processes): an idle step sleeps at most 1 ms and
// runs the timers that fell due.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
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
    bool real;
    u64 realBase;
};

u64 SteadyMicroseconds() {
    return (u64)std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RealTimeWanted() {
    const char *v = getenv("QEN_HEADLESS_TIME");
    return v && strcmp(v, "real") == 0;
}

// A program that never resets the backend (the game) runs on the clock its
// environment asked for from the start.
TimeState T = {0, DEFAULT_FRAME_PERIOD, 0, {}, RealTimeWanted(), SteadyMicroseconds()};

HostStatus Start(Timer &t, u32 periodMicroseconds, HostTimerRoutine routine) {
    if (headless::Failures() & HF_TIMER) return HOST_FAILED;
    if (T.real) T.now = SteadyMicroseconds() - T.realBase;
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
    T = TimeState{0, DEFAULT_FRAME_PERIOD, 0, {}, RealTimeWanted(), SteadyMicroseconds()};
}

u64 ClockMicroseconds() {
    return T.real ? SteadyMicroseconds() - T.realBase : T.now;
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
    if (!T.real) return HeadlessAdvance(IDLE_STEP);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    u64 now = SteadyMicroseconds() - T.realBase;
    if (now > T.now) HeadlessAdvance(now - T.now);
}

HostStatus WaitVerticalBlank() {
    ++T.verticalBlanks;
    if (!T.real) {
        HeadlessAdvance(T.framePeriod);
        return HOST_OK;
    }
    // On the steady clock a blank comes a frame period after the last one, as
    // on a display: a loop paced by blanks runs no faster than one.
    const u64 due = T.now + T.framePeriod;
    for (u64 now = SteadyMicroseconds() - T.realBase; now < due; now = SteadyMicroseconds() - T.realBase)
        std::this_thread::sleep_for(std::chrono::microseconds(due - now));
    HeadlessAdvance(SteadyMicroseconds() - T.realBase - T.now);
    return HOST_OK;
}

} // namespace headless

void HeadlessAdvance(u64 microseconds) {
    u64 target = T.now + microseconds;
    // A routine may stop a timer; each tick sees the clock at its own moment.
    // Scripted input due at or before a tick is there for the tick to see.
    for (;;) {
        Timer *t = NextDue(target);
        u64 event = headless::NextScriptEvent();
        if (event <= target && (!t || event <= t->nextTick)) {
            if (event > T.now) T.now = event;
            headless::ApplyScriptEvents(T.now);
            continue;
        }
        if (!t) break;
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
