// The engine's mouse: motion read from the platform, kept as a position cut to
// 0..639 and 0..199; and the joysticks' open and close.
#include "engine/display2d/mouse.h"
#include "engine/core/system.h"
#include "platform/platform.h"

i32 MouseX, MouseY;

namespace {

constexpr i32 MOUSE_RIGHT = 639;
constexpr i32 MOUSE_BOTTOM = 199;

i32 Cut(i32 v, i32 top) {
    return v < 0 ? 0 : v > top ? top : v;
}

// One read: the position moves and is cut; the motion and buttons come back.
u16 ReadMouse(i32 *dx, i32 *dy) {
    *dx = *dy = 0;
    u32 buttons = WReadMouse(dx, dy);
    MouseX = Cut(MouseX + *dx, MOUSE_RIGHT);
    MouseY = Cut(MouseY + *dy, MOUSE_BOTTOM);
    return (u16)buttons;
}

} // namespace

i16 OpenMouse() {
    if (WOpenMouse() != 0) {
        SystemFlags &= ~SF_MOUSE;
        return -1;
    }
    MouseX = MouseY = 0;
    SystemFlags |= SF_MOUSE;
    return 0;
}

i16 MouseAvailable() {
    return SystemFlags & SF_MOUSE ? 0 : -1;
}

i16 SetMouseRange(u16, u16, u16) {
    return MouseAvailable();
}

u16 ReadMousePosition(u16 *x, u16 *y) {
    if (!(SystemFlags & SF_MOUSE)) return 0;
    i32 dx, dy;
    u16 buttons = ReadMouse(&dx, &dy);
    if (x) *x = (u16)MouseX;
    if (y) *y = (u16)MouseY;
    return buttons;
}

u16 ReadMouseMotion(u16 *dx, u16 *dy) {
    if (!(SystemFlags & SF_MOUSE)) return 0;
    i32 mx, my;
    u16 buttons = ReadMouse(&mx, &my);
    if (dx) *dx = (u16)mx;
    if (dy) *dy = (u16)my;
    return buttons;
}

i16 OpenJoysticks() {
    return WOpenJoysticks() == 0 ? 0 : -1;
}

void CloseJoysticks() {
    WCloseJoysticks();
}
