// Configuration-mode line reading: key lines mixed with comments, comment
// blocks and blank lines, as the engine's key files are written.
#include <benchmark/benchmark.h>
#include <cstdio>
#include "engine/core/file.h"

namespace {

constexpr u32 GROUPS = 20000;
const char *const LINES_FILE = "bench_lines.dat";

// Each group: four key lines, a trailing comment, a full-line comment, a blank
// line and a three-line comment block. Returns the key lines written.
u32 WriteLinesFile() {
    FILE *f = fopen(LINES_FILE, "w");
    if (!f) return 0;
    for (u32 g = 0; g < GROUPS; g++) {
        fprintf(f, "MaxFacets=%u\n", g);
        fprintf(f, "WindowTitle=Track %u   \t\n", g);
        fprintf(f, "FogStart=%u.5 ; where the haze begins\n", g);
        fprintf(f, "; a comment line\n");
        fprintf(f, "\n");
        fprintf(f, "/* block\nstill in the block\n*/ closing\n");
        fprintf(f, "Dithering=on\n");
    }
    fclose(f);
    return GROUPS * 4;
}

void BM_FileReadLine_Config(benchmark::State &state) {
    u32 expected = WriteLinesFile();
    if (!expected) {
        state.SkipWithError("cannot write the lines file");
        return;
    }
    char line[256];
    u64 lines = 0;
    for (auto _ : state) {
        u16 file = FileOpen(LINES_FILE, "rt");
        u32 count = 0;
        while (FileReadLine(file, line, FRL_CONFIG, sizeof line) == 0) count++;
        FileClose(file);
        if (count != expected) {
            state.SkipWithError("wrong number of key lines");
            break;
        }
        lines += count;
    }
    state.SetItemsProcessed((int64_t)lines);
    remove(LINES_FILE);
}
BENCHMARK(BM_FileReadLine_Config)->Unit(benchmark::kMillisecond);

} // namespace
