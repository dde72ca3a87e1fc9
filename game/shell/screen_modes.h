// Screen modes: the race screen's resolution and colour depth chosen from the
// settings and what the display offers, changes of it between and during races,
// and the wrappers every screen and window open and close of the game goes through.
#pragma once
#include "engine/core/qtypes.h"

struct Resolution {
    u16 width, height;
};
// The resolutions the game knows, smallest first, ended by a zero width.
constexpr u32 RESOLUTION_ROWS = 13;
extern const Resolution Resolutions[RESOLUTION_ROWS + 1];

// Colour modes: 0 = 8, 1 = 16, 2 = 32 bits per pixel; any other is 8 bits.
u16 ColourModeBits(i32 colourMode);

// In the engine's mode table and, for the software renderer, 8 bits.
bool ModeUsable(u16 width, u16 height, u16 bits, u16 software);
bool ModeUsableForConfig(u16 width, u16 height, u16 bits);
// 640 x 480 when usable and offered, else the first such row; 0, or 255 when none.
u8 FindModeForDepth(u16 *width, u16 *height, u16 bits, u16 software);
u8 FindModeForConfigDepth(u16 *width, u16 *height, u16 bits);
// The requested mode, or the nearest one trying each colour mode from the given
// one, then the other renderer when 3D hardware is present: 0 with the answer
// written back, or -1.
i16 PickResolution(u16 *width, u16 *height, i16 *colourMode, u16 *software, u16 hardwarePresent);
// PickResolution on the settings; saves them on success.
i16 ChooseStartResolution();
void FindNearestAvailableRes();
// Forgets FindNearestAvailableRes's last choice.
void ResetNearestAvailableRes();

// The race's screen mode from the settings; set up the renderer when it changed
// or force is set.
void SelectScreenMode(u16 force);
void SetDefaultScreenResolution();
// True when the mode was changed.
bool ScreenResolution(u16 width, u16 height, u16 bits);
// The race view at another size in a window of that size; 1.
i16 ResizeRaceView(u16 width, u16 height);
// 16 pixels of width narrower or wider, at the screen's aspect, within half the
// screen width (never below 16) and the screen width.
i16 ShrinkRaceView();
i16 GrowRaceView();
// 0 when the configured resolution, or another, is usable at 8 bits for the
// engine's renderer (which it then selects); -1 reported otherwise.
i16 CheckGraphicsModes();

// Counted and traced opens and closes. A depth of 0xFFFF is the screen's
// current depth (screens) or the configured colour depth (windows).
void LogOpenScreen(u16 width, u16 height, u16 bits);
u16 LogOpenWindow(u16 width, u16 height, u16 x, u16 y, u16 bits);
void LogCloseWindow(u16 window);
void LogCloseScreen();
// Screens and windows open through the wrappers, and the depth of the last screen.
u16 OpenScreenCount();
u16 OpenWindowCount();
u16 LastScreenDepth();
// Back to no screen or window counted (tests, and a fresh start-up).
void ResetScreenModes();
