// Golden pictures of the method converters, one card per converter and
// pixel size (the atlas cell, the ramp and the edge table at one byte only),
// and the check that the wide sizes show the one-byte picture through the
// palette. Every card is 64 x 48, four cells of 32 x 24, inside a port from
// (3, 2) to (60, 45) that cuts the outer cells; outside the port is colour
// 250 (yellow-green), the port's background colour 0 (blue) unless a card
// says otherwise.
#include <functional>
#include "engine/render3d/edge_table.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/method_convert.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

constexpr i32 W = 64, H = 48;
constexpr u8 FRAME = 250;

u32 Rgb32(u32 i) {
    return (u32)TestRed(i) << 16 | (u32)TestGreen(i) << 8 | TestBlue(i);
}
// Colour i as the method converters and the 2D blits draw it at two bytes:
// through the colour tables at full intensity.
u32 Table16(u32 i) {
    return ColourTableRed[TestRed(i) >> 3][255] | ColourTableGreen[TestGreen(i) >> 2][255] |
           ColourTableBlue[TestBlue(i) >> 3][255];
}

// 64 x 64: checkerboard of 8 x 8 squares in 40 (blue-violet) and 160
// (green), a one-texel border in 230 (bright green), a disc of radius 10 at
// the centre in 0 (the key), and the top left 16 x 16 in 200 (olive) so that
// mirrored and turned pictures show which way round they are.
u32 CardTexel(i32 x, i32 y) {
    if (x == 0 || y == 0 || x == 63 || y == 63) return 230;
    if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 100) return 0;
    if (x < 16 && y < 16) return 200;
    return ((x / 8 + y / 8) % 2) ? 40 : 160;
}

// 16 x 16 atlas of four quadrants of 8 x 8: top left 40, top right 160,
// bottom left 200, bottom right 120 (slate), each a checker of 2 x 2 texels
// with its colour + 6, and its top left texel 230.
u32 AtlasTexel(i32 x, i32 y) {
    static const u32 quadrant[2][2] = {{40, 160}, {200, 120}};
    if (x % 8 == 0 && y % 8 == 0) return 230;
    return quadrant[y / 8][x / 8] + ((x / 2 + y / 2) % 2 ? 6 : 0);
}

// What a card draws with: the surface, the pixel size, textures of the test
// palette, and the pixel of a colour.
struct Painter {
    u32 bytes;
    u16 palette;
    Surface *surface;
    std::vector<std::unique_ptr<TestTexture>> textures;

    TestTexture &Texture(u16 type, i32 width, i32 height, std::function<u32(i32, i32)> texel,
                         u8 colour = 100) {
        textures.push_back(std::make_unique<TestTexture>(type, width, height, 1, palette));
        textures.back()->FillWith(texel);
        textures.back()->SetColour(colour);
        return *textures.back();
    }
    u32 Pixel(u32 i) const { return bytes == 1 ? i : bytes == 2 ? Table16(i) : Rgb32(i); }
    void Quad(TestTexture &t, float x0, float y0, float x1, float y1, u16 flags = 0, u8 tag = 0) {
        TestPolygon p(&t, 255, flags);
        p.Vertex(x0, y0, 0, 0)
            .Vertex(x1, y0, 1, 0)
            .Vertex(x1, y1, 1, 1)
            .Vertex(x0, y1, 0, 1)
            .Tag(tag);
        p.Draw();
    }
    // Blocks of 8 x 6 pixels in seven colours 16, 48, .. 208 running in
    // diagonals, as a picture for the filters to change.
    void Blocks() {
        surface->FillWith([this](i32 x, i32 y) {
            return Pixel(surface->InPort(x, y) ? 16 + 32 * (u32)((x / 8 + y / 6) % 7) : FRAME);
        });
    }
};

// ---- The cards ----

// Cell: the atlas on four quads, each showing one cell of it. Top left, cut
// at the left and top: cell 0x25 (half size, row 1, column 1), the slate
// and mauve quadrant (its bright green corner texel lies in the part the
// port cuts off). Top right, cut at the top and right: 0x01, the blue-violet
// and purple quadrant. Bottom left, cut at the left and bottom: 0x46
// (quarter size, row 1, column 2), the green quadrant's lower left 4 x 4
// texels, a 2 x 2 checker of green and khaki. Bottom right, cut at the right
// and bottom: 0xFC, a cell past the grid of one, all the atlas's last texel
// (slate).
void CellCard(Painter &p) {
    TestTexture &atlas = p.Texture(TEX_MAP1, 16, 16, AtlasTexel);
    p.Quad(atlas, -4, -3, 30, 22, 0, 0x25);
    p.Quad(atlas, 34, -2, 66, 22, 0, 0x01);
    p.Quad(atlas, -3, 26, 30, 50, 0, 0x46);
    p.Quad(atlas, 34, 26, 67, 51, 0, 0xFC);
}

// Sprite: the card texture scaled. Top left, cut at the left and top, over a
// slate (120) rectangle: the disc shows the slate, corners given from the
// bottom right. Top right: mirrored (flag 0x40), the olive block at the top
// right. Bottom left: shrunk to 16 x 12. Bottom right: cut at the right and
// bottom, corners given the other way round.
void SpriteCard(Painter &p) {
    TestTexture &flat = p.Texture(
        TEX_FLAT, 4, 4, [](i32, i32) { return 0u; }, 120);
    TestTexture &sprite = p.Texture(TEX_MAP2, 64, 64, CardTexel);
    p.Quad(flat, 0, 0, 26, 20);
    TestPolygon a(&sprite, 255, PLF_SCREEN_FACING);
    a.Vertex(28, 22).Vertex(-6, 22).Vertex(-6, -5).Vertex(28, -5);
    a.Draw();
    p.Quad(sprite, 34, 2, 62, 22, PLF_SCREEN_FACING | 0x40);
    p.Quad(sprite, 8, 28, 24, 40, PLF_SCREEN_FACING);
    TestPolygon d(&sprite, 255, PLF_SCREEN_FACING);
    d.Vertex(36, 26).Vertex(36, 54).Vertex(70, 54).Vertex(70, 26);
    d.Draw();
}

// Tiled rectangle: bricks 8 x 6 (slate with bright green mortar), texture
// colour 190 (green), drawn bottom first since each fills the port rows above
// it. A rectangle (30, 36)-(45, 52), cut at the bottom: its fill, 15 wide
// from the port's left edge, down to row 35. (10, 14)-(27, 26): its fill 17
// wide over rows 2 to 13. (36, 14)-(55, 30) with offsets 65535 and 65534 (3
// and 2 in the texture): its fill 19 wide. Last a strip from (-5, -3) to
// (70, 7), offsets 3 and 1, from above the port and cut at both sides with
// its bricks in place, no fill.
void TiledCard(Painter &p) {
    auto brick = [](i32 x, i32 y) {
        bool mortar = y % 3 == 0 || x % 8 == (y < 3 ? 0 : 4);
        return mortar ? 230u : 120u;
    };
    TestTexture &t = p.Texture(TEX_MAP3, 8, 6, brick, 190);
    auto rect = [&](i32 x0, i32 y0, i32 x2, i32 y2, u16 ox, u16 oy) {
        TestPolygon r(&t);
        r.Vertex((float)x0, (float)y0)
            .Vertex((float)x2, (float)y0)
            .Vertex((float)x2, (float)y2)
            .Vertex((float)x0, (float)y2);
        r.Extras(ox, oy).Draw();
    };
    rect(30, 36, 45, 52, 0, 0);
    rect(10, 14, 27, 26, 0, 0);
    rect(36, 14, 55, 30, 65535, 65534);
    rect(-5, -3, 70, 7, 3, 1);
}

// Filter over the blocks: top left level -10 (one byte: table 5, each
// colour + 40; two bytes: halved; four: each field - 42), cut at the left and
// top; top right, tilted, level 0 (+120; halved; - 32); bottom left, a
// triangle at level 16 (+248; halved; - 16); bottom right level 100, which
// acts as 16.
void FilterCard(Painter &p) {
    p.Blocks();
    TestTexture &a = p.Texture(TEX_FILTER, 4, 4, [](i32, i32) { return 0u; });
    TestTexture &b = p.Texture(TEX_FILTER, 4, 4, [](i32, i32) { return 0u; });
    TestTexture &c = p.Texture(TEX_FILTER, 4, 4, [](i32, i32) { return 0u; });
    TestTexture &d = p.Texture(TEX_FILTER, 4, 4, [](i32, i32) { return 0u; });
    a->Filter[0] = (u8)-10, b->Filter[0] = 0, c->Filter[0] = 16, d->Filter[0] = 100;
    p.Quad(a, -5, -4, 29, 21);
    TestPolygon q(&b);
    q.Vertex(36, -3).Vertex(68, 4).Vertex(62, 22).Vertex(34, 16);
    q.Draw();
    TestPolygon t(&c);
    t.Vertex(-4, 26).Vertex(30, 30).Vertex(10, 52);
    t.Draw();
    p.Quad(d, 36, 27, 66, 50);
}

// Ramp over the blocks: a quad cut at the left and top, a tilted quad and a
// triangle cut at the bottom, all colour 32 (dark green), single columns
// left.
void FuncCard(Painter &p) {
    p.Blocks();
    TestTexture &t = p.Texture(TEX_FUNC, 4, 4, [](i32, i32) { return 0u; });
    TestPolygon a(&t);
    a.Vertex(-5, -4, 0, 0, 20)
        .Vertex(29, -2, 0, 0, 250)
        .Vertex(27, 21, 0, 0, 120)
        .Vertex(-3, 20, 0, 0, 0);
    a.Draw();
    TestPolygon b(&t);
    b.Vertex(40, 3, 0, 0, 100).Vertex(66, 10, 0, 0, 200).Vertex(50, 22).Vertex(35, 18);
    b.Draw();
    TestPolygon c(&t);
    c.Vertex(10, 26).Vertex(58, 30).Vertex(30, 52);
    c.Draw();
}

// Column polygons of the card texture: top left TEX_MAPV, tilted, cut at the
// left and top; top right TEX_MAPVT over a slate (120) rectangle (the disc
// slate); bottom left TEX_MAPV turned a quarter (texel (0, 0) at its top
// right, so the olive block is there); bottom right TEX_MAPVT cut at the
// right and bottom. Each leaves its rightmost vertex column undrawn.
void ColumnCard(Painter &p) {
    TestTexture &plain = p.Texture(TEX_MAPV, 64, 64, CardTexel);
    TestTexture &keyed = p.Texture(TEX_MAPVT, 64, 64, CardTexel);
    TestTexture &flat = p.Texture(
        TEX_FLAT, 4, 4, [](i32, i32) { return 0u; }, 120);
    TestPolygon a(&plain);
    a.Vertex(-5, -3, 0, 0).Vertex(28, 1, 1, 0).Vertex(26, 22, 1, 1).Vertex(-2, 20, 0, 1);
    a.Draw();
    p.Quad(flat, 38, 5, 58, 19);
    p.Quad(keyed, 35, 2, 62, 22);
    TestPolygon c(&plain);
    c.Vertex(4, 26, 0, 1).Vertex(29, 26, 0, 0).Vertex(29, 46, 1, 0).Vertex(4, 46, 1, 1);
    c.Draw();
    p.Quad(keyed, 36, 27, 70, 53);
}

// Horizon bands over tables that lift the middle columns by up to 6 rows and
// step 1.0 texel per row at the middle down to 0.62 at the edges. The band
// texture, 16 x 8: rows 0-1 bright green, 2-3 green, 4-5 slate, 6-7
// blue-violet, every fourth column olive; colour 180 above it. Top left:
// detail 0, from above the port to row 20, cut at the left and top. Top
// right: detail 1, leaning 6 rows down to the right. Bottom left: detail 2,
// its base below the port's bottom. Bottom right: the four-column loop (flag
// 0x400), texture rows two screen rows high, 4-column steps.
void BandCard(Painter &p) {
    static u32 upper[HORIZON_TABLE_BYTES / 4], lower[HORIZON_TABLE_BYTES / 4];
    for (i32 i = 0; i < (i32)(HORIZON_TABLE_BYTES / 4); ++i) {
        i32 d = i - 28;
        upper[i] = (u32)(65536 - 450 * (d < 0 ? -d : d));
        i32 lift = 6 - d * d / 120;
        lower[i] = (u32)(lift > 0 ? lift : 0);
    }
    RasterHorizon1 = upper;
    RasterHorizon2 = lower;
    TestTexture &t = p.Texture(
        TEX_MAP4, 16, 8,
        [](i32 x, i32 y) {
            if (x % 4 == 0) return 200u;
            static const u32 rows[4] = {230, 160, 120, 40};
            return rows[y / 2];
        },
        180);
    auto band = [&](u32 mode, bool four, i32 x0, i32 y0, i32 x2, i32 y2, i32 y3, u16 offset) {
        RasterHorizonMode = mode;
        RasterViewFlag10 = four ? 1 : 0;
        TestPolygon b(&t);
        b.Vertex((float)x0, (float)y0)
            .Vertex((float)x2, (float)y0)
            .Vertex((float)x2, (float)y2)
            .Vertex((float)x0, (float)y3);
        b.Extras(offset, 0).Draw();
    };
    band(0, false, -3, -4, 30, 20, 20, 0);
    band(1, false, 34, 2, 66, 17, 23, 2);
    band(2, false, -2, 24, 30, 47, 47, 0);
    band(0, true, 34, 24, 63, 42, 42, 0);
    RasterHorizon1 = RasterHorizon2 = nullptr;
    RasterHorizonMode = 0;
    RasterViewFlag10 = 0;
}

// Lines: two port lines in colour index 230, one cut at the left: bright
// green at one byte; at two and four bytes the 2D layer makes the index a
// pixel through the engine's own planar palette (pink, and near black). Then
// textured lines of an 8 x 8 texture whose rows run 40, 160, 200, 120
// (two rows each, blue-violet, green, olive, slate) with column 3
// transparent: from (5, 28) to (58, 34) growing from 2 to 10 pixels thick,
// the texture's rows along it from the left, the transparent column a gap
// along its thick end; a tall one 6 thick from (50, 5) down to (45, 40), its
// rows from the top, the gap a column; and one 4 thick from (-10, 44) to
// (70, 40), cut at both sides and the bottom.
void LineCard(Painter &p) {
    TestTexture &plain = p.Texture(
        TEX_MAP1, 4, 4, [](i32, i32) { return 1u; }, 230);
    TestTexture &textured = p.Texture(TEX_MAP1, 8, 8, [](i32 x, i32 y) {
        static const u32 rows[4] = {40, 160, 200, 120};
        return x == 3 ? 0u : rows[y / 2];
    });
    TestPolygon a(&plain);
    a.Vertex(-5, 3).Vertex(40, 20);
    a.Draw();
    TestPolygon b(&plain);
    b.Vertex(60, 2).Vertex(20, 44);
    b.Draw();
    auto line = [&](float x0, float y0, u16 w0, float x1, float y1, u16 w1) {
        TestPolygon l(&textured, 255, 0x20);
        l.Vertex(x0, y0).Vertex(x1, y1).Extras(w0, w1);
        l.Draw();
    };
    line(5, 28, 2, 58, 34, 10);
    line(50, 5, 6, 45, 40, 6);
    line(-10, 44, 4, 70, 40, 4);
}

// Translucent textures over the port in colour 16 (purple). Their 16 x 16
// texture runs texels 0, 2, .. 28 across, with a checker of 4 x 4 texels of
// 0 (which leaves the pixel) and the last two rows texel 40. One byte: the
// palette's table t, here colour 16 + 8t, a ramp from purple to green; the
// rows of 40 left (past the 32 tables). Two bytes: t added to each field
// (twice to green), four bytes: t added to each component, lighter to the
// right, the rows of 40 lightened most. Top left, cut at the left and top:
// the light. Top right: blended (one byte: the test blend table, (pixel +
// 8t) / 2, a darker ramp; wider sizes: an even mix with the texel's colour).
// Bottom left: a sprite of the light (flag 0x04), one byte through the
// palette's tables (texel 40 counting as table 31). Bottom right, cut at the
// right and bottom: the blended sprite.
void MapFilterCard(Painter &p, Palette &palette) {
    static u8 blend[65536];
    for (u32 t = 0; t < 256; ++t)
        for (u32 c = 0; c < 256; ++c) blend[t * 256 + c] = (u8)((c + 8 * t) / 2);
    palette.Blend = blend;
    p.surface->FillWith(
        [&p](i32 x, i32 y) { return p.Pixel(p.surface->InPort(x, y) ? 16 : FRAME); });
    auto texel = [](i32 x, i32 y) {
        if (y >= 14) return 40u;
        if ((x / 4 + y / 4) % 2) return 0u;
        return (u32)(x < 14 ? 2 * x : 28);
    };
    TestTexture &light = p.Texture(TEX_MAPFILTER, 16, 16, texel);
    TestTexture &blended = p.Texture(TEX_MAPFILTER, 16, 16, texel);
    blended->Flags = 0x10;
    p.Quad(light, -5, -4, 29, 21);
    p.Quad(blended, 35, 2, 61, 21);
    p.Quad(light, 6, 27, 26, 43, PLF_SCREEN_FACING);
    p.Quad(blended, 38, 28, 70, 54, PLF_SCREEN_FACING);
    palette.Blend = nullptr;
}

// Walls of the card texture: top, across the whole card and cut at the
// left, top and right, near (depth 40) at the left and far (600) at the
// right: the first squares some 27 columns wide, narrowing to the right, the
// olive block reaching to column 57, the disc beyond the port. Bottom,
// TEX_MAPWALLT over a slate (120) rectangle, far at the left (900) and near
// at the right (60), cut at the bottom: the disc small and slate near the
// left, the right border six columns wide. Neither draws its rightmost
// vertex column.
void WallCard(Painter &p) {
    TestTexture &wall = p.Texture(TEX_MAPWALL, 64, 64, CardTexel);
    TestTexture &keyed = p.Texture(TEX_MAPWALLT, 64, 64, CardTexel);
    TestTexture &flat = p.Texture(
        TEX_FLAT, 4, 4, [](i32, i32) { return 0u; }, 120);
    TestPolygon a(&wall);
    a.Vertex(-6, -4, 0, 0, 255, 40)
        .Vertex(70, 4, 1, 0, 255, 600)
        .Vertex(70, 18, 1, 1, 255, 600)
        .Vertex(-6, 22, 0, 1, 255, 40);
    a.Draw();
    p.Quad(flat, 6, 28, 56, 44);
    TestPolygon b(&keyed);
    b.Vertex(4, 30, 0, 0, 255, 900)
        .Vertex(58, 25, 1, 0, 255, 60)
        .Vertex(58, 52, 1, 1, 255, 60)
        .Vertex(4, 47, 0, 1, 255, 900);
    b.Draw();
}

// Edge table: two circles, radius 12 about (8, 8) cut at the left and top,
// radius 9 about (46, 12); a triangle of three table lines (30, 26), (58,
// 44), (12, 47) cut at the bottom; all colour 0x87 (135, salmon). Beside
// them: ellipse points (48 ± 14, 34 ± 5) filled as rows 29 and 39 from
// column 34 to the port's right edge; a keyed strip of the source 5, 0, 7, 9
// 16 pixels along row 22 from column 36 (four pixels of 5, four left, eight
// of 7 and 9) and one down column 62 from row 20 (outside the port: not
// drawn); three plotted pixels in colour 32 (magenta) at port points (0,
// 0), (10, 20) and (56, 43): window (3, 2), (13, 22) and the port's bottom
// right corner.
void EdgeTableCard(Painter &p) {
    FillTwoCircles8(8, 8, 12, 46, 12, 9);
    ResetEdgeTable(EdgeLeft);
    EdgeTableLine(30, 26, 58, 44);
    EdgeTableLine(58, 44, 12, 47);
    EdgeTableLine(12, 47, 30, 26);
    FillEdgeTable8();
    ResetEdgeTable(EdgeLeft);
    EdgeTableEllipsePoints(48, 34, 14, 5);
    FillEdgeTable8();
    const u8 source[4] = {5, 0, 7, 9};
    KeyedStripH8(p.surface->Row(22), 36, source, 16, 4);
    KeyedStripV8(p.surface->Origin(), 62, 20, source, 16, 4);
    PlotPortPixel8(0, 0, 32);
    PlotPortPixel8(10, 20, 32);
    PlotPortPixel8(56, 43, 32);
}

struct Card {
    const char *name;
    bool oneByteOnly;
    void (*draw)(Painter &, Palette &);
};

const Card CARDS[] = {
    {"cell", true, [](Painter &p, Palette &) { CellCard(p); }},
    {"sprite", false, [](Painter &p, Palette &) { SpriteCard(p); }},
    {"tiled_rect", false, [](Painter &p, Palette &) { TiledCard(p); }},
    {"filter", false, [](Painter &p, Palette &) { FilterCard(p); }},
    {"func", true, [](Painter &p, Palette &) { FuncCard(p); }},
    {"column", false, [](Painter &p, Palette &) { ColumnCard(p); }},
    {"band", false, [](Painter &p, Palette &) { BandCard(p); }},
    {"line", false, [](Painter &p, Palette &) { LineCard(p); }},
    {"map_filter", false, MapFilterCard},
    {"wall", false, [](Painter &p, Palette &) { WallCard(p); }},
    {"edge_table", true, [](Painter &p, Palette &) { EdgeTableCard(p); }},
};

// A card drawn on a fresh guarded surface at the fixture's size.
std::unique_ptr<Surface> DrawCard(const Card &card, u32 bytes, u16 palette, Palette &record) {
    auto s = std::make_unique<Surface>(W, H, bytes);
    s->SetPort(3, 2, 60, 45);
    Painter p{bytes, palette, s.get(), {}};
    s->FillWith([&](i32 x, i32 y) { return p.Pixel(s->InPort(x, y) ? 0 : FRAME); });
    card.draw(p, record);
    return s;
}

class MethodGolden : public PolygonTest {};

TEST_P(MethodGolden, EveryConverterMatchesItsPicture) {
    for (const Card &card : CARDS) {
        if (card.oneByteOnly && Bytes() != 1) continue;
        SCOPED_TRACE(card.name);
        auto s = DrawCard(card, Bytes(), palette, paletteRecord);
        EXPECT_TRUE(s->GuardsIntact());
        EXPECT_TRUE(MatchesGolden(s->Rgb(), std::string("method_") + card.name + "_" +
                                                std::to_string(Bytes() * 8) + "bit"));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, MethodGolden, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

// The cards whose converters only copy texels: at four bytes the one-byte
// picture through the palette, at two bytes its colours through the colour
// tables at full intensity, except the slate TEX_FLAT rectangles under the
// keyed cards, which pack their colour 5-6-5 at two bytes. Each size draws in
// a system opened for it.
class MethodCrossDepth : public QenTest {
  protected:
    std::vector<u32> Draw(const Card &card, u32 bytes) {
        Raster = RasterState{};
        auto shiny = MakeShinyTable();
        Palette record;
        u16 palette = LoadPolygonState(bytes, record, shiny->data());
        auto s = DrawCard(card, bytes, palette, record);
        EXPECT_TRUE(s->GuardsIntact());
        std::vector<u32> pixels;
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) pixels.push_back(s->Get(x, y));
        ClearPolygonState();
        return pixels;
    }
};

TEST_F(MethodCrossDepth, WideSizesShowTheOneBytePictureThroughThePalette) {
    const std::pair<const char *, bool> names[] = {
        {"sprite", true}, {"tiled_rect", false}, {"column", true}, {"band", false}, {"wall", true}};
    for (auto [name, flat] : names) {
        SCOPED_TRACE(name);
        const Card *card = nullptr;
        for (const Card &c : CARDS)
            if (std::string(c.name) == name) card = &c;
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(OpenQuietSystem(0x10), 0);
        std::vector<u32> p8 = Draw(*card, 1), p32 = Draw(*card, 4);
        CloseSystem();
        ASSERT_EQ(OpenQuietSystem(0x18), 0);
        std::vector<u32> p16 = Draw(*card, 2);
        i32 drawn = 0, differ16 = 0, differ32 = 0;
        for (size_t k = 0; k < p8.size(); ++k) {
            drawn += p8[k] != 0 && p8[k] != FRAME;
            differ32 += p32[k] != Rgb32(p8[k]);
            u32 i = p8[k];
            u32 packed =
                (u32)(TestRed(i) >> 3) << 11 | (u32)(TestGreen(i) >> 2) << 5 | TestBlue(i) >> 3;
            differ16 += p16[k] != (flat && i == 120 ? packed : Table16(i));
        }
        CloseSystem();
        EXPECT_EQ(differ32, 0);
        EXPECT_EQ(differ16, 0);
        EXPECT_GT(drawn, 1000);
    }
}

} // namespace
