// Bitmap palettes: sharing by checksum, use counts, the full table, the planar
// fallback and the colours pictures take from them.
#include <cstring>
#include "engine/core/config.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/palette.h"
#include "tests/engine/display2d/bitmap_fixture.h"

namespace {

// Puts colour sets into the palette table and checks which record they get, how its use count
// moves and what is used when there is no record. Colours arrive either directly through
// AddBitmapPalette or by way of the global PicturePalette, from which AddBitmap takes them when
// its last argument is 1. Equal sets share a record, so closing a picture gives back one use
// rather than the record itself.
std::vector<u8> Colours(u32 count, u8 seed) {
    std::vector<u8> rgb(3 * count);
    // The cast keeps the low eight bits: k = 40 with seed 1 gives 281, stored as 25. Sets with
    // different seeds differ in every byte.
    for (u32 k = 0; k < rgb.size(); ++k) rgb[k] = (u8)(k * 7 + seed);
    return rgb;
}

TEST_F(BitmapTest, SameColoursShareOneRecord) {
    std::vector<u8> a = Colours(256, 1), b = Colours(256, 2);
    u16 first = AddBitmapPalette(a.data(), 256);
    ASSERT_NE(first, NO_PALETTE);
    EXPECT_EQ(AddBitmapPalette(a.data(), 256), first);
    EXPECT_EQ(BitmapPalettes[first].UseCount, 2);
    u16 other = AddBitmapPalette(b.data(), 256);
    EXPECT_NE(other, first);
    ReleaseBitmapPalette(first);
    EXPECT_EQ(BitmapPalettes[first].UseCount, 1); // still in use
    ReleaseBitmapPalette(first);
    EXPECT_EQ(BitmapPalettes[first].UseCount, 0);
    // Released once too often it stays free rather than wrapping round.
    ReleaseBitmapPalette(first);
    EXPECT_EQ(BitmapPalettes[first].UseCount, 0);
    // The free record is taken again first.
    EXPECT_EQ(AddBitmapPalette(b.data(), 200), first);
    // These are the first 200 colours of b, whose full 256 are still held by other. The different
    // count makes them a set of their own instead of a second use of that record.
    EXPECT_EQ(BitmapPalettes[first].ColourCount, 200);
    ReleaseBitmapPalette(NO_PALETTE); // ignored
    ReleaseBitmapPalette((u16)MaxBitmapPalettes);
}

TEST_F(BitmapTest, PaletteCountAndTableLimits) {
    std::vector<u8> many = Colours(300, 3);
    EXPECT_EQ(AddBitmapPalette(many.data(), 257), NO_PALETTE);
    EXPECT_EQ(HeadlessConsoleText(), "");
    // The seeds must differ as bytes and must not reach the 200 used below, or a set would share a
    // record instead of needing a new one.
    for (i32 k = 0; k < MaxBitmapPalettes; ++k) {
        std::vector<u8> c = Colours(16, (u8)k);
        ASSERT_EQ(AddBitmapPalette(c.data(), 16), k);
    }
    std::vector<u8> c = Colours(16, 200);
    EXPECT_EQ(AddBitmapPalette(c.data(), 16), NO_PALETTE);
    EXPECT_EQ(HeadlessConsoleText(), "Error : No more palettes. Increase MaxBitmapPalettes\n \n");
    // A picture added then keeps no palette and is drawn through the planar one.
    PicturePalette.Count = 16;
    memcpy(PicturePalette.Rgb, c.data(), 48);
    std::vector<u8> pixels(4, 1);
    u16 n = AddBitmap("p", pixels.data(), 2, 2, 8, 0, 0, 1);
    EXPECT_EQ(Bitmaps[n].Palette, NO_PALETTE);
}

TEST_F(BitmapTest, ColoursAreHeldIn565WhileTheDisplayTakesThem) {
    const u8 rgb[6] = {0xFF, 0x80, 0x47, 0x10, 0x20, 0x30};
    SystemFlags |= SF_RGB565;
    u16 reduced = AddBitmapPalette(rgb, 2);
    // The planes hold 31, 32 and 8 here, and 31 << 11 | 32 << 5 | 8 is the 0xFC08 expected below.
    EXPECT_EQ(BitmapPalettes[reduced].Planes[0][0], 0xFF >> 3);
    EXPECT_EQ(BitmapPalettes[reduced].Planes[1][0], 0x80 >> 2);
    EXPECT_EQ(BitmapPalettes[reduced].Planes[2][0], 0x47 >> 3);
    // 0x10, 0x20 and 0x30 have no bits set in the part that is cut off, so they come back whole.
    EXPECT_EQ(BitmapPaletteRgb(reduced, 1), 0x102030u);
    EXPECT_EQ(BitmapPaletteColour565(reduced, 0), 0xFC08);
    // Released before the flag changes, since a record still in use could be shared by the second
    // add and keep its reduced planes.
    ReleaseBitmapPalette(reduced);
    SystemFlags &= ~SF_RGB565;
    u16 full = AddBitmapPalette(rgb, 2);
    EXPECT_EQ(BitmapPalettes[full].Planes[2][0], 0x47);
    EXPECT_EQ(BitmapPaletteRgb(full, 0), 0xFF8047u);
    EXPECT_EQ(BitmapPaletteColour565(full, 0), 0xFC08);
}

TEST_F(BitmapTest, CurrentPaletteAndPlanarFallback) {
    std::vector<u8> a = Colours(256, 1);
    u16 n = AddBitmapPalette(a.data(), 256);
    SetCurrentBitmapPalette(n);
    // The current palette is a pointer into the record, not a copy of its planes.
    EXPECT_EQ(CurrentBitmapPalette, BitmapPalettes[n].Planes);
    EXPECT_EQ(BitmapPalettePointer(n), BitmapPalettes[n].Planes);
    SetCurrentBitmapPalette(0xFFFF);
    EXPECT_EQ(CurrentBitmapPalette, PlanarPalette);
    EXPECT_EQ(BitmapPalettePointer((u16)MaxBitmapPalettes), PlanarPalette);
    PicturePalette.Count = 0;
    EXPECT_EQ(AddPicturePalette(), NO_PALETTE);
}

TEST_F(BitmapTest, ClosingPicturesReleasesTheirPalette) {
    std::vector<u8> pixels(16, 2);
    PicturePalette.Count = 4;
    // The temporary vector lives until the end of this statement, so its data is valid for the
    // copy.
    memcpy(PicturePalette.Rgb, Colours(4, 9).data(), 12);
    u16 a = AddBitmap("a", pixels.data(), 4, 4, 8, 0, 0, 1);
    u16 b = AddBitmap("b", pixels.data(), 4, 4, 8, 0, 0, 1);
    u16 shared = Bitmaps[a].Palette;
    ASSERT_EQ(Bitmaps[b].Palette, shared);
    EXPECT_EQ(BitmapPalettes[shared].UseCount, 2);
    CloseBitmap(a);
    EXPECT_EQ(BitmapPalettes[shared].UseCount, 1);
    CloseBitmap(b);
    EXPECT_EQ(BitmapPalettes[shared].UseCount, 0);
}

TEST_F(BitmapTest, DefaultPaletteOpensWithoutColours) {
    i32 handle = OpenDefaultPalette();
    ASSERT_GE(handle, 0);
    Palette *p = PalettePointer((i16)handle);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ClosePalette((i16)handle), 0);
}

} // namespace
