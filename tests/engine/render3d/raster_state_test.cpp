// What converters load into the rasteriser state per polygon.
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/span_fillers.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

// A port moved partly off its window keeps negative left and top; the clip
// box starts at the window's first column and row instead, so that a span or
// column is never written before the buffer.
TEST(RasterState, ClipBoxOfAPortHangingOffItsWindowStartsAtZero) {
    struct Case {
        i32 left, top, right, bottom;
    } cases[] = {{-5, -3, 20, 15}, {4, 7, 31, 23}, {-40, 2, 0, 9}};
    for (const Case &c : cases) {
        ::PortLeft = c.left, ::PortTop = c.top, ::ClipRight = c.right, ::ClipBottom = c.bottom;
        ::LineBytes = 1234;
        LoadRasterClip();
        EXPECT_EQ(Raster.PortLeft, c.left > 0 ? c.left : 0);
        EXPECT_EQ(Raster.PortTop, c.top > 0 ? c.top : 0);
        EXPECT_EQ(Raster.ClipRight, c.right);
        EXPECT_EQ(Raster.ClipBottom, c.bottom);
        EXPECT_EQ(Raster.LineBytes, 1234u);
    }
}

// Spans reaching left of a port at (-5, -3) write from column 0 on.
TEST(RasterState, SpansOfAPortAtMinusFiveWriteNothingBeforeTheBuffer) {
    Surface s(32, 24, 1);
    Texels t(1, 1, 0, 1);
    t.FillWith([](i32, i32) { return 7; });
    t.Use();
    ::PortLeft = -5, ::PortTop = -3, ::ClipRight = 20, ::ClipBottom = 15;
    LoadRasterClip();
    s.SpanRow(0, -9 * 4096, 25 * 4096);
    Span8Flat(9);
    s.ColumnAt(0);
    Column8Texture(-8, 30, 0, 0, 0, 0);
    EXPECT_TRUE(s.GuardsIntact());
    for (i32 x = 1; x < 32; ++x) EXPECT_EQ(s.Get(x, 0), x <= 20 ? 9u : 0u) << x;
    for (i32 y = 0; y < 24; ++y) EXPECT_EQ(s.Get(0, y), y <= 15 ? 7u : 0u) << y;
}

// Missing remap tables read as the identity.
TEST(RasterState, MissingPaletteTablesReadAsTheIdentity) {
    LoadRasterPaletteTables(nullptr);
    for (u32 k = 0; k < 32; ++k)
        for (u32 c : {0u, 77u, 255u}) EXPECT_EQ(Raster.PaletteTables[k][c], c);
    u8 table[256];
    for (u32 c = 0; c < 256; ++c) table[c] = (u8)(c / 2);
    Palette p{};
    p.Remap[3] = table;
    LoadRasterPaletteTables(&p);
    EXPECT_EQ(Raster.PaletteTables[3][200], 100u);
    EXPECT_EQ(Raster.PaletteTables[4][200], 200u);
}

// The pixel tables of texture planes are kept per planes address; planes
// rewritten in place (a released bitmap palette taken for other colours, the
// fallback planes remade) give new tables, at 16 and 32 bits alike, however
// many palettes the polygons switch among.
class TexturePaletteTables : public QenTest, public ::testing::WithParamInterface<u32> {};

TEST_P(TexturePaletteTables, FollowThePlanesAsTheyChange) {
    const u32 bytes = GetParam();
    ASSERT_EQ(OpenQuietSystem(bytes == 2 ? 0x18 : 0x10), 0);
    auto colours = [](u32 salt) {
        std::vector<u8> rgb(768);
        for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i * 7 + salt * 31);
        return rgb;
    };
    auto expect = [bytes](const u8 (*planes)[256]) {
        LoadRasterTexturePalette(planes);
        EXPECT_EQ(Raster.TexturePalette, planes);
        for (u32 i = 0; i < 256; ++i) {
            u16 packed = (u16)(planes[0][i] << 11 | planes[1][i] << 5 | planes[2][i]);
            u32 rgb = (u32)planes[0][i] << 16 | (u32)planes[1][i] << 8 | planes[2][i];
            if (bytes == 2) {
                ASSERT_EQ(Raster.TextureColours16[i], packed) << i;
            } else {
                ASSERT_EQ(Raster.TextureColours32[i], rgb) << i;
            }
        }
    };
    std::vector<u16> numbers;
    for (u32 k = 0; k < 24; ++k) {
        std::vector<u8> rgb = colours(k);
        numbers.push_back(AddBitmapPalette(rgb.data(), 256));
        ASSERT_NE(numbers.back(), 0xFFFF);
    }
    for (u32 round = 0; round < 3; ++round)
        for (u16 n : numbers) expect(BitmapPalettePointer(n));
    const u8 (*reused)[256] = BitmapPalettePointer(numbers[3]);
    expect(reused);
    ReleaseBitmapPalette(numbers[3]);
    std::vector<u8> other = colours(99);
    ASSERT_EQ(AddBitmapPalette(other.data(), 256), numbers[3]);
    EXPECT_EQ(BitmapPalettePointer(numbers[3]), reused);
    expect(reused);
    EXPECT_EQ(Raster.TexturePalette[0][1], bytes == 2 ? other[3] >> 3 : other[3]);
    expect(PlanarPalette);
    // Whoever rewrites planes in place counts it.
    for (u32 i = 0; i < 256; ++i) PlanarPalette[1][i] = (u8)(i / 5);
    ++PaletteGeneration;
    expect(PlanarPalette);
}

INSTANTIATE_TEST_SUITE_P(Depths, TexturePaletteTables, ::testing::Values(2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

} // namespace
