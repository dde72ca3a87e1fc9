// Segment tests against a track's collision boxes.
//
// A frame of the race: 24 cars, four segments each (one per wheel), tested
// against the boxes of the car's section and its two neighbours, on a track of
// 100 sections and 256 boxes, us per frame. Beside it the same segments tested
// against every box of those sections found by scanning the table, the work the
// tree saves.
//
// A long track: 2000 boxes over 1000 sections, rays per second when the file
// lists the boxes in section order (the tree becomes one chain) and when it
// lists them shuffled.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/config.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/layer3d.h"

namespace {

struct Rng {
    u64 state;
    u32 Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (u32)(state >> 33);
    }
    float Between(float a, float b) {
        return a + (b - a) * (float)(Next() & 0xFFFFFF) / 16777216.0f;
    }
};

struct Box {
    i32 section;
    i32 min[3], max[3];
};

// Section s spans x 1000 s .. 1000 s + 1000 with a barrier on either side;
// `extra` sections also get an obstacle in the road.
std::vector<Box> TrackBoxes(i32 sections, i32 extra, Rng &rng) {
    std::vector<Box> boxes;
    for (i32 s = 0; s < sections; ++s) {
        i32 x0 = 1000 * s, x1 = x0 + 1000;
        boxes.push_back({s, {x0, 0, -600}, {x1, 100, -500}});
        boxes.push_back({s, {x0, 0, 500}, {x1, 100, 600}});
    }
    for (i32 k = 0; k < extra; ++k) {
        i32 s = (i32)(rng.Next() % (u32)sections), x = 1000 * s + 100 + (i32)(rng.Next() % 700);
        i32 z = (i32)(rng.Next() % 800) - 400;
        boxes.push_back({s, {x, 0, z}, {x + 150, 80, z + 60}});
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const Box &a, const Box &b) { return a.section < b.section; });
    return boxes;
}

void WriteBoxes(const char *name, const std::vector<Box> &boxes) {
    std::string text;
    char line[64];
    for (const Box &b : boxes) {
        snprintf(line, sizeof line, "%d\n", b.section);
        text += line;
        for (u16 k = 0; k < 8; ++k) {
            static const u8 X1[4] = {0, 0, 1, 1}, Y1[4] = {0, 1, 1, 0};
            snprintf(line, sizeof line, "%d,%d,%d\n", X1[k & 3] ? b.max[0] : b.min[0],
                     Y1[k & 3] ? b.max[1] : b.min[1], k >= 4 ? b.max[2] : b.min[2]);
            text += line;
        }
    }
    FILE *f = fopen(name, "wb");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

struct Ray {
    FloatVector a, b;
    i16 first, last, wrap;
};

// Segments of cars near section s: about 30 units long, some reaching a barrier.
std::vector<Ray> CarRays(i32 sections, u32 count, Rng &rng) {
    std::vector<Ray> rays;
    for (u32 i = 0; i < count; ++i) {
        i32 s = (i32)(rng.Next() % (u32)sections);
        FloatVector a{rng.Between(1000.0f * s, 1000.0f * s + 1000), rng.Between(10, 40),
                      rng.Between(-530, 530)};
        FloatVector b{a.X + rng.Between(-30, 30), a.Y, a.Z + rng.Between(-30, 30)};
        rays.push_back({a, b, (i16)((s + sections - 1) % sections), (i16)((s + 1) % sections),
                        (i16)(sections - 1)});
    }
    return rays;
}

// The 3D layer open with room for the boxes, the file read into handle 0 for
// one benchmark run and everything closed after it.
struct OpenTrack {
    u16 handle = 0xFFFF;
    OpenTrack(const char *file, i32 boxes) {
        char limits[96];
        snprintf(limits, sizeof limits, "MaxCollisionVols %d\nMaxBinaryTreeNodes %d\n", boxes,
                 boxes);
        FILE *f = fopen("config3D.dat", "wb");
        if (f) {
            fputs(limits, f);
            fclose(f);
        }
        if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat") == 0)
            handle = ReadCollisions(file, 0);
    }
    ~OpenTrack() { Close3d(0); }
};

constexpr i32 RACE_SECTIONS = 100;
constexpr u32 RACE_FRAMES = 64; // frames of seeded car positions, used in turn
constexpr u32 RAYS_PER_FRAME = 24 * 4;

struct RaceData {
    std::vector<Box> boxes;
    std::vector<Ray> rays;
    RaceData() {
        Rng rng{0xC011DE};
        boxes = TrackBoxes(RACE_SECTIONS, 56, rng);
        rays = CarRays(RACE_SECTIONS, RACE_FRAMES * RAYS_PER_FRAME, rng);
    }
};

RaceData &Race() {
    static RaceData data;
    return data;
}

void BM_World3dGeometry_CollisionFrame24Cars(benchmark::State &state) {
    RaceData &race = Race();
    WriteBoxes("race.cdf", race.boxes);
    OpenTrack track("race.cdf", 256);
    if (track.handle == 0xFFFF) return state.SkipWithError("no track");
    u64 hits = 0;
    {
        NoAllocation guard(state);
        u32 frame = 0;
        for (auto _ : state) {
            const Ray *r = &race.rays[(frame++ % RACE_FRAMES) * RAYS_PER_FRAME];
            for (u32 i = 0; i < RAYS_PER_FRAME; ++i, ++r)
                hits += TestCollision((i16)track.handle, &r->a, &r->b, r->first, r->last, r->wrap,
                                      (i16)(i & 7), 15);
        }
    }
    state.counters["hits/frame"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_World3dGeometry_CollisionFrame24Cars)->Unit(benchmark::kMicrosecond);

// The same frame with the boxes of the three sections found by a scan of the
// whole table instead of the tree.
void BM_World3dGeometry_CollisionFrameTableScan(benchmark::State &state) {
    RaceData &race = Race();
    WriteBoxes("race.cdf", race.boxes);
    OpenTrack track("race.cdf", 256);
    if (track.handle == 0xFFFF) return state.SkipWithError("no track");
    u64 hits = 0;
    {
        NoAllocation guard(state);
        u32 frame = 0;
        for (auto _ : state) {
            const Ray *r = &race.rays[(frame++ % RACE_FRAMES) * RAYS_PER_FRAME];
            for (u32 i = 0; i < RAYS_PER_FRAME; ++i, ++r) {
                CollisionHit hit;
                for (i32 v = 0; v < MaxCollisionVols; ++v) {
                    const CollisionVolume &box = CollisionVolumes[v];
                    if (box.Flags != CVF_ENABLED) continue;
                    bool near = r->first <= r->last ? box.Id >= r->first && box.Id <= r->last
                                                    : box.Id >= r->first || box.Id <= r->last;
                    if (near) hits += SegmentEntersVolume(&box, &r->a, &r->b, &hit, 15);
                }
            }
        }
    }
    state.counters["hits/frame"] = (double)hits / (double)state.iterations();
}
BENCHMARK(BM_World3dGeometry_CollisionFrameTableScan)->Unit(benchmark::kMicrosecond);

constexpr i32 LONG_SECTIONS = 1000;
constexpr u32 LONG_RAYS = 4096;

struct LongData {
    std::vector<Box> inOrder, shuffled;
    std::vector<Ray> rays;
    LongData() {
        Rng rng{0x10C0};
        inOrder = TrackBoxes(LONG_SECTIONS, 0, rng);
        shuffled = inOrder;
        for (size_t i = shuffled.size() - 1; i > 0; --i)
            std::swap(shuffled[i], shuffled[rng.Next() % (i + 1)]);
        rays = CarRays(LONG_SECTIONS, LONG_RAYS, rng);
    }
};

LongData &Long() {
    static LongData data;
    return data;
}

// state.range(0): 0 section order, 1 shuffled.
void BM_World3dGeometry_CollisionRays2000Boxes(benchmark::State &state) {
    LongData &data = Long();
    WriteBoxes("long.cdf", state.range(0) ? data.shuffled : data.inOrder);
    OpenTrack track("long.cdf", 2000);
    if (track.handle == 0xFFFF) return state.SkipWithError("no track");
    state.SetLabel(state.range(0) ? "shuffled" : "section order");
    NoAllocation guard(state);
    u32 k = 0;
    for (auto _ : state) {
        const Ray &r = data.rays[k++ & (LONG_RAYS - 1)];
        benchmark::DoNotOptimize(
            TestCollision((i16)track.handle, &r.a, &r.b, r.first, r.last, r.wrap, 0, 15));
    }
    state.SetItemsProcessed((i64)state.iterations());
}
BENCHMARK(BM_World3dGeometry_CollisionRays2000Boxes)->Arg(0)->Arg(1);

} // namespace
