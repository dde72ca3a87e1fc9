// Sin, Cos and ArcTan2 per call over mixed angles and vectors.
#include <benchmark/benchmark.h>
#include <vector>
#include "engine/core/trig.h"

namespace {

constexpr u32 SAMPLES = 4096; // a power of two: the index wraps with a mask

struct Inputs {
    std::vector<i32> angles, xs, ys;
    Inputs() : angles(SAMPLES), xs(SAMPLES), ys(SAMPLES) {
        u64 state = 12345;
        auto next = [&state]() {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The upper half is used because the low bits of such a generator repeat after short
            // periods.
            return (u32)(state >> 32);
        };
        for (u32 k = 0; k < SAMPLES; k++) {
            angles[k] = (i32)next(); // every quadrant, wrapped angles included
            // A random shift of 0 to 30 mixes large and small magnitudes, and the sign is kept:
            // 0x40000000 shifted by 28 gives 4. Long shifts leave values from -2 to 1, so zero
            // components can occur.
            xs[k] = (i32)next() >> (next() % 31);
            ys[k] = (i32)next() >> (next() % 31);
        }
    }
};

// The samples are built on the first call and then shared. Each benchmark calls this before its
// loop, so building them is not timed.
const Inputs &Data() {
    static Inputs inputs;
    return inputs;
}

void BM_Sin(benchmark::State &state) {
    const std::vector<i32> &angles = Data().angles;
    u32 k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Sin(angles[k++ & (SAMPLES - 1)]));
}
BENCHMARK(BM_Sin);

void BM_Cos(benchmark::State &state) {
    const std::vector<i32> &angles = Data().angles;
    u32 k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Cos(angles[k++ & (SAMPLES - 1)]));
}
BENCHMARK(BM_Cos);

void BM_ArcTan2(benchmark::State &state) {
    const Inputs &in = Data();
    u32 k = 0;
    for (auto _ : state) {
        u32 i = k++ & (SAMPLES - 1);
        benchmark::DoNotOptimize(ArcTan2(in.xs[i], in.ys[i]));
    }
}
BENCHMARK(BM_ArcTan2);

} // namespace
