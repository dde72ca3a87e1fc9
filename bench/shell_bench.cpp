// The game's start-up: the message texts read beside a plain fgets pass over the
// same file, and the whole OpenGame + CloseGame beside the system's own open and
// close, headless on the generated data set.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/screen_modes.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/message_texts.h"

namespace {

const char *const TEXTS_FILE = "info/ENGLISH0.mss";

bool WriteTexts() {
    std::filesystem::create_directories("info");
    if (!WriteMessageTexts(".")) return false;
    memset(&UserData, 0, sizeof UserData);
    memset(&LanguageInfo, 0, sizeof LanguageInfo);
    strcpy(LanguageInfo.Languages[0].Language, "ENGLISH");
    strcpy(BasePath, ".\\");
    return true;
}

void BM_ReadTextFile(benchmark::State &state) {
    if (!WriteTexts()) {
        state.SkipWithError("cannot write the texts");
        return;
    }
    for (auto _ : state) {
        ReadTextFile(0);
        benchmark::DoNotOptimize(GameTexts[MAX_TEXT - 1]);
    }
    FreeGameText();
    state.SetItemsProcessed((int64_t)state.iterations() * MAX_TEXT);
}
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMicrosecond);

// The yardstick: the same lines through the C library alone.
void BM_ReadTextFile_Fgets(benchmark::State &state) {
    if (!WriteTexts()) {
        state.SkipWithError("cannot write the texts");
        return;
    }
    char line[256];
    for (auto _ : state) {
        FILE *f = fopen(TEXTS_FILE, "r");
        u32 lines = 0;
        while (fgets(line, sizeof line, f)) ++lines;
        fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * MAX_TEXT);
}
BENCHMARK(BM_ReadTextFile_Fgets)->Unit(benchmark::kMicrosecond);

// The game opens the system itself: the benchmark's open system is closed for
// the run, in a directory holding the data set, and opened again after it.
template <typename F> void InDataSet(benchmark::State &state, F run) {
    const char *data = "gamedata";
    if (!std::filesystem::exists(data) && !GenerateDataSet(data)) {
        state.SkipWithError("cannot generate the data set");
        return;
    }
    Warnings = -1;
    CloseSystem();
    if (chdir(data) != 0) {
        state.SkipWithError("cannot enter the data set");
        return;
    }
    run();
    if (chdir("..") != 0) {
    }
    OpenSystem(0x18 | OS_NO_KEYBOARD);
}

void BM_OpenGameCloseGame(benchmark::State &state) {
    InDataSet(state, [&] {
        for (auto _ : state) {
            ResetScreenModes();
            OpenGame();
            CloseGame();
        }
    });
}
BENCHMARK(BM_OpenGameCloseGame)->Unit(benchmark::kMillisecond);

// The yardstick: the system's own open and close.
void BM_OpenGameCloseGame_SystemOnly(benchmark::State &state) {
    InDataSet(state, [&] {
        for (auto _ : state) {
            OpenSystem(0x18);
            CloseSystem();
        }
    });
}
BENCHMARK(BM_OpenGameCloseGame_SystemOnly)->Unit(benchmark::kMillisecond);

} // namespace
