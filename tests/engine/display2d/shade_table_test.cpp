// Shade tables by id: free-standing tables, ".shd" files and recoloured tables.
#include "engine/core/config.h"
#include "tests/engine/display2d/palette_fixture.h"
#include "tools/datagen/game_palette.h"

namespace {

using ShadeTableTest = PaletteTest;

// Ids 0 to 31 pick a remap table of the current palette and ids 100 to 199 pick a free-standing
// slot. A null answer covers ids outside both ranges, empty slots and remap ids asked for while no
// palette is current.
TEST_F(ShadeTableTest, IdsNameRemapTablesAndFreeStandingTables) {
    EXPECT_EQ(ShadeTablePointer(0), nullptr); // no current palette yet
    EXPECT_EQ(ShadeTablePointer(31), nullptr);
    OpenCurrent(Greys());
    i16 id = NewShadeTable();
    ASSERT_EQ(id, 100);
    struct Case {
        i16 id;
        u8 *want;
    };
    // The cases sit on both sides of each range's ends: 31 and 32, 99 and 100, 199 and 200. Ids
    // 101 and 199 are valid slots that hold nothing yet.
    const Case cases[] = {
        {0, CurrentPalette->Remap[0]},
        {31, CurrentPalette->Remap[31]},
        {32, nullptr},
        {99, nullptr},
        {-1, nullptr},
        {100, ShadeTableSlots[0]},
        {101, nullptr},
        {199, nullptr},
        {200, nullptr},
    };
    for (const Case &c : cases) EXPECT_EQ(ShadeTablePointer(c.id), c.want) << c.id;
    EXPECT_EQ(Copy(ShadeTablePointer(100)), Identity());
}

// A new table takes the lowest free slot, so 100 comes back after it is freed although 101 is
// still in use. Freeing an empty slot succeeds; an id outside 100 to 199, such as remap id 5,
// answers -1.
TEST_F(ShadeTableTest, FreeStandingSlotsAreReusedAndBounded) {
    EXPECT_EQ(NewShadeTable(), 100);
    EXPECT_EQ(NewShadeTable(), 101);
    EXPECT_EQ(FreeShadeTable(100), 0);
    EXPECT_EQ(FreeShadeTable(100), 0); // an empty slot
    EXPECT_EQ(NewShadeTable(), 100);
    EXPECT_EQ(FreeShadeTable(5), -1);
    EXPECT_EQ(FreeShadeTable(200), -1);
    u8 own[256];
    // The slot takes the caller's own array without NewShadeTable. That array lives on the stack,
    // so the slot is emptied again before the array goes out of scope.
    EXPECT_EQ(SetShadeTablePointer(150, own), 0);
    EXPECT_EQ(ShadeTablePointer(150), own);
    EXPECT_EQ(SetShadeTablePointer(150, nullptr), 0);
    EXPECT_EQ(SetShadeTablePointer(99, own), -1);
    EXPECT_EQ(SetShadeTablePointer(200, own), -1);
}

using ShadeTableDeathTest = ShadeTableTest;

// Filling the 100 slots makes the next request end the process with code 7. EXPECT_EXIT runs that
// call in a child process, so the test program itself goes on.
TEST_F(ShadeTableDeathTest, TheHundredAndFirstTableIsFatal) {
    Console = 0;
    for (int n = 0; n < 100; ++n) ASSERT_EQ(NewShadeTable(), 100 + n);
    EXPECT_EXIT(NewShadeTable(), ::testing::ExitedWithCode(7), "");
}

TEST_F(ShadeTableTest, FullTableReportAnswersMinusOneWhenDropped) {
    for (int n = 0; n < 100; ++n) ASSERT_EQ(NewShadeTable(), 100 + n);
    // With this setting the same full-table request returns -1 and the process keeps running, so
    // callers must be ready for an id of -1.
    Warnings = -1;
    EXPECT_EQ(NewShadeTable(), -1);
}

TEST_F(ShadeTableTest, GeneratedFogTablesLoad) {
    ASSERT_TRUE(WritePaletteFiles(dir));
    Table want(256);
    for (u32 n = 1; n <= 6; ++n) {
        i16 id = NewShadeTable();
        std::string name = "z\\misc\\foggy" + std::to_string(n) + ".shd";
        ASSERT_EQ(LoadShadeTable(id, name.c_str()), 0);
        GameFogTable(n, want.data());
        EXPECT_EQ(Copy(ShadeTablePointer(id)), want) << n;
        // Guards the comparison above: if the fog table were the identity, a load that read
        // nothing would pass too.
        EXPECT_NE(want, Identity());
    }
    // A file with too few values would have left a report here.
    EXPECT_EQ(ConsoleText(), "");
}

// LoadShadeTable answers 0 for a name it does not read, so the result alone does not tell whether
// values were loaded; the table's contents do. The name must end in ".shd", in either case of
// letters.
TEST_F(ShadeTableTest, OnlyShadeFilesAreRead) {
    std::string text;
    for (int c = 0; c < 256; ++c) text += std::to_string(255 - c) + "\n";
    // No c equals 255 - c, so the reversed table differs from the identity in each entry and a
    // partial load cannot pass.
    Table reversed(256);
    for (u32 c = 0; c < 256; ++c) reversed[c] = (u8)(255 - c);
    struct Case {
        const char *name;
        bool read;
    };
    const Case cases[] = {{"a.shd", true},  {"B.SHD", true}, {"c.Shd", true},
                          {"d.txt", false}, {"shd", false},  {"e.shd.bak", false}};
    for (const Case &c : cases) {
        WriteFile(c.name, text);
        i16 id = NewShadeTable();
        EXPECT_EQ(LoadShadeTable(id, c.name), 0) << c.name;
        EXPECT_EQ(Copy(ShadeTablePointer(id)), c.read ? reversed : Identity()) << c.name;
    }
}

TEST_F(ShadeTableTest, ShadeFileSkipsCommentsAndStoresBytes) {
    // Block comments, lines starting with a semicolon and blank lines use up no entry. Values keep
    // their low byte: 300 becomes 44 and -1 becomes 255.
    std::string text = "/*\n  header\n*/\n; a note\n\n300\n-1\n  7 ; seven\n";
    // Three values are given above, so 253 zeros complete the 256 and the file does not count as
    // short.
    for (int c = 3; c < 256; ++c) text += "0\n";
    WriteFile("odd.shd", text);
    i16 id = NewShadeTable();
    ASSERT_EQ(LoadShadeTable(id, "odd.shd"), 0);
    const u8 *t = ShadeTablePointer(id);
    EXPECT_EQ(t[0], 300 & 0xFF);
    EXPECT_EQ(t[1], 0xFF);
    EXPECT_EQ(t[2], 7);
    EXPECT_EQ(t[3], 0);
}

// Loading resets the table to the identity before it stores values, so a file of three lines
// changes entries 0 to 2 and leaves entry c at c from 3 on. A short file is reported but still
// answers 0.
TEST_F(ShadeTableTest, ShortShadeFileKeepsTheIdentityForTheRest) {
    Warnings = 2;
    WriteFile("short.shd", "9\n8\n7\n");
    i16 id = NewShadeTable();
    u8 *t = ShadeTablePointer(id);
    std::fill(t, t + 256, 0xEE); // stale values must not survive
    HeadlessClearConsole();
    EXPECT_EQ(LoadShadeTable(id, "short.shd"), 0);
    Table want = Identity();
    want[0] = 9, want[1] = 8, want[2] = 7;
    EXPECT_EQ(Copy(t), want);
    EXPECT_EQ(ConsoleText(), "Error : Can't read all of the file :  short.shd\n");
    Warnings = 1; // the report is a minor one
    HeadlessClearConsole();
    EXPECT_EQ(LoadShadeTable(id, "short.shd"), 0);
    EXPECT_EQ(ConsoleText(), "");
}

TEST_F(ShadeTableTest, UnknownIdLoadsNothingAndMakesNoTable) {
    WriteFile("a.shd", "1\n");
    // 150 and 100 are empty slots, 5 is a remap id with no current palette, and 40, -3 and 250 lie
    // outside both ranges.
    const i16 ids[] = {150, 100, 5, 40, -3, 250};
    for (i16 id : ids) EXPECT_EQ(LoadShadeTable(id, "a.shd"), -1) << id;
    EXPECT_EQ(NewShadeTable(), 100); // no slot was taken
    OpenCurrent(Greys());
    // The same id works once a palette is current, and the values go straight into that palette's
    // remap table.
    EXPECT_EQ(LoadShadeTable(5, "a.shd"), 0);
    EXPECT_EQ(CurrentPalette->Remap[5][0], 1);
}

// Greys make the results exact: scaling colour c gives the grey c x factor.
TEST_F(ShadeTableTest, ScaledTablesRecolourEveryEntry) {
    FullColours();
    OpenCurrent(Greys());
    // The id 0xFFFF asks for a new table, whose id is returned. Factors are 16.16 fixed point, so
    // 0x10000 is 1 and leaves each colour as it is.
    i16 same = ScaleShadeTable(0xFFFF, 0x10000, 0x10000, 0x10000, 0);
    EXPECT_EQ(same, 100);
    EXPECT_EQ(Copy(ShadeTablePointer(same)), Identity());

    i16 dark = ScaleShadeTable(0xFFFF, 40960, 40960, 40960, 0); // the race's darkening
    EXPECT_EQ(dark, 101);
    // 40960 / 65536 is 0.625: 200 gives 125, 255 gives 159.375 and 1 gives 0.625. The fractions
    // are dropped, hence 159 and 0.
    const u8 *t = ShadeTablePointer(dark);
    EXPECT_EQ(t[200], 125);
    EXPECT_EQ(t[255], 159);
    EXPECT_EQ(t[1], 0);

    // Composed, a half of a half is a quarter; not composed, it starts again.
    EXPECT_EQ(ScaleShadeTable(same, 0x8000, 0x8000, 0x8000, 0), same);
    // A last argument of 1 scales what the table maps to now, taking 200 from 100 to 50. With 0
    // the table is rebuilt from the palette's colours, so 200 gives 100 again.
    EXPECT_EQ(ScaleShadeTable(same, 0x8000, 0x8000, 0x8000, 1), same);
    EXPECT_EQ(ShadeTablePointer(same)[200], 50);
    EXPECT_EQ(ScaleShadeTable(same, 0x8000, 0x8000, 0x8000, 0), same);
    EXPECT_EQ(ShadeTablePointer(same)[200], 100);

    EXPECT_EQ(ScaleShadeTable(7, 0x20000, 0x20000, 0x20000, 0), 7); // a remap table
    EXPECT_EQ(CurrentPalette->Remap[7][100], 200);
    // Slot 160 is empty: recolouring an existing id does not create its table.
    EXPECT_EQ(ScaleShadeTable(160, 0x10000, 0x10000, 0x10000, 0), -1);
    // The failed call took no slot, so this one gets 102. On greys it gives the same result as
    // halving the three components: 200 becomes 100.
    EXPECT_EQ(ShiftShadeTableHsv(0xFFFF, 0, 0x10000, 0x8000, 0), 102);
    EXPECT_EQ(ShadeTablePointer(102)[200], 100);
}

TEST_F(ShadeTableTest, RecolouringNeedsACurrentPaletteAndMakesNoTableWithout) {
    EXPECT_EQ(ScaleShadeTable(0xFFFF, 0x8000, 0x8000, 0x8000, 0), -1);
    EXPECT_EQ(ShiftShadeTableHsv(0xFFFF, 0, 0x10000, 0x8000, 0), -1);
    i16 id = NewShadeTable();
    // The two refused calls had asked for new tables; getting 100 here shows that neither left a
    // slot taken.
    EXPECT_EQ(id, 100);
    EXPECT_EQ(ScaleShadeTable(id, 0x8000, 0x8000, 0x8000, 0), -1);
    EXPECT_EQ(ShiftShadeTableHsv(id, 0, 0x10000, 0x8000, 0), -1);
    EXPECT_EQ(Copy(ShadeTablePointer(id)), Identity());
}

} // namespace
