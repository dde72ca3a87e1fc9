// The horizon's scene: the generated horizon files under a viewport of flags
// 0x0104 (horizon and floor) at 160 x 120, with the data set's "ground" freed
// before the viewport opens, since its quad would cover the floor. Its first
// frame at each depth against a golden picture, and a hundred frames of a
// turning camera drawn without taking memory.
#include <cmath>
#include <string>
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/texture.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/smoke_scene.h"

namespace {

constexpr u16 WIDTH = 160, HEIGHT = 120;
constexpr u16 FLAGS = VPF_HORIZON | VPF_FLOOR;
constexpr FloatVector EYE{0, 100, -1100};

// Frame k looks from the eye along z turned k x 9 degrees to the left,
// slightly down.
void PlaceCamera(ViewPort *vp, u32 frame) {
    const double a = frame * M_PI / 20;
    vp->WantedEye = FloatVector4{EYE, 0};
    vp->WantedTarget = FloatVector4{
        {(float)(EYE.X - 1000 * std::sin(a)), EYE.Y - 20, (float)(EYE.Z + 1000 * std::cos(a))}, 0};
}

class HorizonPictureTest : public QenTest, public ::testing::WithParamInterface<u16> {
  protected:
    u16 Bits() const { return GetParam(); }
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_TRUE(GenerateDataSet(dir));
        // Render 2's rule: 8-bit planes for 32-bit runs.
        ASSERT_EQ(OpenSystem(Bits() == 32 ? 0x10 : 0x18), 0);
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"),
                  0);
        window = OpenWindow(WIDTH, HEIGHT, Bits(), 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        HeadlessClearConsole();
        ASSERT_TRUE(LoadGamePalette());
        ASSERT_TRUE(LoadHorizon());
        EXPECT_EQ(HeadlessConsoleText(), "");
        ASSERT_EQ(FreeTexture(FindTexture("ground")), 0);
        const i16 list = OpenObjectList();
        ASSERT_GE(list, 0);
        CurrentObjectList = (u16)list;
        ASSERT_NE(CreateRamObject("ring", "backdrop"), nullptr);
        view = OpenViewPort((i32)EYE.X, (i32)EYE.Y, (i32)EYE.Z, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT,
                            200, 10, 100000, 0, (i32)EYE.Y, 1000, 0, window, (u16)list, 0, FLAGS);
        ASSERT_NE(view, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(view), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        vp = ViewPortPointer(view);
        ASSERT_EQ(vp->GroundTexture, nullptr);
        ASSERT_NE(vp->SkyTexture, nullptr);
        ASSERT_NE(vp->HorizonUpper, nullptr);
        if (Bits() != 8) SelectSoftwareRender();
    }
    void TearDown() override {
        CurrentPalette = nullptr;
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    u16 window = NO_HANDLE, view = NO_HANDLE;
    ViewPort *vp = nullptr;
};

// What the first frame must show (looked at 4x for each depth; 8 and 32 bits
// alike, 16 bits in its 5-6-5 colours):
// - the sky from the top: blue, then from row 20 the pale blue of the sky
//   texture's first rows, which lie along the horizon;
// - the band across the whole width: brown hills, the pattern starting again
//   at each quad's left edge, under the texture's pale sky colour up to the
//   quads' top corners (rows 26 to 28), which at 8 and 32 bits cannot be told
//   from the sky and at 16 bits is a step darker (full intensity through the
//   colour tables); its foot arched by the horizon's curve, row 59 at the
//   edges and 51 in the middle, the sky's pale showing under the arch;
// - black below the horizon down to the floor's far edge (rows 57 to 64): no
//   ground quad, and the floor's rays meet the plane beyond its texture;
// - the floor from row 65 to the bottom, upright: stripes of three greys
//   across it, the white line along the view just left of the centre column
//   narrowing towards the far edge, a white line across the whole width (rows
//   89 and 90), the red square at the world's origin four rows deep in the
//   middle, and short white steps of the two side lines at the far edge.
TEST_P(HorizonPictureTest, TheFirstFrameShowsSkyBandAndFloor) {
    PlaceCamera(vp, 0);
    ASSERT_EQ(UpdateViewPort(view), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window),
                                           "horizon_scene_" + std::to_string(Bits()) + "bit"));
}

TEST_P(HorizonPictureTest, AHundredFramesTakeNoMemory) {
    PlaceCamera(vp, 0);
    ASSERT_EQ(UpdateViewPort(view), 0);
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    for (u32 k = 1; k <= 100; ++k) {
        PlaceCamera(vp, k);
        ASSERT_EQ(UpdateViewPort(view), 0);
        DumpWindow(window);
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
}

INSTANTIATE_TEST_SUITE_P(Depths, HorizonPictureTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

} // namespace
