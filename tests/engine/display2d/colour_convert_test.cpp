// Colour conversion: a red read from a palette file reaches the screen as red at
// every depth; intensities, byte order, colour keys and the square root.
#include "engine/display2d/colour_convert.h"
#include <cstring>
#include <string>
#include "engine/display2d/primitives.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/screen_palette.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

constexpr u8 RED = 5, WHITE = 6;

class ColourConvertTest : public ScreenTest {
  protected:
    // A palette file whose colour 5 is pure red and 6 white, loaded into a new
    // current palette.
    void LoadRedPalette() {
        std::string file = "PAL!";
        file += std::string("\x02\x00", 2);
        std::string colours(768, '\0');
        colours[3 * RED] = (char)255;
        colours[3 * WHITE] = colours[3 * WHITE + 1] = colours[3 * WHITE + 2] = (char)255;
        WriteFile("red.pal", file + colours);
        CurrentPaletteOf([](u32, u8 *c) { c[0] = c[1] = c[2] = 0; });
        ASSERT_EQ(LoadPalette("red.pal"), 0);
    }
    // One pixel drawn at (3, 2) of a full-screen window of the depth, presented.
    const HeadlessFrame &Present(u16 width, u16 height, u16 bits, u32 pixel) {
        HeadlessCapturePixels(true);
        EXPECT_EQ(SetScreenMode(width, height, bits), 0);
        u16 w = OpenWindow(width, height, bits, 0, 0);
        EXPECT_EQ(w, 0);
        if (bits == 8) {
            EXPECT_EQ(SetPalette(), 0);
        }
        Poke(3, 2, pixel);
        EXPECT_EQ(DumpWindow(w), 0);
        return LastFrame();
    }
};

struct Rgb {
    u32 r, g, b;
};
bool operator==(const Rgb &a, const Rgb &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// What the display shows for a frame's pixel: its masks' components, or the
// palette entry of an 8-bit one.
Rgb Shown(const HeadlessFrame &f, u32 x, u32 y) {
    u32 p = 0;
    u32 bytes = (f.bits + 7u) / 8u;
    for (u32 b = 0; b < bytes; ++b)
        p |= (u32)f.pixels[((size_t)y * f.width + x) * bytes + b] << (8 * b);
    if (f.bits == 8) return Rgb{f.palette[3 * p], f.palette[3 * p + 1], f.palette[3 * p + 2]};
    return Rgb{Component(p, f.redMask), Component(p, f.greenMask), Component(p, f.blueMask)};
}

TEST_F(ColourConvertTest, GoldenRedAtEightBits) {
    Open(0x8);
    LoadRedPalette();
    ASSERT_EQ(OpenWindow(16, 16, 8, 0, 0), 0); // PixelBytes 1 for the conversion
    u32 pixel = IndexToPixel(RED, 255);
    EXPECT_EQ(pixel, RED);
    CloseWindow(0);
    EXPECT_EQ(Shown(Present(640, 480, 8, pixel), 3, 2), (Rgb{248, 0, 0}));
}

TEST_F(ColourConvertTest, GoldenRedAtSixteenBits) {
    Open(0x8);
    LoadRedPalette();
    ASSERT_EQ(OpenWindow(16, 16, 16, 0, 0), 0);
    u32 pixel = IndexToPixel(RED, 255);
    EXPECT_EQ(pixel, 0xF000u); // 31 x 255 >> 8 = 30 in the red field
    EXPECT_EQ(IndexToPixel(WHITE, 256), 0xF7DEu);
    CloseWindow(0);
    const HeadlessFrame &f = Present(640, 480, 16, pixel);
    EXPECT_EQ(f.redMask, 0xF800u);
    EXPECT_EQ(Shown(f, 3, 2), (Rgb{30, 0, 0}));
}

TEST_F(ColourConvertTest, GoldenRedAtThirtyTwoBits) {
    Open(0x10);
    LoadRedPalette();
    u8 r, g, b;
    ASSERT_TRUE(PaletteColour8(RED, &r, &g, &b));
    const u8 bytes[3] = {b, g, r};
    u32 pixel = RgbToPixel32(bytes, 255);
    EXPECT_EQ(pixel, 0x00FE0000u);
    EXPECT_EQ(Shown(Present(800, 600, 32, pixel), 3, 2), (Rgb{254, 0, 0}));
}

// Colours held in 5-6-5 are expanded before any 8-bit-per-component use, so white
// stays (nearly) white instead of turning dark.
TEST_F(ColourConvertTest, ReducedColoursAreExpandedFirst) {
    Open(0x18);
    LoadRedPalette();
    u8 r, g, b;
    ASSERT_TRUE(PaletteColour8(WHITE, &r, &g, &b));
    EXPECT_EQ(r, 248);
    EXPECT_EQ(g, 252);
    EXPECT_EQ(b, 248);
    const u8 bytes[3] = {b, g, r};
    EXPECT_EQ(RgbToPixel32(bytes, 255), 0x00F7FBF7u);
    EXPECT_FALSE(PaletteColour8(256, &r, &g, &b));
}

TEST_F(ColourConvertTest, IntensityAboveFullActsAsFull) {
    Open(0x8);
    LoadRedPalette();
    for (u16 bits : {8, 16}) {
        u16 w = OpenWindow(16, 16, bits, 0, 0);
        ASSERT_EQ(SetCurrentWindow(w), 0);
        for (u16 index : {RED, WHITE, (u8)0})
            EXPECT_EQ(IndexToPixel(index, 300), IndexToPixel(index, 255)) << bits;
        EXPECT_EQ(RgbToPixel16(255, 255, 255, 1000), RgbToPixel16(255, 255, 255, 255));
        CloseWindow(w);
    }
}

TEST_F(ColourConvertTest, EightBitPixelsComeFromTheShadeTables) {
    Open(0);
    LoadRedPalette();
    ASSERT_EQ(OpenWindow(16, 16, 8, 0, 0), 0);
    // A fresh palette's tables map every colour to itself.
    EXPECT_EQ(IndexToPixel(WHITE, 10), WHITE);
    CurrentPalette->Remap[2][WHITE] = 77;
    EXPECT_EQ(IndexToPixel(WHITE, 32), 77u);
    EXPECT_EQ(IndexToPixel(WHITE, 47), 77u);
    EXPECT_EQ(IndexToPixel(WHITE, 48), WHITE);
    // Out of the palette's range, or without a palette: the index itself.
    EXPECT_EQ(IndexToPixel(300, 255), 300u);
    CurrentPalette = nullptr;
    EXPECT_EQ(IndexToPixel(9, 255), 9u);
}

TEST_F(ColourConvertTest, RgbToPixelTables) {
    Open(0x18);
    struct Case {
        u8 r, g, b;
        u16 intensity;
        u16 pixel16;
        u32 pixel32;
    };
    const Case cases[] = {
        {255, 0, 0, 255, 0xF000, 0x00FE0000},  {0, 255, 0, 255, 0x07C0, 0x0000FE00},
        {0, 0, 255, 255, 0x001E, 0x000000FE},  {255, 255, 255, 128, 0x7BEF, 0x007F7F7F},
        {200, 100, 50, 0, 0x0000, 0x00000000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RgbToPixel16(c.r, c.g, c.b, c.intensity), c.pixel16) << (int)c.r;
        const u8 bytes[3] = {c.b, c.g, c.r};
        EXPECT_EQ(RgbToPixel32(bytes, c.intensity), c.pixel32) << (int)c.r;
    }
}

TEST(ColourKey, FirstUniformBlockOrTheDepthsDefault) {
    struct Case {
        const char *what;
        u16 width, height, bits;
        i32 blockX, blockY; // a uniform 8 x 8 block there, -1 none
        u32 expect;
    };
    const Case cases[] = {
        {"no block, 16 bits", 20, 12, 16, -1, -1, 0xF81F},
        {"no block, 15 bits", 20, 12, 15, -1, -1, 0x7C1F},
        {"no block, 8 bits", 20, 12, 8, -1, -1, 0},
        {"no block, 32 bits", 20, 12, 32, -1, -1, 0},
        {"block, 16 bits", 20, 12, 16, 5, 3, 0xABCD},
        {"block, 8 bits", 20, 12, 8, 11, 3, 0xCD},
        {"block, 32 bits", 20, 12, 32, 0, 0, 0x12ABCD},
        {"block at the last place looked", 20, 12, 16, 11, 3, 0xABCD},
        {"eight lines: never looked at", 20, 8, 16, 0, 0, 0xF81F},
    };
    for (const Case &c : cases) {
        u32 bytes = (c.bits + 7u) / 8u;
        std::vector<u8> pixels((size_t)c.width * c.height * bytes);
        // Every pixel differs from its neighbours ...
        for (u32 i = 0; i < (u32)c.width * c.height; ++i)
            for (u32 k = 0; k < bytes; ++k) pixels[i * bytes + k] = (u8)((i * 7 + k) * 13 + 1);
        // ... except in the block.
        if (c.blockX >= 0)
            for (u32 y = 0; y < 8; ++y)
                for (u32 x = 0; x < 8; ++x)
                    for (u32 k = 0; k < bytes; ++k)
                        pixels[(((size_t)c.blockY + y) * c.width + c.blockX + x) * bytes + k] =
                            (u8)(0x12ABCD >> (8 * k));
        EXPECT_EQ(FindColourKey(pixels.data(), c.width, c.height, c.bits), c.expect) << c.what;
    }
}

TEST(ColourKey, FullBlockNeededNotJustThreePixels) {
    std::vector<u8> pixels(16 * 16, 0);
    for (u32 i = 0; i < pixels.size(); ++i) pixels[i] = (u8)(i + 1);
    // Equal right and lower neighbours at (2, 2), but the block is not uniform.
    pixels[2 * 16 + 2] = pixels[2 * 16 + 3] = pixels[3 * 16 + 2] = 200;
    EXPECT_EQ(FindColourKey(pixels.data(), 16, 16, 8), 0u);
}

TEST(FixedSqrtLoop, SameAsTheUnrolledRoot) {
    const u32 values[] = {0,     1,         2,       3,          4,          65535,
                          65536, 4 * 65536, 1000000, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFE0001};
    for (u32 v : values) EXPECT_EQ(FixedSqrt16(v), FixedSqrt(v)) << v;
    EXPECT_EQ(FixedSqrt16(65536), 65536u);
    EXPECT_EQ(FixedSqrt16(4 * 65536), 2u * 65536);
    EXPECT_EQ(FixedSqrt16(2), 256u);
    EXPECT_EQ(FixedSqrt16(0xFFFFFFFF), 65535u << 8);
    u32 x = 12345;
    for (u32 i = 0; i < 2000; ++i) {
        x = x * 1103515245u + 12345u;
        EXPECT_EQ(FixedSqrt16(x), FixedSqrt(x)) << x;
    }
}

} // namespace
