// The hardware palette of 8-bit windows: what reaches the display, blocking and
// stepped fades, and the colour map of an IFF picture.
#include "engine/display2d/screen_palette.h"
#include <algorithm>
#include <string>
#include "engine/display2d/screen_mode.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

class ScreenPaletteTest : public ScreenTest {
  protected:
    // An 8-bit world: palettes hold 8-bit components; one 8-bit window.
    void OpenEightBit(u32 flags = 0) {
        Open(flags);
        ASSERT_EQ(SetScreenMode(640, 480, 8), 0);
        ASSERT_EQ(OpenWindow(640, 480, 8, 0, 0), 0);
        HeadlessClearFrames();
    }
    // Colour i is (i, 200, 40) so each component fades visibly.
    void FadingPalette() {
        CurrentPaletteOf([](u32 i, u8 *c) {
            c[0] = (u8)i;
            c[1] = 200;
            c[2] = 40;
        });
    }
    // Green of colour 200 in each palette handed over.
    static std::vector<u32> GreensHandedOver() {
        std::vector<u32> greens;
        for (const HeadlessPaletteRecord &p : HeadlessPalettes())
            greens.push_back(p.rgb[3 * 7 + 1]);
        return greens;
    }
};

TEST_F(ScreenPaletteTest, BlockingFadeLevels) {
    OpenEightBit();
    FadingPalette();
    struct Case {
        i16 steps;
        std::vector<u32> greens; // 200 at each level
    };
    const Case cases[] = {
        {4, {25, 75, 125, 200}},  // 0.125, 0.375, 0.625, then the palette
        {-4, {200, 175, 125, 0}}, // 1, 0.875, 0.625, then black
        {1, {200}},
        {-1, {0}},  // no intermediate frame: black at once
        {0, {200}}, // no steps: the whole palette at once
    };
    for (const Case &c : cases) {
        HeadlessClearFrames();
        u32 blanks = HeadlessVerticalBlanks();
        FadePalette(c.steps);
        EXPECT_EQ(GreensHandedOver(), c.greens) << c.steps;
        EXPECT_EQ(HeadlessVerticalBlanks() - blanks, c.greens.size()) << c.steps;
    }
}

TEST_F(ScreenPaletteTest, SteppedFadeHandsOverOnePaletteEachCall) {
    OpenEightBit();
    FadingPalette();
    ASSERT_EQ(BeginPaletteFade(4), 0);
    EXPECT_NE(PaletteFadeRunning(), 0u);
    EXPECT_EQ(StepPaletteFade(), 0);
    EXPECT_EQ(StepPaletteFade(), 0);
    EXPECT_EQ(StepPaletteFade(), 0);
    EXPECT_EQ(StepPaletteFade(), -1);
    EXPECT_EQ(PaletteFadeRunning(), 0u);
    EXPECT_EQ(GreensHandedOver(), (std::vector<u32>{75, 125, 175, 200}));
    // Nothing more once it has ended.
    EXPECT_EQ(StepPaletteFade(), -1);
    EXPECT_EQ(HeadlessPalettes().size(), 4u);

    HeadlessClearFrames();
    ASSERT_EQ(BeginPaletteFade(-1), 0);
    EXPECT_EQ(StepPaletteFade(), -1);
    EXPECT_EQ(GreensHandedOver(), (std::vector<u32>{0}));
}

TEST_F(ScreenPaletteTest, FadeOfNoStepsStartsNothing) {
    OpenEightBit();
    FadingPalette();
    EXPECT_EQ(BeginPaletteFade(0), -1);
    EXPECT_EQ(PaletteFadeRunning(), 0u);
    EXPECT_EQ(StepPaletteFade(), -1);
    EXPECT_TRUE(HeadlessPalettes().empty());
}

TEST_F(ScreenPaletteTest, NothingWithoutACurrentPalette) {
    OpenEightBit();
    EXPECT_EQ(SetPalette(), -1);
    EXPECT_EQ(BeginPaletteFade(4), -1);
    FadePalette(4);
    EXPECT_TRUE(HeadlessPalettes().empty());
    EXPECT_EQ(PaletteFadeRunning(), 0u);
}

TEST_F(ScreenPaletteTest, RangeFadeLeavesTheKeptEntries) {
    OpenEightBit();
    FadingPalette();
    ASSERT_EQ(SetPalette(), 0);
    ASSERT_EQ(BeginPaletteFade(-2), 0);
    // Fade entries 0..9 except 3..4; the rest keep what the buffer held.
    for (u32 i = 0; i < 768; ++i) FadeBuffer[i] = 99;
    EXPECT_EQ(StepPaletteFadeRange(0, 9, 3, 4), 0);
    const std::vector<u8> &mid = HeadlessPalettes().back().rgb;
    EXPECT_EQ(mid[3 * 2 + 1], 150); // level 0.75
    EXPECT_EQ(mid[3 * 3 + 1], 99);
    EXPECT_EQ(mid[3 * 4 + 1], 99);
    EXPECT_EQ(mid[3 * 10 + 1], 99);
    EXPECT_EQ(StepPaletteFadeRange(0, 9, 3, 4), -1);
    const std::vector<u8> &end = HeadlessPalettes().back().rgb;
    EXPECT_EQ(end[3 * 9 + 1], 0);
    EXPECT_EQ(end[3 * 3 + 1], 99);
}

// Palettes held in 5-6-5 reach an 8-bit display expanded; full colours as they are.
TEST_F(ScreenPaletteTest, PaletteExpansionForEightBitWindows) {
    struct Case {
        u32 flags;
        u8 held[3];
        u8 shown[3];
    };
    const Case cases[] = {
        {0x8, {31, 63, 31}, {248, 252, 248}},
        {0x8, {16, 1, 2}, {128, 4, 16}},
        {0x0, {255, 128, 7}, {255, 128, 7}},
    };
    for (const Case &c : cases) {
        OpenEightBit(c.flags);
        CurrentPaletteOf([&](u32, u8 *rgb) {
            for (u32 k = 0; k < 3; ++k) rgb[k] = c.held[k];
        });
        ASSERT_EQ(SetPalette(), 0);
        ASSERT_EQ(HeadlessPalettes().size(), 1u);
        const std::vector<u8> &rgb = HeadlessPalettes()[0].rgb;
        for (u32 k = 0; k < 3; ++k) EXPECT_EQ(rgb[300 + k], c.shown[k]) << c.flags;
        CloseSystem();
    }
}

TEST_F(ScreenPaletteTest, DeeperWindowsTakeNoPalette) {
    Open();
    ASSERT_EQ(OpenWindow(64, 32, 16, 0, 0), 0);
    FadingPalette();
    EXPECT_EQ(SetPalette(), 0);
    FadePalette(3);
    EXPECT_TRUE(HeadlessPalettes().empty());
}

TEST_F(ScreenPaletteTest, ComponentWidthConversions) {
    u8 rgb[768];
    for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)i;
    PaletteTo6Bit(rgb);
    EXPECT_EQ(rgb[255], 63);
    EXPECT_EQ(rgb[4], 1);
    PaletteTo8Bit(rgb);
    EXPECT_EQ(rgb[255], 252);
    EXPECT_EQ(rgb[4], 4);
}

// IFF colour maps: found anywhere, also across the search's block boundary;
// a missing or cut map leaves the palette as it was.
class IffPaletteTest : public ScreenPaletteTest {
  protected:
    static std::string ColourMap(u32 length = 768) {
        std::string body = "CMAP";
        body += std::string{0, 0, (char)(length >> 8), (char)length};
        for (u32 i = 0; i < length; ++i) body += (char)(255 - i % 256);
        return body;
    }
    static std::string Filler(u32 n) { return std::string(n, 'x'); }
    void Expect(const std::vector<u8> &want) {
        EXPECT_EQ(std::vector<u8>(CurrentPalette->Rgb, CurrentPalette->Rgb + 768), want);
    }
    static std::vector<u8> MapColours(bool reduced) {
        std::vector<u8> c(768);
        for (u32 i = 0; i < 768; ++i) {
            u8 v = (u8)(255 - i % 256);
            c[i] = reduced ? (u8)(i % 3 == 1 ? v >> 2 : v >> 3) : v;
        }
        return c;
    }
    std::vector<u8> Before() {
        return std::vector<u8>(CurrentPalette->Rgb, CurrentPalette->Rgb + 768);
    }
};

TEST_F(IffPaletteTest, ColourMapIsFoundWherever) {
    Open(0);
    CurrentPaletteOf([](u32, u8 *c) { c[0] = c[1] = c[2] = 9; });
    // The tag at 4, 16, across the first block's end (765..767) and at 768.
    const u32 offsets[] = {0, 12, 761, 762, 763, 764, 2000};
    for (u32 at : offsets) {
        std::fill(CurrentPalette->Rgb, CurrentPalette->Rgb + 768, 9);
        WriteFile("pic.lbm", "FORM" + Filler(at) + ColourMap() + "BODY" + Filler(100));
        EXPECT_EQ(LoadIffPalette("pic.lbm"), 0) << at;
        Expect(MapColours(false));
    }
}

TEST_F(IffPaletteTest, HeldReducedWhenPalettesAreFiveSixFive) {
    Open(0x8);
    CurrentPaletteOf([](u32, u8 *c) { c[0] = c[1] = c[2] = 9; });
    WriteFile("pic.lbm", "FORM" + Filler(40) + ColourMap());
    EXPECT_EQ(LoadIffPalette("pic.lbm"), 0);
    Expect(MapColours(true));
}

TEST_F(IffPaletteTest, MissingOrCutMapLeavesThePalette) {
    Open(0);
    CurrentPaletteOf([](u32 i, u8 *c) { c[0] = c[1] = c[2] = (u8)i; });
    std::vector<u8> before = Before();
    const std::string files[] = {
        "FORM" + Filler(3000),                             // no map at all
        "FORM" + Filler(700) + ColourMap().substr(0, 500), // cut inside the colours
        "FORM" + Filler(10) + std::string("CMAP\0\0", 6),  // cut inside the length
        std::string("CMA"),
    };
    for (const std::string &f : files) {
        WriteFile("pic.lbm", f);
        EXPECT_EQ(LoadIffPalette("pic.lbm"), -1) << f.size();
        Expect(before);
    }
}

TEST_F(IffPaletteTest, NeedsACurrentPalette) {
    Open(0);
    WriteFile("pic.lbm", ColourMap());
    EXPECT_EQ(LoadIffPalette("pic.lbm"), -1);
}

} // namespace
