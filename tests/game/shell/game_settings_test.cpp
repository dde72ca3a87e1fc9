// The settings record: names, checked loads, saves that never lose the old file.
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/shell/championship.h"
#include "game/shell/checksummed_file.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

class GameSettingsTest : public ShellTest {
  protected:
    // A record with something in every kind of field.
    static GameConfigRecord Sample(i32 salt) {
        GameConfigRecord r;
        memset(&r, 0, sizeof r);
        r.Flags = 0x140u + (u32)salt;
        r.ScreenWidth = 640;
        r.ScreenHeight = 480;
        r.Positions[31] = (i16)-salt;
        strcpy(r.RiderNamesX, "Rider \"X\"");
        strcpy(r.TrackName, "Somewhere");
        r.RandomSeed = 0xDEADBEEFu;
        r.SaveScreenSequenceInterval = -3;
        r.RFlagSpinOffRoad = 1;
        return r;
    }
    static std::string StoredBytes(const GameConfigRecord &r) {
        return std::string((const char *)&r, 2242);
    }
};

TEST_F(GameSettingsTest, NamesTheDefaultFileOrTheOneSet) {
    char name[SHELL_NAME_BYTES];
    EXPECT_EQ(MakeGameConfigName("data\\", name), 0);
    EXPECT_STREQ(name, "data\\OWgame.cfg");
    SetGameConfigName("magdemo.cfg");
    EXPECT_EQ(MakeGameConfigName(".\\", name), 0);
    EXPECT_STREQ(name, ".\\magdemo.cfg");
    SetGameConfigName(nullptr);
    EXPECT_EQ(MakeGameConfigName("", name), 0);
    EXPECT_STREQ(name, "OWgame.cfg");
}

TEST_F(GameSettingsTest, SaveThenLoadIsByteForByteAndTheCheckSumIgnoresTrailingGarbage) {
    SetGameConfigName("magdemo.cfg");
    GameConfigRecord saved = Sample(1);
    saved.TrailingZeros[0] = 0xEE;
    saved.TrailingZeros[1] = 0xFF;
    ASSERT_EQ(SaveGameConfig(".\\", &saved), 0);
    EXPECT_FALSE(Exists("magdemo.cfg"));
    EXPECT_FALSE(Exists("magdemo.jfg.tmp"));
    std::string file = ReadFile("magdemo.jfg");
    ASSERT_EQ(file.size(), 2246u);

    GameConfigRecord clean = saved;
    clean.TrailingZeros[0] = clean.TrailingZeros[1] = 0;
    EXPECT_EQ(saved.CheckSum, Crc32((const u8 *)&clean + 4, 2240));
    EXPECT_EQ(file, Checksummed(StoredBytes(clean)));

    GameConfigRecord loaded;
    memset(&loaded, 0x77, sizeof loaded);
    EXPECT_EQ(LoadGameConfig(".\\", &loaded), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(clean));
    EXPECT_EQ(Shown(), "");
}

TEST_F(GameSettingsTest, OriginalJfgIsUsedOnlyWhenNeitherSettingsNameExists) {
    SetGameConfigName("original.cfg");
    GameConfigRecord original = Sample(2);
    ASSERT_EQ(SaveGameConfig(".\\", &original), 0);
    SetGameConfigName("magdemo.cfg");

    GameConfigRecord loaded{};
    EXPECT_EQ(LoadGameConfig(".\\", &loaded), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(original));

    GameConfigRecord magdemo = Sample(3);
    ASSERT_EQ(SaveGameConfig(".\\", &magdemo), 0);
    EXPECT_EQ(LoadGameConfig(".\\", &loaded), 0);
    EXPECT_EQ(BytesOf(loaded), BytesOf(magdemo));

    // A ".cfg" on disc means the ".jfg" is the file wanted, even when it is gone.
    ASSERT_EQ(unlink("magdemo.jfg"), 0);
    WriteFile("magdemo.cfg", "anything");
    EXPECT_EQ(LoadGameConfig(".\\", &loaded), -1);
    EXPECT_EQ(BytesOf(loaded), BytesOf(magdemo));
    EXPECT_TRUE(ConsoleHas("Settings file .\\magdemo.jfg not found.\n"));
}

TEST_F(GameSettingsTest, AReloadOverAValidRecordKeepsItWhenTheFileIsDamaged) {
    GameConfigRecord live = Sample(4);
    ASSERT_EQ(SaveGameConfig(".\\", &live), 0);
    std::string file = ReadFile("OWgame.jfg");
    file[0] ^= 1;  // the file's own CRC
    WriteFile("OWgame.jfg", file);
    GameConfigRecord kept = live;
    EXPECT_EQ(LoadGameConfig(".\\", &kept), -1);
    EXPECT_EQ(BytesOf(kept), BytesOf(live));
    EXPECT_EQ(Shown(), "Settings file .\\OWgame.jfg is damaged.\n");
}

// A track number the list lacks would name no track files: it is reported
// with the file and the first listed track taken, the record's CheckSum still
// valid.
TEST_F(GameSettingsTest, ATrackTheListLacksIsReportedAndReplaced) {
    struct ListKept {
        TrackListEntry entries[TRACK_LIST_ENTRIES];
        ListKept() { memcpy(entries, TrackList, sizeof entries); }
        ~ListKept() { memcpy(TrackList, entries, sizeof entries); }
    } kept;
    memset(TrackList, 0, sizeof TrackList);
    for (i32 t : {2, 3}) {
        TrackList[t].Flags = TRACK_ENTRY_USED;
        strcpy(TrackList[t].FileName, "circuit");
    }
    TrackList[5].Flags = TRACK_ENTRY_USED;  // named, but without files
    SetGameConfigName("magdemo.cfg");
    struct Case {
        i16 stored, kept;
    } cases[] = {{3, 3}, {2, 2}, {17, 2}, {-1, 2}, {99, 2}, {5, 2}, {0, 2}};
    for (const Case &c : cases) {
        GameConfigRecord r = Sample(7);
        r.Track = c.stored;
        r.CheckSum = GameConfigCrc(&r);
        KeepListedTrack(".\\", &r);
        EXPECT_EQ(r.Track, c.kept) << c.stored;
        EXPECT_EQ(r.CheckSum, GameConfigCrc(&r)) << c.stored;
        const std::string report = c.stored == c.kept ? ""
                                   : "Settings file .\\magdemo.jfg names track " + std::to_string(c.stored) +
                                         ", which the track list lacks: track 2 races\n";
        EXPECT_EQ(Shown(), report);
    }
    // A list that holds no track (empty, damaged, entries without files) ends
    // the program with a report naming the list's file.
    memset(TrackList, 0, sizeof TrackList);
    TrackList[5].Flags = TRACK_ENTRY_USED;
    GameConfigRecord r = Sample(7);
    r.Track = 5;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            HeadlessSetEcho(true);
            HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
            KeepListedTrack(".\\", &r);
        },
        ::testing::ExitedWithCode(EC_FILES), "Track list \".*z.OW.demotrks.txt\" lists no track");
}

TEST_F(GameSettingsTest, ANameThatDoesNotFitFailsTheLoadAndTheSave) {
    std::string directory(250, 'd');
    directory += "\\";
    GameConfigRecord r = Sample(5);
    EXPECT_EQ(SaveGameConfig(directory.c_str(), &r), -1);
    EXPECT_EQ(LoadGameConfig(directory.c_str(), &r), -1);
    SetGameConfigName(std::string(300, 'n').c_str());
    EXPECT_EQ(SaveGameConfig(".\\", &r), -1);
}

// Without a valid record the program stops with code 2, after a line that
// says whether the file was missing or damaged.
TEST_F(GameSettingsTest, MissingOrDamagedSettingsAtStartUpAreFatal) {
    Console = 0;
    ErrorLogOn();
    GameConfigRecord good = Sample(6);
    ASSERT_EQ(SaveGameConfig(".\\", &good), 0);
    const std::string saved = ReadFile("OWgame.jfg");
    std::string changedByte = StoredBytes(good);
    changedByte[100] ^= 0x10;
    std::string wrongCrc = saved;
    wrongCrc[3] ^= 0x40;
    struct Case {
        std::string file;  // empty: no settings file at all
        const char *line;
    };
    const Case cases[] = {
        {"", "Settings file .\\original.jfg not found.\n"},
        {Checksummed(changedByte), "Settings file .\\OWgame.jfg is damaged.\n"},
        {wrongCrc, "Settings file .\\OWgame.jfg is damaged.\n"},
    };
    for (const Case &c : cases) {
        unlink("OWgame.jfg");
        unlink("error.log");
        if (!c.file.empty()) WriteFile("OWgame.jfg", c.file);
        // Forked here rather than as a death test, so the log is left in this
        // test's directory.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GameConfigRecord fresh{};
            LoadGameConfig(".\\", &fresh);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        std::string log = ReadFile("error.log");
        size_t line = log.find(c.line);
        size_t fatal = log.find("Config file has been tampered with.\n");
        EXPECT_NE(line, std::string::npos) << log;
        EXPECT_NE(fatal, std::string::npos) << log;
        EXPECT_LT(line, fatal) << log;
    }
}

// The saves under a fault at each of their operations in turn: the file is the
// old one or the new one and loads, no temporary is left, and -1 comes back
// exactly when the old file stays.
class SaveSweepTest : public GameSettingsTest {
  protected:
    template <typename Save, typename Load>
    void Sweep(const char *file, Save save, Load load, const std::string &oldBytes,
               const std::string &newBytes) {
        ASSERT_NE(oldBytes, newBytes);
        MinorCount = -1;  // every failed save is reported; never stop to ask
        u32 n = 1;
        for (;; ++n) {
            WriteFile(file, oldBytes);
            SetFileFault(n, false);
            i16 result = save();
            bool struck = FileFaultOperations() >= n;
            SetFileFault(0, false);
            std::string disk = ReadFile(file);
            EXPECT_TRUE(disk == oldBytes || disk == newBytes) << "fault " << n;
            EXPECT_EQ(result == -1, disk == oldBytes) << "fault " << n;
            EXPECT_EQ(result == -1, struck) << "fault " << n;
            EXPECT_FALSE(Exists(std::string(file) + ".tmp")) << "fault " << n;
            EXPECT_EQ(load(), 0) << "fault " << n;
            if (!struck) break;
        }
        EXPECT_GE(n, 5u);  // writes, flush, close and rename all had their turn
    }
};

TEST_F(SaveSweepTest, SettingsSaveFailingAtEachOperation) {
    GameConfigRecord oldRecord = Sample(7), newRecord = Sample(8);
    newRecord.CheckSum = GameConfigCrc(&newRecord);
    ASSERT_EQ(SaveGameConfig(".\\", &oldRecord), 0);
    std::string oldBytes = ReadFile("OWgame.jfg");
    Sweep(
        "OWgame.jfg", [&] { return SaveGameConfig(".\\", &newRecord); },
        [&] {
            GameConfigRecord r = oldRecord;
            return LoadGameConfig(".\\", &r);
        },
        oldBytes, Checksummed(StoredBytes(newRecord)));
}

TEST_F(SaveSweepTest, TextSaveFailingAtEachOperation) {
    ChampionshipRecord oldRecord{}, newRecord{};
    oldRecord.CurrentRound = 3;
    newRecord.CurrentRound = 4;
    newRecord.RaceResults[15][23] = -7;
    ASSERT_EQ(SaveChampionship(".\\", &newRecord), 0);
    std::string newBytes = ReadFile("champion.txt");
    ASSERT_EQ(SaveChampionship(".\\", &oldRecord), 0);
    std::string oldBytes = ReadFile("champion.txt");
    Sweep(
        "champion.txt", [&] { return SaveChampionship(".\\", &newRecord); },
        [&] {
            ChampionshipRecord r{};
            return LoadChampionship(".\\", &r);
        },
        oldBytes, newBytes);
}

// A process that dies at any write, flush, close or rename of a save leaves
// the old file or the new one.
TEST_F(SaveSweepTest, ACrashAtEachOperationLeavesTheOldOrTheNewFile) {
    GameConfigRecord oldRecord = Sample(9), newRecord = Sample(10);
    newRecord.CheckSum = GameConfigCrc(&newRecord);
    ASSERT_EQ(SaveGameConfig(".\\", &oldRecord), 0);
    const std::string oldBytes = ReadFile("OWgame.jfg");
    const std::string newBytes = Checksummed(StoredBytes(newRecord));
    for (u32 n = 1; n <= 6; ++n) {
        WriteFile("OWgame.jfg", oldBytes);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetFileFault(n, true);
            _exit(SaveGameConfig(".\\", &newRecord) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), n <= 5 ? FILE_FAULT_EXIT_CODE : 0) << "crash " << n;
        std::string disk = ReadFile("OWgame.jfg");
        EXPECT_TRUE(disk == oldBytes || disk == newBytes) << "crash " << n;
        EXPECT_EQ(disk == newBytes, n > 5) << "crash " << n;
        GameConfigRecord r = oldRecord;
        EXPECT_EQ(LoadGameConfig(".\\", &r), 0) << "crash " << n;
    }
}

// A save that cannot even make its temporary (no such directory) is a failed
// save with its report, not the end of the program.
TEST_F(SaveSweepTest, ASaveWhoseTemporaryCannotBeMadeFails) {
    GameConfigRecord r = Sample(12);
    EXPECT_EQ(SaveGameConfig("absent\\", &r), -1);
    RaceResultsRecord results{};
    EXPECT_EQ(SaveRaceResultsFile("absent\\", &results), -1);
    EXPECT_EQ(SaveChecksummedFile("absent\\x.bin", "abc", 3), -1);
    // No file was there: none is said to be kept.
    EXPECT_EQ(Shown(), "Can't save file absent\\OWgame.jfg.\n"
                       "Can't save file absent\\results.txt.\n"
                       "Can't save file absent\\x.bin.\n");

    // Nor when every handle is taken: the temporary made before that was found
    // goes, and a file that was there is kept and said to be.
    WriteFile("x.dat", "x");
    std::vector<u16> handles;
    for (u16 n = 0; n < MAXFILES; ++n) handles.push_back(FileOpen("x.dat", "rb"));
    EXPECT_EQ(SaveGameConfig(".\\", &r), -1);
    EXPECT_EQ(SaveChecksummedFile("x.dat", "abc", 3), -1);
    for (u16 h : handles) FileClose(h);
    EXPECT_FALSE(Exists("OWgame.jfg"));
    EXPECT_FALSE(Exists("OWgame.jfg.tmp"));
    EXPECT_EQ(ReadFile("x.dat"), "x");
    EXPECT_EQ(Shown(), "Can't save file .\\OWgame.jfg.\n"
                       "Can't save file x.dat. The old file is kept.\n");
}

TEST_F(SaveSweepTest, ADirectoryInPlaceOfTheFileFailsTheSave) {
    ASSERT_EQ(mkdir("OWgame.jfg", 0755), 0);
    GameConfigRecord r = Sample(11);
    EXPECT_EQ(SaveGameConfig(".\\", &r), -1);
    EXPECT_FALSE(Exists("OWgame.jfg.tmp"));
    ASSERT_EQ(mkdir("results.txt", 0755), 0);
    RaceResultsRecord results{};
    EXPECT_EQ(SaveRaceResultsFile(".\\", &results), -1);
    EXPECT_FALSE(Exists("results.txt.tmp"));
}

} // namespace
