// What the X server itself shows and where it has the pointer, asked on a
// connection of our own (kept apart: the X headers' names clash with the
// engine's).
#pragma once
#include "engine/core/qtypes.h"

// The share (0..1) of the rectangle of the screen (the whole screen when its
// width is 0) showing the colour 0xRRGGBB; -1 when no picture can be taken.
double ScreenShare(u32 colour, i32 x = 0, i32 y = 0, u32 width = 0, u32 height = 0);

// Where the X server has the pointer, in screen coordinates; false when it
// cannot be asked.
bool PointerPosition(i32 *x, i32 *y);
