// Headless input: scripted key presses and mouse motion fed to the shared
// keyboard and mouse, and the guard that stops a blocking wait from spinning
// forever on input nobody scripted.
#include <cstdio>
#include <cstdlib>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_input.h"

namespace {

// Consecutive empty reads, with no virtual time passing, that mark a wait as stuck.
constexpr u32 STARVED_READS = 10000;

void DefaultStarved(const char *what) {
    fprintf(stderr,
            "headless host: a wait on the %s got nothing after %u reads; no input was "
            "scripted for it (see HeadlessSetStarvedHandler)\n",
            what, STARVED_READS);
    abort();
}

struct InputState {
    u32 emptyReads = 0;
    HeadlessStarvedHandler starved = DefaultStarved;
};
InputState I;

} // namespace

namespace headless {

void ResetInput() {
    I = InputState();
    hostinput::Reset();
}

void ResetStarvation() {
    I.emptyReads = 0;
}

void NoteEmptyRead(const char *what) {
    if (++I.emptyReads < STARVED_READS) return;
    I.emptyReads = 0;
    (I.starved ? I.starved : DefaultStarved)(what);
}

void NoteProgress() {
    I.emptyReads = 0;
}

HostStatus KeyboardOpen() {
    if (Failures() & HF_KEYBOARD) return HOST_FAILED;
    return hostinput::KeyboardOpen();
}

HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count) {
    HostStatus status = hostinput::KeyboardRead(events, capacity, count);
    if (*count)
        NoteProgress();
    else
        NoteEmptyRead("keyboard");
    return status;
}

HostStatus MouseOpen() {
    if (Failures() & HF_MOUSE) return HOST_FAILED;
    return hostinput::MouseOpen();
}

} // namespace headless

void HeadlessPressKey(u8 scan) {
    hostinput::OnKey(scan, true);
    headless::NoteProgress();
}

void HeadlessReleaseKey(u8 scan) {
    hostinput::OnKey(scan, false);
    headless::NoteProgress();
}

void HeadlessTypeKeys(const std::vector<u8> &scans) {
    for (u8 scan : scans) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
}

void HeadlessMoveMouse(i32 dx, i32 dy, u32 buttons) {
    hostinput::OnMouseMotion(dx, dy);
    hostinput::OnMouseButton(buttons & 3, true);
    hostinput::OnMouseButton(~buttons & 3, false);
}

void HeadlessSetStarvedHandler(HeadlessStarvedHandler handler) {
    I.starved = handler ? handler : DefaultStarved;
}
