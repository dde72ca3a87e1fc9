// Fixture of the track world tests.
#include "tests/game/track/track_world_fixture.h"
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "game/shell/game_settings.h"
#include "game/track/ground.h"
#include "game/track/track_cameras.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/config3d.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/track_files.h"

// Carries a generated circuit from files on disk to a loaded world and back. SetUp puts the shared
// globals into a known empty state, WriteWorld writes the files and reads the palette and track
// information, OpenWorld then opens the 3D layer and reads textures before the track itself, and
// GroupGround marks the landscape. CloseWorld gives it all back and also runs from TearDown.
void TrackWorldTest::SetUp() {
    TrackTest::SetUp();
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    MapSectGroup = 0xFFFF;
    list = 0xFFFF;
    TrackReady = 0;
    memset(&TrackCameras, 0, sizeof TrackCameras);
}

// The world is closed while the base fixture still stands, and the key handler goes last, so a
// wait for a key during either step still gets its space.
void TrackWorldTest::TearDown() {
    CloseWorld();
    TrackTest::TearDown();
    HeadlessSetStarvedHandler(nullptr);
}

void TrackWorldTest::WriteWorld(i32 M) {
    model = MakeCircuit(M);
    ASSERT_TRUE(WritePaletteFiles(dir));
    ASSERT_TRUE(WriteConfig3dDat(dir, model.N));
    ASSERT_TRUE(WriteCircuitFiles(dir, M));
    ASSERT_TRUE(ReadTrackList());
    GameConfig.Track = 0;
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    ASSERT_EQ(LoadTrackInformation(), 0);
}

i16 TrackWorldTest::OpenWorld() {
    // EXPECT and not ASSERT: a fatal assertion returns no value, so it cannot stand in a function
    // that returns i16.
    EXPECT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"), 0);
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    EXPECT_EQ(ReadTextures((std::string(base) + ".tex").c_str(), 3, 0), 0);
    EXPECT_EQ(ReadTextures((std::string(TrackDirectory()) + "\\skydome.tex").c_str(), 1, 1), 0);
    return ReadTrackFiles(0, &list);
}

void TrackWorldTest::GroupGround() {
    const u16 slot = MakeRamObjectGroup("MapSect*");
    // A failure leaves here before MapSectGroup is set, so CloseWorld does not free a group that
    // was never made.
    ASSERT_NE(slot, 65535);
    MapSectGroup = slot;
    ForEachRamObjectInGroupSlot((i16)slot, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr, 0);
}

void TrackWorldTest::CloseWorld() {
    FreeTrackFiles();
    CloseTrackSplines();
    FreeGroundIndex();
    // The test against 0xFFFF and the reset after it let TearDown call this again after a test
    // already has.
    if (MapSectGroup != 0xFFFF) FreeRamObjectGroup((i16)MapSectGroup);
    MapSectGroup = 0xFFFF;
    if (SystemFlags & SF_3D_OPEN) Close3d(0);
    list = 0xFFFF;
}

void ModelPoint(const CircuitModel &model, i32 section, i32 s, i32 t, i32 out[3]) {
    const SplinePoint p = CircuitPoint(model, section, s, t);
    out[0] = p.X;
    out[1] = p.Y;
    out[2] = p.Z;
}
