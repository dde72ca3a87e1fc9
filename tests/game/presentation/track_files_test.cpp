// The per-track files: help zones read and refused, best laps loaded, checked,
// recorded and saved safely, the section dump, and the developers' text field.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/presentation/messages.h"
#include "game/presentation/track_files.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/shell/text_fixture.h"

namespace {

// Feeds small hand-written files to the help, best lap and section dump routines and checks the
// globals they fill, the files they write and the text they print; the last test drives the text
// field with typed keys. Set-up reads the game texts and the track list first, because the help
// path comes from the texts, and then empties the best laps. Shown returns the text printed since
// its previous call, so calling it in set-up discards the start-up output, and the order of later
// calls matters.
class TrackFilesTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ChooseLanguage("ENGLISH");
        ReadGameText();
        // Help writes to this folder by a fixed name. If the text held another path, ReadHelp
        // would look elsewhere and the tests would check the wrong file.
        ASSERT_STREQ(GameText(TEXT_HELP_PATH), "z\\OW\\help\\");
        GameConfig.Track = 0;
        ReadTrackList();
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        Shown();
    }
    void TearDown() override {
        FreeGameText();
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        memset(CarSplitTimes, 0, sizeof CarSplitTimes);
        RaceTest::TearDown();
    }
    void Help(const std::string &text) { WriteFile("z/OW/help/circuit/.hlp", text); }
    // Builds a record that passes the checks. The checksum covers the first 72 bytes and so must
    // be computed last; clearing the record first gives the unused bytes of the name a fixed
    // value.
    static BestLapRecord Lap(u8 track) {
        BestLapRecord r{};
        r.Used = 1, r.Track = track, r.LapClocks = 9000;
        strcpy(r.Name, "ANN");
        r.Crc = Crc32(&r, 72);
        return r;
    }
    // A smaller byte count cuts the record short, which is how a truncated file is made.
    void WriteLap(const BestLapRecord &r, size_t bytes = sizeof(BestLapRecord)) {
        WriteFile("circuit/.lap", std::string((const char *)&r, bytes));
    }
};

TEST_F(TrackFilesTest, TheGeneratedHelpFileGivesAZoneAtEachBend) {
    EXPECT_EQ(ReadHelp(), 0);
    EXPECT_TRUE(HelpZonesOn);
    EXPECT_GT(HelpZones[0].StartSection, 0);
    // Forty characters is also the longest text ReadHelp accepts, so the generated file sits right
    // at the limit.
    EXPECT_EQ(strlen(HelpZones[0].Text), 40u);
    EXPECT_EQ(strchr(HelpZones[0].Text, '_'), nullptr);
    EXPECT_NE(HelpZones[1].StartSection, 0);
}

TEST_F(TrackFilesTest, HelpLinesAreTakenSkippedOrRefused) {
    const std::string forty(40, 'x'), fortyOne(41, 'x');
    struct Case {
        std::string file;
        i16 result;
        u16 zones;
    };
    std::string fifty, fiftyOne;
    for (int k = 1; k <= 50; ++k) fifty += std::to_string(k) + " Z\n";
    fiftyOne = fifty + "51 Z\n";
    // One line that is too long, or one zone too many, refuses the whole file and leaves no zones,
    // while an unusable line costs only itself. Section 65535 is taken and 65536 skipped, since a
    // start section is 16 bits wide.
    const Case cases[] = {
        {"5 " + forty + "\n", 0, 1},
        {"5 " + fortyOne + "\n", -1, 0},
        {fifty, 0, 50},
        {fiftyOne, -1, 0},
        // Lines without both fields, or whose first is not a section number,
        // are skipped: the zone list goes on after them.
        {"7\n\nabc TEXT\n0 ZERO\n-3 NEG\n65536 BIG\n99999999999 HUGE\n12 TWELVE\n", 0, 1},
        {"65535 LAST\n", 0, 1},
    };
    for (const Case &k : cases) {
        Help(k.file);
        EXPECT_EQ(ReadHelp(), k.result) << k.file.substr(0, 30);
        EXPECT_EQ(HelpZonesOn, k.result == 0);
        // A zero start section ends the list, which is why a line for section 0 cannot be a zone.
        // The HELP_ZONES bound stops the count when the list is full and has no zero in it.
        u16 zones = 0;
        while (zones < HELP_ZONES && HelpZones[zones].StartSection) ++zones;
        EXPECT_EQ(zones, k.zones) << k.file.substr(0, 30);
    }
    Help("3 TURN_LEFT_NOW\n");
    ASSERT_EQ(ReadHelp(), 0);
    EXPECT_STREQ(HelpZones[0].Text, "TURN LEFT NOW");
    FileDelete("z/OW/help/circuit/.hlp");
    // The read before this one switched the zones on, so this also shows that a missing file
    // switches them off again.
    EXPECT_EQ(ReadHelp(), -1);
    EXPECT_FALSE(HelpZonesOn);
}

TEST_F(TrackFilesTest, TheZoneIsTheLastStartingAtMostTenSectionsBack) {
    Help("10 A\n15 B\n40 C\n");
    ASSERT_EQ(ReadHelp(), 0);
    struct Case {
        i32 section;
        const char *text;
    };
    // Section 25 is exactly 10 past the start of B and still finds it, 26 finds nothing. At 15
    // both A and B are within reach, and the later start wins.
    for (Case k : {Case{9, nullptr}, Case{10, "A"}, Case{14, "A"}, Case{15, "B"}, Case{25, "B"},
                   Case{26, nullptr}, Case{50, "C"}, Case{51, nullptr}}) {
        const HelpZone *zone = FindHelpZone(k.section);
        EXPECT_EQ(std::string(zone ? zone->Text : "-"), std::string(k.text ? k.text : "-")) << k.section;
    }
}

TEST_F(TrackFilesTest, ABestLapFileIsCheckedBeforeItIsTaken) {
    // A missing file is not an error and prints nothing: the check for error C further down
    // requires that message to be the first text shown since set-up.
    LoadBestLaps();
    EXPECT_EQ(TrackBestLaps[0].Used, 0);  // no file
    WriteLap(Lap(0));
    LoadBestLaps();
    EXPECT_EQ(TrackBestLaps[0].Used, 1);
    EXPECT_STREQ(TrackBestLaps[0].Name, "ANN");
    // One byte short of the 76 in a record. The good record loaded just before must be cleared,
    // not kept.
    WriteLap(Lap(0), 75);
    LoadBestLaps();
    EXPECT_EQ(Shown().rfind("Best lap file error C\n", 0), 0u);
    EXPECT_EQ(TrackBestLaps[0].Used, 0);
    BestLapRecord changed = Lap(0);
    // Flips one bit without renewing the checksum, so length and track are right and only the
    // checksum gives the change away.
    changed.LapClocks ^= 1;
    WriteLap(changed);
    LoadBestLaps();
    EXPECT_EQ(Shown().rfind("Best lap file error A\n", 0), 0u);
    EXPECT_EQ(TrackBestLaps[0].Used, 0);
    // This record is whole and its checksum matches, yet it is dropped because it names track 3;
    // unlike the two errors, that happens without a message.
    WriteLap(Lap(3));  // another track's record
    LoadBestLaps();
    EXPECT_EQ(TrackBestLaps[0].Used, 0);
    EXPECT_EQ(Shown(), "");
}

TEST_F(TrackFilesTest, ARecordedLapHoldsItsSplitsAndSavesWholeOrNotAtAll) {
    MakeCars(2, 0);
    CarControl *c = CarTable[1];
    c->LastLapClocks = 7000;
    c->ModelNum = 2;
    GameConfig.Difficulty = 3;
    const u32 splits[4] = {100, 2000, 4000, 6000};
    memcpy(CarSplitTimes[1], splits, sizeof splits);
    GridStartMode = 1;
    RecordBestLap(0, 1);
    // A reference to the global record, so the checks further down see what later RecordBestLap
    // calls store.
    const BestLapRecord &r = TrackBestLaps[0];
    EXPECT_EQ(r.Used, 1);
    EXPECT_EQ(r.Model, 2);
    EXPECT_EQ(r.Difficulty, 3);
    EXPECT_EQ(r.LapClocks, 7000u);
    // Entry 0 holds the lap time and not the first split of 100; the entries after it are the
    // car's splits.
    EXPECT_EQ(r.Splits[0], 7000u);
    EXPECT_EQ(r.Splits[2], 4000u);
    EXPECT_EQ(r.Crc, Crc32(&r, 72));
    EXPECT_EQ(MessageSlots[1].Priority, 6);
    // In a race the splits are of the race clock: each plus the lap minus the clock.
    GridStartMode = 2;
    RaceClock = 50000;
    memset(MessageSlots, 0, sizeof MessageSlots);
    const u32 raceSplits[4] = {43000, 45000, 47000, 49000};
    memcpy(CarSplitTimes[1], raceSplits, sizeof raceSplits);
    RecordBestLap(0, 1);
    // The lap of 7000 ended at clock 50000, so it began at 43000 and the split at 45000 becomes
    // 2000. In the same way 49000 becomes 6000.
    EXPECT_EQ(r.Splits[1], 45000u + 7000u - 50000u);
    EXPECT_EQ(r.Splits[3], 6000u);
    // A car flagged in its second word records nothing.
    TrackBestLaps[0] = {};
    c->Flags2 |= 0x1;
    RecordBestLap(0, 1);
    EXPECT_EQ(TrackBestLaps[0].Used, 0);
    c->Flags2 = 0;
    // Records the lap again now that the flag is cleared, because the saving checks below need a
    // used record.
    RecordBestLap(0, 1);

    SaveBestLaps();
    EXPECT_EQ(ReadFile("circuit/.lap"), std::string((const char *)&r, 76));
    // A failed write keeps the old file and says so.
    const std::string before = ReadFile("circuit/.lap");
    // The record in memory must differ from the one on disk, or a file that was overwritten would
    // look the same as one that was kept.
    TrackBestLaps[0].LapClocks = 1;
    SetFileFault(1, false);
    SaveBestLaps();
    // The failure is switched off before the file is read back, so only the save runs under it.
    SetFileFault(0, false);
    EXPECT_EQ(ReadFile("circuit/.lap"), before);
    EXPECT_NE(Shown().find("Best lap file .\\circuit\\.lap not saved\n"), std::string::npos);
    // A base path whose folder lacks the track's directory.
    WriteFile("elsewhere/keep", "");
    strcpy(BasePath, "elsewhere\\");
    SaveBestLaps();
    EXPECT_NE(Shown().find("Best lap file elsewhere\\circuit\\.lap not saved\n"), std::string::npos);
}

TEST_F(TrackFilesTest, TheSectionDumpIsTheRowsAndNothingElse) {
    UseStraight(3);
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    EXPECT_EQ(SaveSectionData("dump"), 0);
    EXPECT_EQ(ReadFile("dump.sct").size(), 3u * 128u);
    // The dump is the raw bytes of the section table, 128 to a section, with no header, so any
    // change to the section's layout changes the file.
    EXPECT_EQ(ReadFile("dump.sct"), std::string((const char *)TrackSections, 3 * 128));
    EXPECT_NE(Shown().find("\nSaved dump.\n"), std::string::npos);
    EXPECT_EQ(SaveSectionData("no/such/folder/dump"), -1);
    EXPECT_NE(Shown().find("\nError can't open no/such/folder/dump file to record Section data\n"),
              std::string::npos);
}

TEST_F(TrackFilesTest, TheTextFieldTakesAllowedKeysWithinItsLimits) {
    char text[16] = "AB";
    EXPECT_EQ(EditTextKey(text, "ABC", 0xFFFF, 100, 4), 0);  // no key
    struct Case {
        u8 scan;
        u16 result;
        const char *after;
    };
    // 46 'c', 45 'x' (not allowed), 14 backspace, 28 enter.
    for (Case k : {Case{46, 0, "ABC"}, Case{45, 0, "ABC"}, Case{46, 0, "ABCC"}, Case{46, 0, "ABCC"},
                   Case{14, 0, "ABC"}, Case{28, 1, "ABC"}}) {
        HeadlessTypeKeys({k.scan});
        EXPECT_EQ(EditTextKey(text, "ABCabc", 0xFFFF, 100, 4), k.result) << (int)k.scan;
        EXPECT_STREQ(text, k.after) << (int)k.scan;
        while (KeyHit()) GetKey();
    }
    strcpy(text, "ABCDE");
    // Text already longer than the limit is refused with 0xFFFF, a result distinct from 0 for
    // carrying on and 1 for enter.
    EXPECT_EQ(EditTextKey(text, "A", 0xFFFF, 100, 4), 0xFFFF);
}

}  // namespace
