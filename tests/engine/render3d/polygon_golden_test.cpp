// Golden pictures of the row converters at 1, 2 and 4 bytes per pixel: a card
// of every kind, and a card drawn through depth-queue zones. Both are 128 x
// 96, four cells of 32 x 32 across and three down, inside a port from (4, 3)
// to (123, 91) that cuts the outer cells; outside the port is colour 250
// (yellow-green), the port's background colour 0 (blue).
//
// The texture of every textured cell is 64 x 64: a checkerboard of 8 x 8
// squares in colours 40 (blue-violet) and 160 (green), a one-texel border in
// colour 230 (bright green) and a disc of radius 10 texels at its centre in
// colour 0, which keyed kinds leave transparent.
#include "engine/render3d/raster_frame.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

constexpr i32 W = 128, H = 96;
constexpr u8 FRAME = 250, BACKGROUND = 0;

u32 CardTexel(i32 x, i32 y) {
    if (x == 0 || y == 0 || x == 63 || y == 63) return 230;
    if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 100) return 0;
    return ((x / 8 + y / 8) % 2) ? 40 : 160;
}

class Golden : public PolygonTest {
  protected:
    void SetUp() override {
        PolygonTest::SetUp();
        surface = std::make_unique<Surface>(W, H, Bytes());
        surface->SetPort(4, 3, 123, 91);
        surface->FillWith([this](i32 x, i32 y) { return Pixel(surface->InPort(x, y) ? BACKGROUND : FRAME); });
    }
    // Test palette colour i as a pixel of the size.
    u32 Pixel(u32 i) const {
        if (Bytes() == 1) return i;
        if (Bytes() == 2) return (u32)(TestRed(i) >> 3) << 11 | (u32)(TestGreen(i) >> 2) << 5 | TestBlue(i) >> 3;
        return (u32)TestRed(i) << 16 | (u32)TestGreen(i) << 8 | TestBlue(i);
    }
    TestTexture &Texture(u16 type, u8 colour = 100) {
        textures.push_back(MakeTexture(type, 64, 64));
        textures.back()->FillWith(CardTexel);
        textures.back()->SetColour(colour);
        return *textures.back();
    }
    // A quad in cell (column, row), inset by `in` pixels, the whole texture
    // on it; the four vertex intensities and depths given.
    void Quad(TestTexture &t, i32 column, i32 row, float in, u8 shade, std::array<u8, 4> light,
              std::array<float, 4> depth, float mid = 100, u16 flags = 0, u8 shine = 0) {
        float x0 = column * 32 + in, y0 = row * 32 + in, x1 = column * 32 + 32 - in, y1 = row * 32 + 32 - in;
        TestPolygon p(&t, shade, flags);
        p.Vertex(x0, y0, 0, 0, light[0], depth[0], shine).Vertex(x1, y0 + 2, 1, 0, light[1], depth[1], shine);
        p.Vertex(x1 - 1, y1, 1, 1, light[2], depth[2], shine).Vertex(x0 + 2, y1 - 1, 0, 1, light[3], depth[3], shine);
        p.Depth(mid).Draw();
    }

    std::unique_ptr<Surface> surface;
    std::vector<std::unique_ptr<TestTexture>> textures;
};

const std::array<u8, 4> FULL = {255, 255, 255, 255}, RAMP = {20, 250, 120, 200};
const std::array<float, 4> LEVEL = {100, 100, 100, 100}, TILTED = {60, 60, 900, 900};

// Row 0: 0 TEX_FLAT in colour 33 (dark blue, near the background): a
//        triangle cut by the port's left and top edges.
//        1 TEX_FLATL in colour 200 at intensity 128: at one byte the test
//        tables' level 8, colour 8 (violet); at two and four bytes 200's
//        olive at half strength.
//        2 TEX_GOURAUD in colour 100, intensities 20, 250, 120 and 200 from
//        the top left clockwise: at one byte bands of one colour per level
//        (the test tables give each level its own colour); at two and four
//        bytes pink, dark at the top left, light at the top right.
//        3 TEX_SHINY: at one byte Gouraud at full intensity (level 15,
//        colour 220, green); at two and four bytes pink under a white shine
//        strongest at the top left; cut at the right edge.
// Row 1: 4 TEX_MAP1, the whole texture cut at the left edge: checkerboard,
//        the disc in colour 0 (the background's blue), the border along the
//        right and bottom sides (the half step starts the first row and
//        column inside the border).
//        5 TEX_MAP1 at texel width 4: at one byte blocks of four pixels
//        along the rows; at two and four bytes as cell 4.
//        6 TEX_MAP2 over a TEX_FLAT square in colour 120: the disc grey.
//        7 TEX_MAP1L at intensity 140, cut at the right edge: at one byte
//        level 8, texel + 64 (pink and green squares, magenta disc); at two
//        and four bytes the texture darkened.
// Row 2: 8 TEX_MAP1I, intensities 30, 250, 140 and 220, cut at the left and
//        bottom edges: at one byte bands of levels over the squares; at two
//        and four bytes the texture dark at the top left.
//        9 TEX_MAPFLOOR and 10 TEX_MAPP: trapezoids narrow and far (900) at
//        the top, wide and near (60) at the bottom: small squares and the
//        disc near the top, texel rows stretched downwards to a band of the
//        border; cut at the bottom edge.
//        11 TEX_MAPP1: at two bytes as cell 10, cut at the right and bottom
//        edges; nothing at one and four bytes.
TEST_P(Golden, FillerCard) {
    TestPolygon t0(&Texture(TEX_FLAT, 33));
    t0.Vertex(-6, -5).Vertex(28, 6).Vertex(10, 29);
    t0.Draw();
    Quad(Texture(TEX_FLATL, 200), 1, 0, 3, 128, FULL, LEVEL);
    Quad(Texture(TEX_GOURAUD), 2, 0, 3, 255, RAMP, LEVEL);
    TestTexture &shiny = Texture(TEX_SHINY);
    shiny->Filter[0] = 200;
    shiny->Filter[2] = 40;
    TestPolygon t3(&shiny, 255);
    t3.Vertex(97, 3, 0, 0, 255, 100, 250).Vertex(131, 5, 0, 0, 255, 100, 120);
    t3.Vertex(129, 29, 0, 0, 255, 100, 0).Vertex(99, 28, 0, 0, 255, 100, 60);
    t3.Draw();

    TestPolygon t4(&Texture(TEX_MAP1));
    t4.Vertex(-4, 35, 0, 0).Vertex(29, 34, 1, 0).Vertex(30, 62, 1, 1).Vertex(-3, 61, 0, 1);
    t4.Draw();
    Quad(Texture(TEX_MAP1), 1, 1, 2, 255, FULL, LEVEL, 100, 2);
    Quad(Texture(TEX_FLAT, 120), 2, 1, 4, 255, FULL, LEVEL);
    Quad(Texture(TEX_MAP2), 2, 1, 1, 255, FULL, LEVEL);
    TestPolygon t7(&Texture(TEX_MAP1L), 140);
    t7.Vertex(98, 34, 0, 0).Vertex(130, 36, 1, 0).Vertex(128, 62, 1, 1).Vertex(97, 60, 0, 1);
    t7.Draw();

    TestPolygon t8(&Texture(TEX_MAP1I), 255);
    t8.Vertex(-5, 66, 0, 0, 30).Vertex(29, 66, 1, 0, 250).Vertex(28, 99, 1, 1, 140).Vertex(-3, 97, 0, 1, 220);
    t8.Draw();
    for (auto [type, column] : {std::pair{TEX_MAPFLOOR, 1}, {TEX_MAPP, 2}, {TEX_MAPP1, 3}}) {
        float x0 = column * 32.0f + 2, x1 = column * 32.0f + (column == 3 ? 36 : 30);
        TestPolygon p(&Texture(type));
        p.Vertex(x0 + 6, 66, 0, 0, 255, 900).Vertex(x1 - 6, 66, 1, 0, 255, 900);
        p.Vertex(x1, 99, 1, 1, 255, 60).Vertex(x0, 99, 0, 1, 255, 60);
        p.Draw();
    }
    EXPECT_TRUE(surface->GuardsIntact());
    EXPECT_TRUE(MatchesGolden(surface->Rgb(), "filler_card_" + std::to_string(Bytes() * 8) + "bit"));
}

// Drawn far to near through four zones at 2000, 4000, 6000 and 8000 (a zone
// holds the depths beyond its distance up to the next one's): zone 3 has a
// remap table (colour i to 255 - i) and kind 1, zone 2 no table and
// kind 7, zone 1 no table and kind 2, whose map draws TEX_MAP1 as TEX_FLAT,
// TEX_GOURAUD as TEX_MAP1 and TEX_MAP2 as TEX_MAP1; zone 0 a table and kind
// 1.
// Row 0, depth 9000 (zone 3): at one byte the zone forms with every colour
//        i shown as 255 - i: 0 TEX_GOURAUD, bands in the inverted colours,
//        cut at the left and top edges; 1 TEX_MAP1, pink and green squares,
//        bright green disc, violet border; 2 TEX_MAP2 over TEX_FLAT 120
//        (remapped to 135, salmon): the disc salmon; 3 TEX_MAP1I, inverted
//        bands over the squares. At two and four bytes the zone's table
//        drops them: the row is empty.
// Row 1, depth 7000 (zone 2, plain): 4 TEX_MAPFLOOR, far at the top, a band
//        of the border at the bottom, cut at the left edge; 5 TEX_FLAT in
//        colour 33 (dark blue); 6 TEX_SHINY with shine 200 at every vertex:
//        at one byte Gouraud bands of colour 100, at two and four bytes
//        white scaled by the intensities (grey, dark at the top left); 7
//        TEX_MAPP near (50) at the left, far (1500) at the right: a wide band
//        of the border column, then the first squares' column as horizontal
//        stripes; cut at the right edge.
// Row 2, depth 5000 (zone 1, mapped): 8 TEX_MAP1 as TEX_FLAT, a pink quad of
//        colour 100 cut at the left and bottom edges; 9 TEX_GOURAUD as the
//        plain texture; 10 TEX_MAP2 as TEX_MAP1 over a smaller TEX_FLAT
//        square of 120: the disc blue, opaque, and no grey anywhere; 11 at
//        depth 500, nearer than every zone, TEX_MAP1I drawn plainly (as the
//        filler card's cell 8), cut at the right and bottom edges; after it
//        the plain routine draws the frame.
TEST_P(Golden, ZoneCard) {
    static u8 invert[256];
    for (u32 i = 0; i < 256; ++i) invert[i] = (u8)(255 - i);
    std::unique_ptr<u16[]> maps[DEPTH_ZONES];
    for (u16 z = 0; z < DEPTH_ZONES; ++z) {
        maps[z].reset(new u16[TEX_TYPES]);
        for (u16 t = 0; t < TEX_TYPES; ++t) maps[z][t] = t;
        RasterZoneMaps[z] = maps[z].get();
    }
    maps[2][TEX_MAP1] = TEX_FLAT;
    maps[2][TEX_GOURAUD] = TEX_MAP1;
    maps[2][TEX_MAP2] = TEX_MAP1;
    const u8 *tables[4] = {invert, nullptr, nullptr, invert};
    const u16 kinds[4] = {1, 2, 7, 1};
    for (i16 z = 0; z < 4; ++z) {
        RasterZoneDistances[z] = 2000 * (z + 1);
        RasterZoneTables[z] = tables[z];
        RasterZoneKinds[z] = kinds[z];
        RasterZoneLevels[z] = tables[z] ? 1 : 0xFFFF;
    }
    CurrentZone = 3;
    CurrentRemapTable = RasterZoneTables[3];
    PolygonRoutine = Bytes() == 1 ? DrawPolygon8Queued : Bytes() == 2 ? DrawPolygon16Queued : DrawPolygon32Queued;

    TestPolygon t0(&Texture(TEX_GOURAUD), 255);
    t0.Vertex(-5, -4, 0, 0, 20).Vertex(29, 2, 0, 0, 250).Vertex(28, 29, 0, 0, 120).Vertex(2, 28, 0, 0, 200);
    t0.Depth(9000).Draw();
    Quad(Texture(TEX_MAP1), 1, 0, 2, 255, FULL, LEVEL, 9000);
    Quad(Texture(TEX_FLAT, 120), 2, 0, 4, 255, FULL, LEVEL, 9000);
    Quad(Texture(TEX_MAP2), 2, 0, 1, 255, FULL, LEVEL, 9000);
    Quad(Texture(TEX_MAP1I), 3, 0, 2, 255, RAMP, LEVEL, 9000);

    TestPolygon t4(&Texture(TEX_MAPFLOOR));
    t4.Vertex(2, 34, 0, 0, 255, 900).Vertex(26, 34, 1, 0, 255, 900).Vertex(30, 62, 1, 1, 255, 60).Vertex(-6, 62, 0, 1, 255, 60);
    t4.Depth(7000).Draw();
    Quad(Texture(TEX_FLAT, 33), 1, 1, 3, 255, FULL, LEVEL, 7000);
    TestTexture &shiny = Texture(TEX_SHINY);
    shiny->Filter[0] = 255;
    Quad(shiny, 2, 1, 2, 255, RAMP, LEVEL, 7000, 0, 200);
    TestPolygon t7(&Texture(TEX_MAPP));
    t7.Vertex(99, 34, 0, 0, 255, 50).Vertex(131, 34, 1, 0, 255, 1500).Vertex(131, 62, 1, 1, 255, 1500).Vertex(99, 62, 0, 1, 255, 50);
    t7.Depth(7000).Draw();

    TestPolygon t8(&Texture(TEX_MAP1, 100));
    t8.Vertex(-4, 66, 0, 0).Vertex(29, 66, 1, 0).Vertex(29, 99, 1, 1).Vertex(-4, 99, 0, 1);
    t8.Depth(5000).Draw();
    Quad(Texture(TEX_GOURAUD), 1, 2, 2, 255, RAMP, LEVEL, 5000);
    Quad(Texture(TEX_FLAT, 120), 2, 2, 4, 255, FULL, LEVEL, 5000);
    Quad(Texture(TEX_MAP2), 2, 2, 2, 255, FULL, LEVEL, 5000);
    TestPolygon t11(&Texture(TEX_MAP1I), 255);
    t11.Vertex(98, 66, 0, 0, 60).Vertex(132, 67, 1, 0, 250).Vertex(131, 99, 1, 1, 200).Vertex(99, 98, 0, 1, 100);
    t11.Depth(500).Draw();
    EXPECT_EQ(PolygonRoutine, PlainRoutine(Bytes()));

    for (u16 z = 0; z < DEPTH_ZONES; ++z) RasterZoneMaps[z] = nullptr, RasterZoneTables[z] = nullptr;
    CurrentZone = -1;
    EXPECT_TRUE(surface->GuardsIntact());
    EXPECT_TRUE(MatchesGolden(surface->Rgb(), "zone_card_" + std::to_string(Bytes() * 8) + "bit"));
}

INSTANTIATE_TEST_SUITE_P(Depths, Golden, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

} // namespace
