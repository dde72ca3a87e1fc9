// The textured ground plane: DrawGroundPlane over a whole window at 640 x 480
// and 1920 x 1080, at 1, 2 and 4 bytes per pixel, looking straight down from
// 1000 units: a 256 x 256 texture under every pixel (every row inside it, no
// tests per pixel), and, from 1300 units, a 64 x 64 texture that every row
// crosses (a test per pixel, 0 written outside). Rows per second, and the
// cost of a frame beside a memset of the same frame timed in the same run.
// The frames report their allocations.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/window.h"
#include "engine/render3d/ground_plane.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"

namespace {

enum Case { INSIDE = 0, CROSSING = 1 };

struct Geometry {
    i32 width, height;
};

using Clock = std::chrono::steady_clock;

double SecondsOf(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void RunGround(benchmark::State &state, Geometry g, u32 bytes, Case which) {
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr) != 0) {
        state.SkipWithError("Open3d failed");
        return;
    }
    // The camera's viewport, on a window of the frame's size; the frame itself
    // is drawn into a block of the pixel size asked for.
    const u16 window = OpenWindow((u16)g.width, (u16)g.height, 8, 0, 0);
    const i32 eyeY = which == INSIDE ? 1000 : 1300;
    const u16 h =
        OpenViewPort(0, eyeY, 0, 0, 0, (i16)g.width, (i16)g.height, (i16)g.width, (i16)g.height,
                     (i16)(g.width / 2), 1, 1000000, 0, 0, 1, 0, window, 0, 0, VPF_FLOOR);
    SetRasterViewPort(ViewPortPointer(h));

    const u32 side = which == INSIDE ? 256 : 64, shift = which == INSIDE ? 8 : 6;
    std::vector<u8> texels((size_t)side * side);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = (u8)(1 + (i * 7 + i / side * 3) % 250);
    static u8 rgb[768];
    for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i * 37 + i / 3);
    Raster.TexturePalette = BitmapPalettePointer(AddBitmapPalette(rgb, 256));

    std::vector<u8> frame((size_t)g.width * g.height * bytes, 0x33);
    ::PortLeft = 0, ::PortTop = 0, ::ClipRight = g.width - 1, ::ClipBottom = g.height - 1;
    ::LineBytes = (u32)g.width * bytes;
    ::PixelBytes = bytes;
    ::DrawBuffer = frame.data();

    DrawGroundPlane((i16)g.width, (i16)g.height, frame.data(), texels.data(), (u16)shift,
                    (u16)side);
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        DrawGroundPlane((i16)g.width, (i16)g.height, frame.data(), texels.data(), (u16)shift,
                        (u16)side);
        benchmark::ClobberMemory();
    }
    const double groundFrame = SecondsOf(Clock::now() - start) / (double)state.iterations();
    const u64 allocations = QMallocCalls() - calls;
    if (QMallocUsage() != usage) state.SkipWithError("allocated");

    // The yardstick: memset of the same frame, as many times.
    const Clock::time_point memsetStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        memset(frame.data(), (int)(i & 0xFF), frame.size());
        benchmark::ClobberMemory();
    }
    const double memsetFrame = SecondsOf(Clock::now() - memsetStart) / (double)state.iterations();

    state.SetBytesProcessed(state.iterations() * (i64)frame.size());
    state.counters["rows/s"] = benchmark::Counter((double)g.height * (double)state.iterations(),
                                                  benchmark::Counter::kIsRate);
    state.counters["x_memset"] = memsetFrame > 0 ? groundFrame / memsetFrame : 0;
    state.counters["allocations"] = (double)allocations;

    SetRasterViewPort(nullptr);
    Warnings = -1;
    Close3d(0);
    CloseWindow(window);
}

const int registered = [] {
    for (Case which : {INSIDE, CROSSING})
        for (Geometry g : {Geometry{640, 480}, Geometry{1920, 1080}})
            for (u32 bytes : {1u, 2u, 4u}) {
                const std::string name = std::string("Ground/") +
                                         (which == INSIDE ? "Inside" : "Crossing") + "/" +
                                         std::to_string(g.width) + "x" + std::to_string(g.height) +
                                         "/" + std::to_string(bytes * 8) + "bit";
                benchmark::RegisterBenchmark(name.c_str(), [g, bytes, which](benchmark::State &s) {
                    RunGround(s, g, bytes, which);
                });
            }
    return 0;
}();

} // namespace
