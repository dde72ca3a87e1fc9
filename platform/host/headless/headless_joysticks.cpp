// Headless joysticks: scripted sticks read both as the two multimedia joysticks
// and as game controllers, and a record of the force-feedback calls they get.
#include <cstdio>
#include <string>
#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_input.h"

namespace {

constexpr u32 MAX_JOYSTICKS = 8;
constexpr u32 HAT_CENTRED = 0xFFFFFFFF;

// One record serves both ways of reading a stick: JoystickRead ignores the hat and the open flag,
// while ControllerRead reports the hat and needs the stick opened first.
struct Joystick {
    i32 x = 0, y = 0;
    u32 hat = HAT_CENTRED;
    u32 buttons = 0;
    bool forceCapable = false;
    std::string name;
    bool open = false;
    HeadlessForce force;
};

struct JoystickState {
    u32 count = 0;
    Joystick sticks[MAX_JOYSTICKS];
};
JoystickState J;

// Lookup for the scripting calls, bounded by the array and not by J.count, so a stick can be set
// up before the count makes it visible. Setters given an index outside 0..7 do nothing.
Joystick *Stick(i32 index) {
    if (index < 0 || (u32)index >= MAX_JOYSTICKS) return nullptr;
    return &J.sticks[index];
}

// Lookup for the program's calls: a stick at or past J.count does not exist for it. The count is
// clamped where it is set, so this test also keeps the index inside the array.
Joystick *Listed(u32 index) {
    return index < J.count ? &J.sticks[index] : nullptr;
}

std::string NameOf(u32 index) {
    if (!J.sticks[index].name.empty()) return J.sticks[index].name;
    return "Headless joystick " + std::to_string(index + 1);
}

} // namespace

namespace headless {

void ResetJoysticks() {
    J = JoystickState();
}

u32 JoystickCount() {
    return J.count;
}

HostStatus JoystickRead(u32 index, i32 *x, i32 *y, u32 *buttons) {
    Joystick *j = Listed(index);
    if (!j) return HOST_UNAVAILABLE;
    *x = j->x;
    *y = j->y;
    *buttons = j->buttons;
    return HOST_OK;
}

// Fills the smaller of the stick count and the capacity. A position in the list is the index the
// other controller calls take; index 0 is shown as "Joystick 1".
u32 ControllerList(HostController *list, u32 capacity) {
    u32 n = 0;
    for (; n < J.count && n < capacity; ++n) {
        snprintf(list[n].instanceName, sizeof list[n].instanceName, "Joystick %u", n + 1);
        snprintf(list[n].productName, sizeof list[n].productName, "%s", NameOf(n).c_str());
        list[n].hasForce = J.sticks[n].forceCapable ? 1 : 0;
    }
    return n;
}

HostStatus ControllerOpen(u32 index) {
    Joystick *j = Listed(index);
    if (!j) return HOST_FAILED;
    j->open = true;
    return HOST_OK;
}

void ControllerClose(u32 index) {
    if (Joystick *j = Listed(index)) {
        // Closing also discards the force record, so after reopening ForceCreate must run again
        // before ForcePlay succeeds.
        j->open = false;
        j->force = HeadlessForce();
    }
}

// Like the keyboard, a controller is the foreground program's only.
HostStatus ControllerRead(u32 index, HostControllerState *state) {
    Joystick *j = Listed(index);
    // Tested before the focus, so an unopened stick answers HOST_FAILED even in the background.
    // The state is written only on success.
    if (!j || !j->open) return HOST_FAILED;
    if (!hostinput::HasFocus()) return HOST_NOT_ACQUIRED;
    *state = HostControllerState{j->x, j->y, j->hat, j->buttons};
    return HOST_OK;
}

HostStatus ForceCreate(u32 index, u32 gain) {
    Joystick *j = Listed(index);
    if (!j || !j->open || !j->forceCapable) return HOST_FAILED;
    // Creating again starts a fresh record, with the play count back at its default.
    j->force = HeadlessForce();
    j->force.created = true;
    j->force.gain = gain;
    return HOST_OK;
}

HostStatus ForcePlay(u32 index, i32 dirX, i32 dirY, u32 magnitude, u32 duration) {
    Joystick *j = Listed(index);
    // A created force implies an open controller, since closing clears the record.
    if (!j || !j->force.created) return HOST_FAILED;
    ++j->force.plays;
    j->force.dirX = dirX;
    j->force.dirY = dirY;
    j->force.magnitude = magnitude;
    j->force.duration = duration;
    return HOST_OK;
}

void ForceFree(u32 index) {
    if (Joystick *j = Listed(index)) j->force = HeadlessForce();
}

} // namespace headless

void HeadlessSetJoystick(i32 index, i32 x, i32 y, u32 buttons) {
    HeadlessSetJoystickDevice(index, x, y, HAT_CENTRED, buttons);
}

void HeadlessSetJoystickDevice(i32 index, i32 x, i32 y, u32 hat, u32 buttons) {
    if (Joystick *j = Stick(index)) {
        j->x = x;
        j->y = y;
        j->hat = hat;
        j->buttons = buttons;
    }
}

void HeadlessSetJoystickCount(i32 count) {
    // The sign is tested before the cast, which would turn -1 into a huge count: -1 gives 0 and 9
    // gives 8.
    J.count = count < 0 ? 0 : (u32)count > MAX_JOYSTICKS ? MAX_JOYSTICKS : (u32)count;
}

void HeadlessSetJoystickForceCapable(i32 index, bool capable) {
    if (Joystick *j = Stick(index)) j->forceCapable = capable;
}

void HeadlessSetJoystickName(i32 index, const std::string &name) {
    if (Joystick *j = Stick(index)) j->name = name;
}

// Returns a copy, or a default record for an index out of range.
HeadlessForce HeadlessJoystickForce(i32 index) {
    Joystick *j = Stick(index);
    return j ? j->force : HeadlessForce();
}
