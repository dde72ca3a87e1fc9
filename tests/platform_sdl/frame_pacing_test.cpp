// Frames shown in a window come no faster than the race loop's smallest step:
// two ticks of the game's 100 Hz clock, whatever rate the display refreshes at.
#include "engine/core/timer.h"
#include "tests/platform_sdl/sdl_fixture.h"

namespace {

struct FramePacingTest : SdlHostTest {
    u32 rate = 0;
    void SetUp() override {
        SdlHostTest::SetUp();
        rate = TimerRate;
        TimerRate = 100;
    }
    void TearDown() override {
        TimerRate = rate;
        SdlHostTest::TearDown();
    }
};

// Presenting a tiny frame takes far less than a tick, so every frame after the
// first is held back, and the game clock passes two ticks per frame shown; it
// is read as a lower bound only, which a slow machine meets all the more.
TEST_F(FramePacingTest, FramesFlippedAndBlittedAreTwoGameTicksApart) {
    HostDriver *host = CurrentHost();
    ASSERT_EQ(host->primaryCreate(40, 30), HOST_OK);
    for (u32 buffers : {2u, 1u}) {
        HostSurfaceDesc desc = {40, 30, 32, 0xFF0000, 0xFF00, 0xFF, buffers};
        HostSurface *surface = nullptr;
        ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
        auto present = [&] {
            return buffers == 2 ? host->surfaceFlip(surface) : host->surfaceBlit(surface, 40, 30);
        };
        ASSERT_EQ(present(), HOST_OK);
        const SdlFramePacing before = SdlPacing();
        WResetGameTime();
        constexpr u32 FRAMES = 10;
        for (u32 k = 0; k < FRAMES; ++k) ASSERT_EQ(present(), HOST_OK);
        const i64 ticks = WGetGameTime();
        const SdlFramePacing after = SdlPacing();
        EXPECT_EQ(after.presented - before.presented, FRAMES) << buffers << " buffers";
        EXPECT_GE(after.waited - before.waited, 1u) << buffers << " buffers";
        // The clock was read just after the first frame: up to one tick is lost
        // to where within a tick that read fell.
        EXPECT_GE(ticks, (i64)(2 * FRAMES - 1)) << buffers << " buffers";
        host->surfaceRelease(surface);
    }
}

// A new palette shows the 8-bit frame again at once: a fade is no frame of
// its own and is not held back.
TEST_F(FramePacingTest, APaletteShownAgainIsNoFrame) {
    HostDriver *host = CurrentHost();
    ASSERT_EQ(host->primaryCreate(40, 30), HOST_OK);
    HostSurfaceDesc desc = {40, 30, 8, 0, 0, 0, 1};
    HostSurface *surface = nullptr;
    ASSERT_EQ(host->surfaceCreate(&desc, &surface), HOST_OK);
    ASSERT_EQ(host->surfaceBlit(surface, 40, 30), HOST_OK);
    const SdlFramePacing before = SdlPacing();
    u8 palette[768] = {};
    for (u32 step = 0; step < 5; ++step) {
        palette[0] = (u8)(step * 50);
        ASSERT_EQ(host->surfaceSetPalette(surface, palette), HOST_OK);
    }
    const SdlFramePacing after = SdlPacing();
    EXPECT_EQ(after.presented, before.presented);
    EXPECT_EQ(after.waited, before.waited);
    host->surfaceRelease(surface);
}

} // namespace
