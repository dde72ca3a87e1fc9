// The loading bar on a 640 x 480 headless window.
#include <cstring>
#include "engine/core/timer.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "game/track/hud_colours.h"
#include "game/track/loading_bar.h"
#include "platform/host/headless/headless.h"
#include "tests/game/track/track_fixture.h"

namespace {

class LoadingBarTest : public TrackTest {
  protected:
    i16 palette = -1;
    void SetUp() override {
        TrackTest::SetUp();
        ASSERT_EQ(SetScreenMode(640, 480, 8), 0);
        ASSERT_EQ(OpenWindow(640, 480, 8, 0, 0), 0);
        // A grey ramp, so NearestColourRGB has a palette to search.
        palette = OpenPalette(nullptr);
        ASSERT_GE(palette, 0);
        for (u32 i = 0; i < 768; ++i) PalettePointer(palette)->Rgb[i] = (u8)(i / 3);
        ASSERT_EQ(SetCurrentPalette(palette), 0);
        HeadlessClearFrames();
    }
    void TearDown() override {
        ClosePalette(palette);
        TrackTest::TearDown();
    }
    // Pixels of the bar's row that hold the HUD white, counted from its left end.
    static i32 BarWidth() {
        const u8 *row = DrawBuffer + (size_t)(LOADING_BAR_Y + 3) * LineBytes;
        i32 width = 0;
        while (width < 640 - LOADING_BAR_X && row[LOADING_BAR_X + width] == HudColours.White) ++width;
        return width;
    }
    static void Clear() { memset(DrawBuffer, HudColours.White ^ 0xFF, (size_t)LineBytes * 480); }
    // Exactly the given number of timer ticks from now.
    static void Wait(u32 ticks) {
        u32 start = ReadTimer();
        while (ReadTimer() - start < ticks) HeadlessAdvance(1000);
        ASSERT_EQ(ReadTimer() - start, ticks);
    }
};

std::vector<std::pair<i16, i16>> Calls;
void Record(i16 step, i16 total) { Calls.push_back({step, total}); }

TEST_F(LoadingBarTest, GrowsByStepAndByTime) {
    Calls.clear();
    OpenLoadingBar(10, "font", 7, Record);
    EXPECT_EQ(Calls, (std::vector<std::pair<i16, i16>>{{0, 10}}));
    for (int k = 0; k < 3; ++k) StepLoadingBar();
    Wait(300);
    Clear();
    DrawLoadingBar(3, 10, 0);  // 2 x 24 + min(300 x 24 / 600, 24)
    EXPECT_EQ(BarWidth(), 60);
    Wait(1000);
    Clear();
    DrawLoadingBar(3, 10, 0);  // a step grows no further than its width
    EXPECT_EQ(BarWidth(), 72);
    RefreshLoadingBar();
    EXPECT_EQ(Calls.back(), (std::pair<i16, i16>{3, 10}));
}

TEST_F(LoadingBarTest, StepsZeroAndOneStartAtTheLeft) {
    OpenLoadingBar(4, nullptr, 7, nullptr);
    for (i16 step : {0, 1}) {
        Clear();
        DrawLoadingBar(step, 4, 0);
        EXPECT_EQ(BarWidth(), 0) << step;
    }
    Wait(1500);  // a whole step's ticks
    Clear();
    DrawLoadingBar(1, 4, 0);
    EXPECT_EQ(BarWidth(), 61);
}

TEST_F(LoadingBarTest, SteppingStopsAtTheTotal) {
    OpenLoadingBar(3, nullptr, 7, nullptr);
    for (int k = 0; k < 7; ++k) StepLoadingBar();
    EXPECT_EQ(LoadingBarStep(), 3);
}

TEST_F(LoadingBarTest, CloseFillsAndPresents) {
    Calls.clear();
    OpenLoadingBar(5, nullptr, 7, LoadingBarCallback);
    HeadlessCapturePixels(true);
    Clear();
    CloseLoadingBar();
    ASSERT_EQ(HeadlessFrames().size(), 1u);
    const HeadlessFrame &frame = HeadlessFrames().back();
    ASSERT_EQ(frame.pixels.size(), 640u * 480u);
    for (i32 y : {LOADING_BAR_Y, LOADING_BAR_Y + 6}) {
        const u8 *row = frame.pixels.data() + (size_t)y * 640;
        for (i32 x = LOADING_BAR_X; x < LOADING_BAR_X + 244; ++x) ASSERT_EQ(row[x], HudColours.White) << x;
        EXPECT_NE(row[LOADING_BAR_X - 1], HudColours.White);
        EXPECT_NE(row[LOADING_BAR_X + 244], HudColours.White);
    }
    EXPECT_NE(frame.pixels[(size_t)(LOADING_BAR_Y + 7) * 640 + LOADING_BAR_X], HudColours.White);
    HeadlessCapturePixels(false);
    RefreshLoadingBar();  // the callback is forgotten
}

// A total of 0 or above 6000 would divide by zero; it is kept to 1..6000.
TEST_F(LoadingBarTest, TotalsOutsideTheRangeAreKeptIn) {
    struct {
        i16 total, kept;
        i32 width;  // after a whole load's ticks, at step 1
    } cases[] = {{0, 1, 244}, {-5, 1, 244}, {6000, 6000, 0}, {6001, 6000, 0}, {32767, 6000, 0}};
    for (auto &c : cases) {
        OpenLoadingBar(c.total, nullptr, 7, nullptr);
        EXPECT_EQ(LoadingBarTotal(), c.kept);
        Wait(6000);
        Clear();
        DrawLoadingBar(1, c.total, 0);
        EXPECT_EQ(BarWidth(), c.width) << c.total;
    }
}

} // namespace
