// The race frame's debug overlay with the scanner, the graph and readout 4 on,
// over the generated circuit with 24 cars, into a 640 x 480 8-bit port, beside
// the yardstick of clearing that port with memset; and a frame of every tool
// (each editor, the sound and speed editors, overlay modes 7 and 8, the
// overlay) which must allocate nothing.
#include <benchmark/benchmark.h>
#include <cstring>
#include "bench/no_allocation.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/cars.h"
#include "game/race/debug/debug_overlay.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/tools/debug_tools.h"
#include "game/track/tools/scanner.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "platform/display.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"
#include "tools/datagen/config2d.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/game_palette.h"

namespace {

constexpr u16 WIDTH = 640, HEIGHT = 480;

// The port, the font, the circuit with its splines and cameras, 24 cars round
// it and the overlay's switches; all given back by Close.
struct Scene {
    u16 window = NO_HANDLE, port = NO_HANDLE;
    i16 palette = -1;
    bool Open() {
        if (!WriteConfig2dDat(".") || !WritePaletteFiles(".") || !WriteFontFiles(".")) return false;
        window = OpenWindow(WIDTH, HEIGHT, 8, 0, 0);
        if (window == NO_HANDLE || Open2d("config2d.dat") != 0) return false;
        port = OpenSpritePort(0, 0, WIDTH, HEIGHT, window);
        if (port == NO_HANDLE || SetCurrentSpritePort(port) != 0 || SpritePortOn() != 0) return false;
        palette = OpenPalette(nullptr);
        SetCurrentPalette(palette);
        if (LoadPalette("z/misc/palette.pal") != 0) return false;
        Font4x7 = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
        if (Font4x7 == NO_HANDLE) return false;
        const CircuitModel model = MakeCircuit(CIRCUIT_DATA_SET_M);
        CurrentTrackInfo = model.info;
        TrackSections = (TrackSection *)QMalloc((u32)(model.sections.size() * sizeof(TrackSection)), "sections");
        memcpy(TrackSections, model.sections.data(), model.sections.size() * sizeof(TrackSection));
        if (OpenCentreLineSpline() != 0 || OpenRacingLineSpline(0) != 0) return false;
        CircuitCameraSet(model, &TrackCameras);
        AllocCameraControls();
        CarsSetUpFlag = 1;
        NumCars = 24;
        for (u16 car = 0; car < 24; ++car) {
            if (!AllocCarControl(car, car ? CAR_AUTO : CAR_USER)) return false;
            ClearCarControl(car, car ? CAR_AUTO : CAR_USER);
            CarControl *c = CarTable[car];
            c->CarType = car ? CAR_AUTO : CAR_USER;
            const i16 s = (i16)((car * 7) % NumSections());
            c->TrackSection = s;
            c->xp = TrackSections[s].RacingPoint.X;
            c->zp = TrackSections[s].RacingPoint.Z;
            c->angleY = (i16)TrackSections[s].Heading;
        }
        CameraControls[0]->FollowedCar = 0;
        RacePort = port;
        RaceWindow = window;
        RaceViewWidth = WIDTH;
        RaceViewHeight = HEIGHT;
        ResetDebugTools();
        SetScannerWindow(WIDTH, HEIGHT);
        InitScanner(WIDTH, HEIGHT);
        ToolSwitches.Scanner = 1;
        ToolSwitches.WholeTrack = 1;
        ToolSwitches.Graph = 1;
        DebugDisplay = 1;
        DebugAllCars = 1;
        ReadoutNumber = 4;
        GraphBegin(0, 0, WIDTH, HEIGHT / 2);
        for (i32 k = 0; k < 100; ++k) GraphLine(k, (k * k) % 97, k + 1, ((k + 1) * (k + 1)) % 97, 12);
        ClearHistory();
        for (u32 t = 0; t < 2048; t += 2) {
            RaceClock = t;
            for (u16 car = 0; car < 24; ++car) AddHistory(car, (i32)((t + car * 40) % 300));
        }
        return true;
    }
    void Close() {
        CloseCars();
        NumCars = 0;
        FreeCameraControls();
        CloseTrackSplines();
        QFreeIfSet(TrackSections);
        TrackSections = nullptr;
        memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
        ResetDebugTools();
        DebugDisplay = 0;
        DebugAllCars = 0;
        if (Font4x7 != 0xFFFF) CloseFont(Font4x7);
        Font4x7 = 0xFFFF;
        RacePort = RaceWindow = NO_HANDLE;
        if (palette >= 0) ClosePalette(palette);
        Close2d();
        if (window != NO_HANDLE) CloseWindow(window);
    }
    u8 *Pixels() const { return WGetDrawBuffer(WindowPointer(window)); }
};

void BM_DebugToolsOverlay(benchmark::State &state) {
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("cannot open the scene");
        scene.Close();
        return;
    }
    // The first text drawn after the font opens takes the engine's own
    // buffers once; the frames after it must take nothing.
    DrawDebugOverlay();
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            DrawDebugOverlay();
            benchmark::ClobberMemory();
        }
    }
    scene.Close();
    state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_DebugToolsOverlay)->Unit(benchmark::kMicrosecond);

// The yardstick: the same port cleared once.
void BM_DebugToolsOverlay_Memset(benchmark::State &state) {
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("cannot open the scene");
        scene.Close();
        return;
    }
    u8 *pixels = scene.Pixels();
    for (auto _ : state) {
        memset(pixels, 0, (size_t)WIDTH * HEIGHT);
        benchmark::ClobberMemory();
    }
    scene.Close();
    state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_DebugToolsOverlay_Memset)->Unit(benchmark::kMicrosecond);

// Every tool run for a frame and the overlay drawn, with no key or button
// pressed: what a developer's frame costs while the tools watch.
void BM_DebugToolsEveryToolFrame(benchmark::State &state) {
    Scene scene;
    if (!scene.Open()) {
        state.SkipWithError("cannot open the scene");
        scene.Close();
        return;
    }
    GameConfig.Debug = 1;
    TrackReady = 1;
    ToolSwitches.SoundEdit = 1;
    ToolSwitches.AdjustSpeed = 1;
    DrawDebugOverlay();
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            for (u8 mode = EDITOR_OFF; mode < EDITOR_MODES; ++mode) {
                EditorMode = mode;
                RunDebugTools();
            }
            EditorMode = EDITOR_OFF;
            for (i16 overlay : {(i16)7, (i16)8, (i16)1}) {
                DebugAllCars = overlay;
                RunDebugTools();
            }
            DrawDebugOverlay();
            ClearDebugText();
            benchmark::ClobberMemory();
        }
    }
    GameConfig.Debug = 0;
    TrackReady = 0;
    scene.Close();
    state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_DebugToolsEveryToolFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
