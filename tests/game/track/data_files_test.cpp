// The per-track files beside the sections, the sound map and the speed helpers.
#include <cstring>
#include "engine/core/config.h"
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "game/shell/game_settings.h"
#include "game/shell/units.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "game/track/time_format.h"
#include "platform/host/headless/headless.h"
#include "tests/game/track/track_fixture.h"

namespace {

// A track "ring" of n sections in the directory "ring\".
class DataFilesTest : public TrackTest {
  protected:
    // Fills list entry 0 by hand, so no track list file is needed. Speeds repeat every five
    // sections, from 1609 to 8045, which still fits an i16. The -p lets a test call Ring twice. A
    // failed ASSERT here only returns from Ring, and the calling test goes on.
    void Ring(u32 n) {
        strcpy(TrackList[0].DirName, "ring\\");
        strcpy(TrackList[0].FileName, "ring");
        TrackList[0].Flags = TRACK_ENTRY_USED;
        ASSERT_EQ(system("mkdir -p ring"), 0);
        UseSections(n);
        // 1609 units are exactly 36 mph.
        for (u32 i = 0; i < n; ++i) TrackSections[i].TargetSpeed = (i16)(1609 * (i % 5 + 1));
    }
};

TEST_F(DataFilesTest, SpeedFileRoundTripAndNeverOverwrites) {
    Ring(3);
    TrackSections[2].TargetSpeed = 0;
    EXPECT_EQ(SaveSpeedFile(6512), 0);
    // 6512 hundredths are 65.12 seconds, written as 1:05.12. After the comment line comes one line
    // per section: three digits of mph, then a bar that grows with the speed and is empty at 0.
    EXPECT_EQ(ReadFile("ring/cars.spd"), "; Lap Time 1:05.12\n"
                                         "036 ;@@@@\n"
                                         "072 ;@@@@@@@@@\n"
                                         "000 ;\n");
    // A lap time of 0 is written as N/A. Since cars.spd exists by now, this save goes to cars0.spd
    // and the first file keeps its 1:05.12.
    EXPECT_EQ(SaveSpeedFile(0), 0);
    EXPECT_EQ(ReadFile("ring/cars0.spd").substr(0, 15), "; Lap Time N/A\n");
    EXPECT_EQ(ReadFile("ring/cars.spd").substr(0, 18), "; Lap Time 1:05.12");

    // Speeds that the file does not hold, so the values checked below can only come from the load:
    // 36 mph gives 1609 and 72 mph gives 3218.
    TrackSections[0].TargetSpeed = 1;
    TrackSections[1].TargetSpeed = 1;
    EXPECT_EQ(LoadSpeedFile(), 0);
    EXPECT_EQ(TrackSections[0].TargetSpeed, 1609);
    EXPECT_EQ(TrackSections[1].TargetSpeed, 3218);
    // "000" is reported and still used.
    EXPECT_EQ(Shown(), "Error reading speed file line 2, (invalid data 0)\n");
    EXPECT_EQ(TrackSections[2].TargetSpeed, 0);
}

TEST_F(DataFilesTest, SpeedFileShortOrUnreadable) {
    Ring(4);
    struct {
        const char *text;
        const char *report;
        i16 speed1;
    } cases[] = {
        {"; Lap Time N/A\n090 ;@\n095 ;@\n", "Error reading speed file line 2\n", (i16)MphToSpeed(95)},
        {"090\n\n; note\n abc\n095\nfast\n", "Error reading speed file line 2\n", (i16)MphToSpeed(95)},
        {"090\nxyz\n", "Error reading speed file line 1\n", 7},
    };
    for (auto &c : cases) {
        // 7 marks a speed the load never reached.
        TrackSections[1].TargetSpeed = 7;
        TrackSections[2].TargetSpeed = 7;
        WriteFile("ring/cars.spd", c.text);
        EXPECT_EQ(LoadSpeedFile(), -1) << c.text;
        EXPECT_EQ(Shown(), c.report);
        // A failed load is not undone: sections read before the error keep their new speeds, and
        // those from the error on keep the old ones.
        EXPECT_EQ(TrackSections[0].TargetSpeed, MphToSpeed(90));
        EXPECT_EQ(TrackSections[1].TargetSpeed, c.speed1);
        EXPECT_EQ(TrackSections[2].TargetSpeed, 7);
    }
    std::remove((dir + "/ring/cars.spd").c_str());
    // A missing file gives 0xFFFF, which callers can tell from the -1 of a file that breaks off.
    EXPECT_EQ(LoadSpeedFile(), 0xFFFF);
    EXPECT_FALSE(SpeedFileExists());
}

TEST_F(DataFilesTest, SpeedFileSaveFailureKeepsTheOldFile) {
    Ring(2);
    SetFileFault(1, false);  // the first write fails
    EXPECT_NE(SaveSpeedFile(0), 0);
    std::string shown = Shown();
    EXPECT_NE(shown.find("Could not save speed file \"ring\\\\cars.spd\""), std::string::npos) << shown;
    // The failed save must leave no partial cars.spd behind, or a later load would find it.
    EXPECT_FALSE(Exists("ring/cars.spd"));
    SetFileFault(0, false);
}

TEST_F(DataFilesTest, ExtraCollisionMasks) {
    Ring(3);
    ResetExtraCollisionMasks();
    // The default mask is also given for section 999, far beyond the three sections in use.
    EXPECT_EQ(ExtraCollisionMask(999), 0x0B);
    EXPECT_EQ(LoadExtraCollisionFile(), -1);  // no file: silent
    EXPECT_EQ(Shown(), "");
    SetExtraCollisionMask(1, 0xA5);
    EXPECT_EQ(SaveExtraCollisionFile(), 0);
    // Masks are two hex digits, and the section number after the semicolon is only a remark: the
    // shorter file below loads its first mask without one.
    EXPECT_EQ(ReadFile("ring/extracol.dat"), ";mask\n0b ; 0\na5 ; 1\n0b ; 2\n");
    SetExtraCollisionMask(1, 0);
    EXPECT_EQ(LoadExtraCollisionFile(), 0);
    EXPECT_EQ(ExtraCollisionMask(1), 0xA5);

    WriteFile("ring/extracol.dat", ";mask\n03\nzz\n04\n");
    EXPECT_EQ(LoadExtraCollisionFile(), -1);
    EXPECT_EQ(Shown(), "Error reading extra collision file line 1\n");
    EXPECT_EQ(ExtraCollisionMask(0), 0x03);
    EXPECT_EQ(ExtraCollisionMask(1), 0xA5);
}

TEST_F(DataFilesTest, RacingLineFile) {
    Ring(3);
    TrackSections[1].RacingPoint = {11, 22, 33, 44};
    EXPECT_EQ(SaveRacingLineFile(nullptr), 0);
    EXPECT_TRUE(RacingLineFileExists());
    // Four bytes come first, then 16 for each of the three points.
    EXPECT_EQ(ReadFile("ring/raceline.bin").size(), 4u + 48u);
    TrackSections[1].RacingPoint = {};
    EXPECT_EQ(LoadRacingLineFile(), 0);
    EXPECT_EQ(TrackSections[1].RacingPoint.W, 44);
    std::string bytes = ReadFile("ring/raceline.bin");
    // Cutting 16 bytes removes exactly the last point. Section 1's point is still in the file, yet
    // it stays zero below: unlike the speed file, a short racing line changes nothing there.
    WriteFile("ring/raceline.bin", bytes.substr(0, bytes.size() - 16));
    TrackSections[1].RacingPoint = {};
    EXPECT_EQ(LoadRacingLineFile(), -1);
    EXPECT_EQ(TrackSections[1].RacingPoint.W, 0);
    // A name passed in is used as it stands, without the track's directory; nullptr selects
    // raceline.bin in it.
    EXPECT_EQ(SaveRacingLineFile("other.bin"), 0);
    EXPECT_EQ(ReadFile("other.bin").size(), 52u);
}

TEST_F(DataFilesTest, ViewSectionsAreAlways64000Bytes) {
    for (u32 n : {3u, 1000u}) {
        Ring(n);
        memset(ViewSectionList, 0, sizeof ViewSectionList);
        ViewSectionList[2].Sections[0] = 1;
        ViewSectionList[2].Sections[1] = 0xFFFF;
        EXPECT_EQ(SaveViewSections(), 0);
        // The size is 4 + 64000 bytes for 3 sections as for 1000, so it does not depend on the
        // track's length.
        EXPECT_EQ(ReadFile("ring/viewsect.dat").size(), 64004u);
        ViewSectionList[2].Sections[0] = 9;
        EXPECT_EQ(LoadViewSections(), 0);
        EXPECT_EQ(ViewSectionList[2].Sections[0], 1);
        EXPECT_EQ(ViewSectionList[3].Sections[0], 0);
    }
    WriteFile("ring/viewsect.dat", "short");
    EXPECT_EQ(LoadViewSections(), -1);
    // A failed load leaves no old rows: each one starts with the end mark 0xFFFF and so lists no
    // sections.
    for (const ViewSectionRow &row : ViewSectionList) EXPECT_EQ(row.Sections[0], 0xFFFF);
}

// Reversed, the map is read and written mirrored alike.
TEST_F(DataFilesTest, SoundMapMirrorsOnAReversedTrack) {
    Ring(300);
    SetSectionSoundFlags(0, TRACK_SOUND_TUNNEL);
    EXPECT_EQ(TrackSoundFlags[0], TRACK_SOUND_TUNNEL);
    CurrentTrackInformation.Reversed = 1;
    // Of 300 sections, reversed section i uses entry 299 - i: section 0 reads entry 299 and
    // section 1 writes entry 298. Section 300 is off the track and reads as 0.
    TrackSoundFlags[299] = TRACK_SOUND_WATER;
    EXPECT_EQ(SectionSoundFlags(0), TRACK_SOUND_WATER);
    SetSectionSoundFlags(1, TRACK_SOUND_CROWD);
    EXPECT_EQ(TrackSoundFlags[298], TRACK_SOUND_CROWD);
    EXPECT_EQ(SectionSoundFlags(1), TRACK_SOUND_CROWD);
    EXPECT_EQ(SectionSoundFlags(300), 0);

    EXPECT_EQ(LoadTrackSound(), 0);  // no file: cleared
    EXPECT_EQ(TrackSoundFlags[299], 0);
    TrackSoundFlags[5] = 0x0803;
    EXPECT_EQ(SaveTrackSound(), 0);
    // Four bytes, then two for each of the 300 sections.
    EXPECT_EQ(ReadFile("ring/sound.dat").size(), 604u);
    TrackSoundFlags[5] = 0;
    EXPECT_EQ(LoadTrackSound(), 0);
    EXPECT_EQ(TrackSoundFlags[5], 0x0803);
    WriteFile("ring/sound.dat", "bad");
    // A damaged file fails but still clears the map, so the flags loaded before do not survive it.
    EXPECT_EQ(LoadTrackSound(), -1);
    EXPECT_EQ(TrackSoundFlags[5], 0);
}

TEST_F(DataFilesTest, SoundFlagNamesRunTogether) {
    char text[16 * SOUND_FLAG_NAME_BYTES];
    // Names follow the bits from the lowest up with no separator: 5 is bits 0 and 2, CROWD and
    // TUNNEL. Bits 12 to 15 have no name and add nothing.
    struct {
        u16 bits;
        const char *names;
    } cases[] = {{5, "CROWDTUNNEL"}, {0, ""}, {0x0800, "RSPEAKERPA"}, {0xF000, ""},
                 {0x0FFF, "CROWDRCROWDTUNNELTUNNEL2HELICOPTERRHELICOPTERWATERRWATERGROUPRGROUPSPEAKERPARSPEAKERPA"}};
    for (auto &c : cases) EXPECT_STREQ(SoundFlagNames(c.bits, text), c.names) << c.bits;
    // The twelve levels not listed are 0. A level of 0 is stored as 127, as entries 0 and 15 show,
    // while other values, negative ones included, stay as given.
    const i16 levels[16] = {0, 1, 127, -5};
    SetTrackSoundLevels(levels);
    EXPECT_EQ(TrackSoundLevels[0], 127);
    EXPECT_EQ(TrackSoundLevels[1], 1);
    EXPECT_EQ(TrackSoundLevels[3], -5);
    EXPECT_EQ(TrackSoundLevels[15], 127);
}

TEST_F(DataFilesTest, SpeedEditingKeysAndSlopes) {
    Ring(10);
    // Key 13 adds 44 units, about 1 mph, and key 12 takes 44 off; together they cancel. The result
    // is held within 0 to 32767: 32750 + 44 would overflow an i16, and 20 - 44 would go negative.
    struct {
        bool up, down;
        i16 start, result;
    } cases[] = {{true, false, 1000, 1044}, {false, true, 1000, 956}, {true, true, 1000, 1000},
                 {false, false, 1000, 1000}, {true, false, 32750, 32767}, {false, true, 20, 0}};
    for (auto &c : cases) {
        TrackSections[4].TargetSpeed = c.start;
        if (c.up) HeadlessPressKey(13);
        if (c.down) HeadlessPressKey(12);
        HeadlessAdvance(20000);
        EXPECT_EQ(AdjustSectionSpeed(4), SpeedToMph(c.result));
        EXPECT_EQ(TrackSections[4].TargetSpeed, c.result) << c.up << c.down << c.start;
        // Both keys are released whatever the case pressed, so none is still held in the next one.
        HeadlessReleaseKey(13);
        HeadlessReleaseKey(12);
        HeadlessAdvance(20000);
    }

    for (i32 i = 0; i < 10; ++i) TrackSections[i].TargetSpeed = 1000;
    // Four sections from 8 on, wrapping past 9 to 0, lose a share of the rise from 0 to 100: 0,
    // 25, 50 and 75. The full 100 is never reached, and the last amount taken off is returned.
    EXPECT_EQ(SlopeSectionSpeeds(0, 8, 4, 0, 100), 75);
    std::vector<i16> speeds;
    for (i32 i = 0; i < 10; ++i) speeds.push_back(TrackSections[i].TargetSpeed);
    EXPECT_EQ(speeds, (std::vector<i16>{950, 925, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 975}));
    // A count of zero or less is returned as it is and changes no speed; section 0 keeps its 950.
    EXPECT_EQ(SlopeSectionSpeeds(0, 0, 0, 10, 20), 0);
    EXPECT_EQ(SlopeSectionSpeeds(0, 0, -3, 10, 20), -3);
    EXPECT_EQ(TrackSections[0].TargetSpeed, 950);
}

TEST_F(DataFilesTest, FlagsPackIntoAByte) {
    const u8 flags[8] = {1, 0, 7, 0, 0, 0, 0, 255};
    // Element i becomes bit i, and any nonzero value counts as set: bits 0, 2 and 7 make 0x01 +
    // 0x04 + 0x80. Unpacking therefore gives 1 where 7 and 255 went in.
    EXPECT_EQ(PackFlags8(flags), 0x85);
    u8 out[8];
    UnpackFlags8(0x85, out);
    EXPECT_EQ(std::vector<u8>(out, out + 8), (std::vector<u8>{1, 0, 1, 0, 0, 0, 0, 1}));
    char time[16];
    EXPECT_STREQ(FormatTime(time, 6500), "1:05.00");
    EXPECT_STREQ(FormatTime(time, NO_TIME), "0:00.00");
    // 123456 hundredths are 1234.56 seconds, that is 20 minutes and 34.56 seconds.
    EXPECT_STREQ(FormatTime(time, 123456), "20:34.56");
}

// Without sections every reader fails and no spline opens.
TEST_F(DataFilesTest, NothingLoadedMeansFailures) {
    Ring(3);
    // The list entry from Ring stays set, so the calls below fail for want of sections and not of
    // a track name.
    ReleaseTrackSections();
    Warnings = -1;
    EXPECT_EQ(LoadSpeedFile(), -1);
    EXPECT_EQ(LoadExtraCollisionFile(), -1);
    EXPECT_EQ(LoadRacingLineFile(), -1);
    EXPECT_EQ(SaveRacingLineFile(nullptr), -1);
    EXPECT_EQ(SaveSpeedFile(0), -1);
    EXPECT_EQ(AdjustSectionSpeed(0), 0);
    EXPECT_EQ(OpenCentreLineSpline(), -1);
    EXPECT_EQ(OpenRacingLineSpline(1), -1);
    // A failed open must not leave a handle that looks usable.
    EXPECT_EQ(CentreLineSpline, NO_HANDLE);
}

} // namespace
