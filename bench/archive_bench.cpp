// Reading an archive of pictures into the bitmap table: time per archive and the
// most memory the reader holds at once (its buffers and the picture block).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/display2d/archive_pictures.h"
#include "engine/display2d/bitmap.h"

namespace {

constexpr u32 PICTURES = 16, SIDE = 256; // 16-bit pictures: 2 MB of pixels
constexpr u8 TAG = 9;

// .bif files of 16-bit gradients with a little noise, as rendered textures are.
bool WritePictures() {
    u32 seed = 7;
    for (u32 k = 0; k < PICTURES; k++) {
        char name[64];
        snprintf(name, sizeof name, "tex%02u.bif", k);
        FILE *f = fopen(name, "wb");
        if (!f) return false;
        u16 head[4] = {0, 16, SIDE, SIDE};
        u32 size = SIDE * SIDE * 2;
        fwrite(head, 2, 4, f);
        fwrite(&size, 4, 1, f);
        std::vector<u16> pixels(SIDE * SIDE);
        for (u32 y = 0; y < SIDE; y++)
            for (u32 x = 0; x < SIDE; x++) {
                seed = seed * 1664525u + 1013904223u;
                u32 noise = seed >> 30;
                u32 r = (x / 8 + k) & 31, g = ((x + y) / 8 + noise) & 63, b = (y / 8) & 31;
                pixels[y * SIDE + x] = (u16)(r << 11 | g << 5 | b);
            }
        fwrite(pixels.data(), 2, pixels.size(), f);
        fclose(f);
    }
    return true;
}

void BM_ReadBzipArchive(benchmark::State &state) {
    const char *patterns[] = {"tex*.bif"};
    if (!WritePictures() || BuildBzipArchive("textures.bzp", patterns, 1, 0) != 0) {
        state.SkipWithError("cannot build the archive");
        return;
    }
    BzipResults r{};
    for (auto _ : state) {
        if (ReadBzipArchive("textures.bzp", "*.*", TAG, &r, 0) != 0 || r.Pictures != PICTURES) {
            state.SkipWithError("archive not read");
            break;
        }
        state.PauseTiming();
        CloseBitmapsByTag(TAG);
        if (r.PictureBlock) QFree(r.PictureBlock);
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * PICTURES * SIDE * SIDE * 2);
    state.counters["picture_memory"] = r.PictureMemory;
    state.counters["peak_bytes"] = r.PeakBytes;
    for (u32 k = 0; k < PICTURES; k++) {
        char name[64];
        snprintf(name, sizeof name, "tex%02u.bif", k);
        remove(name);
    }
    remove("textures.bzp");
}
BENCHMARK(BM_ReadBzipArchive)->Unit(benchmark::kMillisecond);

} // namespace
