// Game controllers for the engine: the input-device list made at system open
// (the keyboard, the mouse and the game controllers), joystick records with
// their dead zone and constant-force effect, and the routines the engine's
// joystick call-throughs pass to unchanged.
#pragma once
#include "engine/core/qtypes.h"

constexpr u32 MAXINPUTDEVICES = 8;
// The low byte of an input device's type.
constexpr u32 INPUT_DEVICE_MOUSE = 2;
constexpr u32 INPUT_DEVICE_KEYBOARD = 3;
constexpr u32 INPUT_DEVICE_JOYSTICK = 4;

struct InputDevice {
    char InstanceName[128];
    char ProductName[128];
    u32 DevType;
};
extern InputDevice InputDevices[MAXINPUTDEVICES];
extern u32 NumInputDevices;

// WOpenJoysticks and WCloseJoysticks are with the other devices in platform.h.
i32 WReacquireJoysticks();
u32 WGetJoystickCount();
const char *WGetJoystickName(i32 joystick);
// Axes 0..65535 (centre 32768), hat in hundredths of a degree (0xFFFFFFFF
// centred); bit i of the result is button i. A joystick that cannot be read
// answers centred axes and no buttons.
u32 WReadJoystickDevice(i32 joystick, i32 *x, i32 *y, u32 *hat);
// Dead zone in hundredths of a percent of the axis range (0..10000).
i32 WSetJoystickDeadZone(i32 joystick, i32 value);
i32 WJoystickHasForce(i32 joystick);
i32 WSetJoystickForce(i32 joystick, float magnitude);
i32 WPlayJoystickForce(i32 joystick, float dx, float dy, float magnitude, float duration);
i32 WFreeJoystickForce(i32 joystick);
i32 WStartJoystickForcePolar(i32 joystick);
void WCreateJoystickJolt(i32 joystick);
i32 WJoystickActuatorsOn(i32 joystick);
// The enumeration steps: one listed device, with whether a joystick can play a
// constant force (1 to go on, 0 when the list is full), and the constant force
// found on a joystick (0: stop looking).
i32 WEnumInputDevicesCallback(const InputDevice *device, u32 hasForce);
i32 WEnumConstantForceCallback(i32 joystick);
