// The front end's per-frame drawing: a frame of the credits roll (40 rows on a
// 640 x 480 window) and a results page (8 rows), each beside a memcpy of the
// window's pixels, the least any frame costs; neither may allocate.
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/race/race_state.h"
#include "game/shell/credits.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/results_pages.h"
#include "tools/datagen/config2d.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/front_end_files.h"

namespace {

// Holds the 2D layer open for one benchmark. Declared first in its function, it is destroyed last,
// after the fonts, screens or credits have been closed, and its destructor also covers the early
// returns.
struct FrontEndBench {
    u16 window = 0xFFFF, port = 0xFFFF;
    bool Open() {
        std::error_code ec;
        // With an error code these calls do not throw; a directory that could not be made shows up
        // later as a file that fails to open.
        std::filesystem::create_directories("info", ec);
        std::filesystem::create_directories("z/fonts", ec);
        std::filesystem::create_directories("fonts", ec);
        // The config file has to be on disk before Open2d reads it, and the short circuit skips
        // Open2d when the write fails.
        if (!WriteConfig2dDat(".") || Open2d("config2d.dat") != 0) return false;
        window = OpenWindow(640, 480, 16, 0, 0);
        port = OpenSpritePort(0, 0, 640, 480, window);
        SetCurrentSpritePort(port);
        SpritePortOn();
        FrontEndWindow = window;
        return window != 0xFFFF && port != 0xFFFF;
    }
    ~FrontEndBench() {
        // The global is reset before the layer closes, so it does not keep the handle of a window
        // that is gone.
        FrontEndWindow = 0xFFFF;
        Close2d();
    }
};

bool WriteFont(const char *path) {
    const std::string font = EncodeFont(GeneratedFont(FONT_WIDE16));
    FILE *f = fopen(path, "wb");
    if (!f) return false;
    const bool ok = fwrite(font.data(), 1, font.size(), f) == font.size();
    // fclose comes first in the test so that the file is closed even after a short write, and its
    // own failure to flush counts as a failed write.
    return fclose(f) == 0 && ok;
}

void BM_DrawCredits40Rows(benchmark::State &state) {
    FrontEndBench b;
    memset(&GameCfg, 0, sizeof GameCfg);
    CreditsRecord record{};
    for (u32 k = 0; k < CREDITS_ROWS; ++k) {
        record.rows[k].place = CreditsPlace{k % 2 ? -1 : 40, 12, 0};
        strcpy(record.rows[k].text, "THE QEN RACING TEAM");
    }
    // Open must run first, since it makes the z/fonts and info directories that the two writes go
    // into.
    if (!b.Open() || !WriteFont("z/fonts/tsf2.fff") ||
        WriteTextStructure(CreditsFields, &record, "info\\credits.txt") != 0) {
        state.SkipWithError("cannot open the layer");
        return;
    }
    OpenCredits();
    FrameTicks = 0;
    for (u32 k = 0; k < 2; ++k) DrawCredits();  // the pen up the screen
    // FrameTicks is 960 for this single draw and goes back to 0 before the timing starts.
    FrameTicks = 2 * 480;
    DrawCredits();
    FrameTicks = 0;
    {
        // The inner block ends the guard before the counter is stored and the credits are closed,
        // so it spans the timed loop alone.
        NoAllocation guard(state);
        for (auto _ : state) DrawCredits();
    }
    state.counters["rows"] = CreditsRowsDrawn();
    CloseCredits();
}
BENCHMARK(BM_DrawCredits40Rows)->Unit(benchmark::kMicrosecond);

void BM_DrawResultsPage(benchmark::State &state) {
    FrontEndBench b;
    // The front end's fonts and wallpapers as the generator writes them.
    if (!b.Open() || !WriteFrontEndFiles(".") || DOpenFrontEndFonts() != 0) {
        state.SkipWithError("cannot open the front end's screen");
        return;
    }
    GameConfig.Vehicles = 24;
    // Positions and times agree: car 0 finishes first at 30000 and each later car 37 behind the
    // one before, up to 30851 for car 23.
    for (u16 car = 0; car < 24; ++car) {
        FrontEnd.results.FinalPositions[car] = car;
        FrontEnd.results.RaceFinishTime[car] = 30000 + car * 37u;
    }
    DShowResultsMenu(&FrontEnd.results, 8, false);  // the wallpaper read once
    {
        NoAllocation guard(state);
        for (auto _ : state) DShowResultsMenu(&FrontEnd.results, 8, false);
    }
    DCloseMenuScreen();
    DCloseFrontEndFonts();
}
BENCHMARK(BM_DrawResultsPage)->Unit(benchmark::kMicrosecond);

// The yardstick: one 640 x 480 x 16 frame copied.
void BM_FrontEndFrameMemcpy(benchmark::State &state) {
    // Both buffers are written here, 614400 bytes each, so their pages are in place before the
    // loop.
    std::vector<u8> from(640 * 480 * 2, 0x5A), to(640 * 480 * 2);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size());
        // Letting the pointer escape makes the clobber below cover the copied bytes, which keeps
        // the unread memcpy from being removed.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrontEndFrameMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
