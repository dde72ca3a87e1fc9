// What converters load into the rasteriser state per polygon.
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

} // namespace
