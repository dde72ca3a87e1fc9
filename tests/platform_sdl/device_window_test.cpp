// The 3D device in a real window: the SDL host's GL context (on a hidden
// window of its own) draws the screen-polygon scene as the headless context
// drew its golden picture, within the depth's tolerance.
#include <cstdlib>
#include <cstring>
#include "platform/host/sdl/sdl.h"
#include "tests/platform_sdl/require_display.h"
#include "tests/engine/render3d/device_scene.h"

namespace {

using namespace device_test;

class SdlDeviceTest : public SceneTest<16, 0> {
  protected:
    void BeforeOpen() override {
        setenv("QEN_HOST", "sdl", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        HostForgetSelection();
        SystemFlags |= SF_WINDOWED;
    }
    void SetUp() override {
        REQUIRE_DISPLAY();
        const char *device = getenv("QEN_DEVICE");
        if (device && strcmp(device, "none") == 0) GTEST_SKIP() << "the device is turned off";
        // A window renderer on GL of its own, where there is one: it takes its
        // context whenever it presents.
        setRenderer = getenv("SDL_RENDER_DRIVER") == nullptr;
        if (setRenderer) setenv("SDL_RENDER_DRIVER", "opengl", 1);
        // The host is chosen before the device is looked for.
        setenv("QEN_HOST", "sdl", 1);
        HostForgetSelection();
        SceneTest<16, 0>::SetUp();
    }
    void TearDown() override {
        SceneTest<16, 0>::TearDown();
        // The system's open took the test's directory as the start directory;
        // the host's own tests that follow must not write into it.
        StartDirectory[0] = 0;
        if (setRenderer) unsetenv("SDL_RENDER_DRIVER");
        setenv("QEN_HOST", "headless", 1);
        HostForgetSelection();
    }
    bool setRenderer = false;
};

TEST_F(SdlDeviceTest, TheWindowsDeviceDrawsTheHeadlessPicture) {
    REQUIRE_DEVICE();
    ASSERT_STREQ(CurrentHost()->name, "sdl");
    // A present between two frames: the window's renderer takes its own
    // context meanwhile, and the device must find its own again.
    const std::vector<device_test::Quad> quads = Scene();
    Draw(quads, true);
    DumpWindow(window);
    const RgbImage device = Draw(quads, true);
    RgbImage golden;
    std::string error;
    ASSERT_TRUE(ReadPng(raster_test::GoldenDir() + GoldenName() + ".png", &golden, &error)) << error;
    const PictureMatch m = ComparePictures(device, golden, 16);
    EXPECT_EQ(m.unmatched, 0u);
    EXPECT_GE(m.inPlace, 0.98);
}

} // namespace
