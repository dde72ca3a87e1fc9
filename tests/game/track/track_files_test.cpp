// The ".inf" and ".sct" readers and saver, and the track information loader.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "game/shell/game_settings.h"
#include "game/shell/structure_file.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_sound.h"
#include "tests/game/track/track_fixture.h"

namespace {

using TrackFilesTest = TrackTest;

// Each test writes a small file into a fresh directory, runs one of the track readers on it and
// checks the globals the reader fills, its return value and the console text. The section reader
// takes its row count from CurrentTrackInfo.NumSections, so tests set that count before they call
// it, and SectionsMakeALap and SaveTrackSections then work on the block it loaded. The track
// information tests go the other way round: they write a record with WriteTextStructure, then load
// it back through the path built from the current list entry.
std::string InfoOf(u32 sections) {
    TrackInfo info{};
    info.NumSections = sections;
    // Starts at byte 4 so the count set above survives; the rest gets a pattern that wraps at 256,
    // for example byte 52 becomes 260 - 256 = 4.
    for (u32 k = 4; k < 64; ++k) ((u8 *)&info)[k] = (u8)(k * 5);
    return BytesString(&info, sizeof info);
}

std::string Rows(u32 n) {
    std::string bytes(n * sizeof(TrackSection), 0);
    // 13 is odd, so the pattern repeats only after 256 bytes, which is two rows of 128.
    // Neighbouring rows therefore differ in every byte, and a row read from the wrong place shows
    // up.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = (char)(k * 13 + 1);
    return bytes;
}

TEST_F(TrackFilesTest, InfoFileOfTheRightSizeAndCount) {
    WriteFile("t.inf", InfoOf(300));
    // A count different from the file's, so the 300 checked below can only come from the read.
    CurrentTrackInfo.NumSections = 5;
    EXPECT_EQ(ReadTrkInfo("t.inf"), 0);
    EXPECT_EQ(BytesString(&CurrentTrackInfo, 64), InfoOf(300));
    EXPECT_EQ(Shown(), "");

    EXPECT_EQ(ReadTrkInfo("none.inf"), -1);
    EXPECT_EQ(Shown(), "Cant find Info file none.inf\n");
    // An empty file is reported just like a missing one, and neither failure disturbs the record
    // of 300 sections read before.
    WriteFile("empty.inf", "");
    EXPECT_EQ(ReadTrkInfo("empty.inf"), -1);
    EXPECT_EQ(Shown(), "Cant find Info file empty.inf\n");
    EXPECT_EQ(NumSections(), 300);
}

// Sizes other than 64 and counts outside 2..1000 end the program; with the
// reports dropped the reader fails and the previous record stays.
TEST_F(TrackFilesTest, WrongSizesAndCountsAreRefused) {
    struct {
        std::string bytes, regex;
    } cases[] = {
        {InfoOf(300).substr(0, 63), "Error in Info file t.inf \\[ 63\\(64\\) bytes \\]\\."},
        {InfoOf(300) + "x", "Error in Info file t.inf \\[ 65\\(64\\) bytes \\]\\."},
        {InfoOf(0), "Error in Info file t.inf \\[ 0 sections, 2\\.\\.1000 allowed \\]\\."},
        {InfoOf(1), "Error in Info file t.inf \\[ 1 sections, 2\\.\\.1000 allowed \\]\\."},
        {InfoOf(1001), "Error in Info file t.inf \\[ 1001 sections, 2\\.\\.1000 allowed \\]\\."},
    };
    for (auto &c : cases) {
        WriteFile("t.inf", c.bytes);
        // The death test runs the statement in a child process, so the exit and whatever the
        // reader changed there do not reach this process.
        EXPECT_FATAL(ReadTrkInfo("t.inf"), 2, c.regex);
        Warnings = -1;
        // A marker the refused file must not replace; none of the cases carries a count of 7.
        CurrentTrackInfo.NumSections = 7;
        EXPECT_EQ(ReadTrkInfo("t.inf"), -1);
        EXPECT_EQ(NumSections(), 7);
        // Reports must end the program again before the next case, or its EXPECT_FATAL would see
        // no exit.
        Warnings = 2;
    }
    // The two ends of the allowed range, 2 and 1000, are themselves accepted.
    WriteFile("t.inf", InfoOf(2));
    EXPECT_EQ(ReadTrkInfo("t.inf"), 0);
    WriteFile("t.inf", InfoOf(1000));
    EXPECT_EQ(ReadTrkInfo("t.inf"), 0);
}

TEST_F(TrackFilesTest, SectionFileExactShortAndLong) {
    CurrentTrackInfo.NumSections = 4;
    WriteFile("t.sct", Rows(4));
    EXPECT_EQ(ReadSections("t.sct"), 1);
    EXPECT_EQ(BytesString(TrackSections, 4 * 128), Rows(4));
    EXPECT_EQ(Shown(), "");

    // The missing row is zero, not whatever the block held.
    WriteFile("t.sct", Rows(3));
    // Three rows where four are expected still count as a successful load: the result is 1 and
    // only a message tells of the shortfall.
    EXPECT_EQ(ReadSections("t.sct"), 1);
    EXPECT_EQ(Shown(), "Track not same length as Trackpoints!\n");
    EXPECT_EQ(BytesString(TrackSections, 3 * 128), Rows(3));
    EXPECT_EQ(BytesString(&TrackSections[3], 128), std::string(128, 0));

    // One byte over, 513 against 4 * 128 = 512, is enough for the file to be refused.
    WriteFile("t.sct", Rows(4) + "x");
    EXPECT_FATAL(ReadSections("t.sct"), 2, "Error : Trackline file too big\\.  ");
    EXPECT_FATAL(ReadSections("none.sct"), 2, "Error : Can't find sections file\\. ");
    Warnings = -1;
    EXPECT_EQ(ReadSections("t.sct"), -1);
    EXPECT_EQ(ReadSections("none.sct"), -1);
}

// Rows of centre points a section's length apart round a ring of the given
// sections (a chord of about 1279), from its point at the turn (radians); as
// many as the ring has close the lap.
std::vector<TrackSection> Arc(u32 rows, double ringSections, double turn = 0) {
    std::vector<TrackSection> arc(rows);
    // The circumference is 1280 times the section count, so neighbouring points lie 1280 apart
    // along the curve and slightly less in a straight line.
    const double pi = 3.141592653589793, radius = 1280.0 * ringSections / (2 * pi);
    for (u32 i = 0; i < rows; ++i) {
        // With 40 rows on a ring of 40 the last row stands at 351 degrees, 9 short of the first,
        // so the closing gap equals all the others. With ringSections at 39 the last row lands on
        // the first.
        const double a = turn + 2 * pi * i / ringSections;
        arc[i].CentrePoint.X = (i32)std::lround(radius * std::cos(a));
        arc[i].CentrePoint.Z = (i32)std::lround(radius * std::sin(a));
    }
    return arc;
}

// A closed ring of 40, then each way the lap can be broken; the last four
// break only the pair from the last row back to the first.
TEST_F(TrackFilesTest, SectionsMakeALapOnlyWhenEachFollowsTheLastBySectionLength) {
    constexpr u32 N = 40;
    const std::vector<TrackSection> ring = Arc(N, N);
    struct Case {
        const char *what;
        // Edits a copy of the good ring. The climb is still a lap because height does not count
        // towards the distance. Halving X and Z gives sides of about 639, just under the 640
        // limit. INT32_MIN in Z makes the difference to the neighbouring row, whose Z is about
        // 2518, too large for 32 bits, and that must still read as a break.
        std::function<void(std::vector<TrackSection> &)> change;
        bool lap;
    } cases[] = {
        {"ring", [](auto &) {}, true},
        {"a climb between sections", [](auto &r) { r[7].CentrePoint.Y = 900000; }, true},
        {"sections half as long", [](auto &r) { for (auto &s : r) s.CentrePoint.X /= 2, s.CentrePoint.Z /= 2; }, false},
        {"rows left zero", [](auto &r) { for (u32 i = 30; i < N; ++i) r[i] = TrackSection{}; }, false},
        {"one row moved", [](auto &r) { r[12].CentrePoint.X += 1 << 20; }, false},
        {"a row at the far end of the range", [](auto &r) { r[3].CentrePoint.Z = INT32_MIN; }, false},
        {"the lap left open", [](auto &r) { r.back().CentrePoint.X += 4000; }, false},
        {"a row repeated", [](auto &r) { r[20] = r[19]; }, false},
        {"an open arc of a ring twice as long", [](auto &r) { r = Arc(N, 2 * N); }, false},
        {"an arc three sections short of its ring", [](auto &r) { r = Arc(N, N + 3); }, false},
        {"the first row again at the end", [](auto &r) { r = Arc(N, N - 1); }, false},
        // About 3000 back to the first row, under 2560 along each axis.
        {"a gap across both axes", [](auto &r) { r = Arc(N, N + 1.35, 3.141592653589793 / 4); }, false},
    };
    for (const Case &c : cases) {
        std::vector<TrackSection> rows = ring;
        c.change(rows);
        CurrentTrackInfo.NumSections = N;
        // The rows go through a file because SectionsMakeALap judges the loaded block and takes no
        // rows of its own.
        WriteFile("t.sct", BytesString(rows.data(), rows.size() * sizeof(TrackSection)));
        ASSERT_EQ(ReadSections("t.sct"), 1);
        EXPECT_EQ(SectionsMakeALap(), c.lap) << c.what;
    }
    // Sides of twice and half a section's length, exactly, still follow on;
    // a unit more or less does not.
    struct Box {
        i32 x, z;
        bool lap;
    } boxes[] = {{640, 2560, true}, {639, 2560, false}, {640, 2561, false}};
    for (const Box &b : boxes) {
        std::vector<TrackSection> rows(4);
        // Lays the four rows out as a rectangle, (0,0), (0,z), (x,z), (x,0), so the sides are z,
        // x, z and back to the start x. With 640 and 2560 both limits are met exactly in one lap.
        rows[1].CentrePoint.Z = rows[2].CentrePoint.Z = b.z;
        rows[2].CentrePoint.X = rows[3].CentrePoint.X = b.x;
        CurrentTrackInfo.NumSections = 4;
        WriteFile("t.sct", BytesString(rows.data(), 4 * sizeof(TrackSection)));
        ASSERT_EQ(ReadSections("t.sct"), 1);
        EXPECT_EQ(SectionsMakeALap(), b.lap) << b.x << " " << b.z;
    }
    ReleaseTrackSections();
    // The count is still 4 here; without a loaded block the answer is no.
    EXPECT_FALSE(SectionsMakeALap());
}

TEST_F(TrackFilesTest, SavedSectionsAreTheBlockByteForByte) {
    // SetUp cleared GameConfig, so track 0 is current and this entry's directory and file name
    // lead to loop/loop.sct.
    strcpy(TrackList[0].FileName, "loop");
    strcpy(TrackList[0].DirName, "loop\\");
    TrackList[0].Flags = TRACK_ENTRY_USED;
    ASSERT_EQ(system("mkdir loop"), 0);
    CurrentTrackInfo.NumSections = 5;
    WriteFile("in.sct", Rows(5));
    ASSERT_EQ(ReadSections("in.sct"), 1);
    EXPECT_EQ(SaveTrackSections(), 0);
    EXPECT_EQ(ReadFile("loop/loop.sct"), Rows(5));
    ReleaseTrackSections();
    EXPECT_EQ(SaveTrackSections(), -1);  // nothing loaded
    // The refused save must not have emptied or shortened the file written before.
    EXPECT_EQ(ReadFile("loop/loop.sct"), Rows(5));
}

class TrackInformationTest : public TrackTest {
  protected:
    void SetUp() override {
        // Has to run first: it clears TrackList and GameConfig, which the lines below fill in.
        TrackTest::SetUp();
        strcpy(TrackList[2].DirName, "ring\\");
        TrackList[2].Flags = TRACK_ENTRY_USED;
        GameConfig.Track = 2;
        ASSERT_EQ(system("mkdir -p info/ring"), 0);
    }
    TrackInformation Sample() {
        TrackInformation t{};
        t.LapLengthInMetres = 4321;
        t.PitStart = 12;
        t.TrackSoundVolumes[0] = 90;
        strcpy(t.StartLightName, "lights");
        t.Reversed = 1;
        // Taken last, over the fields set above; a test that changes a field afterwards has to
        // take it again for the load to succeed.
        t.CheckSum = TrackInformationCrc(&t);
        return t;
    }
};

TEST_F(TrackInformationTest, ReadsTheBinaryTwinAndHandsOnTheSoundLevels) {
    char path[TRACK_PATH_BYTES];
    TrackInformationFileName(path);
    // The directory name already ends in a backslash and the path adds its own, hence the double
    // one.
    EXPECT_STREQ(path, ".\\info\\ring\\\\info.cfg");
    TrackInformation t = Sample();
    ASSERT_EQ(WriteTextStructure(TrackInformationFields, &t, path), 0);
    // Writing info.cfg also leaves info.jfg beside it, and that is the one the loader opens.
    EXPECT_TRUE(Exists("info/ring/info.jfg"));
    EXPECT_EQ(LoadTrackInformation(), 0);
    EXPECT_EQ(BytesString(&CurrentTrackInformation, sizeof t), BytesString(&t, sizeof t));
    EXPECT_EQ(TrackSoundLevels[0], 90);
    // The sample leaves volume 1 at zero, which comes out as the level 127, while the 90 is passed
    // on unchanged.
    EXPECT_EQ(TrackSoundLevels[1], 127);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TrackInformationTest, WrongCheckSumKeepsTheFields) {
    char path[TRACK_PATH_BYTES];
    TrackInformationFileName(path);
    TrackInformation t = Sample();
    // One flipped bit makes the load return -1, yet the fields read from the file stay in the
    // record.
    t.CheckSum ^= 1;
    ASSERT_EQ(WriteTextStructure(TrackInformationFields, &t, path), 0);
    EXPECT_EQ(LoadTrackInformation(), -1);
    EXPECT_EQ(Shown(), std::string("CRC error ") + path + "\n");
    EXPECT_EQ(CurrentTrackInformation.LapLengthInMetres, 4321);
    EXPECT_STREQ(CurrentTrackInformation.StartLightName, "lights");
}

TEST_F(TrackInformationTest, MissingFileLeavesEveryFieldZero) {
    // Filled with other values first, so the zeros and the 127s below must be the loader's doing.
    memset(&CurrentTrackInformation, 0x55, sizeof CurrentTrackInformation);
    for (i16 &level : TrackSoundLevels) level = 3;
    char path[TRACK_PATH_BYTES];
    TrackInformationFileName(path);
    EXPECT_EQ(LoadTrackInformation(), -1);
    // A missing file gives two reports: the first names the .jfg that was looked for, the second
    // the .cfg path.
    EXPECT_EQ(Shown(), "ReadTextStructure() Encrypted File not found \".\\info\\ring\\\\info.jfg\"\n"
                       "CRC error .\\info\\ring\\\\info.cfg\n");
    EXPECT_EQ(BytesString(&CurrentTrackInformation, sizeof CurrentTrackInformation),
              std::string(sizeof CurrentTrackInformation, 0));
    for (i16 level : TrackSoundLevels) EXPECT_EQ(level, 127);
}

// Names filled to the last byte are cut to texts; the record's CRC is judged
// on what the file held.
TEST_F(TrackInformationTest, UnterminatedNamesAreCut) {
    char path[TRACK_PATH_BYTES];
    TrackInformationFileName(path);
    TrackInformation t = Sample();
    // Fills the array to its end with no terminator. The loader gives up the last character for
    // one, which leaves 255.
    memset(t.StartLightName, 'L', sizeof t.StartLightName);
    memset(t.AnimatingFlagBaseName, 'F', sizeof t.AnimatingFlagBaseName);
    t.CheckSum = TrackInformationCrc(&t);
    ASSERT_EQ(WriteTextStructure(TrackInformationFields, &t, path), 0);
    EXPECT_EQ(LoadTrackInformation(), 0);
    EXPECT_EQ(strlen(CurrentTrackInformation.StartLightName), 255u);
    EXPECT_EQ(strlen(CurrentTrackInformation.AnimatingFlagBaseName), 255u);
    EXPECT_EQ(CurrentTrackInformation.PitStart, 12);
}

} // namespace
