// The model folder's tables: the torque picture counted row by row, and the
// two tables that must be exactly their size.
#include <cstring>
#include <gtest/gtest.h>
#include "game/race/model_files.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Loads the handling model's tables from disk and checks the numbers that arrive in memory. The
// good files come from the generated data set and are compared with the generator's own functions,
// while the odd ones are written by the test itself. The two loaders fail differently:
// LoadRawSample reports and returns -1, LoadExactFile ends in a fatal error.
class ModelFilesTest : public RaceTest {};

TEST_F(ModelFilesTest, TheGeneratedTorquePictureGivesTheCurve) {
    u16 curve[TORQUE_POINTS] = {};
    ASSERT_EQ(LoadRawSample(curve, "z\\OW\\model\\torque.raw"), 0);
    for (u32 r = 0; r < TORQUE_POINTS; ++r) EXPECT_EQ(curve[r], GeneratedTorquePoint(r)) << r;
    EXPECT_EQ(curve[0], 30);
    EXPECT_EQ(curve[80], 90);
    EXPECT_EQ(curve[99], 100);
}

TEST_F(ModelFilesTest, ScatteredBytesAreCountedNotMeasured) {
    std::string picture(TORQUE_RAW_BYTES, '\0');
    // The picture is row after row of 100 bytes, so row 5 fills bytes 500 to 599. A byte that is
    // not zero counts once whatever its value: 1 and 0x80 make row 5 two, and the 7 makes row 6
    // one.
    picture[5 * 100 + 99] = 1;  // the last of row 5
    picture[5 * 100 + 0] = (char)0x80;
    picture[6 * 100 + 50] = 7;
    WriteFile("scatter.raw", picture);
    u16 curve[TORQUE_POINTS];
    // Filled with junk so that an empty row must be written as 0, not just left alone.
    memset(curve, 0xEE, sizeof curve);
    ASSERT_EQ(LoadRawSample(curve, "scatter.raw"), 0);
    for (u32 r = 0; r < TORQUE_POINTS; ++r) EXPECT_EQ(curve[r], r == 5 ? 2 : r == 6 ? 1 : 0) << r;
}

TEST_F(ModelFilesTest, AWronglySizedOrMissingPictureLeavesTheCurve) {
    WriteFile("short.raw", std::string(TORQUE_RAW_BYTES - 1, '\x01'));
    struct Case {
        const char *file;
        const char *report;
    } cases[] = {{"short.raw", "Error sizing raw sample short.raw.\n"},
                 {"none.raw", "Error sizing raw sample none.raw.\n"}};
    for (const Case &c : cases) {
        u16 curve[TORQUE_POINTS];
        // A pattern with a different value in each row shows even a partial write.
        for (u32 r = 0; r < TORQUE_POINTS; ++r) curve[r] = (u16)(r * 3);
        EXPECT_EQ(LoadRawSample(curve, c.file), -1) << c.file;
        for (u32 r = 0; r < TORQUE_POINTS; ++r) EXPECT_EQ(curve[r], r * 3);
        EXPECT_NE(Shown().find(c.report), std::string::npos) << c.file;
    }
}

TEST_F(ModelFilesTest, TheAccelerationTablesLoadLittleEndian) {
    memset(AccTable, 0, sizeof AccTable);
    memset(DccTable, 0, sizeof DccTable);
    LoadAccDccTables();
    for (u32 i = 0; i < ACC_TABLE_ENTRIES; ++i) {
        EXPECT_EQ(AccTable[i], GeneratedAccEntry(i)) << i;
        EXPECT_EQ(DccTable[i], GeneratedDccEntry(i)) << i;
    }
    // Fixed figures, so that loader and generator cannot drift together unnoticed; the -64 also
    // proves that the sign survives.
    EXPECT_EQ(AccTable[0], 10);
    EXPECT_EQ(AccTable[199], 2);
    EXPECT_EQ(DccTable[199], -64);
}

TEST_F(ModelFilesTest, AnExactFileOfAnotherSizeIsFatal) {
    WriteFile("odd.dat", std::string(ACC_TABLE_BYTES - 1, '\0'));
    i16 table[ACC_TABLE_ENTRIES];
    EXPECT_FATAL(LoadExactFile(table, "odd.dat", ACC_TABLE_BYTES), 7, "Error sizing odd.dat\n");
    EXPECT_FATAL(LoadExactFile(table, "none.dat", ACC_TABLE_BYTES), 7, "Error sizing none.dat\n");
}

} // namespace
