// Palette and blend-table files: the generated set read back, and files that are
// not palette files or end early.
#include <cstring>
#include "tests/engine/display2d/palette_fixture.h"
#include "tools/datagen/game_palette.h"

namespace {

// Loads palette and blend files through the engine and compares the current palette with the
// generator's own tables. SetUp writes the generated files into the test directory; the other
// files are built by hand from Header and runs of one filler byte, so a block that was read can be
// told from one that was not. Take copies the state before a load and again after it, to show that
// a refused file left no trace. Loads act on the current palette, so a test has to open one first
// unless it checks the report for having none.
class PaletteFileTest : public PaletteTest {
  protected:
    void SetUp() override {
        PaletteTest::SetUp();
        ASSERT_TRUE(WritePaletteFiles(dir));
    }
    static std::string Bytes(const Table &t) { return std::string(t.begin(), t.end()); }
    // The flags follow the magic with the low byte first, six bytes in all. Flag 2 announces 768
    // colour bytes and flag 4 announces 8192 remap bytes (32 tables of 256), in that order. Adding
    // single chars keeps a zero high byte, which a string literal would take as its end.
    static std::string Header(u16 flags) {
        return std::string("PAL!") + (char)(flags & 0xFF) + (char)(flags >> 8);
    }
    // Everything LoadPalette may change.
    struct Snapshot {
        Table rgb, planar, remaps;
        bool operator==(const Snapshot &) const = default;
    };
    // Needs a current palette, since it reads through CurrentPalette unchecked. The three colour
    // planes lie one after another, so one copy of 768 bytes takes them all.
    static Snapshot Take() {
        Snapshot s{Copy(CurrentPalette->Rgb, 768), Copy(&PlanarPalette[0][0], 768), {}};
        for (u8 *t : CurrentPalette->Remap) s.remaps.insert(s.remaps.end(), t, t + 256);
        return s;
    }
};

TEST_F(PaletteFileTest, GeneratedPaletteFileReadsBackWhole) {
    // Must come before the load: with SF_RGB565 still set the colours would be stored reduced and
    // differ from the generator's.
    FullColours();
    OpenCurrent(Greys());
    ASSERT_EQ(LoadPalette("z\\misc\\palette.pal"), 0);
    EXPECT_EQ(Copy(CurrentPalette->Rgb, 768), Copy(GamePaletteRgb(), 768));
    // The file holds colours as triples, the planar copy one component per plane: bytes 15, 16 and
    // 17 of colour 5 go to entry 5 of planes 0, 1 and 2.
    for (u32 i = 0; i < 256; ++i)
        for (u32 k = 0; k < 3; ++k) ASSERT_EQ(PlanarPalette[k][i], GamePaletteRgb()[3 * i + k]);
    Table want(256);
    for (u32 k = 0; k < 32; ++k) {
        GameRemapTable(k, want.data());
        EXPECT_EQ(Copy(CurrentPalette->Remap[k]), want) << k;
    }
    // The engine calculates the same tables from the colours.
    for (u8 *t : CurrentPalette->Remap) std::fill(t, t + 256, 0);
    // The tables were zeroed just before, so a match cannot be left over from the load.
    ASSERT_EQ(CalcShadeTables(), 0);
    for (u32 k = 0; k < 32; ++k) {
        GameRemapTable(k, want.data());
        EXPECT_EQ(Copy(CurrentPalette->Remap[k]), want) << k;
    }
    EXPECT_EQ(Copy(CurrentPalette->Remap[15]), Identity()); // the game colours all differ
    EXPECT_EQ(ConsoleText(), "");
}

TEST_F(PaletteFileTest, GeneratedBlendTableMatchesTheCalculatedOne) {
    FullColours();
    OpenCurrent(Greys());
    ASSERT_EQ(LoadPalette("z\\misc\\palette.pal"), 0);
    ASSERT_EQ(LoadRemapTable("z\\misc\\ftable.pal"), 0);
    // CalcRemapTable below writes into the same Blend table, so the loaded bytes have to be copied
    // out first.
    Table loaded = Copy(CurrentPalette->Blend, BLEND_TABLE_BYTES);
    Table want(BLEND_TABLE_BYTES);
    GameBlendTable(want.data());
    EXPECT_EQ(loaded, want);
    ASSERT_EQ(CalcRemapTable(), 0);
    EXPECT_EQ(Copy(CurrentPalette->Blend, BLEND_TABLE_BYTES), loaded);
}

// With 5-6-5 colour the file's colours are held reduced, and a red in the file
// is still found from an 8-bit red.
TEST_F(PaletteFileTest, ReducedColoursFromTheFile) {
    ASSERT_TRUE(SystemFlags & SF_RGB565);
    OpenCurrent(Greys());
    ASSERT_EQ(LoadPalette("z\\misc\\palette.pal"), 0);
    const u8 *game = GamePaletteRgb();
    for (u32 i = 0; i < 256; ++i) {
        // Red and blue lose their three low bits and green its two: (255, 255, 255) is held as
        // (31, 63, 31).
        const u8 want[3] = {(u8)(game[3 * i] >> 3), (u8)(game[3 * i + 1] >> 2),
                            (u8)(game[3 * i + 2] >> 3)};
        ASSERT_EQ(0, memcmp(CurrentPalette->Rgb + 3 * i, want, 3)) << i;
        for (u32 k = 0; k < 3; ++k) ASSERT_EQ(PlanarPalette[k][i], want[k]) << i;
    }
    u8 red = GamePaletteIndex(GR_RED, GAME_FULL_SHADE);
    // The target has 8 bits per component while the palette holds 5-6-5, so the same index comes
    // back only if the search brings both to one scale.
    EXPECT_EQ(NearestColourRGB(game[3 * red], game[3 * red + 1], game[3 * red + 2]), red);
    EXPECT_EQ(NearestColourRGB(255, 255, 255), GamePaletteIndex(GR_GREY, 15));
    EXPECT_EQ(NearestColourRGB(0, 0, 0), GamePaletteIndex(GR_GREY, 0));
}

TEST_F(PaletteFileTest, FileWithoutTheMagicIsReportedByName) {
    OpenCurrent(Greys());
    Snapshot before = Take();
    WriteFile("bad.pal", "PAL?" + std::string(2 + 768, '\x07'));
    HeadlessClearConsole();
    EXPECT_EQ(LoadPalette("bad.pal"), -1);
    EXPECT_EQ(ConsoleText(), "Error : bad.pal  does not appear to be a valid palette file.\n");
    EXPECT_TRUE(Take() == before);
}

TEST_F(PaletteFileTest, FileThatEndsEarlyChangesNothing) {
    OpenCurrent(Greys());
    const std::string colours(768, '\x05'), remaps(8192, '\x09');
    // The files stop inside the magic, before or within the flags, or one byte short of a block.
    // With flags 6 the colours may be complete and the remap tables missing; even then the colours
    // must not be taken over, so a load has to have everything before it changes anything.
    const std::string cases[] = {
        "",
        "PAL",
        "PAL!",
        "PAL!" + std::string(1, '\x02'),
        Header(2) + colours.substr(1),
        Header(4) + remaps.substr(1),
        Header(6) + colours,
        Header(6) + colours + remaps.substr(0, 8191),
    };
    Snapshot before = Take();
    for (const std::string &bytes : cases) {
        WriteFile("short.pal", bytes);
        HeadlessClearConsole();
        EXPECT_EQ(LoadPalette("short.pal"), -1) << bytes.size();
        EXPECT_EQ(ConsoleText(), "Error : short.pal  does not appear to be a valid palette file.\n")
            << bytes.size();
        EXPECT_TRUE(Take() == before) << bytes.size();
    }
}

TEST_F(PaletteFileTest, FlagsChooseTheBlocksThatAreRead) {
    // With the 5-6-5 reduction the filler colour 5 would be held as 0 in red and 1 in green, and
    // the comparison with 5 below would fail.
    FullColours();
    OpenCurrent(Greys());
    Snapshot before = Take();
    // The bits for 2 and 4 are clear in 0xF9, so the six header bytes are a complete file and the
    // other set bits are ignored.
    WriteFile("none.pal", Header(0x10F9)); // neither colours nor remap tables
    EXPECT_EQ(LoadPalette("none.pal"), 0);
    EXPECT_TRUE(Take() == before);

    WriteFile("remaps.pal", Header(4) + std::string(8192, '\x09'));
    EXPECT_EQ(LoadPalette("remaps.pal"), 0);
    EXPECT_EQ(Copy(CurrentPalette->Rgb, 768), before.rgb);
    // The last of the 32 tables is checked because it holds the end of the 8192 bytes.
    EXPECT_EQ(Copy(CurrentPalette->Remap[31]), Table(256, 9));

    WriteFile("colours.pal", Header(2) + std::string(768, '\x05'));
    EXPECT_EQ(LoadPalette("colours.pal"), 0);
    EXPECT_EQ(Copy(CurrentPalette->Rgb, 768), Table(768, 5));
    // Still the 9s of the file loaded before: a file with colours alone leaves the remap tables as
    // they are.
    EXPECT_EQ(Copy(CurrentPalette->Remap[0]), Table(256, 9));
    EXPECT_EQ(ConsoleText(), "");
}

TEST_F(PaletteFileTest, PaletteFileNeedsACurrentPalette) {
    EXPECT_EQ(LoadPalette("z\\misc\\palette.pal"), -1);
    EXPECT_EQ(ConsoleText(), "Error : Need to have Opened a palette before calling LoadPalette. \n");
    HeadlessClearConsole();
    EXPECT_EQ(LoadRemapTable("z\\misc\\ftable.pal"), -1);
    EXPECT_EQ(ConsoleText(), "Error : Need to have Opened a palette before calling LoadRemapTable. \n");
}

TEST_F(PaletteFileTest, ShortBlendTableChangesNothing) {
    OpenCurrent(Greys());
    // Empty, a single byte, a quarter of the table, and one byte short of 256 x 256.
    for (u32 size : {0u, 1u, 16384u, 65535u}) {
        WriteFile("short.tab", std::string(size, '\x33'));
        HeadlessClearConsole();
        EXPECT_EQ(LoadRemapTable("short.tab"), -1) << size;
        EXPECT_NE(ConsoleText().find("Error : Can't read all of the file :  short.tab\n"),
                  std::string::npos)
            << ConsoleText();
        // Opening a palette zeroes Blend, so even one 0x33 here would show that part of a short
        // file had been stored.
        EXPECT_EQ(Copy(CurrentPalette->Blend, BLEND_TABLE_BYTES), Table(BLEND_TABLE_BYTES, 0));
    }
    // Bytes beyond the table are ignored; only a file that is too short is refused.
    WriteFile("long.tab", std::string(65536, '\x44') + "extra");
    EXPECT_EQ(LoadRemapTable("long.tab"), 0);
    EXPECT_EQ(Copy(CurrentPalette->Blend, BLEND_TABLE_BYTES), Table(BLEND_TABLE_BYTES, 0x44));
}

} // namespace
