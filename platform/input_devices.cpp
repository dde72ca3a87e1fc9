// Keyboard, mouse and joysticks for the engine: buffered key presses into the
// engine's key ring, the key-state table, mouse motion and joystick positions.
#include <cstring>
#include "engine/core/error.h"
#include "platform/platform.h"
#include "platform/host/host.h"
#include "platform/platform_internal.h"

namespace {

constexpr u32 KEY_EVENTS = 128;
constexpr u16 RING_SIZE = 24;
// A device in the background refuses acquisition for as long as it stays there;
// the retries stop after about a second so a re-acquire never hangs the game.
constexpr u64 ACQUIRE_LIMIT_US = 1000000;

struct InputState {
    u32 keyboardOpen;
    u32 mouseOpen;
};
InputState I;

i32 Reacquire(HostStatus (*acquire)()) {
    u64 begin = CurrentHost()->clockMicroseconds();
    while (acquire() != HOST_OK) {
        if (CurrentHost()->clockMicroseconds() - begin >= ACQUIRE_LIMIT_US) return -1;
        CurrentHost()->idle();
    }
    return 0;
}

// A read of a device that is not acquired tries once to take it first: a key
// wait must not spin for ever on a keyboard that was lost or never taken while
// the program was in the background, once the program is back in front.
template <class Read> HostStatus ReadAcquired(HostStatus (*acquire)(), Read read) {
    HostStatus status = read();
    if (status == HOST_NOT_ACQUIRED && acquire() == HOST_OK) status = read();
    return status;
}

u32 ReadJoystickButtons(u32 index, i32 *x, i32 *y) {
    i32 jx = 0, jy = 0;
    u32 buttons = 0;
    if (CurrentHost()->joystickRead(index, &jx, &jy, &buttons) != HOST_OK) jx = jy = 0, buttons = 0;
    if (x) *x = jx;
    if (y) *y = jy;
    return buttons & 0xF;
}

} // namespace

void ResetInputDevices() {
    I = InputState();
}

void CloseInputDevices() {
    if (I.keyboardOpen) CurrentHost()->keyboardClose();
    if (I.mouseOpen) CurrentHost()->mouseClose();
    I.keyboardOpen = I.mouseOpen = 0;
}

i32 WOpenKeyboard() {
    if (CurrentHost()->keyboardOpen() != HOST_OK) return -1;
    I.keyboardOpen = 1;
    return CurrentHost()->keyboardAcquire() == HOST_OK ? 0 : -1;
}

i32 WOpenMouse() {
    if (CurrentHost()->mouseOpen() != HOST_OK) return -1;
    I.mouseOpen = 1;
    return CurrentHost()->mouseAcquire() == HOST_OK ? 0 : -1;
}

i32 WReacquireKeyboard() {
    return I.keyboardOpen ? Reacquire(CurrentHost()->keyboardAcquire) : -1;
}

i32 WReacquireMouse() {
    return I.mouseOpen ? Reacquire(CurrentHost()->mouseAcquire) : -1;
}

// Appends the scan code of every press at the head of the engine's ring. When
// the ring is full the oldest unread key is dropped (the tail moves on), so the
// ring keeps the 23 newest keys instead of turning a full ring into an empty one.
i32 WReadKeyBuffer(u8 *ring, u16 *tail, u16 *index) {
    if (!ring || !index) return -1;
    HostKeyEvent events[KEY_EVENTS];
    u32 count = 0;
    HostDriver *host = CurrentHost();
    if (ReadAcquired(host->keyboardAcquire,
                     [&] { return host->keyboardRead(events, KEY_EVENTS, &count); }) != HOST_OK)
        return -1;
    u16 head = *index < RING_SIZE ? *index : 0;
    for (u32 i = 0; i < count && i < KEY_EVENTS; ++i) {
        if (!events[i].pressed) continue;
        ring[head] = events[i].scan;
        head = (u16)((head + 1) % RING_SIZE);
        if (tail && head == *tail) *tail = (u16)((*tail + 1) % RING_SIZE);
    }
    *index = head;
    return head;
}

// A keyboard that cannot be read holds no key, so nothing stays pressed while
// the program is in the background.
i32 WGetKeyState(u8 *state) {
    if (!state) return -1;
    HostDriver *host = CurrentHost();
    if (ReadAcquired(host->keyboardAcquire, [&] { return host->keyboardState(state); }) == HOST_OK)
        return 0;
    memset(state, 0, 256);
    return -1;
}

u32 WReadMouse(i32 *x, i32 *y) {
    i32 dx = 0, dy = 0;
    u32 buttons = 0;
    HostDriver *host = CurrentHost();
    if (ReadAcquired(host->mouseAcquire, [&] { return host->mouseRead(&dx, &dy, &buttons); }) !=
        HOST_OK)
        dx = dy = 0, buttons = 0;
    if (x) *x = dx;
    if (y) *y = dy;
    return buttons & 3;
}

u32 WReadJoystick(i32 *x, i32 *y) {
    return ReadJoystickButtons(0, x, y);
}

// Buttons in the high nibble so the two joysticks' results can be combined.
u32 WReadJoystick2(i32 *x, i32 *y) {
    return ReadJoystickButtons(1, x, y) << 4;
}
