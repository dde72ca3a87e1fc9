// Unit conversions of the presentation and the menus. Speeds are in centimetres
// per second; every result truncates toward zero.
#pragma once
#include "engine/core/qtypes.h"

i32 SpeedToMph(i32 speed);
i32 SpeedToKph(i32 speed);
i32 MphToSpeed(i32 mph);
// value x 32 / 39: a reading scaled to the faring dial.
i32 ScaleToFaringDial(i32 value);
i16 ScaleToFaringDialInt(i16 value);
