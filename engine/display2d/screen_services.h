// Small services kept with the screen code: the console's text position, the
// replace question, lower-casing, and the timer rate from a divisor.
#pragma once
#include "engine/core/qtypes.h"

void SetTextPosition(i16 line, i16 column);
// 1 to replace the file, 0 not to.
i16 ConfirmReplace(const char *name);
i16 StringToLower(char *text);
// The timer's rate from the divisor of a 1193280 Hz counter; divisor 0 is 65536.
u32 SetTimerDivisor(u8 high, u8 low);

// SystemFlags bit: the user answered "all" to the replace question.
constexpr u32 SF_REPLACE_ALL = 0x200000;
