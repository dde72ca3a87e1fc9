// Whole races on the generated circuit (110 sections, 3 laps) and on the
// 1000-section circuit (12.8 km, 1 lap), from the grid through the race loop
// without drawing: 24 computer cars at two tick lengths, and one player's car
// steered to the racing line through the joystick among 23 computer cars (on
// the short circuit at the lowest difficulty and the demo race's, five seeds
// each, beside the fastest computer car's best lap of the same race). Then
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
        static_assert(sizeof GameConfig.UserControls1 == sizeof ControlSets[0]);
        memcpy(GameConfig.UserControls1, ControlSets[0], sizeof ControlSets[0]);
    } else {
        GameConfig.Flags |= GCF_DEMO_RUN;
    }
    ApplyControlSettings();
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

// The player's driver: the speed it may carry into each section, planned
// once the race is loaded from the speed file. The file's bends (the
// sections within a tenth of the lowest speed three sections either way, and
// well below the highest six either way, so a crest between two braking
// curves is none) are taken at four fifths of the file's speed, and each
// section is entered no faster than the next allows when braking at 800 a
// second (the player's handling model corners and brakes below the computer
// drivers' speeds).
struct PlayerDriverPlan {
    i32 entry[MAX_TRACK_SECTIONS];
    i32 sections;
};
PlayerDriverPlan DriverPlan;

constexpr i32 PLAYER_BRAKING = 800;
// The stick the front tyres hold at a speed: a grip constant over the speed
// (more lean only slides the front and turns the car less).
constexpr i32 PLAYER_GRIP = 1000000;

void PlanPlayerSpeeds() {
    const i32 n = std::min<i32>(NumSections(), (i32)MAX_TRACK_SECTIONS);
    DriverPlan.sections = n;
    if (n < 1) return;
    i32 low[MAX_TRACK_SECTIONS];
    for (i32 k = 0; k < n; ++k) {
        low[k] = 0x7FFFFFFF;
        for (i32 d = 0; d < SECTION_LENGTH; d += SECTION_LENGTH / 4) low[k] = std::min(low[k], TrackSpeedAt((i16)k, d));
    }
    for (i32 k = 0; k < n; ++k) {
        i32 nearLow = low[k], farHigh = low[k];
        for (i32 j = -3; j <= 3; ++j) nearLow = std::min(nearLow, low[((k + j) % n + n) % n]);
        for (i32 j = -6; j <= 6; ++j) farHigh = std::max(farHigh, low[((k + j) % n + n) % n]);
        const bool bend = (i64)low[k] * 10 <= (i64)nearLow * 11 && (i64)low[k] * 10 < (i64)farHigh * 9;
        DriverPlan.entry[k] = bend ? low[k] * 4 / 5 : 0x7FFF;
    }
    // Twice round, so the braking before the line reaches back over it.
    for (i32 round = 0; round < 2; ++round)
        for (i32 k = n - 1; k >= 0; --k) {
            const double next = DriverPlan.entry[(k + 1) % n];
            const double reach = std::sqrt(next * next + 2.0 * PLAYER_BRAKING * SECTION_LENGTH);
            DriverPlan.entry[k] = std::min<i32>(DriverPlan.entry[k], (i32)reach);
        }
}

i32 HeadingError(u16 wanted, i16 heading) {
    return (i32)(((u32)wanted - (u32)(u16)heading + 2048) & 0xFFF) - 2048;
}

// The player's car driven as a driver would, through the joystick. The stick
// leans toward a point 1280 + speed / 2 ahead along the racing line, a
// quarter of the way over to the centre line (the racing line's apex puts
// the wheels on the kerb, where the off-road rule brakes them): three
// thousandths of full lean per unit of heading error taken round the 12-bit
// circle (a 16-bit difference would read a small error across heading 0 as a
// huge one), and no more lean than the front tyres hold at the speed. The
// car is held to the planned speeds (braking from the speed file), to the
// speed at which the lean it wants is one its tyres hold (it lifts when it
// runs wide), to a crawl while off the road or turned across it, and to the
// speed of a moving car just ahead in its lane, never below 600: the stick
// is pushed for throttle and pulled for the brake in proportion to the
// difference, centred near it, and not pulled past seven tenths (four while
// turning hard) so that the front wheels do not lock and stop steering.
// Button 0 (gear up) is pressed twice after the start to leave neutral.
void SteerToRacingLine(i16 car, i64 sinceStart) {
    if (car < 0 || car >= NumCars || !CarTable[car]) return;
    const CarControl *c = CarTable[car];
    const i32 n = DriverPlan.sections;
    if (n < 1 || c->TrackSection < 0 || c->TrackSection >= n) return;
    const i32 speed = c->speed > 0 ? c->speed : 0;
    const i32 ahead = c->SectionDist + SECTION_LENGTH + speed / 2;
    i32 racing[3], centre[3];
    RacingLinePointAt(c->TrackSection, ahead, racing);
    CentreLinePointAt(c->TrackSection, ahead, centre);
    const i32 tx = racing[0] + (centre[0] - racing[0]) / 4, tz = racing[2] + (centre[2] - racing[2]) / 4;
    const i32 error = HeadingError(ArcTan2(tx - c->xp, -(tz - c->zp)), c->angleY);
    const i32 hold = std::clamp(PLAYER_GRIP / std::max(speed, 1), 200, 1000);
    const i32 wanted = -error * 3;
    const i32 x = std::clamp(wanted, -hold, hold);

    const double next = DriverPlan.entry[(c->TrackSection + 1) % n];
    const i32 left = std::max(0, SECTION_LENGTH - c->SectionDist);
    i32 limit = std::min<i32>(DriverPlan.entry[c->TrackSection],
                              (i32)std::sqrt(next * next + 2.0 * PLAYER_BRAKING * left));
    if (std::abs(wanted) > hold) limit = std::min(limit, PLAYER_GRIP / std::abs(wanted));
    const i32 across = HeadingError(RacingLineAngleAt(c->TrackSection, c->SectionDist, nullptr), c->angleY);
    if (!(c->Flags2 & CF2_ON_ROAD) || std::abs(across) > 500) limit = std::min(limit, 900);
    for (i16 other = 0; other < NumCars; ++other) {
        const CarControl *o = CarTable[other];
        if (other == car || !o || o->speed < 300) continue;
        const i32 gap = (o->TrackSection - c->TrackSection + n) % n;
        if (gap > 3 || (gap == 0 && o->SectionDist <= c->SectionDist)) continue;
        if (std::abs(o->SectionX - c->SectionX) > 600) continue;
        limit = std::min<i32>(limit, o->speed - 150 + gap * 100);
    }
    limit = std::max(limit, 600);
    i32 y = std::clamp((speed - limit) * 4, -1000, std::abs(x) * 2 > hold ? 400 : 700);
    if (y > -40 && y < 40) y = 0;
    HeadlessSetJoystick(0, x, y, sinceStart >= 0 && sinceStart < 4 && (sinceStart & 1) == 0 ? 1 : 0);
}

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
                if (human) {
                    HeadlessSetJoystickCount(1);
                    // Full lean at +-1000 each way with a narrow centre band:
                    // the preset's axes read the lean in proportion.
                    JoyCalibration1 = JoystickCalibration{{-1000, 1000, -20, 20, -1000, 1000, -20, 20}};
                }
                cars = NumCars;
                sections = NumSections() > 0 ? NumSections() : 1;
                if (human) PlanPlayerSpeeds();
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
                SteerToRacingLine(PlayerCar[0], startPass < 0 ? -1 : passes - startPass);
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
        // road and stayed off it (or turned back) times something else.
        if (human && (playerSections < sections || playerOffRoad * 20 > passes))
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
