// Picks the host backend once from the environment: QEN_HOST names it
// ("headless" or "sdl"); without it the windowed host is used when a display is
// there to show it (DISPLAY or WAYLAND_DISPLAY set) and can be opened.
#include "platform/host/host.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef QEN_HAVE_SDL
#include "platform/host/sdl/sdl.h"
#endif

namespace {

struct SelectionState {
    HostDriver *chosen;
};
SelectionState S;

bool Set(const char *name) {
    const char *value = getenv(name);
    return value && *value;
}

// Nothing is open yet to print into, so notes go to the error stream. A window
// wanted and not had is always noted: a program silently running headless where
// a display is set would look hung. `why` names what asked for the window.
HostDriver *Windowed(const char *why) {
    const char *value = getenv(why);
#ifdef QEN_HAVE_SDL
    if (SdlAvailable()) return SdlDriver();
    fprintf(stderr, "%s=%s: no display can be opened; using headless.\n", why, value);
#else
    fprintf(stderr, "%s=%s: built without SDL2; using headless.\n", why, value);
#endif
    return HeadlessDriver();
}

HostDriver *Choose() {
    const char *wanted = getenv("QEN_HOST");
    if (wanted && strcmp(wanted, "headless") == 0) return HeadlessDriver();
    if (wanted && strcmp(wanted, "sdl") == 0) return Windowed("QEN_HOST");
    if (wanted && *wanted) {
        fprintf(stderr, "QEN_HOST=%s: no such host; using headless.\n", wanted);
        return HeadlessDriver();
    }
    if (Set("DISPLAY")) return Windowed("DISPLAY");
    if (Set("WAYLAND_DISPLAY")) return Windowed("WAYLAND_DISPLAY");
    return HeadlessDriver();
}

} // namespace

HostDriver *CurrentHost() {
    if (!S.chosen) S.chosen = Choose();
    return S.chosen;
}

void HostForgetSelection() {
    S.chosen = nullptr;
}
