// Reading a track's shapes (1000 shapes of 16 points and 12 facets, every
// second one lit) plain and tagged, under the game's Open3d call, beside the
// standard library scanning the same text: every line read with fgets and
// every number on it converted with strtol.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/shape_files.h"
#include "tools/datagen/texture_files.h"

namespace {

// The track's files once, and a layer holding its textures for every pass.
bool OpenTrackLayer() {
    static bool written = WriteConfig3dDat(".") && WriteTrackTextures(".") && WriteTrackShapes(".");
    if (!written) return false;
    Warnings = -1;
    if (Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0)
        return false;
    return ReadTextures("track.tex", 3, 0) == 0;
}

void ReadTrackShapes(benchmark::State &state, const char *name) {
    if (!OpenTrackLayer()) {
        state.SkipWithError("the track's textures did not load");
        return;
    }
    for (auto _ : state) {
        const u64 usage = QMallocUsage();
        if (ReadRom(name) != 0) {
            state.SkipWithError("the shapes did not load");
            break;
        }
        state.PauseTiming();
        // Polygon shapes live in the tables: a read takes no block.
        if (QMallocUsage() != usage) {
            state.SkipWithError("a read of polygon shapes allocated");
            state.ResumeTiming();
            break;
        }
        if (CountFreeRomObjects() != MaxObjects - (i32)TRACK_SHAPES) {
            state.SkipWithError("not every shape was read");
            state.ResumeTiming();
            break;
        }
        FreeAllRomObjects();
        state.ResumeTiming();
    }
    Close3d(0);
    Warnings = 2;
}

void BM_ReadRomPlain(benchmark::State &state) {
    ReadTrackShapes(state, "track.obs");
}
void BM_ReadRomTagged(benchmark::State &state) {
    ReadTrackShapes(state, "trackt.obs");
}

// The yardstick: the plain file's lines and numbers through the C library.
void BM_StdioScanOfTheSameText(benchmark::State &state) {
    if (!WriteTrackShapes(".")) {
        state.SkipWithError("cannot write the shapes");
        return;
    }
    for (auto _ : state) {
        FILE *f = fopen("track.obs", "rb");
        if (!f) {
            state.SkipWithError("cannot open the shapes");
            break;
        }
        char line[256];
        long sum = 0;
        while (fgets(line, sizeof line, f)) {
            for (char *at = line; *at;) {
                char *end;
                sum += strtol(at, &end, 10);
                at = end == at ? at + 1 : end;
            }
        }
        fclose(f);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_ReadRomPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRomTagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioScanOfTheSameText)->Unit(benchmark::kMillisecond);

} // namespace
