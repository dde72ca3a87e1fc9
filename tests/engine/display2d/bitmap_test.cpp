// The bitmap table: generated pictures of every format, the name cache, group
// tags, field readers, key colours and statistics, shrinking, the .bmp writer.
#include <cstdio>
#include <cstring>
#include "engine/core/config.h"
#include "engine/display2d/bitmap_palette.h"
#include "tests/engine/display2d/bitmap_fixture.h"
#include "tools/datagen/picture_files.h"

namespace {

// Drives the bitmap table from loading to closing and compares its records, return values and
// messages with worked-out results. Pictures enter through generated files and LoadBitmap, from
// the test's own memory through AddBitmap, or as new blocks through NewBitmap. Several tests count
// on a newly opened table giving out record numbers from 0 upwards. Leaks show up as a change in
// the allocator's byte count, and silence or a report is read from the headless console, which the
// fixture clears after opening the system.
u16 Colour565(const std::vector<u8> &rgb, u8 i) {
    return (u16)((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
}

// The most frequent colour 1..255, the lowest on equal counts.
u16 MostFrequent(const std::vector<u8> &pixels) {
    u32 counts[256] = {};
    for (u8 p : pixels) ++counts[p];
    // Index 0 is never a candidate, so a picture of nothing but zeros gives 1. The strict
    // comparison below keeps the lower index on a tie.
    u16 best = 1;
    for (u16 i = 1; i < 256; ++i)
        if (counts[i] > counts[best]) best = i;
    return best;
}

TEST_F(BitmapTest, GeneratedPicturesLoadAsWritten) {
    ASSERT_TRUE(WritePictureFiles(dir));
    struct Expect {
        const char *name;
        u8 keyIndex;
        u32 keyColour; // 0xFFFFFFFF: colour keyIndex of the file's colours
    };
    const Expect expects[] = {
        {"pictures/title8.bif", 7, 0xFFFFFFFF}, {"pictures/panel16.bif", 0, 0x07E0},
        {"pictures/panel15.bif", 0, 0x7C1F},    {"pictures/screen.raw", 0, 0xF81F},
        {"pictures/photo.bmp", 0, 0},           {"pictures/sky.lbm", 0, 0xFFFFFFFF},
        {"pictures/icons.bbm", 5, 0xFFFFFFFF},
    };
    const auto &pictures = GeneratedPictures();
    // The table above is matched to the generated pictures by position, so count and names are
    // asserted before an entry is relied on.
    ASSERT_EQ(pictures.size(), std::size(expects));
    for (size_t k = 0; k < pictures.size(); ++k) {
        const GeneratedPicture &p = pictures[k];
        const Expect &e = expects[k];
        ASSERT_STREQ(p.name, e.name);
        u8 *pixels = nullptr;
        u16 w = 0, h = 0, bits = 0;
        u16 n = LoadBitmap(p.name, &pixels, &w, &h, &bits, 1, 1);
        ASSERT_NE(n, NO_HANDLE) << p.name;
        const Bitmap *b = BitmapPointer(n);
        EXPECT_EQ(pixels, b->Pixels);
        EXPECT_EQ(w, p.width) << p.name;
        EXPECT_EQ(h, p.height) << p.name;
        EXPECT_EQ(bits, p.bits) << p.name;
        EXPECT_EQ(PixelsOf(n), p.pixels) << p.name;
        EXPECT_STREQ(b->Name, p.name);
        if (p.colours.empty()) {
            EXPECT_EQ(b->Palette, NO_PALETTE) << p.name;
        } else {
            ASSERT_NE(b->Palette, NO_PALETTE) << p.name;
            EXPECT_EQ(BitmapPalettes[b->Palette].ColourCount, p.colours.size() / 3);
            for (u32 i = 0; i < p.colours.size() / 3; ++i) {
                // The palette holds its colours in 5-6-5, so the low three, two and three bits are
                // gone: a red of 0x47 comes back as 0x40.
                u32 want = (p.colours[3 * i] & 0xF8u) << 16 | (p.colours[3 * i + 1] & 0xFCu) << 8 |
                           (p.colours[3 * i + 2] & 0xF8u);
                ASSERT_EQ(BitmapPaletteRgb(b->Palette, (u8)i), want) << p.name << " " << i;
            }
        }
        EXPECT_EQ(b->KeyIndex, e.keyIndex) << p.name;
        // For pictures with a palette the key colour is worked out from the file's own colours at
        // keyIndex; this needs p.colours to be filled.
        u32 key = e.keyColour == 0xFFFFFFFF ? Colour565(p.colours, e.keyIndex) : e.keyColour;
        EXPECT_EQ(b->KeyColour, key) << p.name;
        EXPECT_EQ(b->MainIndex, p.bits == 8 ? MostFrequent(p.pixels) : 0) << p.name;
    }
    // The two 256-colour pictures share one palette record.
    u16 title = FindBitmap("pictures/title8.bif"), sky = FindBitmap("pictures/sky.lbm");
    EXPECT_EQ(Bitmaps[title].Palette, Bitmaps[sky].Palette);
    // Exactly two uses also shows that icons.bbm, which has colours too, did not take this record.
    EXPECT_EQ(BitmapPalettes[Bitmaps[title].Palette].UseCount, 2);
    EXPECT_EQ(Bitmaps[title].MainIndex, 9);
}

TEST_F(BitmapTest, AverageColourOfA16BitPictureSkipsTheKey) {
    std::vector<u16> pixels(10 * 10, ColourKey);
    pixels[0] = 0xF800; // red 0xF8
    pixels[1] = 0x001F; // blue 0xF8
    pixels[2] = 0x07E0; // green 0xFC
    u16 n = AddBitmap("avg", (u8 *)pixels.data(), 10, 10, 16, 0, 0, 0);
    const Bitmap *b = BitmapPointer(n);
    // The sums are divided by the 3 pixels that are not key, not by 100: 248 / 3 = 82 for red and
    // blue, 252 / 3 = 84 for green.
    EXPECT_EQ(b->AverageColour[0], 0xF8 / 3);
    EXPECT_EQ(b->AverageColour[1], 0xFC / 3);
    EXPECT_EQ(b->AverageColour[2], 0xF8 / 3);
    EXPECT_EQ(b->MainIndex, 0);

    // A picture that is all key has nothing to average: zeros, not a division by 0.
    std::vector<u16> keyed(4 * 4, ColourKey);
    // Starts as nonzero values, so that the zeros below must have been written by the call.
    u8 rgb[3] = {1, 2, 3};
    EXPECT_EQ(BitmapKeyStats((u8 *)keyed.data(), 4, 4, 16, rgb), 0);
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
}

TEST_F(BitmapTest, SameNameInAnyCaseLoadsOnce) {
    ASSERT_TRUE(WritePictureFiles(dir));
    u16 first = LoadBitmap("pictures/title8.bif", nullptr, nullptr, nullptr, nullptr, 1, 1);
    ASSERT_NE(first, NO_HANDLE);
    u32 held = BlockBytes();
    // The file is gone: only the table can answer.
    std::remove((dir + "/pictures/title8.bif").c_str());
    u16 w = 0;
    u8 *pixels = nullptr;
    EXPECT_EQ(LoadBitmap("PICTURES/Title8.BIF", &pixels, &w, nullptr, nullptr, 9, 0), first);
    // The width comes from the record, since there is no file left to read it from. Null may be
    // passed for results that are not wanted.
    EXPECT_EQ(w, 40);
    EXPECT_EQ(pixels, Bitmaps[first].Pixels);
    EXPECT_EQ(Bitmaps[first].Tag, 1); // the second call's tag is ignored
    // An unchanged byte count shows that the second call kept no second copy of the pixels.
    EXPECT_EQ(BlockBytes(), held);
}

TEST_F(BitmapTest, LongNamesStillFindTheirPicture) {
    ASSERT_TRUE(WritePictureFiles(dir));
    std::string name = "pictures/a_picture_name_well_beyond_thirty_two_characters.bif";
    WriteFile(name, ReadFile("pictures/panel16.bif"));
    u16 n = LoadBitmap(name.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(n, NO_HANDLE);
    // The name has to be stored whole. If it were cut, the comparison on the next load would fail
    // and the same file would take a second record.
    EXPECT_EQ(std::string(Bitmaps[n].Name), name);
    u32 held = BlockBytes();
    EXPECT_EQ(LoadBitmap(name.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 0), n);
    EXPECT_EQ(BlockBytes(), held);
    EXPECT_EQ(FindBitmap(name.c_str()), n);
    EXPECT_EQ(FindBitmapName(Bitmaps[n].Pixels), std::string(name));
}

TEST_F(BitmapTest, UnknownExtensionAndUnfittingRawGiveNoPictureAndNoMessage) {
    // 320000 bytes would mean 5 bytes a pixel at 320 x 200, which is no depth.
    WriteFile("odd.raw", std::string(5 * 320 * 200, '\1'));
    // 64000 bytes would fit 320 x 200 at 8 bits, so here it is the extension that rules the file
    // out.
    WriteFile("pic.tga", std::string(64000, '\1'));
    for (const char *name : {"odd.raw", "pic.tga", "noextension", "missing.raw"})
        EXPECT_EQ(LoadBitmap(name, nullptr, nullptr, nullptr, nullptr, 0, 0), NO_HANDLE) << name;
    EXPECT_EQ(HeadlessConsoleText(), "");
}

TEST_F(BitmapTest, RawSizesPickShapeAndDepth) {
    struct Case {
        u32 bytes;
        u16 width, height, bits;
    };
    const Case cases[] = {{320 * 200, 320, 200, 8},
                          {320 * 200 * 3, 320, 200, 24},
                          {640 * 480 * 2, 640, 480, 16},
                          {640 * 400 * 4, 640, 400, 32},
                          {1024 * 768, 1024, 768, 8}};
    for (const Case &c : cases) {
        WriteFile("p.rgb", std::string(c.bytes, '\2'));
        u16 w, h, bits;
        // With no dest the loader allocates the block itself, and the caller has to free it.
        u8 *pixels = LoadRawPicture("p.rgb", nullptr, 0, &w, &h, &bits);
        ASSERT_NE(pixels, nullptr) << c.bytes;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(bits, c.bits);
        QFree(pixels);
    }
    // 320 x 200 x 4 also equals 640 x 400 x 1: the smaller shape is tried first,
    // and a dest smaller than the file is refused.
    WriteFile("p.rgb", std::string(256000, '\2'));
    u16 w, bits;
    u8 *pixels = LoadRawPicture("p.rgb", nullptr, 0, &w, nullptr, &bits);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(bits, 32);
    QFree(pixels);
    std::vector<u8> small(1000);
    EXPECT_EQ(LoadRawPicture("p.rgb", small.data(), (u32)small.size(), nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(BitmapTest, CloseBitmapsByTagCountsWhatItCloses) {
    // The records are taken in order, so tags 3, 3, 5, 3, 7 sit in records 0 to 4 and record 2 is
    // the one with tag 5.
    for (u8 tag : {3, 3, 5, 3, 7}) ASSERT_NE(NewBitmap(4, 4, 8, tag), NO_HANDLE);
    u32 held = BlockBytes();
    EXPECT_EQ(CloseBitmapsByTag(3), 3);
    EXPECT_LT(BlockBytes(), held);
    EXPECT_EQ(CloseBitmapsByTag(3), 0);
    EXPECT_NE(Bitmaps[2].Pixels, nullptr);
    EXPECT_EQ(Bitmaps[0].Pixels, nullptr);
    // 0xFFFF matches any tag; the pictures with tags 5 and 7 are the two still open.
    EXPECT_EQ(CloseBitmapsByTag(0xFFFF), 2);
    for (u16 n = 0; n < 5; ++n) {
        EXPECT_EQ(Bitmaps[n].Pixels, nullptr);
        EXPECT_STREQ(Bitmaps[n].Name, "");
        EXPECT_EQ(Bitmaps[n].Palette, NO_PALETTE);
        EXPECT_EQ(Bitmaps[n].Texture, NO_TEXTURE);
    }
}

TEST_F(BitmapTest, NumbersOutsideTheTable) {
    u16 max = (u16)MaxBbms;
    EXPECT_EQ(BitmapPointer(max), nullptr);
    // The last record is free, yet its pointer is returned: the check is on the range of the
    // number, not on whether the record is in use.
    EXPECT_NE(BitmapPointer(max - 1), nullptr);
    EXPECT_EQ(BitmapWidth(-1), -1);
    EXPECT_EQ(BitmapHeight(max), -1);
    EXPECT_EQ(BitmapBits(-1), -1);
    EXPECT_EQ(BitmapPaletteNumber(max), -1);
    EXPECT_EQ(BitmapTag(-1), -1);
    EXPECT_EQ(BitmapPixels(max), nullptr);
    // A preset value shows that a refused call leaves the caller's variable alone.
    u16 w = 77;
    EXPECT_EQ(GetBitmapInfo(max, nullptr, &w, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(w, 77);
    EXPECT_EQ(CloseBitmap(max), -1);
    // The whole console text is compared, so this also proves that the readers above refuse bad
    // numbers without a message.
    EXPECT_EQ(HeadlessConsoleText(), "Error : Bitmap not found (CloseBitmap). \n");
    EXPECT_EQ(CloseBitmap(0), 0); // a free record closes without complaint
}

TEST_F(BitmapTest, FieldReadersAndTagAsSignedByte) {
    u16 n = NewBitmap(3, 2, 16, 200);
    ASSERT_NE(n, NO_HANDLE);
    EXPECT_EQ(BitmapWidth(n), 3);
    EXPECT_EQ(BitmapHeight(n), 2);
    EXPECT_EQ(BitmapBits(n), 16);
    // The same byte is seen in two ways: BitmapTag gives it signed, as 200 - 256 = -56, while
    // GetBitmapInfo below gives 200.
    EXPECT_EQ(BitmapTag(n), (i8)200);
    EXPECT_EQ(BitmapPaletteNumber(n), NO_PALETTE);
    u8 *pixels;
    u16 w, h, bits;
    u8 tag;
    EXPECT_EQ(GetBitmapInfo(n, &pixels, &w, &h, &bits, &tag), 0);
    EXPECT_EQ(pixels, BitmapPixels(n));
    EXPECT_EQ(tag, 200);
    EXPECT_STREQ(Bitmaps[n].Name, "");
    // A picture without a name yields an empty string, and null is kept for a pointer that belongs
    // to no picture.
    EXPECT_EQ(FindBitmapName(pixels), std::string(""));
    EXPECT_EQ(FindBitmapName(nullptr), nullptr);
}

TEST_F(BitmapTest, FullTableReportsAndFreesTheLoadedPixels) {
    // The table gets its size when the system opens, so the limit is written to config.dat while
    // the system is closed.
    CloseSystem();
    WriteFile("config.dat", "MaxBbms=2\n");
    ASSERT_EQ(OpenSystem(0x18), 0);
    HeadlessClearConsole();
    ASSERT_TRUE(WritePictureFiles(dir));
    ASSERT_NE(NewBitmap(2, 2, 8, 0), NO_HANDLE);
    ASSERT_NE(NewBitmap(2, 2, 8, 0), NO_HANDLE);
    u32 held = BlockBytes();
    EXPECT_EQ(LoadBitmap("pictures/panel16.bif", nullptr, nullptr, nullptr, nullptr, 0, 0),
              NO_HANDLE);
    // Checked before the next NewBitmap, which also meets the full table and could add text of its
    // own.
    EXPECT_EQ(HeadlessConsoleText(), "Error : Increase MaxBbms. \n");
    // The file's pixels must have been given back when no record was found for them.
    EXPECT_EQ(BlockBytes(), held);
    EXPECT_EQ(NewBitmap(2, 2, 8, 0), NO_HANDLE);
    EXPECT_EQ(BlockBytes(), held);
}

TEST_F(BitmapTest, KeyBlockSearch) {
    struct Case {
        const char *what;
        u16 width, height, bits;
        i32 blockX, blockY; // -1 none
        u32 keyColour;
        u8 keyIndex;
    };
    // In the rows for 8 rows and 8 columns a block of one colour does lie at 0, 0, yet the default
    // key is expected: pictures of just 8 rows or columns yield no key from a block.
    const Case cases[] = {
        {"8-bit block, no palette", 12, 12, 8, 2, 3, 0xF81F, 4},
        {"8-bit none", 12, 12, 8, -1, -1, 0xF81F, 0},
        {"8 rows", 20, 8, 8, 0, 0, 0xF81F, 0},
        {"8 columns", 8, 20, 8, 0, 0, 0xF81F, 0},
        {"narrow", 3, 40, 16, -1, -1, 0xF81F, 0},
        {"16-bit block", 10, 10, 16, 1, 1, 4, 0},
        {"15-bit none", 10, 10, 15, -1, -1, 0x7C1F, 0},
        {"16-bit none", 10, 10, 16, -1, -1, 0xF81F, 0},
    };
    for (const Case &c : cases) {
        // Rounds up to whole bytes, so 15 bits take (15 + 7) / 8 = 2 bytes like 16 bits.
        u32 bpp = (c.bits + 7) / 8;
        std::vector<u8> pixels((size_t)c.width * c.height * bpp);
        // Neighbouring pixels in a row always differ, as k * 7 runs through the remainders of 251,
        // so the background holds no block of one colour. Adding 1 keeps index 0 out. In two-byte
        // pixels just the low byte is set, which leaves colours 1 to 251.
        for (size_t k = 0; k < pixels.size() / bpp; ++k) pixels[k * bpp] = (u8)(k * 7 % 251 + 1);
        if (c.blockX >= 0)
            for (i32 y = c.blockY; y < c.blockY + 8 && y < c.height; ++y)
                for (i32 x = c.blockX; x < c.blockX + 8 && x < c.width; ++x) {
                    // The block's upper left pixel in the first case is y = 3, x = 2, which is
                    // pixel 3 * 12 + 2 = 38. With a high byte of 0 the value 4 is the colour
                    // 0x0004 in two-byte pictures.
                    pixels[(y * c.width + x) * bpp] = 4;
                    if (bpp == 2) pixels[(y * c.width + x) * bpp + 1] = 0;
                }
        u16 n = AddBitmap(c.what, pixels.data(), c.width, c.height, c.bits, 0, 0, 0);
        ASSERT_NE(n, NO_HANDLE);
        EXPECT_EQ(Bitmaps[n].KeyColour, c.keyColour) << c.what;
        EXPECT_EQ(Bitmaps[n].KeyIndex, c.keyIndex) << c.what;
        // The record points at the local vector, so it is closed before the vector goes away at
        // the end of the round.
        CloseBitmap(n);
    }
}

TEST_F(BitmapTest, KeyColourOnA555Display) {
    // A red mask of 0x7C00 marks a 5-5-5 display, for which key colours found in 5-6-5 pictures
    // are converted.
    ColRMask = 0x7C00;
    std::vector<u16> pixels(10 * 10, 0xFFE0); // 5-6-5 yellow
    u16 n = AddBitmap("y", (u8 *)pixels.data(), 10, 10, 16, 0, 0, 0);
    // Red and green move down one bit while blue stays: 0xFFE0 >> 1 is 0x7FF0, the mask makes it
    // 0x7FE0, and the blue part adds 0.
    EXPECT_EQ(Bitmaps[n].KeyColour, ((0xFFE0u >> 1) & 0x7FE0) + (0xFFE0u & 0x1F));
    pixels.assign(10 * 10, 0);
    // A hundred different colours leave no block of one colour, so the default key is used. It is
    // converted like a found one: 0x7C00 from the shifted part plus 0x1F of blue.
    for (u16 k = 0; k < 100; ++k) pixels[k] = k;
    n = AddBitmap("none", (u8 *)pixels.data(), 10, 10, 16, 0, 0, 0);
    EXPECT_EQ(Bitmaps[n].KeyColour, 0x7C1Fu); // 0xF81F turned to 5-5-5
}

TEST_F(BitmapTest, PixelReadsAndWrites) {
    u16 p16 = NewBitmap(2, 2, 16, 0);
    u16 p32 = NewBitmap(2, 2, 32, 0);
    u16 p24 = NewBitmap(2, 2, 24, 0);
    u16 p15 = NewBitmap(2, 2, 15, 0);
    // A 16-bit picture takes the low 16 bits of the value. Pixel 1, 0 starts at byte 2 and is
    // stored low byte first.
    EXPECT_EQ(SetBitmapPixel(p16, 1, 0, 0xFFFF1234), 0);
    EXPECT_EQ(Bitmaps[p16].Pixels[2], 0x34);
    EXPECT_EQ(Bitmaps[p16].Pixels[3], 0x12);
    EXPECT_EQ(SetBitmapPixel(p32, 0, 1, 0x00A1B2C3), 0);
    EXPECT_EQ(GetBitmapPixelRgb(p32, 0, 1), 0xA1B2C3);
    EXPECT_EQ(SetBitmapPixel(p24, 1, 1, 0x00112233), 0);
    EXPECT_EQ(GetBitmapPixelRgb(p24, 1, 1), 0x112233);
    EXPECT_EQ(SetBitmapPixel(p16, 0, 0, 0xF81F), 0);
    // The top bits are not repeated into the low ones when a pixel is widened: a full 5-bit 31
    // becomes 31 << 3 = 0xF8, not 0xFF.
    EXPECT_EQ(GetBitmapPixelRgb(p16, 0, 0), 0xF800F8);
    // White in 5-5-5. Read as 5-6-5 it would give a red of just 15 << 3 = 0x78, so the result
    // below depends on the depth of 15 being respected.
    u16 v555 = 0x7FFF;
    memcpy(Bitmaps[p15].Pixels, &v555, 2);
    EXPECT_EQ(GetBitmapPixelRgb(p15, 0, 0), 0xF8F8F8);
    // -1 and 2 lie just outside a picture 2 pixels wide and high.
    for (i32 xy : {-1, 2}) {
        EXPECT_EQ(GetBitmapPixelRgb(p16, xy, 0), -1);
        EXPECT_EQ(GetBitmapPixelIndex(p16, 0, xy), -1);
        EXPECT_EQ(SetBitmapPixel(p16, xy, 1, 0), -1);
    }
    EXPECT_EQ(GetBitmapPixelIndex(5, 0, 0), -1); // a free record
}

TEST_F(BitmapTest, PixelColourOfAn8BitPictureComesFromItsOwnPalette) {
    // Bitmap 0 has no palette; bitmap 1 carries palette 0.
    std::vector<u8> pixels(4, 1);
    // Record numbers are asserted because the test needs bitmap 1 to carry palette 0. A lookup
    // that used the bitmap's number as the palette's would go to the wrong record.
    ASSERT_EQ(AddBitmap("plain", pixels.data(), 2, 2, 8, 0, 0, 0), 0);
    PicturePalette.Count = 2;
    const u8 colours[6] = {0, 0, 0, 0x80, 0x40, 0x20};
    memcpy(PicturePalette.Rgb, colours, 6);
    ASSERT_EQ(AddBitmap("coloured", pixels.data(), 2, 2, 8, 0, 0, 1), 1);
    ASSERT_EQ(Bitmaps[1].Palette, 0);
    // 0x80, 0x40 and 0x20 lose nothing in 5-6-5, so the colour comes back exactly.
    EXPECT_EQ(GetBitmapPixelRgb(1, 1, 1), 0x804020);
    EXPECT_EQ(GetBitmapPixelIndex(1, 1, 1), 1);
}

TEST_F(BitmapTest, ShrinkBitmap) {
    std::vector<u8> pixels(16);
    for (u8 k = 0; k < 16; ++k) pixels[k] = k;
    u16 n = AddBitmap("s", pixels.data(), 4, 4, 8, 0, 0, 0);
    // The steps are 16.16 fractions, so 0x8000 is one half and 4 becomes 2. Source pixels 0, 1, 4
    // and 5 all land on target 0, in that order, which leaves 5 there. The result is packed into
    // the start of the caller's own pixels.
    EXPECT_EQ(ShrinkBitmap(n, 0x8000, 0x8000), 0);
    EXPECT_EQ(Bitmaps[n].Width, 2);
    EXPECT_EQ(Bitmaps[n].Height, 2);
    // The last source pixel written to each target wins.
    std::vector<u8> want = {5, 7, 13, 15};
    EXPECT_EQ(std::vector<u8>(pixels.begin(), pixels.begin() + 4), want);

    // Three rows halved: the last row's target would be the row past the end.
    std::vector<u8> guarded(3 * 3 + 16, 0xEE);
    u16 odd = AddBitmap("odd", guarded.data(), 3, 3, 8, 0, 0, 0);
    EXPECT_EQ(ShrinkBitmap(odd, 0x8000, 0x8000), 0);
    // 3 * 0x8000 >> 16 is 1, as the half is cut off.
    EXPECT_EQ(Bitmaps[odd].Width, 1);
    EXPECT_EQ(Bitmaps[odd].Height, 1);

    u16 deep = NewBitmap(4, 4, 16, 0);
    EXPECT_EQ(ShrinkBitmap(deep, 0x8000, 0x8000), -1);
    // A step of 0 would leave no picture, and one above 0x10000 would enlarge it; both are refused
    // in either direction.
    for (u32 step : {0u, 0x10001u}) {
        EXPECT_EQ(ShrinkBitmap(n, step, 0x8000), -1);
        EXPECT_EQ(ShrinkBitmap(n, 0x8000, step), -1);
    }
    // 0x10000 is the largest step allowed and keeps the size. The 2 also shows that the refused
    // calls changed nothing.
    EXPECT_EQ(ShrinkBitmap(n, 0x10000, 0x10000), 0);
    EXPECT_EQ(Bitmaps[n].Width, 2);
}

TEST_F(BitmapTest, SaveBmpOfA16BitPictureIsAStandardFile) {
    u16 n = NewBitmap(2, 2, 16, 0);
    const u16 pixels[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF}; // top row: red, green
    memcpy(Bitmaps[n].Pixels, pixels, 8);
    ASSERT_EQ(SaveBmp(n, "out.bmp"), 0);
    // A row is 2 * 3 = 6 bytes, padded to 8, so the file has 54 + 2 * 8 = 70 bytes. Rows run from
    // the bottom up and colours are stored blue, green, red. Full 5-bit and 6-bit parts become
    // 0xF8 and 0xFC.
    const u8 want[] = {
        'B', 'M', 70,   0, 0,    0, 0, 0,    0, 0, 54,   0,    0,    0,        // file header
        40,  0,   0,    0, 2,    0, 0, 0,    2, 0, 0,    0,    1,    0, 24, 0, // size, width,
                                                                               // height, planes,
                                                                               // bits
        0,   0,   0,    0, 16,   0, 0, 0,    0, 0, 0,    0,    0,    0, 0,  0, 0,
        0,   0,   0,    0, 0,    0, 0, 0xF8, 0, 0, 0xF8, 0xFC, 0xF8, 0, 0, // bottom row: blue,
                                                                           // white, pad
        0,   0,   0xF8, 0, 0xFC, 0, 0, 0, // top row: red, green, pad
    };
    EXPECT_EQ(ReadFile("out.bmp"), std::string((const char *)want, sizeof want));

    // Read back: the rows stay in file order, widened to 32 bits.
    u16 w, h, bits;
    u8 *back = LoadBmp("out.bmp", nullptr, 0, &w, &h, &bits);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bits, 32);
    // The file's first row is the bottom one of the saved picture, so a blue and a white pixel
    // come first, with a fourth byte of 0.
    const u8 firstRow[8] = {0xF8, 0, 0, 0, 0xF8, 0xFC, 0xF8, 0};
    EXPECT_EQ(memcmp(back, firstRow, 8), 0);
    QFree(back);
}

TEST_F(BitmapTest, SaveBmpWithoutANameUsesTheRecordsName) {
    ASSERT_TRUE(WritePictureFiles(dir));
    u16 n = LoadBitmap("pictures/title8.bif", nullptr, nullptr, nullptr, nullptr, 0, 1);
    ASSERT_EQ(SaveBmp(n, nullptr), 0);
    std::string file = ReadFile("pictures/title8.bmp");
    // 40 pixels of 3 bytes make 120, already a multiple of 4, so the 30 rows carry no padding.
    ASSERT_EQ(file.size(), 54u + 120u * 30u);
    // Bottom-left pixel, colour of index 1 + (0 + 3 * 29) % 50 through the palette.
    std::vector<u8> colours = GeneratedPictureColours();
    u8 index = 1 + 87 % 50;
    // Red is the third byte of a pixel, hence the + 2. Index 1 + 87 % 50 is 38, and the mask
    // allows for the bits lost in the 5-6-5 palette.
    EXPECT_EQ((u8)file[54 + 2], colours[3 * index] & 0xF8);
    EXPECT_EQ((u8)file[54 + 1], colours[3 * index + 1] & 0xFC);
    u16 unnamed = NewBitmap(2, 2, 8, 0);
    // With neither an argument nor a name in the record there is nothing to call the file.
    EXPECT_EQ(SaveBmp(unnamed, nullptr), -1);
    EXPECT_EQ(SaveBmp((u16)MaxBbms, "x.bmp"), -1);
}

TEST_F(BitmapTest, FileLoadHookIsInstalledOnlyWhenItAgrees) {
    // Static, so that the lambda can read it without a capture; one with a capture could not be
    // passed as a plain function pointer.
    static u16 answer;
    auto hook = [](u16, const char *, void *, const char *, void **) -> u16 { return answer; };
    EXPECT_EQ(InstallFileLoadHook(nullptr), 0xFFFF);
    // Installing calls the hook once to ask it: 0 means it agrees, and with 1 it is refused and
    // FileLoadHook stays null.
    answer = 1;
    EXPECT_EQ(InstallFileLoadHook(hook), 0xFFFF);
    EXPECT_EQ(FileLoadHook, nullptr);
    answer = 0;
    EXPECT_EQ(InstallFileLoadHook(hook), 0);
    EXPECT_NE(FileLoadHook, nullptr);
    // The hook is a global pointer, so it is taken out again before other tests load files.
    ClearFileLoadHook();
}

TEST_F(BitmapTest, RgbColourModeFollowsTheSystemFlag) {
    SystemFlags |= SF_RGB_COLOURS;
    EXPECT_EQ(IsRgbColourMode(), 1);
    SystemFlags &= ~SF_RGB_COLOURS;
    EXPECT_EQ(IsRgbColourMode(), 0);
}

TEST_F(BitmapTest, CloseSystemReleasesEveryPicture) {
    ASSERT_TRUE(WritePictureFiles(dir));
    for (const GeneratedPicture &p : GeneratedPictures())
        ASSERT_NE(LoadBitmap(p.name, nullptr, nullptr, nullptr, nullptr, 0, 1), NO_HANDLE);
    HeadlessClearConsole();
    // No picture was closed by the test, so releasing their pixels is left to this call.
    CloseSystem();
    // No block is left for the leak report.
    EXPECT_EQ(HeadlessConsoleText().find("Error"), std::string::npos) << HeadlessConsoleText();
    // The table itself is gone as well, and its pointer is cleared rather than left dangling.
    EXPECT_EQ(Bitmaps, nullptr);
}

} // namespace
