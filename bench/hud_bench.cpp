// The HUD's frame in a race on the generated circuit (640 x 480 x 8): one
// camera at display status 0 and 3, and two cameras of a split screen, each
// with a message showing. Yardsticks in the same run: the same strings drawn
// by DrawString alone, and a memset of the window. None may allocate.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include "bench/bench_race.h"
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Fills in the car's race state so that the panel has values to show. The lap clocks match the
// yardstick's text: 4321 and 9876, read as hundredths, are its 0:43.21 and 1:38.76.
void Dress(u16 car) {
    CarControl *c = CarTable[car];
    c->CarType = CAR_USER;
    c->Lap = 2;
    c->LapClocks = 4321;
    c->BestLapClocks = 9876;
    c->TimeHoldCount = 100;
    c->speed = 2682;
    c->AutoBrakeFlag = 1;
    ShowMessage(car, "A MESSAGE SHOWING");
    // Set after ShowMessage so that this value stands, and large enough to keep the message up for
    // a long run.
    MessageSlots[car].TimeLeft = 1 << 30;
}

// What the HUD draws at status 0, drawn as plain strings.
void DrawStrings() {
    static const char *const panel[] = {"3RD OF 8", "LAP 2/5", "0:43.21", "1:38.76", "1:27.65", " 60 MPH", "(N)"};
    i32 y = 8;
    // y is raised before each draw, so the seven strings land at 28, 48 and so on to 148.
    for (const char *text : panel) DrawString(text, 8, y += 20, HudFonts.Panel, 0);
    DrawString("A MESSAGE SHOWING", 200, 440, HudFont, 0);
}

// Times three loops of equal length inside one loaded race: the HUD, the plain strings and the
// memset. The HUD loop has to come first, because the other two take their count from the
// iterations it ran.
void Measure(benchmark::State &state, u8 status, bool split) {
    const bool ok = WithBenchRace({.switches = "/c8"}, [&] {
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        CameraControl *cameras[2] = {CameraControls[0], CameraControls[1]};
        const u16 players = split ? 2 : 1;
        if (split) {
            SplitScreen = 1;
            InitCamera(cameras[0], 1, cameras[0]->FollowedCar, 1, 1);
            // The second camera follows the next car, wrapping at the end: with 8 cars, a first
            // camera on car 7 puts the second on car 0.
            InitCamera(cameras[1], 2, (u16)((cameras[0]->FollowedCar + 1) % NumCars), 1, 0);
        }
        // Dressing waits until the cameras are set up, because it goes by the car each one
        // follows.
        for (u16 k = 0; k < players; ++k) Dress(cameras[k]->FollowedCar);
        GameConfig.DisplayPanelStatus[0] = GameConfig.DisplayPanelStatus[1] = status;
        Window *w = WindowPointer(RaceWindow);
        const u64 calls = QMallocCalls();
        Clock::time_point start = Clock::now();
        // One iteration is one whole frame, so a split screen draws both cameras' panels and HUDs
        // in it.
        for (auto _ : state) {
            for (u16 k = 0; k < players; ++k) {
                DrawCameraPanel(cameras[k]);
                DrawRaceHud(cameras[k]);
            }
        }
        const double hud = Seconds(Clock::now() - start) / (double)state.iterations();
        // Read before the yardsticks run, so their allocator calls are not counted as the HUD's.
        const double allocations = (double)(QMallocCalls() - calls);
        start = Clock::now();
        // The strings are drawn once for each player too, which keeps hud_per_strings comparable
        // between single and split screens.
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
            for (u16 k = 0; k < players; ++k) DrawStrings();
        const double strings = Seconds(Clock::now() - start) / (double)state.iterations();
        start = Clock::now();
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            // Pitch times Height covers the full rows, including bytes beyond the visible width if
            // the pitch is larger.
            memset(w->Pixels, (int)(i & 0xFF), (size_t)w->Pitch * w->Height);
            benchmark::ClobberMemory();
        }
        const double clear = Seconds(Clock::now() - start) / (double)state.iterations();
        state.counters["hud_us"] = hud * 1e6;
        state.counters["strings_us"] = strings * 1e6;
        state.counters["memset_us"] = clear * 1e6;
        state.counters["hud_per_strings"] = hud / strings;
        state.counters["hud_per_memset"] = hud / clear;
        state.counters["qmalloc_calls"] = allocations;
        // The flag is global, so it is cleared here for the benchmarks that follow in the same
        // process.
        SplitScreen = 0;
    });
    // A race that fails to load is reported as a skip, not as a time.
    if (!ok) state.SkipWithError("the race did not load");
}

void BM_HudStatus0(benchmark::State &state) { Measure(state, 0, false); }
BENCHMARK(BM_HudStatus0)->Unit(benchmark::kMicrosecond);
void BM_HudStatus3(benchmark::State &state) { Measure(state, 3, false); }
BENCHMARK(BM_HudStatus3)->Unit(benchmark::kMicrosecond);
void BM_HudSplitStatus0(benchmark::State &state) { Measure(state, 0, true); }
BENCHMARK(BM_HudSplitStatus0)->Unit(benchmark::kMicrosecond);

}  // namespace
