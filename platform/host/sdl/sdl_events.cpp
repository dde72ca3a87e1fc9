// SDL backend events and input: the pump that drains SDL's queue into the key
// buffer, the key table, the mouse motion and the window's messages; keyboard
// and mouse that work only while acquired, and are lost with the focus.
#include <cstring>
#include <deque>
#include "platform/host/sdl/sdl_internal.h"

namespace {

// As many buffered key events as the device keeps; later ones are lost.
constexpr u32 KEY_BUFFER = 128;

struct Device {
    bool open;
    bool acquired;
};

struct InputState {
    bool focus = true; // a program starts in the foreground
    Device keyboard = {};
    Device mouse = {};
    std::deque<HostKeyEvent> keys;
    u8 keyState[256] = {};
    i32 mouseDx = 0, mouseDy = 0;
    u32 mouseButtons = 0;
};
InputState I;

HostStatus Usable(const Device &device) {
    if (!device.open) return HOST_FAILED;
    if (!device.acquired) return HOST_NOT_ACQUIRED;
    return HOST_OK;
}

u32 ButtonBit(u8 button) {
    return button == SDL_BUTTON_LEFT ? 1u : button == SDL_BUTTON_RIGHT ? 2u : 0u;
}

void GrabMouse(bool grab) {
    SDL_SetRelativeMouseMode(grab ? SDL_TRUE : SDL_FALSE);
}

void OnWindowEvent(const SDL_WindowEvent &w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Only a request: the game closes the system when it is ready.
        sdlhost::MessagePost(HostMessage{HM_DESTROY, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        sdlhost::OnFocus(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        sdlhost::OnFocus(false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        sdlhost::PresentAgain();
        break;
    default:
        break;
    }
}

} // namespace

namespace sdlhost {

void Pump() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKeyboardEvent(e.key);
            break;
        case SDL_MOUSEMOTION:
            OnMouseMotion(e.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnMouseButton(e.button);
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(e.window);
            break;
        case SDL_QUIT:
            MessagePost(HostMessage{HM_DESTROY, 0});
            break;
        case SDL_JOYDEVICEREMOVED:
            OnJoystickRemoved(e.jdevice.which);
            break;
        default:
            break;
        }
    }
}

bool HasFocus() {
    return I.focus;
}

// Presses and releases go to the buffer while the keyboard is acquired; letters
// also reach the window procedure as virtual-key codes (upper-case letters).
void OnKeyboardEvent(const SDL_KeyboardEvent &key) {
    bool pressed = key.type == SDL_KEYDOWN;
    if (pressed && !key.repeat && key.keysym.sym >= SDLK_a && key.keysym.sym <= SDLK_z)
        MessagePost(HostMessage{HM_KEYDOWN, (u32)(key.keysym.sym - SDLK_a + 'A')});
    u8 scan = ScanCodeOf(key.keysym.scancode);
    if (!scan || key.repeat || !I.keyboard.acquired) return;
    I.keyState[scan] = pressed ? 0x80 : 0;
    if (I.keys.size() < KEY_BUFFER) I.keys.push_back(HostKeyEvent{scan, (u8)(pressed ? 1 : 0)});
}

void OnMouseMotion(const SDL_MouseMotionEvent &motion) {
    if (!I.mouse.acquired) return;
    I.mouseDx += motion.xrel;
    I.mouseDy += motion.yrel;
}

void OnMouseButton(const SDL_MouseButtonEvent &button) {
    if (!I.mouse.acquired) return;
    if (button.type == SDL_MOUSEBUTTONDOWN)
        I.mouseButtons |= ButtonBit(button.button);
    else
        I.mouseButtons &= ~ButtonBit(button.button);
}

// Foreground devices are lost with the focus and hold nothing while away.
void OnFocus(bool gained) {
    if (gained == I.focus) return;
    I.focus = gained;
    MessagePost(HostMessage{HM_ACTIVATE, gained ? 1u : 0u});
    if (!gained) {
        I.keyboard.acquired = I.mouse.acquired = false;
        I.keys.clear();
        memset(I.keyState, 0, sizeof I.keyState);
        I.mouseDx = I.mouseDy = 0;
        I.mouseButtons = 0;
        GrabMouse(false);
    }
}

HostStatus KeyboardOpen() {
    if (!MainWindow()) return HOST_FAILED;
    I.keyboard.open = true;
    return HOST_OK;
}

HostStatus KeyboardAcquire() {
    Pump();
    if (!I.keyboard.open) return HOST_FAILED;
    if (!I.focus) return HOST_NOT_ACQUIRED;
    I.keyboard.acquired = true;
    return HOST_OK;
}

void KeyboardClose() {
    I.keyboard = Device{false, false};
    I.keys.clear();
    memset(I.keyState, 0, sizeof I.keyState);
}

HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count) {
    Pump();
    *count = 0;
    HostStatus status = Usable(I.keyboard);
    if (status != HOST_OK) return status;
    while (*count < capacity && !I.keys.empty()) {
        events[(*count)++] = I.keys.front();
        I.keys.pop_front();
    }
    return HOST_OK;
}

HostStatus KeyboardState(u8 *state256) {
    Pump();
    HostStatus status = Usable(I.keyboard);
    if (status == HOST_OK) memcpy(state256, I.keyState, sizeof I.keyState);
    return status;
}

HostStatus MouseOpen() {
    if (!MainWindow()) return HOST_FAILED;
    I.mouse.open = true;
    return HOST_OK;
}

// The pointer is held by the window while the mouse is acquired, so motion
// keeps coming at the screen's edges.
HostStatus MouseAcquire() {
    Pump();
    if (!I.mouse.open) return HOST_FAILED;
    if (!I.focus) return HOST_NOT_ACQUIRED;
    I.mouse.acquired = true;
    GrabMouse(true);
    return HOST_OK;
}

void MouseClose() {
    if (I.mouse.acquired) GrabMouse(false);
    I.mouse = Device{false, false};
    I.mouseDx = I.mouseDy = 0;
    I.mouseButtons = 0;
}

HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons) {
    Pump();
    HostStatus status = Usable(I.mouse);
    if (status != HOST_OK) return status;
    *dx = I.mouseDx;
    *dy = I.mouseDy;
    *buttons = I.mouseButtons;
    I.mouseDx = I.mouseDy = 0;
    return HOST_OK;
}

} // namespace sdlhost
