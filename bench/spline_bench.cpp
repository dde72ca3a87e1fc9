// Sampling a closed 1000-point Catmull-Rom curve at 256 and 100 steps a
// segment (the game's track splines and an uneven count), ns per call over 4096
// seeded step counts, beside a yardstick that evaluates the same cubic in
// floats from precomputed coefficients, the cost of the arithmetic alone.
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/world3d/spline.h"

namespace {

constexpr u32 SAMPLES = 4096;
constexpr i16 POINTS = 1000;

struct Curve {
    std::vector<SplinePoint> points;
    std::vector<float> cubic; // per segment and axis: t^3, t^2, t, 1
    std::vector<i32> steps[2];

    Curve() : points(POINTS), cubic(12 * POINTS) {
        // A wavy loop about 30 km round, neighbours 20 to 40 units apart.
        for (i32 i = 0; i < POINTS; ++i) {
            double a = 2 * M_PI * i / POINTS;
            points[i] = {(i32)(5000 * std::cos(a) + 300 * std::sin(7 * a)),
                         (i32)(40 * std::sin(3 * a)), (i32)(5000 * std::sin(a)), 0};
        }
        for (i32 i = 0; i < POINTS; ++i) {
            const SplinePoint &p0 = points[(i + POINTS - 1) % POINTS], &p1 = points[i],
                              &p2 = points[(i + 1) % POINTS], &p3 = points[(i + 2) % POINTS];
            const i32 *c0[3] = {&p0.X, &p0.Y, &p0.Z}, *c1[3] = {&p1.X, &p1.Y, &p1.Z},
                      *c2[3] = {&p2.X, &p2.Y, &p2.Z}, *c3[3] = {&p3.X, &p3.Y, &p3.Z};
            for (int a = 0; a < 3; ++a) {
                float q0 = *c0[a], q1 = *c1[a], q2 = *c2[a], q3 = *c3[a];
                float *k = &cubic[12 * i + 4 * a];
                k[0] = 0.5f * (-q0 + 3 * q1 - 3 * q2 + q3);
                k[1] = 0.5f * (2 * q0 - 5 * q1 + 4 * q2 - q3);
                k[2] = 0.5f * (q2 - q0);
                k[3] = q1;
            }
        }
        u64 state = 0x5EED5EEDull;
        const i32 per[2] = {256, 100};
        for (int s = 0; s < 2; ++s) {
            for (u32 i = 0; i < SAMPLES; ++i) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                steps[s].push_back((i32)((state >> 33) % (u64)(POINTS * per[s])));
            }
        }
    }
};

Curve &Data() {
    static Curve curve;
    return curve;
}

int Which(const benchmark::State &state) {
    return state.range(0) == 256 ? 0 : 1;
}

// The curve's spline, open for one benchmark run and closed after it, so that
// the engine closes with nothing left over.
struct OpenCurve {
    u16 handle;
    explicit OpenCurve(const benchmark::State &state)
        : handle(OpenSpline(Data().points.data(), POINTS, (i32)state.range(0), SPLINE_CATMULL_ROM,
                            SPLF_CLOSED)) {}
    ~OpenCurve() { CloseSpline((i16)handle); }
};

void BM_World3dGeometry_FloatCubicYardstick(benchmark::State &state) {
    Curve &c = Data();
    const int w = Which(state);
    const float scale = 1.0f / (float)state.range(0);
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        float u = (float)c.steps[w][k++ & (SAMPLES - 1)] * scale;
        i32 seg = (i32)u;
        float t = u - (float)seg;
        const float *q = &c.cubic[12 * seg];
        float out[3];
        for (int a = 0; a < 3; ++a, q += 4) out[a] = ((q[0] * t + q[1]) * t + q[2]) * t + q[3];
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_World3dGeometry_FloatCubicYardstick)->Arg(256)->Arg(100);

void BM_World3dGeometry_CalcSplinePosition(benchmark::State &state) {
    Curve &c = Data();
    const int w = Which(state);
    OpenCurve curve(state);
    const u16 h = curve.handle;
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        i32 out[3];
        CalcSplinePosition(h, c.steps[w][k++ & (SAMPLES - 1)], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_World3dGeometry_CalcSplinePosition)->Arg(256)->Arg(100);

void BM_World3dGeometry_CalcSplineDirection(benchmark::State &state) {
    Curve &c = Data();
    const int w = Which(state);
    OpenCurve curve(state);
    const i16 h = (i16)curve.handle;
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        i32 out[3];
        CalcSplineDirection(h, c.steps[w][k++ & (SAMPLES - 1)], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_World3dGeometry_CalcSplineDirection)->Arg(256)->Arg(100);

} // namespace
