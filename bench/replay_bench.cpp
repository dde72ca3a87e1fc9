// The replay and the car sounds in a race of 24 cars, 2 of them user cars, on
// the generated circuit, each beside its yardstick in the same run: recording
// and playing a frame (with and without the refresh) beside a memcpy of the
// same bytes, a replayed frame beside a live one, the .pbf save and load at a
// ring of 22,200 frames beside fwrite and fread of the same bytes, and both
// car-sound steps beside UpdateCars. No loop may call the allocator.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include "bench/bench_race.h"
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_sounds.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_state.h"
#include "game/presentation/sound_effects.h"
#include "game/race/car_model.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A race of 24 cars, players 1 and 2 in cars 23 and 22, of the given laps,
// with sound; body runs with the world open.
bool WithRace(i16 laps, const std::function<void()> &body) {
    const BenchRace race{
        .draw = false, .demo = false, .sound = true, .laps = laps, .raceType = 2, .players = 2};
    return WithBenchRace(race, body);
}

void LiveFrame() {
    FrameTicks = 4;
    HalfFrameTicks = 2;
    RaceClock += 4;
    UpdateCars();
}

// Bytes a frame moves: the entry and the user cars' inputs, and with the
// refresh every car's image, the user models and the race's own state.
u32 FrameBytes(bool refresh) {
    u32 bytes = sizeof(PBGlobal);
    for (i16 car = 0; car < NumCars; ++car) {
        const bool user = CarTable[car]->CarType == CAR_USER;
        if (user) bytes += sizeof(PlayBackInput);
        if (refresh) bytes += user ? sizeof(UserRefresh) : sizeof(AutoRefresh);
    }
    return refresh ? bytes + PB.refreshRaceBytes : bytes;
}

double MemcpySeconds(u32 bytes, benchmark::IterationCount n) {
    std::vector<u8> from(bytes, 1), to(bytes);
    const Clock::time_point start = Clock::now();
    for (benchmark::IterationCount k = 0; k < n; ++k) {
        memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    return Seconds(Clock::now() - start) / (double)n;
}

void Record(benchmark::State &state, bool refresh) {
    const bool ok = WithRace(1, [&] {
        double record;
        {
            NoAllocation guard(state);
            const Clock::time_point start = Clock::now();
            for (auto _ : state) {
                if (PB.recordIndex + 1 >= PB.frames) PB.recordIndex = 0;
                PB.ringFull = false;
                PB.refreshCounter = refresh ? 65535 : 0;
                RecordPlayBackFrame(0);
            }
            record = Seconds(Clock::now() - start) / (double)state.iterations();
        }
        const double copy = MemcpySeconds(FrameBytes(refresh), state.iterations());
        state.counters["record_ns"] = record * 1e9;
        state.counters["memcpy_ns"] = copy * 1e9;
        state.counters["record_per_memcpy"] = record / copy;
        state.counters["bytes"] = FrameBytes(refresh);
    });
    if (!ok) state.SkipWithError("the race did not load");
}

void BM_ReplayRecordFrame(benchmark::State &state) { Record(state, false); }
BENCHMARK(BM_ReplayRecordFrame);
void BM_ReplayRecordFrameWithRefresh(benchmark::State &state) { Record(state, true); }
BENCHMARK(BM_ReplayRecordFrameWithRefresh);

// A ring of recorded frames to play from, the refresh at entry 0.
void RecordSome() {
    PB.recordIndex = 0;
    PB.refreshCounter = 65535;
    PB.ringFull = false;
    for (i32 k = 0; k < 200; ++k) {
        LiveFrame();
        RecordPlayBackFrame(0);
    }
}

void Play(benchmark::State &state, bool refresh) {
    const bool ok = WithRace(1, [&] {
        RecordSome();
        double play;
        {
            NoAllocation guard(state);
            u32 k = 0;
            const Clock::time_point start = Clock::now();
            for (auto _ : state) {
                PB.playIndex = refresh ? 0 : 1 + (k++ % 190);
                PB.jumped = false;
                PlayBackEntry();
            }
            play = Seconds(Clock::now() - start) / (double)state.iterations();
        }
        const double copy = MemcpySeconds(FrameBytes(refresh), state.iterations());
        state.counters["play_ns"] = play * 1e9;
        state.counters["memcpy_ns"] = copy * 1e9;
        state.counters["play_per_memcpy"] = play / copy;
    });
    if (!ok) state.SkipWithError("the race did not load");
}

void BM_ReplayPlayFrame(benchmark::State &state) { Play(state, false); }
BENCHMARK(BM_ReplayPlayFrame);
void BM_ReplayPlayFrameWithRefresh(benchmark::State &state) { Play(state, true); }
BENCHMARK(BM_ReplayPlayFrameWithRefresh);

// A replayed frame (the entry played, then the same world step) beside a live
// one.
void BM_ReplayFrameBesideLive(benchmark::State &state) {
    const bool ok = WithRace(1, [&] {
        RecordSome();
        double replayed;
        {
            NoAllocation guard(state);
            u32 k = 0;
            const Clock::time_point start = Clock::now();
            for (auto _ : state) {
                PB.playIndex = 1 + (k++ % 190);
                PB.jumped = false;
                PlayBackEntry();
                UpdateCars();
            }
            replayed = Seconds(Clock::now() - start) / (double)state.iterations();
        }
        const Clock::time_point start = Clock::now();
        for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) LiveFrame();
        const double live = Seconds(Clock::now() - start) / (double)state.iterations();
        state.counters["replayed_us"] = replayed * 1e6;
        state.counters["live_us"] = live * 1e6;
        state.counters["replayed_per_live"] = replayed / live;
    });
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_ReplayFrameBesideLive)->Unit(benchmark::kMicrosecond);

// Saving and loading a whole ring of 22,200 frames (a race of 40 laps).
void BM_ReplayFileSaveLoad(benchmark::State &state) {
    const bool ok = WithRace(40, [&] {
        RecordSome();
        PB.recordIndex = PB.frames;
        double save = 0, load = 0;
        u32 bytes = 0;
        for (auto _ : state) {
            Clock::time_point start = Clock::now();
            const std::string name = SavePlayBackFile();
            save += Seconds(Clock::now() - start);
            if (name.empty()) return state.SkipWithError("not saved");
            FILE *f = fopen(name.c_str(), "rb");
            fseek(f, 0, SEEK_END);
            bytes = (u32)ftell(f);
            fclose(f);
            start = Clock::now();
            const i16 loaded = LoadPlayBackFile(name.c_str());
            load += Seconds(Clock::now() - start);
            PlayBackActive = 0;
            remove(name.c_str());
            if (loaded) return state.SkipWithError("not loaded");
        }
        std::vector<u8> data(bytes, 7);
        double put = 0, get = 0;
        for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
            Clock::time_point start = Clock::now();
            FILE *f = fopen("yardstick.bin", "wb");
            fwrite(data.data(), 1, bytes, f);
            fclose(f);
            put += Seconds(Clock::now() - start);
            start = Clock::now();
            f = fopen("yardstick.bin", "rb");
            benchmark::DoNotOptimize(fread(data.data(), 1, bytes, f));
            fclose(f);
            get += Seconds(Clock::now() - start);
        }
        remove("yardstick.bin");
        const double n = (double)state.iterations();
        state.counters["save_ms"] = save / n * 1e3;
        state.counters["fwrite_ms"] = put / n * 1e3;
        state.counters["save_per_fwrite"] = save / put;
        state.counters["load_ms"] = load / n * 1e3;
        state.counters["fread_ms"] = get / n * 1e3;
        state.counters["load_per_fread"] = load / get;
        state.counters["bytes"] = bytes;
    });
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_ReplayFileSaveLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// Both car-sound steps for 24 cars beside the cars' own step.
void BM_SfxCarSoundsBesideUpdateCars(benchmark::State &state) {
    const bool ok = WithRace(1, [&] {
        if (SfxSoundState() == 0xFF) return state.SkipWithError("no sound");
        for (i32 k = 0; k < 20; ++k) LiveFrame();
        double sounds;
        {
            NoAllocation guard(state);
            const Clock::time_point start = Clock::now();
            for (auto _ : state) {
                UpdatePassBySounds(CameraControls[0]);
                UpdateCarSounds();
            }
            sounds = Seconds(Clock::now() - start) / (double)state.iterations();
        }
        const Clock::time_point start = Clock::now();
        for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) LiveFrame();
        const double cars = Seconds(Clock::now() - start) / (double)state.iterations();
        state.counters["sounds_us"] = sounds * 1e6;
        state.counters["update_cars_us"] = cars * 1e6;
        state.counters["sounds_per_update_cars"] = sounds / cars;
    });
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_SfxCarSoundsBesideUpdateCars)->Unit(benchmark::kMicrosecond);

} // namespace
