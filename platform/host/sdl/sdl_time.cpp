// SDL backend time: the steady clock, the periodic timer on a thread of its own
// ticking on steady-clock deadlines, and waits for the next display frame.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "platform/host/sdl/sdl_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 DEFAULT_REFRESH = 60;

struct TimeState {
    Clock::time_point origin = Clock::now();
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
};
TimeState T;

// Runs the routine once per period. A late tick is run at once; when the thread
// falls more than a period behind it starts counting afresh instead of racing
// through the missed ticks.
void TimerThread(std::chrono::microseconds period, HostTimerRoutine routine) {
    Clock::time_point next = Clock::now() + period;
    std::unique_lock<std::mutex> hold(T.lock);
    while (!T.stopping) {
        if (T.wake.wait_until(hold, next, [] { return T.stopping; })) break;
        hold.unlock();
        routine();
        hold.lock();
        next += period;
        Clock::time_point now = Clock::now();
        if (now - next > period) next = now + period;
    }
}

} // namespace

namespace sdlhost {

u64 ClockMicroseconds() {
    return (u64)std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - T.origin)
        .count();
}

HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine) {
    TimerStop();
    if (!routine) return HOST_FAILED;
    T.stopping = false;
    T.thread = std::thread(
        TimerThread, std::chrono::microseconds(periodMicroseconds ? periodMicroseconds : 20000),
        routine);
    return HOST_OK;
}

// Returns only once the routine has run for the last time.
void TimerStop() {
    if (!T.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(T.lock);
        T.stopping = true;
    }
    T.wake.notify_all();
    T.thread.join();
}

void Idle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sleeps to the start of the next frame of the display's refresh.
HostStatus WaitVerticalBlank() {
    u32 refresh = DEFAULT_REFRESH;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0 &&
        mode.refresh_rate > 0)
        refresh = (u32)mode.refresh_rate;
    u64 frame = 1000000 / refresh;
    u64 now = ClockMicroseconds();
    std::this_thread::sleep_for(std::chrono::microseconds(frame - now % frame));
    return HOST_OK;
}

} // namespace sdlhost
