// The motorbike's faring window: its textures and the mileometer's sprite
// port, opened and closed with the race. The window itself is not available
// in this configuration, so nothing is drawn in it.
#pragma once
#include "engine/core/qtypes.h"

struct FaringHandles {
    u16 window;      // 0xFFFF: not open
    u16 port;        // the window's sprite port
    i16 body, shadow, panel;  // texture handles, -1 none
    u16 mileometer;  // sprite port
};
extern FaringHandles Faring;

void OpenFaringWindow();
void CloseFaringWindow();
// -1 while the window or its port is not open; else glyph 156 of the panel
// font and the car's two dials.
i16 DrawFaring(u16 car);

// The dials: kind 7 the speed in mph, kind 8 the engine's revs. A needle
// turns in proportion to its word, from down-left at 0 clockwise over three
// quarters of a turn to down-right at full; words outside 0..full stop at
// the ends.
constexpr u16 FARING_DIAL_SPEED = 7, FARING_DIAL_REVS = 8;
constexpr i32 FARING_SPEED_FULL_MPH = 200, FARING_REVS_FULL = 16384;
struct FaringNeedle {
    i32 x0, y0, x1, y1;  // the centre of the dial and the needle's tip
};
FaringNeedle FaringNeedleEnd(u16 kind, i32 word, bool large);
// Five parallel lines into the current sprite port: the needle, and its
// copies one pixel away in x and in y on either side.
void DrawFaringNeedle(u16 kind, i32 word, bool large, u32 colour);
// The car's two dashboard words: its speed in mph, and its engine's revs (a
// computer car's own reading when it has no handling model).
void FaringDialWords(u16 car, i32 *speed, i32 *revs);
// The odometer's last n digits, zero-padded, into the mileometer's port; the
// last digit rolls on while the fraction (of 64) is 56..63. -1 without a port.
i16 DrawMileometer(u32 value, u32 fraction64, u16 digits);
