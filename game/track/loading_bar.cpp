// The loading bar.
#include "game/track/loading_bar.h"
#include "engine/core/timer.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/track/hud_colours.h"

namespace {

// Draws a progress bar that creeps forward with time inside each step, from one shared state.
// Opening resets that state and picks the HUD colours the bar is painted with, stepping restarts
// the clock, and refreshing only calls the callback, if there is one. Closing paints the bar full
// and drops the callback.
struct LoadingBarState {
    i16 total = 1;
    i16 step = 0;
    u32 start = 0;
    u16 font = 0xFFFF;
    u16 colour = 0;
    LoadingBarRoutine callback = nullptr;
};
LoadingBarState B;

// A total of 0 would divide by zero, and above 6000 a step takes no ticks.
i16 TotalInRange(i32 total) { return (i16)(total < 1 ? 1 : total > LOADING_BAR_TICKS ? LOADING_BAR_TICKS : total); }

} // namespace

void OpenLoadingBar(i16 totalSteps, const char *, u16 colour, LoadingBarRoutine callback) {
    B.total = TotalInRange(totalSteps);
    B.step = 0;
    B.start = ReadTimer();
    B.font = 0xFFFF;
    B.colour = colour;
    B.callback = callback;
    SetHudColours();
    if (B.callback) B.callback(0, B.total);
}

void StepLoadingBar() {
    if (B.step >= B.total) return;
    ++B.step;
    B.start = ReadTimer();
}

void RefreshLoadingBar() {
    if (B.callback) B.callback(B.step, B.total);
}

void LoadingBarCallback(i16 step, i16 total) { DrawLoadingBar(step, total, 0); }

void DrawLoadingBar(i16 step, i16 total, i16 full) {
    i32 steps = TotalInRange(total);
    i64 stepWidth = LOADING_BAR_WIDTH / steps, stepTicks = LOADING_BAR_TICKS / steps;
    // With 10 steps each lasts 6000 / 10 = 600 ticks: at step 3, 300 ticks in, two whole steps and
    // half the third show, then the bar waits at three.
    i64 grow = (i64)(u32)(ReadTimer() - B.start) * stepWidth / stepTicks;
    i64 done = (step > 1 ? step - 1 : 0) * stepWidth;
    i64 width = full ? LOADING_BAR_WIDTH : done + (grow < stepWidth ? grow : stepWidth);
    if (width > LOADING_BAR_WIDTH) width = LOADING_BAR_WIDTH;
    DrawFilledBox(LOADING_BAR_X, LOADING_BAR_Y, (i32)width, LOADING_BAR_HEIGHT, HudColours.White);
}

void CloseLoadingBar() {
    // Step widths are rounded down, so the last step may end short of the full width.
    DrawLoadingBar(B.step, B.total, 1);
    DumpWindow(CurrentWindowNumber);
    if (B.font != 0xFFFF) CloseFont(B.font);
    B.font = 0xFFFF;
    B.callback = nullptr;
}

i16 LoadingBarStep() { return B.step; }
i16 LoadingBarTotal() { return B.total; }
