// The 3D device: the generated smoke scene's frame at 640 x 480 x 16 and at
// 1920 x 1080 x 32 (with a Z buffer) through the device, beside the same
// frame drawn by the engine's rasteriser; the batch writer in polygons a
// second over a decoder that draws nothing; a scene's upload and read-back of
// its port beside memcpy of the same bytes (the yardstick). Every loop checks
// that it allocated nothing after its first frame.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "platform/device3d.h"
#include "platform/device_internal.h"
#include "platform/execute_buffer.h"
#include "tools/datagen/datagen.h"
#include "tools/smoke_scene.h"

namespace {

struct Scene {
    u16 window = NO_HANDLE, view = NO_HANDLE;
    bool had[MAXPALETTES] = {};
    bool Open(benchmark::State &state, u16 width, u16 height, u16 bits) {
        for (u32 i = 0; i < MAXPALETTES; ++i) had[i] = Palettes[i] != nullptr;
        static bool generated = false;
        if (!generated && !GenerateDataSet(".")) {
            state.SkipWithError("the data set could not be generated");
            return false;
        }
        generated = true;
        if (Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0) {
            state.SkipWithError("Open3d failed");
            return false;
        }
        ZBuffer = bits == 32 ? 1 : 0;
        window = OpenWindow(width, height, bits, 0, 0);
        i16 objects = -1, lights = -1;
        if (window == NO_HANDLE || !LoadSmokeScene(&objects, &lights)) {
            state.SkipWithError("the smoke scene could not be opened");
            return false;
        }
        view = OpenSmokeView(window, width, height, objects, lights);
        if (view == NO_HANDLE || !WindowHasDevice(WindowPointer(window))) {
            state.SkipWithError("no device window");
            return false;
        }
        return true;
    }
    ~Scene() {
        if (window != NO_HANDLE) CloseWindow(window);
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        // The scene's palettes go with it: the table would fill over the runs.
        CurrentPalette = nullptr;
        for (u32 i = 0; i < MAXPALETTES; ++i)
            if (Palettes[i] && !had[i]) ClosePalette((i16)i);
        ZBuffer = 0;
        SelectHardwareRender();
    }
};

void BM_Device_SceneFrame(benchmark::State &state, u16 width, u16 height, u16 bits, bool device) {
    Scene scene;
    if (!scene.Open(state, width, height, bits)) return;
    if (device)
        SelectHardwareRender();
    else
        SelectSoftwareRender();
    ViewPort *vp = ViewPortPointer(scene.view);
    u32 k = 0;
    PlaceSmokeCamera(vp, k++);
    UpdateViewPort(scene.view); // the device's framebuffer and buffers are made here
    NoAllocation guard(state);
    for (auto _ : state) {
        PlaceSmokeCamera(vp, k++ % 100);
        UpdateViewPort(scene.view);
    }
    state.counters["allocations"] = 0;
}
BENCHMARK_CAPTURE(BM_Device_SceneFrame, Device_640x480x16, 640, 480, 16, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Device_SceneFrame, Rasteriser_640x480x16, 640, 480, 16, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Device_SceneFrame, Device_1920x1080x32, 1920, 1080, 32, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Device_SceneFrame, Rasteriser_1920x1080x32, 1920, 1080, 32, false)
    ->Unit(benchmark::kMillisecond);

i32 DecodeOnly(Window *window) {
    DeviceWindow *d = DeviceOf(window);
    return d ? DecodeExecuteBuffer(d->Commands, d->CommandBytes, d->Data, ExecuteSink{}) : -1;
}

// Batches of 250 quads of four textures, written and decoded, never drawn.
void BM_Device_StreamWriter(benchmark::State &state) {
    Scene scene;
    if (!scene.Open(state, 640, 480, 16)) return;
    std::vector<ScreenVertex> vertices(250 * 4);
    std::vector<PolygonNode> nodes(250);
    std::vector<HardPolygon> entries(250);
    Texture *textures[4];
    for (u32 k = 0; k < 4; ++k) {
        textures[k] = AllocTexture();
        textures[k]->Type = k & 1 ? TEX_FLAT : TEX_GOURAUD;
    }
    for (u32 i = 0; i < 250; ++i) {
        for (u32 c = 0; c < 4; ++c) {
            ScreenVertex &v = vertices[i * 4 + c];
            v.X = (float)(i % 25 * 24 + (c == 1 || c == 2 ? 20 : 0));
            v.Y = (float)(i / 25 * 40 + (c >= 2 ? 30 : 0));
            v.Z = 100.0f + (float)i;
            v.Intensity = (u8)(i + c * 40);
        }
        nodes[i].VertexCount = 4;
        nodes[i].Vertices = &vertices[i * 4];
        nodes[i].Texture = textures[i % 4];
        nodes[i].Shade = 200;
        entries[i] = HardPolygon{&nodes[i], textures[i % 4]->Type, 0};
    }
    HardExecute = DecodeOnly;
    u64 polygons = 0;
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            for (u32 first = 0; first < 250;) {
                const i32 taken = WDrawHardPolygons(scene.window, &entries[first], 250 - first, 0);
                if (taken <= 0) break;
                first += (u32)taken;
                polygons += (u32)taken;
            }
        }
    }
    HardExecute = WExecute;
    for (Texture *t : textures) FreeTexture(t);
    state.counters["polygons/s"] = benchmark::Counter((double)polygons, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Device_StreamWriter);

// One scene over the whole window: its first batch sends the picture up, its
// end reads it back (a batch of one small triangle in between).
void BM_Device_UploadReadBack(benchmark::State &state, u16 width, u16 height, u16 bits) {
    Scene scene;
    if (!scene.Open(state, width, height, bits)) return;
    Window *w = WindowPointer(scene.window);
    ScreenVertex v[3] = {};
    v[0].X = 1, v[0].Y = 1, v[1].X = 5, v[1].Y = 1, v[2].X = 1, v[2].Y = 5;
    v[0].Z = v[1].Z = v[2].Z = 100;
    Texture *t = AllocTexture();
    t->Type = TEX_FLAT;
    PolygonNode node{};
    node.VertexCount = 3, node.Vertices = v, node.Texture = t, node.Shade = 255;
    HardPolygon entry{&node, TEX_FLAT, 0};
    WBeginDeviceScene(w, 0, 0, width - 1, height - 1);
    WDrawHardPolygons(scene.window, &entry, 1, 0);
    WEndDeviceScene(w);
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            WBeginDeviceScene(w, 0, 0, width - 1, height - 1);
            entry.Skip = 0;
            WDrawHardPolygons(scene.window, &entry, 1, 0);
            WEndDeviceScene(w);
        }
    }
    FreeTexture(t);
    state.SetBytesProcessed((i64)state.iterations() * 2 * width * height * (bits / 8));
}
BENCHMARK_CAPTURE(BM_Device_UploadReadBack, 640x480x16, 640, 480, 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Device_UploadReadBack, 1920x1080x32, 1920, 1080, 32)
    ->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes copied up and back by memcpy.
void BM_Device_Yardstick_Memcpy(benchmark::State &state, u32 width, u32 height, u32 bytes) {
    std::vector<u8> a((size_t)width * height * bytes, 7), b(a.size());
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size());
        memcpy(a.data(), b.data(), a.size());
        benchmark::DoNotOptimize(a.data());
    }
    state.SetBytesProcessed((i64)state.iterations() * 2 * (i64)a.size());
}
BENCHMARK_CAPTURE(BM_Device_Yardstick_Memcpy, 640x480x16, 640, 480, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Device_Yardstick_Memcpy, 1920x1080x32, 1920, 1080, 4)
    ->Unit(benchmark::kMillisecond);

} // namespace
