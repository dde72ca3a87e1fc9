// Whole races of computer cars on the generated circuit: frames at two tick
// lengths, the car-to-car step spread and piled, and the drivers' parts, each
// beside two yardsticks timed in the same run: a memcpy of the hashed race
// state and the race state hash (what a hash line costs a frame). No timed
// loop may allocate.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "game/race/ai_drive.h"
#include "game/race/car_collide.h"
#include "game/race/car_model.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::function<void()> InRace;
i32 RunInRace(bool) {
    InRace();
    return 1;
}

bool WithRace(const std::function<void()> &body) {
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    Warnings = -1;
    CloseSystem();
    OpenGame();
    ReadTrackList();
    GameConfig.Flags |= GCF_DEMO_RUN;
    ParseCommandSwitches("/c24", &GameConfig, 1);
    ParseCommandSwitches("/L3", &GameConfig, 1);
    GameConfig.RaceType = 2;
    InRace = body;
    RaceLoopHook = RunInRace;
    RaceDrawFrames = 0;
    RunGame(&GameConfig, nullptr, nullptr);
    RaceLoopHook = nullptr;
    RaceDrawFrames = 1;
    CloseGame();
    OpenSystem(0x18 | OS_NO_KEYBOARD);
    Warnings = 2;
    return true;
}

void Frame(u16 ticks) {
    FrameTicks = ticks;
    HalfFrameTicks = (u16)(ticks / 2);
    RaceClock += ticks;
    UpdateCars();
}

// The yardsticks: per frame, a memcpy of the hashed bytes and the hash itself.
void Yardsticks(benchmark::State &state, double frameSeconds) {
    std::vector<u8> from, to;
    for (i16 car = 0; car < NumCars; ++car) {
        const u8 *c = (const u8 *)CarTable[car];
        from.insert(from.end(), c, c + sizeof(CarControl));
    }
    const u8 *o = (const u8 *)SectionOccupancy;
    from.insert(from.end(), o, o + NumSections() * sizeof(SectionOccupant));
    to.resize(from.size());
    const i32 n = 2000;
    Clock::time_point start = Clock::now();
    for (i32 k = 0; k < n; ++k) {
        memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    const double copy = Seconds(Clock::now() - start) / n;
    u32 sum = 0;
    start = Clock::now();
    for (i32 k = 0; k < n; ++k) sum += RaceStateHash();
    const double hash = Seconds(Clock::now() - start) / n;
    benchmark::DoNotOptimize(sum);
    state.counters["memcpy_us"] = copy * 1e6;
    state.counters["hash_us"] = hash * 1e6;
    state.counters["frame_per_memcpy"] = frameSeconds / copy;
    state.counters["frame_per_hash"] = frameSeconds / hash;
}

void BM_RaceFrame(benchmark::State &state) {
    const u16 ticks = (u16)state.range(0);
    const bool ok = WithRace([&] {
        for (i32 k = 0; k < 300; ++k) Frame(ticks);  // off the grid
        double elapsed = 0;
        {
            NoAllocation guard(state);
            const Clock::time_point start = Clock::now();
            for (auto _ : state) Frame(ticks);
            elapsed = Seconds(Clock::now() - start);
        }
        const double frame = elapsed / (double)state.iterations();
        state.counters["race_s_per_wall_s"] = (ticks / 100.0) / frame;
        state.counters["us_per_frame"] = frame * 1e6;
        state.counters["us_per_car_frame"] = frame * 1e6 / NumCars;
        Yardsticks(state, frame);
    });
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_RaceFrame)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_CarCollisions(benchmark::State &state) {
    const bool piled = state.range(0) != 0;
    const bool ok = WithRace([&] {
        for (i32 k = 0; k < 300; ++k) Frame(2);
        CarControl saved[MAX_CARS];
        for (i16 car = 0; car < NumCars; ++car) {
            CarControl *c = CarTable[car];
            if (piled) {
                // Within two sections, closer than the boxes allow.
                const TrackSection &s = TrackSections[(car / 12) % NumSections()];
                c->xp = s.CentrePoint.X + (car % 4) * 150;
                c->zp = s.CentrePoint.Z + (car % 12) * 200;
            }
            saved[car] = *c;
        }
        double elapsed = 0;
        {
            NoAllocation guard(state);
            const Clock::time_point start = Clock::now();
            for (auto _ : state) {
                for (i16 car = 0; car < NumCars; ++car) *CarTable[car] = saved[car];
                DoCarCollisions();
            }
            elapsed = Seconds(Clock::now() - start);
        }
        Yardsticks(state, elapsed / (double)state.iterations());
    });
    if (!ok) state.SkipWithError("the race did not load");
}
BENCHMARK(BM_CarCollisions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RaceParts(benchmark::State &state) {
    const i32 part = (i32)state.range(0);
    const bool ok = WithRace([&] {
        for (i32 k = 0; k < 300; ++k) Frame(2);
        double elapsed = 0;
        {
            NoAllocation guard(state);
            const Clock::time_point start = Clock::now();
            i32 sum = 0;
            for (auto _ : state) {
                const CarControl *c = CarTable[(state.iterations() & 15)];
                const i32 p[3] = {c->xp, c->yp, c->zp};
                if (part == 0) {
                    i16 section = c->TrackSection;
                    u32 surface;
                    sum += FindGroundUnder(0, p, &section, c->yp, 1, &surface, 4, nullptr);
                } else if (part == 1) {
                    sum += NearestSplinePos(RacingLineSpline, p, (i16)(c->TrackSection - 2), 5, 16);
                } else {
                    RunAllAICars();
                }
            }
            benchmark::DoNotOptimize(sum);
            elapsed = Seconds(Clock::now() - start);
        }
        Yardsticks(state, elapsed / (double)state.iterations());
    });
    if (!ok) state.SkipWithError("the race did not load");
}
// 0 a ground probe, 1 the nearest racing-line place over 5 sections x 16
// steps, 2 the drivers' pass over the field.
BENCHMARK(BM_RaceParts)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
