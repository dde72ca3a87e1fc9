// The generated circuit loaded end to end: ReadTrackFiles, the ground under
// every band, the road data measured from the world, and the release.
#include <cstring>
#include <string>
#include "engine/core/config.h"
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/rom_file_ids.h"
#include "game/race/pit_paths.h"
#include "game/shell/units.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/temp_objects.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

// Loads the generated circuit through the real loader and compares the resulting globals with the
// model it was written from. The tests call WriteWorld, then OpenWorld; those about damaged input
// remove or overwrite a file between the two. The release tests compare QMallocUsage and pool
// counts before and after, so a block kept by mistake shows up as a difference.
class TrackLoadTest : public TrackWorldTest {};

u32 BoxCount(u16 handle) {
    u32 n = 0;
    for (CollisionListNode *node = CollisionLists[handle]; node; node = node->Next) ++n;
    return n;
}

// The camera the generated set gives each section, as its ranges say.
u16 ExpectedCamera(i32 s) {
    // Sections 108, 109 and 0 to 2 share camera 11 across the end of the numbering, so they are
    // taken out before the division. The others go in tens: section 11 gives 10 / 10 = 1 and
    // section 35 gives 34 / 10 = 3.
    if (s >= 108 || s <= 2) return 11;
    if (s <= 10) return 0;
    if (s >= 101) return 10;
    return (u16)((s - 1) / 10);
}

TEST_F(TrackLoadTest, TheGeneratedCircuitLoadsEndToEnd) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    ASSERT_EQ(NumSections(), 110);
    EXPECT_EQ(CurrentObjectList, list);
    EXPECT_EQ(TrackReady, 1);
    // Section 5 lies in the first bend: its speed comes from cars.spd.
    EXPECT_EQ(TrackSections[5].TargetSpeed, 1877);  // 42 mph
    for (i32 i = 0; i < 110; ++i) {
        // From section 95 on the expected mask lacks bit 0x08: 0x0B without it is 0x03.
        EXPECT_EQ(ExtraCollisionMask((i16)i), i >= 95 ? 0x03 : 0x0B) << i;
        EXPECT_EQ(memcmp(&TrackSections[i].RacingPoint, &model.sections[i].RacingPoint, sizeof(SplinePoint)), 0);
    }
    EXPECT_EQ(TrackHasCollisionFile, 1);
    EXPECT_EQ(BoxCount(TrackCollisionHandle), 236u);
    ASSERT_EQ(TrackCameras.Count, 12);
    for (i32 s = 0; s < 110; ++s) EXPECT_EQ(TrackCameras.SectionCamera[s], ExpectedCamera(s)) << s;
    EXPECT_EQ(TrackCameras.Kind[11], 1);
    EXPECT_EQ(SectionSoundFlags(0), TRACK_SOUND_CROWD);
    // These objects must be gone after the load, while bldg below must still be found, so a world
    // with no objects at all cannot pass.
    for (const char *gone : {"banner0", "banner1", "still0", "focus0", "camera"})
        EXPECT_EQ(FindRamObjectByName(gone, 0), nullptr) << gone;
    EXPECT_NE(FindRamObjectByName("bldg", 1), nullptr);
    // The two values are joined by OR, so a box passes with one of them at zero and fails when
    // both are.
    for (i32 car = 0; car < MAX_CARS; ++car) EXPECT_NE(PitPoints[car].Box[0] | PitPoints[car].Box[2], 0u) << car;
}

TEST_F(TrackLoadTest, WithoutTheCameraFileTheObjectCamerasStand) {
    WriteWorld();
    ASSERT_EQ(remove((dir + "/circuit/cameras.bin").c_str()), 0);
    ASSERT_EQ(OpenWorld(), 0);
    // One camera fewer than with the file. Sections 0 and 109, which shared camera 11 there, now
    // fall to the first and last of the eleven.
    EXPECT_EQ(TrackCameras.Count, 11);
    EXPECT_EQ(CameraOfSection(0), 0);
    EXPECT_EQ(CameraOfSection(109), 10);
    EXPECT_EQ(TrackCameras.Home[3], 35);
    i32 expected[3];
    // Camera 3 has section 35 as its home; its place is the model's point at -2600 in that
    // section, raised by 2000 in Y.
    ModelPoint(model, 35, -2600, 0, expected);
    EXPECT_EQ(TrackCameras.Position[3][0], expected[0]);
    EXPECT_EQ(TrackCameras.Position[3][1], expected[1] + 2000);
    EXPECT_EQ(TrackCameras.Position[3][2], expected[2]);
}

// A second load without a free gives the old sections and boxes back first;
// a second free does nothing.
TEST_F(TrackLoadTest, ReloadAndDoubleFreeKeepNothingTwice) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    const u16 firstHandle = TrackCollisionHandle;
    const u64 held = QMallocUsage();
    // Objects, shapes and file ids are released by hand, but FreeTrackFiles is left out on
    // purpose: the second load has to give back the old sections and boxes itself, or the usage
    // would end above held.
    DestroyObjectList(list);
    FreeAllRomObjects();
    ClearRomFileIds();
    list = 0xFFFF;
    ASSERT_EQ(ReadTrackFiles(0, &list), 0);
    EXPECT_EQ(QMallocUsage(), held);
    EXPECT_EQ(TrackCollisionHandle, firstHandle);
    // A box list kept from the first load could have pushed the new one into the next handle. The
    // modulo keeps the index in range when the first handle is the last slot.
    EXPECT_EQ(CollisionLists[(firstHandle + 1) % MAXCOLLISIONHANDLES], nullptr);
    FreeTrackFiles();
    EXPECT_EQ(TrackSections, nullptr);
    EXPECT_EQ(TrackHasCollisionFile, 0);
    EXPECT_EQ(TrackCollisionHandle, 0xFFFF);
    EXPECT_EQ(CollisionLists[firstHandle], nullptr);
    const u64 freed = QMallocUsage();
    FreeTrackFiles();
    EXPECT_EQ(QMallocUsage(), freed);
}

TEST_F(TrackLoadTest, LoadFreeCyclesLeaveThePoolsAsTheyWere) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    auto release = [&] {
        FreeTrackFiles();
        DestroyObjectList(list);
        FreeAllRomObjects();
        ClearRomFileIds();
        list = 0xFFFF;
    };
    // The counts are taken after a first load and release, so what a first load may set up once is
    // not mistaken for a leak; growth over the hundred cycles is.
    release();
    const i32 objects = CountFreeRamObjects(), shapes = CountFreeRomObjects();
    const u64 usage = QMallocUsage();
    for (i32 cycle = 0; cycle < 100; ++cycle) {
        ASSERT_EQ(ReadTrackFiles(0, &list), 0) << cycle;
        release();
    }
    EXPECT_EQ(CountFreeRamObjects(), objects);
    EXPECT_EQ(CountFreeRomObjects(), shapes);
    EXPECT_EQ(QMallocUsage(), usage);
}

TEST_F(TrackLoadTest, EverythingIsGivenBackAtTheEnd) {
    WriteWorld();
    // Read after WriteWorld, so that whatever it keeps allocated is in both readings.
    const u64 before = QMallocUsage();
    ASSERT_EQ(OpenWorld(), 0);
    GroupGround();
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    CloseWorld();
    EXPECT_EQ(QMallocUsage(), before);
}

// With reports that end the game the loader never returns; where a report
// returns (quiet tests and tools), the load stops there with -1.
TEST_F(TrackLoadTest, AFatalReportThatReturnsStopsTheLoad) {
    struct Case {
        const char *file, *regex;
    } cases[] = {
        {"circuit.inf", "Error in ReadTrkInfo\\(\\) file .*circuit.inf"},
        {"circuit.sct", "Can't find sections file"},  // the reader's own report comes first
    };
    for (const Case &c : cases) {
        // WriteWorld puts back the file the case before removed, once the layer that case opened
        // is closed.
        CloseWorld();
        WriteWorld();
        ASSERT_EQ(remove((dir + "/circuit/" + c.file).c_str()), 0);
        EXPECT_FATAL(OpenWorld(), 2, c.regex);
        Warnings = -1;
        EXPECT_EQ(OpenWorld(), -1) << c.file;
        EXPECT_EQ(TrackReady, 0) << c.file;
        EXPECT_EQ(TrackHasCollisionFile, 0) << c.file;
        Warnings = 2;
    }
}

TEST_F(TrackLoadTest, ABrokenRacingLineIsReportedAndTheLoadGoesOn) {
    WriteWorld();
    WriteFile("circuit/raceline.bin", "\1\2\3\4");
    Shown();
    ASSERT_EQ(OpenWorld(), 0);
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    EXPECT_NE(Shown().find("Error loading racing line file for " + std::string(base) + "\n"), std::string::npos);
    // Twelve is the count with the camera file read, so the broken racing line did not cost the
    // load its cameras.
    EXPECT_EQ(TrackCameras.Count, 12);
}

} // namespace
