// Each generated vehicle built from its part offsets and drawn at 160 x 120
// at 8 bits from its front-left quarter, against a golden picture.
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/ram_object.h"
#include "game/race/car_objects.h"
#include "game/race/car_offsets.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_cfg.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/picture_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/smoke_scene.h"

namespace {

class CarPictureTest : public GeneratedPictureTest {};

std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

// What each picture must show (looked at 4x):
// - model 0, the open-wheel car, nose towards the lower left: the long red
//   body with its darker top and its yellow nose face, the white front wing
//   across the nose, the white rear wing high at the back with the yellow
//   helmet just in front of it, four black wheels, grey hubs on the near
//   (left) side, the near-black shadows just showing under the body;
// - model 1, the motorbike: the blue body, the cyan fairing over the front
//   wheel, the green rider above the middle with the yellow helmet on top,
//   two black wheels in line, the near-black shadow under the body.
TEST_P(CarPictureTest, EachVehicleFromItsFrontLeftQuarter) {
    strcpy(BasePath, ".\\");
    memset(&GameCfg, 0, sizeof GameCfg);
    ASSERT_TRUE(LoadGamePalette());
    LoadVehicleTextures();
    ASSERT_EQ(ReadVehicleRomObjects(), 0);
    ReadCarOffsets();
    const i16 list = OpenObjectList();
    ASSERT_GE(list, 0);
    CurrentObjectList = (u16)list;
    for (u16 model = 0; model < 2; ++model) {
        DestroyAllRamObjects((u16)list);
        u16 frames[CAR_PARTS], family = NO_HANDLE;
        CreateCarObjects(CarOffsets[model], frames, &family);
        ASSERT_NE(family, NO_HANDLE);
        const u16 view = OpenViewPort(-520, 260, 560, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 200, 10,
                                      100000, 0, 40, 0, 0, window, (u16)list, 0, 0);
        ASSERT_NE(view, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(view), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        ASSERT_EQ(UpdateViewPort(view), 0);
        EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window),
                                               "vehicle" + std::to_string(model) + "_8bit", Goldens()))
            << model;
        CloseViewPort(view);
        for (u16 h : frames) FreeRamObjectHandle(nullptr, (i16)h, nullptr);
    }
    EXPECT_EQ(HeadlessConsoleText().find("Error"), std::string::npos) << HeadlessConsoleText();
}

INSTANTIATE_TEST_SUITE_P(Depths, CarPictureTest, ::testing::Values(8),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

} // namespace
