// The loading bar: a thin bar across the loading picture that grows a step
// per loading stage and smoothly by time within a step.
#pragma once
#include "engine/core/qtypes.h"

typedef void (*LoadingBarRoutine)(i16 step, i16 total);

constexpr i32 LOADING_BAR_X = 202, LOADING_BAR_Y = 436;
constexpr i32 LOADING_BAR_WIDTH = 244, LOADING_BAR_HEIGHT = 7;
// Timer ticks the whole load is expected to take, shared out over the steps.
constexpr i32 LOADING_BAR_TICKS = 6000;

// totalSteps is kept within 1..6000; fontName is not read. Calls the callback
// with (0, total) when there is one.
void OpenLoadingBar(i16 totalSteps, const char *fontName, u16 colour, LoadingBarRoutine callback);
void StepLoadingBar();
void RefreshLoadingBar();
void LoadingBarCallback(i16 step, i16 total);
void DrawLoadingBar(i16 step, i16 total, i16 full);
// Draws the bar full and presents the screen.
void CloseLoadingBar();
i16 LoadingBarStep();
i16 LoadingBarTotal();
