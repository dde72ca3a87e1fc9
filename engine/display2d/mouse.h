// The mouse as the engine keeps it (an absolute position on a 640 x 200 range)
// and the joystick open and close of the display side.
#pragma once
#include "engine/core/qtypes.h"

extern i32 MouseX, MouseY;

i16 OpenMouse();
i16 MouseAvailable();
i16 SetMouseRange(u16 width, u16 height, u16 speed);
u16 ReadMousePosition(u16 *x, u16 *y);
u16 ReadMouseMotion(u16 *dx, u16 *dy);
i16 OpenJoysticks();
void CloseJoysticks();
