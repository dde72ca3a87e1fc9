// A frame of the generated circuit seen from the start line in the rain (the
// views' fog at level 400) at one, two and four bytes a pixel: never empty,
// and at two and four bytes the dry frame itself.
#include <cstring>
#include <string>
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "game/presentation/camera_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/race_world.h"
#include "game/track/track_files.h"
#include "game/track/track_graphics.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "tests/engine/render3d/picture_fixture.h"
#include "tools/smoke_scene.h"

namespace {

// One run for each pixel depth, with the bits per pixel as the test's parameter.
class RainFrameTest : public GeneratedPictureTest {};

// Counts the pixels with at least one channel above zero, at three bytes a pixel, so only pure
// black counts as empty. With an empty image the loop never starts and the count is 0.
u32 Coloured(const RgbImage &image) {
    u32 n = 0;
    for (size_t k = 0; k + 2 < image.pixels.size(); k += 3)
        n += image.pixels[k] || image.pixels[k + 1] || image.pixels[k + 2];
    return n;
}

TEST_P(RainFrameTest, RainDarkensOrKeepsTheFrameButNeverBlanksIt) {
    strcpy(BasePath, ".\\");
    memset(&GameCfg, 0, sizeof GameCfg);
    GameConfig.Track = 0;
    ASSERT_TRUE(LoadGamePalette());
    ASSERT_TRUE(ReadTrackList());
    ASSERT_EQ(LoadTrackInformation(), 0);
    char base[TRACK_PATH_BYTES];
    TrackBasePath(base);
    ASSERT_EQ(ReadTextures((std::string(base) + ".tex").c_str(), 3, 0), 0);
    u16 list = 0xFFFF;
    ASSERT_EQ(ReadTrackFiles(0, &list), 0);
    // The shade tables the fog's levels name.
    ASSERT_EQ(LoadFogShading(), 0);
    // The eye stands 300 above the centre of section 0 and looks at a point 100 above the centre
    // of section 3, along the track.
    const SplinePoint &start = TrackSections[0].CentrePoint, &ahead = TrackSections[3].CentrePoint;
    const u16 view = OpenViewPort(start.X, start.Y + 300, start.Z, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 100, 10,
                                  100000, ahead.X, ahead.Y + 100, ahead.Z, 0, window, list, 0, 0);
    ASSERT_NE(view, 0xFFFF);
    ASSERT_EQ(SetCurrentViewPort(view), 0);
    ASSERT_EQ(ViewPortOn(), 0);
    ASSERT_EQ(UpdateViewPort(view), 0);
    // Taken before the second update, since the rain frame is drawn through the same view into the
    // same window.
    const RgbImage dry = WindowRgb(window);
    // Without this floor of a quarter of the picture, two black frames would pass the equality
    // check below.
    ASSERT_GT(Coloured(dry), (u32)(WIDTH * HEIGHT / 4));

    static CameraControl camera;
    memset(&camera, 0, sizeof camera);
    // With no cars and a spray distance of 0, the rain level is the only weather input set above
    // zero.
    NumCars = 0;
    RainLevel = 400;
    SprayDistance = 0;
    BadWeather(&camera);
    ASSERT_EQ(CurrentViewPort->ZoneCount, 1);
    EXPECT_EQ(CurrentViewPort->ZoneLevel[0], 14);
    EXPECT_EQ(CurrentViewPort->ZoneKind[0], 7);
    ASSERT_EQ(UpdateViewPort(view), 0);
    const RgbImage rain = WindowRgb(window);
    EXPECT_GT(Coloured(rain), (u32)(WIDTH * HEIGHT / 4));
    // At 8 bits the colours may differ, so there only the count of coloured pixels is held.
    if (Bits() != 8) {
        EXPECT_EQ(rain.pixels, dry.pixels);
    }
    CloseViewPort(view);
    FreeFogShading();
    FreeTrackFiles();
    // The level is a global that outlives this run, so 400 must not carry over into the next
    // depth.
    RainLevel = 100;
}

INSTANTIATE_TEST_SUITE_P(Depths, RainFrameTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

} // namespace
