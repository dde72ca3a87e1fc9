// The track world on the 1000-section circuit (M = 469): FindGroundUnder for
// car probes (mask 4, the section known) and for a search of the whole track,
// each beside FindGroundHits called directly on the piece under the point with
// the same points, with the landscape pieces the walk called per probe;
// ReadTrackFiles and BuildRoadData per load; AssignCameraSections over 71
// cameras beside a memset of the 2000-byte table. The probes allocate nothing.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/track_cameras.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_splines.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/track_files.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char DIRECTORY[] = "track_world";

// The section counts from 0, while the Group of a ground piece counts from 1, so the two are
// compared with an offset of one.
struct Probe {
    i32 point[3];
    i16 section;
    RamObject *piece;  // the piece under the point
    u32 index;         // its place in the group
};

struct World {
    CircuitModel model;
    u16 list = 0xFFFF;
    std::vector<Probe> probes;
    char previous[512];
};
World W;

// Writes the circuit once, then opens the layer as the game does and loads
// the track from the circuit's own directory.
bool OpenWorld() {
    if (!getcwd(W.previous, sizeof W.previous)) return false;
    // The circuit is generated and written on the first call only. The paths are relative, so this
    // has to come before the chdir, and CloseWorld has to restore the directory for the next
    // benchmark.
    static const bool written = [] {
        W.model = MakeCircuit(CIRCUIT_BENCH_M);
        const std::string dir = DIRECTORY;
        return WritePaletteFiles(dir) && WriteConfig3dDat(dir, W.model.N) &&
               WriteCircuitFiles(dir, CIRCUIT_BENCH_M);
    }();
    if (!written || chdir(DIRECTORY) != 0) return false;
    Warnings = -1;
    strcpy(BasePath, ".\\");
    GameConfig.Track = 0;
    if (!ReadTrackList() || LoadTrackInformation() != 0) return false;
    SetCurrentPalette(OpenPalette(nullptr));
    if (LoadPalette("z/misc/palette.pal") != 0 ||
        Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0)
        return false;
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    W.list = 0xFFFF;
    return ReadTextures((std::string(base) + ".tex").c_str(), 3, 0) == 0 &&
           ReadTextures((std::string(TrackDirectory()) + "\\skydome.tex").c_str(), 1, 1) == 0 &&
           ReadTrackFiles(0, &W.list) == 0;
}

// The pieces must already be loaded, so this follows OpenWorld. It must also precede MakeProbes,
// which indexes RamObjectGroups with MapSectGroup.
void GroupGround() {
    MapSectGroup = MakeRamObjectGroup("MapSect*");
    ForEachRamObjectInGroupSlot((i16)MapSectGroup, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr, 0);
}

// The benchmarks also call this when OpenWorld fails part of the way. MapSectGroup is tested
// because the file-reading benchmark makes no group, and it is reset so that the group is not
// freed again.
void CloseWorld() {
    FreeTrackFiles();
    CloseTrackSplines();
    if (MapSectGroup != 0xFFFF) FreeRamObjectGroup((i16)MapSectGroup);
    MapSectGroup = 0xFFFF;
    Close3d(0);
    Warnings = 2;
    if (chdir(W.previous) != 0) {
    }
}

// Three points a section: on the road, the kerb or verge, and the far verge.
void MakeProbes() {
    // The world is shared by the benchmarks, so probes from an earlier run, whose piece pointers
    // are stale by now, must go first.
    W.probes.clear();
    const RamObjectGroup &g = RamObjectGroups[MapSectGroup];
    for (i32 i = 0; i < W.model.N; ++i)
        for (i32 s : {0, 700, -1800}) {
            const SplinePoint p = CircuitPoint(W.model, i, s, 640);
            Probe probe{{p.X, p.Y, p.Z}, (i16)i, nullptr, 0};
            // The scan does not stop at a match, so the last member with the right Group is kept,
            // along with its index. Section 0 looks for Group 1.
            for (u16 m = 0; m < g.Count; ++m)
                if (g.Members[m]->Group == i + 1) {
                    probe.piece = g.Members[m];
                    probe.index = m;
                }
            W.probes.push_back(probe);
        }
}

// The time covers all iterations but walked covers one pass over the probes, hence the different
// divisors. With 3000 probes, 10 iterations in 0.03 s make 30000 probes and 1000 ns each.
void Counters(benchmark::State &state, double seconds, double walked) {
    const double probes = (double)state.iterations() * (double)W.probes.size();
    state.counters["ns/probe"] = seconds * 1e9 / probes;
    state.counters["pieces/probe"] = walked / (double)W.probes.size();
}

// A mask of 4 also means that the probe's own section is given as the start; with another mask the
// search starts from section 0. The count of pieces below makes the same choice, and the two must
// stay in step.
void GroundUnder(benchmark::State &state, u16 mask) {
    if (!OpenWorld()) {
        state.SkipWithError("the circuit did not load");
        CloseWorld();
        return;
    }
    GroupGround();
    MakeProbes();
    // The pieces probed up to the one under the point: those within the
    // mask (and one more) of the section the search starts from.
    const RamObjectGroup &g = RamObjectGroups[MapSectGroup];
    const i32 n = W.model.N;
    double walked = 0;
    for (const Probe &p : W.probes)
        for (u32 m = 0; m <= p.index; ++m) {
            const i32 start = mask == 4 ? p.section + 1 : 1;
            // This is the distance round the closed circuit, and adding 2 * n keeps the dividend
            // positive. With n = 1000, start 1 and Group 999 it gives 1002 % 1000 = 2; start 1 and
            // Group 900 gives 101. Results above n / 2 are turned round by the next line, so 900
            // becomes 100. No distance exceeds 500, so a mask of 500 counts every piece.
            i32 d = (start - g.Members[m]->Group + 2 * n) % n;
            if (d > n / 2) d = n - d;
            walked += d <= mask + 1 ? 1 : 0;
        }
    // Both loops add their results here and the total goes to DoNotOptimize, so the compiler
    // cannot drop the calls.
    i64 sum = 0;
    {
        NoAllocation guard(state);
        const Clock::time_point start = Clock::now();
        for (auto _ : state)
            for (const Probe &p : W.probes) {
                // The section is passed by address, so each probe gets a fresh copy and starts
                // from the same place in every iteration.
                i16 section = mask == 4 ? p.section : 0;
                u32 surface;
                sum += FindGroundUnder(0, p.point, &section, p.point[1], 1, &surface, mask, nullptr);
            }
        Counters(state, std::chrono::duration<double>(Clock::now() - start).count(), walked);
    }
    // The yardstick: the probe alone on the piece under the point.
    const i16 count = (i16)NumSections(), most = (i16)mask;
    const Clock::time_point start = Clock::now();
    // The framework's timer has stopped by now, so this loop uses its own clock. It repeats the
    // iteration count of the main loop, which lets both figures share a divisor.
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k)
        for (const Probe &p : W.probes) {
            // The conversion to float is part of the direct time.
            const float at[3] = {(float)p.point[0], (float)p.point[1], (float)p.point[2]};
            const i16 group = (i16)(p.section + 1);
            sum += FindGroundHits(p.piece, (intptr_t)at, (intptr_t)&group, (intptr_t)&count, (intptr_t)&most);
        }
    const double direct = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["direct ns/probe"] =
        direct * 1e9 / ((double)state.iterations() * (double)W.probes.size());
    benchmark::DoNotOptimize(sum);
    CloseWorld();
}

void BM_TrackWorldGroundCarProbe(benchmark::State &state) { GroundUnder(state, 4); }
void BM_TrackWorldGroundWholeTrack(benchmark::State &state) { GroundUnder(state, 500); }

void BM_TrackWorldReadTrackFiles(benchmark::State &state) {
    if (!OpenWorld()) {
        state.SkipWithError("the circuit did not load");
        CloseWorld();
        return;
    }
    for (auto _ : state) {
        // Unloading is kept out of the timing. The first iteration throws away what OpenWorld
        // loaded, and each later one what the iteration before it read, so every timed read starts
        // with the previous track released.
        state.PauseTiming();
        FreeTrackFiles();
        DestroyObjectList(W.list);
        FreeAllRomObjects();
        ClearRomFileIds();
        W.list = 0xFFFF;
        state.ResumeTiming();
        if (ReadTrackFiles(0, &W.list) != 0) state.SkipWithError("ReadTrackFiles failed");
    }
    CloseWorld();
}

void BM_TrackWorldBuildRoadData(benchmark::State &state) {
    if (!OpenWorld()) {
        state.SkipWithError("the circuit did not load");
        CloseWorld();
        return;
    }
    // The group and both splines are set up before the guard, so only BuildRoadData is held to
    // allocating nothing. CloseWorld releases them.
    GroupGround();
    OpenCentreLineSpline();
    OpenRacingLineSpline(1);
    {
        NoAllocation guard(state);
        for (auto _ : state) BuildRoadData();
    }
    CloseWorld();
}

void BM_TrackWorldAssignCameras(benchmark::State &state) {
    // No track is loaded here: the section count and the camera table are filled in by hand, and
    // the count is put back to 0 at the end.
    CurrentTrackInfo.NumSections = 1000;
    memset(&TrackCameras, 0, sizeof TrackCameras);
    TrackCameras.Count = MAXTRKCAMS;
    for (u16 k = 0; k < MAXTRKCAMS; ++k) {
        // Homes are 14 sections apart, so the 71 cameras run from section 0 to 980, within the
        // 1000 sections.
        TrackCameras.Home[k] = (u16)(k * 14);
        TrackCameras.FirstSection[k] = AUTOMATIC_RANGE;
    }
    {
        NoAllocation guard(state);
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            AssignCameraSections();
            benchmark::ClobberMemory();
        }
        state.counters["ns/assign"] = std::chrono::duration<double>(Clock::now() - start).count() * 1e9 /
                                      (double)state.iterations();
    }
    static u16 table[CAMERA_SECTIONS];
    const Clock::time_point start = Clock::now();
    for (benchmark::IterationCount k = 0; k < state.iterations(); ++k) {
        // The fill value changes with k, and ClobberMemory makes each pass count as observed, so
        // the repeated fills cannot be merged.
        memset(table, (int)(k & 0xFF), sizeof table);
        benchmark::ClobberMemory();
    }
    state.counters["memset ns"] =
        std::chrono::duration<double>(Clock::now() - start).count() * 1e9 / (double)state.iterations();
    CurrentTrackInfo.NumSections = 0;
}

BENCHMARK(BM_TrackWorldGroundCarProbe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrackWorldGroundWholeTrack)->Unit(benchmark::kMicrosecond);
// The count is fixed because the paused unloading would otherwise be repeated as often as the
// short timed part called for.
BENCHMARK(BM_TrackWorldReadTrackFiles)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TrackWorldBuildRoadData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackWorldAssignCameras)->Unit(benchmark::kMicrosecond);

} // namespace
