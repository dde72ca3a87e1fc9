// Picks the host backend once from the environment.
#include "platform/host/host.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct SelectionState {
    HostDriver *chosen;
};
SelectionState S;

HostDriver *Choose() {
    const char *wanted = getenv("QEN_HOST");
    if (!wanted || !*wanted || strcmp(wanted, "headless") == 0) return HeadlessDriver();
    // Nothing is open yet to print into, so the note goes to the error stream.
    if (strcmp(wanted, "sdl") == 0)
        fprintf(stderr, "QEN_HOST=sdl: the windowed host is not built yet; using headless.\n");
    else
        fprintf(stderr, "QEN_HOST=%s: no such host; using headless.\n", wanted);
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
