// A frame of the race world on the generated circuit (M = 24) with 24
// scripted cars moving along the racing line: the animated objects (the
// generated 12 records, and a full table of 256), the car effects, the skid
// marks, the weather with two views' fog, and the bonus arrows; beside a
// memcpy of the 24 car records. No step allocates.
#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/ground.h"
#include "game/track/race_world.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_splines.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/track_files.h"

namespace {

constexpr char DIRECTORY[] = "track_live";
constexpr i16 CARS = 24;

// One instance serves every benchmark in turn. The model is filled once per process, while step is
// not reset between benchmarks, so each one picks up the cars where the last left them.
struct Live {
    CircuitModel model;
    u16 list = 0xFFFF;
    char previous[512];
    CameraControl cameras[2];
    u32 step = 0;
};
Live L;

bool Open() {
    if (!getcwd(L.previous, sizeof L.previous)) return false;
    // The static initialiser runs once per process, so later benchmarks reuse the files already on
    // disk. It must run before the chdir, because DIRECTORY is relative to the starting directory;
    // Close returns there so that the next Open resolves the same path.
    static const bool written = [] {
        L.model = MakeCircuit(CIRCUIT_DATA_SET_M);
        const std::string dir = DIRECTORY;
        return WritePaletteFiles(dir) && WriteConfig3dDat(dir, L.model.N) &&
               WriteCircuitFiles(dir, CIRCUIT_DATA_SET_M);
    }();
    if (!written || chdir(DIRECTORY) != 0) return false;
    Warnings = -1;
    // This is relative to the circuit's directory, which the chdir above made current.
    strcpy(BasePath, ".\\");
    memset(GameCfg.ZInstallPath, 0, sizeof GameCfg.ZInstallPath);
    GameConfig.Track = 0;
    if (!ReadTrackList() || LoadTrackInformation() != 0) return false;
    SetCurrentPalette(OpenPalette(nullptr));
    if (LoadPalette("z/misc/palette.pal") != 0 ||
        Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0)
        return false;
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    if (ReadTextures((std::string(base) + ".tex").c_str(), 3, 0) != 0 ||
        ReadTextures((std::string(TrackDirectory()) + "\\skydome.tex").c_str(), 1, 1) != 0 ||
        ReadTrackFiles(0, &L.list) != 0)
        return false;
    MapSectGroup = MakeRamObjectGroup("MapSect*");
    ForEachRamObjectInGroupSlot((i16)MapSectGroup, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr, 0);
    ClearRaceStateBlocks();
    // The fixed seed starts each benchmark from the same random state.
    InitRandom(1);
    NumCars = CARS;
    for (i16 car = 0; car < CARS; ++car) {
        // Car 0 is the one user car and the other 23 are automatic.
        const u16 kind = car == 0 ? CAR_USER : CAR_AUTO;
        if (!AllocCarControl((u16)car, kind)) return false;
        ClearCarControl((u16)car, kind);
        CarTable[car]->CarType = kind;
    }
    CarsSetUpFlag = 1;
    // The tick count stays fixed, so each MoveCars call adds 4 to RaceClock; the 50 warm-up steps
    // in Frame bring it from 0 to 200.
    FrameTicks = 4;
    RaceClock = 0;
    GameConfig.Flags = GCF_BONUS_MODE;
    LoadAnimations();
    InitSkidMarks();
    CreateBonusObjects();
    WeatherEnabled = 1;
    WeatherSetting = 2;
    InitWeather();
    // Clearing leaves camera 0 following car 0, and camera 1 is then given car 1, so the two
    // BadWeather calls of the weather benchmark look at different cars.
    memset(L.cameras, 0, sizeof L.cameras);
    L.cameras[1].FollowedCar = 1;
    return true;
}

// Frame calls this after a failed Open as well as after a full run. The race objects go first,
// then the track, and the 3D layer last. The test against 0xFFFF and the reset after it keep the
// ground group from being freed twice.
void Close() {
    FreeSkidMarks();
    FreeAnimations();
    CloseCars();
    NumCars = 0;
    ClearRaceStateBlocks();
    FreeTrackFiles();
    CloseTrackSplines();
    if (MapSectGroup != 0xFFFF) FreeRamObjectGroup((i16)MapSectGroup);
    MapSectGroup = 0xFFFF;
    Close3d(0);
    GameConfig.Flags = 0;
    Warnings = 2;
    if (chdir(L.previous) != 0) {
    }
}

// Each car a little further along the racing line, its rear wheels locked
// and throwing spray every other section.
void MoveCars() {
    ++L.step;
    RaceClock += FrameTicks;
    const i32 n = L.model.N;
    for (i16 car = 0; car < CARS; ++car) {
        CarControl *c = CarTable[car];
        // Positions are counted in eighths of a section, and neighbouring cars are four eighths,
        // or half a section, apart. At step 10, car 3 has at = 10 + 12 = 22, which gives section 2
        // and a distance of 6 * 160 = 960. The modulo by n * 8 brings a car back to section 0
        // after a lap.
        const i32 at = (i32)((L.step + (u32)car * 4) % (u32)(n * 8));
        const i32 section = at / 8;
        const SplinePoint p = CircuitPoint(L.model, section, L.model.racingOffset[section], (at % 8) * 160);
        c->xp = p.X, c->yp = p.Y, c->zp = p.Z;
        c->TrackSection = (i16)section;
        c->SectionDist = (at % 8) * 160;
        // The heading is that of the whole section, so it changes in a jump when the car crosses
        // into the next one.
        c->angleY = (i16)L.model.heading[section];
        c->speed = 1000;
        for (u16 w = 0; w < 4; ++w) {
            // Bit 0 of the wheel number picks the X side and bit 1 the Z side: wheel 3 lies at X +
            // 80, Z - 120. The offsets follow the world axes and are not turned by angleY.
            c->WheelPos[w][0] = p.X + (w & 1 ? 80 : -80);
            c->WheelPos[w][1] = p.Y;
            c->WheelPos[w][2] = p.Z + (w & 2 ? -120 : 120);
            // All four wheels share one state. It switches at each section boundary, which a car
            // reaches every eight steps.
            c->WheelState[w] = (section & 1) ? (WS_LOCK | WS_SPRAY) : 0;
        }
        c->Flags2 |= CF2_SPRAY;
    }
}

template <typename Step>
void Frame(benchmark::State &state, Step step, bool full = false) {
    if (!Open()) {
        state.SkipWithError("the circuit did not load");
        Close();
        return;
    }
    // The original count is needed twice: to choose which record to clone, and to cut the table
    // back before Close.
    const i16 kept = NumAnimObjects;
    if (full)
        while (NumAnimObjects < MAX_ANIMS) CloneAnimation(&AnimObjects[NumAnimObjects % kept]);
    // These steps run before the guard and the timer, so first-use work is left out of the
    // figures.
    for (int k = 0; k < 50; ++k) {
        MoveCars();
        step();
    }
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            // Moving the cars is inside the timed loop, so every benchmark here, the memcpy one
            // included, carries the same extra cost.
            MoveCars();
            step();
        }
    }
    state.counters["records"] = NumAnimObjects;
    // The clones share the records' instances: only the originals are freed.
    NumAnimObjects = kept;
    Close();
}

void BM_TrackLiveCarRecordCopy(benchmark::State &state) {
    static u8 copy[CARS * sizeof(CarControl)];
    Frame(state, [] {
        for (i16 car = 0; car < CARS; ++car) memcpy(copy + car * sizeof(CarControl), CarTable[car], sizeof(CarControl));
        benchmark::DoNotOptimize(copy);
    });
}
void BM_TrackLiveAnimations(benchmark::State &state) { Frame(state, [] { UpdateAnimations(); }); }
void BM_TrackLiveAnimationsFullTable(benchmark::State &state) { Frame(state, [] { UpdateAnimations(); }, true); }
void BM_TrackLiveEffects(benchmark::State &state) { Frame(state, [] { UpdateEffects(); }); }
void BM_TrackLiveSkidMarks(benchmark::State &state) { Frame(state, [] { UpdateSkidMarks(); }); }
void BM_TrackLiveWeather(benchmark::State &state) {
    Frame(state, [] {
        UpdateWeather();
        BadWeather(&L.cameras[0]);
        BadWeather(&L.cameras[1]);
    });
}
void BM_TrackLiveBonuses(benchmark::State &state) { Frame(state, [] { UpdateBonuses(); }); }

} // namespace

BENCHMARK(BM_TrackLiveCarRecordCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveAnimations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveAnimationsFullTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveSkidMarks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveWeather)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackLiveBonuses)->Unit(benchmark::kMicrosecond);
