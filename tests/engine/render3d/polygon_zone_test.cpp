// Depth-queue zones: the walk of DrawPolygon16Queued and DrawPolygon32Queued
// through zones set as SelectPolygonRenderer sets them, and the one-byte zone
// converters, which draw their plain picture through CurrentRemapTable.
#include "engine/render3d/raster_frame.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

u32 Texel(i32 x, i32 y) {
    return 1 + (u32)(x * 5 + y * 3) % 180;
}

bool Blank(const Surface &s) {
    for (i32 y = 0; y < s.Height(); ++y)
        for (i32 x = 0; x < s.Width(); ++x)
            if (s.Get(x, y) != 0) return false;
    return true;
}

// Three zones at 1000, 3000 and 5000, the farthest in force; each zone's
// table and kind set by the test. Zone maps are blocks of exactly TEX_TYPES
// entries, every type mapped to itself until a test changes one.
class Zones : public PolygonTest {
  protected:
    void SetUp() override {
        PolygonTest::SetUp();
        for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(255 - i);
        for (u16 z = 0; z < DEPTH_ZONES; ++z) {
            maps[z].reset(new u16[TEX_TYPES]);
            for (u16 t = 0; t < TEX_TYPES; ++t) maps[z][t] = t;
            RasterZoneMaps[z] = maps[z].get();
            RasterZoneTables[z] = nullptr;
            RasterZoneKinds[z] = 7;
            RasterZoneLevels[z] = 0xFFFF;
        }
        RasterZoneDistances[0] = 1000, RasterZoneDistances[1] = 3000, RasterZoneDistances[2] = 5000;
        Enter(2);
        plain = Bytes() == 2 ? DrawPolygon16 : DrawPolygon32;
        PolygonRoutine = Bytes() == 2 ? DrawPolygon16Queued : DrawPolygon32Queued;
        texture = MakeTexture(TEX_MAP1);
        texture->FillWith(Texel);
    }
    void TearDown() override {
        for (u16 z = 0; z < DEPTH_ZONES; ++z) RasterZoneMaps[z] = nullptr, RasterZoneTables[z] = nullptr;
        CurrentZone = -1;
        PolygonRoutine = nullptr;
        PolygonTest::TearDown();
    }
    void Enter(i16 zone) {
        CurrentZone = zone;
        CurrentRemapTable = RasterZoneTables[zone];
    }
    void Quad(TestPolygon &p) {
        p.Vertex(2, 2, 0, 0).Vertex(28, 3, 1, 0).Vertex(26, 21, 1, 1).Vertex(3, 19, 0, 1);
    }
    // The node at that depth through PolygonRoutine, on a fresh surface.
    std::unique_ptr<Surface> DrawAt(float depth, Texture *t = nullptr, u16 vertices = 4) {
        auto s = std::make_unique<Surface>(32, 24, Bytes());
        TestPolygon p(t ? t : texture->get());
        if (vertices == 2) {
            p.Vertex(2, 2).Vertex(20, 15);
        } else {
            Quad(p);
        }
        p.Depth(depth).Draw();
        return s;
    }
    // The same node through the plain routine.
    std::unique_ptr<Surface> DrawPlain(Texture *t = nullptr) {
        auto s = std::make_unique<Surface>(32, 24, Bytes());
        TestPolygon p(t ? t : texture->get());
        Quad(p);
        plain(p.Node());
        return s;
    }

    u8 remap[256];
    std::unique_ptr<u16[]> maps[DEPTH_ZONES];
    PolygonRoutineType plain = nullptr;
    std::unique_ptr<TestTexture> texture;
};

TEST_P(Zones, AZoneWithARemapTableSkipsThePolygon) {
    RasterZoneTables[2] = remap;
    for (u16 kind : {0, 1, 2, 3, 6}) {
        RasterZoneKinds[2] = kind;
        Enter(2);
        EXPECT_TRUE(Blank(*DrawAt(6000))) << kind;
        EXPECT_EQ(CurrentZone, 2);
        EXPECT_EQ(PolygonRoutine, Bytes() == 2 ? DrawPolygon16Queued : DrawPolygon32Queued);
    }
}

// The weather's fog zone: a remap table with the plain kind draws the polygon
// as the dry frame does.
TEST_P(Zones, ARemapZoneOfThePlainKindDrawsThePolygonAsItIs) {
    RasterZoneTables[2] = remap;
    Enter(2);
    auto zone = DrawAt(6000), reference = DrawPlain();
    EXPECT_FALSE(Blank(*zone));
    EXPECT_EQ(zone->Differences(*reference), 0);
}

TEST_P(Zones, KindSevenDrawsPlainly) {
    auto zone = DrawAt(6000), reference = DrawPlain();
    EXPECT_FALSE(Blank(*zone));
    EXPECT_EQ(zone->Differences(*reference), 0);
}

// A zone without a table draws through the map row its kind names: here
// TEX_MAP1 as TEX_FLAT in the texture's colour. Types past the table, in the
// map or on the texture, draw nothing and index nothing (the map block is
// exactly TEX_TYPES long).
TEST_P(Zones, MappedKindsRedirectTheType) {
    RasterZoneKinds[2] = 3;
    maps[3][TEX_MAP1] = TEX_FLAT;
    auto flat = MakeTexture(TEX_FLAT);
    auto zone = DrawAt(6000), reference = DrawPlain(flat->get());
    EXPECT_FALSE(Blank(*zone));
    EXPECT_EQ(zone->Differences(*reference), 0);

    maps[3][TEX_MAP1] = 40;
    EXPECT_TRUE(Blank(*DrawAt(6000)));
    auto wild = MakeTexture(40);
    EXPECT_TRUE(Blank(*DrawAt(6000, wild->get())));
    maps[3][TEX_MAP1] = TEX_MAPCOLOURED;
    EXPECT_TRUE(Blank(*DrawAt(6000)));
}

TEST_P(Zones, AKindAboveSevenWithoutATableDrawsNothing) {
    for (u16 kind : {8, 9, 0xFFFF}) {
        RasterZoneKinds[2] = kind;
        EXPECT_TRUE(Blank(*DrawAt(6000))) << "kind " << kind;
    }
}

// A zone holds the depths strictly beyond its distance: a node at exactly
// 3000 belongs to zone 0, one just beyond to zone 1.
TEST_P(Zones, ANodeAtAZonesDistanceFallsInTheNearerZone) {
    // A remap zone of kind 1 draws nothing at these sizes: it marks the zone.
    RasterZoneTables[1] = remap;
    RasterZoneKinds[1] = 1;
    EXPECT_TRUE(Blank(*DrawAt(3000.5f)));
    EXPECT_EQ(CurrentZone, 1);
    EXPECT_EQ(CurrentRemapTable, remap);
    EXPECT_FALSE(Blank(*DrawAt(3000)));
    EXPECT_EQ(CurrentZone, 0);
    EXPECT_EQ(CurrentRemapTable, nullptr);
}

// Nearer than zone 0 the node is drawn plainly and the plain routine draws
// the rest of the frame, whatever its depths. Zone 0's table stays the one in
// force: there is no zone -1 to take one from.
TEST_P(Zones, PassingZoneZeroSwitchesTheRoutineForTheFrame) {
    RasterZoneTables[0] = remap;
    RasterZoneTables[1] = remap;
    RasterZoneTables[2] = remap;
    Enter(2);
    auto near = DrawAt(500), reference = DrawPlain();
    EXPECT_EQ(near->Differences(*reference), 0);
    EXPECT_FALSE(Blank(*near));
    EXPECT_EQ(CurrentZone, -1);
    EXPECT_EQ(CurrentRemapTable, remap);
    EXPECT_EQ(PolygonRoutine, plain);
    EXPECT_FALSE(Blank(*DrawAt(6000)));
}

// Two-vertex nodes go to the line entry before the zone's table is looked at.
i32 lines;
void CountLine(PolygonNode *, i32) {
    ++lines;
}

TEST_P(Zones, TwoVertexNodesAreLinesInEveryZone) {
    RegisterLineConverter(Bytes(), CountLine);
    RasterZoneTables[2] = remap;
    Enter(2);
    lines = 0;
    DrawAt(6000, nullptr, 2);
    EXPECT_EQ(lines, 1);
}

// The frame's choice takes this size's pair: the plain routine without
// zones, the zone walk with them (on the engine's own rasteriser).
TEST_P(Zones, TheFramesChoiceTakesThisSizesPair) {
    Surface s(32, 24, Bytes());
    auto viewport = std::make_unique<ViewPort>();
    *viewport = ViewPort{};
    const u32 flags = RenderFlags;
    RenderFlags |= RENDER_SOFTWARE;
    SelectPolygonRenderer(viewport.get());
    EXPECT_EQ(PolygonRoutine, plain);
    viewport->Flags = VPF_DEPTH_QUEUE;
    viewport->ZoneCount = 2;
    viewport->ZoneLevel[0] = viewport->ZoneLevel[1] = 0xFFFF;
    SelectPolygonRenderer(viewport.get());
    EXPECT_EQ(PolygonRoutine, Bytes() == 2 ? DrawPolygon16Queued : DrawPolygon32Queued);
    RenderFlags = flags;
}

INSTANTIATE_TEST_SUITE_P(Depths, Zones, ::testing::Values(2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

// The one-byte zone converters: each draws its plain converter's picture with
// every pixel through CurrentRemapTable, except the coarse texel widths,
// which keep the plain fillers, and types whose zone entry is the plain
// converter. Without a table the zone fillers draw nothing.
class ZoneConverters : public PolygonTest {};

TEST_P(ZoneConverters, DrawThePlainPictureThroughTheRemapTable) {
    static u8 remap[256];
    for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(i * 3 + 7);
    struct Case {
        u16 type;
        u16 texelWidth;
        bool remapped;
    } cases[] = {{TEX_INTERP, 0, true},   {TEX_GOURAUD2, 0, true}, {TEX_SHINY, 0, false},
                 {TEX_MAP1, 0, true},     {TEX_MAP1, 2, false},    {TEX_MAP2, 0, true},
                 {TEX_MAP1I, 0, true},    {TEX_MAPSHINY, 0, true}, {TEX_MAPFLOOR, 0, true},
                 {TEX_MAPFLOOR1, 1, false}, {TEX_MAP1L, 0, false}, {TEX_MAPP, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " width " + std::to_string(c.texelWidth));
        auto texture = MakeTexture(c.type);
        texture->FillWith([](i32 x, i32 y) { return (x + 2 * y) % 7 ? Texel(x, y) : 0u; });
        PolygonConverter plain = FindPolygonConverter(1, CONVERTERS_PLAIN, c.type);
        PolygonConverter zone = FindPolygonConverter(1, CONVERTERS_QUEUED, c.type);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(zone, nullptr);
        auto draw = [&](PolygonConverter convert, const u8 *table, u32 background) {
            auto s = std::make_unique<Surface>(32, 24, 1);
            s->Clear(background);
            TestPolygon p(texture.get(), 220, c.texelWidth);
            p.Vertex(1.5f, 1, 0, 0, 30).Vertex(30, 2.5f, 1, 0, 240).Vertex(28, 22, 1, 1, 120).Vertex(2, 20, 0, 1, 200);
            CurrentRemapTable = table;
            convert(p.Node(), 0);
            CurrentRemapTable = nullptr;
            return s;
        };
        // A pixel is drawn where the plain picture is the same over two
        // backgrounds.
        auto before = draw(plain, nullptr, 1), other = draw(plain, nullptr, 2);
        auto after = draw(zone, remap, 1), none = draw(zone, nullptr, 1);
        i32 drawn = 0;
        for (i32 y = 0; y < 24; ++y)
            for (i32 x = 0; x < 32; ++x) {
                u32 p = before->Get(x, y);
                bool drew = p == other->Get(x, y);
                drawn += drew;
                u32 expected = !drew || !c.remapped ? p : remap[p];
                ASSERT_EQ(after->Get(x, y), expected) << x << "," << y;
                if (c.remapped) {
                    ASSERT_EQ(none->Get(x, y), 1u) << x << "," << y;
                }
            }
        EXPECT_GT(drawn, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(OneByte, ZoneConverters, ::testing::Values(1u));

} // namespace
