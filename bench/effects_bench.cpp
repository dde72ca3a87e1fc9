// Effects and trails, a frame at a time through UpdateViewPort of a 640 x 480
// x 8 viewport with converters that draw nothing: eight effects of fifty live
// particles stepped and drawn (the clock two ticks on a frame, dead particles
// replaced at once, so the runs stay full), and sixteen full trails of 33
// points drawn. Beside each, the bare arithmetic of the same frame inline: the
// particles moved and their quads' corners projected into a list, or the
// trails' edge points projected and their quads copied into one. Time per
// frame, and the allocations of each frame.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/core/timer.h"
#include "engine/display2d/window.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "engine/world3d/trail.h"

namespace {

constexpr i32 EFFECTS = 8, PARTICLES = 50;
constexpr i32 TRAILS = 16, SEGMENTS = 32;

u32 Clock;
u32 ReadClock() {
    return Clock;
}

void DrawNothing(PolygonNode *, i32) {}

// The layer, a window and a viewport looking along +z, the engine's own
// rasteriser drawing nothing, and the fake clock.
struct Scene {
    u16 window = NO_HANDLE, view = NO_HANDLE;
    u32 rate = 0;
    bool Open(benchmark::State &state) {
        FILE *f = fopen("effectbench3d.dat", "w");
        if (f) {
            fputs("MaxParticles 400\nMaxTrails 528\nMaxPolys 1200\nMaxCoords 6000\n", f);
            fclose(f);
        }
        if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "effectbench3d.dat") != 0) {
            state.SkipWithError("Open3d failed");
            return false;
        }
        window = OpenWindow(640, 480, 8, 0, 0);
        for (u16 type = 0; type < TEX_TYPES; ++type)
            RegisterPolygonConverter(1, CONVERTERS_PLAIN, type, DrawNothing);
        SelectSoftwareRender();
        view = OpenViewPort(0, 0, 0, 0, 0, 640, 480, 640, 480, 640, 10, 100000, 0, 0, 1000, 0,
                            window, 0, 0, 0);
        SetCurrentViewPort(view);
        ViewPortOn();
        ViewPortNoClear();
        Texture *t = AllocTexture();
        strcpy(t->Name, "smoke");
        t->Type = TEX_FLAT;
        TextureHandles[0] = t;
        rate = TimerRate;
        SetTimerFrequency(100);
        RestoreTimer();
        Clock = 1000;
        SetTimerHooks(nullptr, nullptr, ReadClock);
        return true;
    }
    void Close() {
        ClearTimerHooks();
        OpenTimer(rate);
        Warnings = -1;
        Close3d(0);
        CloseWindow(window);
    }
};

void Report(benchmark::State &state, u64 calls, double polygons) {
    state.counters["polygons/frame"] = polygons / (double)state.iterations();
    state.counters["allocations/frame"] =
        (double)(QMallocCalls() - calls) / (double)state.iterations();
}

EffectParamBlock Smoke(float x) {
    EffectParamBlock p{};
    ResetEffectParams(&p);
    p.Position = FloatVector4{{x, -200.0f, 2000.0f}, 0.0f};
    p.Direction = FloatVector4{{0.0f, 1.0f, 0.0f}, 0.0f};
    p.Mask = EFM_LIFE_RANGE | EFM_ACCELERATE | EFM_SIZE_CHANGES | EFM_FADE_CHANGES | EFM_SPREAD_X |
             EFM_SPREAD_Z | EFM_EVENTS | EFM_ASPECT;
    p.ParticleCount = p.InitialBurst = PARTICLES;
    p.LifeMin = 1.0f, p.LifeMax = 2.0f;
    p.SpeedMin = 60.0f;
    p.Size = 8.0f, p.SizeRate = 4.0f;
    p.Cone = 0.2f;
    p.Accel.Y = 20.0f;
    p.Rate = 1000.0f;
    p.Fade = 1.0f, p.FadeRate = 0.5f;
    p.Spread = 100.0f;
    p.Aspect = 1.5f;
    p.Events[0] = EffectEvent{-0.5f, EFE_FADE_FALLS, 0, 0.0f};
    p.Textures[0] = TextureHandles[0];
    return p;
}

void BM_StepAndDrawEffects(benchmark::State &state) {
    Scene scene;
    if (!scene.Open(state)) return;
    for (i32 k = 0; k < EFFECTS; ++k) {
        const EffectParamBlock p = Smoke(-700.0f + 200.0f * (float)k);
        CreateEffect(&p);
    }
    double polygons = 0;
    const u64 calls = QMallocCalls();
    for (auto _ : state) {
        Clock += 2;
        StepEffects(0);
        UpdateViewPort(scene.view);
        polygons += (double)(PolygonTreeNext - PolygonTreePool);
        benchmark::ClobberMemory();
    }
    Report(state, calls, polygons);
    scene.Close();
}
BENCHMARK(BM_StepAndDrawEffects)->Unit(benchmark::kMicrosecond);

// The yardstick: the same 400 particles moved by one step and their quads'
// corners projected, inline.
void BM_StepAndDrawEffects_Inline(benchmark::State &state) {
    struct Bare {
        float x, y, z, vx, vy, vz, size;
    };
    std::vector<Bare> particles((size_t)EFFECTS * PARTICLES);
    for (size_t k = 0; k < particles.size(); ++k)
        particles[k] =
            Bare{(float)(k % 97) - 48.0f, (float)(k % 31), 2000.0f, 1.0f, 60.0f, 0.5f, 8.0f};
    std::vector<ScreenVertex> out(particles.size() * 4);
    const float dt = 0.02f, scale = 640.0f;
    for (auto _ : state) {
        ScreenVertex *v = out.data();
        for (Bare &p : particles) {
            p.vy += 20.0f * dt;
            p.x += p.vx * dt, p.y += p.vy * dt, p.z += p.vz * dt;
            p.size += 4.0f * dt;
            const float s = p.size, h = p.size * 1.5f, w = scale / p.z;
            const float corners[4][2] = {{-s, -h}, {s, -h}, {s, h}, {-s, h}};
            for (const auto &c : corners) {
                v->X = (p.x + c[0]) * w + 320.0f;
                v->Y = -(p.y + c[1]) * w + 240.0f;
                v->Z = p.z;
                ++v;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StepAndDrawEffects_Inline)->Unit(benchmark::kMicrosecond);

// Sixteen ribbons side by side, each 33 points running away from the eye, all
// of them in the port.
void BM_DrawTrails(benchmark::State &state) {
    Scene scene;
    if (!scene.Open(state)) return;
    for (i32 t = 0; t < TRAILS; ++t) {
        const i16 trail = CreateTrail(SEGMENTS);
        float left[SEGMENTS + 1][4], right[SEGMENTS + 1][4];
        for (i32 k = 0; k <= SEGMENTS; ++k) {
            const float x = -600.0f + 75.0f * (float)t, z = 1500.0f + 100.0f * (float)k;
            const float l[4] = {x - 40.0f, -300.0f, z, 0.0f}, r[4] = {x + 40.0f, -300.0f, z, 0.0f};
            memcpy(left[k], l, sizeof l);
            memcpy(right[k], r, sizeof r);
        }
        AddTrailPoint(trail, left, right, 0, SEGMENTS + 1);
    }
    double polygons = 0;
    const u64 calls = QMallocCalls();
    for (auto _ : state) {
        UpdateViewPort(scene.view);
        polygons += (double)(PolygonTreeNext - PolygonTreePool);
        benchmark::ClobberMemory();
    }
    Report(state, calls, polygons);
    scene.Close();
}
BENCHMARK(BM_DrawTrails)->Unit(benchmark::kMicrosecond);

// The yardstick: the same edge points projected and every quad's corners
// copied into a list, inline.
void BM_DrawTrails_Inline(benchmark::State &state) {
    std::vector<FloatVector> points((size_t)TRAILS * (SEGMENTS + 1) * 2);
    for (i32 t = 0; t < TRAILS; ++t)
        for (i32 k = 0; k <= SEGMENTS; ++k) {
            const float x = -600.0f + 75.0f * (float)t, z = 1500.0f + 100.0f * (float)k;
            points[(size_t)(t * (SEGMENTS + 1) + k) * 2] = FloatVector{x - 40.0f, -300.0f, z};
            points[(size_t)(t * (SEGMENTS + 1) + k) * 2 + 1] = FloatVector{x + 40.0f, -300.0f, z};
        }
    std::vector<ScreenVertex> screen(points.size()), out((size_t)TRAILS * SEGMENTS * 4);
    for (auto _ : state) {
        for (size_t k = 0; k < points.size(); ++k) {
            const FloatVector &p = points[k];
            const float w = 640.0f / p.Z;
            screen[k].X = p.X * w + 320.0f;
            screen[k].Y = -p.Y * w + 240.0f;
            screen[k].Z = p.Z;
        }
        ScreenVertex *v = out.data();
        for (i32 t = 0; t < TRAILS; ++t)
            for (i32 k = 0; k < SEGMENTS; ++k) {
                const ScreenVertex *a = &screen[(size_t)(t * (SEGMENTS + 1) + k) * 2];
                *v++ = a[0], *v++ = a[1], *v++ = a[3], *v++ = a[2];
            }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTrails_Inline)->Unit(benchmark::kMicrosecond);

} // namespace
