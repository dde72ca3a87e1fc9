// SDL backend events and input: the pump that drains SDL's queue into the
// shared keyboard and mouse (host_input.h) and the window's messages.
#include "platform/host/host_input.h"
#include "platform/host/sdl/sdl_internal.h"

namespace {

u32 ButtonBit(u8 button) {
    return button == SDL_BUTTON_LEFT ? 1u : button == SDL_BUTTON_RIGHT ? 2u : 0u;
}

void OnWindowEvent(const SDL_WindowEvent &w) {
    // The 3D device's hidden window has no say in the game's focus or life.
    SDL_Window *main = sdlhost::MainWindow();
    if (main && w.windowID != SDL_GetWindowID(main)) return;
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
    return hostinput::HasFocus();
}

// Presses and releases go to the shared keyboard; every press also reaches the
// window procedure, as its virtual-key code.
void OnKeyboardEvent(const SDL_KeyboardEvent &key) {
    bool pressed = key.type == SDL_KEYDOWN;
    if (pressed && !key.repeat) MessagePost(HostMessage{HM_KEYDOWN, VirtualKeyOf(key.keysym.sym)});
    u8 scan = ScanCodeOf(key.keysym.scancode);
    if (scan && !key.repeat) hostinput::OnKey(scan, pressed);
}

void OnMouseMotion(const SDL_MouseMotionEvent &motion) {
    hostinput::OnMouseMotion(motion.xrel, motion.yrel);
}

void OnMouseButton(const SDL_MouseButtonEvent &button) {
    u32 bit = ButtonBit(button.button);
    if (bit) hostinput::OnMouseButton(bit, button.type == SDL_MOUSEBUTTONDOWN);
}

void OnFocus(bool gained) {
    if (gained == hostinput::HasFocus()) return;
    hostinput::OnFocus(gained);
    HoldPointer(hostinput::MouseAcquired());
    MessagePost(HostMessage{HM_ACTIVATE, gained ? 1u : 0u});
}

// The game draws its own pointer and reads the mouse's movement: while the
// mouse is acquired the desktop's pointer is hidden and held in relative mode,
// so there is never a second pointer in the window for the game's to drift
// away from. It is let go with the focus (the desktop has it back) and while
// a box of the desktop's own asks the user something.
void HoldPointer(bool hold) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const SDL_bool want = hold ? SDL_TRUE : SDL_FALSE;
    if (SDL_GetRelativeMouseMode() != want) SDL_SetRelativeMouseMode(want);
}

// Every read takes the window's events first, so a key wait that reads only the
// key buffer still sees what was typed.
HostStatus KeyboardOpen() {
    if (!MainWindow()) return HOST_FAILED;
    return hostinput::KeyboardOpen();
}

HostStatus KeyboardAcquire() {
    Pump();
    return hostinput::KeyboardAcquire();
}

HostStatus KeyboardRead(HostKeyEvent *events, u32 capacity, u32 *count) {
    Pump();
    return hostinput::KeyboardRead(events, capacity, count);
}

HostStatus KeyboardState(u8 *state256) {
    Pump();
    return hostinput::KeyboardState(state256);
}

HostStatus MouseOpen() {
    if (!MainWindow()) return HOST_FAILED;
    return hostinput::MouseOpen();
}

HostStatus MouseAcquire() {
    Pump();
    const HostStatus status = hostinput::MouseAcquire();
    HoldPointer(hostinput::MouseAcquired());
    return status;
}

void MouseClose() {
    hostinput::MouseClose();
    HoldPointer(false);
}

HostStatus MouseRead(i32 *dx, i32 *dy, u32 *buttons) {
    Pump();
    return hostinput::MouseRead(dx, dy, buttons);
}

} // namespace sdlhost
