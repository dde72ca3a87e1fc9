// A race frame owes nothing to the frames before it. At 1024 x 768 on the 3D
// device, the camera on the player's own car as it spins off its line,
// in the high chase view and after each press of the next-view key, the frame
// drawn over the last one equals the frame drawn over a cleared window.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "game/presentation/camera_control.h"
#include "game/race/car_control.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/start_lights.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/smoke_scene.h"

namespace {

// Player 1's keys in the generated settings, and the race's view keys.
constexpr u8 KEY_THROTTLE = 30, KEY_GEAR_UP = 25, KEY_LEFT = 51;
constexpr u8 KEY_NEXT_DRIVING_VIEW = 80, KEY_NEXT_VIEW = 82;
// Behind and above the car, looking down at it.
constexpr u16 HIGH_CHASE_VIEW = 2;
// Counted from the first pass after the start lights: a car that moves before
// them jumps the start and is retired where it stands.
constexpr i32 STEER_PASS = 8;      // full left lock from here: the car spins
constexpr i32 LEAD_IN = 32;        // the first picture comes as the car spins
constexpr i32 SETTLE_PASSES = 12;  // passes between a view's key and its picture
constexpr u32 VIEWS = 15;          // the chase view and one after each next-view press
constexpr i32 LIGHTS_PASSES = 300; // room for the start lights (about 280 passes)
// Every byte of the cleared window.
constexpr u8 CLEAR_BYTE = 0x25;

struct Checkpoint {
    i32 pass;
    u16 view;
    i32 x, z;
    u16 heading;
    RgbImage picture;
};

// What the race drew with, seen in its first picture's pass.
struct RaceSetUp {
    u16 carType = 0, width = 0, height = 0, pixelBytes = 0;
    bool device = false;
};

class RaceRedrawTest : public RaceRunTest {
  protected:
    void SetUp() override {
        RaceRunTest::SetUp();
        // The player drives: no demo run.
        GameConfig.Flags &= ~GCF_DEMO_RUN;
        GameConfig.GameScreenResolution[0] = 1024;
        GameConfig.GameScreenResolution[1] = 768;
        GameConfig.ColourDepth = 1;
        GameConfig.UseQenRender = 0;
        start = GameConfig;
    }

    // One race: the high chase view by its key, into gear, and once the
    // lights have gone out on the throttle, then full left lock; a picture every
    // SETTLE_PASSES passes after the lead-in, each followed by the next
    // view's key. With clear, the window is cleared before each picture's
    // frame and the one before it are drawn.
    std::vector<Checkpoint> Run(bool clear) {
        // Both races start from the same settings: a race keeps the view it
        // ended in among them, and reads them from their file.
        GameConfig = start;
        SaveGameConfig(BasePath, &GameConfig);
        std::vector<Checkpoint> kept;
        const i32 passes = LIGHTS_PASSES + LEAD_IN + SETTLE_PASSES * (i32)VIEWS;
        i32 go = -1;  // the first pass after the lights
        EXPECT_EQ(Race(passes, {4}, [&](i32 pass, bool) {
                      const CameraControl *camera = CameraControls[0];
                      if (pass <= 3 && camera->View != HIGH_CHASE_VIEW) Press(KEY_NEXT_DRIVING_VIEW);
                      if (pass == 2) HeadlessPressKey(KEY_GEAR_UP);
                      if (pass == 4) HeadlessReleaseKey(KEY_GEAR_UP);
                      if (go < 0) {
                          if (pass < 4 || !StartSequenceDone()) return;
                          go = pass;
                          HeadlessPressKey(KEY_THROTTLE);
                      }
                      if (pass - go == STEER_PASS) HeadlessPressKey(KEY_LEFT);
                      const i32 since = pass - go - LEAD_IN;
                      if (since < 0 || kept.size() == VIEWS) return;
                      // Full screen draws into two buffers by turns: both are
                      // cleared before the picture's frame.
                      if (clear && since % SETTLE_PASSES >= SETTLE_PASSES - 2) ClearWindowTo(CLEAR_BYTE);
                      if (since % SETTLE_PASSES != 0 || since == 0) return;
                      const CarControl *car = camera->FollowedCarRecord;
                      if (kept.empty()) {
                          const Window *w = WindowPointer(RaceWindow);
                          seen = RaceSetUp{car->CarType, w->Width, w->Height, w->PixelBytes,
                                           WindowHasDevice(w) && !(RenderFlags & RENDER_SOFTWARE)};
                      }
                      kept.push_back({pass, camera->View, car->xp, car->zp, (u16)car->angleY,
                                      WindowRgb(RaceWindow)});
                      Press(KEY_NEXT_VIEW);
                  }),
                  0);
        for (u8 key : {KEY_THROTTLE, KEY_LEFT}) HeadlessReleaseKey(key);
        return kept;
    }
    // Down and up within a pass: the race takes it from the key buffer.
    static void Press(u8 scan) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
    static void ClearWindowTo(u8 value) {
        Window *w = WindowPointer(RaceWindow);
        ASSERT_NE(w, nullptr);
        u8 *pixels = WGetDrawBuffer(w);
        for (u32 y = 0; y < w->Height; ++y)
            memset(pixels + (size_t)y * w->Pitch, value, (size_t)w->Width * w->PixelBytes);
    }
    GameConfigRecord start;
    RaceSetUp seen;
};

u16 TurnBetween(u16 a, u16 b) {
    const u16 d = (u16)((a - b) & 4095);
    return d > 2048 ? (u16)(4096 - d) : d;
}

TEST_F(RaceRedrawTest, PlayersSpinningCarInEveryViewIsDrawnOverTheWholeWindowAt1024x768) {
    const std::vector<Checkpoint> drawnOver = Run(false);
    // The race as the game runs it at this size: the player's car, on the
    // 16-bit window of the device, drawn by the device.
    EXPECT_EQ(seen.carType, CAR_USER);
    EXPECT_EQ(seen.width, 1024u);
    EXPECT_EQ(seen.height, 768u);
    EXPECT_EQ(seen.pixelBytes, 2u);
    EXPECT_TRUE(seen.device);
    const std::vector<Checkpoint> drawnClean = Run(true);
    ASSERT_EQ(drawnOver.size(), VIEWS);
    ASSERT_EQ(drawnClean.size(), VIEWS);

    // The car spun through a quarter turn and more while the pictures were
    // taken, and moved between each picture and the next.
    u16 turned = 0;
    for (const Checkpoint &k : drawnOver) {
        const u16 t = TurnBetween(k.heading, drawnOver[0].heading);
        turned = t > turned ? t : turned;
    }
    EXPECT_GE(turned, 1024);
    EXPECT_EQ(drawnOver[0].view, HIGH_CHASE_VIEW);

    for (u32 k = 0; k < VIEWS; ++k) {
        const Checkpoint &a = drawnOver[k], &b = drawnClean[k];
        if (k > 0) {
            const Checkpoint &before = drawnOver[k - 1];
            EXPECT_NE(a.view, before.view) << "picture " << k;
            EXPECT_TRUE(a.x != before.x || a.z != before.z) << "picture " << k;
        }
        EXPECT_EQ(a.view, b.view);
        ASSERT_EQ(a.picture.pixels.size(), b.picture.pixels.size());
        u32 differing = 0, firstX = 0, firstY = 0;
        const u32 width = a.picture.width;
        for (u32 i = 0; i < width * a.picture.height; ++i)
            if (memcmp(&a.picture.pixels[i * 3], &b.picture.pixels[i * 3], 3) != 0 && differing++ == 0)
                firstX = i % width, firstY = i / width;
        EXPECT_EQ(differing, 0u) << "view " << a.view << " at pass " << a.pass << ": first at " << firstX
                                 << "," << firstY;
    }
}

}  // namespace
