// The frame pipeline: UpdateViewPort of a 640 x 480 x 8 viewport whose one
// object emits 10,000 quads each frame, drawn by the engine's rasteriser with
// converters that do nothing, so the figure is the camera, the object walk,
// the emitters' sort into the depth buckets and the far-to-near walk. The
// port is not cleared (that would be a memset of the window). Keys random
// over all 16 buckets, and ascending within one; beside std::stable_sort of
// the same (key, sequence) pairs. The frames report their allocations.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/window.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u32 QUADS = 10000;
constexpr i32 BUCKETS_SPAN = 16 * 16384;

enum Keys { RANDOM_KEYS = 0, ASCENDING_KEYS = 1 };

// The depth of quad i: random over every bucket, or rising through bucket 0.
std::vector<i32> Depths(Keys keys) {
    std::vector<i32> depths(QUADS);
    u64 state = 0x5EED5EEDull;
    for (u32 i = 0; i < QUADS; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        depths[i] = keys == RANDOM_KEYS ? (i32)((state >> 33) % BUCKETS_SPAN)
                                        : (i32)((u64)i * 16383 / QUADS);
    }
    return depths;
}

struct Frame {
    std::vector<ScreenVertex> vertices; // 4 per quad, screen space
    Texture *texture = nullptr;
} TheFrame;

i16 EmitQuads(RamObject *, LightListNode *, ViewPort *vp) {
    const ScreenVertex *v = TheFrame.vertices.data();
    for (u32 q = 0; q < QUADS; ++q, v += 4) {
        CoordListRoom(4);
        memcpy((void *)CoordListNext, v, 4 * sizeof(ScreenVertex));
        PolygonVertexCount = 4;
        PolygonTexture = TheFrame.texture;
        PolygonShade = 255;
        PolygonTag = 0;
        PolygonFacet = nullptr;
        vp->AddPolygon(0, 0);
        CoordListNext += 4;
    }
    return 0;
}

void DrawNothing(PolygonNode *, i32) {}

void BM_UpdateViewPort(benchmark::State &state, Keys keys) {
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, (i32)QUADS + 16, 4 * (i32)QUADS + 64, -1, nullptr) !=
        0) {
        state.SkipWithError("Open3d failed");
        return;
    }
    const u16 window = OpenWindow(640, 480, 8, 0, 0);
    for (u16 type = 0; type < TEX_TYPES; ++type)
        RegisterPolygonConverter(1, CONVERTERS_PLAIN, type, DrawNothing);
    SelectSoftwareRender();

    TheFrame.texture = AllocTexture();
    TheFrame.texture->Type = TEX_FLAT;
    TheFrame.vertices.clear();
    const std::vector<i32> depths = Depths(keys);
    for (u32 q = 0; q < QUADS; ++q) {
        const float x = (float)(q * 37 % 600), y = (float)(q * 53 % 440), z = (float)depths[q];
        for (const auto &c : {std::pair{0, 0}, {30, 0}, {30, 30}, {0, 30}}) {
            ScreenVertex v{};
            v.X = x + (float)c.first, v.Y = y + (float)c.second, v.Z = z;
            TheFrame.vertices.push_back(v);
        }
    }
    RomObject *shape = AllocRomObject();
    RamObject *object = AllocRamObject();
    shape->Draw = EmitQuads;
    object->Shape = shape;
    object->Flags |= ROF_VISIBLE;
    ObjectListNode *node = ObjectListFree;
    ObjectListFree = node->Next;
    *node = ObjectListNode{object, nullptr, nullptr};
    ObjectLists[0] = node;

    const u16 h = OpenViewPort(0, 0, 0, 0, 0, 640, 480, 640, 480, 640, 1, 1000000, 0, 0, 1000, 0,
                               window, 0, 0, 0);
    SetCurrentViewPort(h);
    ViewPortOn();
    ViewPortNoClear();
    UpdateViewPort(h);

    const u64 calls = QMallocCalls();
    for (auto _ : state) {
        UpdateViewPort(h);
        benchmark::ClobberMemory();
    }
    state.counters["polygons/s"] =
        benchmark::Counter((double)QUADS * (double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["allocations/frame"] =
        (double)(QMallocCalls() - calls) / (double)state.iterations();
    Warnings = -1;
    Close3d(0);
    CloseWindow(window);
}
BENCHMARK_CAPTURE(BM_UpdateViewPort, random_keys, RANDOM_KEYS);
BENCHMARK_CAPTURE(BM_UpdateViewPort, ascending_keys, ASCENDING_KEYS);

// The yardstick: the same keys with their sequence numbers, stably sorted far
// to near from an unsorted copy each frame.
void BM_UpdateViewPort_StableSort(benchmark::State &state, Keys keys) {
    const std::vector<i32> depths = Depths(keys);
    std::vector<std::pair<i32, u32>> unsorted(QUADS), pairs(QUADS);
    for (u32 q = 0; q < QUADS; ++q) unsorted[q] = {depths[q], q};
    for (auto _ : state) {
        pairs = unsorted;
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto &a, const auto &b) { return a.first > b.first; });
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.counters["polygons/s"] =
        benchmark::Counter((double)QUADS * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_UpdateViewPort_StableSort, random_keys, RANDOM_KEYS);
BENCHMARK_CAPTURE(BM_UpdateViewPort_StableSort, ascending_keys, ASCENDING_KEYS);

} // namespace
