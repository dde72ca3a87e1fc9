// The routine tables per pixel size: each target size gets its own members, and
// sizes without routines get members that draw nothing.
#include <array>
#include <cstring>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/primitives.h"
#include "tests/support/fixture.h"

namespace {

class PrimitiveTableTest : public QenTest {
  protected:
    // The system gives the colour tables; its palettes are held in 5-6-5.
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        memcpy(saved, PlanarPalette, sizeof saved);
    }
    void TearDown() override {
        memcpy(PlanarPalette, saved, sizeof saved);
        DrawBuffer = nullptr;
        QenTest::TearDown();
    }
    u8 saved[3][256];
};

// Calls every slot with arguments that would draw inside a 4 x 2 target.
void DrawWithEverySlot() {
    const u8 source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    static const u8 remap[256] = {};
    CurrentRemapTable = remap;
    DrawPrimitives.BlitRect(BLIT_COPY, 0, 0, 4, 2, source, 1, 8);
    DrawPrimitives.BlitRect(BLIT_FILL, 0, 0, 4, 2, nullptr, 1, 8);
    DrawPrimitives.ScaleBlit(BLIT_SCALE, 0, 0, 4, 2, 4, 2, source, nullptr, 0, 8);
    DrawPrimitives.RemapBlit(BLIT_COPY, 0, 0, 4, 2, source, 1);
    DrawPrimitives.PortLine(0, 0, 3, 1, 1);
    DrawPrimitives.WindowLine(0, 1, 3, 0, 1);
    CurrentRemapTable = nullptr;
}

TEST_F(PrimitiveTableTest, EachPixelSizeGetsItsOwnMembers) {
    struct Case {
        u32 bytes;
        PlotPixelRoutine plot;
        BlitRectRoutine blit;
        LineRoutine line;
    };
    const Case cases[] = {
        {1, PlotPixel8, BlitRect8, PortLine8},
        {2, PlotPixel16, nullptr, PortLine16},
        {3, PlotPixel24, nullptr, nullptr},
        {4, PlotPixel32, nullptr, PortLine32},
    };
    for (const Case &c : cases) {
        SelectDrawPrimitives(1); // the previous target's members must all go
        SelectDrawPrimitives(c.bytes);
        EXPECT_EQ(DrawPrimitives.PlotPixel, c.plot) << c.bytes;
        if (c.blit) {
            EXPECT_EQ(DrawPrimitives.BlitRect, c.blit);
        } else {
            EXPECT_NE(DrawPrimitives.BlitRect, BlitRect8) << c.bytes;
        }
        if (c.line) {
            EXPECT_EQ(DrawPrimitives.PortLine, c.line);
        } else {
            EXPECT_NE(DrawPrimitives.PortLine, PortLine8) << c.bytes;
        }
        if (c.bytes == 1) {
            EXPECT_EQ(DrawPrimitives.ScaleBlit, ScaleBlit8);
            EXPECT_EQ(DrawPrimitives.RemapBlit, RemapBlit8);
            EXPECT_EQ(DrawPrimitives.WindowLine, WindowLine8);
        } else {
            EXPECT_NE(DrawPrimitives.ScaleBlit, ScaleBlit8) << c.bytes;
            EXPECT_NE(DrawPrimitives.RemapBlit, RemapBlit8) << c.bytes;
            EXPECT_NE(DrawPrimitives.WindowLine, WindowLine8) << c.bytes;
        }
    }
}

TEST_F(PrimitiveTableTest, MembersWithoutRoutinesDrawNothing) {
    for (u32 bytes : {3u, 0u, 5u, 9u}) {
        // A 4 x 2 target of this size (at least one byte a pixel) with guards.
        u32 size = bytes ? bytes : 1;
        std::vector<u8> mem(32 + 8 * size + 32, 0xEE);
        PortLeft = PortTop = PortOffsetX = PortOffsetY = 0;
        ClipRight = 3, ClipBottom = 1;
        LineBytes = 4 * size;
        PixelBytes = bytes;
        DrawBuffer = mem.data() + 32;
        SelectDrawPrimitives(1);
        SelectDrawPrimitives(bytes);
        std::vector<u8> before = mem;
        EXPECT_NE(DrawPrimitives.BlitRect, BlitRect8);
        DrawWithEverySlot();
        EXPECT_EQ(mem, before) << bytes;
        if (bytes == 0 || bytes > 4) {
            DrawPrimitives.PlotPixel(1, 1, 0x123456);
            EXPECT_EQ(mem, before) << bytes;
        }
    }
}

TEST_F(PrimitiveTableTest, WiderPixelsTakeTheirColourFromThePlanarPalette) {
    PlanarPalette[0][5] = 0x1F, PlanarPalette[1][5] = 0x21, PlanarPalette[2][5] = 0x03;
    struct Case {
        u32 bytes;
        u32 colour;
        std::vector<u8> pixel; // bytes of one pixel as stored
    };
    // The palette holds 5-6-5 components; 16-bit pixels go through the colour
    // tables at full level ((c x 255) >> 8), 32-bit pixels widen them.
    const Case cases[] = {
        {2, 5, {0x02, 0xF4}},              // 30 << 11 | 32 << 5 | 2 = 0xF402
        {3, 0x123456, {0x12, 0x34, 0x56}}, // the value itself, high byte first
        {4, 5, {0x18, 0x84, 0xF8, 0x00}},  // 0x00F88418
    };
    for (const Case &c : cases) {
        std::vector<u8> mem(16 + 6 * 3 * c.bytes + 16, 0xEE);
        std::vector<u8> block(mem.begin() + 16, mem.end() - 16);
        SelectSurface(mem.data() + 16, 0, 0, 5, 2, (u16)(8 * c.bytes));
        DrawPrimitives.PlotPixel(2, 1, c.colour);
        DrawPrimitives.PlotPixel(6, 1, c.colour);  // right of the clip
        DrawPrimitives.PlotPixel(-1, 1, c.colour); // left of it
        std::vector<u8> want = block;
        std::copy(c.pixel.begin(), c.pixel.end(), want.begin() + (6 + 2) * c.bytes);
        if (c.bytes != 3) {
            // A line along the last row in the same colour.
            DrawPrimitives.PortLine(-3, 2, 9, 2, c.colour);
            for (u32 x = 0; x < 6; ++x)
                std::copy(c.pixel.begin(), c.pixel.end(), want.begin() + (12 + x) * c.bytes);
        }
        EXPECT_EQ(std::vector<u8>(mem.begin() + 16, mem.end() - 16), want) << c.bytes;
        for (u32 i = 0; i < 16; ++i) {
            EXPECT_EQ(mem[i], 0xEE);
            EXPECT_EQ(mem[mem.size() - 1 - i], 0xEE);
        }
    }
}

// One colour index gives one pixel whatever draws it (a point, a line, a fill, a
// blit of an 8-bit picture), at each depth and with the palette held either
// way: in 5-6-5 components or in 8-bit ones.
u8 Index; // the 8-bit source pixel of the blits
const u8 IdentityRemap[256] = {
#define ROW(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7
#define ROWS(n) ROW(n), ROW(n + 8), ROW(n + 16), ROW(n + 24)
    ROWS(0), ROWS(32), ROWS(64), ROWS(96), ROWS(128), ROWS(160), ROWS(192), ROWS(224),
#undef ROWS
#undef ROW
};

TEST_F(PrimitiveTableTest, OneColourIndexGivesOnePixelWhateverDrawsIt) {
    struct Colour {
        u8 rgb[3]; // 8-bit components, each whole in 5-6-5
        u32 pixel16, pixel32;
    };
    const Colour colours[] = {
        {{200, 100, 48}, 0xC305, 0x00C86430}, // 24 << 11 | 24 << 5 | 5 at 16 bits
        {{0, 252, 8}, 0x07C0, 0x0000FC08},    // 0 << 11 | 62 << 5 | 0
    };
    struct Primitive {
        const char *name;
        void (*draw)(u32 colour);
    };
    const Primitive primitives[] = {
        {"PlotPixel", [](u32 c) { DrawPrimitives.PlotPixel(1, 1, c); }},
        {"PortLine", [](u32 c) { DrawPrimitives.PortLine(1, 1, 3, 1, c); }},
        {"WindowLine", [](u32 c) { DrawPrimitives.WindowLine(1, 1, 1, 2, c); }},
        {"BlitRect fill",
         [](u32 c) { DrawPrimitives.BlitRect(BLIT_FILL, 1, 1, 2, 2, nullptr, c, 8); }},
        {"BlitRect copy",
         [](u32) { DrawPrimitives.BlitRect(BLIT_COPY, 1, 1, 1, 1, &Index, 0, 8); }},
        {"ScaleBlit",
         [](u32) {
             DrawPrimitives.ScaleBlit(BLIT_SCALE, 1, 1, 2, 2, 1, 1, &Index, nullptr, 0, 8);
         }},
        {"RemapBlit", [](u32) { DrawPrimitives.RemapBlit(BLIT_COPY, 1, 1, 1, 1, &Index, 0); }},
    };
    CurrentRemapTable = IdentityRemap;
    for (bool held565 : {true, false}) {
        if (held565)
            SystemFlags |= SF_RGB565;
        else
            SystemFlags &= ~SF_RGB565;
        for (u16 bits : {16, 32}) {
            for (const Colour &c : colours) {
                Index = 77;
                for (u32 k = 0; k < 3; ++k) {
                    u32 shift = !held565 ? 0 : k == 1 ? 2 : 3;
                    PlanarPalette[k][Index] = (u8)(c.rgb[k] >> shift);
                }
                u32 want = bits == 16 ? c.pixel16 : c.pixel32;
                for (const Primitive &p : primitives) {
                    std::vector<u8> block(5 * 4 * 4, 0);
                    SelectSurface(block.data(), 0, 0, 4, 3, bits);
                    p.draw(Index);
                    u32 got = 0;
                    memcpy(&got, block.data() + (5 + 1) * (bits / 8), bits / 8);
                    EXPECT_EQ(got, want) << p.name << " at " << bits << " bits, palette held in "
                                         << (held565 ? "5-6-5" : "8 bits");
                }
            }
        }
    }
    CurrentRemapTable = nullptr;
}

TEST_F(PrimitiveTableTest, SelectSurfaceDrawsIntoAPlainBlock) {
    std::array<u8, 6 * 4> block{};
    SelectSurface(block.data(), 0, 0, 5, 3, 8);
    const u8 source[4] = {1, 2, 3, 4};
    DrawPrimitives.BlitRect(BLIT_COPY, 4, 2, 2, 2, source, 0, 8);
    DrawPrimitives.WindowLine(0, 0, 5, 0, 9);
    std::array<u8, 6 * 4> want{9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 3, 4};
    EXPECT_EQ(block, want);
}

} // namespace
