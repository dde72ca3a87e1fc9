// The console's text position (a no-op), the replace question, lower-casing and
// the timer rate from a counter divisor.
#include "engine/display2d/screen_services.h"
#include <cctype>
#include <cstdio>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "platform/platform.h"

namespace {

constexpr u32 COUNTER_HZ = 1193280;
constexpr u8 SC_A = 30;

} // namespace

void SetTextPosition(i16, i16) {}

i16 ConfirmReplace(const char *name) {
    if (SystemFlags & SF_REPLACE_ALL) return 1;
    for (;;) {
        char question[320];
        snprintf(question, sizeof question, "File %s exists. Replace? (y/n/a)\n", name ? name : "");
        WConsolePrint(question);
        // A console that has run dry can never say yes: leave the file alone.
        u8 scan = ReadScanCode(SC_N);
        if (scan == SC_Y) return 1;
        if (scan == SC_A) {
            SystemFlags |= SF_REPLACE_ALL;
            return 1;
        }
        if (scan == SC_N) return 0;
    }
}

i16 StringToLower(char *text) {
    if (!text) return 0;
    for (; *text; ++text) *text = (char)tolower((unsigned char)*text);
    return 0;
}

u32 SetTimerDivisor(u8 high, u8 low) {
    u32 divisor = (u32)high * 256 + low;
    if (divisor == 0) divisor = 65536;
    TimerRate = COUNTER_HZ / divisor;
    TimerInverse = 1.0f / (float)TimerRate;
    return TimerRate;
}
