// The machines of a network race draw differently (each camera follows its own
// car, each keeps its own detail settings) yet must hash every frame alike:
// the race state hash leaves out what drawing writes.
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

std::vector<u32> HashesOf(const std::vector<SteppedFrame> &frames) {
    std::vector<u32> out;
    for (const SteppedFrame &f : frames) out.push_back(f.hash);
    return out;
}

TEST_F(RaceRunTest, DrawingOtherCarsAndDetailsHashesTheSameFrames) {
    GameConfig.LevelOfDetail = 2;
    GameConfig.MaxRenderVehicles = 24;
    ASSERT_EQ(Race(100, {2, 4, 3}), 0);
    const std::vector<u32> first = HashesOf(frames);
    ASSERT_EQ(first.size(), 100u);

    GameConfig.LevelOfDetail = 0;
    GameConfig.MaxRenderVehicles = 3;
    ASSERT_EQ(Race(100, {2, 4, 3}, [](i32 pass, bool) {
                  // Camera 1 on another car and on another view, as another
                  // machine's would be.
                  if (pass == 1 && CameraControls[0]) {
                      SetCameraCar(CameraControls[0], 5);
                      NextCameraView(CameraControls[0]);
                      NextCameraView(CameraControls[0]);
                  }
              }),
              0);
    EXPECT_EQ(HashesOf(frames), first);
}

} // namespace
