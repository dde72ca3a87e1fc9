// The font table and font files: damaged files refused once with a report,
// shared entries and their palette, 5-5-5 conversion, remapping in place, long
// names and the fatal misuses.
#include <filesystem>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/bitmap_palette.h"
#include "tests/engine/display2d/sprite_fixture.h"

namespace {

constexpr u16 KEY = 0xF81F;

// One 2 x 2 glyph from 'A' in a 3 x 3 cell; 16-bit pixels are the key and
// white, 8-bit ones 0 and 6.
FontDescription Good(u8 flags = 0) {
    FontDescription f{0xFFFF, 'A', flags, {}, {}, {}};
    // The 0x10 test comes first, so Good(0x11) carries plain 16-bit pixels under both flags. In
    // the run-length form 0xFF skips one pixel, a small count is followed by that many literal
    // pixels, and 0 ends the row: 0xFF, 1, 6, 0 is a gap and then colour 6.
    if (flags & 0x10)
        f.glyphs.push_back(
            FontGlyph{3, 3, 0, 0, 2, 2, {0x1F, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0xF8}});
    else if (flags & 0x1)
        f.glyphs.push_back(FontGlyph{3, 3, 0, 0, 2, 2, {0xFF, 1, 6, 0, 2, 6, 6, 0}});
    else
        f.glyphs.push_back(FontGlyph{3, 3, 0, 0, 2, 2, {0, 6, 6, 0}});
    // 256 colours of three bytes each.
    if (flags & 0x8)
        for (u32 i = 0; i < 768; ++i) f.palette.push_back((u8)(i * 7));
    return f;
}

struct Damage {
    const char *what;
    std::string bytes;
};

std::vector<Damage> DamagedFonts() {
    // Takes the description by value, so each case damages its own copy and the encoder writes the
    // file as changed.
    auto with = [](FontDescription f, auto change) {
        change(f);
        return EncodeFont(f);
    };
    std::string good = EncodeFont(Good());
    // A good record is a 16-byte header and 4 pixel bytes, 20 in all. A length of 15 can't hold
    // the header and 21 runs one byte past the file. Height 3 needs 6 pixel bytes, and 2 x 2
    // pixels of 16 bits need 8. In the run cases the glyph is 2 wide, so a run of 3, or a gap of 1
    // plus a run of 2, is too much.
    return {
        {"empty file", ""},
        {"three bytes", good.substr(0, 3)},
        {"no glyphs", with(Good(), [](FontDescription &f) { f.glyphs.clear(); })},
        {"fewer glyphs than counted", with(Good(), [](FontDescription &f) { f.glyphCount = 2; })},
        {"record shorter than its header",
         with(Good(), [](FontDescription &f) { f.glyphs[0].length = 15; })},
        {"record past the end", with(Good(), [](FontDescription &f) { f.glyphs[0].length = 21; })},
        {"pixels larger than the record",
         with(Good(), [](FontDescription &f) { f.glyphs[0].height = 3; })},
        {"16-bit pixels larger than the record",
         with(Good(), [](FontDescription &f) { f.flags = 0x10; })},
        {"run wider than the glyph",
         with(Good(0x1), [](FontDescription &f) { f.glyphs[0].pixels = {3, 6, 6, 6, 0, 0}; })},
        {"runs with gaps wider than the glyph",
         with(Good(0x1), [](FontDescription &f) { f.glyphs[0].pixels = {0xFF, 2, 6, 6, 0, 0}; })},
        {"literal run past the record", with(Good(0x1),
                                             [](FontDescription &f) {
                                                 // The first row is empty; the second promises two
                                                 // literals but the record ends after one.
                                                 f.glyphs[0].pixels = {0, 2, 6};
                                             })},
        {"row without its end",
         with(Good(0x1), [](FontDescription &f) { f.glyphs[0].pixels = {2, 6, 6, 0, 2, 6, 6}; })},
        {"palette cut short", with(Good(0x8),
                                   [](FontDescription &f) {
                                       f.palette.resize(700);
                                       f.glyphs.clear();
                                   })},
        {"tables flagged but missing", with(Good(), [](FontDescription &f) { f.flags = 0x0C; })},
    };
}

class FontTest : public Layer2dTest {};

TEST_F(FontTest, ADamagedFontIsReportedOnceAndDrawsNothing) {
    OpenLayer(8, 8, 8);
    // Each round rewrites the same file and takes a new entry, so no result of an earlier case is
    // reused.
    for (const Damage &d : DamagedFonts()) {
        WriteFile("bad.fff", d.bytes);
        u16 id = OpenFont("bad.fff", NO_HANDLE, 0);
        // Opening without OF_LOAD_NOW succeeds even for a damaged file, because its contents are
        // first checked when SetFont loads it.
        ASSERT_NE(id, NO_HANDLE);
        HeadlessClearConsole();
        EXPECT_EQ(SetFont(id), nullptr) << d.what;
        EXPECT_EQ(Console(), "Error : Font file is corrupt : bad.fff\n") << d.what;
        HeadlessClearConsole();
        // The entry remembers the failed load: measuring and drawing give 0 without a second
        // report.
        EXPECT_EQ(StringWidth("A", id), 0) << d.what;
        EXPECT_EQ(DrawString("A", 0, 0, id, 0), 0);
        EXPECT_EQ(Console(), "") << d.what;
        EXPECT_EQ(Pixel(1, 0), 0u);
        EXPECT_EQ(CloseFont(id), 0);
    }
    EXPECT_TRUE(CloseAll()) << Console();
}

TEST_F(FontTest, RunLengthGlyphsOfSixteenBitsAreRefused) {
    OpenLayer(8, 8, 16);
    // Both flags together select the refusal, which has its own message and isn't reported as
    // corruption.
    WriteFont("r16.fff", Good(0x11));
    u16 id = OpenFont("r16.fff", NO_HANDLE, 0);
    EXPECT_EQ(SetFont(id), nullptr);
    EXPECT_EQ(Console(), "Error : Font with 16-bit run-length glyphs is not supported : r16.fff\n");
}

TEST_F(FontTest, AMissingFileIsReportedByTheFileLayer) {
    OpenLayer(8, 8, 8);
    // Asking for entry 3 returns 3 although the file doesn't exist; the error waits for SetFont.
    u16 id = OpenFont("nowhere.fff", 3, 0);
    ASSERT_EQ(id, 3);
    EXPECT_EQ(SetFont(id), nullptr);
    EXPECT_EQ(Console(), "Error : Can't open file :  nowhere.fff\n");
}

TEST_F(FontTest, FatalMisusesOfTheTableEndTheProgram) {
    OpenLayer(8, 8, 8);
    WriteFont("g.fff", Good());
    // EXPECT_EXIT runs its statement in a child process, so the exit leaves this test and its font
    // table as they were. Entry 5 was never opened, and MAXFONTS is one past the last entry.
    EXPECT_EXIT(SetFont(5), ::testing::ExitedWithCode(6), "");
    EXPECT_EXIT(SetFont(MAXFONTS), ::testing::ExitedWithCode(6), "");
    ASSERT_EQ(OpenFont("g.fff", 7, 0), 7);
    EXPECT_EXIT(OpenFont("g.fff", 7, 0), ::testing::ExitedWithCode(6), "");
    // An entry number out of range is refused with NO_HANDLE here, while opening an entry in use
    // is fatal.
    EXPECT_EQ(OpenFont("g.fff", MAXFONTS, 0), NO_HANDLE);
    // Starts at 1 because entry 7 is already taken; MAXFONTS - 1 more opens fill the table, and
    // the next one finds no room.
    for (u16 n = 1; n < MAXFONTS; ++n) ASSERT_NE(OpenFont("g.fff", NO_HANDLE, 0), NO_HANDLE);
    EXPECT_EXIT(OpenFont("g.fff", NO_HANDLE, 0), ::testing::ExitedWithCode(6), "");
}

TEST_F(FontTest, ASharedFontKeepsItsPaletteWhenTheSourceCloses) {
    OpenLayer(8, 8, 16);
    WriteFont("p.fff", Good(0x8));
    // Loaded at once, because the checks below read Data and Palette before any SetFont.
    u16 source = OpenFont("p.fff", NO_HANDLE, OF_LOAD_NOW);
    ASSERT_NE(FontTable[source].Data, nullptr);
    u16 palette = FontTable[source].Palette;
    ASSERT_LT(palette, BitmapPaletteCount());
    EXPECT_EQ(BitmapPalettes[palette].UseCount, 1);
    u16 shared = ShareFont(source, NO_HANDLE, nullptr);
    EXPECT_EQ(FontTable[shared].Data, FontTable[source].Data);
    EXPECT_EQ(CountFontUsers(FontTable[source].Data), 2);
    // Sharing adds a user to the palette as well as to the glyph data, so closing the source can't
    // release either under the shared entry.
    EXPECT_EQ(BitmapPalettes[palette].UseCount, 2);
    // Drawn at x 4 while the source is still open, as the reference for the shared font drawn at x
    // 0 after the close. Cells are 3 wide, so the two don't overlap.
    DrawString("A", 4, 0, source, 0);
    EXPECT_EQ(CloseFont(source), 0);
    EXPECT_EQ(BitmapPalettes[palette].UseCount, 1);
    ASSERT_NE(SetFont(shared), nullptr);
    EXPECT_EQ(CurrentBitmapPalette, BitmapPalettePointer(palette));
    DrawString("A", 0, 0, shared, 0);
    EXPECT_EQ(Pixel(1, 0), Pixel(5, 0));
    // Pixel 0 of the glyph is transparent and pixel 1 is colour 6; equal values would mean nothing
    // was drawn.
    EXPECT_NE(Pixel(1, 0), Pixel(0, 0));
    EXPECT_EQ(CloseFont(shared), 0);
    EXPECT_EQ(BitmapPalettes[palette].UseCount, 0);
    EXPECT_TRUE(CloseAll()) << Console();
}

TEST_F(FontTest, SixteenBitGlyphsBecomeFiveFiveFiveOnceOnSuchDisplays) {
    OpenLayer(8, 8, 16);
    SystemFlags |= SF_SHOW_555;
    WriteFont("w.fff", Good(0x10));
    u16 id = OpenFont("w.fff", NO_HANDLE, OF_LOAD_NOW);
    u16 shared = ShareFont(id, NO_HANDLE, nullptr);
    ASSERT_NE(SetFont(shared), nullptr);
    // Skips the 4-byte file head and the 16-byte glyph header. The bytes are read through the
    // source entry although SetFont was given the shared one, since both use the same data.
    const u8 *pixels = FontTable[id].Data + 4 + 16;
    auto word = [pixels](int k) { return (u32)(pixels[2 * k] | pixels[2 * k + 1] << 8); };
    // A second conversion would show here: 0x7C1F taken as 5-6-5 again would become 0x3E1F.
    EXPECT_EQ(word(0), 0x7C1Fu); // the 5-6-5 key becomes the 5-5-5 key
    EXPECT_EQ(word(1), 0x7FFFu);
    EXPECT_EQ(ConvertFont555(nullptr), -1);
    SystemFlags &= ~SF_SHOW_555;
}

TEST_F(FontTest, RemappingChangesOnlyLiteralPixels) {
    OpenLayer(8, 8, 8);
    WriteFont("r.fff", Good(0x1));
    // Not loaded yet, so RemapFont has to load the font itself before it can change the pixels.
    u16 id = OpenFont("r.fff", NO_HANDLE, 0);
    u8 table[256];
    // Adds 0x40 to every value, so a control byte remapped by mistake would show: the row end 0
    // would turn into 0x40 and the gap 0xFF into 0x3F.
    for (u32 v = 0; v < 256; ++v) table[v] = (u8)(v + 0x40);
    EXPECT_EQ(RemapFont(id, table), 0);
    const u8 *runs = FontTable[id].Data + 4 + 16;
    EXPECT_EQ(std::vector<u8>(runs, runs + 8),
              (std::vector<u8>{0xFF, 1, 0x46, 0, 2, 0x46, 0x46, 0}));
}

TEST_F(FontTest, LongInstallPathsFitAndLongerNamesAreRefused) {
    OpenLayer(8, 8, 8);
    std::string path =
        std::string(60, 'a') + "/" + std::string(60, 'b') + "/" + std::string(60, 'c') + "/z/fonts";
    std::filesystem::create_directories(dir + "/" + path);
    // The whole name is 202 characters, in parts of at most 60 so that the file system accepts
    // each directory.
    std::string name = path + "/general.fff";
    WriteFont(name, Good());
    u16 id = OpenFont(name.c_str(), NO_HANDLE, 0);
    ASSERT_NE(id, NO_HANDLE);
    EXPECT_NE(SetFont(id), nullptr);
    HeadlessClearConsole();
    // The shortest name that must fail: its characters alone take FONT_NAME_BYTES, leaving no room
    // for the ending zero.
    std::string tooLong(FONT_NAME_BYTES, 'x');
    EXPECT_EQ(OpenFont(tooLong.c_str(), NO_HANDLE, 0), NO_HANDLE);
    // rfind from position 0 tests only how the message begins.
    EXPECT_EQ(Console().rfind("Error : Font file name too long : ", 0), 0u) << Console();
}

TEST_F(FontTest, TheGeneratedFontsLoadAndMeasure) {
    OpenLayer(8, 8, 16);
    ASSERT_TRUE(WriteFontFiles(dir));
    const std::pair<const char *, u16> fonts[] = {
        {FONT_SMALL8, 6}, {FONT_RUNS8, 12}, {FONT_WIDE16, 7}};
    for (auto [name, cell] : fonts) {
        u16 id = OpenFont(name, NO_HANDLE, 0);
        // Every character counts one full cell, the space included: six cells of 12 make 72.
        EXPECT_EQ(StringWidth("Lap 12", id), 6 * cell) << name;
        EXPECT_EQ(Console(), "") << name;
    }
}

} // namespace
