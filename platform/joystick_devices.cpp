// Game controllers: the input-device list, the joystick records set up by
// WOpenJoysticks, their reads with a dead zone, and the constant-force effect.
#include <cmath>
#include <cstring>
#include "engine/core/error.h"
#include "platform/host/host.h"
#include "platform/joysticks.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

InputDevice InputDevices[MAXINPUTDEVICES];
u32 NumInputDevices;

namespace {

constexpr i32 AXIS_CENTRE = 32768;
constexpr i32 AXIS_MAX = 65535;
constexpr u32 DEAD_ZONE_FULL = 10000;
constexpr u32 FORCE_FULL = 10000;
constexpr u32 HAT_CENTRED = 0xFFFFFFFF;
constexpr u32 JOLT_DURATION = 200000; // microseconds

struct JoystickRecord {
    u8 device;        // index into the input-device list
    u8 controller;    // index into the host's list of game controllers
    u8 constantForce; // it can play a constant force
    u8 open;
    u8 effect; // a constant-force effect exists
    u32 deadZone;
    // What the effect keeps between calls: magnitude, duration (0 unending)
    // and direction.
    u32 magnitude;
    u32 duration;
    i32 dirX, dirY;
};

struct JoystickState {
    JoystickRecord records[MAXINPUTDEVICES];
    u32 count;
    bool printList; // the enumeration going on prints each device
};
JoystickState J;

// A name longer than its field is cut to fit, with its zero.
void CopyName(char (&field)[128], const char *name) {
    size_t length = strnlen(name, sizeof field - 1);
    memcpy(field, name, length);
    field[length] = 0;
}

InputDevice Named(const char *instance, const char *product, u32 type) {
    InputDevice d = {};
    CopyName(d.InstanceName, instance);
    CopyName(d.ProductName, product);
    d.DevType = type;
    return d;
}

// Lists every attached device through the enumeration callback: the keyboard
// and the mouse, which every desktop has, then the game controllers.
void FillList(bool print) {
    NumInputDevices = 0;
    J.count = 0;
    J.printList = print;
    InputDevice keyboard = Named("Keyboard", "Keyboard", INPUT_DEVICE_KEYBOARD);
    InputDevice mouse = Named("Mouse", "Mouse", INPUT_DEVICE_MOUSE);
    if (!WEnumInputDevicesCallback(&keyboard, 0) || !WEnumInputDevicesCallback(&mouse, 0)) return;
    HostController found[MAXINPUTDEVICES];
    u32 n = CurrentHost()->controllerList(found, MAXINPUTDEVICES);
    for (u32 i = 0; i < n && i < MAXINPUTDEVICES; ++i) {
        InputDevice d = Named(found[i].instanceName, found[i].productName, INPUT_DEVICE_JOYSTICK);
        if (!WEnumInputDevicesCallback(&d, found[i].hasForce)) break;
    }
}

JoystickRecord *Record(i32 joystick) {
    if (joystick < 0 || (u32)joystick >= J.count) return nullptr;
    return &J.records[joystick];
}

JoystickRecord *OpenRecord(i32 joystick) {
    JoystickRecord *r = Record(joystick);
    return r && r->open ? r : nullptr;
}

// 0..1 to 0..10000, truncated; anything not a number is 0.
u32 ScaleMagnitude(float magnitude) {
    if (!(magnitude > 0)) return 0;
    if (magnitude >= 1) return FORCE_FULL;
    return (u32)(magnitude * (float)FORCE_FULL);
}

// Within the dead zone an axis reads as centred; beyond it the rest of the
// range is stretched so the axis still reaches its ends. The two halves differ
// by one (0..32768 and 32768..65535), so each is scaled on its own.
i32 ApplyDeadZone(i32 value, u32 deadZone) {
    if (deadZone == 0) return value;
    i32 offset = value - AXIS_CENTRE;
    i32 half = offset < 0 ? AXIS_CENTRE : AXIS_MAX - AXIS_CENTRE;
    i32 zone = (i32)((i64)deadZone * half / DEAD_ZONE_FULL);
    i32 magnitude = offset < 0 ? -offset : offset;
    if (magnitude <= zone || zone >= half) return AXIS_CENTRE;
    if (magnitude > half) magnitude = half;
    i32 scaled = (i32)((i64)(magnitude - zone) * half / (half - zone));
    return AXIS_CENTRE + (offset < 0 ? -scaled : scaled);
}

i32 Play(JoystickRecord &r) {
    return CurrentHost()->forcePlay(r.controller, r.dirX, r.dirY, r.magnitude, r.duration) ==
                   HOST_OK
               ? 0
               : -1;
}

} // namespace

// Appends one device to the list, and a joystick record for a joystick (the
// controllers come in the host's order); a full list ends the enumeration.
i32 WEnumInputDevicesCallback(const InputDevice *device, u32 hasForce) {
    if (!device || NumInputDevices >= MAXINPUTDEVICES) return 0;
    InputDevice &d = InputDevices[NumInputDevices];
    d = *device;
    d.InstanceName[sizeof d.InstanceName - 1] = 0;
    d.ProductName[sizeof d.ProductName - 1] = 0;
    if (J.printList) {
        Printf("%d> Instance : %s\n", (i32)NumInputDevices, d.InstanceName);
        Printf("%d> Product : %s\n", (i32)NumInputDevices, d.ProductName);
    }
    if ((d.DevType & 0xFF) == INPUT_DEVICE_JOYSTICK) {
        JoystickRecord &r = J.records[J.count];
        r = JoystickRecord();
        r.device = (u8)NumInputDevices;
        r.controller = (u8)J.count;
        r.constantForce = hasForce ? 1 : 0;
        ++J.count;
    }
    ++NumInputDevices;
    return 1;
}

// The first constant force found on a joystick is the one it uses; the
// enumeration stops there.
i32 WEnumConstantForceCallback(i32 joystick) {
    Printf("Guid for constant force found..\n");
    (void)joystick;
    return 0;
}

void ResetJoystickDevices() {
    J = JoystickState();
    memset(InputDevices, 0, sizeof InputDevices);
    NumInputDevices = 0;
}

void ListInputDevices() {
    FillList(true);
}

// Every joystick is set up, not only the first, so any index below the count
// names a usable record.
i32 WOpenJoysticks() {
    WCloseJoysticks();
    FillList(false);
    if (J.count == 0) {
        Printf("No joystick found..\n");
        return -1;
    }
    Printf("Joystick found.. %d\n", 0);
    i32 result = 0;
    for (u32 i = 0; i < J.count; ++i) {
        JoystickRecord &r = J.records[i];
        if (CurrentHost()->controllerOpen(r.controller) != HOST_OK) {
            result = -1;
            continue;
        }
        r.open = 1;
        if (r.constantForce) {
            Printf("ForceFeedback device found..\n");
            WEnumConstantForceCallback((i32)i);
        }
    }
    return result;
}

i32 WCloseJoysticks() {
    for (u32 i = 0; i < J.count; ++i) {
        JoystickRecord &r = J.records[i];
        if (r.effect) {
            CurrentHost()->forceFree(r.controller);
            r.effect = 0;
            Printf("JoyEffect : %d\n", 0);
        }
        if (r.open) {
            CurrentHost()->controllerClose(r.controller);
            r.open = 0;
            Printf("Joy lpdid : %d\n", 0);
            Printf("Joy lpdid2 : %d\n", 0);
        }
    }
    return 0;
}

// Controllers need no acquiring of their own: a read answers again as soon as
// the program is back in the foreground.
i32 WReacquireJoysticks() {
    return (i32)J.count;
}

u32 WGetJoystickCount() {
    return J.count;
}

const char *WGetJoystickName(i32 joystick) {
    JoystickRecord *r = Record(joystick);
    return r ? InputDevices[r->device].ProductName : nullptr;
}

u32 WReadJoystickDevice(i32 joystick, i32 *x, i32 *y, u32 *hat) {
    HostControllerState state = {AXIS_CENTRE, AXIS_CENTRE, HAT_CENTRED, 0};
    JoystickRecord *r = OpenRecord(joystick);
    if (!r || CurrentHost()->controllerRead(r->controller, &state) != HOST_OK)
        state = HostControllerState{AXIS_CENTRE, AXIS_CENTRE, HAT_CENTRED, 0};
    u32 zone = r ? r->deadZone : 0;
    if (x) *x = ApplyDeadZone(state.x, zone);
    if (y) *y = ApplyDeadZone(state.y, zone);
    if (hat) *hat = state.hat;
    return state.buttons;
}

i32 WSetJoystickDeadZone(i32 joystick, i32 value) {
    JoystickRecord *r = OpenRecord(joystick);
    if (!r || value < 0 || (u32)value > DEAD_ZONE_FULL) return -1;
    r->deadZone = (u32)value;
    return 0;
}

i32 WJoystickHasForce(i32 joystick) {
    JoystickRecord *r = Record(joystick);
    return r && r->constantForce ? 1 : 0;
}

i32 WSetJoystickForce(i32 joystick, float magnitude) {
    JoystickRecord *r = OpenRecord(joystick);
    if (!r || !r->constantForce) return -1;
    if (CurrentHost()->forceCreate(r->controller, ScaleMagnitude(magnitude)) != HOST_OK) return -1;
    r->effect = 1;
    r->magnitude = 0;
    r->duration = 0;
    r->dirX = r->dirY = 0;
    return 0;
}

// A direction of (0, 0) has no length to normalise: the force plays with
// magnitude 0 instead.
i32 WPlayJoystickForce(i32 joystick, float dx, float dy, float magnitude, float duration) {
    JoystickRecord *r = OpenRecord(joystick);
    if (!r || !r->effect) return -1;
    float ex = -dx, ey = dy;
    float length = std::sqrt(ex * ex + ey * ey);
    if (length > 0 && std::isfinite(length)) {
        r->dirX = (i32)(ex / length * 100.0f);
        r->dirY = (i32)(ey / length * 100.0f);
        r->magnitude = ScaleMagnitude(magnitude);
    } else {
        r->dirX = r->dirY = 0;
        r->magnitude = 0;
    }
    // Durations are whole microseconds; a positive one never becomes "unending".
    if (duration > 0)
        r->duration = duration >= 4294967295.0f ? 0xFFFFFFFFu : duration < 1 ? 1 : (u32)duration;
    return Play(*r);
}

i32 WFreeJoystickForce(i32 joystick) {
    JoystickRecord *r = Record(joystick);
    if (!r || !r->effect) return -1;
    CurrentHost()->forceFree(r->controller);
    r->effect = 0;
    return 0;
}

// Polar 90 degrees: straight to the right.
i32 WStartJoystickForcePolar(i32 joystick) {
    JoystickRecord *r = OpenRecord(joystick);
    if (!r || !r->effect) return -1;
    r->dirX = 100;
    r->dirY = 0;
    return Play(*r);
}

void WCreateJoystickJolt(i32 joystick) {
    JoystickRecord *r = OpenRecord(joystick);
    if (!r) return;
    if (r->effect) WFreeJoystickForce(joystick);
    if (!r->constantForce || CurrentHost()->forceCreate(r->controller, FORCE_FULL) != HOST_OK)
        return;
    r->effect = 1;
    r->magnitude = FORCE_FULL;
    r->duration = JOLT_DURATION;
    r->dirX = r->dirY = 0;
}

i32 WJoystickActuatorsOn(i32 joystick) {
    JoystickRecord *r = OpenRecord(joystick);
    return r && r->constantForce ? 1 : 0;
}
