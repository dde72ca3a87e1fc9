// The championship, results and information records through their files.
#include <cstring>
#include <string>
#include <sys/stat.h>
#include "engine/core/crc32.h"
#include "game/shell/championship.h"
#include "game/shell/info_records.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using RecordsTest = ShellTest;

// The spare bytes take part in the sum but not in the file, so they have to count as 0 when
// saving. Otherwise the garbage set here would make the sum fail on loading.
TEST_F(RecordsTest, ChampionshipCheckSumRoundTrips) {
    ChampionshipRecord saved{};
    saved.Flags = 1;
    saved.CurrentRound = 5;
    saved.RaceResults[2][7] = 3;
    saved.TotalScores[0] = 16;
    saved.TrailingZeros[0] = 0xAB;  // garbage in the caller's spare bytes
    ASSERT_EQ(SaveChampionship(".\\", &saved), 0);
    ChampionshipRecord clean = saved;
    clean.TrailingZeros[0] = 0;
    // The sum starts after CheckSum's own 4 bytes and covers the 872 that follow, spare bytes
    // included.
    EXPECT_EQ(saved.CheckSum, Crc32((const u8 *)&clean + 4, 872));

    ChampionshipRecord loaded;
    memset(&loaded, 0, sizeof loaded);
    EXPECT_EQ(LoadChampionship(".\\", &loaded), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(clean));
    EXPECT_EQ(Shown(), "");
}

// A wrong sum gives -1 and puts CurrentRound back to 0, but the other fields keep what the file
// said: the second score is still 9.
TEST_F(RecordsTest, ATamperedChampionshipRestartsAtRoundZero) {
    WriteFile("champion.txt", "CheckSum=12345\nCurrentRound=6\nTotalScores=9,9\n");
    ChampionshipRecord r{};
    EXPECT_EQ(LoadChampionship(".\\", &r), -1);
    EXPECT_EQ(r.CurrentRound, 0);
    EXPECT_EQ(r.TotalScores[1], 9);
    EXPECT_EQ(Shown(), "Championship file has been tampered with. Reset Championship\n");
}

// Uses the largest unsigned values and the last entries of the arrays, where a signed reading or a
// row cut short would show. Times[31] is written under the name Time5, and its first entry is 0.
TEST_F(RecordsTest, ResultsRoundTripThroughTheirTextFile) {
    RaceResultsRecord saved{};
    saved.RaceFinishTime[0] = 0xFFFFFFFFu;
    saved.Times[31][74] = 123456;
    saved.FinalPositions[23] = 65535;
    ASSERT_EQ(SaveRaceResultsFile("", &saved), 0);
    RaceResultsRecord loaded{};
    EXPECT_EQ(LoadRaceResults("", &loaded), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(saved));
    EXPECT_NE(ReadFile("results.txt").find("Time5=0,"), std::string::npos);
}

TEST_F(RecordsTest, UserDataKeepsTheDefaultSessionNameWhenTheFileLacksIt) {
    UserDataRecord r;
    // Filling the record with 0x11 shows which fields a load touches. Without a file only the
    // session name is set, zeros up to its last byte, and Language stays 0x11.
    memset(&r, 0x11, sizeof r);
    EXPECT_EQ(LoadUserData(".\\", &r), -1);  // no file
    EXPECT_STREQ(r.SessionName, "VeskarnNet");
    EXPECT_EQ(r.SessionName[255], 0);
    EXPECT_EQ(r.Language, 0x11);

    WriteFile("UserData.txt", "Language=2\nJoy1=1,2\n");
    EXPECT_EQ(LoadUserData(".\\", &r), 0);
    EXPECT_STREQ(r.SessionName, "VeskarnNet");
    EXPECT_EQ(r.Language, 2);
    EXPECT_EQ(r.Joy1[1], 2);
    // The file gives two numbers for Joy1; the third is 0 and no longer 0x11, so a successful load
    // does not leave old values behind.
    EXPECT_EQ(r.Joy1[2], 0);

    // A name in the file replaces the default; the quotes are taken off and the blank inside is
    // kept.
    WriteFile("UserData.txt", "SessionName=\"Track day\"\n");
    EXPECT_EQ(LoadUserData(".\\", &r), 0);
    EXPECT_STREQ(r.SessionName, "Track day");
}

// The base path comes with a backslash at its end, and the files are looked for in info below it.
// The 1 in Language1 and UseKM1 is the index into Languages.
TEST_F(RecordsTest, InformationFilesAreReadUnderTheBasePath) {
    ASSERT_EQ(mkdir("base", 0755), 0);
    ASSERT_EQ(mkdir("base/info", 0755), 0);
    WriteFile("base/info/global.txt", "EngineTorque=250\nGridObject=\"GRID\"\n");
    WriteFile("base/info/language.txt", "Language1=\"DEUTSCH\"\nUseKM1=1\n");
    GlobalInfoRecord global{};
    LanguageInfoRecord languages{};
    EXPECT_EQ(LoadGlobalInfo("base\\", &global), 0);
    EXPECT_EQ(global.EngineTorque, 250);
    EXPECT_STREQ(global.GridObject, "GRID");
    EXPECT_EQ(LoadLanguageInfo("base\\", &languages), 0);
    EXPECT_STREQ(languages.Languages[1].Language, "DEUTSCH");
    EXPECT_EQ(languages.Languages[1].UseKM[0], 1);
    // The files exist only under base, so the same load from the current directory fails.
    EXPECT_EQ(LoadGlobalInfo(".\\", &global), -1);
}

} // namespace
