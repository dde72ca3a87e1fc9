// Palettes: the table of ten, the palette in force, brightness and blend tables,
// and the nearest-colour search.
#include <algorithm>
#include "engine/core/config.h"
#include "tests/engine/display2d/palette_fixture.h"

namespace {

// Opens palettes from colours built in code and checks slots, ownership, brightness and blend
// tables and the nearest-colour search. A palette is first opened into a slot and then made
// current; the calculations and searches work on the current one and report an error when there is
// none. SF_RGB565 is set once the system is open, so a test that wants 8-bit components calls
// FullColours before it calculates. Greys keep the expected values simple, because a scaled or
// averaged grey is again a colour of the palette.
TEST_F(PaletteTest, OpenFillsEveryRemapTableWithTheIdentity) {
    i16 handle = OpenPalette(nullptr);
    ASSERT_EQ(handle, 0);
    Palette *p = PalettePointer(handle);
    for (u32 k = 0; k < PALETTE_REMAP_TABLES; ++k) EXPECT_EQ(Copy(p->Remap[k]), Identity()) << k;
    EXPECT_EQ(Copy(p->Blend, BLEND_TABLE_BYTES), Table(BLEND_TABLE_BYTES, 0));
    EXPECT_EQ(p->Flags, PAL_OWNS_RGB);
    EXPECT_EQ(CurrentPalette, nullptr); // opening does not make it current
}

TEST_F(PaletteTest, GivenColoursStayTheCallersAndAreNotFreed) {
    Colours colours = Greys();
    i16 handle = OpenPalette(colours.data());
    // The palette points at the caller's array instead of copying it, so the array has to live
    // until the palette is closed.
    EXPECT_EQ(PalettePointer(handle)->Rgb, colours.data());
    EXPECT_EQ(PalettePointer(handle)->Flags, 0);
    EXPECT_EQ(ClosePalette(handle), 0);
    EXPECT_EQ(ConsoleText(), ""); // freeing a block the allocator never made would be reported
}

TEST_F(PaletteTest, HandlesAreTheFirstFreeSlots) {
    EXPECT_EQ(OpenPalette(nullptr), 0);
    EXPECT_EQ(OpenPalette(nullptr), 1);
    EXPECT_EQ(OpenPalette(nullptr), 2);
    EXPECT_EQ(ClosePalette(1), 0);
    // Slots 1 and 3 are both free now, and the lower one is taken.
    EXPECT_EQ(OpenPalette(nullptr), 1);
    // Valid handles run from 0 to 9, so 10 is the first one past the table.
    EXPECT_EQ(SetPalettePointer(10, nullptr), -1);
    EXPECT_EQ(SetPalettePointer(-1, nullptr), -1);
    EXPECT_EQ(PalettePointer(10), nullptr);
}

TEST_F(PaletteTest, ClosingOrChoosingAnEmptySlotIsReported) {
    struct Case {
        i16 (*routine)(i16);
        i16 palette;
        const char *report;
    };
    // Slot 3 is in range but empty, while -1, 10 and 99 lie outside the table. Both kinds get the
    // same report and -1.
    const Case cases[] = {
        {ClosePalette, 3, "Error : Trying to close a NULL palette. \n"},
        {ClosePalette, -1, "Error : Trying to close a NULL palette. \n"},
        {ClosePalette, 10, "Error : Trying to close a NULL palette. \n"},
        {SetCurrentPalette, 3, "Error : Trying to set a NULL palette as current. \n"},
        {SetCurrentPalette, 99, "Error : Trying to set a NULL palette as current. \n"},
    };
    for (const Case &c : cases) {
        HeadlessClearConsole();
        EXPECT_EQ(c.routine(c.palette), -1) << c.palette;
        EXPECT_EQ(ConsoleText(), c.report) << c.palette;
    }
}

TEST_F(PaletteTest, ClosingTheCurrentPaletteLeavesNoneCurrent) {
    i16 other = OpenCurrent(Greys());
    i16 current = OpenCurrent(Reduced());
    EXPECT_EQ(ClosePalette(other), 0);
    EXPECT_NE(CurrentPalette, nullptr); // another palette's close leaves it alone
    EXPECT_EQ(ClosePalette(current), 0);
    EXPECT_EQ(CurrentPalette, nullptr);
    EXPECT_EQ(CurrentPaletteRgb(), nullptr);
    EXPECT_EQ(ShadeTablePointer(15), nullptr);
    HeadlessClearConsole();
    // 0 is also a valid colour index, so only the report tells this answer from a real match.
    EXPECT_EQ(NearestColourRGB(255, 255, 255), 0);
    EXPECT_EQ(ConsoleText(), "Error : Load a palette before calling NearestColour. \n");
}

using PaletteDeathTest = PaletteTest;

TEST_F(PaletteDeathTest, TheEleventhPaletteIsFatal) {
    Console = 0;
    for (int n = 0; n < 10; ++n) ASSERT_EQ(OpenPalette(nullptr), n);
    // EXPECT_EXIT runs the call in a child process, so the exit with code 7 does not end the test
    // run. The ten opens above fill handles 0 to 9 first.
    EXPECT_EXIT(OpenPalette(nullptr), ::testing::ExitedWithCode(7), "");
}

TEST_F(PaletteTest, CloseSystemReleasesPalettesAndShadeTablesWithoutLeaks) {
    // One palette is current, one is not, and two shade tables exist. None is closed by hand, so
    // CloseSystem alone has to release them.
    OpenCurrent(Greys());
    OpenPalette(nullptr);
    NewShadeTable();
    NewShadeTable();
    HeadlessClearConsole();
    EXPECT_EQ(CloseSystem(), 0);
    EXPECT_EQ(ConsoleText().find("unfreed"), std::string::npos) << ConsoleText();
    EXPECT_EQ(CurrentPalette, nullptr);
    ASSERT_EQ(OpenSystem(0x18), 0); // a second run starts empty
    EXPECT_EQ(PalettePointer(0), nullptr);
    EXPECT_EQ(ShadeTablePointer(100), nullptr);
}

// Brightness tables on greys: table k holds c * (k + 1) / 16, cut at white.
TEST_F(PaletteTest, ShadeTablesOfGreysScaleEachColourBySixteenths) {
    FullColours();
    OpenCurrent(Greys());
    ASSERT_EQ(CalcShadeTables(), 0);
    struct Case {
        u32 table;
        u8 colour, want;
    };
    // Products are truncated, then cut at 255. Table 0 turns 200 into 200 / 16 = 12 and 15 into 0.
    // Table 23 scales by 24/16: 170 gives exactly 255, while 200 gives 300 and is cut.
    const Case cases[] = {{15, 200, 200}, {7, 200, 100},  {0, 200, 12},   {0, 15, 0},
                          {31, 200, 255}, {31, 100, 200}, {23, 200, 255}, {23, 170, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(CurrentPalette->Remap[c.table][c.colour], c.want)
            << c.table << " " << (int)c.colour;
}

TEST_F(PaletteTest, FullBrightnessTableIsTheIdentityInBothColourForms) {
    // The reduced pass has to run first, because FullColours clears SF_RGB565 and nothing in the
    // loop sets it again.
    for (bool reduced : {true, false}) {
        if (!reduced) FullColours();
        i16 handle = OpenCurrent(reduced ? Reduced() : Greys());
        // Opening already fills the tables with the identity. Without this wipe the check would
        // pass even if CalcShadeTables did nothing.
        for (u8 *table : CurrentPalette->Remap) std::fill(table, table + 256, 0);
        ASSERT_EQ(CalcShadeTables(), 0);
        EXPECT_EQ(Copy(CurrentPalette->Remap[15]), Identity()) << reduced;
        ClosePalette(handle);
    }
}

TEST_F(PaletteTest, EqualColoursResolveToTheHigherIndex) {
    FullColours();
    Colours colours = Greys();
    colours[3 * 10] = colours[3 * 10 + 1] = colours[3 * 10 + 2] = 20; // 10 now equals 20
    OpenCurrent(colours);
    ASSERT_EQ(CalcShadeTables(), 0);
    // Colour 10 is an exact match for itself, yet 20 is answered: among equally near colours the
    // highest index wins. The same rule settles the tie between 9 and 11 below.
    EXPECT_EQ(CurrentPalette->Remap[15][10], 20);
    EXPECT_EQ(CurrentPalette->Remap[15][20], 20);
    EXPECT_EQ(CurrentPalette->Remap[15][11], 11);
    EXPECT_EQ(NearestColourRGB(20, 20, 20), 20);
    // 10 is free now: the grey 10 lies as far from 9 as from 11.
    EXPECT_EQ(NearestColourRGB(10, 10, 10), 11);
}

TEST_F(PaletteTest, ShadeTablesNeedACurrentPalette) {
    HeadlessClearConsole();
    EXPECT_EQ(CalcShadeTables(), -1);
    EXPECT_EQ(ConsoleText(), "Error : Can't calc shade tables for a NULL palette. \n");
    HeadlessClearConsole();
    EXPECT_EQ(CalcRemapTable(), -1);
    EXPECT_EQ(ConsoleText(), "Error : Need to have Opened a palette before calling LoadRemapTable. \n");
}

TEST_F(PaletteTest, BlendOfGreysIsTheirTruncatedAverage) {
    FullColours();
    OpenCurrent(Greys());
    ASSERT_EQ(CalcRemapTable(), 0);
    const u8 *blend = CurrentPalette->Blend;
    // The sum is halved and the remainder dropped: 10 and 13 give 23 / 2 = 11, and 1 and 0 give 0.
    const u32 pairs[][3] = {
        {0, 255, 127}, {10, 13, 11}, {200, 200, 200}, {1, 0, 0}, {254, 255, 254}};
    for (const auto &p : pairs) {
        // A pair is looked up at first * 256 + second. Both orders are read, since a caller may
        // pass the two colours either way round.
        EXPECT_EQ(blend[p[0] * 256 + p[1]], p[2]) << p[0] << " " << p[1];
        EXPECT_EQ(blend[p[1] * 256 + p[0]], p[2]) << p[0] << " " << p[1];
    }
}

TEST_F(PaletteTest, BlendTableIsSymmetricWithEachColourBlendingToItself) {
    for (bool reduced : {true, false}) {
        if (!reduced) FullColours();
        Colours colours = Reduced();
        // The 8-bit pass spreads red and green over the wider range, 31 becoming 248 and 63
        // becoming 252. Those two components already differ for every index, so no two colours are
        // equal; a duplicate would blend to the higher index and break the diagonal check.
        if (!reduced)
            for (u32 i = 0; i < 256; ++i) colours[3 * i] <<= 3, colours[3 * i + 1] <<= 2;
        i16 handle = OpenCurrent(colours);
        ASSERT_EQ(CalcRemapTable(), 0);
        const u8 *blend = CurrentPalette->Blend;
        // Counting mismatches gives one failure per property instead of up to 65536 lines for a
        // bad table.
        u32 asymmetric = 0, offDiagonal = 0;
        for (u32 a = 0; a < 256; ++a) {
            if (blend[a * 256 + a] != a) ++offDiagonal;
            for (u32 b = 0; b < 256; ++b) asymmetric += blend[a * 256 + b] != blend[b * 256 + a];
        }
        EXPECT_EQ(asymmetric, 0u) << reduced;
        EXPECT_EQ(offDiagonal, 0u) << reduced;
        ClosePalette(handle);
    }
}

// A palette held in 5-6-5 is compared with 8-bit targets after expansion: the
// grey 34 held as (4, 8, 4) is found again from (34, 34, 34).
TEST_F(PaletteTest, ReducedPaletteAnswersEightBitTargets) {
    ASSERT_TRUE(SystemFlags & SF_RGB565);
    Colours colours = Greys();
    // OpenCurrent copies colours as they stand, so the reduction to 5-6-5 has to be done here by
    // hand.
    for (u32 i = 0; i < 256; ++i) {
        colours[3 * i] >>= 3;
        colours[3 * i + 1] >>= 2;
        colours[3 * i + 2] >>= 3;
    }
    OpenCurrent(colours);
    struct Case {
        u8 grey, want;
    };
    // Greys reduce in runs of four equal colours and the highest of a run
    // answers; 34 lies as far from (32, 32, 32) as from (32, 36, 32).
    const Case cases[] = {{34, 39}, {255, 255}, {0, 3}, {128, 131}};
    // Greys 32 to 35 are held as (4, 8, 4) and 36 to 39 as (4, 9, 4). Grey 34 is equally far from
    // both runs, so the highest index of the two, 39, answers. Grey 128 falls in the run 128 to
    // 131 and gives 131.
    for (const Case &c : cases) {
        EXPECT_EQ(NearestColourRGB(c.grey, c.grey, c.grey), c.want) << (int)c.grey;
        const u8 rgb[3] = {c.grey, c.grey, c.grey};
        EXPECT_EQ(NearestPaletteColour(rgb), c.want) << (int)c.grey;
    }
}

TEST_F(PaletteTest, NearestColourWithoutAPaletteIsAMinorReportAndZero) {
    Colours colours = Greys();
    const u8 rgb[3] = {200, 200, 200};
    Warnings = 2;
    HeadlessClearConsole();
    // The colours passed in hold an exact match at index 200, so the 0 shows that the search was
    // refused for want of a current palette.
    EXPECT_EQ(NearestColour(colours.data(), rgb), 0);
    EXPECT_EQ(ConsoleText(), "Error : Load a palette before calling NearestColour. \n");
}

} // namespace
