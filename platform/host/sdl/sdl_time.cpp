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
// The first timer and the further ones; ids of the further ones are 1..4.
constexpr u32 TIMERS = 5;

struct Ticker {
    std::thread thread;
    // A thread runs while the ticker's generation is still the one it started in.
    u64 generation = 0;
};

void Stop(struct Ticker &ticker);

// A program that ends without closing its timers still stops them first: a
// thread left running would call into what the exit is tearing down.
struct TimeState {
    Clock::time_point origin = Clock::now();
    std::mutex lock;
    std::condition_variable wake;
    Ticker tickers[TIMERS];
    ~TimeState() {
        for (Ticker &t : tickers) Stop(t);
    }
};
TimeState T;

// Runs the routine once per period. A late tick is run at once; when the thread
// falls more than a period behind it starts counting afresh instead of racing
// through the missed ticks.
void TimerThread(Ticker *ticker, u64 generation, std::chrono::microseconds period,
                 HostTimerRoutine routine) {
    Clock::time_point next = Clock::now() + period;
    std::unique_lock<std::mutex> hold(T.lock);
    auto stopped = [ticker, generation] { return ticker->generation != generation; };
    while (!stopped()) {
        if (T.wake.wait_until(hold, next, stopped)) break;
        hold.unlock();
        routine();
        hold.lock();
        next += period;
        Clock::time_point now = Clock::now();
        if (now - next > period) next = now + period;
    }
}

// The thread is made and kept with the lock held, and the thread takes the lock
// before it runs the routine: a routine that stops its own timer finds the
// ticker's thread object already in place.
void Start(Ticker &ticker, u32 periodMicroseconds, HostTimerRoutine routine) {
    std::lock_guard<std::mutex> hold(T.lock);
    u64 generation = ++ticker.generation;
    ticker.thread = std::thread(
        TimerThread, &ticker, generation,
        std::chrono::microseconds(periodMicroseconds ? periodMicroseconds : 20000), routine);
}

// Returns only once the routine has run for the last time. The routine may stop
// its own timer (a fatal report raised in it closes the timer and exits): its
// thread cannot wait for itself, so it is let go and ends as the routine returns.
void Stop(Ticker &ticker) {
    if (!ticker.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(T.lock);
        ++ticker.generation;
    }
    T.wake.notify_all();
    if (ticker.thread.get_id() == std::this_thread::get_id())
        ticker.thread.detach();
    else
        ticker.thread.join();
}

} // namespace

namespace sdlhost {

u64 ClockMicroseconds() {
    return (u64)std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - T.origin)
        .count();
}

HostStatus TimerStart(u32 periodMicroseconds, HostTimerRoutine routine) {
    Stop(T.tickers[0]);
    if (!routine) return HOST_FAILED;
    Start(T.tickers[0], periodMicroseconds, routine);
    return HOST_OK;
}

void TimerStop() {
    Stop(T.tickers[0]);
}

HostStatus TimerAdd(u32 periodMicroseconds, HostTimerRoutine routine, u32 *id) {
    if (!routine) return HOST_FAILED;
    for (u32 i = 1; i < TIMERS; ++i) {
        if (T.tickers[i].thread.joinable()) continue;
        Start(T.tickers[i], periodMicroseconds, routine);
        *id = i;
        return HOST_OK;
    }
    return HOST_FAILED;
}

void TimerRemove(u32 id) {
    if (id >= 1 && id < TIMERS) Stop(T.tickers[id]);
}

void Idle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sleeps to the start of the next frame of the display's refresh.
HostStatus WaitVerticalBlank() {
    u32 refresh = DEFAULT_REFRESH;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) == 0 &&
        mode.refresh_rate > 0)
        refresh = (u32)mode.refresh_rate;
    u64 frame = 1000000 / refresh;
    u64 now = ClockMicroseconds();
    std::this_thread::sleep_for(std::chrono::microseconds(frame - now % frame));
    return HOST_OK;
}

} // namespace sdlhost
