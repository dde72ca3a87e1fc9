// A race frame owes nothing to the frames before it: at 1024 x 768, in the
// chase view and after each change of view by the next-view key, the frame
// drawn over the last one equals the frame drawn over a cleared window.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/smoke_scene.h"

namespace {

constexpr i32 SETTLE_PASSES = 25;  // the view glides, then the cars move on
constexpr u8 CLEAR_BYTE = 0xA5;

struct Checkpoint {
    i32 pass;
    u16 view;
    RgbImage picture;
};

class RaceRedrawTest : public RaceRunTest {
  protected:
    // One race: the chase view from the start, the next view every
    // SETTLE_PASSES passes, each view's last frame kept; with clear, the
    // window is cleared before that frame is drawn.
    std::vector<Checkpoint> Run(u32 views, bool clear) {
        std::vector<Checkpoint> kept;
        GameConfig.GameScreenResolution[0] = 1024;
        GameConfig.GameScreenResolution[1] = 768;
        GameConfig.ColourDepth = 1;
        GameConfig.UseQenRender = 0;
        const i32 passes = SETTLE_PASSES * (i32)views;
        EXPECT_EQ(Race(passes, {4}, [&](i32 pass, bool) {
                      CameraControl *camera = CameraControls[0];
                      if (pass == 1) SetCameraView(camera, 2);
                      const i32 inView = pass % SETTLE_PASSES;
                      if (clear && inView == SETTLE_PASSES - 1) ClearWindowTo(CLEAR_BYTE);
                      if (inView == 0) {
                          kept.push_back({pass, camera->View, WindowRgb(RaceWindow)});
                          NextCameraView(camera);
                      }
                  }),
                  0);
        return kept;
    }
    // Every byte of the picture the next frame is drawn into.
    static void ClearWindowTo(u8 value) {
        Window *w = WindowPointer(RaceWindow);
        ASSERT_NE(w, nullptr);
        u8 *pixels = WGetDrawBuffer(w);
        for (u32 y = 0; y < w->Height; ++y) memset(pixels + (size_t)y * w->Pitch, value, (size_t)w->Width * w->PixelBytes);
    }
};

TEST_F(RaceRedrawTest, EveryViewsFrameCoversTheWholeWindowAt1024x768) {
    const u32 views = 15;
    const std::vector<Checkpoint> drawnOver = Run(views, false);
    const std::vector<Checkpoint> drawnClean = Run(views, true);
    ASSERT_EQ(drawnOver.size(), views);
    ASSERT_EQ(drawnClean.size(), views);
    for (u32 k = 0; k < views; ++k) {
        const RgbImage &a = drawnOver[k].picture, &b = drawnClean[k].picture;
        ASSERT_EQ(a.width, 1024u);
        ASSERT_EQ(a.height, 768u);
        ASSERT_EQ(b.width, a.width);
        ASSERT_EQ(b.height, a.height);
        EXPECT_EQ(drawnOver[k].view, drawnClean[k].view);
        u32 differing = 0, firstX = 0, firstY = 0;
        for (u32 i = 0; i < a.width * a.height; ++i)
            if (memcmp(&a.pixels[i * 3], &b.pixels[i * 3], 3) != 0 && differing++ == 0)
                firstX = i % a.width, firstY = i / a.width;
        EXPECT_EQ(differing, 0u) << "view " << drawnOver[k].view << " at pass " << drawnOver[k].pass
                                 << ": first at " << firstX << "," << firstY;
    }
}

}  // namespace
