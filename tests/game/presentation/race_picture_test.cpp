// Race frames drawn by the cameras alone (the camera step, the view-section
// choice and the viewport), at the first pass of a race on the generated
// circuit with its 8 cars on the grid, against golden pictures.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "engine/display2d/window.h"
#include "engine/render3d/viewport_update.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/pending_present.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_keys.h"
#include "game/race/race_state.h"
#include "engine/render3d/viewport.h"
#include "game/shell/game_settings.h"
#include "game/shell/screen_modes.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/smoke_scene.h"

namespace {

std::string Goldens() {
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/') + 1) + "goldens/";
}

class RacePictureTest : public RaceRunTest {
  protected:
    // Each case sets the race up, then the camera draws one frame.
    struct Shot {
        const char *name;
        std::function<void(CameraControl *)> setUp;
    };
    void Shoot(const std::vector<Shot> &shots, bool small) {
        ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                      CameraControl *camera = CameraControls[0];
                      if (small) {
                          // The small window draws without horizon detail or sky.
                          ResizeRaceView(320, 240);
                          SetCurrentViewPort(camera->ViewPort);
                          PutViewPortFlags(4);
                      }
                      for (const Shot &s : shots) {
                          const u32 flags17 = GameViews[17].Flags;
                          GameViews[15].Flags = VF_STILL_CAMERA;
                          GameViews[16].Flags = VF_HELICAM;
                          GameViews[17].Flags = VF_TRACKCAM;
                          GameConfig.MaxRenderVehicles = 0;
                          GameConfig.OptimisationMode = 0;
                          s.setUp(camera);
                          ApplyDetailLevel();
                          camera->Snap = 1;
                          StepCamera(camera);
                          SelectViewSections(camera);
                          UpdateViewPort(camera->ViewPort);
                          EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(RaceWindow), s.name, Goldens()))
                              << s.name;
                          GameViews[17].Flags = flags17;
                      }
                  }),
                  0);
    }
};

// What each picture must show (looked at 4x). Every view draws its look-at
// point 41% of the height above the centre, so a car looked at sits high.
// - grid_view0: from the driver's seat looking ahead: the red nose running
//   forward to the white front wing halves, the front wheels at both edges,
//   the cars of the grid ahead beyond, walls at both sides, sky at the top;
// - grid_view1, grid_view2 (detail 0 and 5, the 640 x 480 frame with its sky):
//   the car from behind, whole (rank 0): white rear wing, red body, yellow
//   helmet, four wheels and shadows; the cars ahead on the grid smaller and
//   whole up to rank 3 (the render limit of 4), walls at both sides;
// - grid_max3: as grid_detail0 with only the two nearest other cars left;
// - grid_view3: the car from its rear quarter at the top, a car beside it;
// - grid_view13: a side view with the car cut off at the top edge;
// - grid_view8: far overhead: the road and grass bands, cars as specks;
// - grid_still: the grid from the still camera of the car's group of
//   sections, the cars small in the upper third between grass and walls;
// - grid_helicam: the road under the helicopter, the car at the top edge;
// - grid_trackcam: from the trackside camera high beyond the left wall, the
//   road between its grass bands running across, a car at the left edge.
TEST_F(RacePictureTest, ViewsOnTheGridAt320x240) {
    auto view = [](u16 v) { return [v](CameraControl *c) { SetCameraView(c, v); }; };
    Shoot({
        {"grid_view0", view(0)},
        {"grid_view1", view(1)},
        {"grid_view3", view(3)},
        {"grid_view8", view(8)},
        {"grid_view13", view(13)},
        {"grid_still", view(15)},
        {"grid_helicam", [](CameraControl *c) { SetCameraView(c, 16); ResetCameraSwing(c, 0); }},
        {"grid_trackcam", view(17)},
        {"grid_detail5", [](CameraControl *c) { SetCameraView(c, 2); GameConfig.OptimisationMode = 5; }},
        {"grid_detail0", view(2)},
        {"grid_max3", [](CameraControl *c) { SetCameraView(c, 2); GameConfig.MaxRenderVehicles = 3; }},
    }, true);
}

TEST_F(RacePictureTest, TheHorizonAndSkyAt640x480) {
    Shoot({{"grid_640_view2", [](CameraControl *c) { SetCameraView(c, 2); }}}, false);
}

}  // namespace
