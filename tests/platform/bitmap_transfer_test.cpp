// Pictures onto display surfaces: conversion to each destination format, copies
// into a window cut to both sizes, the 5-5-5 conversion, and ports on 3D windows.
#include <cstring>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Checks pixel conversion at three levels: raw memory to a surface through CopyBitmapToSurface, a
// bitmap into an open window, and a bitmap converted in place. The destination format is shared
// state, held in the colour masks: the first test sets them by hand, the window tests get theirs
// from SetScreenMode. Expected values are written as whole pixels and read back with Word and
// Long.
class BitmapTransferTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    }
    void TearDown() override {
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }
    // A 16-bit bitmap of the given pixels, row by row.
    static u16 Bitmap16(u16 width, u16 height, const std::vector<u16> &pixels) {
        u16 n = NewBitmap(width, height, 16, 0);
        EXPECT_NE(n, NO_HANDLE);
        // The pixels are copied in one run, so the list must hold no more than width times height
        // values, and rows follow one another with no padding.
        memcpy(BitmapPointer(n)->Pixels, pixels.data(), pixels.size() * 2);
        return n;
    }
    // These two masks are enough to tell the 16-bit formats below apart, so green and blue stay as
    // they are.
    static void SetMasks(u32 r, u32 a) {
        ColRMask = r;
        ColAMask = a;
    }
};

// Put together from bytes, low byte first, so the result depends on neither the alignment of p nor
// the byte order of the machine.
u16 Word(const u8 *p) {
    return (u16)(p[0] | p[1] << 8);
}
u32 Long(const u8 *p) {
    // The top byte is made unsigned before its shift; as an int, a value of 128 or more would run
    // into the sign bit.
    return (u32)(p[0] | p[1] << 8 | p[2] << 16) | (u32)p[3] << 24;
}

TEST_F(BitmapTransferTest, SixteenBitSourceToEachFormat) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    const u16 red = 0xF800, white = 0xFFFF, key = 0xF81F;
    const u16 source[3] = {red, white, key};
    struct Case {
        const char *what;
        u32 redMask, alphaMask;
        u16 bits;
        u32 out[3];
    };
    // White to 32 bits: red and blue 31 << 3 = 0xF8, green 63 << 2 = 0xFC, hence 0x00F8FCF8. With
    // an alpha mask the ordinary pixels get their alpha bits set and the key colour does not: in
    // 1-5-5-5 red becomes 0x7C00 | 0x8000 = 0xFC00, the key stays 0x7C1F.
    const Case cases[] = {
        {"5-6-5", 0xF800, 0, 16, {0xF800, 0xFFFF, 0xF81F}},
        {"5-5-5", 0x7C00, 0, 16, {0x7C00, 0x7FFF, 0x7C1F}},
        {"1-5-5-5", 0x7C00, 0x8000, 16, {0xFC00, 0xFFFF, 0x7C1F}},
        {"4-4-4-4", 0x0F00, 0xF000, 16, {0xFF00, 0xFFFF, 0x0F0F}},
        {"other: untouched", 0x00FF, 0, 16, {0xAAAA, 0xAAAA, 0xAAAA}},
        {"32 bits", 0xFF0000, 0, 32, {0x00F80000, 0x00F8FCF8, 0x00F800F8}},
        {"8 bits: the low byte", 0xF800, 0, 8, {0x00, 0xFF, 0x1F}},
    };
    for (const Case &c : cases) {
        SetMasks(c.redMask, c.alphaMask);
        // Filled with 0xAA so that the row with an unknown mask can show that nothing was written.
        std::vector<u8> out(64, 0xAA);
        EXPECT_EQ(
            CopyBitmapToSurface(nullptr, (const u8 *)source, out.data(), 16, c.bits, 3, 1, 32, key),
            0);
        for (u32 i = 0; i < 3; ++i) {
            u32 got = c.bits == 8 ? out[i] : c.bits == 16 ? Word(&out[2 * i]) : Long(&out[4 * i]);
            EXPECT_EQ(got, c.out[i]) << c.what << " pixel " << i;
        }
    }
}

TEST_F(BitmapTransferTest, EightBitSourceThroughItsPalette) {
    ASSERT_EQ(OpenSystem(0x10), 0); // palettes hold 8-bit components
    u8 rgb[768] = {};
    rgb[3 * 2] = 255;     // colour 2 red
    rgb[3 * 3 + 1] = 128; // colour 3 half green
    u16 palette = AddBitmapPalette(rgb, 256);
    ASSERT_NE(palette, NO_PALETTE);
    Bitmap b{};
    b.Palette = palette;
    const u8 source[4] = {2, 3, 2, 3}; // two rows of two
    std::vector<u8> out(2 * 12, 0);
    ASSERT_EQ(CopyBitmapToSurface(&b, source, out.data(), 8, 32, 2, 2, 12, 0), 0);
    EXPECT_EQ(Long(&out[0]), 0x00FF0000u);
    EXPECT_EQ(Long(&out[4]), 0x00008000u);
    EXPECT_EQ(Long(&out[12]), 0x00FF0000u); // the second row, a pitch further
    // Two 32-bit pixels take 8 of the 12 bytes of a line; the 4 left over must not be written.
    EXPECT_EQ(Long(&out[8]), 0u);
    // No palette: the index itself.
    b.Palette = NO_PALETTE;
    ASSERT_EQ(CopyBitmapToSurface(&b, source, out.data(), 8, 8, 2, 2, 12, 0), 0);
    EXPECT_EQ(out[0], 2);
    // Second row, second pixel: 12 + 1 = 13, at one byte a pixel.
    EXPECT_EQ(out[13], 3);
}

// Cut to the smaller sizes, lines at the window's own pitch; in a 5-5-5 mode the
// picture's red still shows as red.
TEST_F(BitmapTransferTest, CopyIntoAWindow) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    HeadlessCapturePixels(true);
    ASSERT_EQ(SetScreenMode(1024, 768, 16), 0); // 5-5-5
    ASSERT_EQ(OpenWindow(2, 3, 16, 0, 0), 0);
    u16 n = Bitmap16(3, 2, {0xF800, 0x07E0, 0x001F, 0xF800, 0x001F, 0x07E0});
    ASSERT_EQ(CopyBitmapToWindow(n, 0), 0);
    ASSERT_EQ(DumpWindow(0), 0);
    const HeadlessFrame &f = HeadlessFrames().back();
    ASSERT_EQ(f.redMask, 0x7C00u);
    // A 3 by 2 picture in a 2 by 3 window: the third column is dropped and the third line stays
    // zero. Green loses its lowest bit on the way, 0x07E0 becoming 0x03E0.
    const std::vector<u16> want = {0x7C00, 0x03E0, 0x7C00, 0x001F, 0, 0};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(Word(&f.pixels[2 * i]), want[i]) << i;

    // Refused in turn: an 8-bit picture for a 16-bit window, a window that is not open, and a
    // bitmap handle that was never given out.
    u16 eight = NewBitmap(2, 2, 8, 0);
    EXPECT_EQ(CopyBitmapToWindow(eight, 0), -1);
    EXPECT_EQ(CopyBitmapToWindow(n, 4), -1);
    EXPECT_EQ(CopyBitmapToWindow(9999, 0), -1);
}

TEST_F(BitmapTransferTest, ConvertToFiveFiveFiveOnlyInThatMode) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    u16 n = Bitmap16(2, 1, {0xFFFF, 0x07E0});
    // No 5-5-5 mode is set yet, so the call must fail and leave the pixels alone.
    EXPECT_EQ(ConvertBitmapTo555(n), -1);
    EXPECT_EQ(Word(BitmapPointer(n)->Pixels), 0xFFFF);
    ASSERT_EQ(SetScreenMode(1024, 768, 16), 0);
    EXPECT_EQ(ConvertBitmapTo555(n), 0);
    EXPECT_EQ(Word(BitmapPointer(n)->Pixels), 0x7FFF);
    EXPECT_EQ(Word(BitmapPointer(n)->Pixels + 2), 0x03E0);
    EXPECT_EQ(ConvertBitmapTo555(NewBitmap(2, 2, 8, 0)), -1);
    EXPECT_EQ(ConvertBitmapTo555(9999), -1);
}

TEST_F(BitmapTransferTest, PortsOnWindowsWithoutADevice) {
    ASSERT_EQ(OpenSystem(0x18), 0);
    ASSERT_EQ(OpenWindow(32, 32, 16, 0, 0), 0);
    u16 port = OpenPort(PORT_SPRITE, 0, 0, 0, 9, 9, 0);
    ASSERT_NE(port, NO_HANDLE);
    // 0 is the answer for a real port whose window has no device; -1 is kept for numbers with no
    // open port behind them.
    EXPECT_EQ(PortIs3D(port), 0);
    EXPECT_EQ(PortIs3D(15), -1);
    EXPECT_EQ(PortIs3D(99), -1);
}

} // namespace
