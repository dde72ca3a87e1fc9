// The keyboard and mouse policy every backend shares (see host_input.h).
#include "platform/host/host_input.h"
#include <cstring>
#include <deque>

namespace {

struct Device {
    bool open;
    bool acquired;
    bool wanted; // acquired when the focus went: taken again when it comes back
};

struct InputState {
    bool focus = true; // a program starts in the foreground
    Device keyboard = {};
    Device mouse = {};
    std::deque<HostKeyEvent> keys;
    u8 keyState[256] = {};
    i32 mouseDx = 0, mouseDy = 0;
    u32 mouseButtons = 0;
    u32 mouseClicked = 0; // pressed since the last read, released or not
};
InputState I;

// A refusal for want of focus does not set wanted, so a device first asked for in the background
// must be acquired again once the focus is back.
HostStatus Acquire(Device &device) {
    if (!device.open) return HOST_FAILED;
    if (!I.focus) return HOST_NOT_ACQUIRED;
    device.acquired = true;
    return HOST_OK;
}

HostStatus Usable(const Device &device) {
    if (!device.open) return HOST_FAILED;
    if (!device.acquired) return HOST_NOT_ACQUIRED;
    return HOST_OK;
}

void LoseFocus(Device &device) {
    device.wanted = device.acquired;
    device.acquired = false;
}

void RegainFocus(Device &device) {
    if (device.wanted && device.open) device.acquired = true;
    device.wanted = false;
}

} // namespace

namespace hostinput {

void Reset() {
    I = InputState();
}

void OnKey(u8 scan, bool pressed) {
    I.keyState[scan] = pressed ? 0x80 : 0;
    // With KEY_BUFFER events waiting, a new one is dropped although keyState has already changed,
    // so a reader of events alone can miss a release that the table shows.
    if (I.keyboard.acquired && I.keys.size() < KEY_BUFFER)
        I.keys.push_back(HostKeyEvent{scan, (u8)(pressed ? 1 : 0)});
}

void OnMouseMotion(i32 dx, i32 dy) {
    if (!I.mouse.acquired) return;
    I.mouseDx += dx;
    I.mouseDy += dy;
}

void OnMouseButton(u32 button, bool pressed) {
    if (pressed) {
        // Must run before mouseButtons takes the new bits, or the mask would leave nothing. With
        // mouseButtons 1 and a report of 3, only bit 2 is added to mouseClicked.
        if (I.mouse.acquired) I.mouseClicked |= button & ~I.mouseButtons;
        I.mouseButtons |= button;
    } else {
        I.mouseButtons &= ~button;
    }
}

void OnFocus(bool gained) {
    // A repeated report has to stop here: a second loss would find the devices already released
    // and overwrite wanted with false, so nothing would be taken again on return.
    if (gained == I.focus) return;
    I.focus = gained;
    if (gained) {
        RegainFocus(I.keyboard);
        RegainFocus(I.mouse);
    } else {
        LoseFocus(I.keyboard);
        LoseFocus(I.mouse);
    }
}

bool HasFocus() {
    return I.focus;
}

HostStatus KeyboardOpen() {
    I.keyboard.open = true;
    return HOST_OK;
}

HostStatus KeyboardAcquire() {
    return Acquire(I.keyboard);
}

// Closing forgets what was typed; the keys held stay known for the next open.
void KeyboardClose() {
    // A fresh Device clears wanted too, so a keyboard closed in the background is not acquired
    // when the focus returns.
    I.keyboard = Device{};
    I.keys.clear();
}

HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count) {
    *count = 0;
    HostStatus status = Usable(I.keyboard);
    if (status != HOST_OK) return status;
    // Oldest first; events beyond capacity stay queued for the next call.
    while (*count < capacity && !I.keys.empty()) {
        events[(*count)++] = I.keys.front();
        I.keys.pop_front();
    }
    return HOST_OK;
}

HostStatus KeyboardState(u8 *state256) {
    HostStatus status = Usable(I.keyboard);
    if (status == HOST_OK) memcpy(state256, I.keyState, sizeof I.keyState);
    return status;
}

HostStatus MouseOpen() {
    I.mouse.open = true;
    return HOST_OK;
}

HostStatus MouseAcquire() {
    return Acquire(I.mouse);
}

void MouseClose() {
    I.mouse = Device{};
    // mouseButtons is kept, so a button still down reads as held after the next open and acquire.
    I.mouseDx = I.mouseDy = 0;
    I.mouseClicked = 0;
}

bool MouseAcquired() {
    return I.mouse.acquired;
}

// When the mouse is not usable the outputs are left unwritten, unlike KeyboardRead, which sets its
// count to 0 first.
HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons) {
    HostStatus status = Usable(I.mouse);
    if (status != HOST_OK) return status;
    *dx = I.mouseDx;
    *dy = I.mouseDy;
    *buttons = I.mouseButtons | I.mouseClicked;
    I.mouseDx = I.mouseDy = 0;
    I.mouseClicked = 0;
    return HOST_OK;
}

} // namespace hostinput
