// Brightness of a lit shape of 500 points (a 25 x 20 grid bent over a
// sphere's cap, 456 quads) under 1, 4 and 8 lights, plain, reaching or spot,
// and under 8 lights all off; per point with CalcPointBrightness and per facet
// with CalcFacetBrightness, and a whole instance's points with
// LightRamObjectPoints. The yardstick is the least any diffuse lighting of
// the same points must do: the cosine of one light's direction against each
// unit normal, written inline. Each checks that it allocated nothing.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/layer3d.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/world3d/instance_draw.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"

namespace {

// Times the engine's brightness routines over one shared lit shape and compares them with a cosine
// loop written inline. Lights writes a lights file for the wanted kind and count, opens the layer
// and hands back the list that the timed body walks. The three engine bodies run that setup first,
// time their loop under a NoAllocation guard, then report through PerItem and end with Close3d.
// The shape is a static built once, while the layer and its lights are made anew on each call of a
// body. The macros at the end turn each kind and count into a registered benchmark.
constexpr u32 ACROSS = 25, DOWN = 20;
constexpr u32 POINTS = ACROSS * DOWN;
constexpr float RADIUS = 1000.0f;

// PLAIN and OFF write the same lights file; OFF then switches each light off by name. SPOT
// lengthens the position line and FALLOFF changes the last line of each light.
enum Kind { PLAIN, FALLOFF, SPOT, OFF };

// The first three vectors run in step: index i is the same point in each. Facets hold such
// indices, so the points must keep their row-by-row order.
struct LitShape {
    std::vector<FloatVector4> world;
    std::vector<ShapePoint> normals;
    std::vector<FloatVector> unitNormals;
    std::vector<Facet> facets;

    LitShape() {
        for (u32 row = 0; row < DOWN; ++row)
            for (u32 col = 0; col < ACROSS; ++col) {
                // Latitude and longitude over the upper half of a sphere.
                const float lat = 0.1f + 1.3f * (float)row / DOWN;
                // The last column lies at 6.2 * 24 / 25 = 5.95, short of a full turn, so the grid
                // stays open and no facet has to join column 24 to column 0.
                const float lon = 6.2f * (float)col / ACROSS;
                // Already of unit length, since the squares add up to cos² + sin² of the latitude.
                // The sphere is centred on the origin, so the position is this vector times
                // RADIUS.
                const FloatVector n{std::cos(lat) * std::cos(lon), std::sin(lat),
                                    std::cos(lat) * std::sin(lon)};
                world.push_back(FloatVector4{{n.X * RADIUS, n.Y * RADIUS, n.Z * RADIUS}, 0});
                // A component of 1.0 becomes 16384, which fits an i16; the cast drops the
                // fraction.
                normals.push_back(
                    ShapePoint{(i16)(n.X * 16384), (i16)(n.Y * 16384), (i16)(n.Z * 16384)});
                unitNormals.push_back(n);
            }
        // Stops one short in both directions because a quad needs the next row and column: 19 * 24
        // = 456 facets.
        for (u32 row = 0; row + 1 < DOWN; ++row)
            for (u32 col = 0; col + 1 < ACROSS; ++col) {
                // Zeroed because PointCount serves as the write index below and must start at 0;
                // it ends at 4.
                Facet f{};
                // The largest index is 499, well within u16. For row 0, column 0 the outline is 0,
                // 25, 26, 1.
                const u16 p = (u16)(row * ACROSS + col);
                // Wound so that the facet normal points out of the sphere.
                const u16 outline[4] = {p, (u16)(p + ACROSS), (u16)(p + ACROSS + 1), (u16)(p + 1)};
                for (u16 q : outline) f.Points[f.PointCount++] = q;
                facets.push_back(f);
            }
    }
};

// Built on the first call. The bodies fetch it before their loops, so the building is not timed.
LitShape &Shape() {
    static LitShape shape;
    return shape;
}

// The lights of one kind on a ring 3000 out and 2000 up, read as a lights
// file into a list of the open layer; null when that fails.
LightListNode *Lights(Kind kind, u32 count) {
    if (Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr) != 0) return nullptr;
    // Set after each Open3d, so all cases that use Lights run with the same ambient value.
    AmbientLight = 16;
    std::string text;
    for (u32 i = 0; i < count; ++i) {
        // Spreads the lights evenly: four stand at 0, 90, 180 and 270 degrees. Light 0 is at
        // (3000, 2000, 0), the spot the yardstick also uses.
        const float a = 6.2831853f * (float)i / (float)count;
        char line[128];
        snprintf(line, sizeof line, "l%u\n%d,2000,%d", i, (int)(3000 * std::cos(a)),
                 (int)(3000 * std::sin(a)));
        text += line;
        text += kind == SPOT ? ",0,0,0,1024\n" : "\n";
        // Ends the three lines of a light. A plain light 0 reads "l0", "3000,2000,0", "-1". No
        // point of the shape is farther from a light than about 3606 + 1000 = 4606, which is below
        // the 6000 written here.
        text += kind == FALLOFF ? "6000\n" : "-1\n";
    }
    FILE *f = fopen("bench.lts", "wb");
    if (!f) return nullptr;
    fputs(text.c_str(), f);
    // Closed before ReadLights so that the buffered text has reached the file.
    fclose(f);
    const i16 list = ReadLights("bench.lts");
    if (list < 0) return nullptr;
    if (kind == OFF) {
        // SwitchLight is given just a name, so the list it is to work on is chosen first.
        CurrentLightList = (u16)list;
        for (u32 i = 0; i < count; ++i) {
            char name[16];
            snprintf(name, sizeof name, "l%u", i);
            SwitchLight(name, 0);
        }
    }
    return LightLists[list];
}

// Call this after the loop, when iterations() has its full count. The counter is a rate turned
// upside down, that is, time per item: a pass of 5 us over 500 points shows as 10 ns.
void PerItem(benchmark::State &state, u32 items) {
    state.SetItemsProcessed((int64_t)state.iterations() * items);
    state.counters["per_item"] = benchmark::Counter(
        (double)items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PointBrightness(benchmark::State &state, Kind kind, u32 count) {
    LitShape &s = Shape();
    const LightListNode *lights = Lights(kind, count);
    if (!lights) {
        state.SkipWithError("cannot read the lights");
        return;
    }
    {
        // The inner block ends the guard before PerItem, whose new counter may itself allocate.
        NoAllocation guard(state);
        for (auto _ : state) {
            u32 sum = 0;
            for (u32 i = 0; i < POINTS; ++i)
                sum += CalcPointBrightness(&s.world[i], &s.normals[i], lights);
            // Uses the sum, so the compiler can't drop the calls that made it.
            benchmark::DoNotOptimize(sum);
        }
    }
    PerItem(state, POINTS);
    Close3d(0);
}

void FacetBrightness(benchmark::State &state, Kind kind, u32 count) {
    LitShape &s = Shape();
    const LightListNode *lights = Lights(kind, count);
    if (!lights) {
        state.SkipWithError("cannot read the lights");
        return;
    }
    const u32 facets = (u32)s.facets.size();
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            u32 sum = 0;
            for (u32 i = 0; i < facets; ++i)
                sum += CalcFacetBrightness(&s.facets[i], lights, s.world.data());
            benchmark::DoNotOptimize(sum);
        }
    }
    PerItem(state, facets);
    Close3d(0);
}

// The points of a lit instance of the shape lit as a frame lights them:
// normals turned by the instance, each brightness kept in its run.
void InstanceLight(benchmark::State &state, Kind kind, u32 count) {
    LitShape &s = Shape();
    const LightListNode *lights = Lights(kind, count);
    // A failure at any step leaves object null, so the one test below covers the lights and both
    // allocations.
    RomObject *shape = lights ? AllocRomObject() : nullptr;
    RamObject *object = shape ? AllocRamObject() : nullptr;
    if (!object) {
        state.SkipWithError("cannot read the lights");
        return;
    }
    std::vector<RomCoord> normals(POINTS);
    for (u32 i = 0; i < POINTS; ++i) normals[i] = RomCoord{s.normals[i], 0, 0};
    std::vector<ScreenVertex> view(POINTS);
    std::vector<u8> kept(POINTS);
    shape->PointCount = POINTS;
    // The shape and the object borrow these local vectors, which live until the function returns
    // and so outlast Close3d.
    shape->Normals = normals.data();
    shape->Flags = SHF_LIT;
    object->Shape = shape;
    object->NBrights = kept.data();
    // With the identity the turned normals keep their directions, so the angles to the lights are
    // those of PointBrightness.
    SetIdentityMatrix(&object->Matrix);
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            LightRamObjectPoints(object, lights, s.world.data(), view.data(), RotatePointToShort,
                                 nullptr);
            // The results go to memory and not into a sum, so this makes the compiler treat those
            // writes as seen.
            benchmark::ClobberMemory();
        }
    }
    PerItem(state, POINTS);
    Close3d(0);
}

void BM_World3dScene_Yardstick_InlineCosine(benchmark::State &state) {
    LitShape &s = Shape();
    const FloatVector light{3000, 2000, 0};
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            float sum = 0;
            for (u32 i = 0; i < POINTS; ++i) {
                const FloatVector &p = s.world[i], &n = s.unitNormals[i];
                const float x = light.X - p.X, y = light.Y - p.Y, z = light.Z - p.Z;
                // The normal has unit length, so one square root is enough. The light stands about
                // 2606 outside the sphere, so the divisor can't be zero.
                const float c = (n.X * x + n.Y * y + n.Z * z) / std::sqrt(x * x + y * y + z * z);
                // Points facing away from the light give a negative cosine and add nothing.
                sum += c > 0 ? c : 0;
            }
            benchmark::DoNotOptimize(sum);
        }
    }
    PerItem(state, POINTS);
}
BENCHMARK(BM_World3dScene_Yardstick_InlineCosine);

// The pasted name becomes part of the function's name and so of the name in the report. The last
// line has no semicolon; the use supplies it.
#define POINT_CASE(name, kind, count)                                                              \
    void BM_World3dScene_PointBrightness_##name(benchmark::State &state) {                         \
        PointBrightness(state, kind, count);                                                       \
    }                                                                                              \
    BENCHMARK(BM_World3dScene_PointBrightness_##name)
#define FACET_CASE(name, kind, count)                                                              \
    void BM_World3dScene_FacetBrightness_##name(benchmark::State &state) {                         \
        FacetBrightness(state, kind, count);                                                       \
    }                                                                                              \
    BENCHMARK(BM_World3dScene_FacetBrightness_##name)

// Three counts per kind separate the fixed cost from the cost per light: the time of 8 less that
// of 1, divided by 7.
POINT_CASE(Plain1, PLAIN, 1);
POINT_CASE(Plain4, PLAIN, 4);
POINT_CASE(Plain8, PLAIN, 8);
POINT_CASE(Falloff1, FALLOFF, 1);
POINT_CASE(Falloff4, FALLOFF, 4);
POINT_CASE(Falloff8, FALLOFF, 8);
POINT_CASE(Spot1, SPOT, 1);
POINT_CASE(Spot4, SPOT, 4);
POINT_CASE(Spot8, SPOT, 8);
// Reads the same lights file as Plain8, so the gap between the two is what lit lights cost over
// switched-off ones.
POINT_CASE(AllOff8, OFF, 8);

#define INSTANCE_CASE(name, kind, count)                                                           \
    void BM_World3dScene_LightRamObjectPoints_##name(benchmark::State &state) {                    \
        InstanceLight(state, kind, count);                                                         \
    }                                                                                              \
    BENCHMARK(BM_World3dScene_LightRamObjectPoints_##name)

INSTANCE_CASE(Plain1, PLAIN, 1);
INSTANCE_CASE(Plain4, PLAIN, 4);
INSTANCE_CASE(Plain8, PLAIN, 8);
INSTANCE_CASE(Spot4, SPOT, 4);

FACET_CASE(Plain1, PLAIN, 1);
FACET_CASE(Plain4, PLAIN, 4);
FACET_CASE(Plain8, PLAIN, 8);
FACET_CASE(Falloff1, FALLOFF, 1);
FACET_CASE(Falloff4, FALLOFF, 4);
FACET_CASE(Falloff8, FALLOFF, 8);
FACET_CASE(Spot1, SPOT, 1);
FACET_CASE(Spot4, SPOT, 4);
FACET_CASE(Spot8, SPOT, 8);
FACET_CASE(AllOff8, OFF, 8);

} // namespace
