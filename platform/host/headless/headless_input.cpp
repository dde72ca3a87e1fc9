// Headless input: scripted key presses and mouse motion; devices that lose
// acquisition when the program is put in the background; and the guard that
// stops a blocking wait from spinning forever on input nobody scripted.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"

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

struct Device {
    bool open;
    bool acquired;
};

struct InputState {
    bool active = true; // a program starts in the foreground
    Device keyboard = {};
    Device mouse = {};
    std::deque<HostKeyEvent> keys;
    u8 keyState[256] = {};
    i32 mouseDx = 0, mouseDy = 0;
    u32 mouseButtons = 0;
    u32 emptyReads = 0;
    HeadlessStarvedHandler starved = DefaultStarved;
};
InputState I;

HostStatus Acquire(Device &device) {
    if (!device.open) return HOST_FAILED;
    if (!I.active) return HOST_NOT_ACQUIRED;
    device.acquired = true;
    return HOST_OK;
}

HostStatus Usable(const Device &device) {
    if (!device.open) return HOST_FAILED;
    if (!device.acquired) return HOST_NOT_ACQUIRED;
    return HOST_OK;
}

} // namespace

namespace headless {

void ResetInput() {
    I = InputState();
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

void SetInputActive(bool active) {
    I.active = active;
    // Foreground devices are lost in the background and must be acquired again.
    if (!active) I.keyboard.acquired = I.mouse.acquired = false;
}

bool InputActive() {
    return I.active;
}

HostStatus KeyboardOpen() {
    if (Failures() & HF_KEYBOARD) return HOST_FAILED;
    I.keyboard.open = true;
    return HOST_OK;
}

HostStatus KeyboardAcquire() {
    return Acquire(I.keyboard);
}

void KeyboardClose() {
    I.keyboard = Device{false, false};
}

HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count) {
    *count = 0;
    HostStatus status = Usable(I.keyboard);
    if (status == HOST_OK) {
        while (*count < capacity && !I.keys.empty()) {
            events[(*count)++] = I.keys.front();
            I.keys.pop_front();
        }
    }
    if (*count)
        NoteProgress();
    else
        NoteEmptyRead("keyboard");
    return status;
}

HostStatus KeyboardState(u8 *state256) {
    HostStatus status = Usable(I.keyboard);
    if (status == HOST_OK) memcpy(state256, I.keyState, sizeof I.keyState);
    return status;
}

HostStatus MouseOpen() {
    if (Failures() & HF_MOUSE) return HOST_FAILED;
    I.mouse.open = true;
    return HOST_OK;
}

HostStatus MouseAcquire() {
    return Acquire(I.mouse);
}

void MouseClose() {
    I.mouse = Device{false, false};
}

HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons) {
    HostStatus status = Usable(I.mouse);
    if (status != HOST_OK) return status;
    *dx = I.mouseDx;
    *dy = I.mouseDy;
    *buttons = I.mouseButtons;
    I.mouseDx = I.mouseDy = 0;
    return HOST_OK;
}

} // namespace headless

void HeadlessPressKey(u8 scan) {
    I.keyState[scan] = 0x80;
    I.keys.push_back(HostKeyEvent{scan, 1});
    headless::NoteProgress();
}

void HeadlessReleaseKey(u8 scan) {
    I.keyState[scan] = 0;
    I.keys.push_back(HostKeyEvent{scan, 0});
    headless::NoteProgress();
}

void HeadlessTypeKeys(const std::vector<u8> &scans) {
    for (u8 scan : scans) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
}

void HeadlessMoveMouse(i32 dx, i32 dy, u32 buttons) {
    I.mouseDx += dx;
    I.mouseDy += dy;
    I.mouseButtons = buttons;
}

void HeadlessSetStarvedHandler(HeadlessStarvedHandler handler) {
    I.starved = handler ? handler : DefaultStarved;
}
