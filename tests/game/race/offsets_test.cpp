// The car part offset files: the generated ones, and the lines a file may hold.
#include <cstring>
#include <gtest/gtest.h>
#include "game/race/car_offsets.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Checks the reader of car part offset files against the generator's tables and against small
// files written by hand. Each test puts the shared CarOffsets table in a known state, zeros from
// SetUp or a repeated fill byte, reads one model's file or all of them into it, then compares the
// table and the text the reader printed. The fill byte is what tells a part the reader left alone
// from one it set to zero.
class OffsetsTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        memset(CarOffsets, 0, sizeof CarOffsets);
    }
    // The tests fill the table with bytes no reader leaves, names without an
    // end among them; the next race would read the models no file gives.
    void TearDown() override {
        memset(CarOffsets, 0, sizeof CarOffsets);
        RaceTest::TearDown();
    }
};

TEST_F(OffsetsTest, TheGeneratedFilesGiveTheGeneratorsTables) {
    ReadCarOffsets();
    EXPECT_EQ(Shown().find("Error"), std::string::npos);
    // memcmp takes in the bytes after a name's end too, so the reader must leave the same tail
    // there as the generator's table holds.
    for (u16 model = 0; model < GENERATED_CAR_MODELS; ++model)
        for (u16 part = 0; part < CAR_PARTS; ++part)
            EXPECT_EQ(memcmp(&CarOffsets[model][part], &GeneratedCarOffsets(model)[part],
                             sizeof(CarPartOffset)),
                      0)
                << model << " " << part;
    EXPECT_STREQ(CarPartShapeName(0, PART_BODY), "owbody");
    EXPECT_STREQ(CarPartShapeName(1, PART_FRONTRIGHT), "bknone");
    EXPECT_STREQ(CarPartShapeName(16, PART_BODY), "");
    EXPECT_STREQ(CarPartShapeName(0, -1), "");
}

TEST_F(OffsetsTest, EachLineStoresItsPartOrIsReported) {
    struct Case {
        std::string line;
        i16 part;            // the part the line sets, -1 none
        const char *report;  // nullptr: none
        const char *name0;
        i32 y, z, bias;
    };
    const Case cases[] = {
        {"BONNET a 1 b 2 c 3 d 4 5,6,7 8", 10, nullptr, "a", 6, 7, 8},
        {"frontRightS a 1 b 2 c 3 d 4 5,6,7 8", 11, nullptr, "a", 6, 7, 8},
        {"BODY a 1 b 2 c 3 d 4 5,6,7", 1, nullptr, "a", 6, 7, 0},
        {"BODY a 1 b 2 c 3 d 4 5", 1, nullptr, "a", 0, 0, 0},
        {"BODY a 1 b 2 c 3 d 4 5 6,7 8", 1, nullptr, "a", 0, 0, 0},
        {"BODY a 1 b 2 c 3 d 4", -1, "Error in offset file 9 \"t.ofs\" \"BODY a 1 b 2 c 3 d 4\"\n",
         nullptr, 0, 0, 0},
        {"WHEEL a 1 b 2 c 3 d 4 5,6,7 8", -1, "Error in offset file 13 \"t.ofs\"", nullptr, 0, 0, 0},
        {"BODY twelvecharsX 1 b 2 c 3 d 4 5,6,7 8", -1, "Error in offset file 13 \"t.ofs\"", nullptr,
         0, 0, 0},
        {"BODY elevenchars 1 b 2 c 3 d 4 5,6,7 8", 1, nullptr, "elevenchars", 6, 7, 8},
        {"FRONTWINGSXX a 1 b 2 c 3 d 4 5,6,7 8", -1, "Error in offset file 13 \"t.ofs\"", nullptr,
         0, 0, 0},
        {"BODY " + std::string(200, 'n') + " 1 b 2", -1, "Error in offset file 5 \"t.ofs\"", nullptr,
         0, 0, 0},
    };
    for (const Case &c : cases) {
        // Filled afresh for each line, so that a part stored by the line before cannot pass for
        // one this line stored.
        memset(CarOffsets, 0x11, sizeof CarOffsets);
        WriteFile("t.ofs", c.line + "\n");
        // Drops the text shown so far: an accepted line may follow a reported one, and its check
        // wants no "Error" at all.
        Shown();
        // A bad line is only reported; the file still counts as read and the result stays 0.
        ASSERT_EQ(ReadCarOffsetFile(3, "t.ofs"), 0) << c.line;
        const std::string shown = Shown();
        if (c.report) EXPECT_NE(shown.find(c.report), std::string::npos) << c.line << shown;
        else EXPECT_EQ(shown.find("Error"), std::string::npos) << c.line << shown;
        for (i16 part = 0; part < (i16)CAR_PARTS; ++part) {
            const CarPartOffset &o = CarOffsets[3][part];
            // With c.part at -1 this holds for each part, so a reported line must have stored
            // nothing.
            if (part != c.part) {
                EXPECT_EQ(o.DepthBias, 0x11111111) << c.line << " part " << part;
                continue;
            }
            EXPECT_STREQ(o.Names[0], c.name0);
            EXPECT_STREQ(o.Names[3], "d");
            EXPECT_EQ(o.Distances[0], 1);
            EXPECT_EQ(o.Distances[3], 4);
            EXPECT_EQ(o.Position[0], 5) << c.line;
            EXPECT_EQ(o.Position[1], c.y) << c.line;
            EXPECT_EQ(o.Position[2], c.z) << c.line;
            EXPECT_EQ(o.DepthBias, c.bias) << c.line;
        }
    }
}

TEST_F(OffsetsTest, CommentsAndBlankLinesAreSkippedAndLinesAfterAReportStillRead) {
    WriteFile("t.ofs", "; a comment\n\n; BODY x 1 x 2 x 3 x 4 1,1,1 1\n"
                       "HELMET h 1 h 2 h 3 h 4 9,8,7\nnonsense\nBACKWINGS w 1 w 2 w 3 w 4 1,2,3 4\n");
    ASSERT_EQ(ReadCarOffsetFile(0, "t.ofs"), 0);
    // The BODY line stands behind a semicolon, so the name is still the zero SetUp put there.
    EXPECT_EQ(CarOffsets[0][PART_BODY].Names[0][0], 0);
    EXPECT_STREQ(CarOffsets[0][PART_HELMET].Names[0], "h");
    EXPECT_EQ(CarOffsets[0][PART_HELMET].Position[2], 7);
    EXPECT_EQ(CarOffsets[0][PART_BACKWINGS].DepthBias, 4);
    EXPECT_NE(Shown().find("Error in offset file 1 \"t.ofs\" \"nonsense\"\n"), std::string::npos);
}

TEST_F(OffsetsTest, AMissingFileLeavesThatModelAsItWas) {
    memset(CarOffsets, 0x22, sizeof CarOffsets);
    ReadCarOffsets();
    EXPECT_STREQ(CarOffsets[0][PART_BODY].Names[0], "owbody");
    for (u16 model = GENERATED_CAR_MODELS; model < CAR_MODELS; ++model)
        EXPECT_EQ(CarOffsets[model][PART_BODY].DepthBias, 0x22222222) << model;
    // Only a file that cannot be found gives -1, and the model's rows keep the fill.
    EXPECT_EQ(ReadCarOffsetFile(5, "missing.ofs"), -1);
    EXPECT_EQ(CarOffsets[5][PART_BODY].DepthBias, 0x22222222);
}

} // namespace
