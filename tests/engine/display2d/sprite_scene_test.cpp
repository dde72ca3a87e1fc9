// A whole headless scene of the generated data set: pictures, boxes, a shade,
// text and numbers at mixed depths and alignments in one sprite port, drawn by
// the window's port update and presented; the frame's CRC is checked at each
// window depth.
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/palette.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"

namespace {

class SpriteSceneTest : public Layer2dTest, public ::testing::WithParamInterface<u16> {
  protected:
    // A window is cleared with a pixel of its depth, not a palette index.
    static u32 ClearColourOf(u16 bits, u8 index) {
        u8 r = 0, g = 0, b = 0;
        EXPECT_TRUE(PaletteColour8(index, &r, &g, &b));
        if (bits == 8) return index;
        if (bits == 16) return RgbToPixel16(r, g, b, 255);
        return (u32)r << 16 | (u32)g << 8 | b;
    }

    // The scene: returns the CRC of the presented frame.
    u32 DrawScene(u16 bits) {
        EXPECT_TRUE(CopyGeneratedDataSet(dir));
        OpenLayer(320, 200, bits);
        i16 palette = OpenPalette(nullptr);
        EXPECT_EQ(SetCurrentPalette(palette), 0);
        EXPECT_EQ(LoadPalette("z/misc/palette.pal"), 0);

        u16 small = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
        u16 runs = OpenFont(FONT_RUNS8, NO_HANDLE, 0);
        // 16-bit glyphs are drawn as they are only into 16- and 32-bit windows.
        u16 wide = bits == 8 ? small : OpenFont(FONT_WIDE16, NO_HANDLE, 0);
        SetSpritePortClear(ClearColourOf(bits, GamePaletteIndex(GR_BLUE, 3)));

        // Two overlapping boxes: the lower depth lands on top.
        MakeBoxSprite(CreateSprite(10, 60, 20, nullptr, nullptr, nullptr), 120, 70,
                      GamePaletteIndex(GR_GREEN, 8));
        MakeBoxSprite(CreateSprite(70, 100, 15, nullptr, nullptr, nullptr), 110, 60,
                      GamePaletteIndex(GR_RED, 10));
        // A shade over both boxes and the background.
        MakeShadeSprite(CreateSprite(40, 90, 1, nullptr, nullptr, nullptr), 200, 30, -6);

        Sprite *icon = CreateSprite(40, 30, 10, nullptr, nullptr, nullptr);
        EXPECT_EQ(MakePictureSprite(icon, "pictures/icons.bbm"), 0);
        SetSpriteAlignment(icon, SA_CENTRE, SA_MIDDLE);
        Sprite *big = CreateSprite(230, 60, 12, nullptr, nullptr, nullptr);
        EXPECT_EQ(MakePictureSprite(big, "pictures/icons.bbm"), 0);
        SetSpriteScale(big, 640, 512);
        SetSpriteFlags(big, SPF_MIRROR | SPF_TRANSPARENT);

        Sprite *title = CreateSprite(310, 8, 3, nullptr, nullptr, nullptr);
        MakeStringSprite(title, (void *)"Qen 2D!", small);
        SetSpriteAlignment(title, SA_RIGHT, SA_TOP);
        title->Flags |= SPF_TRANSPARENT;

        static u32 laps = 42;
        Sprite *number = CreateSprite(160, 150, 4, nullptr, nullptr, nullptr);
        MakeLongSprite(number, &laps, runs);
        SetSpriteDigits(number, 5);
        SetSpriteAlignment(number, SA_CENTRE, SA_BOTTOM);
        SetSpriteFlags(number, SPF_TRANSPARENT);

        Sprite *key = CreateSprite(300, 190, 2, nullptr, nullptr, nullptr);
        MakeKeySprite(key, wide);
        SetSpriteChar(key, 'K' - 32);
        SetSpriteAlignment(key, SA_RIGHT, SA_BOTTOM);
        Sprite *glyph = CreateSprite(10, 185, 2, nullptr, nullptr, nullptr);
        MakeStringSprite(glyph, (void *)"lap time", wide);
        SetSpriteFlags(glyph, SPF_TRANSPARENT);

        EXPECT_EQ(UpdateWindowPorts(window), 0);
        EXPECT_EQ(DumpWindow(window), 0);
        EXPECT_FALSE(HeadlessFrames().empty());
        u32 crc = HeadlessFrames().empty() ? 0 : HeadlessFrames().back().crc;
        return crc;
    }
};

// The goldens were taken from frames checked by eye: on the palette's dark blue,
// boxes overlapping by depth under a shade, the picture plain and enlarged
// mirrored, right-aligned text, a zero-filled number centred on its bottom edge
// and a key glyph.
TEST_P(SpriteSceneTest, FrameMatchesItsGoldenChecksum) {
    const u16 bits = GetParam();
    const u32 golden = bits == 8 ? 0x5A18E033u : bits == 16 ? 0xF7E0E295u : 0x72AC0867u;
    EXPECT_EQ(DrawScene(bits), golden) << "window depth " << bits;
    EXPECT_TRUE(CloseAll()) << Console();
}

// The background is the port's clear colour, which is a pixel of the window's
// depth: at every depth it shows the palette's colour.
TEST_P(SpriteSceneTest, BackgroundShowsThePalettesColour) {
    const u16 bits = GetParam();
    HeadlessCapturePixels(true);
    DrawScene(bits);
    ASSERT_FALSE(HeadlessFrames().empty());
    u8 want[3];
    ASSERT_TRUE(PaletteColour8(GamePaletteIndex(GR_BLUE, 3), &want[0], &want[1], &want[2]));
    u32 p = FramePixel(LastFrame(), 4, 4);
    u32 got[3] = {p >> 16 & 255, p >> 8 & 255, p & 255};
    if (bits == 8) {
        EXPECT_EQ(p, GamePaletteIndex(GR_BLUE, 3));
    } else {
        if (bits == 16) got[0] = p >> 8 & 0xF8, got[1] = p >> 3 & 0xFC, got[2] = p << 3 & 0xF8;
        for (u32 k = 0; k < 3; ++k) // 5-6-5 keeps the top bits, a step darker at most
            EXPECT_NEAR((i32)got[k], (i32)want[k], bits == 16 ? 16 : 0)
                << "component " << k << " of " << std::hex << p << " at " << std::dec << bits;
    }
    EXPECT_TRUE(CloseAll()) << Console();
}

INSTANTIATE_TEST_SUITE_P(Depths, SpriteSceneTest, ::testing::Values(8, 16, 32));

} // namespace
