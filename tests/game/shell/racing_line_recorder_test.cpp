// The racing-line recorder: the closest approach per section, markers as
// sections are left, and the line saved once every section has its point.
#include <filesystem>
#include <string>
#include "engine/core/file.h"
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/race_globals.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/track_list.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

class RecorderTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        memset(sections, 0, sizeof sections);
        TrackSections = sections;
        CurrentTrackInfo.NumSections = 3;
        memset(&car, 0, sizeof car);
        CarTable[0] = &car;
        NumCars = 1;
        CarsSetUpFlag = 1;
        GameConfig.Track = 0;
        // Track 0 as this test lays it; the list as it was goes back after.
        keptTrack = TrackList[0];
        memset(&TrackList[0], 0, sizeof TrackList[0]);
        strcpy(TrackList[0].DirName, "trk\\");
        GameCfg.TracksInstallPath[0] = 0;
        std::filesystem::create_directories(dir + "/trk");
    }
    void TearDown() override {
        // The line the recorder made goes with the system it was made in.
        CloseRacingLineSpline();
        CarsSetUpFlag = 0;
        CarTable[0] = nullptr;
        NumCars = 0;
        TrackSections = nullptr;
        CurrentTrackInfo.NumSections = 0;
        TrackList[0] = keptTrack;
        ShellTest::TearDown();
    }
    TrackListEntry keptTrack;
    // The car at a section, lateral offset and x; the recorder's step.
    void Drive(i16 section, i32 offset, i32 x) {
        car.TrackSection = section;
        car.SectionX = offset;
        car.xp = x;
        SaveRacingLine(0, 0);
    }
    TrackSection sections[3];
    CarControl car;
};

TEST_F(RecorderTest, EachSectionKeepsItsClosestPointAndALapSavesTheLine) {
    car.SectionX = 50;
    SaveRacingLine(0, 1);
    Drive(0, 20, 100);
    Drive(0, -30, 101); // farther on the other side
    Drive(0, 10, 102);
    Drive(1, 5, 200);
    Drive(1, -2, 201);
    Drive(7, 0, 999);   // no such section: ignored
    Drive(-1, 0, 999);
    Drive(2, 40, 300);
    // No world holds the marker's shape here: its slots stay empty, unasked.
    EXPECT_EQ(MarkerSlots[0].Handle, 0xFFFF);
    EXPECT_EQ(MarkerSlots[1].Handle, 0xFFFF);
    EXPECT_FALSE(Exists("trk/raceline.bin"));
    Drive(0, 0, 400); // section 2 stored: the lap is complete
    EXPECT_EQ(sections[0].RacingPoint.X, 102);
    EXPECT_EQ(sections[1].RacingPoint.X, 201);
    EXPECT_EQ(sections[2].RacingPoint.X, 300);
    ASSERT_TRUE(Exists("trk/raceline.bin"));
    EXPECT_EQ(std::string(MessageSlots[0].Text).rfind("SAVED RACING LINE FILE ", 0), 0u)
        << MessageSlots[0].Text;
    // The next lap's line is saved under a new name beside the first.
    Drive(1, 0, 500);
    Drive(2, 0, 600);
    Drive(0, 0, 700);
    u32 files = 0;
    for (auto &entry : std::filesystem::directory_iterator(dir + "/trk")) files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(sections[0].RacingPoint.X, 400);
}

TEST_F(RecorderTest, AResetForgetsTheSectionsRecorded) {
    SaveRacingLine(0, 1);
    Drive(0, 0, 1);
    Drive(1, 0, 2);
    SaveRacingLine(0, 1);
    Drive(2, 0, 3);
    Drive(0, 0, 4); // section 2 is stored, but 0 and 1 were forgotten
    EXPECT_FALSE(Exists("trk/raceline.bin"));
}

} // namespace
