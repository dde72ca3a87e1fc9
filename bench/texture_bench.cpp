// Reading a track's textures (3000, a third of them mapped over 16 bitmaps),
// plain and tagged, under the game's Open3d call and limits file; freeing the
// textures and closing their bitmaps is left out of the time. Beside each, the
// least any reader of the same file must do: read its lines and scan their
// first word with the standard library (plain), or read its lines through the
// tagged line reader (tagged).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "engine/core/file.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/texture_files.h"

namespace {

constexpr u16 TRACK_FILE_ID = 3;

// The files once; the layer as the game opens it (any layer open is closed
// first) with a current palette for the colours given as r,g,b.
bool WriteFiles() {
    static int written = -1;
    if (written < 0) written = WriteTrackTextures(".") && WriteConfig3dDat(".") ? 1 : 0;
    return written == 1;
}

bool Prepare() {
    if (!WriteFiles()) return false;
    if (Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat") != 0)
        return false;
    static std::vector<u8> colours(GamePaletteRgb(), GamePaletteRgb() + 768);
    static i16 palette = OpenPalette(colours.data());
    return palette >= 0 && SetCurrentPalette(palette) == 0;
}

void ReadTrack(benchmark::State &state, const char *name) {
    if (!Prepare()) {
        state.SkipWithError("cannot prepare the track's textures");
        return;
    }
    for (auto _ : state) {
        if (ReadTextures(name, TRACK_FILE_ID, 0) != 0 || CountFreeTextures() != 0) {
            state.SkipWithError("the textures did not read whole");
            break;
        }
        state.PauseTiming();
        FreeTextures(TRACK_FILE_ID);
        CloseBitmapsByTag(TRACK_FILE_ID);
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * TRACK_TEXTURES);
    Close3d(0);
}

void BM_ReadTextures_Plain(benchmark::State &state) {
    ReadTrack(state, "track.tex");
}
BENCHMARK(BM_ReadTextures_Plain)->Unit(benchmark::kMillisecond);

void BM_ReadTextures_Tagged(benchmark::State &state) {
    ReadTrack(state, "trackt.tex");
}
BENCHMARK(BM_ReadTextures_Tagged)->Unit(benchmark::kMillisecond);

void BM_TextureLines_Stdio(benchmark::State &state) {
    if (!WriteFiles()) {
        state.SkipWithError("cannot write the track's textures");
        return;
    }
    for (auto _ : state) {
        FILE *f = fopen("track.tex", "rb");
        char line[256], word[256];
        u32 words = 0;
        while (fgets(line, sizeof line, f)) words += sscanf(line, "%255s", word) == 1;
        fclose(f);
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * TRACK_TEXTURES);
}
BENCHMARK(BM_TextureLines_Stdio)->Unit(benchmark::kMillisecond);

void BM_TextureLines_Tagged(benchmark::State &state) {
    if (!WriteFiles()) {
        state.SkipWithError("cannot write the track's textures");
        return;
    }
    for (auto _ : state) {
        u16 file = FileOpen("trackt.tex", "rb");
        char line[TAGGED_LINE_BYTES];
        u32 lines = 0;
        while (ReadTaggedLine(file, line) == 0) ++lines;
        FileClose(file);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * TRACK_TEXTURES);
}
BENCHMARK(BM_TextureLines_Tagged)->Unit(benchmark::kMillisecond);

} // namespace
