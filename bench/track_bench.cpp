// The track arithmetic every car uses each frame, ns per call over 1M recorded
// values of a 1000-section lap, each beside the bare operator it wraps (a `%`
// or an add on the same values); NearestSplinePos over 20 sections x 16 steps
// beside its 320 bare spline samples; the distances beside std::hypot.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/spline.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/track_files.h"
#include "game/track/track_geometry.h"
#include "game/track/track_splines.h"
#include "tools/datagen/circuit.h"

namespace {

// A power of two, so that the one-call-per-iteration loops can wrap their index with & (VALUES -
// 1) instead of a division.
constexpr u32 VALUES = 1u << 20;

// Recorded values: sections a car looks at (its own, a few behind and ahead,
// so some wrap), distances along a section, headings and lateral offsets, and
// world points on and beside the benchmark circuit.
struct Recorded {
    std::vector<i16> sections, others;
    std::vector<i32> distances, angles, offsets;
    // Point k starts at 3 * k, so the next point is three values further on.
    std::vector<i32> points;  // x, y, z
    Recorded() : sections(VALUES), others(VALUES), distances(VALUES), angles(VALUES), offsets(VALUES),
                 points(3 * VALUES) {
        // A fixed seed gives the same values on each run, which keeps results comparable.
        u64 state = 0x7AC4ull;
        auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Dropping the low 33 bits leaves 31, so the result is never negative when cast to
            // i32.
            return (u32)(state >> 33);
        };
        for (u32 k = 0; k < VALUES; ++k) {
            // The base section moves on every 64 values and returns to 0 at k = 64000. The jitter
            // of -4 to +4 then gives -4 to 1003. Below zero the unsigned sum wraps, and the cast
            // to i16 turns it back into, say, -4.
            sections[k] = (i16)((k / 64) % 1000 + next() % 9 - 4);
            // Half a lap from sections[k], so the plain difference of the two lies within 8 of
            // -500 or of 500.
            others[k] = (i16)((k / 64 + 500) % 1000 + next() % 9 - 4);
            distances[k] = (i32)(next() % 1280);
            angles[k] = (i32)(next() % 4096);
            offsets[k] = (i32)(next() % 8000) - 4000;
            for (int a = 0; a < 3; ++a) points[3 * k + a] = (i32)(next() % 120000) - 60000;
        }
    }
};

// Built on the first call and shared afterwards. Benchmarks call it before their timed loop, so
// neither filling nor allocating is measured.
Recorded &Data() {
    static Recorded recorded;
    return recorded;
}

// The M = 469 circuit's sections and centre-line spline, for one benchmark run.
struct LoadedCircuit {
    // The model is made once, but the sections are copied into a new block each time because the
    // destructor releases it. The track globals are overwritten, so only one LoadedCircuit may
    // exist at a time.
    LoadedCircuit() {
        static CircuitModel model = MakeCircuit(CIRCUIT_BENCH_M);
        CurrentTrackInfo = model.info;
        u32 bytes = (u32)(model.sections.size() * sizeof(TrackSection));
        TrackSections = (TrackSection *)QMalloc(bytes, "Space for track section data.");
        memcpy(TrackSections, model.sections.data(), bytes);
        OpenCentreLineSpline();
    }
    ~LoadedCircuit() {
        CloseTrackSplines();
        ReleaseTrackSections();
        CurrentTrackInfo.NumSections = 0;
    }
};

// One iteration is a pass over the arrays, not one call. Counting VALUES items turns a 2 ms pass
// into about 1.9 ns an item.
void PerValue(benchmark::State &state) { state.SetItemsProcessed((i64)state.iterations() * VALUES); }

void BM_Track_WrapSection(benchmark::State &state) {
    LoadedCircuit circuit;
    const Recorded &r = Data();
    // Declared after the circuit and the data, so their allocations come before the guard, and it
    // is destroyed before the circuit is released.
    NoAllocation guard(state);
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) sum += WrapSection(r.sections[k]);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_WrapSection);

void BM_Track_WrapSectionModuloYardstick(benchmark::State &state) {
    const Recorded &r = Data();
    // Reading the count through a volatile keeps the compiler from knowing it is 1000 and
    // replacing the division with cheaper arithmetic. The copy in n spares the loop the volatile
    // reads.
    volatile i32 count = 1000;
    const i32 n = count;
    for (auto _ : state) {
        i32 sum = 0;
        // % keeps the sign of its left operand, so n is added first: -4 becomes 996 and 1003
        // becomes 3. One n is enough, as no recorded section is below -4.
        for (u32 k = 0; k < VALUES; ++k) sum += (r.sections[k] + n) % n;
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_WrapSectionModuloYardstick);

void BM_Track_WrapDifference(benchmark::State &state) {
    const Recorded &r = Data();
    NoAllocation guard(state);
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) sum += WrapDifference(r.sections[k], r.others[k], 1000);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_WrapDifference);

void BM_Track_WrapDifferenceSubtractYardstick(benchmark::State &state) {
    const Recorded &r = Data();
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) sum += (i16)(r.sections[k] - r.others[k]);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_WrapDifferenceSubtractYardstick);

void BM_Track_TrackPosFromSection(benchmark::State &state) {
    LoadedCircuit circuit;
    const Recorded &r = Data();
    NoAllocation guard(state);
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) sum += TrackPosFromSection(r.sections[k], r.distances[k]);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_TrackPosFromSection);

void BM_Track_TrackPosModuloYardstick(benchmark::State &state) {
    const Recorded &r = Data();
    volatile i32 length = 256000;
    const i32 n = length;
    for (auto _ : state) {
        i32 sum = 0;
        // 256 steps a section, 1280 units of distance a section. Multiplying before dividing keeps
        // the fraction: section 2 at distance 640 gives 512 + 128 = 640. Section -4 at distance 0
        // gives -1024, which wraps to 254976.
        for (u32 k = 0; k < VALUES; ++k) sum += (r.sections[k] * 256 + r.distances[k] * 256 / 1280 + n) % n;
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_TrackPosModuloYardstick);

void BM_Track_RotateXZ(benchmark::State &state) {
    const Recorded &r = Data();
    NoAllocation guard(state);
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) {
            // RotateXZ works through pointers, so it gets copies and the recorded values stay the
            // same for the next pass.
            i32 x = r.offsets[k], z = r.distances[k];
            RotateXZ(r.angles[k], &x, &z);
            sum += x + z;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_RotateXZ);

void BM_Track_RotateXZAddYardstick(benchmark::State &state) {
    const Recorded &r = Data();
    for (auto _ : state) {
        i32 sum = 0;
        for (u32 k = 0; k < VALUES; ++k) sum += r.offsets[k] + r.distances[k] + r.angles[k];
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_RotateXZAddYardstick);

// One search: 20 sections x 16 steps around a point beside the lap.
void BM_Track_NearestSplinePos(benchmark::State &state) {
    LoadedCircuit circuit;
    const Recorded &r = Data();
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        u32 i = k++ & (VALUES - 1);
        const SplinePoint &c = TrackSections[WrapSection(r.sections[i])].CentrePoint;
        // Moved by the same amount along X and against Z, so an offset of 4000 puts the point
        // about 5657 units from the centre line's point.
        const i32 point[3] = {c.X + r.offsets[i], c.Y, c.Z - r.offsets[i]};
        // Starting 10 sections back puts the point's own section in the middle of the 20. The
        // start is passed unwrapped and can be as low as -14.
        benchmark::DoNotOptimize(NearestSplinePos(CentreLineSpline, point, (i16)(r.sections[i] - 10), 20, 16));
    }
}
BENCHMARK(BM_Track_NearestSplinePos);

void BM_Track_NearestSplinePos320SamplesYardstick(benchmark::State &state) {
    LoadedCircuit circuit;
    const Recorded &r = Data();
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        u32 i = k++ & (VALUES - 1);
        i32 base = WrapSection((i16)(r.sections[i] - 10)) * 256, sum = 0;
        for (i32 s = 0; s < 320; ++s) {
            i32 at[3];
            // Steps of 16 cover 320 * 16 = 5120 positions, which is 20 sections. From section 999
            // the last sample is 255744 + 5104 = 260848, which wraps to 4848.
            CalcSplinePosition(CentreLineSpline, (base + s * 16) % 256000, at);
            sum += at[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Track_NearestSplinePos320SamplesYardstick);

void BM_Track_DistanceXZ(benchmark::State &state) {
    const Recorded &r = Data();
    NoAllocation guard(state);
    for (auto _ : state) {
        i64 sum = 0;
        // Each point is paired with the next, so the loop stops one short of the end. Distances
        // reach about 169700, and a million of them need the i64 sum.
        for (u32 k = 0; k + 1 < VALUES; ++k) sum += DistanceXZ(&r.points[3 * k], &r.points[3 * k + 3]);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_DistanceXZ);

void BM_Track_Distance3D(benchmark::State &state) {
    const Recorded &r = Data();
    NoAllocation guard(state);
    for (auto _ : state) {
        i64 sum = 0;
        for (u32 k = 0; k + 1 < VALUES; ++k) sum += Distance3D(&r.points[3 * k], &r.points[3 * k + 3]);
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_Distance3D);

void BM_Track_DistanceHypotYardstick(benchmark::State &state) {
    const Recorded &r = Data();
    for (auto _ : state) {
        i64 sum = 0;
        for (u32 k = 0; k + 1 < VALUES; ++k) {
            const i32 *p = &r.points[3 * k], *q = p + 3;
            // Only X and Z enter, as in a plan distance. Converting to double first keeps the
            // squares from overflowing, and each result is cut to a whole number before it is
            // added.
            sum += (i64)std::hypot((double)q[0] - p[0], (double)q[2] - p[2]);
        }
        benchmark::DoNotOptimize(sum);
    }
    PerValue(state);
}
BENCHMARK(BM_Track_DistanceHypotYardstick);

} // namespace
