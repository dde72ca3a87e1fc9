// Clipping: quads and 14-point polygons split at the near plane and clipped to
// the screen, each copied into place first as an emitter does, plain and with
// a filtered texture whose coordinates are carried into a temporary (the
// temporaries given back every 64 polygons, as a frame's end would); beside
// the yardstick of copying the same vertices. Polygons per second, and the
// allocations of each frame of 64.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u32 FRAME = 64; // polygons between the temporaries' release

enum Kind { NEAR_SPLIT, SCREEN_CLIP };

// n points round a ring. In view space the ring is tilted so that its lowest
// points lie behind the near plane (depth 10). On the screen a quad covers a
// 640 x 480 port, corners beyond it, and a 14-gon lies inside it but for
// points beyond each of its edges.
std::vector<ScreenVertex> Polygon(Kind kind, u16 n) {
    std::vector<ScreenVertex> v(n);
    for (u16 k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.5) / n;
        ScreenVertex &p = v[k];
        if (kind == NEAR_SPLIT) {
            p.X = (float)(100 * std::cos(a));
            p.Y = (float)(100 * std::sin(a));
            p.Z = (float)(60 + 75 * std::sin(a));
        } else {
            const double r = n == 4 ? 1.6 : (k % (n / 4) == 0 ? 1.2 : 0.9);
            p.X = (float)(320 + r * 320 * std::cos(a));
            p.Y = (float)(240 + r * 240 * std::sin(a));
            p.Z = (float)(100 + k);
        }
        p.Intensity = (u8)(k * 17);
    }
    return v;
}

struct Layer {
    u16 window = NO_HANDLE, view = NO_HANDLE;
    ViewPort *vp = nullptr;
    Texture *texture = nullptr;
    bool Open() {
        // A frame's temporaries take up to 21 coordinates each.
        FILE *f = fopen("clipbench3d.dat", "w");
        if (!f) return false;
        fputs("MaxTCoords 4096\n", f);
        fclose(f);
        if (Open3d(-1, -1, 400, -1, -1, -1, -1, -1, -1, -1, "clipbench3d.dat") != 0) return false;
        window = OpenWindow(640, 480, 8, 0, 0);
        view = OpenViewPort(0, 0, 0, 0, 0, 640, 480, 640, 480, 640, 10, 1000000, 0, 0, 1000, 0,
                            window, 0, 0, 0);
        vp = ViewPortPointer(view);
        if (!vp || SelectPort(vp->PortHandle) != 0) return false;
        texture = AllocTexture();
        texture->Type = TEX_MAP1;
        texture->TCoords = AllocTCoords(15);
        for (u16 k = 0; k < 15; ++k) texture->TCoords[k] = TCoord{k / 14.0f, 1 - k / 14.0f};
        texture->PointCount = 14;
        texture->TCoordCount = 15;
        PolygonFacet = nullptr;
        ResetFrameTCoords();
        return true;
    }
    void Close() {
        Warnings = -1;
        Close3d(0);
        CloseWindow(window);
    }
};

void BM_Clip(benchmark::State &state, Kind kind, u16 n, bool textured) {
    Layer layer;
    if (!layer.Open()) {
        state.SkipWithError("the layer did not open");
        return;
    }
    const std::vector<ScreenVertex> source = Polygon(kind, n);
    std::vector<ScreenVertex> work(n + 6);
    u32 inFrame = 0;
    u64 frames = 0, left = 0;
    const u64 calls = QMallocCalls();
    for (auto _ : state) {
        memcpy((void *)work.data(), source.data(), n * sizeof(ScreenVertex));
        Texture *t = textured ? layer.texture : nullptr;
        const u16 count = kind == NEAR_SPLIT ? NearSplitHook(n, work.data(), layer.vp, &t, nullptr)
                                             : ScreenClipHook(n, work.data(), layer.vp, &t);
        left += count;
        benchmark::ClobberMemory();
        if (++inFrame == FRAME) {
            FreeFrameTextures();
            inFrame = 0;
            ++frames;
        }
    }
    state.counters["polygons/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["vertices out"] = (double)left / (double)state.iterations();
    state.counters["allocations/frame"] =
        frames ? (double)(QMallocCalls() - calls) / (double)frames : 0.0;
    layer.Close();
}
BENCHMARK_CAPTURE(BM_Clip, near_split_quad, NEAR_SPLIT, 4, false);
BENCHMARK_CAPTURE(BM_Clip, near_split_quad_textured, NEAR_SPLIT, 4, true);
BENCHMARK_CAPTURE(BM_Clip, near_split_14gon, NEAR_SPLIT, 14, false);
BENCHMARK_CAPTURE(BM_Clip, near_split_14gon_textured, NEAR_SPLIT, 14, true);
BENCHMARK_CAPTURE(BM_Clip, screen_quad, SCREEN_CLIP, 4, false);
BENCHMARK_CAPTURE(BM_Clip, screen_quad_textured, SCREEN_CLIP, 4, true);
BENCHMARK_CAPTURE(BM_Clip, screen_14gon, SCREEN_CLIP, 14, false);
BENCHMARK_CAPTURE(BM_Clip, screen_14gon_textured, SCREEN_CLIP, 14, true);

// The yardstick: the polygon copied into place, with nothing clipped.
void BM_Clip_MemcpyYardstick(benchmark::State &state, u16 n) {
    const std::vector<ScreenVertex> source = Polygon(SCREEN_CLIP, n);
    std::vector<ScreenVertex> work(n + 6);
    for (auto _ : state) {
        memcpy((void *)work.data(), source.data(), n * sizeof(ScreenVertex));
        benchmark::ClobberMemory();
    }
    state.counters["polygons/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Clip_MemcpyYardstick, quad, 4);
BENCHMARK_CAPTURE(BM_Clip_MemcpyYardstick, 14gon, 14);

} // namespace
