// The handling model's step for one and two human cars at 2 and 10 ticks (one
// and five sub-steps), per car-frame, beside one grip-table row scan and a
// copy of the 652-byte model, each timed in the same run; QMalloc calls over
// 10000 steps are counted (the step allocates nothing).
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Human cars 0..count-1 on the generated data, rolling at full throttle.
bool OpenModelCars(i16 count) {
    // The data set is written on the first call only; each later benchmark run reuses the files or
    // fails the same way.
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    Warnings = -1;
    strcpy(BasePath, ".\\");
    memset(&GameCfg, 0, sizeof GameCfg);
    GameConfig = GeneratedGameConfig();
    GameConfig.RFlagFuelConsumption = GameConfig.RFlagEngineTemperature = 1;
    GameConfig.TyreWear = 1;
    GlobalInfo = GeneratedGlobalInfo();
    // Seeding from the generated settings gives every run the same start of the random sequence.
    InitRandom(GameConfig.RandomSeed);
    NetworkRace = 1;
    RaceStarted = 1;
    NumCars = count;
    for (i16 car = 0; car < count; ++car) {
        if (!AllocCarControl((u16)car, CAR_USER)) return false;
        ClearCarControl((u16)car, CAR_USER);
        CarControl *c = CarTable[car];
        c->CarType = CAR_USER;
        c->CarIndex = (u16)car;
        c->AutoGearFlag = 1;
        for (i16 &cof : c->wheelcof) cof = 16384;
        CarSetup *s = CarLinks[car].setup;
        SetDefaultCarSetup(s);
        // Spreads the cars along x, car 0 at 0 and car 1 at 1000; set before InitCarModel, which
        // takes the setup.
        s->xp = car * 1000;
        InitCarModel(CarLinks[car].model, s);
        ApplyGearMode((u16)car);
        c->throttle = 4095;
        c->UpGearFlag = 1;
    }
    CarsSetUpFlag = 1;
    return true;
}

void CloseModelCars() {
    CloseCars();
    NetworkRace = 0;
    NumCars = 0;
    Warnings = 2;
}

// Not reset between runs, so the steering and braking pattern carries on from one argument pair to
// the next.
u32 frameNumber;

void Frame(u16 ticks, i16 count) {
    FrameTicks = ticks;
    // Half the ticks: 1 for a frame of 2 ticks, 5 for one of 10.
    HalfFrameTicks = (u16)(ticks / 2);
    ++frameNumber;
    for (i16 car = 0; car < count; ++car) {
        CarControl *c = CarTable[car];
        c->UpGearFlag = 0;
        // A sawtooth from -600 to 599 that climbs 7 a frame: frame 100 gives 700 - 600 = 100,
        // frame 171 gives 597, and frame 172 wraps to 4 - 600 = -596.
        c->steer = (i16)((i32)(frameNumber * 7 % 1200) - 600);
        // Full brake for frames 451 to 499 of every 500, with the throttle left as OpenModelCars
        // set it.
        c->brake = frameNumber % 500 > 450 ? 4095 : 0;
        StepCarModel((u16)car, CarLinks[car].model);
    }
}

void BM_CarModelStep(benchmark::State &state) {
    const u16 ticks = (u16)state.range(0);
    const i16 count = (i16)state.range(1);
    if (!OpenModelCars(count)) {
        state.SkipWithError("the cars did not open");
        return;
    }
    // Runs the cars for 200 frames first, so that the counted and timed steps do not begin from
    // the initial state.
    for (i32 k = 0; k < 200; ++k) Frame(4, count);
    // Allocations are counted over a fixed 10000 frames outside the timed loop, so the figure does
    // not depend on the iteration count.
    const u64 calls = QMallocCalls();
    for (i32 k = 0; k < 10000; ++k) Frame(ticks, count);
    state.counters["qmalloc_calls_10000_steps"] = (double)(QMallocCalls() - calls);

    const Clock::time_point start = Clock::now();
    for (auto _ : state) Frame(ticks, count);
    // Divided by cars as well as iterations: 1000 frames of 2 cars in 4 ms come to 2 us per
    // car-frame.
    const double step = Seconds(Clock::now() - start) / (double)state.iterations() / count;

    // One steering-limit scan of a grip row, alone.
    const i32 *grip = CarGripTable(0);
    i32 found = 0, limit = 40000;
    const Clock::time_point scanStart = Clock::now();
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
        const i32 *row = grip + (k % GRIP_ROWS) * GRIP_COLUMNS;
        i32 perc = 0;
        // The last column below the limit wins, giving ten times its index: if column 3 is the
        // last, perc is 30. There is no early exit, so each row costs a full scan.
        for (i32 c = 0; c < (i32)GRIP_USED_COLUMNS; ++c)
            if (row[c] < limit) perc = 10 * c;
        found += perc;
        // Makes the compiler treat limit as possibly changed, so the comparisons cannot be worked
        // out once and reused.
        benchmark::DoNotOptimize(limit);
    }
    const double scan = Seconds(Clock::now() - scanStart) / (double)state.iterations();

    CarModel copy;
    const Clock::time_point copyStart = Clock::now();
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
        memcpy(&copy, CarLinks[0].model, sizeof copy);
        benchmark::ClobberMemory();
    }
    const double model = Seconds(Clock::now() - copyStart) / (double)state.iterations();
    // Uses the sum of the scans, without which the whole scan loop could be dropped as dead code.
    benchmark::DoNotOptimize(found);

    state.counters["step_ns_per_car"] = step * 1e9;
    state.counters["grip_row_scan_ns"] = scan * 1e9;
    state.counters["model_memcpy_ns"] = model * 1e9;
    state.counters["step_per_row_scan"] = step / scan;
    state.counters["step_per_memcpy"] = step / model;
    // Closed only after the copy loop, which still reads car 0's model.
    CloseModelCars();
}
// Each pair is ticks then cars, read back as range(0) and range(1).
BENCHMARK(BM_CarModelStep)->ArgNames({"ticks", "cars"})->Args({2, 1})->Args({10, 1})->Args({2, 2})->Args({10, 2});

} // namespace
