// Race times as text (hundredths of a second).
#pragma once
#include "engine/core/qtypes.h"

constexpr i32 NO_TIME = 0x7FFFFFFF;  // prints as 0

// "%.1d:%.2d.%.2d" of minutes, seconds and hundredths; out holds 16 bytes.
char *FormatTime(char *out, i32 time);
