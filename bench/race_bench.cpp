// Whole races on the generated circuit (110 sections, 3 laps) and on the
// 1000-section circuit (12.8 km, 1 lap), from the grid through the race loop
// without drawing: 24 computer cars at two tick lengths, and one player's car
// raced through the joystick among 23 computer cars by a driver who knows its
// limits (bench/player_driver.h; on the short circuit at the lowest
// difficulty and the demo race's, five seeds each, beside the fastest
// computer car's best lap of the same race). Then
// the car-to-car step spread and piled, and the per-frame parts (a ground
// probe, the nearest racing-line place, the drivers' pass). Each row stands
// beside two yardsticks timed in the same run: a memcpy of the hashed race
// state and the race state hash (what a hash line costs a frame). No timed
// loop may allocate.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>
#include "bench/no_allocation.h"
#include "bench/player_driver.h"
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "game/race/ai_drive.h"
#include "game/race/car_control.h"
#include "game/race/controls.h"
#include "game/race/car_collide.h"
#include "game/race/car_model.h"
#include "game/race/car_movement.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_load.h"
#include "game/race/race_rules.h"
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
#include "engine/core/trig.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/track_files.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The thread's processor time: on a shared machine the wall clock also
// counts the time other programs had the core.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

enum Circuit : i32 { SHORT_CIRCUIT, LONG_CIRCUIT };
const char *const CIRCUIT_NAMES[] = {"110 sections", "1000 sections"};

// The data set as generated, and beside it a copy whose circuit is the
// 1000-section one.
bool EnterDataSet(Circuit circuit) {
    static const bool written = GenerateDataSet("race_short") && GenerateDataSet("race_long") &&
                                WriteCircuitFiles("race_long", CIRCUIT_BENCH_M) &&
                                WriteConfig3dDat("race_long", 2 * (CIRCUIT_BENCH_M + 31));
    return written && chdir(circuit == LONG_CIRCUIT ? "race_long" : "race_short") == 0;
}

std::function<i32(bool)> InRace;
i32 RunInRace(bool stepped) { return InRace(stepped); }
void AdvanceOneFrame();

// Loads the circuit's race of 24 cars (player 1's car driven by the player
// when human; the computer drivers at the difficulty given, the race drawn
// from the seed) and calls pass after every pass of the race loop until it
// answers non-zero or the race ends.
bool WithRace(Circuit circuit, bool human, const std::function<i32(bool)> &pass, i32 difficulty = 4,
              u32 seed = 42) {
    char previous[512];
    if (!getcwd(previous, sizeof previous)) return false;
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    Warnings = -1;
    // Closing the system takes it back to the directory it opened in.
    CloseSystem();
    if (!EnterDataSet(circuit)) {
        OpenSystem(0x18 | OS_NO_KEYBOARD);
        Warnings = 2;
        return false;
    }
    OpenGame();
    ReadTrackList();
    SetDefaultControls();
    if (human) {
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        GivePlayerTheJoystick();
    } else {
        GameConfig.Flags |= GCF_DEMO_RUN;
        ApplyControlSettings();
    }
    ParseCommandSwitches("/c24", &GameConfig, 1);
    ParseCommandSwitches(circuit == LONG_CIRCUIT ? "/L1" : "/L3", &GameConfig, 1);
    const std::string level = "/m" + std::to_string(difficulty);
    ParseCommandSwitches(level.c_str(), &GameConfig, 1);
    GameConfig.RaceType = 2;
    GameConfig.NoReplayAfterRace = 1;
    GameConfig.RandomSeed = seed;
    InRace = pass;
    RaceLoopHook = RunInRace;
    RaceLoopStartHook = AdvanceOneFrame;
    RaceDrawFrames = 0;
    RunGame(&GameConfig, nullptr, nullptr);
    RaceLoopHook = nullptr;
    RaceLoopStartHook = nullptr;
    RaceDrawFrames = 1;
    CloseGame();
    const bool back = chdir(previous) == 0;
    OpenSystem(0x18 | OS_NO_KEYBOARD);
    Warnings = 2;
    return back;
}

// Loads the circuit's race and runs body once in its first pass.
bool WithRace(Circuit circuit, const std::function<void()> &body) {
    return WithRace(circuit, false, [&](bool) {
        body();
        return 1;
    });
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

// The virtual clock the race loop reads moves on by one frame's ticks.
u16 LoopTicks = 2;
void AdvanceOneFrame() { HeadlessAdvance((u64)LoopTicks * 10000); }

// A whole race through the race loop, timed from its first pass to its last;
// the yardsticks are taken at the first pass, outside the timing.
void BM_RaceFrame(benchmark::State &state) {
    const Circuit circuit = (Circuit)state.range(0);
    LoopTicks = (u16)state.range(1);
    const bool human = state.range(2) != 0;
    const i32 difficulty = (i32)state.range(3);
    const u32 seed = (u32)state.range(4);
    state.SetLabel(std::string(CIRCUIT_NAMES[circuit]) +
                   (human ? ", a player and 23 computer cars" : ", 24 computer cars") + ", difficulty " +
                   std::to_string(difficulty) + ", seed " + std::to_string(seed));
    for (auto _ : state) {
        i64 passes = -1;
        i16 cars = 0, playerLaps = 0, playerCrashes = 0, playerSection = -1;
        i32 playerOffRoad = 0, playerBest = 0, fastestComputerBest = 0x7FFFFFFF;
        i64 playerSections = 0;
        i32 sections = 1;
        i64 startPass = -1;
        bool finished = false;
        u32 firstClock = 0, lastClock = 0;
        u64 firstCalls = 0, lastCalls = 0;
        Clock::time_point start, last;
        double cpuStart = 0, cpuLast = 0;
        benchmark::State *yardsticks = &state;
        const bool ok = WithRace(circuit, human, [&](bool) {
            if (passes < 0) {
                Yardsticks(*yardsticks, 1);
                if (human) AttachPlayerJoystick();
                cars = NumCars;
                sections = NumSections() > 0 ? NumSections() : 1;
                if (human) PlanPlayerDrive(MeasurePlayerCar(PlayerCar[0]));
                firstClock = RaceClock;
                firstCalls = QMallocCalls();
                start = Clock::now();
                cpuStart = ThreadSeconds();
            } else {
                last = Clock::now();
                cpuLast = ThreadSeconds();
                lastClock = RaceClock;
                lastCalls = QMallocCalls();
                finished = RaceVars.FirstCarFinished != 0;
            }
            ++passes;
            if (human) {
                if (RaceStarted && startPass < 0) startPass = passes;
                DrivePlayerCar(PlayerCar[0], startPass < 0 ? -1 : passes - startPass);
                // The law must keep the car going: its laps and the frames it
                // spent crashing show it did.
                const i16 player = PlayerCar[0];
                if (player >= 0 && player < NumCars && CarTable[player]) {
                    playerLaps = CarTable[player]->Lap;
                    // Sections gained along the track, backwards counting
                    // against: the laps the car really drove.
                    const i16 now = CarTable[player]->TrackSection, n = (i16)NumSections();
                    if (playerSection >= 0 && now >= 0 && n > 0)
                        playerSections += (((now - playerSection) % n) + n + n / 2) % n - n / 2;
                    playerSection = now;
                    if (CarTable[player]->CrashTimer) ++playerCrashes;
                    if (startPass >= 0 && !(CarTable[player]->Flags2 & CF2_ON_ROAD)) ++playerOffRoad;
                    playerBest = CarTable[player]->BestLapClocks;
                }
            }
            for (i16 car = 0; car < NumCars; ++car)
                if (CarTable[car] && CarTable[car]->CarType == CAR_AUTO)
                    fastestComputerBest = std::min(fastestComputerBest, CarTable[car]->BestLapClocks);
            AdvanceOneFrame();
            return passes > 400000 ? 1 : 0;
        }, difficulty, seed);
        if (!ok || passes <= 0) {
            state.SkipWithError("the race did not load");
            break;
        }
        if (lastCalls != firstCalls) state.SkipWithError("allocated");
        // The computer cars' race runs until its winner finishes: one cut
        // short (a field turned back, the leader retired) times part of a race.
        if (!human && !finished) state.SkipWithError("no car finished the race");
        // The player's row times a car racing round the lap: one that left the
        // road and stayed off it (or turned back) times something else. Racing
        // in the field, he is pushed off now and then and backs out again.
        if (human && (playerSections < sections || playerOffRoad * 5 > passes))
            state.SkipWithError("the player's car did not drive round the lap on the road");
        const double wall = Seconds(last - start), frame = wall / (double)passes;
        state.SetIterationTime(wall);
        state.counters["frames"] = (double)passes;
        if (human) {
            state.counters["player_laps"] = playerLaps;
            state.counters["player_laps_driven"] = (double)playerSections / sections;
            state.counters["player_crash_frames"] = playerCrashes;
            state.counters["player_off_road_frames"] = playerOffRoad;
            state.counters["player_best_lap_s"] = playerBest > 0 && playerBest != 0x7FFFFFFF ? playerBest / 100.0 : 0;
        }
        state.counters["fastest_ai_best_lap_s"] =
            fastestComputerBest > 0 && fastestComputerBest != 0x7FFFFFFF ? fastestComputerBest / 100.0 : 0;
        state.counters["race_s_per_wall_s"] = ((lastClock - firstClock) / 100.0) / wall;
        state.counters["race_s_per_cpu_s"] = ((lastClock - firstClock) / 100.0) / (cpuLast - cpuStart);
        state.counters["us_per_frame"] = frame * 1e6;
        state.counters["us_per_car_frame"] = frame * 1e6 / cars;
        state.counters["frame_per_memcpy"] = frame / (state.counters["memcpy_us"] * 1e-6);
        state.counters["frame_per_hash"] = frame / (state.counters["hash_us"] * 1e-6);
    }
}
// circuit, ticks a frame, a player's car, difficulty, seed. The player's
// rows on the short circuit race the field at the lowest and the demo race's
// difficulty over five seeds.
void RaceFrameRows(benchmark::internal::Benchmark *b) {
    b->Args({SHORT_CIRCUIT, 2, 0, 4, 42})->Args({SHORT_CIRCUIT, 10, 0, 4, 42});
    for (i64 difficulty : {0, 4})
        for (i64 seed : {42, 1, 2, 3, 4}) b->Args({SHORT_CIRCUIT, 2, 1, difficulty, seed});
    b->Args({LONG_CIRCUIT, 2, 0, 4, 42})->Args({LONG_CIRCUIT, 10, 0, 4, 42})->Args({LONG_CIRCUIT, 2, 1, 4, 42});
}
BENCHMARK(BM_RaceFrame)
    ->Apply(RaceFrameRows)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CarCollisions(benchmark::State &state) {
    const bool piled = state.range(0) != 0;
    const Circuit circuit = (Circuit)state.range(1);
    state.SetLabel(CIRCUIT_NAMES[circuit]);
    const bool ok = WithRace(circuit, [&] {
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
// piled, circuit
BENCHMARK(BM_CarCollisions)
    ->Args({0, SHORT_CIRCUIT})
    ->Args({1, SHORT_CIRCUIT})
    ->Args({0, LONG_CIRCUIT})
    ->Args({1, LONG_CIRCUIT})
    ->Unit(benchmark::kMicrosecond);

void BM_RaceParts(benchmark::State &state) {
    const i32 part = (i32)state.range(0);
    const Circuit circuit = (Circuit)state.range(1);
    state.SetLabel(CIRCUIT_NAMES[circuit]);
    const bool ok = WithRace(circuit, [&] {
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
// steps, 2 the drivers' pass over the field; on each circuit.
BENCHMARK(BM_RaceParts)
    ->ArgsProduct({{0, 1, 2}, {SHORT_CIRCUIT, LONG_CIRCUIT}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
