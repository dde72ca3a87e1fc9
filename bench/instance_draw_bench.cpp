// Instance drawing: a 40 x 50-quad grid (2000 facets, 2091 points) handed to
// a counting AddPolygon that files nothing, its points transformed once: wholly
// inside the view (DrawRamObjectUnclipped), across the port's corner (the
// screen test, a quarter cut and most of the rest dropped) and as a road
// running from behind the near plane into the distance (every facet cut at the
// plane or projected, then tested). Beside it the yardstick of copying the same
// 8000 vertices into the coordinate list. Facets per second, and the
// allocations of each frame.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u16 ACROSS = 40, DOWN = 50;
constexpr u16 FACETS = ACROSS * DOWN;
constexpr u16 POINTS = (ACROSS + 1) * (DOWN + 1);

enum Placement { INSIDE, ACROSS_THE_CORNER, ROAD };

u64 Handed;
i16 CountPolygon(i16, u16) {
    ++Handed;
    return 0;
}

struct Scene {
    u16 window = NO_HANDLE;
    ViewPort *vp = nullptr;
    std::vector<RomCoord> points = std::vector<RomCoord>(POINTS);
    std::vector<Facet> facets = std::vector<Facet>(FACETS);
    RamObject *object = nullptr;
    u16 state = 0;

    // A 640 x 480 view from the origin along z, Near 10, projection 640.
    bool Open() {
        FILE *f = fopen("drawbench3d.dat", "w");
        if (!f) return false;
        fputs("MaxPoints 2200\nMaxCoords 20000\n", f);
        fclose(f);
        if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "drawbench3d.dat") != 0) return false;
        window = OpenWindow(640, 480, 8, 0, 0);
        const u16 view = OpenViewPort(0, 0, 0, 0, 0, 640, 480, 640, 480, 640, 10, 1000000, 0, 0,
                                      1000, 0, window, 0, 0, 0);
        vp = ViewPortPointer(view);
        if (!vp || SelectPort(vp->PortHandle) != 0) return false;
        SetIdentityMatrix(&vp->ViewMatrix);
        vp->Eye = FloatVector4{};
        vp->Near = 10;
        vp->AddPolygon = CountPolygon;
        return true;
    }
    void Close() {
        Warnings = -1;
        Close3d(0);
        CloseWindow(window);
    }

    // Grid point (column, row) of a placement: an upright grid facing the eye,
    // cells 10 apart at depth 2000 (128 x 160 pixels in the middle), or 15
    // apart at depth 1000 (384 x 480 pixels, half of them beyond the port's
    // left and top edges), or a road of cells 8 wide and 10 long 20 below the
    // eye, from 495 ahead to 5 behind it.
    static RomCoord Point(Placement p, i32 column, i32 row) {
        switch (p) {
        case INSIDE:
            return RomCoord{{(i16)(column * 10 - 200), (i16)(250 - row * 10), 2000}, 128, 0};
        case ACROSS_THE_CORNER:
            return RomCoord{{(i16)(column * 15 - 800), (i16)(600 - row * 15), 1000}, 128, 0};
        default:
            return RomCoord{{(i16)(column * 8 - 160), -20, (i16)(495 - row * 10)}, 128, 0};
        }
    }

    bool Build(Placement p) {
        for (i32 row = 0; row <= DOWN; ++row)
            for (i32 column = 0; column <= ACROSS; ++column)
                points[(size_t)(row * (ACROSS + 1) + column)] = Point(p, column, row);
        Texture *front = AllocTexture();
        if (!front) return false;
        front->Type = TEX_FLAT;
        for (i32 row = 0; row < DOWN; ++row)
            for (i32 column = 0; column < ACROSS; ++column) {
                Facet &f = facets[(size_t)(row * ACROSS + column)];
                f = Facet{};
                const u16 p0 = (u16)(row * (ACROSS + 1) + column);
                // Clockwise on screen from the eye: its front.
                const u16 outline[4] = {p0, (u16)(p0 + 1), (u16)(p0 + ACROSS + 2),
                                        (u16)(p0 + ACROSS + 1)};
                for (u16 k : outline) f.Points[f.PointCount++] = k;
                f.Front = front;
                f.Flags = FF_DRAWN;
            }
        RomObject *shape = AllocRomObject();
        object = AllocRamObject();
        if (!shape || !object) return false;
        shape->Coords = points.data();
        shape->PointCount = POINTS;
        shape->Facets = facets.data();
        shape->FacetCount = FACETS;
        object->Shape = shape;
        object->Flags |= ROF_VISIBLE;
        SetIdentityMatrix(&object->Matrix);
        // Transformed once, projected when nothing is nearer than Near.
        state = (u16)(TransformRamObjectPoints(object, vp,
                                               reinterpret_cast<FloatVector4 *>(SparePoints3),
                                               SparePoints0, 10, TransformPointTranslated) &
                      3);
        if (state == POINTS_BEYOND)
            for (u32 i = 0; i < POINTS; ++i) ProjectPoint(vp, &SparePoints0[i], &SparePoints1[i]);
        return true;
    }
};

void Report(benchmark::State &state, u64 calls) {
    state.counters["facets/s"] =
        benchmark::Counter((double)state.iterations() * FACETS, benchmark::Counter::kIsRate);
    state.counters["handed/frame"] = (double)Handed / (double)state.iterations();
    state.counters["allocations/frame"] =
        (double)(QMallocCalls() - calls) / (double)state.iterations();
}

void BM_DrawRamObject(benchmark::State &state, Placement placement) {
    Scene scene;
    if (!scene.Open() || !scene.Build(placement)) {
        state.SkipWithError("the scene did not open");
        return;
    }
    Handed = 0;
    const u64 calls = QMallocCalls();
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            ResetFrameLists();
            if (placement == INSIDE)
                DrawRamObjectUnclipped(scene.object, scene.vp, nullptr, scene.state, 0);
            else
                DrawRamObject(scene.object, scene.vp, nullptr, scene.state, 0);
            benchmark::ClobberMemory();
        }
    }
    Report(state, calls);
    scene.Close();
}
BENCHMARK_CAPTURE(BM_DrawRamObject, unclipped, INSIDE);
BENCHMARK_CAPTURE(BM_DrawRamObject, partly_clipped, ACROSS_THE_CORNER);
BENCHMARK_CAPTURE(BM_DrawRamObject, near_split, ROAD);

// The least any path does: each facet's four vertices copied into the list.
void BM_DrawRamObject_Yardstick_CopyVertices(benchmark::State &state) {
    Scene scene;
    if (!scene.Open() || !scene.Build(INSIDE)) {
        state.SkipWithError("the scene did not open");
        return;
    }
    Handed = 0;
    const u64 calls = QMallocCalls();
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            ScreenVertex *to = CoordListPool;
            for (const Facet &f : scene.facets) {
                for (u32 k = 0; k < 4; ++k) to[k] = SparePoints1[f.Points[k]];
                to += 4;
            }
            benchmark::ClobberMemory();
        }
    }
    Report(state, calls);
    scene.Close();
}
BENCHMARK(BM_DrawRamObject_Yardstick_CopyVertices);

} // namespace
