// The menu front end: a loop pass with nothing changed and one that redraws the
// whole screen, beside a copy of the 640 x 480 x 2 frame; reading the generated
// menu file beside the engine's line reader reading the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "game/race/controls.h"
#include "game/shell/d_menu/key_names.h"
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/d_menu/menu_loop.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_program.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/screen_modes.h"
#include "game/track/track_list.h"
#include "tools/datagen/datagen.h"

namespace {

// The game opened on the data set with its menus, for the run of one benchmark.
template <typename F> void InFrontEnd(benchmark::State &state, F run) {
    const char *data = "menudata";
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
    ResetScreenModes();
    // The program's own way to the menus, from the state a program starts with.
    ResetFrontEndState();
    ForgetFrontEndRun();
    OpenGame();
    if (OpenFrontEnd() == 0 && DMenuOpen() == 0) {
        DMenuLoopBegin(DMenuItems[0].children[3]); // the workshop: sliders and buttons
        DMenuPass();
        run();
    } else {
        state.SkipWithError("menus not opened");
    }
    DCloseMenuScreen();
    DCloseFrontEndFonts();
    DMenuFree();
    CloseGame();
    if (chdir("..") != 0) {
    }
    OpenSystem(0x18 | OS_NO_KEYBOARD);
}

void BM_MenuPassUnchanged(benchmark::State &state) {
    InFrontEnd(state, [&] {
        NoAllocation guard(state);
        for (auto _ : state) benchmark::DoNotOptimize(DMenuPass());
    });
}
BENCHMARK(BM_MenuPassUnchanged)->Unit(benchmark::kMicrosecond);

void BM_MenuPassFullRedraw(benchmark::State &state) {
    InFrontEnd(state, [&] {
        NoAllocation guard(state);
        for (auto _ : state) {
            DRequestRedraw();
            benchmark::DoNotOptimize(DMenuPass());
        }
    });
}
BENCHMARK(BM_MenuPassFullRedraw)->Unit(benchmark::kMicrosecond);

// The yardstick: one copy of the frame.
void BM_MenuPass_FrameMemcpy(benchmark::State &state) {
    std::vector<u8> a(640 * 480 * 2, 1), b(640 * 480 * 2);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MenuPass_FrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_MenuInitialize(benchmark::State &state) {
    InFrontEnd(state, [&] {
        for (auto _ : state) benchmark::DoNotOptimize(DMenuInitialize());
    });
}
BENCHMARK(BM_MenuInitialize)->Unit(benchmark::kMicrosecond);

// The yardstick: the engine's line reader alone over the same file.
void BM_MenuInitialize_LineReader(benchmark::State &state) {
    InFrontEnd(state, [&] {
        char line[DMENU_READ_BYTES];
        for (auto _ : state) {
            u16 f = FileOpen(".\\d\\menu.mnu", "rb");
            u32 lines = 0;
            while (FileReadLine(f, line, FRL_CONFIG, DMENU_READ_BYTES) == 0) ++lines;
            FileClose(f);
            benchmark::DoNotOptimize(lines);
        }
    });
}
BENCHMARK(BM_MenuInitialize_LineReader)->Unit(benchmark::kMicrosecond);

} // namespace
