// The method converters through the dispatch at 1, 2 and 4 bytes per pixel,
// on guarded 32 x 24 targets with textures in blocks of exactly their size:
// atlas cells, sprites, tiled rectangles, filters, the ramp, column polygons,
// walls, translucent textures and lines, their zone forms, and the smallest
// case of each fault they mend.
#include <array>
#include <functional>
#include <map>
#include <set>
#include "engine/render3d/method_convert.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

constexpr i32 W = 32, H = 24;

std::vector<std::string> MaskOf(const Surface &s, u32 background) {
    std::vector<std::string> rows;
    for (i32 y = 0; y < s.Height(); ++y) {
        std::string row;
        for (i32 x = 0; x < s.Width(); ++x) row += s.Get(x, y) != background ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::string Show(const std::vector<std::string> &rows) {
    std::string s = "\n";
    for (const std::string &r : rows) s += r + "\n";
    return s;
}

i32 Drawn(const Surface &s, u32 background) {
    i32 n = 0;
    for (i32 y = 0; y < s.Height(); ++y)
        for (i32 x = 0; x < s.Width(); ++x) n += s.Get(x, y) != background;
    return n;
}

u32 Rgb32(u32 i) {
    return (u32)TestRed(i) << 16 | (u32)TestGreen(i) << 8 | TestBlue(i);
}

// Test palette colour i as these converters draw a texel at each size: the
// index at one byte; at two bytes through the colour tables at full
// intensity, as the 2D blits do; 0x00RRGGBB at four.
u32 TexelPixel(u32 bytes, u32 i) {
    i &= 255;
    if (bytes == 1) return i;
    if (bytes == 2)
        return ColourTableRed[TestRed(i) >> 3][255] | ColourTableGreen[TestGreen(i) >> 2][255] |
               ColourTableBlue[TestBlue(i) >> 3][255];
    return Rgb32(i);
}

class Method : public PolygonTest {
  protected:
    // Texel i of the test palette as a pixel of this size.
    u32 Pixel(u32 i) const { return TexelPixel(Bytes(), i); }
    std::unique_ptr<TestTexture> Texture(u16 type, i32 width, i32 height,
                                         std::function<u32(i32, i32)> texel) {
        auto t = MakeTexture(type, width, height);
        t->FillWith(texel);
        return t;
    }
};

// Cases of one byte per pixel only.
class Method8 : public Method {};

// ---- Atlas cells ----

// An 8 x 8 texture whose texel (x, y) is 1 + x + 8y, on a 16 x 16 quad whose
// coordinates span it: the cell byte picks which texels show. At two and four
// bytes a cell draws nothing.
TEST_P(Method, CellByteShowsItsCell) {
    struct Case {
        u8 cell;
        i32 x0, y0, x1, y1; // the texels the cell covers
    } cases[] = {
        {0x25, 4, 4, 7, 7},        // s 1, row 1, column 1: the lower right quarter
        {0x01, 0, 0, 3, 3},        // s 1, row 0, column 0
        {0x46, 4, 2, 5, 3},        // s 2, row 1, column 2: a sixteenth
        {0x00 | 0x20, 0, 0, 7, 7}, // s 0, column 1: past the grid of one, cut to the last texel...
    };
    auto texture = Texture(TEX_MAP1, 8, 8, [](i32 x, i32 y) { return (u32)(1 + x + 8 * y); });
    for (const Case &c : cases) {
        SCOPED_TRACE("cell " + std::to_string(c.cell));
        Surface s(W, H, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(4, 4, 0, 0)
            .Vertex(20, 4, 1, 0)
            .Vertex(20, 20, 1, 1)
            .Vertex(4, 20, 0, 1)
            .Tag(c.cell);
        p.Draw();
        std::set<u32> shown, expected;
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x)
                if (s.Get(x, y)) shown.insert(s.Get(x, y));
        if (Bytes() == 1) {
            if (c.cell == 0x20) {
                // ...so the column past the grid shows only the last column's
                // texels, whatever rows the cell's v spans.
                for (i32 y = 0; y < 8; ++y) expected.insert((u32)(1 + 7 + 8 * y));
            } else {
                for (i32 y = c.y0; y <= c.y1; ++y)
                    for (i32 x = c.x0; x <= c.x1; ++x) expected.insert((u32)(1 + x + 8 * y));
            }
        }
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(s.GuardsIntact());
        // The node's coordinates are only read.
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(p.NodeCoords()[k].U, p.Coords()[k].U);
            EXPECT_EQ(p.NodeCoords()[k].V, p.Coords()[k].V);
        }
    }
}

// The smallest fault case: a cell byte naming row 7 and column 7 of a grid
// of one cell reads the texture's last texel, not past the block.
TEST_P(Method, ACellPastTheGridReadsTheLastTexel) {
    auto texture = Texture(TEX_MAP1, 4, 4, [](i32 x, i32 y) { return (u32)(1 + x + 4 * y); });
    Surface s(W, H, Bytes());
    TestPolygon p(texture.get());
    p.Vertex(2, 2, 0, 0).Vertex(10, 2, 1, 0).Vertex(10, 10, 1, 1).Vertex(2, 10, 0, 1).Tag(0xFC);
    p.Draw();
    for (i32 y = 2; y < 10; ++y)
        for (i32 x = 2; x <= 10; ++x)
            EXPECT_EQ(s.Get(x, y), Bytes() == 1 ? 16u : 0u) << x << "," << y;
    EXPECT_TRUE(s.GuardsIntact());
}

// Vertices past the fourth take texel (0, 0), whatever the node holds: the
// fifth vertex of this pentagon asks for texel (7, 7) but its row starts at
// texel (0, 0).
TEST_P(Method8, CellVerticesPastTheFourthTakeTexelZero) {
    auto texture = Texture(TEX_MAP1, 8, 8, [](i32 x, i32 y) { return (u32)(1 + x + 8 * y); });
    Surface s(W, H, 1);
    TestPolygon p(texture.get());
    p.Vertex(10, 4, 0, 0)
        .Vertex(26, 4, 1, 0)
        .Vertex(26, 20, 1, 1)
        .Vertex(10, 20, 0, 1)
        .Vertex(2, 12, 1, 1);
    p.Tag(0x25).Draw();
    EXPECT_EQ(s.Get(2, 12), 1u);
    EXPECT_EQ(s.Get(20, 16), 1u + 6 + 8 * 6);
}

// ---- Sprites ----

// A 4 x 4 texture with texel (1, 1) the key, over an 8 x 8 rectangle from
// (6, 5): each texel covers 2 x 2 pixels, whichever corner the node starts
// at and whichever way round it runs.
TEST_P(Method, SpritesDrawFromTheCornerWithTheLeastSum) {
    auto texel = [](i32 x, i32 y) { return x == 1 && y == 1 ? 0u : (u32)(10 + x + 4 * y); };
    auto texture = Texture(TEX_MAP2, 4, 4, texel);
    const std::array<float, 2> corners[4] = {{6, 5}, {14, 5}, {14, 13}, {6, 13}};
    const u32 background = Pixel(200);
    for (u16 flags : {(u16)PLF_SCREEN_FACING, (u16)(PLF_SCREEN_FACING | 0x40)}) {
        for (i32 first = 0; first < 4; ++first)
            for (i32 way : {1, 3}) {
                SCOPED_TRACE("flags " + std::to_string(flags) + " first " + std::to_string(first) +
                             " way " + std::to_string(way));
                Surface s(W, H, Bytes());
                s.Clear(background);
                // Another palette selected before: the sprite selects its own.
                SetCurrentBitmapPalette(0xFFFF);
                TestPolygon p(texture.get(), 255, flags);
                for (i32 k = 0; k < 4; ++k) {
                    const auto &c = corners[(first + way * k) % 4];
                    p.Vertex(c[0], c[1]);
                }
                p.Draw();
                for (i32 y = 0; y < H; ++y)
                    for (i32 x = 0; x < W; ++x) {
                        u32 expected = background;
                        if (x >= 6 && x < 14 && y >= 5 && y < 13) {
                            i32 tx = (x - 6) / 2, ty = (y - 5) / 2;
                            if (flags & 0x40) tx = 3 - tx;
                            if (u32 t = texel(tx, ty)) expected = Pixel(t);
                        }
                        ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
                    }
            }
    }
}

TEST_P(Method, SpritesOfOtherThanFourVerticesDrawNothing) {
    auto texture = Texture(TEX_MAP2, 4, 4, [](i32, i32) { return 9u; });
    for (u16 type : {TEX_MAP2, TEX_MAPFILTER})
        for (i32 count : {3, 5}) {
            texture->record.Type = type;
            Surface s(W, H, Bytes());
            TestPolygon p(texture.get(), 255, PLF_SCREEN_FACING);
            const float xy[5][2] = {{6, 5}, {14, 5}, {14, 13}, {6, 13}, {4, 9}};
            for (i32 k = 0; k < count; ++k) p.Vertex(xy[k][0], xy[k][1]);
            p.Draw();
            EXPECT_EQ(Drawn(s, 0), 0) << "type " << type << ", " << count << " vertices";
        }
}

// ---- Tiled rectangles ----

// Port (2, 1)-(29, 21); a 4 x 3 texture whose texel (x, y) is 20 + x + 4y,
// colour 77. Each case gives the rectangle's corners and the offsets.
TEST_P(Method, TiledRectanglesFillAboveThenTileFromTheirOffsets) {
    struct Case {
        const char *name;
        i32 x0, y0, x2, y2;
        u16 offsetX, offsetY;
    } cases[] = {
        {"inside the port, below its top", 6, 5, 13, 9, 5, 4},
        {"across both sides, offsets near 65535", -3, 3, 40, 6, 65535, 65534},
        {"from above the port's top", 6, -4, 13, 3, 1, 2},
        {"at the port's top", 6, 1, 9, 2, 0, 0},
        {"past the port's bottom", 20, 18, 25, 30, 3, 0},
    };
    auto texel = [](i32 x, i32 y) { return (u32)(20 + x + 4 * y); };
    auto texture = Texture(TEX_MAP3, 4, 3, texel);
    texture->SetColour(77);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(W, H, Bytes());
        s.SetPort(2, 1, 29, 21);
        TestPolygon p(texture.get());
        p.Vertex((float)c.x0, (float)c.y0).Vertex((float)c.x2, (float)c.y0);
        p.Vertex((float)c.x2, (float)c.y2)
            .Vertex((float)c.x0, (float)c.y2)
            .Extras(c.offsetX, c.offsetY);
        p.Draw();
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) {
                u32 expected = 0;
                if (s.InPort(x, y)) {
                    if (y < c.y0 && x >= 2 && x < 2 + (c.x2 - c.x0))
                        expected = Pixel(77);
                    else if (y >= c.y0 && y <= c.y2 && x >= c.x0 && x <= c.x2)
                        expected = Pixel(
                            texel((c.offsetX % 4 + x - c.x0) % 4, (c.offsetY % 3 + y - c.y0) % 3));
                }
                ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
            }
        EXPECT_TRUE(s.GuardsIntact());
    }
}

// ---- Filters and the ramp ----

// A filter quad over a pattern: each size's rule applied to the pixels under
// the flat quad's footprint, the rest left.
TEST_P(Method, FiltersChangeWhatLiesBeneathByTheirLevel) {
    auto texture = Texture(TEX_FILTER, 4, 4, [](i32, i32) { return 0u; });
    auto flat = Texture(TEX_FLAT, 4, 4, [](i32, i32) { return 0u; });
    auto quad = [](TestPolygon &p) { p.Vertex(4, 3).Vertex(20, 4).Vertex(22, 15).Vertex(3, 14); };
    Surface footprint(W, H, Bytes());
    TestPolygon f(flat.get());
    quad(f);
    f.Draw();
    auto pattern = [this](i32 x, i32 y) { return Pixel((u32)(x * 7 + y * 5) % 120); };
    for (i32 level : {-128, -20, -15, 0, 3, 16, 100}) {
        SCOPED_TRACE("level " + std::to_string(level));
        texture->record.Filter[0] = (u8)(i8)level;
        Surface s(W, H, Bytes());
        s.FillWith(pattern);
        TestPolygon p(texture.get());
        quad(p);
        p.Draw();
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) {
                u32 b = pattern(x, y), expected = b;
                if (footprint.Get(x, y) != 0) {
                    if (Bytes() == 1) {
                        expected = TestShade((u32)std::clamp(level + 15, 0, 31), b);
                    } else if (Bytes() == 2) {
                        expected = (b >> 1) & 0x7BEF;
                    } else {
                        i32 d = std::clamp(level, -15, 16) - 32;
                        auto f = [d](u32 c) { return (u32)std::clamp((i32)c + d, 0, 255); };
                        expected = f(b >> 16 & 255) << 16 | f(b >> 8 & 255) << 8 | f(b & 255);
                    }
                }
                ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
            }
    }
}

// Every pixel the ramp draws is entry 32 for the intensities converters hand
// over; single columns are left, and at two and four bytes nothing is drawn.
TEST_P(Method, TheRampSettlesOnItsMiddleEntry) {
    auto texture = Texture(TEX_FUNC, 4, 4, [](i32, i32) { return 0u; });
    texture->record.Filter[0] = 0x90;
    Surface s(W, H, Bytes());
    TestPolygon p(texture.get(), 200);
    p.Vertex(4, 3, 0, 0, 10)
        .Vertex(20, 4, 0, 0, 250)
        .Vertex(22, 15, 0, 0, 128)
        .Vertex(4, 14, 0, 0, 0);
    p.Draw();
    std::set<u32> shown;
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x)
            if (s.Get(x, y)) shown.insert(s.Get(x, y));
    EXPECT_EQ(shown, Bytes() == 1 ? std::set<u32>{32} : std::set<u32>{});
    if (Bytes() == 1) {
        EXPECT_GT(Drawn(s, 0), 150);
    }
}

// ---- Columns and walls ----

u32 PlainTexel(i32 x, i32 y) {
    return 1 + (u32)(x * 7 + y * 13) % 200;
}

// A column polygon is a row polygon with x and y exchanged: TEX_MAPV of a
// quad shows at every size the one-byte TEX_MAP1 picture of the quad turned
// about the diagonal, texture included, each texel as its size draws it.
TEST_P(Method, ColumnPolygonsAreRowPolygonsTurnedOnTheirSide) {
    auto texture = Texture(TEX_MAPV, 32, 32, PlainTexel);
    auto turned = Texture(TEX_MAP1, 32, 32, [](i32 x, i32 y) { return PlainTexel(y, x); });
    const float quad[4][4] = {{3.5f, 2, 0, 0}, {21, 4.7f, 1, 0}, {19, 22, 1, 1}, {1, 17, 0, 0.8f}};
    Surface columns(W, H, Bytes());
    TestPolygon p(texture.get());
    for (const auto &q : quad) p.Vertex(q[0], q[1], q[2], q[3]);
    p.Draw();
    // The turned quad through the one-byte converter on a turned surface.
    Surface rows(H, W, 1);
    TestPolygon r(turned.get());
    for (const auto &q : quad) r.Vertex(q[1], q[0], q[3], q[2]);
    FindPolygonConverter(1, CONVERTERS_PLAIN, TEX_MAP1)(r.Node(), 0);
    i32 drawn = 0;
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            u32 i = rows.Get(y, x);
            drawn += i != 0;
            ASSERT_EQ(columns.Get(x, y), i ? Pixel(i) : 0u) << x << "," << y;
        }
    EXPECT_GT(drawn, 250);
}

// The footprints, by type: columns from the least vertex column up to, not
// including, the greatest.
TEST_P(Method, TheRightmostColumnOfAColumnPolygonIsNotDrawn) {
    for (u16 type : {TEX_MAPV, TEX_MAPVT, TEX_MAPWALL, TEX_MAPWALLT}) {
        auto texture = Texture(type, 16, 16, PlainTexel);
        Surface s(W, H, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(4, 3, 0, 0).Vertex(12, 3, 1, 0).Vertex(12, 8, 1, 1).Vertex(4, 8, 0, 1);
        p.Draw();
        std::vector<std::string> expected(H, std::string(W, '.'));
        for (i32 y = 3; y <= 8; ++y)
            for (i32 x = 4; x <= 11; ++x) expected[(size_t)y][(size_t)x] = '#';
        EXPECT_EQ(MaskOf(s, 0), expected) << "type " << type << Show(MaskOf(s, 0));
    }
}

// Texel 0 is the key of TEX_MAPVT and TEX_MAPWALLT: the pixels under it keep
// the background; TEX_MAPV and TEX_MAPWALL draw colour 0 there.
TEST_P(Method, KeyedColumnsAndWallsLeaveTexelZero) {
    auto texel = [](i32 x, i32 y) { return (x + y) % 3 ? PlainTexel(x, y) : 0u; };
    const u32 background = Pixel(250);
    for (auto [type, keyed] : {std::pair{TEX_MAPV, false},
                               {TEX_MAPVT, true},
                               {TEX_MAPWALL, false},
                               {TEX_MAPWALLT, true}}) {
        auto texture = Texture(type, 16, 16, texel);
        Surface s(W, H, Bytes());
        s.Clear(background);
        TestPolygon p(texture.get());
        p.Vertex(2, 2, 0, 0).Vertex(18, 2, 1, 0).Vertex(18, 18, 1, 1).Vertex(2, 18, 0, 1);
        p.Draw();
        i32 kept = 0, zero = 0;
        for (i32 y = 2; y <= 18; ++y)
            for (i32 x = 2; x < 18; ++x) {
                kept += s.Get(x, y) == background;
                zero += s.Get(x, y) == Pixel(0);
            }
        EXPECT_GT(keyed ? kept : zero, 60) << "type " << type;
        EXPECT_EQ(keyed ? zero : kept, 0) << "type " << type;
    }
}

// A wall near on the left (depth 50) and far on the right (500) spends most
// of its columns on the near texels; every row's texels never go back.
// Equal depths spread them evenly.
TEST_P(Method, WallsPutTheirTexelsRightForPerspective) {
    auto texture = Texture(TEX_MAPWALL, 32, 8, [](i32 x, i32) { return (u32)(1 + x); });
    for (float far : {500.0f, 50.0f}) {
        Surface s(W, H, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(0, 4, 0, 0, 255, 50).Vertex(32, 4, 1, 0, 255, far);
        p.Vertex(32, 20, 1, 1, 255, far).Vertex(0, 20, 0, 1, 255, 50);
        p.Draw();
        std::map<u32, u32> index;
        for (u32 i = 1; i <= 32; ++i) index[Pixel(i)] = i;
        ASSERT_EQ(index.size(), 32u);
        for (i32 y = 4; y < 20; ++y) {
            u32 last = 0;
            for (i32 x = 0; x < W; ++x) {
                u32 t = index[s.Get(x, y)];
                ASSERT_GE(t, last) << x << "," << y;
                last = t;
            }
        }
        u32 middle = index[s.Get(16, 12)];
        if (far == 500.0f)
            EXPECT_LT(middle, 8u);
        else
            EXPECT_NEAR((double)middle, 17.0, 1.0);
    }
}

// Depths past 16 bits act as 32767 rather than wrapping: a wall at 40000 and
// 50000 draws as one at equal depths.
TEST_P(Method, WallDepthsPastSixteenBitsActAsTheLargest) {
    auto texture = Texture(TEX_MAPWALL, 32, 8, [](i32 x, i32) { return (u32)(1 + x); });
    auto draw = [&](float z0, float z1) {
        auto s = std::make_unique<Surface>(W, H, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(0, 4, 0, 0, 255, z0).Vertex(32, 4, 1, 0, 255, z1);
        p.Vertex(32, 20, 1, 1, 255, z1).Vertex(0, 20, 0, 1, 255, z0);
        p.Draw();
        return s;
    };
    auto wide = draw(40000, 50000), even = draw(700, 700), odd = draw(1e9f, -5);
    EXPECT_EQ(wide->Differences(*even), 0);
    EXPECT_GT(odd->Differences(*even), 0); // 1..32767: the near side at 1
    EXPECT_TRUE(wide->GuardsIntact() && odd->GuardsIntact());
}

// ---- Translucent textures ----

// A quad of one texel value over a pattern. One byte: texel t of 1..31 takes
// the palette's remap table t of the pixel, 0 and 32 up leave it, and with
// the blend flag the blend table's row t. Two bytes: t added to the 5-6-5
// fields (twice to green), or an even mix with the texel's colour. Four
// bytes: t added to each field, or the even mix.
TEST_P(Method, TranslucentTexelsChangeThePixelBeneath) {
    static u8 blend[65536];
    for (u32 t = 0; t < 256; ++t)
        for (u32 p = 0; p < 256; ++p) blend[t * 256 + p] = (u8)(t ^ p ^ 0x55);
    paletteRecord.Blend = blend;
    auto pattern = [this](i32 x, i32 y) { return Pixel((u32)(x * 7 + y * 5) % 120 + 3); };
    auto flat = Texture(TEX_FLAT, 4, 4, [](i32, i32) { return 0u; });
    Surface footprint(W, H, Bytes());
    TestPolygon f(flat.get());
    f.Vertex(3, 3).Vertex(25, 3).Vertex(25, 19).Vertex(3, 19);
    f.Draw();
    for (bool blended : {false, true})
        for (u32 t : {0u, 5u, 31u, 32u, 40u, 255u}) {
            SCOPED_TRACE("texel " + std::to_string(t) + (blended ? " blended" : ""));
            auto texture = Texture(TEX_MAPFILTER, 8, 8, [t](i32, i32) { return t; });
            texture->record.Flags = blended ? 0x10 : 0;
            Surface s(W, H, Bytes());
            s.FillWith(pattern);
            TestPolygon p(texture.get());
            p.Vertex(3, 3, 0, 0).Vertex(25, 3, 1, 0).Vertex(25, 19, 1, 1).Vertex(3, 19, 0, 1);
            p.Draw();
            for (i32 y = 0; y < H; ++y)
                for (i32 x = 0; x < W; ++x) {
                    u32 b = pattern(x, y), expected = b;
                    if (footprint.Get(x, y) && t) {
                        if (Bytes() == 1) {
                            if (blended)
                                expected = blend[t * 256 + b];
                            else if (t < 32)
                                expected = TestShade(t, b);
                        } else if (Bytes() == 2) {
                            if (blended) {
                                expected = ((Pixel(t) >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF);
                            } else {
                                u32 r = std::min((b >> 11) + t, 31u),
                                    g = std::min((b >> 5 & 63) + 2 * t, 63u),
                                    bl = std::min((b & 31) + t, 31u);
                                expected = ColourTableRed[r][255] | ColourTableGreen[g][255] |
                                           ColourTableBlue[bl][255];
                            }
                        } else {
                            if (blended) {
                                expected = ((Rgb32(t) >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
                            } else {
                                auto add = [t](u32 c) { return std::min(c + t, 255u); };
                                expected = add(b >> 16 & 255) << 16 | add(b >> 8 & 255) << 8 |
                                           add(b & 255);
                            }
                        }
                    }
                    ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
                }
        }
    paletteRecord.Blend = nullptr;
}

// Without a current palette, or without its blend table for the blend, the
// one-byte translucent textures draw nothing.
TEST_P(Method8, TranslucentTexelsNeedThePalettesTables) {
    for (bool blended : {false, true}) {
        auto texture = Texture(TEX_MAPFILTER, 8, 8, [](i32, i32) { return 5u; });
        texture->record.Flags = blended ? 0x10 : 0;
        CurrentPalette = blended ? &paletteRecord : nullptr;
        Surface s(W, H, 1);
        s.Clear(9);
        TestPolygon p(texture.get());
        p.Vertex(3, 3, 0, 0).Vertex(25, 3, 1, 0).Vertex(25, 19, 1, 1).Vertex(3, 19, 0, 1);
        p.Draw();
        EXPECT_EQ(Drawn(s, 9), 0) << (blended ? "blend" : "filter");
    }
    CurrentPalette = &paletteRecord;
}

// ---- Lines ----

// A two-vertex node without flag 0x20 is the 2D layer's line in the
// texture's colour, on the window columns and rows its vertices name even
// in a port away from the window's corner.
TEST_P(Method, PlainLinesTakeTheTexturesColour) {
    auto texture = Texture(TEX_MAP1, 4, 4, [](i32, i32) { return 1u; });
    texture->SetColour(60);
    Surface expected(W, H, Bytes());
    expected.SetPort(3, 2, 28, 20);
    DrawPrimitives.WindowLine(5, 4, 30, 15, 60);
    Surface s(W, H, Bytes());
    s.SetPort(3, 2, 28, 20);
    TestPolygon p(texture.get());
    p.Vertex(5.7f, 4.2f).Vertex(30, 15.9f);
    p.Draw();
    EXPECT_EQ(s.Differences(expected), 0);
    EXPECT_GT(Drawn(s, 0), 20);
}

// Textured lines with a 4 x 4 texture whose texel (x, y) is 1 + x + 4y:
// texture rows run along the line, columns across it, each strip starting
// half its thickness above (or left of) the line.
TEST_P(Method, TexturedLinesLayTheirTextureAlongThemselves) {
    auto texel = [](i32 x, i32 y) { return (u32)(1 + x + 4 * y); };
    auto texture = Texture(TEX_MAP1, 4, 4, texel);
    const u32 background = Pixel(250);
    auto draw = [&](i32 x0, i32 y0, u16 w0, i32 x1, i32 y1, u16 w1) {
        auto s = std::make_unique<Surface>(W, H, Bytes());
        s->Clear(background);
        TestPolygon p(texture.get(), 255, 0x20);
        p.Vertex((float)x0, (float)y0).Vertex((float)x1, (float)y1).Extras(w0, w1);
        p.Draw();
        EXPECT_TRUE(s->GuardsIntact());
        return s;
    };
    // Across: 4 pixels from 2 above the line, one texture column each; along:
    // 20 steps over 4 texture rows.
    auto flat = draw(4, 10, 4, 24, 10, 4);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) {
            u32 expected = background;
            if (x >= 4 && x <= 24 && y >= 8 && y <= 11)
                expected = Pixel(texel(y - 8, (x - 4) * 51 >> 8));
            ASSERT_EQ(flat->Get(x, y), expected) << x << "," << y;
        }
    // A wide line runs from its left end whichever end comes first.
    EXPECT_EQ(draw(24, 10, 4, 4, 10, 4)->Differences(*flat), 0);
    // Nothing for widths 0 and 0, nor for a line of no length.
    EXPECT_EQ(Drawn(*draw(4, 10, 0, 24, 10, 0), background), 0);
    EXPECT_EQ(Drawn(*draw(10, 10, 3, 10, 10, 3), background), 0);
    // The thickness grows from the first end's width to the second's.
    auto growing = draw(4, 12, 0, 24, 12, 8);
    EXPECT_EQ(growing->Get(4, 12), background);
    // Twenty 8.8 steps of 8 / 20 end just short of 8.
    i32 last = 0;
    for (i32 y = 0; y < H; ++y) last += growing->Get(24, y) != background;
    EXPECT_EQ(last, 7);
}

// The texture's rows run to its last row and stop there: the last step of a
// line of 16 steps over 4 rows would be row 4, one past the block. Tall lines
// start row 0 at (x0, y0), whichever way they run.
TEST_P(Method, TexturedLinesStayOnTheirTexture) {
    auto texel = [](i32 x, i32 y) { return (u32)(1 + x + 4 * y); };
    auto texture = Texture(TEX_MAP1, 4, 4, texel);
    auto draw = [&](i32 x0, i32 y0, i32 x1, i32 y1) {
        auto s = std::make_unique<Surface>(W, H, Bytes());
        TestPolygon p(texture.get(), 255, 0x20);
        p.Vertex((float)x0, (float)y0).Vertex((float)x1, (float)y1).Extras(1, 1);
        p.Draw();
        EXPECT_TRUE(s->GuardsIntact());
        return s;
    };
    auto wide = draw(4, 10, 20, 10);
    EXPECT_EQ(wide->Get(4, 10), Pixel(texel(0, 0)));
    EXPECT_EQ(wide->Get(20, 10), Pixel(texel(0, 3)));
    auto down = draw(10, 4, 10, 20), up = draw(10, 20, 10, 4);
    EXPECT_EQ(down->Get(10, 4), Pixel(texel(0, 0)));
    EXPECT_EQ(down->Get(10, 20), Pixel(texel(0, 3)));
    EXPECT_EQ(up->Get(10, 20), Pixel(texel(0, 0)));
    EXPECT_EQ(up->Get(10, 4), Pixel(texel(0, 3)));
}

// Texel 0 leaves the pixel, and the clip box cuts the strips: a thick line
// running out of a port in the middle of the surface leaves everything
// outside the port as it was.
TEST_P(Method, TexturedLinesAreKeyedAndCut) {
    auto texture = Texture(TEX_MAP1, 4, 4, [](i32 x, i32) { return x == 1 ? 0u : 9u; });
    Surface s(W, H, Bytes());
    s.FillWith([](i32 x, i32 y) { return (u32)(x + y) & 255; });
    s.SetPort(6, 5, 25, 18);
    const u64 outside = s.OutsideChecksum();
    TestPolygon p(texture.get(), 255, 0x20);
    p.Vertex(-10, 2).Vertex(40, 30).Extras(8, 12);
    p.Draw();
    EXPECT_EQ(s.OutsideChecksum(), outside);
    EXPECT_TRUE(s.GuardsIntact());
    i32 drawn = 0, kept = 0;
    for (i32 y = 5; y <= 18; ++y)
        for (i32 x = 6; x <= 25; ++x) {
            drawn += s.Get(x, y) == Pixel(9);
            kept += s.Get(x, y) == ((u32)(x + y) & 255);
        }
    EXPECT_GT(drawn, 60);
    EXPECT_GT(kept, 120);
}

// ---- Zone forms ----

// The one-byte zone forms draw their plain picture with every pixel through
// CurrentRemapTable (nothing without one); the types whose zone entry is the
// plain converter draw the plain picture.
TEST_P(Method8, ZoneFormsDrawThePlainPictureThroughTheRemapTable) {
    static u8 remap[256];
    for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(i * 3 + 7);
    struct Case {
        const char *name;
        u16 type, flags;
        u8 cell;
        i32 argument;
        bool remapped;
    } cases[] = {
        {"tiled rectangle", TEX_MAP3, 0, 0, 0, true},
        {"columns", TEX_MAPV, 0, 0, 0, true},
        {"keyed columns", TEX_MAPVT, 0, 0, 1, false},
        {"sprite", TEX_MAP2, PLF_SCREEN_FACING, 0, 1, true},
        {"cell", TEX_MAP1, 0, 0x25, 0x25, false},
        {"filter", TEX_FILTER, 0, 0, 0, false},
        {"wall", TEX_MAPWALL, 0, 0, 0, false},
        {"translucent", TEX_MAPFILTER, 0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto texture = Texture(
            c.type, 16, 16, [](i32 x, i32 y) { return (x + 2 * y) % 7 ? PlainTexel(x, y) : 0u; });
        texture->SetColour(90);
        PolygonConverter plain = FindPolygonConverter(1, CONVERTERS_PLAIN, c.type);
        PolygonConverter zone = FindPolygonConverter(1, CONVERTERS_QUEUED, c.type);
        auto draw = [&](PolygonConverter convert, const u8 *table, u32 background) {
            auto s = std::make_unique<Surface>(W, H, 1);
            s->Clear(background);
            TestPolygon p(texture.get(), 220, c.flags);
            p.Vertex(2, 5, 0, 0)
                .Vertex(29, 5, 1, 0)
                .Vertex(29, 21, 1, 1)
                .Vertex(2, 21, 0, 1)
                .Tag(c.cell);
            CurrentRemapTable = table;
            convert(p.Node(), c.argument);
            CurrentRemapTable = nullptr;
            return s;
        };
        auto before = draw(plain, nullptr, 1), after = draw(zone, remap, 1);
        EXPECT_GT(Drawn(*before, 1), 50);
        if (!c.remapped) {
            EXPECT_EQ(after->Differences(*before), 0);
            continue;
        }
        // A pixel is drawn where the plain picture is the same over two
        // backgrounds.
        auto other = draw(plain, nullptr, 2), none = draw(zone, nullptr, 1);
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) {
                u32 p = before->Get(x, y);
                bool drew = p == other->Get(x, y);
                ASSERT_EQ(after->Get(x, y), drew ? remap[p] : p) << x << "," << y;
                ASSERT_EQ(none->Get(x, y), 1u) << x << "," << y;
            }
    }
}

// ---- Registration ----

// What each type draws with at each size: the method types all have a
// converter where they draw; TEX_FUNC draws at one byte only.
TEST_P(Method, EveryDrawingTypeHasAConverter) {
    const u16 types[] = {TEX_MAP1, TEX_MAP2,  TEX_FUNC,      TEX_MAP3,    TEX_FILTER,  TEX_MAP4,
                         TEX_MAPV, TEX_MAPVT, TEX_MAPFILTER, TEX_MAPWALL, TEX_MAPWALLT};
    for (u16 type : types) {
        bool draws = type != TEX_FUNC || Bytes() == 1;
        EXPECT_EQ(FindPolygonConverter(Bytes(), CONVERTERS_PLAIN, type) != nullptr, draws) << type;
        if (Bytes() == 1) {
            EXPECT_NE(FindPolygonConverter(1, CONVERTERS_QUEUED, type), nullptr) << type;
        }
    }
    EXPECT_NE(PolygonConverters[Bytes()].Line, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, Method, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });
INSTANTIATE_TEST_SUITE_P(OneByte, Method8, ::testing::Values(1u));

} // namespace
