// A crude day number, its text, and the local date and time as text.
#pragma once
#include "engine/core/qtypes.h"

// Seconds since 1970 / 86400 + 25550 (70 years of 365 days).
u32 DayNumber();
// out holds 32 bytes.
i16 DateText(u32 day, char *out);
// The standard text of the current local time ("Wed Jun 30 21:49:08 1993\n");
// out holds 32 bytes.
i16 DateTimeText(char *out);
