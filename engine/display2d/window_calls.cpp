// Joystick and network call-throughs to the platform, unchanged in both
// directions.
#include "engine/display2d/window_calls.h"
#include "platform/platform.h"
#include "platform/joysticks.h"

// Each function makes one platform call, holds no state and checks no index or pointer itself, so
// a bad argument reaches the platform routine as given.
u32 ReadJoystickDevice(i32 index, i32 *x, i32 *y, u32 *pov) {
    return WReadJoystickDevice(index, x, y, pov);
}

i32 SetJoystickDeadZone(i32 index, i32 value) {
    return WSetJoystickDeadZone(index, value);
}

i32 JoystickHasForce(i32 index) {
    return WJoystickHasForce(index);
}

i32 SetJoystickForce(i32 index, float magnitude) {
    return WSetJoystickForce(index, magnitude);
}

i32 PlayJoystickForce(i32 index, float dx, float dy, float magnitude, float duration) {
    return WPlayJoystickForce(index, dx, dy, magnitude, duration);
}

i32 FreeJoystickForce(i32 index) {
    return WFreeJoystickForce(index);
}

u32 JoystickCount() {
    return WGetJoystickCount();
}

const char *GetJoystickName(i32 index) {
    // No copy is made here, so the text lives only as long as the platform keeps it.
    return WGetJoystickName(index);
}

u32 GetNetSessionFlags(u32 *word) {
    // Nothing is stored in word here beforehand, so set it first if its value is read regardless
    // of the status.
    return WGetNetworkStatus(word);
}

void FlushNetPackets() {
    WFlushPackets();
}
