// Race frames drawn by the cameras alone (the camera step, the view-section
// choice and the viewport), at the first pass of a race on the generated
// circuit with its 8 cars on the grid, against golden pictures.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/camera.h"
#include "engine/world3d/point_transform.h"
#include "game/race/cars.h"
#include "engine/render3d/viewport_update.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_globals.h"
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
    return TestSourceFolder(__FILE__) + "goldens/";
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

// What each picture must show (looked at 4x). The driving views sit below a
// horizon 41% of the height above the middle; the views that look at their
// car from outside show it near the top, where that look-at point is drawn.
// - grid_view0: from the driver's seat looking ahead: the red nose running
//   forward to the white front wing halves, the front wheels at both edges,
//   the cars of the grid ahead beyond, walls at both sides, sky at the top;
// - grid_view1, grid_view2 (detail 0 and 5, the 640 x 480 frame): the car
//   from behind, whole (rank 0): white rear wing, red body, yellow helmet,
//   four wheels and shadows; the cars ahead on the grid smaller and whole up
//   to rank 3 (the render limit of 4), walls at both sides;
// - grid_max3: as grid_detail0 with only the two nearest other cars left;
// - grid_view3: the car whole from its left rear quarter at the top, its
//   helmet a few rows below the edge, the grass and wall at the top right,
//   road below;
// - grid_view13: the car whole from its left side at the top, nose to the
//   left, its wheels' tops at the edge, a band of grass above it, road below;
// - grid_view8: far overhead: road, grass and pit lane bands in the top
//   third, the four nearest cars whole and small, the others as red bodies,
//   the darker green ground beyond the verge below them;
// - grid_still: the grid from the still camera of the car's group of
//   sections, the cars in the upper third between grass and walls, sky
//   above, the ground where the road meets the horizon, the road under the
//   camera from its section's view row, and the
//   trackside camera's post standing in the sky where that camera is;
// - grid_helicam: the car whole from its left side and above, in the upper
//   quarter, the road under it, grass at the top;
// - grid_trackcam: from the trackside camera high beyond the left wall,
//   zoomed in: the car whole from above its left rear, in the upper half of
//   the road, grass at the top right.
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

// The row of the picture a world point is drawn on, through the camera's
// viewport as the next frame will place it.
float RowOf(CameraControl *camera, i32 x, i32 y, i32 z) {
    ViewPort *vp = ViewPortPointer(camera->ViewPort);
    UpdateCamera(vp);
    const FloatVector world{(float)x, (float)y, (float)z};
    FloatVector view{};
    WorldToView(vp, &world, &view);
    return -view.Y * vp->ScaleY / view.Z + (float)vp->Port->CentreY;
}

// Every view puts its projection centre 41% of the height above the middle,
// so a view that looks at its car from outside shows it near the top. Such a
// view keeps its look-at point while the car's middle (50 above its
// position) stays in the picture; only a view that would show it above the
// top (the long zoom of view 14) is aimed higher, until the car's middle
// lies on the middle row. A driving view, and a view that looks ahead past
// its car (which then lies below the middle), keeps its look-at point.
TEST_F(RacePictureTest, AViewShowsItsCarAndIsAimedHigherOnlyWhenTheCarWouldLeaveThePicture) {
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  CameraControl *camera = CameraControls[0];
                  ResizeRaceView(320, 240);
                  GameViews[15].Flags = VF_STILL_CAMERA;
                  GameViews[16].Flags = VF_HELICAM;
                  GameViews[17].Flags = VF_TRACKCAM;
                  // View 14's eye stands beyond the wall on the grid; its
                  // twin on the other side, view 13, is given its zoom.
                  GameViews[18] = GameViews[13];
                  GameViews[18].Zoom = GameViews[14].Zoom;
                  const CarControl *c = camera->FollowedCarRecord;
                  auto place = [&](u16 view) {
                      SetCameraView(camera, view);
                      if (view == 16) ResetCameraSwing(camera, 0);
                      camera->Snap = 1;
                      StepCamera(camera);
                      return RowOf(camera, c->xp, c->yp + 50, c->zp);
                  };
                  auto partLookAt = [&](u16 view) { return c->yp + GameViews[view].LookAt[1]; };
                  for (u16 view : {3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16, 17}) {
                      const float row = place(view);
                      EXPECT_GE(row, 0.0f) << view;
                      EXPECT_LT(row, 120.0f) << view;
                      if (view <= 13) {
                          EXPECT_EQ(camera->LookAt[1], partLookAt(view)) << view;
                      }
                  }
                  for (u16 view : {14, 18}) {
                      EXPECT_NEAR(place(view), 120.0f, 1.0f) << view;
                      EXPECT_GT(camera->LookAt[1], partLookAt(view)) << view;
                  }
                  // Seen from beside it, the car is drawn over the road band
                  // it stands on, which reaches back past it.
                  SetCurrentViewPort(camera->ViewPort);
                  PutViewPortFlags(4);
                  place(18);
                  SelectViewSections(camera);
                  UpdateViewPort(camera->ViewPort);
                  const RgbImage picture = WindowRgb(RaceWindow);
                  auto pixel = [&](i32 x, i32 y) {
                      const u8 *p = &picture.pixels[((size_t)y * picture.width + x) * 3];
                      return (u32)p[0] << 16 | (u32)p[1] << 8 | p[2];
                  };
                  EXPECT_NE(pixel(160, 120), pixel(160, 230));
                  for (u16 view : {0, 1, 2, 11, 12}) {
                      const float row = place(view);
                      if (view >= 11) {
                          EXPECT_GT(row, 120.0f) << view;
                      }
                      EXPECT_EQ(camera->LookAt[1], partLookAt(view)) << view;
                  }
                  // A taller window keeps the proportions, and so the choice.
                  ResizeRaceView(640, 480);
                  EXPECT_NEAR(place(18), 240.0f, 2.0f);
                  EXPECT_LT(place(13), 240.0f);
                  EXPECT_EQ(camera->LookAt[1], partLookAt(13));
              }),
              0);
}

// Two players share the 320 x 240 window: camera 1 on its car in the top
// half, camera 2 on another car in the bottom half, each port 320 x 120 with
// square pixels (projection distance 800 for the view's 400), drawn one after
// the other as the race frame draws them. Looked at 4x:
// - top: the followed car whole from behind (chase view 1), the grid ahead,
//   walls at both sides, sky; the picture squeezed into half the height with
//   no stretch;
// - bottom: car 3 whole from its left side (view 13) at the top of its
//   half, nose to the left, a band of grass above it, the grid's cars
//   beside it cut by both edges, road below;
// - nothing of one half spills into the other.
TEST_F(RacePictureTest, SplitScreenDrawsTwoPortsAt320x240) {
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  ResizeRaceView(320, 240);
                  SplitScreen = 1;
                  CameraControl *first = CameraControls[0], *second = CameraControls[1];
                  InitCamera(first, 1, first->OwnCar, 1, 1);
                  InitCamera(second, 2, 3, 1, 0);
                  ASSERT_NE(second->ViewPort, NO_HANDLE);
                  EXPECT_EQ(second->ViewPortRect[1], 120);
                  EXPECT_EQ(second->ViewPortRect[3], 120);
                  EXPECT_EQ(second->ProjectionScales[0], 800);
                  SetCameraView(first, 1);
                  SetCameraView(second, 13);
                  ApplyDetailLevel();
                  for (CameraControl *camera : {first, second}) {
                      SetCurrentViewPort(camera->ViewPort);
                      PutViewPortFlags(4);
                      camera->Snap = 1;
                      StepCamera(camera);
                      SelectViewSections(camera);
                      UpdateViewPort(camera->ViewPort);
                  }
                  EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(RaceWindow), "grid_split", Goldens()));
                  SplitScreen = 0;
              }),
              0);
}

TEST_F(RacePictureTest, TheHorizonAndSkyAt640x480) {
    Shoot({{"grid_640_view2", [](CameraControl *c) { SetCameraView(c, 2); }}}, false);
}

}  // namespace
