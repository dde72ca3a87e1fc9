// The generated scene drawn by the device and by the engine's rasteriser:
// at 16 bits without a Z buffer (the trees' order) and at 16 and 32 bits
// with one; the share of pixels within the depth's tolerance is printed.
#include <cstdlib>
#include <string>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "platform/device3d.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/device_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/support/fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/smoke_scene.h"

namespace {

struct Depth {
    u16 bits;
    i32 z;
};

class DevicePictureTest : public QenTest, public ::testing::WithParamInterface<Depth> {
  protected:
    static constexpr u16 WIDTH = 160, HEIGHT = 120;
    void SetUp() override {
        QenTest::SetUp();
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        ASSERT_EQ(OpenSystem(GetParam().bits == 32 ? 0x10 : 0x18), 0);
        ZBuffer = GetParam().z;
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"),
                  0);
        window = OpenWindow(WIDTH, HEIGHT, GetParam().bits, 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        ASSERT_TRUE(LoadSmokeScene(&objects, &lights));
        view = OpenSmokeView(window, WIDTH, HEIGHT, objects, lights);
        ASSERT_NE(view, NO_HANDLE);
        vp = ViewPortPointer(view);
    }
    void TearDown() override {
        CurrentPalette = nullptr;
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }
    RgbImage Frame(bool device, u32 k = 0) {
        if (device)
            SelectHardwareRender();
        else
            SelectSoftwareRender();
        PlaceSmokeCamera(vp, k);
        EXPECT_EQ(UpdateViewPort(view), 0);
        return WindowRgb(window);
    }
    std::string Name() const {
        return "device_scene_" + std::to_string(GetParam().bits) + (GetParam().z ? "z" : "");
    }

    u16 window = NO_HANDLE, view = NO_HANDLE;
    i16 objects = -1, lights = -1;
    ViewPort *vp = nullptr;
};


TEST_P(DevicePictureTest, TheDeviceDrawsWhatTheRasteriserDraws) {
    REQUIRE_DEVICE();
    EXPECT_EQ((WindowPointer(window)->Flags & WF_ZBUFFER) != 0, GetParam().z != 0);
    const RgbImage soft = Frame(false);
    const RgbImage device = Frame(true);
    const PictureMatch m = ComparePictures(device, soft, GetParam().bits);
    printf("%s: %.4f in place, %u unmatched\n", Name().c_str(), m.inPlace, m.unmatched);
    EXPECT_TRUE(raster_test::MatchesGolden(device, Name()));
    // The landscape's cells are textured quads seen at a grazing angle: the
    // device maps them in perspective (Perspective is set), the rasteriser
    // along their rows, so their stripes fall a row or two apart. The
    // objects agree.
    EXPECT_GE(m.inPlace, 0.93);
}

// After the first frame (which makes the window's framebuffer and buffers),
// device frames take no memory.
TEST_P(DevicePictureTest, AHundredDeviceFramesTakeNoMemory) {
    REQUIRE_DEVICE();
    Frame(true);
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    for (u32 k = 1; k <= 100; ++k) Frame(true, k * 7);
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
    EXPECT_TRUE(WindowHasDevice(WindowPointer(window)));
}

// The engine's rasteriser selected on a window with a device (and a Z
// buffer): the polygons go to the trees each frame and the rasteriser draws
// them, as on a window without a device.
TEST_P(DevicePictureTest, TheRasteriserSelectedDrawsTheTrees) {
    REQUIRE_DEVICE();
    const RgbImage device = Frame(true);
    EXPECT_EQ(vp->AddPolygon, GetParam().z ? AddPolygonToList : AddPolygonToTree);
    const RgbImage soft = Frame(false);
    EXPECT_EQ(vp->AddPolygon, AddPolygonToTree);
    EXPECT_EQ(NumHardPolygons, 0u);
    EXPECT_NE(soft.pixels, device.pixels);
    EXPECT_TRUE(raster_test::MatchesGolden(soft, "scene_" + std::to_string(GetParam().bits) + "bit"));
}

INSTANTIATE_TEST_SUITE_P(Depths, DevicePictureTest,
                         ::testing::Values(Depth{16, 0}, Depth{16, 1}, Depth{32, 1}),
                         [](const ::testing::TestParamInfo<Depth> &i) {
                             return std::to_string(i.param.bits) + (i.param.z ? "z" : "");
                         });

} // namespace
