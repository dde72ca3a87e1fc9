// The race's rules per frame on the generated circuit: the lap step of 24
// cars, the race order and the session clocks beside a memcpy of the 24 car
// images in the same run; and the controls of two human cars. Neither loop
// may allocate.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include "bench/no_allocation.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "game/race/cars.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The circuit in memory and 24 cars on it (cars 0 and 1 human).
struct RulesWorld {
    // Fills the race's globals directly, without loading a race, so only one RulesWorld may exist
    // at a time. The destructor takes down the cars and the track that this sets up.
    RulesWorld() {
        const CircuitModel c = MakeCircuit(CIRCUIT_DATA_SET_M);
        // The circuit model is a local that dies with this constructor, so the sections are copied
        // into a block of their own, which the destructor frees.
        TrackSections = (TrackSection *)QMalloc((u32)(c.sections.size() * sizeof(TrackSection)), "bench sections");
        memcpy(TrackSections, c.sections.data(), c.sections.size() * sizeof(TrackSection));
        CurrentTrackInfo = c.info;
        CurrentTrackInformation = c.information;
        memcpy(RoadEdges, c.road.data(), c.road.size() * sizeof(RoadEdgeRow));
        GameConfig = GeneratedGameConfig();
        // These overrides must follow the assignment above, which replaces the whole
        // configuration, and come before the lap count is taken from GetRaceLapCount().
        GameConfig.Laps = 1000;
        GameConfig.RaceType = 2;
        GridStartMode = 2;
        NumCars = MAX_CARS;
        for (u16 car = 0; car < MAX_CARS; ++car) {
            const u16 kind = car < 2 ? CAR_USER : CAR_AUTO;
            AllocCarControl(car, kind);
            ClearCarControl(car, kind);
            CarTable[car]->CarType = kind;
            CarTable[car]->JoyNum = car & 1;
            // Cars start four sections apart, car 0 in section 0 and car 23 in section 92. Both
            // section fields get the same value, so no car begins with a difference between them.
            CarTable[car]->TrackSection = (i16)(car * 4);
            CarTable[car]->LastSection = (i16)(car * 4);
            CarTable[car]->BestLapClocks = (i32)NO_BEST_LAP;
        }
        CarsSetUpFlag = 1;
        NumRaceLaps = GetRaceLapCount();
        ClearRaceStateBlocks();
        InitRaceVars();
        RaceStarted = 1;
        FrameTicks = 2;
        HalfFrameTicks = 1;
    }
    ~RulesWorld() {
        CloseCars();
        ClearRaceStateBlocks();
        QFree(TrackSections);
        // Cleared so that nothing later can follow a pointer to the freed sections.
        TrackSections = nullptr;
        memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
    }
};

// Stands in for the driving. Car 0 gains 700 a frame and car 23 gains 1160, so cars with higher
// numbers catch the others and the order keeps changing. From 0, car 0 reaches 700, then 1400,
// which becomes 120 in the next section. The modulo takes a car from the last section back to
// section 0.
void Move() {
    const i32 n = NumSections();
    for (i16 car = 0; car < NumCars; ++car) {
        CarControl *c = CarTable[car];
        c->SectionDist += 700 + car * 20;
        while (c->SectionDist >= 1280) {
            c->SectionDist -= 1280;
            c->TrackSection = (i16)((c->TrackSection + 1) % n);
        }
    }
}

// The clock moves first, then every car's lap step runs before the distances and positions are
// worked out once for the whole field.
void RulesFrame() {
    RaceClock += FrameTicks;
    for (i16 car = 0; car < NumCars; ++car) UpdateCarLaps((u16)car);
    CalcRaceDistances();
    CalcRacePositions();
    benchmark::DoNotOptimize(UpdateRaceTimers(nullptr));
}

// The moving of the cars is timed with the rules: a few additions a car.
void BM_RaceRulesFrame(benchmark::State &state) {
    // Built before the guard below, so that its own allocations fall outside the guarded loop.
    RulesWorld world;
    static CarControl images[MAX_CARS];
    double rules = 0, copy = 0;
    {
        NoAllocation guard(state);
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            Move();
            RulesFrame();
        }
        rules = Seconds(Clock::now() - start);
    }
    const Clock::time_point copyStart = Clock::now();
    // Runs as many times as the timed loop did, so the two totals can be divided by each other
    // directly. ClobberMemory() keeps the compiler from dropping copies that nobody reads.
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
        for (i16 car = 0; car < NumCars; ++car) memcpy(&images[car], CarTable[car], sizeof(CarControl));
        benchmark::ClobberMemory();
    }
    copy = Seconds(Clock::now() - copyStart);
    const double n = (double)state.iterations();
    state.counters["rules_ns"] = rules / n * 1e9;
    state.counters["memcpy_24_cars_ns"] = copy / n * 1e9;
    state.counters["rules_per_memcpy"] = rules / copy;
}
BENCHMARK(BM_RaceRulesFrame);

void BM_RaceRulesControls(benchmark::State &state) {
    RulesWorld world;
    SetDefaultControls();
    // Copied after SetDefaultControls(), so the live sets of the two human cars are the ones
    // chosen here, whatever that call left in them.
    memcpy(LiveControls[0], ControlSets[3], sizeof LiveControls[0]);
    memcpy(LiveControls[1], ControlSets[9], sizeof LiveControls[1]);
    ResetControlState();
    // Both keys go down once and stay held through the whole loop, so every poll meets the same
    // input. They are released at the end so that no later benchmark finds them pressed.
    HeadlessPressKey(30);
    HeadlessPressKey(51);
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            for (u16 car = 0; car < 2; ++car) {
                PollCarControls(car);
                ResolveGearShift(car);
            }
            benchmark::DoNotOptimize(CarTable[0]->steer);
        }
    }
    HeadlessReleaseKey(30);
    HeadlessReleaseKey(51);
}
BENCHMARK(BM_RaceRulesControls);

} // namespace
