// The whole-frame benchmarks' counters and their memset yardstick.
#include "bench/frame_figures.h"
#include <chrono>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The vector is zero-filled before the clock starts, so neither its allocation nor the first touch
// of its pages is timed.
double MemsetFrameSeconds(size_t bytes, benchmark::IterationCount n) {
    std::vector<u8> frame(bytes);
    const Clock::time_point start = Clock::now();
    for (benchmark::IterationCount i = 0; i < n; ++i) {
        memset(frame.data(), (int)(i & 0xFF), frame.size());
        // Nothing reads the frame, so without this barrier the compiler could drop the memsets.
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / (double)(n ? n : 1);
}

} // namespace

void ReportFrame(benchmark::State &state, const FrameFigures &f, u16 width, u16 height,
                 u16 bits) {
    // 640 x 480 at 16 bits makes a buffer of 614400 bytes, filled once for each iteration.
    const double memsetFrame =
        MemsetFrameSeconds((size_t)width * height * (bits / 8), state.iterations());
    state.counters["frames/s"] = f.perFrame > 0 ? 1.0 / f.perFrame : 0;
    state.counters["ms/frame"] = f.perFrame * 1e3;
    state.counters["x_memset"] = memsetFrame > 0 ? f.perFrame / memsetFrame : 0;
    // The stage times are sums, so 0.002 s over 4 staged frames gives 500000 ns; with none staged
    // it is 0.
    state.counters["object_ns"] = f.staged ? f.objects * 1e9 / f.staged : 0;
    state.counters["draw_ns"] = f.staged ? f.drawing * 1e9 / f.staged : 0;
    state.counters["polygons"] = f.polygons;
    state.counters["facets"] = f.facets;
    state.counters["allocations"] = (double)f.allocations;
}
