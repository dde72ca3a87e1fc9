// Joystick reads, calibration and the time-out settings.
#include "engine/core/joystick.h"
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "platform/platform.h"

// Set by a joystick read when an axis did not settle within the time-out; the
// platform's reads only report buttons, so calibration ends after one pass.
constexpr u32 JOYSTICK_AXIS_TIMEOUT = 0x8000;

u32 ReadJoystick1(i32 *x, i32 *y) {
    return WReadJoystick(x, y);
}

u32 ReadJoystick2(i32 *x, i32 *y) {
    return WReadJoystick2(x, y);
}

u32 ReadJoysticks(i32 *x, i32 *y) {
    u32 buttons = WReadJoystick(x, y);
    return buttons | WReadJoystick2(x, y);
}

u32 JoystickButtons1() {
    i32 x, y;
    return WReadJoystick(&x, &y);
}

u32 JoystickButtons2() {
    i32 x, y;
    return WReadJoystick2(&x, &y);
}

i32 CalibrateJoysticks() {
    if (!(SystemFlags & (SF_JOYSTICK1 | SF_JOYSTICK2))) return -1;
    i32 x, y;
    ReadJoysticks(&x, &y);
    u32 seen;
    do {
        JoystickTolerance += 10;
        seen = 0;
        for (int k = 0; k < 16; k++) seen |= ReadJoysticks(&x, &y);
        WWaitVerticalBlank();
    } while (seen & JOYSTICK_AXIS_TIMEOUT);
    JoystickTolerance += 5;
    JoystickTolerance1 = JoystickTolerance;
    JoystickTolerance2 = JoystickTolerance;
    return 0;
}

i32 GetJoystickTimeout() {
    return JoystickTimeout;
}

void SetJoystickTimeouts(i32 value) {
    JoystickTimeout = value;
    JoystickTimeout1 = value;
    JoystickTimeout2 = value;
}

i32 SetJoystickTimeout1(i32 value) {
    JoystickTimeout1 = value;
    return value;
}

i32 SetJoystickTimeout2(i32 value) {
    JoystickTimeout2 = value;
    return value;
}
