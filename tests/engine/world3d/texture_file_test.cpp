// The texture file reader: every kind of line, the faults it mends, and the
// way a read ends.
#include <cmath>
#include <string>
#include "engine/core/system.h"
#include "engine/world3d/include_stack.h"
#include "tests/engine/world3d/texture_fixture.h"
#include "tools/datagen/tagged_writer.h"

namespace {

using TextureFileTest = TextureTest;

// Keywords match in either case but only as whole words. A line that is not a known type is
// reported and read as TEX_FLAT. TEX_LAST is refused as a word, yet its number 32 is accepted; 33,
// 40 and -1 are out of range.
TEST_F(TextureFileTest, TypeLinesByKeywordOrNumber) {
    struct Case {
        const char *line;
        u16 type;
        bool reported;
    };
    const Case cases[] = {
        {"tex_map1", TEX_MAP1, false}, {"Tex_Gouraud", TEX_GOURAUD, false},
        {"TEX_FLAT", TEX_FLAT, false}, {"TEX_COLOUREDFILTER", TEX_COLOUREDFILTER, false},
        {"TEX_LAST", TEX_FLAT, true},  {"TEX_MAP", TEX_FLAT, true},
        {"texture", TEX_FLAT, true},   {"40", TEX_FLAT, true},
        {"33", TEX_FLAT, true},        {"-1", TEX_FLAT, true},
        {"32", TEX_LAST, false},       {"4", TEX_GOURAUD, false},
        {"grass", TEX_FLAT, true},
    };
    for (const Case &c : cases) {
        HeadlessClearConsole();
        // The id 0xFFFF frees the textures of all files, so each case starts with an empty table.
        ASSERT_EQ(FreeTextures(0xFFFF), 0);
        const bool mapped = TextureTypeFlags(c.type) & TTF_MAPPED;
        std::string text = "One\n" + std::string(c.line) + "\n";
        // The lines after the type depend on it: a mapped type needs a bitmap, a point count and
        // coordinates, the others used here a single number.
        text += mapped ? "t64.bif\n1\n0,0\n" : "7\n";
        ASSERT_EQ(ReadText(text), 0) << c.line;
        // Lookup ignores case, so "one" finds "One".
        Texture *t = FindTexture("one");
        ASSERT_NE(t, nullptr) << c.line;
        EXPECT_EQ(t->Type, c.type) << c.line;
        const std::string report = std::string("Error : Unknown texture type. ") + c.line + "\n";
        EXPECT_EQ(Console(), c.reported ? report : "") << c.line;
    }
}

// Whole numbers are pixels and are divided by the bitmap size: 32,16 gives 0.5,0.25. A negative
// number -n stands for 1/n, so -4 gives 0.25 and -64 gives 1/64. Values with a fraction are used
// directly, and a result out of range is reported and becomes 1.
TEST_F(TextureFileTest, PixelAndFractionCoordinatesOnA64By64Bitmap) {
    ASSERT_EQ(ReadText("Map\nTEX_MAP1\nt64.bif\n6\n"
                       "32,16\n"
                       "-4,0\n"
                       "0.5,0.5\n"
                       "64,-64\n"
                       "1.5,0.25\n"
                       "0,-0.5\n"),
              0);
    Texture *t = FindTexture("Map");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->PointCount, 6);
    // Six points store seven coordinates, because the first is repeated after the last.
    ASSERT_EQ(t->TCoordCount, 7);
    const float want[7][2] = {{0.5f, 0.25f}, {0.25f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f / 64},
                              {1.0f, 0.25f}, {0.0f, 1.0f},  {0.5f, 0.25f}};
    for (u16 k = 0; k < 7; ++k) {
        EXPECT_EQ(t->TCoords[k].U, want[k][0]) << k;
        EXPECT_EQ(t->TCoords[k].V, want[k][1]) << k;
    }
    EXPECT_EQ(Console(), "Error : Texture X coordinate out of range. In texture :  Map\n"
                         "Error : Texture Y coordinate out of range. In texture :  Map\n");
    // The first texture read takes its coordinates from the very start of the pool.
    EXPECT_EQ(t->TCoords, TCoordPool);
    EXPECT_EQ(TCoordsUsed(), 7);
}

// In a tagged file 32,16 is not divided by the bitmap size. Both values are above 1, so both are
// reported and set to 1, and the repeated closing coordinate carries the corrected pair.
TEST_F(TextureFileTest, TaggedFilesGiveCoordinatesAsFractionsOnly) {
    TaggedText text{FILE_TAG_KEYED, {}};
    for (const char *line : {"Map", "tex_map1", "t64.bif", "3", "32,16", "0.5,0.25", "1,0"})
        AddTaggedLine(text, line);
    ASSERT_TRUE(WriteTaggedText(dir + "/t.tex", text));
    ASSERT_EQ(ReadTextures("t.tex", 3, 0), 0);
    Texture *t = FindTexture("map");
    ASSERT_NE(t, nullptr);
    const float want[4][2] = {{1.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    for (u16 k = 0; k < 4; ++k) {
        EXPECT_EQ(t->TCoords[k].U, want[k][0]) << k;
        EXPECT_EQ(t->TCoords[k].V, want[k][1]) << k;
    }
    EXPECT_EQ(Console(), "Error : Texture X coordinate out of range. In texture :  Map\n"
                         "Error : Texture Y coordinate out of range. In texture :  Map\n");
}

// Counts above 14 become 14, and negative or unreadable ones become 0. A count of 0 is valid and
// not reported.
TEST_F(TextureFileTest, PointCountsOutsideWhatThePolygonHoldsAreClampedAndReported) {
    struct Case {
        const char *line;
        u8 points;
        bool reported;
    };
    const Case cases[] = {
        {"4", 4, false}, {"14", 14, false}, {"15", 14, true}, {"300", 14, true},
        {"0", 0, false}, {"-3", 0, true},   {"x", 0, true},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FreeTextures(0xFFFF), 0);
        ASSERT_EQ(TCoordsUsed(), 0);
        HeadlessClearConsole();
        std::string text = std::string("Map\nTEX_MAPP\nt64.bif\n") + c.line + "\n";
        // The file holds as many coordinate lines as the clamped count. After is found only if the
        // reader consumes exactly that many, and not the count as written.
        for (u8 k = 0; k < c.points; ++k) text += "0.25,0.75\n";
        text += "After\nTEX_FLAT\n1\n";
        ASSERT_EQ(ReadText(text), 0) << c.line;
        Texture *t = FindTexture("Map");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->PointCount, c.points) << c.line;
        // One extra coordinate is stored even for a texture without points; it is then 0 rather
        // than a copy of the first.
        EXPECT_EQ(t->TCoordCount, c.points + 1) << c.line;
        EXPECT_EQ(TCoordsUsed(), c.points + 1) << c.line;
        EXPECT_EQ(t->TCoords[c.points].U, c.points ? 0.25f : 0.0f) << c.line;
        EXPECT_NE(FindTexture("After"), nullptr) << c.line;
        EXPECT_EQ(Console(), c.reported
                                 ? std::string("Error : Error scanning #points : ") + c.line + "\n"
                                 : "")
            << c.line;
    }
}

TEST_F(TextureFileTest, BitmapsThatAreNoPowerOfTwoAreReportedHeightFirst) {
    // The same 48 by 40 bitmap is used by two types: TEX_MAP4 is checked for height and width,
    // TEX_MAP1 for width alone.
    ASSERT_EQ(ReadText("High\nTEX_MAP4\nodd.bif\n1\n0,0\n"
                       "Wide\nTEX_MAP1\nodd.bif\n1\n0,0\n"
                       "Fine\nTEX_MAP4\nt64.bif\n1\n0,0\n"),
              0);
    EXPECT_EQ(Console(), "31 40\n"
                         "Error : Bitmap is not a power of two high. In texture :  High\n"
                         "Error : Bitmap is not a power of two wide. In texture :  High\n"
                         "Error : Bitmap is not a power of two wide. In texture :  Wide\n");
    Texture *t = FindTexture("Wide");
    EXPECT_EQ(t->Width, 48);
    EXPECT_EQ(t->Height, 40);
    // The shift is rounded down for a width that is no power of two: 48 gives 5, since 32 is the
    // largest power not above it.
    EXPECT_EQ(t->WidthShift, 5);
    EXPECT_EQ(FindTexture("Fine")->WidthShift, 6);
}

TEST_F(TextureFileTest, FlatColoursByIndexOrRgb) {
    UsePalette();
    struct Case {
        const char *line;
        u16 index;
        u8 rgb[3];
        bool reported;
    };
    // In the test palette entry i is i, 255 - i, i / 2, so 200,55,100 is exactly entry 200 and
    // gets that index. An index outside 0 to 255, two numbers or a word is reported and leaves
    // index 0 and white.
    const Case cases[] = {
        {"10", 10, {10, 245, 5}, false},    {"0", 0, {0, 255, 0}, false},
        {"255", 255, {255, 0, 127}, false}, {"200,55,100", 200, {200, 55, 100}, false},
        {"300", 0, {255, 255, 255}, true},  {"-1", 0, {255, 255, 255}, true},
        {"1,2", 0, {255, 255, 255}, true},  {"red", 0, {255, 255, 255}, true},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FreeTextures(0xFFFF), 0);
        HeadlessClearConsole();
        ASSERT_EQ(ReadText(std::string("Flat 0\nTEX_FLAT\n") + c.line + "\n"), 0);
        Texture *t = FindTexture("Flat");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Colour, c.index) << c.line;
        EXPECT_EQ((std::vector<u8>{t->Red, t->Green, t->Blue}),
                  (std::vector<u8>{c.rgb[0], c.rgb[1], c.rgb[2]}))
            << c.line;
        // A flat texture has no bitmap, and its palette stays unset although the colour came from
        // one.
        EXPECT_EQ(t->Bitmap, -1);
        EXPECT_EQ(t->Palette, NO_PALETTE);
        const std::string report =
            std::string("Error : Colour for texture should be index or r,g,b.  ") + c.line + "\n";
        EXPECT_EQ(Console(), c.reported ? report : "") << c.line;
    }
}

// With SF_RGB565 set, the five-bit parts are shifted up by 3 and the six-bit green by 2: 31, 32, 1
// becomes 248, 128, 8. Without the flag the bytes are taken as they stand.
TEST_F(TextureFileTest, AnIndexColourTakesThePaletteEntryWithEightBitsAComponent) {
    static u8 colours[768] = {};
    colours[3 * 7] = 31;     // 5-6-5 components: full red,
    colours[3 * 7 + 1] = 32; // half green,
    colours[3 * 7 + 2] = 1;  // a little blue
    for (bool held565 : {true, false}) {
        FreeTextures(0xFFFF);
        SystemFlags = held565 ? SystemFlags | SF_RGB565 : SystemFlags & ~SF_RGB565;
        SetCurrentPalette(OpenPalette(colours));
        ASSERT_EQ(ReadText("Flat\nTEX_FLAT\n7\n"), 0);
        Texture *t = FindTexture("Flat");
        EXPECT_EQ(t->Colour, 7);
        const std::vector<u8> want =
            held565 ? std::vector<u8>{248, 128, 8} : std::vector<u8>{31, 32, 1};
        EXPECT_EQ((std::vector<u8>{t->Red, t->Green, t->Blue}), want);
    }
}

// The index is kept even though no palette can turn it into a colour, and this is not reported.
TEST_F(TextureFileTest, AnIndexColourWithoutAPaletteStaysWhite) {
    ASSERT_EQ(CurrentPalette, nullptr);
    ASSERT_EQ(ReadText("Flat\nTEX_FLAT\n7\n"), 0);
    Texture *t = FindTexture("Flat");
    EXPECT_EQ(t->Colour, 7);
    EXPECT_EQ((std::vector<u8>{t->Red, t->Green, t->Blue}), (std::vector<u8>{255, 255, 255}));
    EXPECT_EQ(Console(), "");
}

TEST_F(TextureFileTest, MappedTexturesTakeTheirColourFromTheBitmapUnlessColoured) {
    UsePalette();
    // TEX_MAPCOLOURED has its colour line before the bitmap line, and that colour wins over the
    // one the bitmap would give.
    ASSERT_EQ(ReadText("Eight\nTEX_MAP1\nt64.bif\n0\n"
                       "Wide\nTEX_MAP1\nt16.bif\n0\n"
                       "Tinted\nTEX_MAPCOLOURED\n1,2,3\nt16.bif\n0\n"),
              0);
    Texture *eight = FindTexture("Eight");
    EXPECT_EQ(eight->Colour, 6); // the most frequent index
    EXPECT_EQ(eight->Bits, 8);
    EXPECT_EQ(eight->Width, 64);
    EXPECT_EQ(eight->Pixels, eight->PixelsCopy);
    EXPECT_EQ(eight->Pixels, BitmapPixels(eight->Bitmap));
    Texture *wide = FindTexture("Wide");
    EXPECT_EQ((std::vector<u8>{wide->Red, wide->Green, wide->Blue}),
              (std::vector<u8>{0x80, 0x80, 0x40}));
    EXPECT_EQ(wide->Bits, 16);
    EXPECT_EQ(wide->WidthShift, 5);
    Texture *tinted = FindTexture("Tinted");
    EXPECT_EQ((std::vector<u8>{tinted->Red, tinted->Green, tinted->Blue}),
              (std::vector<u8>{1, 2, 3}));
    // Two textures that name the same bitmap file share one bitmap handle.
    EXPECT_EQ(tinted->Bitmap, wide->Bitmap);
    EXPECT_EQ(tinted->Palette, NO_PALETTE);
    // The bitmaps carry the file id as their group tag.
    EXPECT_EQ(BitmapTag(eight->Bitmap), 3);
    EXPECT_EQ(Console(), "");
}

TEST_F(TextureFileTest, KeepPaletteStoresTheBitmapsPalette) {
    WriteFile("t.tex", "Eight\nTEX_MAP1\nt64.bif\n0\n");
    // The third argument asks the reader to keep the palette; with 0, as in the other reads, the
    // field stays NO_PALETTE.
    ASSERT_EQ(ReadTextures("t.tex", 1, 1), 0);
    Texture *t = FindTexture("Eight");
    EXPECT_NE(t->Palette, NO_PALETTE);
    EXPECT_EQ(t->Palette, BitmapPaletteNumber(t->Bitmap));
}

// The filter type is limited to -15 to 15, so 20 and -20 are clipped and reported while -7 passes.
// TEX_FUNC keeps its 20.
TEST_F(TextureFileTest, FilterValuesAreClippedForTheFilterTypeOnly) {
    ASSERT_EQ(ReadText("A\nTEX_FILTER\n20\n"
                       "B\nTEX_FILTER\n-20\n"
                       "C\nTEX_FILTER\n-7\n"
                       "D\nTEX_FUNC\n20\n"),
              0);
    // Filter is held in unsigned bytes, so the cast is needed to see a negative value.
    EXPECT_EQ((i8)FindTexture("A")->Filter[0], 15);
    EXPECT_EQ((i8)FindTexture("B")->Filter[0], -15);
    EXPECT_EQ((i8)FindTexture("C")->Filter[0], -7);
    EXPECT_EQ(FindTexture("D")->Filter[0], 20);
    EXPECT_EQ(Console(), "Error : Filter value too large. Value clipped. Increase MAXFILTER. \n"
                         "Error : Filter value too small. Value clipped. Decrease MINFILTER. \n");
}

// Parameters not given are set to 0. A colour of two numbers is reported here as for a flat
// texture, but the flat one falls back to index 0.
TEST_F(TextureFileTest, ShinyTexturesReadAColourAndUpToThreeParameters) {
    UsePalette();
    ASSERT_EQ(ReadText("A\nTEX_SHINY\n4\n9\n"
                       "B\nTEX_SHINY\n10,20,30\n9,8\n"
                       "C\nTEX_SHINY\n5,6\n9,8,7\n"),
              0);
    const Texture *a = FindTexture("A"), *b = FindTexture("B"), *c = FindTexture("C");
    EXPECT_EQ((std::vector<u8>{a->Filter[0], a->Filter[1], a->Filter[2]}),
              (std::vector<u8>{9, 0, 0}));
    EXPECT_EQ(a->Colour, 4);
    EXPECT_EQ((std::vector<u8>{b->Filter[0], b->Filter[1], b->Filter[2]}),
              (std::vector<u8>{9, 8, 0}));
    EXPECT_EQ((std::vector<u8>{b->Red, b->Green, b->Blue}), (std::vector<u8>{10, 20, 30}));
    EXPECT_EQ((std::vector<u8>{c->Filter[0], c->Filter[1], c->Filter[2]}),
              (std::vector<u8>{9, 8, 7}));
    // A malformed shiny colour keeps its first number as the index.
    EXPECT_EQ(c->Colour, 5);
    EXPECT_EQ(Console(), "Error : Colour for texture should be index or r,g,b.  5,6\n");
}

// A name line holds a name, flags, a link value and the name of the linked texture. Of 4163 only
// 4096 is kept, because the reader drops the bits 64, 2 and 1 when they come from the file.
TEST_F(TextureFileTest, NameLineFlagsAndLinks) {
    ASSERT_EQ(ReadText("Base 4096\nTEX_FLAT\n1\n"
                       "Bits 4163\nTEX_FLAT\n1\n" // 4096 | 0x0040 | 0x0002 | 0x0001
                       "Link 64 -5 base\nTEX_FLAT\n1\n"
                       "Lost 64 5 nowhere\nTEX_FLAT\n1\n"
                       "Half 0 5\nTEX_FLAT\n1\n"
                       "Plain\nTEX_FLAT\n1\n"),
              0);
    Texture *base = FindTexture("Base");
    EXPECT_EQ(base->Flags, 4096);
    EXPECT_EQ(FindTexture("Bits")->Flags, 4096);
    Texture *link = FindTexture("Link");
    // TXF_LINKED is set because the named texture was found, not because the line says 64.
    EXPECT_EQ(link->Flags, TXF_LINKED);
    EXPECT_EQ(link->Linked, base);
    EXPECT_EQ(link->LinkValue, -5);
    Texture *lost = FindTexture("Lost");
    // A link name that matches nothing leaves the texture unlinked without a report, but its link
    // value is still stored.
    EXPECT_EQ(lost->Flags, 0);
    EXPECT_EQ(lost->Linked, nullptr);
    EXPECT_EQ(lost->LinkValue, 5);
    // A link value with no name after it is ignored.
    EXPECT_EQ(FindTexture("Half")->LinkValue, 0);
    EXPECT_EQ(FindTexture("Plain")->Flags, 0);
    EXPECT_EQ(FindTexture("Plain")->FileId, 3);
    EXPECT_EQ(TexturesInUse(), 6u);
    EXPECT_EQ(Console(), "");
}

// Renaming happens with or without the flag, which only controls the report. The added number
// counts up from 0, and each name keeps its own spelling, giving GRASS0 and grass1.
TEST_F(TextureFileTest, DuplicateNamesAreRenamedAndReportedOnlyWhenAsked) {
    for (u32 flags : {0u, (u32)RENDER_DUPLICATE_NAMES}) {
        FreeTextures(0xFFFF);
        HeadlessClearConsole();
        RenderFlags = flags;
        ASSERT_EQ(ReadText("Grass\nTEX_FLAT\n1\nGRASS\nTEX_FLAT\n2\ngrass\nTEX_FLAT\n3\n"), 0);
        std::vector<std::string> names;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) names.push_back(t->Name);
        EXPECT_EQ(names, (std::vector<std::string>{"Grass", "GRASS0", "grass1"}));
        // The name as read finds the first.
        EXPECT_EQ(FindTexture("grass")->Colour, 1);
        EXPECT_EQ(FindTexture("Grass1")->Colour, 3);
        EXPECT_EQ(Console(), flags ? "Error : Duplicate texture name found. Renamed.  GRASS\n"
                                     "Error : Duplicate texture name found. Renamed.  grass\n"
                                   : "");
    }
    // RenderFlags is global, so it is put back to 0 at the end.
    RenderFlags = 0;
}

// Main comes first although its file names a.tex before it. The include inside a.tex is then read
// before b.tex, so nested includes come ahead of those still waiting from the outer file.
TEST_F(TextureFileTest, IncludedFilesAreReadAfterTheFileThatNamesThem) {
    WriteFile("a.tex", "A\nTEX_FLAT\n1\n#include c.tex\n");
    WriteFile("b.tex", "B\nTEX_FLAT\n1\n");
    WriteFile("c.tex", "C\nTEX_FLAT\n1\n");
    ASSERT_EQ(ReadText("#include a.tex\nMain\nTEX_FLAT\n1\n#include b.tex\n"), 0);
    std::vector<std::string> names;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) names.push_back(t->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Main", "A", "C", "B"}));
    EXPECT_EQ(Console(), "");
}

// A circular include is not detected as such; it stops when MAXREADFILES files have been read, and
// the read still returns 0.
TEST_F(TextureFileTest, FilesThatIncludeThemselvesOrEachOtherEndAtTheFileLimit) {
    WriteFile("b.tex", "B\nTEX_FLAT\n1\n#include t.tex\n");
    const struct {
        const char *included; // by t.tex: itself, or b.tex which includes t.tex
        // In the second case the files alternate, starting with t.tex. The refused include is
        // t.tex, so b.tex was read last, which holds while MAXREADFILES is even.
        const char *refused;  // the include of the file read last
    } cases[] = {{"t.tex", "t.tex"}, {"b.tex", "t.tex"}};
    for (const auto &c : cases) {
        FreeTextures(0xFFFF);
        HeadlessClearConsole();
        ASSERT_EQ(ReadText(std::string("A\nTEX_FLAT\n1\n#include ") + c.included + "\n"), 0);
        // Each file read adds one texture, so the number of textures is the number of files, the
        // first included.
        EXPECT_EQ(TexturesInUse(), (u32)MAXREADFILES) << c.included;
        EXPECT_EQ(Console(), std::string("Error : Too many include files. ") + c.refused + "\n");
    }
}

TEST_F(TextureFileTest, AFileCutShortFailsTheReadButItsIncludesAreRead) {
    struct Case {
        const char *label;
        std::string text;
        std::string report;
    };
    // The first three cases run out of lines within a record. In the last two the bitmap does not
    // load, and that also drops the good record after it.
    const Case cases[] = {
        {"type missing", "Cut\n", ""},
        {"points missing", "Cut\nTEX_MAP1\nt64.bif\n3\n0,0\n", ""},
        {"shiny values missing", "Cut\nTEX_SHINY\n4\n", ""},
        {"bitmap of no known kind", "Cut\nTEX_MAP1\nmissing.tga\n1\n0,0\nLater\nTEX_FLAT\n1\n",
         "Error opening bitmap : missing.tga\n"},
        {"broken bitmap", "Cut\nTEX_MAP1\nbroken.bif\n1\n0,0\n",
         "Error opening bitmap : broken.bif\n"},
    };
    // Twelve zero bytes give a bitmap file that exists but cannot be loaded.
    WriteFile("broken.bif", std::string(12, '\0'));
    WriteFile("more.tex", "More\nTEX_FLAT\n1\n");
    for (const Case &c : cases) {
        ASSERT_EQ(FreeTextures(0xFFFF), 0);
        HeadlessClearConsole();
        // Taken before the read, so that coordinates already stored for the cut record must be
        // given back to match it.
        i64 tcoordsBefore = TCoordsUsed();
        ASSERT_EQ(ReadText("First\nTEX_FLAT\n1\n" + c.text + "#include more.tex\n"), -1) << c.label;
        EXPECT_NE(FindTexture("First"), nullptr) << c.label;
        EXPECT_NE(FindTexture("More"), nullptr) << c.label;
        // Nothing of the record cut short stays, nor anything after a bitmap
        // that did not load.
        EXPECT_EQ(FindTexture("Cut"), nullptr) << c.label;
        EXPECT_EQ(FindTexture("Later"), nullptr) << c.label;
        EXPECT_EQ(TexturesInUse(), 2u) << c.label;
        EXPECT_EQ(TCoordsUsed(), tcoordsBefore) << c.label;
        // The bitmap's own report, where there is one, comes before the reader's.
        EXPECT_EQ(Console(), c.report + "Error : Incomplete structure in textures file. \n")
            << c.label;
    }
}

// A dropped report for a missing bitmap does not end the read at once, as the reader's own fatal
// reports do. The record is discarded, the include is still read, and the result is -1.
TEST_F(TextureFileTest, AMissingBitmapFileFailsTheReadWhenItsReportIsLetThrough) {
    WriteFile("more.tex", "More\nTEX_FLAT\n1\n");
    Warnings = -1;
    ASSERT_EQ(ReadText("Cut\nTEX_MAP1\nnone.bif\n1\n0,0\n#include more.tex\n"), -1);
    EXPECT_EQ(FindTexture("Cut"), nullptr);
    EXPECT_NE(FindTexture("More"), nullptr);
    EXPECT_EQ(TexturesInUse(), 1u);
}

TEST_F(TextureFileTest, ATaggedTextureFileReadsLikeItsPlainTwin) {
    // The coordinates are all fractions, because whole pixel values above 1 would read differently
    // in the two formats.
    const std::vector<std::string> lines = {
        "Flat 0",   "TEX_FLAT", "1,2,3",         "Map 4096",    "tex_map1", "t64.bif", "2",
        "0.5,0.25", "0.75,1",   "Filter",        "14",          "-4",       "Shiny",   "17",
        "5",        "1,2,3",    "Link 0 3 Flat", "TEX_GOURAUD", "9",
    };
    std::string plain;
    TaggedText tagged{FILE_TAG_KEYED, {}};
    for (const std::string &line : lines) {
        plain += line + "\n";
        AddTaggedLine(tagged, line);
    }
    UsePalette();
    WriteFile("plain.tex", plain);
    ASSERT_TRUE(WriteTaggedText(dir + "/tagged.tex", tagged));
    ASSERT_EQ(ReadTextures("plain.tex", 1, 0), 0);
    // The records are copied by value, since the second read refills the same table.
    std::vector<Texture> first;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) first.push_back(*t);
    FreeTextures(0xFFFF);
    ASSERT_EQ(ReadTextures("tagged.tex", 1, 0), 0);
    std::vector<Texture> second;
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) second.push_back(*t);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_STREQ(first[k].Name, second[k].Name);
        EXPECT_EQ(first[k].Type, second[k].Type);
        EXPECT_EQ(first[k].Flags, second[k].Flags);
        EXPECT_EQ(first[k].Colour, second[k].Colour);
        EXPECT_EQ(first[k].Red, second[k].Red);
        EXPECT_EQ(first[k].Filter[0], second[k].Filter[0]);
        // Linked and TCoords are compared as addresses. They can match because the textures are
        // freed in between, so the second read uses the same table and pool entries again.
        EXPECT_EQ(first[k].Linked, second[k].Linked);
        EXPECT_EQ(first[k].TCoords, second[k].TCoords);
        EXPECT_EQ(first[k].PointCount, second[k].PointCount);
    }
    EXPECT_EQ(Console(), "");
}

} // namespace
