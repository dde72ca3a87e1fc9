// The race's per-frame step on the generated circuit with 24 computer cars:
// UpdateCars per frame beside the frame's 96 ground probes alone (four wheels
// of each car), and the state hash beside a memcpy of the bytes it covers,
// each pair timed in the same run. The step must allocate nothing: QMalloc
// calls over 1000 frames are counted.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>
#include "bench/bench_race.h"
#include "engine/core/qmalloc.h"
#include "game/race/car_model.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/track/ground.h"
#include "game/track/track_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// HalfFrameTicks must stay half of FrameTicks, and the clock must advance by the same ticks the
// cars are stepped by. At 100 ticks a second, the 20 warm-up frames make 0.8 seconds of racing.
void Frame() {
    FrameTicks = 4;
    HalfFrameTicks = 2;
    RaceClock += 4;
    UpdateCars();
}

// Repeats the ground lookups for the wheel positions the last UpdateCars() left. The section is
// passed by pointer, so each wheel gets a fresh local copy: every probe starts from the car's own
// section and the car itself is not changed.
void Probes() {
    for (i16 car = 0; car < NumCars; ++car) {
        const CarControl *c = CarTable[car];
        for (u16 w = 0; w < 4; ++w) {
            const i32 p[3] = {c->WheelPos[w][0], c->WheelPos[w][1], c->WheelPos[w][2]};
            i16 section = c->TrackSection;
            u32 surface;
            benchmark::DoNotOptimize(FindGroundUnder(0, p, &section, c->yp, 1, &surface, 4, nullptr));
        }
    }
}

void BM_RaceStepUpdateCars(benchmark::State &state) {
    const bool ok = WithBenchRace([&] {
        for (i32 k = 0; k < 20; ++k) Frame();  // handbrakes off, cars moving
        // Counted over a fixed 1000 frames ahead of the timed loop, so the figure does not depend
        // on how many iterations the library picks.
        const u64 calls = QMallocCalls();
        for (i32 k = 0; k < 1000; ++k) Frame();
        state.counters["qmalloc_calls_1000_frames"] = (double)(QMallocCalls() - calls);
        const Clock::time_point start = Clock::now();
        for (auto _ : state) Frame();
        const double step = Seconds(Clock::now() - start) / (double)state.iterations();
        const Clock::time_point probeStart = Clock::now();
        // The cars stand still here, so each pass repeats the same 96 probes at the places where
        // the timed loop left the wheels. It runs once per timed frame, which makes both averages
        // cover the same count.
        for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) Probes();
        const double probes = Seconds(Clock::now() - probeStart) / (double)state.iterations();
        state.counters["update_cars_us"] = step * 1e6;
        state.counters["probes_96_us"] = probes * 1e6;
        state.counters["step_per_probes"] = step / probes;
    }, false);
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_RaceStepUpdateCars)->Unit(benchmark::kMicrosecond);

void BM_RaceStepHash(benchmark::State &state) {
    const bool ok = WithBenchRace([&] {
        for (i32 k = 0; k < 20; ++k) Frame();
        // The bytes the hash reads, copied as one memcpy would.
        std::vector<u8> from, to;
        // Gathered before any timing, so the growth of the vector costs neither measurement. A car
        // without a model adds only its control block.
        for (i16 car = 0; car < NumCars; ++car) {
            const u8 *c = (const u8 *)CarTable[car];
            from.insert(from.end(), c, c + sizeof(CarControl));
            if (CarLinks[car].model) {
                const u8 *m = (const u8 *)CarLinks[car].model;
                from.insert(from.end(), m, m + sizeof(CarModel));
            }
        }
        const u8 *o = (const u8 *)SectionOccupancy;
        from.insert(from.end(), o, o + NumSections() * sizeof(SectionOccupant));
        // The target must have its full size before the copy loop, since memcpy writes to it
        // without growing it.
        to.resize(from.size());
        u32 sum = 0;
        const Clock::time_point start = Clock::now();
        // No frame is stepped between calls, so each one hashes the same state. The sum, which may
        // wrap harmlessly, is handed to DoNotOptimize() below so that the calls are not removed as
        // unused.
        for (auto _ : state) sum += RaceStateHash();
        const double hash = Seconds(Clock::now() - start) / (double)state.iterations();
        const Clock::time_point copyStart = Clock::now();
        for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
            memcpy(to.data(), from.data(), from.size());
            benchmark::ClobberMemory();
        }
        const double copy = Seconds(Clock::now() - copyStart) / (double)state.iterations();
        benchmark::DoNotOptimize(sum);
        state.counters["hash_us"] = hash * 1e6;
        state.counters["memcpy_us"] = copy * 1e6;
        // A ratio of 3 means that hashing the state takes three times as long as copying the
        // gathered bytes.
        state.counters["hash_per_memcpy"] = hash / copy;
        state.counters["bytes"] = (double)from.size();
    }, false);
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_RaceStepHash)->Unit(benchmark::kMicrosecond);

} // namespace
