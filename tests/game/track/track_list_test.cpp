// The track list and the file names built from its current entry.
#include <cstring>
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "tests/game/track/track_fixture.h"

namespace {

// Feeds small list texts to ReadTrackList and checks the TrackList entries, the reports and the
// names and paths derived from them. List writes the text to the place the reader looks in and
// reads it at once; after that, GameConfig.Track selects the entry that the path functions use.
// Tests that look at paths or forced names therefore load a list first and set the track number
// afterwards.
class TrackListTest : public TrackTest {
  protected:
    void List(const std::string &text) {
        // A failed ASSERT in here leaves only this helper; the calling test would carry on.
        ASSERT_EQ(system("mkdir -p z/OW"), 0);
        WriteFile("z/OW/demotrks.txt", text);
        ASSERT_TRUE(ReadTrackList());
    }
};

TEST_F(TrackListTest, EntriesFillFromTheirLines) {
    List("; the circuits\n"
         "REALNAME \"Before\"\n"
         "TRACK 3\n"
         "realname \"Long Ring\" and more \"text\"\n"
         "FILENAME \"ring\"\n"
         "DirName \"rings\\ring\\\"\n"
         "ICONCHAR \"A\"\n"
         "CHAMPIONSHIP 2\n"
         "WEEKEND 5\n"
         "TRACK 18\n"
         "FILENAME \"after\"\n"
         "UNKNOWN \"x\"\n"
         "TRACK 1\n"
         "ICONCHAR \"QC\"\n"
         "TRACK 0\n");
    // A name given before any TRACK line goes to entry 0.
    EXPECT_STREQ(TrackList[0].RealName, "Before");
    // Keywords match in either case, and only the first quoted text on the line is taken.
    EXPECT_STREQ(TrackList[3].RealName, "Long Ring");
    // The illegal number left entry 3 current.
    EXPECT_STREQ(TrackList[3].FileName, "after");
    EXPECT_STREQ(TrackList[3].DirName, "rings\\ring\\");
    EXPECT_EQ(TrackList[3].Icon, 0x0041);
    // Two characters are packed with the first in the low byte: 'Q' is 0x51 and 'C' is 0x43,
    // giving 0x4351. The single "A" above leaves the high byte zero.
    EXPECT_EQ(TrackList[1].Icon, 'Q' | 'C' << 8);
    EXPECT_EQ(TrackList[3].Championship, 2);
    EXPECT_EQ(TrackList[3].Weekend, 5);
    // Track 2 is reported because it is a gap below track 3. The unknown keyword draws no report.
    EXPECT_EQ(Shown(), "Error in track information file, illegal track number 18\n"
                       "Error in track information file. Track 2/4 not used\n");
}

TEST_F(TrackListTest, MissingListIsFatal) {
    EXPECT_FATAL(ReadTrackList(), 2, "Tracks\\.txt file does not exist \"z\\\\OW\\\\demotrks\\.txt\"");
}

// Over-long texts are refused whole: the field keeps its value.
TEST_F(TrackListTest, OverLongTextsAreRefused) {
    // One character more than the 255 that the real name below shows to be accepted.
    std::string longName(256, 'n');
    List("TRACK 4\n"
         "FILENAME \"elevenchars\"\n"
         "REALNAME \"" + std::string(255, 'r') + "\"\n"
         "FILENAME \"twelvechars!\"\n"
         "DIRNAME \"" + longName + "\"\n"
         "TRACK 0\nREALNAME \"a\"\nTRACK 1\nREALNAME \"b\"\nTRACK 2\nREALNAME \"c\"\nTRACK 3\nREALNAME \"d\"\n");
    // Eleven characters fit and the later twelve do not, so the first name stays.
    EXPECT_STREQ(TrackList[4].FileName, "elevenchars");
    EXPECT_EQ(strlen(TrackList[4].RealName), 255u);
    EXPECT_STREQ(TrackList[4].DirName, "");
    // One report for the file name and one for the directory. Tracks 0 to 3 are given names in the
    // list so that no report of unused tracks is mixed in.
    EXPECT_EQ(Shown(), "Error in track information file, text too long in track 4\n"
                       "Error in track information file, text too long in track 4\n");
}

TEST_F(TrackListTest, PathsComeFromTheCurrentEntry) {
    List("TRACK 5\nFILENAME \"ring\"\nDIRNAME \"ring\\\"\nREALNAME \"Ring\"\n");
    strcpy(GameCfg.TracksInstallPath, "d:\\tracks\\");
    GameConfig.Track = 5;
    EXPECT_STREQ(TrackDirectory(), "d:\\tracks\\ring\\");
    EXPECT_STREQ(TrackFileName(), "ring");
    char base[TRACK_PATH_BYTES];
    EXPECT_STREQ(TrackBasePath(base), "d:\\tracks\\ring\\\\ring");
    // Any settings value outside the list reads as an unused entry.
    for (i16 track : {(i16)18, (i16)40, (i16)-1, (i16)32767}) {
        GameConfig.Track = track;
        EXPECT_STREQ(TrackFileName(), "") << track;
        // An unused entry adds nothing, which leaves the install path alone.
        EXPECT_STREQ(TrackDirectory(), "d:\\tracks\\") << track;
        EXPECT_STREQ(TrackRealName(track), "");
        EXPECT_STREQ(TrackDirName(track), "");
    }
    EXPECT_STREQ(TrackRealName(5), "Ring");
}

TEST_F(TrackListTest, ForcedTrackNameTakesTheLastUsedMatchBelow17) {
    std::string text;
    const char *names[] = {"Alpha", "Ring", "Gamma", "ring"};
    for (int n = 0; n < 4; ++n)
        text += "TRACK " + std::to_string(n) + "\nREALNAME \"" + names[n] + "\"\n";
    text += "TRACK 17\nREALNAME \"Last\"\n";
    List(text);
    // Discards the reports about the unused tracks between 3 and 17, so the final check sees only
    // the forced names.
    Shown();
    struct {
        const char *forced;
        i16 track;
    } cases[] = {{"RING", 3}, {"alpha", 0}, {"Last", 9}, {"", 9}, {"Nowhere", 9}};
    GameConfig.Debug = 1;
    for (auto &c : cases) {
        // A start value that matches no named entry, so an unchanged 9 means the name was not
        // applied. "RING" fits entries 1 and 3 and the later one wins; "Last" exists only as entry
        // 17, which is not searched.
        GameConfig.Track = 9;
        strcpy(GameConfig.TrackName, c.forced);
        ApplyForcedTrackName();
        EXPECT_EQ(GameConfig.Track, c.track) << c.forced;
    }
    EXPECT_EQ(Shown(), "ForcedTrackName RING, 3. used\nForcedTrackName alpha, 0. used\n");
}

TEST_F(TrackListTest, QuotedTextAndUpperCase) {
    char out[8];
    struct {
        const char *line;
        i32 length;
        const char *text;
    } cases[] = {{"K \"abc\" tail", 3, "abc"}, {"K no quote", 0, ""}, {"K \"open", 4, "open"},
                 {"K \"\"", 0, ""},           {"K \"1234567\"", 7, "1234567"}, {"K \"12345678\"", -1, "keep"}};
    for (auto &c : cases) {
        // Shows whether the buffer was touched: a line without a quote empties it, while a text
        // too long leaves "keep" in place.
        strcpy(out, "keep");
        // The 8 bytes hold seven characters and a terminator, so seven are copied and eight return
        // -1. A missing closing quote is accepted and the rest of the line is taken.
        EXPECT_EQ(ExtractQuoted(c.line, out, sizeof out), c.length) << c.line;
        EXPECT_STREQ(out, c.text) << c.line;
    }
    // The brace comes directly after 'z' in ASCII, so it checks the upper end of the range that is
    // converted.
    char text[] = "abz AZ 09{";
    StrUpper(text);
    EXPECT_STREQ(text, "ABZ AZ 09{");
}

// The list lies under the Z install path when the configuration names one.
TEST_F(TrackListTest, ListUnderTheZInstallPath) {
    ASSERT_EQ(system("mkdir -p inst/z/OW"), 0);
    WriteFile("inst/z/OW/demotrks.txt", "TRACK 0\nREALNAME \"Here\"\nFILENAME \"here\"\n");
    // Has to be set before ReadTrackList, which builds the list's path from it; the helper List is
    // not used because it writes under z in the current directory.
    strcpy(GameCfg.ZInstallPath, "inst\\");
    EXPECT_STREQ(GetZInstallPath(), "inst\\");
    ASSERT_TRUE(ReadTrackList());
    EXPECT_STREQ(TrackList[0].RealName, "Here");
    PrintTrackEntry(&TrackList[0]);
    EXPECT_EQ(Shown(), "\"Here\" \"here\"\n");
}

} // namespace

