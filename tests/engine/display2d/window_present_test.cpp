// Screen dumps, pictures loaded straight into a window, and the fade of a 16-bit
// window to black.
#include <string>
#include "engine/display2d/screen_mode.h"
#include "platform/display.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

class WindowPresentTest : public ScreenTest {
  protected:
    // Pixel (x, y) of the window's drawing buffer (lines Pitch apart).
    static u16 &At(u16 window, u32 x, u32 y) {
        Window *w = Windows[window];
        return *(u16 *)(WGetDrawBuffer(w) + (size_t)y * w->Pitch + x * 2);
    }
    static std::string Le16(u16 v) { return std::string{(char)(v & 0xFF), (char)(v >> 8)}; }
    static std::string Picture(u16 flags, u16 bits, u16 width, u16 height) {
        std::string f = Le16(flags) + Le16(bits) + Le16(width) + Le16(height);
        u32 size = (u32)width * height * bits / 8;
        f += Le16((u16)size) + Le16((u16)(size >> 16));
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x) f += Le16((u16)(y * 256 + x));
        return f;
    }
};

// The dump is the window's own buffer, each line Width pixels, read Pitch apart.
TEST_F(WindowPresentTest, SaveWindowWritesTheBufferLineByLine) {
    Open();
    ASSERT_EQ(OpenWindow(6, 3, 16, 0, 0), 0);
    ASSERT_EQ(OpenWindow(5, 4, 16, 0, 0), 1); // not current: saved all the same
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x) At(1, x, y) = (u16)(0x100 * y + x + 1);
    ASSERT_EQ(SaveWindow(1, "snap.raw"), 0);
    std::string want;
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x) want += Le16((u16)(0x100 * y + x + 1));
    EXPECT_EQ(ReadFile("snap.raw"), want);
    // Also after flips, which change the buffer being drawn.
    ASSERT_EQ(DumpWindow(1), 0);
    for (u32 y = 0; y < 4; ++y)
        for (u32 x = 0; x < 5; ++x) At(1, x, y) = (u16)(0x100 * y + x + 1);
    ASSERT_EQ(SaveWindow(1, "snap.raw"), 0);
    EXPECT_EQ(ReadFile("snap0.raw"), want);
    ASSERT_EQ(SaveWindow(1, "snap.raw"), 0);
    EXPECT_TRUE(Exists("snap1.raw"));
    EXPECT_EQ(SaveWindow(7, "snap.raw"), -1);
}

// Pictures larger than the window are cut to it; every line starts where it
// should; the named window gets it, whatever the target is.
TEST_F(WindowPresentTest, ScreenPictureIsCutToTheNamedWindow) {
    Open();
    ASSERT_EQ(OpenWindow(64, 32, 16, 0, 0), 0);
    ASSERT_EQ(OpenWindow(4, 3, 16, 0, 0), 1);
    u8 *target = DrawBuffer;
    struct Case {
        u16 width, height;
    };
    for (Case c : {Case{7, 5}, Case{3, 2}, Case{4, 3}}) {
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 4; ++x) At(1, x, y) = 0xEEEE;
        WriteFile("pic.bif", Picture(0, 16, c.width, c.height));
        ASSERT_EQ(LoadScreenPicture("pic.bif", 1), 0) << c.width;
        for (u32 y = 0; y < 3; ++y)
            for (u32 x = 0; x < 4; ++x) {
                u16 want = x < c.width && y < c.height ? (u16)(y * 256 + x) : 0xEEEE;
                EXPECT_EQ(At(1, x, y), want) << c.width << " " << x << "," << y;
            }
    }
    EXPECT_EQ(DrawBuffer, target);
    EXPECT_EQ(At(0, 0, 0), 0);
}

TEST_F(WindowPresentTest, ScreenPictureMustBeSixteenBitsWithoutPalette) {
    Open();
    ASSERT_EQ(OpenWindow(4, 3, 16, 0, 0), 0);
    ASSERT_EQ(OpenWindow(4, 3, 8, 0, 0), 1);
    WriteFile("eight.bif", Picture(0, 8, 4, 3));
    WriteFile("palette.bif", Picture(1, 16, 4, 3));
    WriteFile("short.bif", Picture(0, 16, 4, 3).substr(0, 12 + 10));
    WriteFile("header.bif", Picture(0, 16, 4, 3).substr(0, 7));
    WriteFile("good.bif", Picture(0, 16, 4, 3));
    EXPECT_EQ(LoadScreenPicture("eight.bif", 0), -1);
    EXPECT_EQ(LoadScreenPicture("palette.bif", 0), -1);
    EXPECT_EQ(LoadScreenPicture("short.bif", 0), -1);
    EXPECT_EQ(LoadScreenPicture("header.bif", 0), -1);
    EXPECT_EQ(LoadScreenPicture("good.bif", 1), -1); // an 8-bit window
    EXPECT_EQ(LoadScreenPicture("good.bif", 5), -1);
    EXPECT_EQ(LoadScreenPicture("good.bif", 0), 0);
}

// 56 presented passes at levels 255 down to 200, in the window's own format:
// a pure colour keeps its hue all the way, and each frame scales the last one.
u16 FadeStep(u16 p, u32 level, bool rgb555) {
    if (rgb555) {
        u32 r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return (u16)(((r * level) >> 8) << 10 | (((g << 1) * level >> 8) >> 1) << 5 |
                     (b * level) >> 8);
    }
    u32 r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return (u16)(((r * level) >> 8) << 11 | ((g * level) >> 8) << 5 | (b * level) >> 8);
}

TEST_F(WindowPresentTest, FadeOutKeepsTheWindowsFormat) {
    struct Case {
        const char *what;
        u16 width, height; // the screen mode
        bool rgb555;
        u16 pixels[4]; // white, red, green, blue of the format
    };
    const Case cases[] = {
        {"5-6-5", 640, 480, false, {0xFFFF, 0xF800, 0x07E0, 0x001F}},
        {"5-5-5", 1024, 768, true, {0x7FFF, 0x7C00, 0x03E0, 0x001F}},
    };
    for (const Case &c : cases) {
        Open();
        HeadlessCapturePixels(true);
        ASSERT_EQ(SetScreenMode(c.width, c.height, 16), 0);
        ASSERT_EQ((SystemFlags & SF_SHOW_555) != 0, c.rgb555);
        ASSERT_EQ(OpenWindow(8, 4, 16, 0, 0), 0);
        for (u32 i = 0; i < 4; ++i) At(0, i, 2) = c.pixels[i];
        HeadlessClearFrames();
        ASSERT_EQ(FadeOutPort16(0, 0), 0);
        ASSERT_EQ(HeadlessFrames().size(), 56u) << c.what;
        u16 expect[4] = {c.pixels[0], c.pixels[1], c.pixels[2], c.pixels[3]};
        for (u32 pass = 0; pass < 56; ++pass) {
            for (u32 i = 0; i < 4; ++i) {
                expect[i] = FadeStep(expect[i], 255 - pass, c.rgb555);
                u32 shown = FramePixel(HeadlessFrames()[pass], i, 2);
                EXPECT_EQ(shown, expect[i]) << c.what << " pass " << pass << " pixel " << i;
                EXPECT_EQ(shown & ~(u32)c.pixels[i], 0u) << c.what << " keeps its hue";
            }
        }
        // Nearly black at the end: white's red is down to a tenth or less.
        EXPECT_LE(expect[0] >> (c.rgb555 ? 10 : 11), 3) << c.what;
        CloseSystem();
    }
}

TEST_F(WindowPresentTest, FadeOutNeedsASixteenBitWindow) {
    Open();
    ASSERT_EQ(OpenWindow(8, 4, 8, 0, 0), 0);
    HeadlessClearFrames();
    EXPECT_EQ(FadeOutPort16(0, 0), -1);
    HeadlessClearConsole();
    EXPECT_EQ(FadeOutPort16(0, 3), -1);
    EXPECT_EQ(Console(), "Error : Cannot dump an unopened window. \n");
    EXPECT_TRUE(HeadlessFrames().empty());
}

} // namespace
