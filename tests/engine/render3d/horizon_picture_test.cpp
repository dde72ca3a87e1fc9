// The horizon's scene: the generated horizon files under a viewport of flags
// 0x0104 (horizon and floor) at 160 x 120, with the data set's "ground" freed
// before the viewport opens, since its quad would cover the floor. Its first
// frame at each depth against a golden picture, and a hundred frames of a
// turning camera drawn without taking memory. Then the ring alone as the race
// draws it, seen level, against a golden picture.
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
#include "tests/engine/render3d/picture_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/smoke_scene.h"

namespace {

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

class HorizonPictureTest : public GeneratedPictureTest {
  protected:
    void SetUp() override {
        GeneratedPictureTest::SetUp();
        if (HasFatalFailure()) return;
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

    u16 view = NO_HANDLE;
    ViewPort *vp = nullptr;
};

// What the first frame must show (looked at 4x for each depth; 8 and 32 bits
// alike, 16 bits in its 5-6-5 colours):
// - the sky from the top: blue, then from row 20 the pale blue of the sky
//   texture's first rows, which lie along the horizon;
// - the band across the whole width: brown hills, the pattern starting again
//   at each quad's left edge, under the texture's pale sky colour up to the
//   quads' top corners (rows 25 to 28), which at 8 and 32 bits cannot be told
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

// The ring as the race draws it (flags 0x0404: horizon, bands four columns at
// a time) with the data set's sky and ground, seen level from 500 above the
// ring's centre at 320 x 240, 400 pixels from the eye to the screen, looking
// along z at the join of two quads.
class RingPictureTest : public GeneratedPictureTest {
  protected:
    static constexpr u16 RING_WIDTH = 320, RING_HEIGHT = 240;
    void SetUp() override {
        GeneratedPictureTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadGamePalette());
        ASSERT_TRUE(LoadHorizon());
        const i16 list = OpenObjectList();
        ASSERT_GE(list, 0);
        CurrentObjectList = (u16)list;
        ASSERT_NE(CreateRamObject("ring", "backdrop"), nullptr);
        ring = OpenWindow(RING_WIDTH, RING_HEIGHT, Bits(), 0, 0);
        ASSERT_NE(ring, NO_HANDLE);
        view = OpenViewPort(0, 500, 0, 0, 0, RING_WIDTH, RING_HEIGHT, RING_WIDTH, RING_HEIGHT, 400,
                            10, 100000, 0, 500, 1000, 0, ring, (u16)list, 0,
                            VPF_HORIZON | VPF_RASTER_FLAG10);
        ASSERT_NE(view, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(view), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        if (Bits() != 8) SelectSoftwareRender();
    }

    u16 ring = NO_HANDLE, view = NO_HANDLE;
};

// What the frame must show (looked at 4x for each depth): the sky from the
// top, deep blue and then its pale first rows along the horizon; the ring's
// hills, brown under the pale sky of their texture, across the whole width
// with no gap at the join of the two quads in the middle, the sky meeting
// their tops; their foot arched a little by the horizon's curve; below the
// centre row the ground's green squares, meeting the hills' foot. No ground
// colour shows above the ring's top.
TEST_P(RingPictureTest, SeenLevelTheSkyMeetsTheHills) {
    ASSERT_EQ(UpdateViewPort(view), 0);
    const ViewPort *vp = ViewPortPointer(view);
    EXPECT_EQ(vp->PitchSin, 0.0f);
    EXPECT_EQ(GroundAboveRing(vp, ring), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(ring),
                                           "ring_level_" + std::to_string(Bits()) + "bit"));
}

INSTANTIATE_TEST_SUITE_P(Depths, RingPictureTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

INSTANTIATE_TEST_SUITE_P(Depths, HorizonPictureTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

} // namespace
