// Camera dumps of a scripted lap: the followed car is carried along the
// centre line at 60 units a frame of 2 ticks, and camera 1's state each
// frame is compared with the committed dump (QEN_UPDATE_GOLDENS=1 rewrites).
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include "game/presentation/camera_dump.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_keys.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

// The folder name is appended with no separator, so the helper's result has to end in a slash.
std::string DumpDir() {
    return TestSourceFolder(__FILE__) + "dumps/";
}

struct Lap {
    const char *name;
    u16 view;
    u32 flags;  // given to the view first (0: the table's own)
};

// Carries camera 1's car round the whole track once and returns one text line per frame. The view
// table, the camera and the car are left as the lap ends, so a lap can start from what the one
// before it left, and the order of the laps is part of what the dumps record.
std::string ScriptedLap(const Lap &lap) {
    std::string out;
    CameraControl *camera = CameraControls[0];
    // The flags go into the table before the view is chosen, so that the choice already works with
    // them.
    if (lap.flags) GameViews[lap.view].Flags = lap.flags;
    SetCameraView(camera, lap.view);
    if (lap.flags & VF_HELICAM) ResetCameraSwing(camera, 0);
    CarControl *c = camera->FollowedCarRecord;
    const i32 length = NumSections() * 1280;
    FrameTicks = 2;
    for (u32 frame = 0; (i32)(frame * 60) < length; ++frame) {
        // Sections are 1280 units long, so frame 22 is 1320 units along: section 1, distance 40.
        const i32 along = (i32)(frame * 60);
        i16 section = (i16)(along / 1280);
        const i32 distance = along % 1280;
        i32 at[3] = {0, 0, 0};
        CentreLinePointAt(section, distance, at);
        c->xp = at[0], c->yp = at[1], c->zp = at[2];
        c->TrackSection = section;
        c->angleY = (i16)CentreLineAngleAt(section, distance, nullptr);
        // 60 units in 2 ticks make 3000 in 100 ticks, so the speed agrees with the distance the
        // car is really moved.
        c->speed = 60 * 100 / 2;
        StepCamera(camera);
        char line[200];
        FormatCameraDumpLine(line, sizeof line, frame, camera);
        out += line;
    }
    return out;
}

TEST_F(RaceRunTest, ScriptedLapsMatchTheirDumps) {
    const Lap laps[] = {
        {"view0", 0, 0},
        {"view1", 1, 0},
        {"still", 15, VF_STILL_CAMERA},
        {"helicam", 16, VF_HELICAM},
        {"trackcam", 17, VF_TRACKCAM},
        {"tvzoom", 18, VF_TV_ZOOM | VF_STILL_CAMERA},
    };
    const char *update = getenv("QEN_UPDATE_GOLDENS");
    const bool write = update && std::string(update) == "1";
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  for (const Lap &lap : laps) {
                      const std::string dump = ScriptedLap(lap);
                      const std::string path = DumpDir() + lap.name + ".txt";
                      // When rewriting, nothing is compared, so such a run says nothing about
                      // whether the camera changed.
                      if (write) {
                          std::ofstream(path, std::ios::binary) << dump;
                          continue;
                      }
                      // A dump that cannot be opened reads as empty text and so fails the
                      // comparison. Binary mode on both sides keeps line endings out of it.
                      std::ifstream in(path, std::ios::binary);
                      std::stringstream expected;
                      expected << in.rdbuf();
                      EXPECT_EQ(dump, expected.str()) << path;
                  }
              }),
              0);
}

}  // namespace
