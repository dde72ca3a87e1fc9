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

// Nothing is open yet to print into, so notes go to the error stream.
HostDriver *Windowed(bool asked) {
#ifdef QEN_HAVE_SDL
    if (SdlAvailable()) return SdlDriver();
    if (asked) fprintf(stderr, "QEN_HOST=sdl: no display can be opened; using headless.\n");
#else
    if (asked) fprintf(stderr, "QEN_HOST=sdl: built without SDL2; using headless.\n");
#endif
    return HeadlessDriver();
}

HostDriver *Choose() {
    const char *wanted = getenv("QEN_HOST");
    if (wanted && strcmp(wanted, "headless") == 0) return HeadlessDriver();
    if (wanted && strcmp(wanted, "sdl") == 0) return Windowed(true);
    if (wanted && *wanted) {
        fprintf(stderr, "QEN_HOST=%s: no such host; using headless.\n", wanted);
        return HeadlessDriver();
    }
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return Windowed(false);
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
