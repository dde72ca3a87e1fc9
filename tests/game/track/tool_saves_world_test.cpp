// The save menu over the generated circuit's world: after an edit of each
// kind the files it writes are read back by a fresh track load
// (ReadTrackFiles, then the race loader's viewed sections and road data).
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/keys.h"
#include "game/track/road_data.h"
#include "game/track/tools/debug_menus.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"
#include "platform/host/headless/headless.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

// Checks that edits made in memory survive a save and a reload of the world. The test changes
// cameras, section points, viewed sections, collision masks and sound flags, then runs the save
// menu once per key through Save. It keeps the expected values in locals, closes and reopens the
// world, and compares. View sections and road data have their own loaders, which must run after
// OpenWorld.
class ToolSavesWorldTest : public TrackWorldTest {
  protected:
    // The key is pressed and released before the call, because the menu takes its choice from the
    // keyboard and returns it.
    static void Save(u8 key) {
        HeadlessPressKey(key);
        HeadlessReleaseKey(key);
        EXPECT_EQ(SaveFileMenu(), key);
    }
};

TEST_F(ToolSavesWorldTest, EveryEditSavedReadsBackThroughAFreshTrackLoad) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    const i32 position[4] = {111, 222, 333, 0}, focus[4] = {1, 2, 3, 0};
    ASSERT_EQ(AddTrackCamera(7, position, focus), 0);
    const u16 cameras = TrackCameras.Count;
    TrackSections[9].RacingPoint.X += 55;
    const i32 racingX = TrackSections[9].RacingPoint.X;
    TrackSections[2].CentrePoint.Z += 5;
    const i32 centreZ = TrackSections[2].CentrePoint.Z;
    // Emptying every row first leaves section 12 in row 6 as the only entry.
    for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
    ViewSectionList[6].Sections[0] = 12;
    ViewSectionList[6].Sections[1] = 0xFFFF;
    SetExtraCollisionMask(3, 0x5A);
    // Flipping a bit makes the flags differ from the loaded ones whatever they were.
    SetSectionSoundFlags(3, (u16)(SectionSoundFlags(3) ^ 0x4));
    const u16 sound = SectionSoundFlags(3);
    for (u8 key : {(u8)2, (u8)3, (u8)4, (u8)9, (u8)31, (u8)20, (u8)32}) Save(key);
    const RoadEdgeRow edge = RoadEdges[5];  // as the world measured it for road.dat
    CloseWorld();
    // Cleared so that the cameras found afterwards can only come from the file.
    memset(&TrackCameras, 0, sizeof TrackCameras);
    ASSERT_EQ(OpenWorld(), 0);
    EXPECT_EQ(LoadViewSections(), 0);
    EXPECT_EQ(LoadRoadData(), 0);
    EXPECT_EQ(TrackCameras.Count, cameras);
    EXPECT_EQ(TrackCameras.Position[cameras - 1][1], 222);
    EXPECT_EQ(TrackCameras.Home[cameras - 1], 7);
    EXPECT_EQ(TrackSections[9].RacingPoint.X, racingX);
    EXPECT_EQ(TrackSections[2].CentrePoint.Z, centreZ);
    EXPECT_EQ(ViewSectionList[6].Sections[0], 12);
    EXPECT_EQ(ViewSectionList[6].Sections[1], 0xFFFF);
    EXPECT_EQ(ExtraCollisionMask(3), 0x5A);
    EXPECT_EQ(SectionSoundFlags(3), sound);
    EXPECT_EQ(RoadEdges[5].LeftEdge, edge.LeftEdge);
    EXPECT_EQ(RoadEdges[5].RightEdge, edge.RightEdge);
    EXPECT_EQ(RoadEdges[5].LeftBarrier, edge.LeftBarrier);
    EXPECT_EQ(RoadEdges[5].RightBarrier, edge.RightBarrier);
}

}  // namespace
