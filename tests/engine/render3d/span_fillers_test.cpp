// Span and column fillers at 1, 2 and 4 bytes per pixel, driven through the
// rasteriser state on guarded surfaces.
#include <functional>
#include "engine/display2d/primitives.h"
#include "engine/render3d/span_fillers.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

// The fillers of one pixel size by kind; a kind the size lacks is null.
struct Fillers {
    SpanColourRoutine flat, filter;
    SpanShadeRoutine gouraud;
    SpanShineRoutine shiny;
    SpanTextureRoutine texture, texture16, lit, keyed, blend, light;
    SpanShadedRoutine shaded;
    SpanPerspectiveRoutine perspective;
    ColumnRoutine column, keyedColumn;
    SpanTileRoutine tile;
};

const Fillers &FillersFor(u32 bytes) {
    static const Fillers f8 = {Span8Flat,        Span8Filter,       Span8Gouraud,   nullptr,
                               Span8Texture,     nullptr,           Span8LitTexture, Span8KeyedTexture,
                               nullptr,          nullptr,           Span8ShadedTexture,
                               Span8Perspective, Column8Texture,    Column8KeyedTexture,
                               Span8TileCopy};
    static const Fillers f16 = {Span16Flat,        Span16Filter,        Span16Gouraud,
                                Span16Shiny,       Span16Texture,       Span16Texture16,
                                Span16LitTexture,  Span16KeyedTexture,  Span16Blend,
                                Span16Light,       Span16ShadedTexture, Span16Perspective,
                                Column16Texture,   Column16KeyedTexture, Span16TileCopy};
    static const Fillers f32 = {Span32Flat,       Span32Filter,        Span32Gouraud,
                                Span32Shiny,      Span32Texture,       nullptr,
                                Span32LitTexture, Span32KeyedTexture,  Span32Blend,
                                Span32Light,      Span32ShadedTexture, Span32Perspective,
                                Column32Texture,  Column32KeyedTexture, Span32TileCopy};
    return bytes == 1 ? f8 : bytes == 2 ? f16 : f32;
}

// A background that every kind visibly changes (filters, blends and lights
// included) and whose fields are far from both ends.
u32 Background(u32 bytes) {
    return bytes == 1 ? 5 : bytes == 2 ? 0x4208 : 0x404040;
}

// 64 x 8 texture, no texel 0, every neighbour different; the 16-bit one holds
// screen pixels.
std::unique_ptr<Texels> PlainTexture(u32 texelBytes = 1) {
    auto t = std::make_unique<Texels>(64, 8, 6, texelBytes);
    t->FillWith([texelBytes](i32 x, i32 y) {
        u32 i = 1 + (u32)(x * 3 + y * 5) % 250;
        return texelBytes == 2 ? i * 0x0841u + 0x21 : i;
    });
    return t;
}

// A 20.12 position: column c plus a fraction.
i32 At(i32 c, i32 fraction = 0x400) {
    return c * 4096 + fraction;
}

i32 Changed(const Surface &s, u32 background) {
    i32 n = 0;
    for (i32 y = 0; y < s.Height(); ++y)
        for (i32 x = 0; x < s.Width(); ++x) n += s.Get(x, y) != background;
    return n;
}

// One span of a kind with u and v crossing the texture, intensities and
// shines from a to b, depths from near to far.
struct Kind {
    const char *name;
    std::function<bool(const Fillers &)> has;
    std::function<void(const Fillers &, i32 ua, i32 ub)> draw;
    bool skipsSingle;
};

const i32 V1 = 1 << 16, V2 = 6 << 16;

std::vector<Kind> RowKinds() {
    return {
        {"flat", [](const Fillers &f) { return f.flat != nullptr; },
         [](const Fillers &f, i32, i32) { f.flat(77); }, false},
        {"filter", [](const Fillers &f) { return f.filter != nullptr; },
         [](const Fillers &f, i32, i32) { f.filter(20); }, false},
        {"texture", [](const Fillers &f) { return f.texture != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.texture(a, V1, b, V2); }, false},
        {"perspective", [](const Fillers &f) { return f.perspective != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.perspective(a, V1, b, V2, 100, 900); }, false},
        {"blend", [](const Fillers &f) { return f.blend != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.blend(a, V1, b, V2); }, false},
        {"light", [](const Fillers &f) { return f.light != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.light(a, V1, b, V2); }, false},
        {"gouraud", [](const Fillers &f) { return f.gouraud != nullptr; },
         [](const Fillers &f, i32, i32) { f.gouraud(40, 220); }, true},
        {"shiny", [](const Fillers &f) { return f.shiny != nullptr; },
         [](const Fillers &f, i32, i32) { f.shiny(40, 220, 250, 10); }, true},
        {"lit", [](const Fillers &f) { return f.lit != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.lit(a, V1, b, V2); }, true},
        {"shaded", [](const Fillers &f) { return f.shaded != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.shaded(a, V1, b, V2, 200 << 16, 200 << 16); }, true},
        {"keyed", [](const Fillers &f) { return f.keyed != nullptr; },
         [](const Fillers &f, i32 a, i32 b) { f.keyed(a, V1, b, V2); }, true},
    };
}

class Fill : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        texture = PlainTexture();
        texture->Use();
        Raster.Colour = 100;
        Raster.Red = 200, Raster.Green = 120, Raster.Blue = 40;
        Raster.Intensity = 180;
        Raster.ShineStrength = 200;
    }
    std::unique_ptr<Texels> texture;
};

// What exists at one byte per pixel only: shade levels, texel widths.
class Fill8 : public Fill {};

TEST_P(Fill, SpansWithinOneColumnDrawOnePixelOrNoneByKind) {
    for (const Kind &k : RowKinds()) {
        const Fillers &f = FillersFor(Bytes());
        if (!k.has(f)) continue;
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (reversed ? " reversed" : ""));
            Surface s(32, 24, Bytes());
            s.Clear(Background(Bytes()));
            i32 a = At(10, 0x100), b = At(10, 0xF00);
            s.SpanRow(5, reversed ? b : a, reversed ? a : b);
            k.draw(f, 0, 40 << 16);
            EXPECT_EQ(Changed(s, Background(Bytes())), k.skipsSingle ? 0 : 1);
            if (!k.skipsSingle) {
                EXPECT_NE(s.Get(10, 5), Background(Bytes()));
            }
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

// A span cut by the port's left edge shows, in what remains, the pixels the
// whole span had there; with the edges given either way round.
TEST_P(Fill, LeftClipKeepsEveryKindInPlace) {
    auto kinds = RowKinds();
    const Fillers &f = FillersFor(Bytes());
    // Texture with keyed holes, so that the keyed kinds show both cases.
    Texels holes(64, 8, 6, 1);
    holes.FillWith([](i32 x, i32 y) { return (x + y) % 3 ? 1 + (x * 7 + y) % 200 : 0; });
    holes.Use();
    // Gouraud and shine change along the span; the shaded intensity does not
    // (its clip rule is pinned apart below).
    kinds.push_back({"texture16", [](const Fillers &g) { return g.texture16 != nullptr; },
                     [](const Fillers &g, i32 a, i32 b) { g.texture16(a, V1, b, V2); }, false});
    for (const Kind &k : kinds) {
        if (!k.has(f) || std::string(k.name) == "flat") continue;
        auto wide = PlainTexture(2);
        if (std::string(k.name) == "texture16") wide->Use();
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (reversed ? " reversed" : ""));
            i32 a = At(3, 0x800), b = At(52, 0x400);
            i32 ua = 2 << 16, ub = 60 << 16;
            Surface whole(64, 8, Bytes()), cut(64, 8, Bytes());
            whole.Clear(Background(Bytes()));
            cut.Clear(Background(Bytes()));
            whole.SpanRow(2, reversed ? b : a, reversed ? a : b);
            k.draw(f, reversed ? ub : ua, reversed ? ua : ub);
            cut.SetPort(24, 0, 63, 7);
            cut.SpanRow(2, reversed ? b : a, reversed ? a : b);
            k.draw(f, reversed ? ub : ua, reversed ? ua : ub);
            for (i32 x = 0; x < 64; ++x)
                EXPECT_EQ(cut.Get(x, 2), x < 24 ? Background(Bytes()) : whole.Get(x, 2)) << "column " << x;
            EXPECT_GT(Changed(whole, Background(Bytes())), 30);
        }
        holes.Use();
    }
}

// The shaded kinds start a cut span at the unclipped left intensity.
TEST_P(Fill, ShadedTextureStartsACutSpanAtItsLeftIntensity) {
    Texels flat(64, 8, 6, 1);
    flat.FillWith([](i32, i32) { return 90; });
    flat.Use();
    const Fillers &f = FillersFor(Bytes());
    Surface whole(64, 4, Bytes()), cut(64, 4, Bytes());
    i32 low = 40 << 16, high = 250 << 16;
    whole.SpanRow(1, At(3), At(52));
    f.shaded(0, V1, 60 << 16, V2, low, high);
    cut.SetPort(24, 0, 63, 3);
    cut.SpanRow(1, At(3), At(52));
    f.shaded(0, V1, 60 << 16, V2, low, high);
    EXPECT_EQ(cut.Get(24, 1), whole.Get(3, 1));
    EXPECT_NE(whole.Get(24, 1), whole.Get(3, 1));
    EXPECT_EQ(cut.Get(23, 1), 0u);
}

TEST_P(Fill, ColumnsCutAtThePortTopKeepTheirTexels) {
    const Fillers &f = FillersFor(Bytes());
    Texels holes(64, 48, 6, 1);
    holes.FillWith([](i32 x, i32 y) { return (x + y) % 4 ? 1 + (x + y * 3) % 200 : 0; });
    holes.Use();
    for (ColumnRoutine column : {f.column, f.keyedColumn}) {
        for (bool reversed : {false, true}) {
            Surface whole(8, 48, Bytes()), cut(8, 48, Bytes());
            whole.Clear(Background(Bytes()));
            cut.Clear(Background(Bytes()));
            i32 u1 = 5 << 16, v1 = 1 << 16, u2 = 9 << 16, v2 = 47 << 16;
            whole.ColumnAt(3);
            if (reversed) column(44, 3, u2, v2, u1, v1); else column(3, 44, u1, v1, u2, v2);
            cut.SetPort(0, 16, 7, 47);
            cut.ColumnAt(3);
            if (reversed) column(44, 3, u2, v2, u1, v1); else column(3, 44, u1, v1, u2, v2);
            for (i32 y = 0; y < 48; ++y)
                EXPECT_EQ(cut.Get(3, y), y < 16 ? Background(Bytes()) : whole.Get(3, y)) << "row " << y;
            EXPECT_GT(Changed(whole, Background(Bytes())), 25);
            EXPECT_TRUE(cut.GuardsIntact());
        }
    }
}

// Rows 3..44 drawn, then cut at the bottom: the last row drawn is ClipBottom.
TEST_P(Fill, ColumnsStopAtClipBottomAndDrawOneRowForOneRow) {
    const Fillers &f = FillersFor(Bytes());
    Surface s(8, 48, Bytes());
    s.SetPort(0, 0, 7, 30);
    s.ColumnAt(2);
    f.column(3, 44, 0, 0, 10 << 16, 7 << 16);
    for (i32 y = 0; y < 48; ++y) EXPECT_EQ(s.Get(2, y) != 0, y >= 3 && y <= 30) << "row " << y;
    Surface one(8, 48, Bytes());
    one.ColumnAt(5);
    f.keyedColumn(9, 9, 0, 0, 10 << 16, 7 << 16);
    EXPECT_EQ(Changed(one, 0), 1);
    EXPECT_NE(one.Get(5, 9), 0u);
}

// Texel 0 is the key: it leaves the pixel in keyed rows and columns, light and
// blend; Span16Blend16Texels mixes it in like any other texel.
TEST_P(Fill, KeyColourZeroLeavesThePixel) {
    Texels stripes(64, 8, 6, 1);
    stripes.FillWith([](i32 x, i32) { return x % 2 ? 0 : 200; });
    stripes.Use();
    const Fillers &f = FillersFor(Bytes());
    struct Case {
        const char *name;
        std::function<void(Surface &)> draw;
    };
    std::vector<Case> cases = {
        {"keyed row", [&](Surface &s) { s.SpanRow(1, At(0, 0), At(31, 0)); f.keyed(0, 0, 32 << 16, 0); }},
        {"keyed column",
         [&](Surface &s) {
             s.ColumnAt(1);
             f.keyedColumn(0, 31, 0, 0, 32 << 16, 0);
         }},
    };
    if (f.light)
        cases.push_back({"light", [&](Surface &s) { s.SpanRow(1, At(0, 0), At(31, 0)); f.light(0, 0, 32 << 16, 0); }});
    if (f.blend)
        cases.push_back({"blend", [&](Surface &s) { s.SpanRow(1, At(0, 0), At(31, 0)); f.blend(0, 0, 32 << 16, 0); }});
    if (Bytes() == 1)
        cases.push_back({"zone keyed row", [&](Surface &s) {
                             static u8 remap[256];
                             for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(i ^ 0x40);
                             CurrentRemapTable = remap;
                             s.SpanRow(1, At(0, 0), At(31, 0));
                             Span8KeyedTextureQueued(0, 0, 32 << 16, 0);
                             CurrentRemapTable = nullptr;
                         }});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(32, 32, Bytes());
        s.Clear(Background(Bytes()));
        c.draw(s);
        bool column = std::string(c.name) == "keyed column";
        for (i32 i = 0; i < 32; ++i) {
            u32 p = column ? s.Get(1, i) : s.Get(i, 1);
            EXPECT_EQ(p == Background(Bytes()), i % 2 == 1) << "at " << i;
        }
    }
    if (Bytes() == 2) {
        Texels wide(64, 8, 6, 2);
        wide.FillWith([](i32 x, i32) { return x % 2 ? 0 : 0xFFFF; });
        wide.Use();
        Surface s(32, 4, 2);
        s.Clear(0xFFFF);
        s.SpanRow(1, At(0, 0), At(31, 0));
        Span16Blend16Texels(0, 0, 32 << 16, 0);
        for (i32 x = 0; x < 32; ++x) EXPECT_EQ(s.Get(x, 1), x % 2 ? 0x7BEFu : 0xF7DEu) << x;
    }
}

// Equal ends fill one colour, the Gouraud colour at that intensity.
TEST_P(Fill, GouraudWithEqualEndsIsOneColour) {
    const Fillers &f = FillersFor(Bytes());
    Surface s(64, 4, Bytes());
    s.SpanRow(1, At(2), At(61));
    f.gouraud(200, 200);
    u32 expected = Bytes() == 1   ? TestShade(200 >> 4, 100)
                   : Bytes() == 2 ? (u32)(ColourTableRed[200 >> 3][200] | ColourTableGreen[120 >> 2][200] |
                                          ColourTableBlue[40 >> 3][200])
                                  : (u32)(200 * 200 >> 8 << 16 | 120 * 200 >> 8 << 8 | 40 * 200 >> 8);
    for (i32 x = 2; x <= 61; ++x) EXPECT_EQ(s.Get(x, 1), expected) << x;
    EXPECT_EQ(Changed(s, 0), 60);
}

// The intensity steps over the span's length from the left end: 0 to 240 over
// 16 pixels is one shade level per pixel, and a cut span goes on where the
// whole one was.
TEST_P(Fill8, GouraudStepsOneLevelPerPixelFromTheLeftEnd) {
    struct Case {
        i32 portLeft;
        bool reversed;
        const char *levels; // shade level of columns 0..15, '.' untouched
    } cases[] = {{0, false, "0123456789ABCDEF"}, {0, true, "0123456789ABCDEF"}, {4, false, "....456789ABCDEF"}};
    for (const Case &c : cases) {
        Surface s(16, 2, 1);
        s.Clear(255);
        s.SetPort(c.portLeft, 0, 15, 1);
        if (c.reversed) {
            s.SpanRow(0, At(15, 0xF00), At(0, 0x100));
            Span8Gouraud(240, 0);
        } else {
            s.SpanRow(0, At(0, 0x100), At(15, 0xF00));
            Span8Gouraud(0, 240);
        }
        std::string got;
        for (i32 x = 0; x < 16; ++x) {
            u32 p = s.Get(x, 0);
            got += p == 255 ? '.' : "0123456789ABCDEF"[((p - 100) / 8) & 15];
        }
        EXPECT_EQ(got, c.levels);
    }
}

// One texel per 1, 2, 4 or 8 pixels: single samples until the address is a
// multiple of the width, then whole groups, then single samples again. Texel
// j of the row is 'A' + j and u steps one texel per pixel, so each letter
// names the pixel whose sample it shows.
TEST_P(Fill8, CoarseTexelsAlignToTheirWidth) {
    Texels letters(64, 1, 6, 1);
    letters.FillWith([](i32 x, i32) { return 'A' + x; });
    letters.Use();
    struct Case {
        SpanTextureRoutine filler;
        i32 first, last;
        const char *row;
    } cases[] = {
        {Span8Texture, 2, 13, "ABCDEFGHIJKL"},  {Span8Texture2, 3, 12, "ABBDDFFHHJ"},
        {Span8Texture4, 2, 13, "ABCCCCGGGGKL"}, {Span8Texture4, 4, 6, "ABC"},
        {Span8Texture4, 4, 7, "AAAA"},          {Span8Texture8, 5, 22, "ABCDDDDDDDDLMNOPQR"},
        {Span8Texture8, 8, 15, "AAAAAAAA"},
    };
    for (const Case &c : cases) {
        Surface s(64, 2, 1);
        ASSERT_EQ((uintptr_t)s.Row(1) % 8, 0u);
        s.SpanRow(1, At(c.first, 0x200), At(c.last, 0xE00));
        i32 n = c.last - c.first + 1;
        c.filler(0, 0, n << 16, 0);
        std::string got;
        for (i32 x = c.first; x <= c.last; ++x) got += (char)s.Get(x, 1);
        EXPECT_EQ(got, c.row) << c.first << ".." << c.last;
        EXPECT_EQ(Changed(s, 0), n);
    }
}

// Clipping on the left at a multiple of the texel width keeps the groups.
TEST_P(Fill8, CoarseTexelsStayInPlaceWhenCutAtAGroup) {
    for (SpanTextureRoutine filler : {Span8Texture2, Span8Texture4, Span8Texture8}) {
        Surface whole(64, 2, 1), cut(64, 2, 1);
        whole.SpanRow(0, At(3), At(57));
        filler(1 << 16, 0, 60 << 16, 7 << 16);
        cut.SetPort(24, 0, 63, 1);
        cut.SpanRow(0, At(3), At(57));
        filler(1 << 16, 0, 60 << 16, 7 << 16);
        for (i32 x = 0; x < 64; ++x) EXPECT_EQ(cut.Get(x, 0), x < 24 ? 0u : whole.Get(x, 0)) << x;
    }
}

TEST_P(Fill, LitTextureUsesThePolygonIntensity) {
    Texels flat(64, 8, 6, 1);
    flat.FillWith([](i32, i32) { return 90; });
    flat.Use();
    const Fillers &f = FillersFor(Bytes());
    for (u32 intensity : {0u, 100u, 255u}) {
        Raster.Intensity = intensity;
        Surface s(16, 2, Bytes());
        s.SpanRow(0, At(1), At(9));
        f.lit(0, 0, 10 << 16, 0);
        u32 expected = Bytes() == 1 ? TestShade(intensity >> 4 < 15 ? intensity >> 4 : 15, 90)
                       : Bytes() == 2
                           ? (u32)(ColourTableRed[TestRed(90) >> 3][intensity] |
                                   ColourTableGreen[90 >> 2][intensity] | ColourTableBlue[TestBlue(90) >> 3][intensity])
                           : (u32)((TestRed(90) * intensity >> 8) << 16 | (90 * intensity >> 8) << 8 |
                                   (TestBlue(90) * intensity >> 8));
        for (i32 x = 1; x <= 9; ++x) EXPECT_EQ(s.Get(x, 0), expected) << intensity;
    }
}

// u = ul + (ur - ul) f >> 16 with f from 0 at the left end towards 65535: the
// first pixel samples ul. Before f was clamped it was -1 there, which stepped
// u past ul: from the last column of a 256-wide texture towards 0 that read
// column 256, past the texture's end.
TEST_P(Fill, PerspectiveStartsAtItsLeftTexelAndStaysBetweenItsEnds) {
    Texels row(256, 1, 8, 1);
    row.FillWith([](i32 x, i32) { return x; });
    row.Use();
    const Fillers &f = FillersFor(Bytes());
    for (auto depths : {std::pair<i32, i32>{100, 100}, {50, 4000}, {4000, 50}}) {
        Surface s(64, 2, Bytes());
        s.SpanRow(0, At(0, 0), At(63, 0));
        f.perspective((256 << 16) - 128, 0, 0, 0, depths.first, depths.second);
        Surface ref(64, 2, Bytes());
        ref.SpanRow(0, At(0, 0), At(0, 0));
        f.texture(255 << 16, 0, 255 << 16, 0);
        EXPECT_EQ(s.Get(0, 0), ref.Get(0, 0));
        EXPECT_TRUE(s.GuardsIntact());
    }
    // u falls monotonically across a depth-tilted span: decode it at 4 bytes
    // and 1 byte from the green field, which is the texel.
    if (Bytes() != 2) {
        Surface s(64, 2, Bytes());
        s.SpanRow(0, At(0, 0), At(63, 0));
        f.perspective((256 << 16) - 128, 0, 0, 0, 300, 3000);
        u32 previous = 255;
        for (i32 x = 0; x < 64; ++x) {
            u8 rgb[3];
            s.RgbOf(x, 0, rgb);
            EXPECT_LE(rgb[1], previous) << x;
            previous = rgb[1];
        }
        EXPECT_LT(previous, 40u);
    }
}

TEST_P(Fill, TileCopyRunsOnFromTheTexturesFirstColumn) {
    Texels tiles(5, 3, 3, 1);
    tiles.FillWith([](i32 x, i32 y) { return 10 * y + x + 1; });
    tiles.Use();
    const Fillers &f = FillersFor(Bytes());
    Surface s(32, 2, Bytes());
    s.SetPort(4, 0, 20, 1);
    Raster.RasterRow = s.Row(0);
    // Texels 3, 4 of row 2, then the row again from 0; the port cuts both ends.
    f.tile(2, 22, 2, 1);
    std::string got;
    for (i32 x = 0; x < 32; ++x) {
        u8 rgb[3];
        s.RgbOf(x, 0, rgb);
        u32 index = Bytes() == 4 ? rgb[1] : Bytes() == 1 ? s.Get(x, 0) : 0;
        got += s.Get(x, 0) == 0 ? '.' : Bytes() == 2 ? '#' : (char)('0' + index % 10);
    }
    // Column 2 would take texel 1 (21); the cut skips columns 2 and 3, so
    // column 4 shows texel 3 (24) and the row wraps after texel 4 (25).
    if (Bytes() == 2)
        EXPECT_EQ(got, "....#################...........");
    else
        EXPECT_EQ(got, "....45123451234512345...........");
    EXPECT_TRUE(s.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Depths, Fill, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });
INSTANTIATE_TEST_SUITE_P(OneByte, Fill8, ::testing::Values(1u));

} // namespace
