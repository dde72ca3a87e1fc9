// The race camera's per-frame work on the generated circuit with 24 computer
// cars: StepCamera and SelectViewSections (with ShowAndHideCars over the 24
// cars), beside the least a hide-all must do, a loop clearing the visible bit
// of every instance in the list, timed in the same run. Once on the circuit as
// generated and once with as many more instances as the layer holds (up to
// 10,000; the counter says how many); neither may allocate.
#include <benchmark/benchmark.h>
#include <chrono>
#include "bench/bench_race.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/track/track_records.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The camera's frame: its car moves on a section each time round the lap.
void CameraFrame(CameraControl *camera, i32 k) {
    CarControl *c = camera->FollowedCarRecord;
    const i32 n = NumSections();
    const TrackSection &s = TrackSections[k % n];
    c->TrackSection = (i16)(k % n);
    c->xp = s.CentrePoint.X, c->yp = s.CentrePoint.Y, c->zp = s.CentrePoint.Z;
    c->angleY = (i16)s.Heading;
    StepCamera(camera);
    SelectViewSections(camera);
}

void HideEveryInstance() {
    for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n; n = NextObjectListNode(n, 0))
        n->Object->Flags &= ~ROF_VISIBLE;
    benchmark::ClobberMemory();
}

void Measure(benchmark::State &state, i32 extra) {
    // extra is limited inside the race by the instances the layer can hold.
    const bool ok = WithBenchRace([&] {
        i32 made = 0;
        // As many as the layer has room for, leaving a few for the race.
        const i32 room = CountFreeRamObjects() - 64;
        if (extra > room) extra = room > 0 ? room : 0;
        for (i32 k = 0; k < extra; ++k) {
            RamObject *o = CreateRamObject("bench", "tree");
            if (!o) break;
            o->Group = (u16)(k % NumSections() + 1);
            ++made;
        }
        CameraControl *camera = CameraControls[0];
        for (i32 k = 0; k < 20; ++k) CameraFrame(camera, k);
        const u64 calls = QMallocCalls();
        i32 k = 20;
        const Clock::time_point start = Clock::now();
        for (auto _ : state) CameraFrame(camera, k++);
        const double frame = Seconds(Clock::now() - start) / (double)state.iterations();
        state.counters["qmalloc_calls"] = (double)(QMallocCalls() - calls);
        const Clock::time_point hideStart = Clock::now();
        for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) HideEveryInstance();
        const double hide = Seconds(Clock::now() - hideStart) / (double)state.iterations();
        state.counters["camera_frame_us"] = frame * 1e6;
        state.counters["hide_all_us"] = hide * 1e6;
        state.counters["frame_per_hide_all"] = frame / hide;
        state.counters["instances_added"] = made;
    });
    if (!ok) state.SkipWithError("the race did not load");
}

void BM_CameraFrame(benchmark::State &state) { Measure(state, 0); }
BENCHMARK(BM_CameraFrame)->Unit(benchmark::kMicrosecond);

void BM_CameraFrameFullLayer(benchmark::State &state) { Measure(state, 10000); }
BENCHMARK(BM_CameraFrameFullLayer)->Unit(benchmark::kMicrosecond);

} // namespace
