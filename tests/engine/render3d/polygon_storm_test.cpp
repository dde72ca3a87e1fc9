// Seeded storms of polygons through the per-polygon routines at every pixel
// size, plain and through depth-queue zones: any texture type a file may
// name, up to 15 vertices anywhere within three surfaces, texture
// coordinates far outside the texture, depths from behind the eye to the
// sky's, full shine, 16-bit and odd-sized textures, any cell byte, texture
// offsets and line widths to 65535, horizon tables present or absent with
// any steps and lifts, every detail mode. Under the sanitizers
// nothing may be written outside the port or read outside a texture, a
// vertex array or a zone map, and nothing may be allocated.
#include <random>
#include "engine/core/qmalloc.h"
#include "engine/render3d/raster_frame.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

struct PolygonStorm : PolygonTest {
    std::mt19937 rng{0x5EED0100u + GetParam()};
    i32 Range(i32 low, i32 high) { return std::uniform_int_distribution<i32>(low, high)(rng); }
    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng); }
    bool Chance(i32 percent) { return Range(0, 99) < percent; }

    // A texture coordinate: mostly inside the texture, sometimes anywhere.
    float Coordinate() {
        switch (Range(0, 9)) {
        case 0: return Real(-1e9f, 1e9f);
        case 1: return Real(-3, 4);
        default: return Real(0, 1);
        }
    }
    float Depth() {
        switch (Range(0, 5)) {
        case 0: return Real(-100, 1);
        case 1: return Real(32000, 5.4e8f);
        default: return Real(1, 32767);
        }
    }

    void Run(bool queued);
};

void PolygonStorm::Run(bool queued) {
    const u32 bytes = Bytes();
    // A new surface takes the drawing state for itself: make both before the port.
    Surface before(48, 40, bytes), s(48, 40, bytes);
    auto pattern = [](i32 x, i32 y) { return (u32)(x * 977 + y * 131) * 0x01010101u; };
    before.FillWith(pattern);
    s.FillWith(pattern);
    s.SetPort(5, 3, 40, 33);
    const u64 outside = s.OutsideChecksum();

    std::vector<std::unique_ptr<TestTexture>> textures;
    for (i32 i = 0; i < 12; ++i) {
        i32 width = Range(1, 300), height = Range(1, 70);
        textures.push_back(MakeTexture(TEX_MAP1, width, height, i % 3 == 2 ? 2 : 1));
        u32 salt = (u32)i;
        textures.back()->FillWith([salt](i32 x, i32 y) { return (u32)((x * 31 + y * 17 + salt) % 5 ? x * 7 + y + 1 : 0); });
    }

    // Horizon tables of exactly their entries, steps of either sign, lifts
    // mostly small; and a blend table for the translucent textures.
    constexpr u32 entries = HORIZON_TABLE_BYTES / 4;
    std::unique_ptr<u32[]> upper(new u32[entries]), lower(new u32[entries]);
    for (u32 i = 0; i < entries; ++i) {
        upper[i] = (u32)Range(-200000, 200000);
        lower[i] = (u32)(Chance(10) ? Range(0, 65535) : Range(0, 40));
    }
    static u8 blend[65536];
    for (u32 i = 0; i < 65536; ++i) blend[i] = (u8)(i * 7 >> 3);
    paletteRecord.Blend = blend;

    // Zones as SelectPolygonRenderer leaves them, with maps of exactly
    // TEX_TYPES entries naming any type up to 40.
    static u8 remap[256];
    for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(i * 5 + 1);
    std::unique_ptr<u16[]> maps[DEPTH_ZONES];
    for (u16 z = 0; z < DEPTH_ZONES; ++z) {
        maps[z].reset(new u16[TEX_TYPES]);
        for (u16 t = 0; t < TEX_TYPES; ++t) maps[z][t] = (u16)Range(0, 40);
        RasterZoneMaps[z] = maps[z].get();
    }
    const i16 zones = 5;
    auto newFrame = [&]() {
        for (i16 z = 0; z < zones; ++z) {
            RasterZoneDistances[z] = 2000 * (z + 1) + Range(-500, 500);
            RasterZoneTables[z] = Chance(40) ? remap : nullptr;
            RasterZoneKinds[z] = (u16)(Chance(70) ? Range(0, 9) : 7);
        }
        CurrentZone = zones - 1;
        CurrentRemapTable = RasterZoneTables[zones - 1];
        RasterHorizon1 = Chance(70) ? upper.get() : nullptr;
        RasterHorizon2 = Chance(70) ? lower.get() : nullptr;
        RasterHorizonMode = (u32)Range(0, 3);
        RasterViewFlag10 = Chance(30) ? 1 : 0;
        PolygonRoutine = !queued ? PlainRoutine(bytes) : bytes == 1 ? DrawPolygon8Queued
                                                     : bytes == 2 ? DrawPolygon16Queued
                                                                  : DrawPolygon32Queued;
    };

    const u64 calls = QMallocCalls();
    float mid = 0;
    for (i32 n = 0; n < 10000; ++n) {
        // Frames of 100 polygons, far to near.
        if (n % 100 == 0) newFrame(), mid = 13000;
        mid -= Real(0, 140);
        TestTexture &t = *textures[(size_t)Range(0, (i32)textures.size() - 1)];
        t->Type = (u16)Range(0, 40);
        t->Filter[0] = (u8)(Chance(50) ? 255 : Range(0, 255));
        t->Filter[1] = (u8)Range(0, 255);
        t->Filter[2] = (u8)Range(-127, 127);
        t.SetColour((u8)Range(0, 255));
        u16 flags = (u16)Range(0, 0x7F);
        TestPolygon p(t.get(), (u8)Range(0, 255), flags);
        i32 count = Range(1, 15);
        for (i32 k = 0; k < count; ++k)
            p.Vertex(Real(-48, 96), Real(-40, 80), Coordinate(), Coordinate(), (u8)Range(0, 255), Depth(),
                     (u8)Range(0, 255));
        p.Tag((u8)(Chance(70) ? 0 : Range(1, 255))).Depth(mid);
        p.Extras((u16)(Chance(50) ? Range(0, 65535) : Range(0, 40)), (u16)(Chance(50) ? Range(0, 65535) : Range(0, 40)));
        p.Draw();
    }
    CurrentRemapTable = nullptr;
    for (u16 z = 0; z < DEPTH_ZONES; ++z) RasterZoneMaps[z] = nullptr, RasterZoneTables[z] = nullptr;
    CurrentZone = -1;
    RasterHorizon1 = RasterHorizon2 = nullptr;
    RasterHorizonMode = 0;
    RasterViewFlag10 = 0;
    paletteRecord.Blend = nullptr;
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_TRUE(s.GuardsIntact());
    EXPECT_EQ(s.OutsideChecksum(), outside);
    EXPECT_GT(s.Differences(before), 36 * 31 * 9 / 10);
}

TEST_P(PolygonStorm, TenThousandPlainPolygonsStayInsideThePort) {
    Run(false);
}

TEST_P(PolygonStorm, TenThousandPolygonsThroughZonesStayInsideThePort) {
    Run(true);
}

INSTANTIATE_TEST_SUITE_P(Depths, PolygonStorm, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

} // namespace
