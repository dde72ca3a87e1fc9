// Lap times and gaps as text.
#include "game/presentation/lap_time_text.h"
#include <cstdio>

void FormatLapTime(i32 time, char *out, bool signedForm) {
    // In 64 bits: the magnitude of the most negative time does not fit 32.
    const i64 value = time < 0 ? -(i64)time : (i64)time;
    const char *sign = !signedForm ? "" : time < 0 ? "- " : "+ ";
    const i64 minutes = value / 6000, seconds = value / 100 % 60, hundredths = value % 100;
    if (minutes > 0)
        snprintf(out, 16, "%s%lld:%02lld.%02lld", sign, (long long)minutes, (long long)seconds,
                 (long long)hundredths);
    else
        snprintf(out, 16, "%s%lld.%02lld", sign, (long long)seconds, (long long)hundredths);
}
