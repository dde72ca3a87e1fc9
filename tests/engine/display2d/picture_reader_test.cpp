// Picture readers against malformed files, and the corners of each format:
// .bif sizes and in-place decoding, .bmp row padding, IFF chunks and ByteRun1.
#include <cstring>
#include "engine/core/file.h"
#include "engine/display2d/iff_picture.h"
#include "tests/engine/display2d/bitmap_fixture.h"
#include "tests/support/page_end.h"
#include "tools/datagen/picture_files.h"

namespace {

// Builds small picture files in memory, feeds them to the loaders whole, cut or patched, and
// compares the pixels, palette, console text and allocated bytes that result. The helpers below
// turn picture records into file bytes, which go to the loaders through a file in the fixture's
// directory or straight from a memory block. PicturePalette, the console text and the allocator's
// byte count are shared by successive loads, so tests seed, clear or sample them before the call
// they check. Blocks a loader allocates go back through QFree unless a bitmap has taken them over.
const char TRUNCATED[] = "Error : Can't read all of the file :  bad";

// Values wrap at 256, so Ramp(300) runs 1 to 255, then 0, 1 and so on. Neighbouring bytes differ,
// which makes a shifted or swapped row show up in a comparison.
std::vector<u8> Ramp(size_t n, u8 start = 1) {
    std::vector<u8> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = (u8)(start + k);
    return v;
}

std::string Bif(BifPicture p) {
    return EncodeBif(p);
}

// The rows are given unpacked even when compression is 1. With 4 planes one byte holds two pixels.
// The default 48 colour bytes make 16 colours of three bytes.
std::string Iff(u16 width, u16 height, i8 planes, u8 compression, std::vector<u8> rows,
                std::vector<u8> colours = Ramp(48)) {
    return EncodeIff({width, height, planes, compression, colours, rows});
}

// Changes the first match alone and returns the text unchanged when there is none; a refusal case
// built on a missing match would then load and fail its test.
std::string Replace(std::string s, const std::string &from, const std::string &to) {
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Low byte first, as .bmp headers store numbers: 0x10000 becomes 00 00 01 00. A string too short
// for four bytes at the offset comes back as it was.
std::string PatchLe32(std::string s, size_t at, u32 v) {
    if (at + 4 > s.size()) return s;
    for (u32 k = 0; k < 4; ++k) s[at + k] = (char)(v >> (8 * k));
    return s;
}

// The bytes of an IFF file up to (not including) the identifier.
std::string CutAt(const std::string &s, const std::string &id, size_t keep = 0) {
    // The identifier must occur in s. keep counts from the identifier's first letter: 4 retains
    // the identifier itself, 12 also its length field and four bytes of data.
    return s.substr(0, s.find(id) + keep);
}

// Each bad file differs from a loadable one in one respect, so the refusal can be put down to that
// respect. A refusal has to give back its memory, empty the picture palette and print just the
// expected report.
TEST_F(BitmapTest, MalformedPicturesAreRefusedCleanly) {
    std::vector<u8> pixels8 = Ramp(16 * 16);
    BifPicture good = MakeBif(8, 16, 16, pixels8, Ramp(30));
    BifPicture many = good;
    many.colourCount = 300;
    // 300 colours of three bytes are really supplied, so the file is complete and only the count
    // is out of range.
    many.colours = Ramp(900);
    BifPicture bits7 = good;
    bits7.bits = 7;
    BifPicture noWidth = good;
    noWidth.width = 0;
    BifPicture shortData = good;
    shortData.dataSize = 255; // less than 16 x 16 x 8 / 8
    BifPicture longData = good;
    longData.dataSize = 257; // more than the file holds
    // 20 bytes reach past the header but end inside the 30 colour bytes.
    std::string cutColours = Bif(good).substr(0, 20);

    BmpPicture bmp{4, 4, 24, 0, true, Ramp(48)};
    std::string goodBmp = EncodeBmp(bmp);
    // Offset 18 is the width and offset 22 the height in a .bmp header. 0x10000 is one more than
    // the u16 width LoadBmp returns can hold; cut to 16 bits it would read as 0.
    std::string wide = PatchLe32(goodBmp, 18, 0x10000);
    // 0x8000 x 0x8000 x 4 wraps 32 bits.
    std::string wrapping = PatchLe32(PatchLe32(goodBmp, 18, 0x8000), 22, 0x8000);
    BmpPicture eightBit = bmp;
    eightBit.bitsPerPixel = 8;
    BmpPicture packed = bmp;
    packed.compression = 1;
    BmpPicture noRows = bmp;
    noRows.height = 0;

    std::string lbm = Iff(6, 4, 8, 1, Ramp(24));
    // 6 x 4 pixels at 4 planes need 12 bytes, half of the 24 that the 8-plane picture above takes.
    std::string bbm = Iff(6, 4, 4, 1, Ramp(12));
    struct Case {
        const char *what;
        const char *extension;
        std::string bytes;
        // An empty string demands silence, not that the text goes unchecked.
        const char *report; // the start of the console text
    };
    const Case cases[] = {
        {"colour count 300", ".bif", Bif(many), "Error : Too many colours in picture :  bad.bif"},
        {"bits 7", ".bif", Bif(bits7), ""},
        {"width 0", ".bif", Bif(noWidth), ""},
        {"data size below the picture", ".bif", Bif(shortData), ""},
        {"data size beyond the file", ".bif", Bif(longData), TRUNCATED},
        {"header cut", ".bif", Bif(good).substr(0, 7), ""},
        {"colours cut", ".bif", cutColours, ""},
        {"0x10000 wide", ".bmp", wide, ""},
        {"size wraps 32 bits", ".bmp", wrapping, ""},
        {"8 bits", ".bmp", EncodeBmp(eightBit), ""},
        {"compressed", ".bmp", EncodeBmp(packed), ""},
        {"no rows", ".bmp", EncodeBmp(noRows), ""},
        {"not BM", ".bmp", Replace(goodBmp, "BM", "BA"), ""},
        {"rows cut", ".bmp", goodBmp.substr(0, goodBmp.size() - 13), ""},
        {"header cut", ".bmp", goodBmp.substr(0, 40), ""},
        {"no BODY", ".lbm", CutAt(lbm, "BODY"), ""},
        {"BODY cut", ".lbm", lbm.substr(0, lbm.size() - 4), ""},
        {"BODY cut", ".bbm", bbm.substr(0, bbm.size() - 3), ""},
        {"no CMAP", ".lbm", Replace(lbm, "CMAP", "XMAP"), ""},
        {"no BMHD", ".lbm", Replace(lbm, "BMHD", "BMHX"), ""},
        {"BMHD cut", ".lbm", CutAt(lbm, "BMHD", 12), ""},
        {"5 planes", ".lbm", Iff(6, 4, 5, 1, Ramp(24)), ""},
        {"24 planes", ".bbm", Iff(6, 4, 24, 1, Ramp(24)), ""},
        {"huge picture, small body", ".lbm",
         Replace(lbm, std::string("\x00\x06\x00\x04", 4), "\xFF\xFF\xFF\xFF"), ""},
        {"empty", ".lbm", "", ""},
    };
    for (const Case &c : cases) {
        std::string name = std::string("bad") + c.extension;
        WriteFile(name, c.bytes);
        // A non-zero count is planted so that the 0 expected afterwards must come from the failed
        // load.
        PicturePalette.Count = 5;
        HeadlessClearConsole();
        // Sampled after the file is written, so that the comparison covers the load alone; a pixel
        // or file block kept by an early return would raise it.
        u32 held = BlockBytes();
        EXPECT_EQ(LoadBitmap(name.c_str(), nullptr, nullptr, nullptr, nullptr, 0, 1), NO_HANDLE)
            << c.what << c.extension;
        EXPECT_EQ(BlockBytes(), held) << c.what << c.extension;
        EXPECT_EQ(PicturePalette.Count, 0) << c.what << c.extension;
        std::string text = HeadlessConsoleText();
        // rfind with position 0 can match only at the start, so this tests a prefix; the file's
        // extension and any further text may follow it.
        if (c.report[0])
            EXPECT_EQ(text.rfind(c.report, 0), 0u) << c.what << ": " << text;
        else
            EXPECT_EQ(text, "") << c.what << c.extension;
    }
    // The well-formed pictures the cases were made from do load.
    for (auto [name, bytes] :
         {std::pair{"ok.bif", Bif(good)}, {"ok.bmp", goodBmp}, {"ok.lbm", lbm}, {"ok.bbm", bbm}}) {
        // If the encoders wrote unusable files, the refusals above would pass for the wrong
        // reason; these loads rule that out.
        WriteFile(name, bytes);
        EXPECT_NE(LoadBitmap(name, nullptr, nullptr, nullptr, nullptr, 0, 1), NO_HANDLE) << name;
    }
}

// PicturePalette outlives the bitmap it was read for. A loader that finds no colours has to empty
// it, or the new bitmap would be given the previous picture's palette.
TEST_F(BitmapTest, PalettelessLoadersClearTheLastPicturesColours) {
    ASSERT_TRUE(WritePictureFiles(dir));
    WriteFile("plain.bif", Bif(MakeBif(8, 4, 4, Ramp(16))));
    for (const char *name : {"pictures/screen.raw", "pictures/photo.bmp", "plain.bif"}) {
        // Loaded again on every turn, because the picture tested on the turn before should have
        // emptied the palette.
        ASSERT_NE(LoadBitmap("pictures/title8.bif", nullptr, nullptr, nullptr, nullptr, 0, 1),
                  NO_HANDLE);
        CloseBitmapsByTag(0xFFFF);
        // Closing the bitmap leaves the 256 colours in place, which is the stale state the next
        // load must cope with.
        ASSERT_EQ(PicturePalette.Count, 256);
        u16 n = LoadBitmap(name, nullptr, nullptr, nullptr, nullptr, 0, 1);
        ASSERT_NE(n, NO_HANDLE);
        EXPECT_EQ(Bitmaps[n].Palette, NO_PALETTE) << name;
        CloseBitmapsByTag(0xFFFF);
    }
}

TEST_F(BitmapTest, BifSizesAndDestinations) {
    // A 15-bit picture written with w x h x 15 / 8 data bytes: the rest is zero.
    std::vector<u8> pixels = Ramp(4 * 4 * 2);
    // 4 x 4 x 15 / 8 gives 30 bytes in the file, while in memory a 15-bit pixel takes two bytes,
    // 32 in all.
    BifPicture legacy = MakeBif(15, 4, 4, std::vector<u8>(pixels.begin(), pixels.begin() + 30));
    WriteFile("l.bif", Bif(legacy));
    u16 w, h, bits;
    // With no dest the loader allocates the block and the caller must free it.
    u8 *loaded = LoadBif("l.bif", nullptr, 0, &w, &h, &bits);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bits, 15);
    EXPECT_EQ(QMallocSize(loaded) - 4, 32u); // the allocator counts its guard
    EXPECT_EQ(memcmp(loaded, pixels.data(), 30), 0);
    // The OR is 0 only if both bytes are.
    EXPECT_EQ(loaded[30] | loaded[31], 0);
    QFree(loaded);

    // A given dest must hold the whole picture.
    std::vector<u8> small(31), exact(32, 0xEE);
    // 31 bytes would hold the 30 stored ones, yet the call is refused: the size that counts is the
    // 32 bytes of the unpacked picture.
    EXPECT_EQ(LoadBif("l.bif", small.data(), 31, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadBif("l.bif", exact.data(), 32, nullptr, nullptr, nullptr), exact.data());
    // The byte held 0xEE, so the loader must have written the zero itself.
    EXPECT_EQ(exact[31], 0);

    // From memory: bounded by the bytes given, not by the header's count.
    std::string bytes = Bif(legacy);
    std::vector<u8> block(bytes.begin(), bytes.end());
    // One byte short in the file and one in dest.
    EXPECT_EQ(DecodeBif(block.data(), (u32)block.size() - 1, &w, &h, &bits, small.data(), 31),
              nullptr);
    // Here dest is large enough and only the input is short: 29 data bytes are 232 bits, and 16
    // pixels of 15 bits need 240.
    EXPECT_EQ(DecodeBif(block.data(), (u32)block.size() - 1, &w, &h, &bits, exact.data(), 32),
              nullptr); // fewer than 15 bits a pixel left
    // The earlier load left the right pixels here; without the refill the comparison below would
    // pass even if nothing were decoded.
    exact.assign(32, 0xEE);
    EXPECT_EQ(DecodeBif(block.data(), (u32)block.size(), &w, &h, &bits, exact.data(), 32),
              exact.data());
    EXPECT_EQ(memcmp(exact.data(), pixels.data(), 30), 0);
    EXPECT_EQ(exact[30] | exact[31], 0);
}

// The picture palette holds 256 colours: a .bif from memory (as the archive
// reader hands its entries over) with more is refused with a report, and the
// colours never reach the palette; 256 is still a picture.
TEST_F(BitmapTest, BifOfMoreThan256ColoursFromMemoryIsRefused) {
    struct Case {
        u16 colours;
        bool taken;
    };
    for (Case c : {Case{257, false}, Case{256, true}}) {
        // Three bytes a colour: 771 for the refused picture, 768 for the accepted one. Both have
        // the same eight pixels.
        std::string bif = Bif(MakeBif(8, 4, 2, Ramp(8), Ramp(3u * c.colours)));
        // The block comes from QMalloc because, with no dest given, a successful call decodes in
        // place and hands it to the bitmap.
        u8 *block = (u8 *)QMalloc((u32)bif.size(), "Memory to unpack to.");
        memcpy(block, bif.data(), bif.size());
        HeadlessClearConsole();
        u8 *pixels = MakeBitmapFromMemory("many.bif", block, (u32)bif.size(), nullptr, nullptr,
                                          nullptr, nullptr, 1, nullptr, 0, 1);
        EXPECT_EQ(pixels != nullptr, c.taken) << c.colours;
        // A refused picture must not be left registered under its name.
        EXPECT_EQ(FindBitmap("many.bif") != NO_HANDLE, c.taken) << c.colours;
        EXPECT_EQ(PicturePalette.Count, c.taken ? 256 : 0) << c.colours;
        std::string text = HeadlessConsoleText();
        if (c.taken) {
            EXPECT_EQ(text, "");
            // The bitmap was made with tag 1; closing it releases the block too, so freeing the
            // block here would free it twice.
            CloseBitmapsByTag(1);
        } else {
            EXPECT_EQ(text.rfind("Error : Too many colours in picture :  many.bif\n", 0), 0u)
                << text;
            // After a refusal the block still belongs to the caller.
            QFree(block);
        }
    }
}

TEST_F(BitmapTest, MakeBitmapFromMemory) {
    // 4 x 3 pixels and two colours. Header and colours lie ahead of the rows, so decoding in place
    // has to shift the rows down.
    std::string bif = Bif(MakeBif(8, 4, 3, Ramp(12), Ramp(6)));
    u8 *block = (u8 *)QMalloc((u32)bif.size(), "Memory to unpack to.");
    memcpy(block, bif.data(), bif.size());
    u8 *pixels = nullptr;
    u16 w, h, bits;
    // In place: the rows move to the start of the block, which the bitmap then owns.
    EXPECT_EQ(MakeBitmapFromMemory("a.BIF", block, (u32)bif.size(), &pixels, &w, &h, &bits, 4,
                                   nullptr, 0, 1),
              block);
    EXPECT_EQ(pixels, block);
    EXPECT_EQ(memcmp(block, Ramp(12).data(), 12), 0);
    // Made as "a.BIF" and found as "a.bif": neither the choice of decoder nor the lookup minds the
    // case.
    u16 n = FindBitmap("a.bif");
    ASSERT_NE(n, NO_HANDLE);
    EXPECT_EQ(Bitmaps[n].Flags, BF_OWNS_PIXELS);
    EXPECT_EQ(Bitmaps[n].Tag, 4);
    EXPECT_NE(Bitmaps[n].Palette, NO_PALETTE);
    // The test does not free the block itself; the drop in held bytes after the close shows that
    // the bitmap did.
    u32 held = BlockBytes();
    EXPECT_EQ(CloseBitmap(n), 0);
    EXPECT_LT(BlockBytes(), held);

    // Into a given block: not owned; a block too small takes nothing.
    std::string lbm = Iff(5, 3, 8, 1, Ramp(15));
    // 5 x 3 pixels need 15 bytes, so 14 is the largest size that must be refused.
    std::vector<u8> data(lbm.begin(), lbm.end()), dest(15), small(14);
    EXPECT_EQ(MakeBitmapFromMemory("p/b.lbm", data.data(), (u32)data.size(), nullptr, nullptr,
                                   nullptr, nullptr, 0, small.data(), 14, 0),
              nullptr);
    EXPECT_EQ(FindBitmap("p/b.lbm"), NO_HANDLE);
    EXPECT_EQ(MakeBitmapFromMemory("p/b.lbm", data.data(), (u32)data.size(), nullptr, nullptr,
                                   nullptr, nullptr, 0, dest.data(), 15, 0),
              dest.data());
    EXPECT_EQ(dest, Ramp(15));
    n = FindBitmap("p/b.lbm");
    // Without BF_OWNS_PIXELS, closing the bitmap leaves the pixels alone; they belong to a vector
    // here and must not reach QFree.
    EXPECT_EQ(Bitmaps[n].Flags, 0);
    // Other extensions are not pictures in memory.
    EXPECT_EQ(MakeBitmapFromMemory("c.bmp", data.data(), (u32)data.size(), nullptr, nullptr,
                                   nullptr, nullptr, 0, nullptr, 0, 0),
              nullptr);
    EXPECT_EQ(MakeBitmapFromMemory("c", data.data(), (u32)data.size(), nullptr, nullptr, nullptr,
                                   nullptr, 0, nullptr, 0, 0),
              nullptr);
}

TEST_F(BitmapTest, BmpRowsPaddedOrNot) {
    for (bool padded : {true, false}) {
        // A row of five 24-bit pixels is 15 bytes, or 16 when padded to a multiple of four.
        // Reading one layout as the other would shift the second row by a byte.
        BmpPicture p{5, 3, 24, 0, padded, Ramp(45)};
        WriteFile("r.bmp", EncodeBmp(p));
        u16 w, h, bits;
        u8 *pixels = LoadBmp("r.bmp", nullptr, 0, &w, &h, &bits);
        ASSERT_NE(pixels, nullptr) << padded;
        EXPECT_EQ(w, 5);
        EXPECT_EQ(h, 3);
        EXPECT_EQ(bits, 32);
        for (u32 k = 0; k < 15; ++k) {
            // Pixels widen from three bytes to four: pixel 2 is read from bytes 6 to 8 and lands
            // at 8 to 10, with byte 11 zero.
            ASSERT_EQ(memcmp(pixels + 4 * k, p.pixels.data() + 3 * k, 3), 0) << padded << " " << k;
            ASSERT_EQ(pixels[4 * k + 3], 0);
        }
        QFree(pixels);
        // The widened picture takes 5 x 3 x 4 = 60 bytes, so 59 is one too few.
        std::vector<u8> small(59);
        EXPECT_EQ(LoadBmp("r.bmp", small.data(), 59, nullptr, nullptr, nullptr), nullptr);
    }
}

// A control byte c from 0 up copies the next c + 1 bytes; a negative one repeats the next byte 1 -
// c times. So 0x03 copies four bytes, 0xFD (-3) repeats four times, and 0x80 (-128) repeats 129
// times here, although other ByteRun1 readers skip it.
TEST_F(BitmapTest, ByteRun1Corners) {
    struct Case {
        const char *what;
        u16 width, height;
        // Packed bytes put into the file as they stand, without passing through the encoder's
        // packing.
        std::vector<u8> body;
        std::vector<u8> want; // empty: refused
    };
    std::vector<u8> run129(129, 0x33);
    run129.push_back(0x44);
    // In the last case 0x05 copies six bytes: 1, 2, 3, the padding byte and two of 0x7F. The row
    // ends after four, and the two left over must be skipped, since 0x7F read as a control byte
    // would ask for 128 more. Then 0xFD, 8 fills the second row, its fourth byte being padding.
    const Case cases[] = {
        {"-128 repeats 129 times", 130, 1, {0x80, 0x33, 0x00, 0x44}, run129},
        {"a run past the picture stops at its end", 4, 1, {0x80, 0x11}, {0x11, 0x11, 0x11, 0x11}},
        {"a literal past the picture stops at its end", 2, 1, {0x03, 1, 2, 3, 4}, {1, 2}},
        {"a literal longer than the input", 8, 1, {0x7F, 1, 2, 3}, {}},
        {"a repeat without its byte", 4, 1, {0xFD}, {}},
        {"rows end before the picture", 4, 2, {0xFD, 9}, {}},
        // Odd width: rows are stored padded to 4 bytes; a literal cut at the end
        // of the row is skipped whole, not read as control bytes.
        {"odd width, padded rows", 3, 2, {0x03, 1, 2, 3, 0, 0xFD, 7}, {1, 2, 3, 7, 7, 7}},
        {"odd width, literal over the row end",
         3,
         2,
         {0x05, 1, 2, 3, 0, 0x7F, 0x7F, 0xFD, 8},
         {1, 2, 3, 8, 8, 8}},
    };
    for (const Case &c : cases) {
        std::string file = Iff(c.width, c.height, 8, 1, {});
        // Keeps the file up to and including the identifier, so that the case's own length and
        // body can follow. The ramp colours stop at 48, below the letter codes, so the first match
        // is the real chunk.
        file = CutAt(file, "BODY", 4);
        // IFF lengths are stored high byte first: a 7-byte body gives 00 00 00 07.
        for (int k = 3; k >= 0; --k) file += (char)((c.body.size() >> (8 * k)) & 0xFF);
        file.append(c.body.begin(), c.body.end());
        std::vector<u8> data(file.begin(), file.end());
        std::vector<u8> dest((size_t)c.width * c.height); // exact: the sanitizer sees overruns
        u8 *got = DecodeIffPicture(data.data(), (u32)data.size(), nullptr, nullptr, nullptr,
                                   dest.data(), (u32)dest.size());
        if (c.want.empty()) {
            EXPECT_EQ(got, nullptr) << c.what;
        } else {
            ASSERT_EQ(got, dest.data()) << c.what;
            EXPECT_EQ(dest, c.want) << c.what;
        }
    }
}

TEST_F(BitmapTest, IffPlanesColourMapAndCompression) {
    // Uncompressed 4 planes, 10 x 10: 50 bytes of body widened to one index a byte.
    std::vector<u8> packed(50);
    // The two halves of a byte differ for every k, so swapped pixels would show: k = 1 gives 0x1E,
    // that is pixel 2 = 1 and pixel 3 = 14.
    for (u32 k = 0; k < 50; ++k) packed[k] = (u8)((k % 16) << 4 | (15 - k % 16));
    std::string file = Iff(10, 10, 4, 0, packed);
    std::vector<u8> data(file.begin(), file.end());
    u16 w, h, bits;
    u8 *pixels = DecodeIffPicture(data.data(), (u32)data.size(), &w, &h, &bits, nullptr, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(bits, 8);
    for (u32 k = 0; k < 100; ++k) ASSERT_EQ(pixels[k], k & 1 ? 15 - (k / 2) % 16 : (k / 2) % 16);
    QFree(pixels);
    EXPECT_EQ(PicturePalette.Count, 16); // a 48-byte colour map

    // More than 768 bytes of colours are not taken.
    file = Iff(2, 2, 8, 0, Ramp(4), Ramp(771));
    data.assign(file.begin(), file.end());
    std::vector<u8> dest(4);
    EXPECT_EQ(
        DecodeIffPicture(data.data(), (u32)data.size(), nullptr, nullptr, nullptr, dest.data(), 4),
        dest.data());
    EXPECT_EQ(PicturePalette.Count, 0);
    EXPECT_EQ(dest, Ramp(4));
}

TEST_F(BitmapTest, ColoursThatSpellBodyAreNotTheBody) {
    std::vector<u8> colours = Ramp(768);
    // The colour map comes before the pixel chunk, so a plain search for the four letters would
    // stop inside it and take colours for pixels.
    memcpy(colours.data() + 30, "BODY", 4);
    // The odd width, 33, also sends the rows through the padding path.
    std::vector<u8> rows = Ramp(33 * 9, 40);
    std::string file = Iff(33, 9, 8, 1, rows, colours);
    std::vector<u8> data(file.begin(), file.end());
    u8 *pixels =
        DecodeIffPicture(data.data(), (u32)data.size(), nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::vector<u8>(pixels, pixels + rows.size()), rows);
    EXPECT_EQ(PicturePalette.Count, 256);
    EXPECT_EQ(memcmp(PicturePalette.Rgb, colours.data(), 768), 0);
    QFree(pixels);
}

TEST_F(BitmapTest, UnpackIffToRaw) {
    // Width 4: a run of 128 still fits the run buffer.
    std::vector<u8> rows(4 * 40, 0x5A);
    rows[0] = 1;
    WriteFile("runs.lbm", Iff(4, 40, 8, 1, rows));
    u16 w, h, bits;
    u8 *buffer = UnpackIffToRaw("runs.lbm", &w, &h, &bits, "runs.raw");
    ASSERT_NE(buffer, nullptr);
    // 129 bytes is the longest run one control byte can ask for, so the buffer must hold that much
    // however narrow the picture is.
    EXPECT_GE(QMallocSize(buffer) - 4, 129u);
    QFree(buffer);
    EXPECT_EQ(ReadFile("runs.raw"), Text(rows));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(bits, 8);

    // An uncompressed body is copied as it is, however much longer than a run.
    WriteFile("flat.lbm", Iff(200, 2, 8, 0, Ramp(400)));
    buffer = UnpackIffToRaw("flat.lbm", nullptr, nullptr, nullptr, "flat.raw");
    ASSERT_NE(buffer, nullptr);
    QFree(buffer);
    EXPECT_EQ(ReadFile("flat.raw"), Text(Ramp(400)));

    // A source that cannot be loaded leaves no destination behind.
    EXPECT_EQ(UnpackIffToRaw("missing.lbm", nullptr, nullptr, nullptr, "none.raw"), nullptr);
    EXPECT_FALSE(Exists("none.raw"));

    // Into memory: dest must hold the body.
    std::string file = Iff(6, 2, 8, 1, Ramp(12));
    std::vector<u8> data(file.begin(), file.end()), dest(12), small(11);
    // With NO_HANDLE in place of a file the body is unpacked into dest, which needs 6 x 2 = 12
    // bytes; 11 is refused.
    EXPECT_EQ(DecodeIffRuns(data.data(), (u32)data.size(), nullptr, nullptr, nullptr, small.data(),
                            11, NO_HANDLE),
              nullptr);
    EXPECT_EQ(DecodeIffRuns(data.data(), (u32)data.size(), nullptr, nullptr, nullptr, dest.data(),
                            12, NO_HANDLE),
              dest.data());
    EXPECT_EQ(dest, Ramp(12));
}

TEST_F(BitmapTest, FindIffChunkStaysInsideTheBlock) {
    const u8 data[] = {'x', 'B', 'O', 'D', 'Y', 'B', 'O', 'D'};
    EXPECT_EQ(FindIffChunk(data, 8, "BODY"), data + 1);
    // The block starts at the D of the first BODY, so only the incomplete one at the end is left.
    EXPECT_EQ(FindIffChunk(data + 2, 6, "BODY"), nullptr); // "BOD" at the end is not enough
    EXPECT_EQ(FindIffChunk(data, 3, "BODY"), nullptr);
    // A shorter identifier is no chunk's, and nothing past its end is read.
    const PageEndText shorter("BO");
    ASSERT_NE(shorter.get(), nullptr);
    // A comparison that stops at the terminator would find "BO" at offset 0 and again at offset 4.
    const u8 zeroed[] = {'B', 'O', 0, 'Q', 'B', 'O', 0, 0};
    EXPECT_EQ(FindIffChunk(zeroed, 8, shorter.get()), nullptr);
    // Comparing only the first four letters would match at offset 1; the fifth makes this no chunk
    // identifier.
    EXPECT_EQ(FindIffChunk(data, 8, "BODYX"), nullptr);
}

// The result is a size in bytes worked out from the header. The last argument is the answer given
// back when the name or the header yields no size.
TEST_F(BitmapTest, BitmapPixelCount) {
    std::string bif = Bif(MakeBif(8, 64, 32, std::vector<u8>(64 * 32), Ramp(768)));
    const u8 *header = (const u8 *)bif.data();
    // For an 8-bit .bif the 256 x 3 colour bytes count as well as the 64 x 32 pixels.
    EXPECT_EQ(BitmapPixelCount("t.bif", header, (u32)bif.size(), 7), 2048u + 768u);
    std::string bif15 = Bif(MakeBif(15, 10, 10, std::vector<u8>(200)));
    EXPECT_EQ(BitmapPixelCount("T.BIF", (const u8 *)bif15.data(), (u32)bif15.size(), 7), 200u);
    std::string lbm = Iff(30, 20, 8, 1, std::vector<u8>(600));
    // 30 x 20 pixels alone; the 48 colour bytes of this file are not added, unlike those of a
    // .bif.
    EXPECT_EQ(BitmapPixelCount("x.lbm", (const u8 *)lbm.data(), (u32)lbm.size(), 7), 600u);
    // Twelve bytes of FORM header and eight of chunk header fill the 20, so none of the BMHD data
    // is there.
    EXPECT_EQ(BitmapPixelCount("x.bbm", (const u8 *)lbm.data(), 20, 7), 7u); // BMHD cut off
    EXPECT_EQ(BitmapPixelCount("x.bif", header, 11, 7), 7u);
    // The bytes are a valid .bif, but the name does not say so and the fallback comes back.
    EXPECT_EQ(BitmapPixelCount("x.wav", header, (u32)bif.size(), 1234), 1234u);
}

} // namespace
