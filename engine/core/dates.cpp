// A crude day number, its text, and the local date and time as text.
#include "engine/core/dates.h"
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr u32 DATE_TEXT_SIZE = 32;

} // namespace

u32 DayNumber() {
    return (u32)(time(nullptr) / 86400) + 25550;
}

i16 DateText(u32 day, char *out) {
    snprintf(out, DATE_TEXT_SIZE, "%u-%u-%u", day % 366 % 31, day % 366 / 31, day / 366);
    return 0;
}

i16 DateTimeText(char *out) {
    static const char *const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) {
        out[0] = 0;
        return 0;
    }
    // Spelled out rather than through the locale so the text is the same everywhere.
    char text[64];
    snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[local.tm_wday % 7],
             months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
             local.tm_year + 1900);
    size_t n = strnlen(text, DATE_TEXT_SIZE - 1);
    memcpy(out, text, n);
    out[n] = 0;
    return 0;
}
