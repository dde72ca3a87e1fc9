// SDL backend joysticks: the attached joysticks as the two multimedia sticks and
// as game controllers, and a constant-force effect through the haptic API.
#include <cstdio>
#include "platform/host/sdl/sdl_internal.h"

namespace {

// Opens joysticks by SDL list index, reads their axes, hat and buttons, and drives one
// constant-force effect on each. The records in J are shared by every call here: Open fills one on
// first use, and Close empties it on request or when the device is pulled out. ControllerRead and
// ForceCreate need a record that is already open, while JoystickRead opens one itself. A force
// goes through ForceCreate, then ForcePlay as often as wanted, then ForceFree.
constexpr u32 MAX_STICKS = 8;
constexpr i32 AXIS_OFFSET = 32768; // SDL's -32768..32767 to 0..65535
constexpr u32 HAT_CENTRED = 0xFFFFFFFF;
constexpr u32 FULL = 10000;

// An effect of -1 means none exists. The parameters are kept between calls because ForcePlay
// changes only a few fields and hands SDL the whole effect again.
struct Stick {
    SDL_Joystick *joystick = nullptr;
    SDL_Haptic *haptic = nullptr;
    int effect = -1;
    SDL_HapticEffect parameters = {};
};

struct JoystickState {
    Stick sticks[MAX_STICKS];
};
JoystickState J;

bool Start() {
    return sdlhost::StartSubsystem(SDL_INIT_JOYSTICK);
}

// The joystick of a list index, opened on first use.
Stick *Open(u32 index) {
    if (index >= MAX_STICKS || !Start()) return nullptr;
    Stick &s = J.sticks[index];
    if (!s.joystick) {
        if ((int)index >= SDL_NumJoysticks()) return nullptr;
        s.joystick = SDL_JoystickOpen((int)index);
    }
    if (!s.joystick) return nullptr;
    // Refreshes the state at once, so a stick opened just now can be read by the same call.
    SDL_JoystickUpdate();
    return &s;
}

// Goes from effect to haptic device to joystick, since each depends on the next. The reset record
// lets Open start afresh.
void Close(Stick &s) {
    if (s.haptic) {
        if (s.effect >= 0) SDL_HapticDestroyEffect(s.haptic, s.effect);
        SDL_HapticClose(s.haptic);
    }
    if (s.joystick) SDL_JoystickClose(s.joystick);
    s = Stick();
}

// A haptic device that can play a constant force, or none.
SDL_Haptic *HapticOf(Stick &s) {
    // The joystick must be open already. Only a usable device is kept, so a failed attempt is
    // tried again on the next call.
    if (s.haptic) return s.haptic;
    if (!SDL_JoystickIsHaptic(s.joystick) || !sdlhost::StartSubsystem(SDL_INIT_HAPTIC))
        return nullptr;
    s.haptic = SDL_HapticOpenFromJoystick(s.joystick);
    if (s.haptic && !(SDL_HapticQuery(s.haptic) & SDL_HAPTIC_CONSTANT)) {
        SDL_HapticClose(s.haptic);
        s.haptic = nullptr;
    }
    return s.haptic;
}

// An axis the stick lacks reads 32768, the centre, so it looks like a stick at rest rather than
// one pushed to an end.
i32 Axis(SDL_Joystick *joystick, int axis) {
    return SDL_JoystickNumAxes(joystick) > axis ? SDL_JoystickGetAxis(joystick, axis) + AXIS_OFFSET
                                                : AXIS_OFFSET;
}

// Answers hundredths of a degree clockwise from up, so right is 9000.
u32 Hat(SDL_Joystick *joystick) {
    if (SDL_JoystickNumHats(joystick) < 1) return HAT_CENTRED;
    switch (SDL_JoystickGetHat(joystick, 0)) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return HAT_CENTRED;
    }
}

// Button i becomes bit i; count must not exceed 32, the width of the result.
u32 Buttons(SDL_Joystick *joystick, int count) {
    int n = SDL_JoystickNumButtons(joystick);
    u32 bits = 0;
    for (int i = 0; i < n && i < count; ++i)
        if (SDL_JoystickGetButton(joystick, i)) bits |= 1u << i;
    return bits;
}

} // namespace

namespace sdlhost {

u32 JoystickCount() {
    if (!Start()) return 0;
    int n = SDL_NumJoysticks();
    // SDL answers a negative number on error, which counts as no joysticks.
    return n > 0 ? (u32)n : 0;
}

HostStatus JoystickRead(u32 index, i32 *x, i32 *y, u32 *buttons) {
    Pump();
    Stick *s = Open(index);
    if (!s) return HOST_UNAVAILABLE;
    *x = Axis(s->joystick, 0);
    *y = Axis(s->joystick, 1);
    *buttons = Buttons(s->joystick, 4);
    return HOST_OK;
}

u32 ControllerList(HostController *list, u32 capacity) {
    u32 n = JoystickCount();
    if (n > capacity) n = capacity;
    if (n > MAX_STICKS) n = MAX_STICKS;
    for (u32 i = 0; i < n; ++i) {
        const char *name = SDL_JoystickNameForIndex((int)i);
        snprintf(list[i].instanceName, sizeof list[i].instanceName, "Joystick %u", i + 1);
        snprintf(list[i].productName, sizeof list[i].productName, "%s", name ? name : "Joystick");
        // Finding out about force means opening the stick, and it stays open after the listing.
        Stick *s = Open(i);
        list[i].hasForce = s && HapticOf(*s) ? 1 : 0;
    }
    return n;
}

HostStatus ControllerOpen(u32 index) {
    return Open(index) ? HOST_OK : HOST_FAILED;
}

void ControllerClose(u32 index) {
    if (index < MAX_STICKS) Close(J.sticks[index]);
}

// Like the keyboard, a controller is the foreground program's only.
HostStatus ControllerRead(u32 index, HostControllerState *state) {
    // Pumping comes before the check because a removal event may close this very record.
    Pump();
    if (index >= MAX_STICKS || !J.sticks[index].joystick) return HOST_FAILED;
    if (!HasFocus()) return HOST_NOT_ACQUIRED;
    SDL_JoystickUpdate();
    SDL_Joystick *j = J.sticks[index].joystick;
    *state = HostControllerState{Axis(j, 0), Axis(j, 1), Hat(j), Buttons(j, 32)};
    return HOST_OK;
}

HostStatus ForceCreate(u32 index, u32 gain) {
    if (index >= MAX_STICKS || !J.sticks[index].joystick) return HOST_FAILED;
    Stick &s = J.sticks[index];
    SDL_Haptic *haptic = HapticOf(s);
    if (!haptic) return HOST_FAILED;
    // An earlier effect is replaced, so a repeated call doesn't leave a second one on the device.
    if (s.effect >= 0) SDL_HapticDestroyEffect(haptic, s.effect);
    if (SDL_HapticQuery(haptic) & SDL_HAPTIC_GAIN)
        SDL_HapticSetGain(haptic, (int)(gain > FULL ? 100 : gain / 100));
    s.parameters = SDL_HapticEffect{};
    s.parameters.type = SDL_HAPTIC_CONSTANT;
    s.parameters.constant.direction.type = SDL_HAPTIC_CARTESIAN;
    // The effect starts endless and at level 0; ForcePlay sets the real length and strength.
    s.parameters.constant.length = SDL_HAPTIC_INFINITY;
    s.parameters.constant.level = 0;
    s.effect = SDL_HapticNewEffect(haptic, &s.parameters);
    return s.effect >= 0 ? HOST_OK : HOST_FAILED;
}

HostStatus ForcePlay(u32 index, i32 dirX, i32 dirY, u32 magnitude, u32 duration) {
    if (index >= MAX_STICKS) return HOST_FAILED;
    Stick &s = J.sticks[index];
    if (!s.haptic || s.effect < 0) return HOST_FAILED;
    s.parameters.constant.direction.dir[0] = dirX;
    s.parameters.constant.direction.dir[1] = dirY;
    // Scales 0..10000 to 0..32767: 5000 gives 16383. Clamping first also keeps the product within
    // 32 bits.
    s.parameters.constant.level = (Sint16)((magnitude > FULL ? FULL : magnitude) * 32767 / FULL);
    u32 ms = duration / 1000;
    // SDL counts in milliseconds: 250000 becomes 250, and 500 would round down to 0 but is raised
    // to 1. Zero plays without end.
    s.parameters.constant.length = duration == 0 ? SDL_HAPTIC_INFINITY : ms ? ms : 1;
    if (SDL_HapticUpdateEffect(s.haptic, s.effect, &s.parameters) != 0) return HOST_FAILED;
    return SDL_HapticRunEffect(s.haptic, s.effect, 1) == 0 ? HOST_OK : HOST_FAILED;
}

// The haptic device stays open, so ForceCreate can make a new effect on it.
void ForceFree(u32 index) {
    if (index >= MAX_STICKS) return;
    Stick &s = J.sticks[index];
    if (s.haptic && s.effect >= 0) SDL_HapticDestroyEffect(s.haptic, s.effect);
    s.effect = -1;
}

// A joystick pulled out is closed; its record answers nothing until opened again.
void OnJoystickRemoved(SDL_JoystickID id) {
    // The event carries an instance id, not a list index, so the records are searched for it.
    for (Stick &s : J.sticks)
        if (s.joystick && SDL_JoystickInstanceID(s.joystick) == id) Close(s);
}

} // namespace sdlhost
