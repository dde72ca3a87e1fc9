// Joystick reads, calibration and the time-out settings.
#pragma once
#include "engine/core/qtypes.h"

// Button bits: first joystick 1, 2, 4, 8; second 16, 32, 64, 128.
u32 ReadJoystick1(i32 *x, i32 *y);
u32 ReadJoystick2(i32 *x, i32 *y);
// Both joysticks ORed; the second one's position is left in x and y.
u32 ReadJoysticks(i32 *x, i32 *y);
u32 JoystickButtons1();
u32 JoystickButtons2();
i32 CalibrateJoysticks();

i32 GetJoystickTimeout();
void SetJoystickTimeouts(i32 value);
i32 SetJoystickTimeout1(i32 value);
i32 SetJoystickTimeout2(i32 value);
