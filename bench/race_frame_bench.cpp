// The frame a player sees: the race view of the generated circuit with 24
// cars, drawn by the chase camera of the first player's car while that car is
// carried round a lap of the circuit's centre line, one section a frame (the
// camera step, the view sections of its section, the cars in view, horizon,
// sky and ground, UpdateViewPort). Frames per second and the cost of a frame
// beside a memset of the same frame timed in the same run, at 640 x 480 at 8,
// 16 and 32 bits and 1920 x 1080 at 32 bits; then the object stage (the
// camera, the instances transformed, lit, clipped and sorted) and the draw
// stage (sky, ground and the list drawn far to near) of a lap apart, in
// nanoseconds. The frames must allocate nothing.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>
#include "bench/bench_race.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/screen_mode.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/horizon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/tcoord_pool.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/shell/screen_modes.h"
#include "game/track/track_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The followed car on section k of the lap, and the camera's choices for it.
void PlaceOnLap(CameraControl *camera, i32 k) {
    CarControl *c = camera->FollowedCarRecord;
    const i32 n = NumSections();
    const TrackSection &s = TrackSections[k % n];
    c->TrackSection = (i16)(k % n);
    c->xp = s.CentrePoint.X, c->yp = s.CentrePoint.Y, c->zp = s.CentrePoint.Z;
    c->angleY = (i16)s.Heading;
    StepCamera(camera);
    SelectViewSections(camera);
}

void RaceFrame(benchmark::State &state, u16 width, u16 height, u16 bits) {
    const bool ok = WithBenchRace([&] {
        const u16 screenBits = ScreenBits;
        ScreenBits = bits;
        RaceViewWidth = 0;  // the window is opened again at this size and depth
        ResizeRaceView(width, height);
        SelectSoftwareRender();
        CameraControl *camera = CameraControls[0];
        SetCameraView(camera, 2);  // the chase view: the car from behind
        ApplyDetailLevel();
        const u16 h = camera->ViewPort;
        ViewPort *vp = ViewPortPointer(h);
        const i32 lap = NumSections();

        // A lap first: every texture and node the frames use is taken once.
        for (i32 k = 0; k < lap; ++k) {
            PlaceOnLap(camera, k);
            UpdateViewPort(h);
        }
        const u64 calls = QMallocCalls(), usage = QMallocUsage();
        u64 polygons = 0;
        i32 k = 0;
        const Clock::time_point start = Clock::now();
        for (auto _ : state) {
            PlaceOnLap(camera, k++);
            UpdateViewPort(h);
            polygons += (u64)(PolygonTreeNext - PolygonTreePool);
            benchmark::ClobberMemory();
        }
        const double perFrame = Seconds(Clock::now() - start) / (double)state.iterations();
        const u64 allocations = QMallocCalls() - calls;
        if (QMallocUsage() != usage) state.SkipWithError("allocated");

        // A lap of the same frames in their two stages.
        Clock::duration objects{}, drawing{};
        for (i32 j = 0; j < lap; ++j) {
            PlaceOnLap(camera, j);
            const Clock::time_point t0 = Clock::now();
            UpdateCamera(vp);
            BeginViewPortPolygons(h);
            ResetFrameTCoords();
            DrawObjectList(vp->ObjectList, vp->LightList, h);
            const Clock::time_point t1 = Clock::now();
            SelectPolygonRenderer(vp);
            if (vp->Flags & VPF_HORIZON) DrawSkyAndGround(vp);
            DrawViewPortPolygons(h);
            drawing += Clock::now() - t1;
            objects += t1 - t0;
        }

        // The yardstick: memset of one frame of the window's pixels, as many times.
        std::vector<u8> frameBytes((size_t)width * height * (bits / 8));
        const Clock::time_point memsetStart = Clock::now();
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
            memset(frameBytes.data(), (int)(i & 0xFF), frameBytes.size());
            benchmark::ClobberMemory();
        }
        const double memsetFrame = Seconds(Clock::now() - memsetStart) / (double)state.iterations();

        state.counters["frames/s"] = perFrame > 0 ? 1.0 / perFrame : 0;
        state.counters["ms/frame"] = perFrame * 1e3;
        state.counters["x_memset"] = memsetFrame > 0 ? perFrame / memsetFrame : 0;
        state.counters["object_ns"] = Seconds(objects) * 1e9 / lap;
        state.counters["draw_ns"] = Seconds(drawing) * 1e9 / lap;
        state.counters["polygons"] = (double)polygons / (double)state.iterations();
        state.counters["allocations"] = (double)allocations;

        ScreenBits = screenBits;
    });
    if (!ok) state.SkipWithError("the race did not load");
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
        })->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
