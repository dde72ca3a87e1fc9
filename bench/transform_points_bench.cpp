// Point transformation: a 500-point shape through TransformRamObjectPoints
// with each variant, from an up-to-date cache, and laid out screen-facing;
// beside the yardstick of the same arithmetic written inline (a 3x4 product
// to the world, the eye subtracted and a 3x3 product to the view) over the
// same points. Points per second, and the allocations of each frame.
#include <benchmark/benchmark.h>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

constexpr u16 POINTS = 500;

// The objects point at one another and at the shape inside the same Scene, and the shape points
// into the points vector. A copied Scene would still refer to the original, so each benchmark
// builds its own in place.
struct Scene {
    std::vector<RomCoord> points = std::vector<RomCoord>(POINTS);
    std::vector<FloatVector4> world = std::vector<FloatVector4>(POINTS);
    std::vector<FloatVector4> cache = std::vector<FloatVector4>(POINTS);
    std::vector<ScreenVertex> view = std::vector<ScreenVertex>(POINTS);
    RomObject shape{};
    RamObject grandparent{}, parent{}, object{};
    ViewPort vp{};

    Scene() {
        u32 s = 0x5EED;
        // A fixed seed gives every benchmark the same points. The shifts keep the upper bits and
        // set the range: 20 leaves 0 to 4095, 22 leaves 0 to 1023 and 24 leaves a byte, so the
        // coordinates fit an i16 without changing sign.
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        for (RomCoord &p : points) {
            p.X = (i16)(next() >> 20), p.Y = (i16)(next() >> 22), p.Z = (i16)(next() >> 20);
            p.Brightness = (u8)(next() >> 24);
        }
        shape.Coords = points.data();
        shape.PointCount = POINTS;
        Place(grandparent, {4000, 0, 9000}, 100, 900, 0, nullptr);
        Place(parent, {-300, 50, 120}, 0, 3000, 40, &grandparent);
        Place(object, {20, -10, 35}, 700, 150, 2222, &parent);
        object.Shape = &shape;
        vp.Eye = FloatVector4{{100, 1500, -300}, 0};
        MakeRotationMatrix(200, 1000, 50, &vp.ViewMatrix);
        vp.Near = 1;
        // This must follow the three Place calls, since it works from the finished parent chain.
        // The inline yardstick depends on it too: it reads the result from the global
        // CurrentMatrix.
        BuildGlobalMatrix(&object);
        CoordScale = 0.5f;
    }
    // The flags are assigned, not added, so any set earlier are lost; the cached and screen-facing
    // flags are therefore added after the Scene is built.
    static void Place(RamObject &o, FloatVector at, u16 ax, u16 ay, u16 az, RamObject *up) {
        o.Position = at;
        MakeRotationMatrix(ax, ay, az, &o.Matrix);
        o.Flags = ROF_ROTATED | (up ? (u32)ROF_PARENTED : 0u);
        o.Parent = up;
    }
};

enum Path { VARIANT, CACHED, SCREEN_FACING };

void BM_TransformPoints(benchmark::State &state, PointTransformRoutine variant, Path path) {
    Scene s;
    RamObject &o = s.object;
    // The cache is marked stale and one untimed call is made to fill it, so the timed calls find
    // it up to date. Without that call the first timed frame would include the filling.
    if (path == CACHED) {
        o.Cache = s.cache.data();
        o.Flags |= ROF_CACHED | ROF_CACHE_STALE;
        TransformRamObjectPoints(&o, &s.vp, s.world.data(), s.view.data(), 1, variant);
    }
    if (path == SCREEN_FACING) o.Flags |= ROF_SCREEN_FACING;
    // The count is taken after the cache has been filled, so allocations in that call are not
    // charged to the frames.
    const u64 calls = QMallocCalls();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TransformRamObjectPoints(&o, &s.vp, s.world.data(), s.view.data(), 1, variant));
        benchmark::ClobberMemory();
    }
    // The total is divided by the elapsed time because of kIsRate: 500 points times the
    // iterations, per second.
    state.counters["points/s"] = benchmark::Counter((double)POINTS * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["allocations/frame"] =
        (double)(QMallocCalls() - calls) / (double)state.iterations();
}
// The same parented object goes to each variant, so these rows differ only in the routine that
// handles a point.
BENCHMARK_CAPTURE(BM_TransformPoints, rotated, TransformPointRotated, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, rotated_scaled, TransformPointRotatedScaled, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, translated, TransformPointTranslated, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, translated_scaled, TransformPointTranslatedScaled, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, chained, TransformPointChained, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, chained_scaled, TransformPointChainedScaled, VARIANT);
BENCHMARK_CAPTURE(BM_TransformPoints, cached, TransformPointChained, CACHED);
BENCHMARK_CAPTURE(BM_TransformPoints, screen_facing, TransformPointChained, SCREEN_FACING);

// The yardstick: the composed matrix and the view written inline, with the
// light bytes copied and the near bits gathered as the routine does.
void BM_TransformPoints_InlineYardstick(benchmark::State &state) {
    Scene s;
    // CurrentMatrix is global and holds this scene's matrix only because the Scene above was just
    // constructed; the declaration order matters.
    const Matrix &m = CurrentMatrix, &v = s.vp.ViewMatrix;
    const FloatVector4 eye = s.vp.Eye;
    for (auto _ : state) {
        u32 bits = 0;
        for (u16 i = 0; i < POINTS; ++i) {
            const RomCoord &p = s.points[i];
            const float x = p.X, y = p.Y, z = p.Z;
            FloatVector4 &w = s.world[i];
            // Column 3 holds the translation. The view product below has no such column, as the
            // eye has already been subtracted.
            w.X = m.Row[0][0] * x + m.Row[0][1] * y + m.Row[0][2] * z + m.Row[0][3];
            w.Y = m.Row[1][0] * x + m.Row[1][1] * y + m.Row[1][2] * z + m.Row[1][3];
            w.Z = m.Row[2][0] * x + m.Row[2][1] * y + m.Row[2][2] * z + m.Row[2][3];
            const float dx = w.X - eye.X, dy = w.Y - eye.Y, dz = w.Z - eye.Z;
            ScreenVertex &o = s.view[i];
            o.X = v.Row[0][0] * dx + v.Row[0][1] * dy + v.Row[0][2] * dz;
            o.Y = v.Row[1][0] * dx + v.Row[1][1] * dy + v.Row[1][2] * dz;
            o.Z = v.Row[2][0] * dx + v.Row[2][1] * dy + v.Row[2][2] * dz;
            o.Intensity = p.Brightness;
            o.Shine = p.Spare;
            // The limit of 1.0 repeats the Near value set in Scene. Over the shape, bits ends as 1
            // if all points are nearer, 2 if none is, and 3 if they straddle the plane: depths 0.5
            // and 8 give 1 | 2 = 3. A depth of exactly 1 counts as beyond.
            bits |= o.Z >= 1.0f ? 2u : 1u;
        }
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    }
    state.counters["points/s"] = benchmark::Counter((double)POINTS * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TransformPoints_InlineYardstick);

} // namespace
