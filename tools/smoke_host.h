// What the smoke programs share about the host they run on: on the SDL host the
// frame stays in its window until Escape is pressed or the window is closed;
// on the headless host nothing waits and the recorded frames can be checked.
#pragma once
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "platform/host/host.h"
#include "platform/platform.h"

inline bool SmokeOnWindow() {
    return strcmp(CurrentHost()->name, "sdl") == 0;
}

// Keeps the window up, one display frame at a time, until Escape or a close.
inline void SmokeWaitForEscape(const char *program) {
    if (!SmokeOnWindow()) return;
    printf("%s: Escape or closing the window ends it\n", program);
    fflush(stdout);
    u32 active = WIsAppActive();
    for (;;) {
        if (WProcessMessages() == 0 || WQuitRequested()) return;
        // Devices lost in the background are taken back on return.
        if (WIsAppActive() && !active) WReacquireKeyboard();
        active = WIsAppActive();
        while (KeyHit())
            if ((GetKey() & 0xFF) == SC_ESCAPE) return;
        WWaitVerticalBlank();
    }
}
