// Horizon bands (TEX_MAP4) at 1, 2 and 4 bytes per pixel over horizon tables
// filled by the tests: columns standing on their lifted base rows and
// climbing the texture, the column groups of each detail mode and of the
// four-column loop, the lean of a band with height, the clip box, and the
// cases that draw nothing.
#include <functional>
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/method_convert.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

constexpr i32 W = 32, H = 24;
constexpr u32 ENTRIES = HORIZON_TABLE_BYTES / 4;
constexpr u32 BACKGROUND = 0, COLOUR = 99;

// Texel (x, y) of the band texture.
u32 BandTexel(i32 x, i32 y) {
    return (u32)(10 + x + 8 * y);
}

u32 TexelPixel(u32 bytes, u32 i) {
    if (bytes == 1) return i;
    if (bytes == 2)
        return ColourTableRed[TestRed(i) >> 3][255] | ColourTableGreen[TestGreen(i) >> 2][255] |
               ColourTableBlue[TestBlue(i) >> 3][255];
    return (u32)TestRed(i) << 16 | (u32)TestGreen(i) << 8 | TestBlue(i);
}

// Both tables in blocks of exactly 1600 entries: the first a step of one
// texel per row, the second no lift, until a test says otherwise.
class Band : public PolygonTest {
  protected:
    void SetUp() override {
        PolygonTest::SetUp();
        upper.reset(new u32[ENTRIES]);
        lower.reset(new u32[ENTRIES]);
        Tables([](u32) { return 65536u; }, [](u32) { return 0u; });
        RasterHorizon1 = upper.get();
        RasterHorizon2 = lower.get();
        RasterHorizonMode = 0;
        RasterViewFlag10 = 0;
        texture = MakeTexture(TEX_MAP4, 8, 4);
        texture->FillWith(BandTexel);
        texture->SetColour((u8)COLOUR);
    }
    void TearDown() override {
        RasterHorizon1 = RasterHorizon2 = nullptr;
        RasterHorizonMode = 0;
        RasterViewFlag10 = 0;
        PolygonTest::TearDown();
    }
    void Tables(std::function<u32(u32)> step, std::function<u32(u32)> lift) {
        for (u32 i = 0; i < ENTRIES; ++i) upper[i] = step(i), lower[i] = lift(i);
    }
    u32 Pixel(u32 i) const { return TexelPixel(Bytes(), i); }
    void Mode(u32 mode, bool fourColumns) {
        RasterHorizonMode = mode;
        RasterViewFlag10 = fourColumns ? 1 : 0;
    }
    // The band from column x0 to x2 with its top at row y0, vertex 2's row y2
    // and vertex 3's y3 (the base is their middle, the lean their
    // difference).
    void Draw(i32 x0, i32 y0, i32 x2, i32 y2, i32 y3, u16 offset = 5, TestTexture *t = nullptr) {
        TestPolygon p(t ? t : texture.get());
        p.Vertex((float)x0, (float)y0).Vertex((float)x2, (float)y0).Vertex((float)x2, (float)y2);
        p.Vertex((float)x0, (float)y3).Extras(offset, 0);
        p.Draw();
    }
    // The lowest row of each column that is not the background, -1 for none.
    static std::vector<i32> Bottoms(const Surface &s, u32 background) {
        std::vector<i32> rows;
        for (i32 x = 0; x < s.Width(); ++x) {
            i32 bottom = -1;
            for (i32 y = 0; y < s.Height(); ++y)
                if (s.Get(x, y) != background) bottom = y;
            rows.push_back(bottom);
        }
        return rows;
    }

    std::unique_ptr<u32[]> upper, lower;
    std::unique_ptr<TestTexture> texture;
};

// A band on flat tables from column 3 to 28, top row 4, base row 17: each
// column shows the texture's rows from the last up, one per row, then the
// texture's colour up to row 4; texel columns from the offset 5 on. The four
// column loop takes texel columns from 4 (the offset rounded down to a
// multiple of 4), two rows per texel row, and leaves the 26 columns' last 2
// undrawn. The detail modes group columns that share one table entry, so on
// flat tables they all draw alike.
TEST_P(Band, ColumnsClimbTheTextureFromTheirBaseRow) {
    for (bool four : {false, true})
        for (u32 mode = 0; mode < 4; ++mode) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (four ? " four columns" : ""));
            Mode(mode, four);
            Surface s(W, H, Bytes());
            Draw(3, 4, 28, 17, 17);
            for (i32 y = 0; y < H; ++y)
                for (i32 x = 0; x < W; ++x) {
                    u32 expected = BACKGROUND;
                    if (x >= 3 && x <= (four ? 26 : 28) && y >= 4 && y <= 17) {
                        i32 column = four ? (4 + x - 3) % 8 : (5 + x - 3) & 7;
                        i32 climbed = four ? (17 - y) / 2 : 17 - y;
                        expected = Pixel(climbed < 4 ? BandTexel(column, 3 - climbed) : COLOUR);
                    }
                    ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
                }
            EXPECT_TRUE(s.GuardsIntact());
        }
}

// The second table lifts each column by its entry; the columns of a group
// stand on the entry of the group's first column. Detail 2 (and 3) single
// columns, 1 pairs from the left, 0 groups of four aligned on multiples of 4
// with single columns before and after, the four-column loop groups of four
// from the left.
TEST_P(Band, DetailModesGroupTheColumns) {
    Tables([](u32) { return 65536u; }, [](u32 i) { return i % 5; });
    const i32 x0 = 2, x2 = 29;
    struct Case {
        u32 mode;
        bool four;
        std::function<i32(i32)> first; // the first column of x's group
    } cases[] = {
        {2, false, [](i32 x) { return x; }},
        {3, false, [](i32 x) { return x; }},
        {1, false, [](i32 x) { return x0 + (x - x0) / 2 * 2; }},
        {0, false, [](i32 x) { return x < 4 || x > 27 ? x : x / 4 * 4; }},
        {0, true, [](i32 x) { return x0 + (x - x0) / 4 * 4; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.four ? " four columns" : ""));
        Mode(c.mode, c.four);
        Surface s(W, H, Bytes());
        Draw(x0, 0, x2, 20, 20);
        std::vector<i32> bottoms = Bottoms(s, BACKGROUND);
        for (i32 x = 0; x < W; ++x) {
            i32 expected = x < x0 || x > x2 ? -1 : 20 - c.first(x) % 5;
            EXPECT_EQ(bottoms[(size_t)x], expected) << "column " << x;
        }
    }
}

// Column x takes entry x - PortLeft: the same band in a port 2 columns
// further left stands on entries 2 further on.
TEST_P(Band, ColumnsTakeTheEntryOfTheirPlaceInThePort) {
    Tables([](u32) { return 65536u; }, [](u32 i) { return i; });
    Mode(2, false);
    for (i32 left : {5, 3}) {
        Surface s(W, H, Bytes());
        s.SetPort(left, 0, 31, 23);
        Draw(8, 0, 20, 22, 22);
        std::vector<i32> bottoms = Bottoms(s, BACKGROUND);
        for (i32 x = 8; x <= 20; ++x) EXPECT_EQ(bottoms[(size_t)x], 22 - (x - left)) << "port left " << left;
    }
}

// With vertex 3 h rows below vertex 2, the base runs from 0.2 h above the
// middle row at the left column to 0.3 h below it at the right (a quarter
// of (h << 16) / (width / 2) per column); a band rising the other way starts
// 0.3 h below and ends 0.2 h above. Rows are taken rounding down, and
// 0.3 is 19660 / 65536, just under: h = 10 starts 2 rows below.
TEST_P(Band, ABandLeansByItsHeight) {
    Mode(2, false);
    struct Case {
        i32 y2, y3, first, last;
    } cases[] = {{10, 20, 13, 17}, {20, 10, 17, 13}, {15, 15, 15, 15}};
    for (const Case &c : cases) {
        Surface s(W, H, Bytes());
        Draw(4, 0, 19, c.y2, c.y3);
        std::vector<i32> bottoms = Bottoms(s, BACKGROUND);
        EXPECT_EQ(bottoms[4], c.first) << c.y2 << " to " << c.y3;
        EXPECT_EQ(bottoms[19], c.last) << c.y2 << " to " << c.y3;
        for (i32 x = 5; x <= 19; ++x)
            EXPECT_TRUE(c.y3 >= c.y2 ? bottoms[(size_t)x] >= bottoms[(size_t)x - 1]
                                     : bottoms[(size_t)x] <= bottoms[(size_t)x - 1]);
    }
}

// The smallest cases that draw nothing: bands under two columns or reversed,
// no horizon tables, and groups of four columns over a texture narrower than
// four; and what still draws beside them.
TEST_P(Band, BandsThatCannotBeDrawnDrawNothing) {
    auto narrow = MakeTexture(TEX_MAP4, 2, 4);
    narrow->FillWith(BandTexel);
    struct Case {
        const char *name;
        i32 x0, x2;
        u32 mode;
        bool four, tables, narrow, draws;
    } cases[] = {
        {"one column", 10, 10, 2, false, true, false, false},
        {"reversed", 20, 10, 2, false, true, false, false},
        {"reversed, four columns", 20, 10, 0, true, true, false, false},
        {"two columns", 10, 11, 2, false, true, false, true},
        {"no tables", 4, 20, 2, false, false, false, false},
        {"no tables, four columns", 4, 20, 0, true, false, false, false},
        {"groups of four, 2 texels wide", 4, 20, 0, false, true, true, false},
        {"four columns, 2 texels wide", 4, 20, 0, true, true, true, false},
        {"pairs, 2 texels wide", 4, 20, 1, false, true, true, true},
        {"single columns, 2 texels wide", 4, 20, 2, false, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mode(c.mode, c.four);
        RasterHorizon1 = c.tables ? upper.get() : nullptr;
        RasterHorizon2 = c.tables ? lower.get() : nullptr;
        Surface s(W, H, Bytes());
        Draw(c.x0, 2, c.x2, 18, 18, 5, c.narrow ? narrow.get() : nullptr);
        i32 drawn = 0;
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x) drawn += s.Get(x, y) != BACKGROUND;
        EXPECT_EQ(drawn > 0, c.draws) << drawn;
        EXPECT_TRUE(s.GuardsIntact());
    }
}

// A band reaching past every side of a port in the middle of the surface,
// from above the window: nothing outside the port changes, and inside it
// the columns are those of the flat band's formula, rows cut at the bottom
// passed over as if drawn.
TEST_P(Band, TheClipBoxCutsColumnsAndRows) {
    for (bool four : {false, true})
        for (u32 mode : {0u, 1u, 2u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (four ? " four columns" : ""));
            Mode(mode, four);
            Surface s(W, H, Bytes());
            s.FillWith([](i32 x, i32 y) { return (u32)(x * 3 + y) & 255; });
            s.SetPort(5, 3, 26, 19);
            const u64 outside = s.OutsideChecksum();
            Draw(-6, -30, 40, 21, 21, 6);
            EXPECT_EQ(s.OutsideChecksum(), outside);
            EXPECT_TRUE(s.GuardsIntact());
            for (i32 y = 3; y <= 19; ++y)
                for (i32 x = 5; x <= 26; ++x) {
                    i32 column = four ? (4 + x + 6) % 8 : (6 + x + 6) & 7;
                    i32 climbed = four ? (21 - y) / 2 : 21 - y;
                    u32 expected = Pixel(climbed < 4 ? BandTexel(column, 3 - climbed) : COLOUR);
                    ASSERT_EQ(s.Get(x, y), expected) << x << "," << y;
                }
        }
}

// Cut at the bottom, a column keeps the texels it shows uncut, with texture
// steps that are not whole rows.
TEST_P(Band, ColumnsCutAtTheBottomKeepTheirTexels) {
    Tables([](u32 i) { return 9000u + 977u * (i % 7); }, [](u32 i) { return i % 3; });
    for (bool four : {false, true})
        for (u32 mode : {0u, 2u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + (four ? " four columns" : ""));
            Mode(mode, four);
            Surface whole(W, H, Bytes());
            Draw(1, 0, 30, 20, 22);
            Surface cut(W, H, Bytes());
            cut.SetPort(0, 0, 31, 12);
            Draw(1, 0, 30, 20, 22);
            i32 drawn = 0;
            for (i32 y = 0; y <= 12; ++y)
                for (i32 x = 0; x < W; ++x) {
                    drawn += whole.Get(x, y) != BACKGROUND;
                    ASSERT_EQ(cut.Get(x, y), whole.Get(x, y)) << x << "," << y;
                }
            EXPECT_GT(drawn, 200);
        }
}

// A port reaching above its window: the columns begin at the window's first
// row, their colour filled up to there.
TEST_P(Band, APortAboveTheWindowFillsFromItsFirstRow) {
    Surface s(W, H, Bytes());
    s.SetPort(0, -3, 31, 23);
    Draw(2, -10, 20, 5, 5);
    EXPECT_TRUE(s.GuardsIntact());
    EXPECT_EQ(s.Get(10, 0), Pixel(COLOUR));
    EXPECT_EQ(s.Get(10, 5), Pixel(BandTexel((5 + 8) & 7, 3)));
}

// Steps that never climb: 0 keeps the texture's last row all the way up;
// a negative step leaves the texture at once, and the column takes the
// texture's colour above its base row.
TEST_P(Band, ColumnsLeavingTheTextureTakeItsColour) {
    for (bool four : {false, true}) {
        Mode(2, four);
        for (u32 step : {0u, 0xFFFF0000u}) {
            SCOPED_TRACE(std::to_string(step) + (four ? " four columns" : ""));
            Tables([step](u32) { return step; }, [](u32) { return 0u; });
            Surface s(W, H, Bytes());
            Draw(4, 2, 19, 18, 18, 4);
            const u32 last = Pixel(BandTexel(4, 3));
            EXPECT_EQ(s.Get(4, 18), last);
            EXPECT_EQ(s.Get(4, 17), four || step == 0 ? last : Pixel(COLOUR));
            EXPECT_EQ(s.Get(4, 2), step == 0 ? last : Pixel(COLOUR));
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Band, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

} // namespace
