// Race times as text.
#include "game/track/time_format.h"
#include <cstdio>

// Splits hundredths into minutes, seconds and rest: 7545 gives "1:15.45".
char *FormatTime(char *out, i32 time) {
    if (time == NO_TIME) time = 0;
    snprintf(out, 16, "%.1d:%.2d.%.2d", time / 6000, time / 100 % 60, time % 100);
    return out;
}
