// The cars' per-frame calls beside the engine generator they stand on: a race
// random draw, the validity test of every car loop and RandomNumber, each per
// call. And opening and closing 24 cars on the generated data set beside
// reading the vehicle shapes they are made from, every byte given back.
#include <benchmark/benchmark.h>
#include <cstring>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/core/random.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_settings.h"

namespace {

void BM_RaceRandom(benchmark::State &state) {
    InitRandom(12345);
    NoAllocation guard(state);
    u32 sum = 0;
    i32 n = 1;
    for (auto _ : state) {
        sum += Random(n);
        n = (n & 1023) + 7;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RaceRandom);

void BM_EngineRandomNumber(benchmark::State &state) {
    SeedRandomNumber(12345);
    u32 sum = 0, n = 1;
    for (auto _ : state) {
        sum += RandomNumber(n);
        n = (n & 1023) + 7;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EngineRandomNumber);

// The data set once, the layer with the vehicles' textures open.
bool OpenCarLayer() {
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    Warnings = -1;
    strcpy(BasePath, ".\\");
    memset(&GameCfg, 0, sizeof GameCfg);
    GameConfig = GeneratedGameConfig();
    SetCurrentPalette(OpenPalette(nullptr));
    if (LoadPalette("z/misc/palette.pal") != 0) return false;
    if (Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0)
        return false;
    const i16 list = OpenObjectList();
    if (list < 0) return false;
    CurrentObjectList = (u16)list;
    LoadVehicleTextures();
    return true;
}

void CloseCarLayer() {
    Close3d(0);
    Warnings = 2;
}

void BM_CarIsValid(benchmark::State &state) {
    if (!OpenCarLayer() || ReadVehicleRomObjects() != 0) {
        state.SkipWithError("the vehicles did not load");
        return;
    }
    NumCars = 24;
    GameConfig.Vehicles = 24;
    GameConfig.PlayerCars[8] = 23;
    HumanCarsOnly = 1;
    OpenCars("", 1);
    {
        NoAllocation guard(state);
        u32 valid = 0;
        i16 car = 0;
        for (auto _ : state) {
            valid += CarIsValid(car);
            car = (i16)((car + 1) % 26 - 1);  // -1..24: the bounds are tested too
        }
        benchmark::DoNotOptimize(valid);
    }
    CloseCars();
    HumanCarsOnly = 0;
    CloseCarLayer();
}
BENCHMARK(BM_CarIsValid);

void BM_OpenAndCloseCars(benchmark::State &state) {
    if (!OpenCarLayer() || ReadVehicleRomObjects() != 0) {
        state.SkipWithError("the vehicles did not load");
        return;
    }
    NumCars = 24;
    GameConfig.Vehicles = 24;
    GameConfig.PlayerCars[8] = 23;
    const u64 usage = QMallocUsage();
    for (auto _ : state) {
        OpenCars("", 1);
        CloseCars();
        state.PauseTiming();
        DestroyAllRamObjects(0xFFFF);
        CurrentObjectList = (u16)OpenObjectList();
        state.ResumeTiming();
    }
    state.counters["bytes_left"] = (double)(QMallocUsage() - usage);
    CloseCarLayer();
}
BENCHMARK(BM_OpenAndCloseCars)->Unit(benchmark::kMicrosecond);

// The yardstick: reading "kx.obs", the vehicle shapes every car is made from.
void BM_ReadVehicleShapes(benchmark::State &state) {
    if (!OpenCarLayer()) {
        state.SkipWithError("the layer did not open");
        return;
    }
    for (auto _ : state) {
        if (ReadVehicleRomObjects() != 0) {
            state.SkipWithError("the shapes did not load");
            break;
        }
        state.PauseTiming();
        FreeAllRomObjects();
        state.ResumeTiming();
    }
    CloseCarLayer();
}
BENCHMARK(BM_ReadVehicleShapes)->Unit(benchmark::kMicrosecond);

} // namespace
