// What the fillers of each pixel size make of colours: the 16-bit packings and
// tables, the 32-bit component scaling, filters, shine, blends, and the same
// picture at every size where the kinds are meant to agree.
#include "engine/display2d/primitives.h"
#include "engine/render3d/span_fillers.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

i32 At(i32 c, i32 fraction = 0x400) {
    return c * 4096 + fraction;
}

u16 Rgb16(u32 r5, u32 g6, u32 b5, u32 i) {
    return ColourTableRed[r5][i] | ColourTableGreen[g6][i] | ColourTableBlue[b5][i];
}

class Colour16 : public RasterTest {};
class Colour32 : public RasterTest {};

// The filter halves each field of what lies beneath; its level is not used.
TEST_P(Colour16, FilterHalvesWhateverItsLevel) {
    for (u32 level : {0u, 15u, 31u, (u32)-15}) {
        Surface s(32, 2, 2);
        s.FillWith([](i32 x, i32) { return (u32)(x * 0x0843 + 0x1861) & 0xFFFF; });
        Surface before(32, 2, 2);
        before.FillWith([](i32 x, i32) { return (u32)(x * 0x0843 + 0x1861) & 0xFFFF; });
        s.SpanRow(1, At(3), At(28));
        Span16Filter(level);
        for (i32 x = 0; x < 32; ++x) {
            u32 p = before.Get(x, 1);
            EXPECT_EQ(s.Get(x, 1), x >= 3 && x <= 28 ? (p >> 1) & 0x7BEF : p) << level << " " << x;
        }
    }
}

// Texels held as screen pixels are shown unchanged by the rows, the columns
// and the perspective rows.
TEST_P(Colour16, SixteenBitTexelsAreShownUnchanged) {
    Texels wide(16, 16, 4, 2);
    wide.FillWith([](i32 x, i32 y) { return (u32)(0xF81F ^ (x * 0x0821) ^ (y * 0x1003)) & 0xFFFF; });
    wide.Use();
    Surface s(16, 16, 2);
    for (i32 y = 0; y < 16; ++y) {
        s.SpanRow(y, At(0, 0), At(15, 0));
        Span16Texture16(0, y << 16, 16 << 16, y << 16);
    }
    for (i32 y = 0; y < 16; ++y)
        for (i32 x = 0; x < 16; ++x) EXPECT_EQ(s.Get(x, y), (u32)(0xF81F ^ (x * 0x0821) ^ (y * 0x1003)) & 0xFFFF);
    Surface c(16, 16, 2);
    for (i32 x = 0; x < 16; ++x) {
        c.ColumnAt(x);
        Column16Texture16(0, 15, x << 16, 0, x << 16, 16 << 16);
    }
    EXPECT_EQ(c.Differences(s), 0);
    Surface p(16, 16, 2);
    p.SpanRow(3, At(0, 0), At(0, 0));
    Span16Perspective16(5 << 16, 3 << 16, 9 << 16, 3 << 16, 40, 400);
    EXPECT_EQ(p.Get(0, 3), s.Get(5, 3));
}

// Shine lifts red and blue by sh = table >> 3 and green by twice that, each
// field saturating on its own: a green near the top stops at 63 and never
// carries into red.
TEST_P(Colour16, ShinyGreenStopsAt63) {
    Raster.Red = 16, Raster.Green = 240, Raster.Blue = 8; // fields 2, 60, 1
    Raster.ShineStrength = 65;
    Surface s(16, 2, 2);
    s.SpanRow(0, At(0), At(15));
    Span16Shiny(255, 255, 255, 255);
    // A shine of a few units: enough to push green past 63, not red or blue.
    u32 sh = Raster.ShineTable[128 + ((255u << 8) * 65 >> 15)] >> 3;
    ASSERT_GE(sh, 2u);
    ASSERT_LE(sh, 20u);
    for (i32 x = 0; x < 16; ++x) EXPECT_EQ(s.Get(x, 0), Rgb16(2 + sh, 63, 1 + sh, 255)) << x;
}

// The shine index 128 + offset + ((h x k) >> 15) reaches 761 of the 512-byte
// table at full strength and offset; it stops at 511, whose value (255) every
// entry from 384 on has.
TEST_P(Colour16, ShineIndexStopsAtTheTablesEnd) {
    Raster.ShineBase = 128 + 127;
    Raster.ShineStrength = 255;
    Raster.Red = Raster.Green = Raster.Blue = 0;
    Surface s(16, 2, 2);
    s.SpanRow(0, At(0), At(15));
    Span16Shiny(200, 200, 255, 255);
    for (i32 x = 0; x < 16; ++x) EXPECT_EQ(s.Get(x, 0), Rgb16(31, 62, 31, 200)) << x;
    EXPECT_TRUE(s.GuardsIntact());
}

// The blend of 16-bit textures reads two-byte texels: a red texel over a blue
// pixel gives half of each.
TEST_P(Colour16, BlendOfSixteenBitTexturesReadsSixteenBitTexels) {
    Texels wide(8, 1, 3, 2);
    wide.FillWith([](i32 x, i32) { return x < 4 ? 0xF800u : 0x07E0u; });
    wide.Use();
    Surface s(8, 2, 2);
    s.Clear(0x001F);
    s.SpanRow(0, At(0, 0), At(7, 0));
    Span16Blend16(0, 0, 8 << 16, 0);
    for (i32 x = 0; x < 8; ++x) EXPECT_EQ(s.Get(x, 0), x < 4 ? 0x780Fu : 0x03EFu) << x;
    EXPECT_TRUE(s.GuardsIntact());
}

// Light adds the texel to each field (twice to green), saturating per field.
TEST_P(Colour16, LightSaturatesEachField) {
    Texels t(4, 1, 2, 1);
    t.FillWith([](i32 x, i32) { return x == 0 ? 3 : 40; });
    t.Use();
    Surface s(4, 2, 2);
    s.Clear(Rgb16(10, 20, 30, 255));
    u32 d = s.Get(0, 0), r = d >> 11, g = d >> 5 & 63, b = d & 31;
    s.SpanRow(0, At(0, 0), At(3, 0));
    Span16Light(0, 0, 4 << 16, 0);
    EXPECT_EQ(s.Get(0, 0), Rgb16(r + 3, g + 6, b + 3 < 31 ? b + 3 : 31, 255));
    EXPECT_EQ(s.Get(1, 0), Rgb16(31, 63, 31, 255));
}

// Screen-format texels shaded field by field: red (t >> 11) x i >> 8 and so on.
TEST_P(Colour16, ShadedSixteenBitTexelsScaleEachField) {
    Texels wide(4, 1, 2, 2);
    wide.FillWith([](i32, i32) { return 0xFFFFu; });
    wide.Use();
    Surface s(8, 2, 2);
    s.SpanRow(0, At(0), At(7));
    Span16ShadedTexture16(0, 0, 4 << 16, 0, 128 << 16, 128 << 16);
    EXPECT_EQ(s.Get(3, 0), (u32)(15 << 11 | 31 << 5 | 15));
}

// The filter lowers each field by 32 - level: by 16 at the largest level 16,
// never below 0.
TEST_P(Colour32, FilterAtLevelSixteenLowersEachFieldBySixteen) {
    struct Case {
        u32 level, before, after;
    } cases[] = {{16, 0x808080, 0x707070}, {16, 0x0F2010, 0x001000}, {(u32)-15, 0x808080, 0x515151},
                 {40, 0x808080, 0x707070}, {0, 0xFF102030, 0x000010}};
    for (const Case &c : cases) {
        Surface s(8, 2, 4);
        s.Clear(c.before);
        s.SpanRow(1, At(0), At(7));
        Span32Filter(c.level);
        for (i32 x = 0; x < 8; ++x) EXPECT_EQ(s.Get(x, 1), c.after) << std::hex << c.before;
    }
}

// Components plus the shine entry stop at 255 before they are scaled.
TEST_P(Colour32, ShinyNeverPassesTwoFiftyFive) {
    Raster.Red = 250, Raster.Green = 10, Raster.Blue = 255;
    Raster.ShineBase = 128 + 127;
    Raster.ShineStrength = 255;
    Surface s(16, 2, 4);
    s.SpanRow(0, At(0), At(15));
    Span32Shiny(255, 255, 255, 255);
    u32 top = 255 * 255 >> 8;
    for (i32 x = 0; x < 16; ++x) EXPECT_EQ(s.Get(x, 0), top << 16 | top << 8 | top) << x;
    // No shine: the Gouraud colour.
    Raster.ShineStrength = 0;
    Raster.ShineBase = 0;
    Surface g(16, 2, 4);
    g.SpanRow(0, At(0), At(15));
    Span32Shiny(128, 128, 255, 255);
    EXPECT_EQ(g.Get(5, 0), (u32)(250 * 128 >> 8 << 16 | 10 * 128 >> 8 << 8 | 255 * 128 >> 8));
}

// Half the palette colour (green's low bit dropped) plus half the pixel.
TEST_P(Colour32, BlendIsAnEvenMix) {
    Texels t(2, 1, 1, 1);
    t.FillWith([](i32, i32) { return 77; });
    t.Use();
    Surface s(4, 2, 4);
    s.Clear(0xFF406080u);
    s.SpanRow(0, At(0, 0), At(1, 0));
    Span32Blend(0, 0, 2 << 16, 0);
    u32 half = (u32)(TestRed(77) >> 1) << 16 | (u32)((77 & 254) >> 1) << 8 | (TestBlue(77) >> 1);
    EXPECT_EQ(s.Get(0, 0), half + 0x203040u);
}

INSTANTIATE_TEST_SUITE_P(TwoBytes, Colour16, ::testing::Values(2u));
INSTANTIATE_TEST_SUITE_P(FourBytes, Colour32, ::testing::Values(4u));

class Colour8 : public RasterTest {};

// The ramp of TEX_FUNC settles on entry 32 for every intensity a converter
// hands over.
TEST_P(Colour8, FuncDrawsRampEntry32) {
    for (i32 t : {0, 100, 254}) {
        Surface s(16, 2, 1);
        s.SpanRow(0, At(1), At(14));
        Span8Func(t, 254 - t);
        for (i32 x = 1; x <= 14; ++x) EXPECT_EQ(s.Get(x, 0), 32u) << t;
        EXPECT_EQ(s.Get(0, 0), 0u);
    }
}

TEST_P(Colour8, FilterAppliesThePaletteTableOfItsLevel) {
    Surface s(16, 2, 1);
    s.FillWith([](i32 x, i32) { return (u32)x * 9; });
    s.SpanRow(0, At(2), At(12));
    Span8Filter(27);
    for (i32 x = 0; x < 16; ++x) EXPECT_EQ(s.Get(x, 0), x >= 2 && x <= 12 ? TestShade(27, x * 9) : (u32)x * 9);
}

// Zone fillers pass the plain result through the zone's table, and draw
// nothing without one.
TEST_P(Colour8, ZoneFillersRemapThePlainResult) {
    static u8 remap[256];
    for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(255 - i);
    Texels t(16, 4, 4, 1);
    t.FillWith([](i32 x, i32 y) { return 1 + x + 16 * y; });
    t.Use();
    Raster.Colour = 60;
    struct Case {
        const char *name;
        void (*plain)();
        void (*zone)();
    } cases[] = {
        {"texture", [] { Span8Texture(0, 1 << 16, 16 << 16, 2 << 16); },
         [] { Span8TextureQueued(0, 1 << 16, 16 << 16, 2 << 16); }},
        {"texture b", [] { Span8Texture(0, 1 << 16, 16 << 16, 2 << 16); },
         [] { Span8TextureQueuedB(0, 1 << 16, 16 << 16, 2 << 16); }},
        {"gouraud", [] { Span8Gouraud(10, 250); }, [] { Span8GouraudQueued(10, 250); }},
        {"keyed", [] { Span8KeyedTexture(0, 1 << 16, 16 << 16, 2 << 16); },
         [] { Span8KeyedTextureQueued(0, 1 << 16, 16 << 16, 2 << 16); }},
        {"shaded", [] { Span8ShadedTexture(0, 0, 16 << 16, 3 << 16, 0, 0xFE0000); },
         [] { Span8ShadedTextureQueued(0, 0, 16 << 16, 3 << 16, 0, 0xFE0000); }},
        {"tile", [] { Span8TileCopy(0, 16, 2, 3); }, [] { Span8TileCopyQueued(0, 16, 2, 3); }},
        {"column",
         [] { Column8Texture(0, 15, 0, 0, 16 << 16, 4 << 16); },
         [] { Column8TextureQueued(0, 15, 0, 0, 16 << 16, 4 << 16); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool column = std::string(c.name) == "column";
        Surface plain(16, 16, 1), zone(16, 16, 1), none(16, 16, 1);
        for (Surface *s : {&plain, &zone, &none}) s->Clear(255);
        auto aim = [column](Surface &s) {
            if (column) s.ColumnAt(4); else s.SpanRow(4, At(0, 0), At(15, 0));
        };
        aim(plain);
        c.plain();
        CurrentRemapTable = remap;
        aim(zone);
        c.zone();
        CurrentRemapTable = nullptr;
        aim(none);
        c.zone();
        for (i32 y = 0; y < 16; ++y)
            for (i32 x = 0; x < 16; ++x) ASSERT_EQ(none.Get(x, y), 255u) << "without a table";
        i32 drawn = 0;
        for (i32 y = 0; y < 16; ++y)
            for (i32 x = 0; x < 16; ++x) {
                u32 p = plain.Get(x, y);
                if (p == 255) {
                    EXPECT_EQ(zone.Get(x, y), 255u);
                    continue;
                }
                ++drawn;
                EXPECT_EQ(zone.Get(x, y), remap[p]) << x << "," << y;
            }
        EXPECT_GE(drawn, 16);
    }
}

INSTANTIATE_TEST_SUITE_P(OneByte, Colour8, ::testing::Values(1u));

// The same span at every size: 32 bits equal the 8-bit picture through the
// palette, 16 bits its 5-6-5 fields. Shaded kinds differ by design (tables at
// each size), and so do the 16-bit column and tile copiers, which go through
// the tables at full intensity.
class CrossDepth : public QenTest {};

TEST_F(CrossDepth, UnshadedKindsMatchThePaletteAtEverySize) {
    ASSERT_EQ(OpenQuietSystem(0x18), 0);
    Raster = RasterState{};
    LoadTestPaletteTables();
    Texels t(32, 16, 5, 1);
    t.FillWith([](i32 x, i32 y) { return (x * 5 + y * 11) % 7 ? (u32)(x * 7 + y * 13) & 255 : 0; });
    t.Use();
    struct Kind {
        const char *name;
        void (*draw)(u32 bytes, Surface &s);
        bool sixteen;
    } kinds[] = {
        {"texture",
         [](u32 b, Surface &s) {
             for (i32 y = 0; y < 20; ++y) {
                 s.SpanRow(y, At(2 + y / 3, 0x321), At(37 - y, 0x9AB));
                 SpanTextureRoutine f[] = {Span8Texture, Span16Texture, nullptr, Span32Texture};
                 f[b - 1](3 << 16, y << 15, 29 << 16, (15 << 16) - y * 9000);
             }
         },
         true},
        {"keyed over flat",
         [](u32 b, Surface &s) {
             u32 colour = b == 1 ? 33 : b == 2 ? (u32)(TestRed(33) >> 3 << 11 | 33 >> 2 << 5 | TestBlue(33) >> 3)
                                               : (u32)(TestRed(33) << 16 | 33 << 8 | TestBlue(33));
             SpanColourRoutine flat[] = {Span8Flat, Span16Flat, nullptr, Span32Flat};
             SpanTextureRoutine keyed[] = {Span8KeyedTexture, Span16KeyedTexture, nullptr, Span32KeyedTexture};
             for (i32 y = 0; y < 20; ++y) {
                 s.SpanRow(y, At(1), At(38));
                 flat[b - 1](colour);
                 s.SpanRow(y, At(35 - y), At(4 + y / 2));
                 keyed[b - 1](28 << 16, y << 15, 1 << 16, (y / 2) << 16);
             }
         },
         true},
        {"perspective",
         [](u32 b, Surface &s) {
             SpanPerspectiveRoutine f[] = {Span8Perspective, Span16Perspective, nullptr, Span32Perspective};
             for (i32 y = 0; y < 20; ++y) {
                 s.SpanRow(y, At(0), At(39));
                 f[b - 1](0, (y * 3 / 4) << 16, (32 << 16) - 128, (15 - y / 2) << 16, 100 + y * 50, 2000);
             }
         },
         true},
        {"columns",
         [](u32 b, Surface &s) {
             ColumnRoutine f[] = {Column8Texture, nullptr, nullptr, Column32Texture};
             for (i32 x = 0; x < 40; ++x) {
                 s.ColumnAt(x);
                 f[b - 1](x / 4, 19 - x / 5, x << 14, 0, (31 - x / 2) << 16, 15 << 16);
             }
         },
         false},
        {"tiles",
         [](u32 b, Surface &s) {
             SpanTileRoutine f[] = {Span8TileCopy, nullptr, nullptr, Span32TileCopy};
             for (i32 y = 0; y < 20; ++y) {
                 Raster.RasterRow = s.Row(y);
                 f[b - 1](y % 3, 40, (y + 5) % 16, y);
             }
         },
         false},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        Surface s8(40, 20, 1), s16(40, 20, 2), s32(40, 20, 4);
        s16.Clear((u32)(TestRed(0) >> 3) << 11 | TestBlue(0) >> 3);
        s32.Clear((u32)TestRed(0) << 16 | TestBlue(0));
        s8.SetPort(0, 0, 39, 19);
        LoadRasterTexturePalette(TestPlanes(1));
        k.draw(1, s8);
        s32.SetPort(0, 0, 39, 19);
        LoadRasterTexturePalette(TestPlanes(4));
        k.draw(4, s32);
        if (k.sixteen) {
            s16.SetPort(0, 0, 39, 19);
            LoadRasterTexturePalette(TestPlanes(2));
            k.draw(2, s16);
        }
        i32 differ32 = 0, differ16 = 0, drawn = 0;
        for (i32 y = 0; y < 20; ++y)
            for (i32 x = 0; x < 40; ++x) {
                u32 i = s8.Get(x, y);
                drawn += i != 0;
                u32 rgb = (u32)TestRed(i) << 16 | TestGreen(i) << 8 | TestBlue(i);
                differ32 += s32.Get(x, y) != rgb;
                u32 fields = (u32)(TestRed(i) >> 3) << 11 | (TestGreen(i) >> 2) << 5 | TestBlue(i) >> 3;
                if (k.sixteen) differ16 += s16.Get(x, y) != fields;
            }
        EXPECT_EQ(differ32, 0);
        EXPECT_EQ(differ16, 0);
        EXPECT_GT(drawn, 300);
    }
}

} // namespace
