// The frame a player sees: the race view of the generated circuit with its 24
// cars racing, drawn by the chase camera of the first car. The race loop runs
// as in the game, stepping the world without drawing; after it has run long
// enough for the field to string out, every few of its passes the camera's
// view is drawn as the game draws it (the camera step, the view sections of
// its section with the cars in them, horizon, sky and ground, UpdateViewPort),
// so the timed frames follow the car round about a lap. Frames per second and
// the cost of a frame beside a memset of the same frame timed in the same
// run, at 640 x 480 at 8, 16 and 32 bits and 1920 x 1080 at 32 bits; then the
// object stage (the camera, the instances transformed, lit, clipped and
// sorted) and the draw stage (sky, ground and the list drawn far to near) of
// the same frames drawn again, in nanoseconds. The frames must allocate
// nothing.
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include "bench/bench_race.h"
#include "bench/frame_figures.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/screen_mode.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_state.h"
#include "game/shell/screen_modes.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The loop's passes take 2 ticks of race time each while nothing is drawn:
// 30 seconds of racing before the first frame, then a frame every 6 passes,
// 1,000 frames over 2 minutes of racing, about the first car's lap of the
// generated circuit.
constexpr i32 WARM_UP_PASSES = 1500, PASSES_PER_FRAME = 6;
constexpr benchmark::IterationCount FRAMES = 1000;

// Facets of the instances the view's list shows, as the object stage is
// offered them.
u32 ShownFacets(const ViewPort *vp) {
    u32 facets = 0;
    for (const ObjectListNode *n = ObjectLists[vp->ObjectList]; n; n = n->Next)
        if (n->Object && (n->Object->Flags & ROF_VISIBLE) && n->Object->Shape)
            facets += n->Object->Shape->FacetCount;
    return facets;
}

// The camera's frame as the race loop draws it.
void DrawView(CameraControl *camera) {
    StepCamera(camera);
    SelectViewSections(camera);
    UpdateViewPort(camera->ViewPort);
}

// The frame just drawn again in its two stages, as UpdateViewPort runs them.
void DrawStaged(CameraControl *camera, FrameFigures *figures) {
    const u16 h = camera->ViewPort;
    ViewPort *vp = ViewPortPointer(h);
    const Clock::time_point t0 = Clock::now();
    UpdateCamera(vp);
    BeginViewPortPolygons(h);
    ResetFrameTCoords();
    DrawObjectList(vp->ObjectList, vp->LightList, h);
    const Clock::time_point t1 = Clock::now();
    SelectPolygonRenderer(vp);
    if (vp->Flags & VPF_HORIZON) DrawSkyAndGround(vp);
    DrawViewPortPolygons(h);
    figures->drawing += Seconds(Clock::now() - t1);
    figures->objects += Seconds(t1 - t0);
    ++figures->staged;
}

void RaceFrame(benchmark::State &state, u16 width, u16 height, u16 bits) {
    // The loop steps and the frames are drawn here; no car finishes meanwhile.
    const BenchRace race{.draw = false, .laps = 10};
    const u16 screenBits = ScreenBits;
    FrameFigures figures;
    CameraControl *camera = nullptr;
    i32 passes = 0;
    u64 allocations = 0, polygons = 0, facets = 0;
    bool leftBehind = false;
    double timed = 0;
    const bool ok = WithBenchRacePasses(race, [&](bool) {
        // The demo's time limit held off: the race goes on for the whole run.
        StartCountdown = 6000;
        if (passes++ == 0) {
            ScreenBits = bits;
            RaceViewWidth = 0;  // the window is opened again at this size and depth
            ResizeRaceView(width, height);
            SelectSoftwareRender();
            camera = CameraControls[0];
            SetCameraCar(camera, 0);  // the first car
            SetCameraView(camera, 2);  // the chase view: the car from behind
            ApplyDetailLevel();
            return false;
        }
        if (passes < WARM_UP_PASSES) {
            // The view drawn in the last passes before timing takes every
            // texture and node the timed frames use.
            if (passes > WARM_UP_PASSES - 100) DrawView(camera);
            return false;
        }
        if (passes % PASSES_PER_FRAME) return false;
        if (!state.KeepRunning()) return true;
        const u64 calls = QMallocCalls(), usage = QMallocUsage();
        const Clock::time_point start = Clock::now();
        DrawView(camera);
        const double frame = Seconds(Clock::now() - start);
        allocations += QMallocCalls() - calls;
        if (QMallocUsage() != usage) leftBehind = true;
        state.SetIterationTime(frame);
        timed += frame;
        const ViewPort *vp = ViewPortPointer(camera->ViewPort);
        polygons += (u64)(PolygonTreeNext - PolygonTreePool);
        facets += ShownFacets(vp);
        DrawStaged(camera, &figures);
        benchmark::ClobberMemory();
        return false;
    });
    ScreenBits = screenBits;
    if (!ok) return state.SkipWithError("the race did not load");
    if (state.iterations() < FRAMES) return state.SkipWithError("the race ended first");
    const double frames = (double)state.iterations();
    figures.perFrame = timed / frames;
    figures.polygons = (double)polygons / frames;
    figures.facets = (double)facets / frames;
    figures.allocations = allocations;
    if (leftBehind) state.SkipWithError("allocated");
    ReportFrame(state, figures, width, height, bits);
}

const int registered = [] {
    struct Size {
        u16 width, height, bits;
    };
    for (Size s :
         {Size{640, 480, 8}, Size{640, 480, 16}, Size{640, 480, 32}, Size{1920, 1080, 32}}) {
        const std::string name = "Frame/Race/" + std::to_string(s.width) + "x" +
                                 std::to_string(s.height) + "/" + std::to_string(s.bits) + "bit";
        benchmark::RegisterBenchmark(name.c_str(), [s](benchmark::State &state) {
            RaceFrame(state, s.width, s.height, s.bits);
        })
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(FRAMES)
            ->UseManualTime();
    }
    return 0;
}();

} // namespace
