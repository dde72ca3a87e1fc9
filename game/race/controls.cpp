// Control bindings and device reading: keys, the mouse the loop read, the
// calibrated joysticks, the pedal ramps and the once-per-press gear requests.
#include "game/race/controls.h"
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/core/joystick.h"
#include "engine/core/keys.h"
#include "game/presentation/messages.h"
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"

// Turns key, mouse and joystick state into the steering, pedal and request fields of a car record.
// ReadJoysticks gathers the button bits first; PollCarControls then picks the live bindings by the
// car's JoyNum and reads them through ReadControl, and ResolveGearShift afterwards cuts held
// buttons to single requests. Mouse steering carries its position between calls in the shared S,
// and digital steering and pedals ramp from values left in the record, so polling is meant to
// happen once per frame. The remaining functions fill the preset sets and check, store and print
// calibrations.
ControlBinding LiveControls[2][CONTROL_BINDINGS];
ControlBinding ControlSets[CONTROL_SETS][CONTROL_BINDINGS];
JoystickCalibration JoyCalibration1, JoyCalibration2;
i32 RaceMouseDX, RaceMouseDY;
u16 RaceMouseButtons;
u32 JoyButtonBits;

namespace {

constexpr i32 HALF_RANGE = CONTROL_RANGE / 2;
constexpr i32 AXIS_LIMIT = HALF_RANGE - 1;

// There is one such state for the whole program, not one per player.
struct ControlState {
    i32 mousePosition;  // the accumulated horizontal motion
    i32 mouseOutput;    // the smoothed steering value
};
ControlState S;

i32 Clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// One calibrated axis: the centre band reads 0, each side scales to the half
// range; a side of no width gives the full value by the sign alone.
i32 CalibratedAxis(i32 raw, i32 minimum, i32 maximum, i32 low, i32 high) {
    i64 v = 0;
    if (raw < low) {
        const i64 span = (i64)low - minimum;
        v = span > 0 ? ((i64)raw - low) * HALF_RANGE / span : -AXIS_LIMIT;
    } else if (raw > high) {
        const i64 span = (i64)maximum - high;
        v = span > 0 ? ((i64)raw - high) * HALF_RANGE / span : AXIS_LIMIT;
    }
    // A stick moved past its calibrated ends is held at the limit.
    return (i32)(v < -AXIS_LIMIT ? -AXIS_LIMIT : v > AXIS_LIMIT ? AXIS_LIMIT : v);
}

i32 ReadJoystickBinding(const ControlBinding *b) {
    const bool second = b->code != 0;
    const u32 dir = b->direction & 7;
    // A button yields its bit in place, not 1: button 1 of the second stick gives 0x20. Callers
    // must test for non-zero.
    if (dir >= CDIR_BUT0) return (i32)(JoyButtonBits & ((1u << (dir - CDIR_BUT0)) << (second ? 4 : 0)));
    i32 x = 0, y = 0;
    if (second)
        ReadJoystick2(&x, &y);
    else
        ReadJoystick1(&x, &y);
    // Values holds minimum, maximum, low and high of the centre band for x, then the same four for
    // y.
    const i32 *c = second ? JoyCalibration2.Values : JoyCalibration1.Values;
    return dir <= CDIR_RIGHT ? CalibratedAxis(x, c[0], c[1], c[2], c[3])
                             : CalibratedAxis(y, c[4], c[5], c[6], c[7]);
}

// Each call adds RaceMouseDX again, so a second call in one frame would count the motion twice.
// The output follows the accumulated position by a third of that position per call, at least 10: a
// mouse held still at 300 moves it from 0 to 100, 200 and 300.
i32 MouseSteering() {
    S.mousePosition = Clamp(S.mousePosition + RaceMouseDX, -CONTROL_RANGE, CONTROL_RANGE);
    i32 position = S.mousePosition;
    if (position > -10 && position < 10) position = 0;
    // Inside the dead band the small remainder is dropped, so it does not add to the next
    // movement.
    if (position == 0 && S.mouseOutput != 0) S.mousePosition = 0;
    i32 limit = (position < 0 ? -position : position) / 3;
    if (limit < 10) limit = 10;
    // Crossing to the other side restarts both values from the centre, so the old lock need not be
    // unwound first.
    if ((position > 0 && S.mouseOutput < 0) || (position < 0 && S.mouseOutput > 0)) {
        S.mouseOutput = 0;
        S.mousePosition = 0;
        position = 0;
    }
    // Coming back toward the middle the output may move fast.
    if ((S.mouseOutput > position && position >= 0) || (S.mouseOutput < position && position <= 0))
        limit = 200;
    const i32 step = Clamp(position - S.mouseOutput, -limit, limit);
    S.mouseOutput += step;
    return S.mouseOutput;
}

i32 ReadMouseBinding(const ControlBinding *b) {
    switch (b->direction) {
    case CDIR_LEFT:
    case CDIR_RIGHT: return MouseSteering();
    case CDIR_UP:
    case CDIR_DOWN: return (RaceMouseDY - 96) * CONTROL_RANGE / 192;
    case CDIR_BUT0: return RaceMouseButtons & 0x1;
    case CDIR_BUT1: return RaceMouseButtons & 0x2;
    default: return 0;
    }
}

// A pedal's value: gamepads give their buttons raw and the two halves of an
// axis by its direction.
i32 PedalValue(const ControlBinding *b) {
    i32 v = ReadControl(b);
    // Both directions come out positive, so throttle and brake can share one axis, each reading 0
    // while the other is used.
    if (b->device == CTRL_GRAVIS && b->direction < CDIR_BUT0) {
        if (b->direction == CDIR_RIGHT || b->direction == CDIR_DOWN)
            v = v > 0 ? v : 0;
        else
            v = v < 0 ? -v : 0;
    }
    return v;
}

// Gamepad values already had their sign settled by PedalValue, so only other devices are flipped
// here. Half of HALF_RANGE gives 2047, and motion the wrong way gives 0.
i32 AnalogPedal(const ControlBinding *b, i32 v) {
    if (b->device != CTRL_GRAVIS && (b->direction == CDIR_LEFT || b->direction == CDIR_UP)) v = -v;
    if (v < 0) v = 0;
    return Clamp((i32)((i64)v * 4095 / HALF_RANGE), 0, 4095);
}

// Sets the steering within -2047 to 2047, then lets the same player adjust the steering linearity
// while the race is not paused.
void ReadSteering(CarControl *c, u16 car, const ControlBinding *set) {
    const ControlBinding *b = &set[CB_STEER_LEFT];
    i32 steer = c->steer;
    if (b->analog) {
        // A stick at half of CONTROL_RANGE gives about 2047; the mouse can reach twice that and is
        // cut by the clamp below.
        steer = (i32)((i64)ReadControl(b) * 4095 / CONTROL_RANGE);
    } else {
        // For the mouse, joystick and gamepad the left binding alone supplies both directions;
        // only keys read the separate right binding.
        bool left = false, right = false;
        if (b->device == CTRL_MOUSE) {
            left = RaceMouseButtons & 0x1;
            right = RaceMouseButtons & 0x2;
        } else if (b->device == CTRL_JOY) {
            const u32 bits = JoyButtonBits >> (b->code ? 4 : 0);
            left = bits & 0x1;
            right = bits & 0x2;
        } else if (b->device == CTRL_GRAVIS) {
            const i32 v = ReadControl(b);
            left = v < -32;
            right = v > 32;
        } else {
            left = ReadControl(b) != 0;
            right = ReadControl(&set[CB_STEER_RIGHT]) != 0;
        }
        // The ramp moves 32 per tick. Steering against the current side jumps to 0 first;
        // releasing returns to 0 without overshoot, so with 2 ticks 100 goes to 36 and then 0.
        // Both directions together hold the value.
        const i32 s = 32 * (i32)FrameTicks;
        if (right && !left)
            steer = steer >= 0 ? steer + s : 0;
        else if (left && !right)
            steer = steer <= 0 ? steer - s : 0;
        else if (!left && !right)
            steer = steer > 0 ? (steer > s ? steer - s : 0) : (steer < -s ? steer + s : 0);
    }
    steer = Clamp(steer, -2047, 2047);
    const u16 player = c->JoyNum & 1;
    const u8 linearity = GameConfig.SteeringLinearity[player];
    // The curve receives the percentage as a fraction, and its result is clamped again before it
    // is stored in 16 bits.
    if (linearity) steer = (i32)SteerResponseCurveEx(steer, linearity / 100.0, 0);
    c->steer = (i16)Clamp(steer, -2047, 2047);

    if (RacePaused) return;
    // In split screen a key of the player's own must be held too, because both players share the
    // two adjusting keys.
    if (SplitScreen && !KeyDown(player ? 0x36 : 0x2A)) return;
    i32 change = 0;
    if (KeyDown(0x4E)) change += HalfFrameTicks;
    if (KeyDown(0x4A)) change -= HalfFrameTicks;
    if (!change) return;
    // Worked out in 32 bits, so going below 0 stops there instead of wrapping in the stored byte.
    const i32 value = Clamp((i32)GameConfig.SteeringLinearity[player] + change, 0, 100);
    GameConfig.SteeringLinearity[player] = (u8)value;
    char text[64];
    FormatGameText(text, sizeof text, TEXT_STEER_LINEARITY, "d", value);
    ShowPriorityMessage(car, text, 4);
}

// A digital throttle rises 96 per tick and falls 288, so it takes about 43 ticks to open fully and
// 15 to close.
void ReadPedals(CarControl *c, const ControlBinding *set) {
    const ControlBinding *t = &set[CB_THROTTLE];
    const i32 tv = PedalValue(t);
    i32 throttle = c->throttle;
    if (t->analog)
        throttle = AnalogPedal(t, tv);
    else if (tv)
        throttle = throttle + 96 * (i32)FrameTicks;
    else
        throttle = throttle - 288 * (i32)FrameTicks;
    c->throttle = (i16)Clamp(throttle, 0, 4095);

    const ControlBinding *b = &set[CB_BRAKE];
    const i32 bv = PedalValue(b);
    // An analog brake leaves digital_brake untouched.
    if (b->analog) {
        c->brake = (i16)AnalogPedal(b, bv);
        return;
    }
    // Grows while the brake is held and drops to 0 at once on release.
    const i32 pressed = bv ? Clamp(c->digital_brake + 48 * (i32)FrameTicks, 0, 16383) : 0;
    c->digital_brake = (i16)pressed;
    // A count below 50 gives no brake, then 3000 up to a count of 3000. From there it rises by
    // half: 5000 gives 4000, and 5190 reaches the cap of 4095. Counts above 9000 give 3000 again.
    i32 brake = pressed >= 3000 && pressed <= 9000 ? (pressed - 3000) / 2 + 3000 : 3000;
    if (pressed < 50) brake = 0;
    c->brake = (i16)(brake > 4095 ? 4095 : brake);
}

// Returns non-zero while the gear control is held. Axis bindings respond by the sign of their
// direction, and button masks go up to 0x80, so they fit the byte.
u8 GearRequest(const ControlBinding *b) {
    const i32 v = ReadControl(b);
    if (b->device == CTRL_JOY || b->device == CTRL_GRAVIS) {
        if (b->direction == CDIR_BUT0 || b->direction == CDIR_BUT1) return (u8)v;
        if (b->direction == CDIR_LEFT || b->direction == CDIR_UP) return v < 0;
        return v > 0;
    }
    return (u8)v;
}

void PrintCalibration(const char *title, const JoystickCalibration &c) {
    Printf("%s", title);
    Printf("x %d %d<=>%d %d\n", c.Values[0], c.Values[2], c.Values[3], c.Values[1]);
    Printf("y %d %d<=>%d %d\n", c.Values[4], c.Values[6], c.Values[7], c.Values[5]);
}

} // namespace

// Clears what lasts between frames; an old mouse position would otherwise steer the next race from
// its first frame.
void ResetControlState() {
    S = ControlState{};
    RaceMouseDX = RaceMouseDY = 0;
    RaceMouseButtons = 0;
    JoyButtonBits = 0;
}

void SetDefaultControls() {
    // Sets not filled below stay all zero.
    memset(ControlSets, 0, sizeof ControlSets);
    auto joyFull = [](ControlBinding *s, u16 joy) {
        // The binding index doubles as the direction: 0 to 3 are the axis directions and analog, 4
        // to 7 are buttons.
        for (u16 i = 0; i < CONTROL_BINDINGS; ++i) s[i] = {CTRL_JOY, (u16)(i < 4), joy, i};
    };
    auto key = [](u16 code) { return ControlBinding{CTRL_KEY, 0, code, 0}; };
    auto gravis = [](ControlBinding *s, u16 pad, u16 count) {
        // A count below 8 leaves the remaining bindings for the keys assigned after the call.
        for (u16 i = 0; i < count; ++i) s[i] = {CTRL_GRAVIS, 0, pad, i};
    };
    for (u16 set : {0, 4, 12}) joyFull(ControlSets[set], 0);
    joyFull(ControlSets[1], 1);
    ControlSets[1][7] = key(14);
    ControlBinding *s = ControlSets[2];
    s[0] = {CTRL_MOUSE, 1, 0, CDIR_LEFT};
    s[1] = {CTRL_MOUSE, 1, 0, CDIR_RIGHT};
    s[2] = {CTRL_MOUSE, 0, 0, CDIR_BUT0};
    s[3] = {CTRL_MOUSE, 0, 0, CDIR_BUT1};
    s[4] = key(30), s[5] = key(44), s[6] = key(50), s[7] = key(29);
    const u16 preset3[8] = {51, 52, 30, 44, 25, 38, 50, 29};
    for (u16 i = 0; i < 8; ++i) ControlSets[3][i] = key(preset3[i]);
    gravis(ControlSets[5], 0, 7);
    ControlSets[5][7] = key(14);
    // Sets 6 and 7 share one layout, on the first and second joystick, and differ in their last
    // two keys.
    for (u16 set : {6, 7}) {
        const u16 joy = set == 7;
        s = ControlSets[set];
        s[0] = {CTRL_JOY, 1, joy, CDIR_LEFT};
        s[1] = {CTRL_JOY, 1, joy, CDIR_RIGHT};
        s[2] = {CTRL_JOY, 0, joy, CDIR_BUT0};
        s[3] = {CTRL_JOY, 0, joy, CDIR_BUT1};
        s[4] = key(30), s[5] = key(44);
        s[6] = key(set == 6 ? 38 : 28), s[7] = key(set == 6 ? 29 : 14);
    }
    const u16 preset9[8] = {47, 48, 35, 49, 36, 50, 28, 14};
    for (u16 i = 0; i < 8; ++i) ControlSets[9][i] = key(preset9[i]);
    for (u16 set : {10, 22}) {
        joyFull(ControlSets[set], 0);
        // Throttle and brake move to the two halves of the second joystick's x axis, replacing
        // what joyFull has just written.
        ControlSets[set][2] = {CTRL_JOY, 1, 1, CDIR_LEFT};
        ControlSets[set][3] = {CTRL_JOY, 1, 1, CDIR_RIGHT};
    }
    gravis(ControlSets[13], 1, 6);
    ControlSets[13][6] = key(28), ControlSets[13][7] = key(14);
    joyFull(ControlSets[16], 1);
    ControlSets[16][6] = key(50), ControlSets[16][7] = key(56);
    gravis(ControlSets[18], 0, 8);
}

void StoreJoystickCalibration() {
    memcpy(UserData.Joy1, JoyCalibration1.Values, sizeof JoyCalibration1);
    memcpy(UserData.Joy2, JoyCalibration2.Values, sizeof JoyCalibration2);
}

// Returns 0 for a usable calibration. A maximum of 0 on either axis fails, and each axis needs
// minimum <= low <= high <= maximum: 0, 200, 90, 110 in storage order passes.
i16 CheckJoyCalibration(const JoystickCalibration *r) {
    const i32 *v = r->Values;
    if (!v[1] || !v[5]) return -1;
    for (u16 axis = 0; axis < 8; axis += 4)
        if (!(v[axis] <= v[axis + 2] && v[axis + 2] <= v[axis + 3] && v[axis + 3] <= v[axis + 1]))
            return -1;
    return 0;
}

i32 ReadControl(const ControlBinding *b) {
    switch (b->device) {
    case CTRL_MOUSE: return ReadMouseBinding(b);
    case CTRL_JOY:
    case CTRL_GRAVIS: return ReadJoystickBinding(b);
    // Any other device number is read as a key, including the 0 of an unfilled binding.
    default: return KeyDown((u8)(b->code & 0xFF)) ? 1 : 0;
    }
}

void ReadPlayerControls(u16 car, const ControlBinding *set) {
    CarControl *c = CarTable[car];
    ReadSteering(c, car, set);
    ReadPedals(c, set);
    c->UpGearFlag = GearRequest(&set[CB_GEAR_UP]);
    c->DnGearFlag = GearRequest(&set[CB_GEAR_DOWN]);
    c->ReverseViewFlag = 0;
    c->ReverseViewFlag = (u8)ReadControl(&set[CB_REVERSE_VIEW]);
    c->ChangeTyreFlag = (u8)ReadControl(&set[CB_CHANGE_TYRES]);
}

// The low bit of JoyNum chooses between the two live sets, so the index stays in range for any
// stored value.
void PollCarControls(u16 car) {
    CarControl *c = CarTable[car];
    c->UpGearFlag = c->DnGearFlag = 0;
    ReadPlayerControls(car, LiveControls[c->JoyNum & 1]);
}

// Must follow the poll, since it edits the flags the poll has just set.
void ResolveGearShift(u16 car) {
    CarControl *c = CarTable[car];
    // Counted before the flags are cleared below, so ShiftHold keeps growing while a gear button
    // is held; it stops at 255 instead of wrapping.
    if (!c->UpGearFlag && !c->DnGearFlag)
        c->ShiftHold = 0;
    else if (c->ShiftHold < 255)
        ++c->ShiftHold;
    if (!c->UpGearFlag && !c->DnGearFlag && !c->ChangeTyreFlag) {
        c->lastgearkey = 0;
    } else {
        // A request passes only on the first call after all three buttons were up. They share this
        // latch, so a gear press made while the tyre button is held is dropped.
        if (c->lastgearkey) c->UpGearFlag = c->DnGearFlag = c->ChangeTyreFlag = 0;
        c->lastgearkey = 1;
    }
    // Computer cars have no model to copy into.
    if (CarLinks[car].model) CarLinks[car].model->AutoGear = c->AutoGearFlag;
}

namespace {
// Looks through both players' live bindings, even when only one is playing. A joystick bound only
// to buttons counts as used but not as needing its axes.
void JoystickUse(u16 used[2], u16 axes[2]) {
    used[0] = used[1] = axes[0] = axes[1] = 0;
    for (const auto &set : LiveControls)
        for (const ControlBinding &b : set) {
            if (b.device != CTRL_JOY && b.device != CTRL_GRAVIS) continue;
            const u16 j = b.code != 0;
            used[j] = 1;
            if (b.direction <= CDIR_DOWN) axes[j] = 1;
        }
}
} // namespace

// Each output pointer may be null; the result is 1 when at least one joystick is bound.
i16 CheckJoysticks(u16 *joy1Used, u16 *joy2Used, u16 *joy1Axes, u16 *joy2Axes) {
    u16 used[2], axes[2];
    JoystickUse(used, axes);
    if (joy1Used) *joy1Used = used[0];
    if (joy2Used) *joy2Used = used[1];
    if (joy1Axes) *joy1Axes = axes[0];
    if (joy2Axes) *joy2Axes = axes[1];
    if (GameConfig.Debug) Printf("Real joysticks used 1=%d 2=%d\n", used[0], used[1]);
    return used[0] || used[1];
}

i16 CheckJoystickCalibrations() {
    u16 axes[2] = {};
    CheckJoysticks(nullptr, nullptr, &axes[0], &axes[1]);
    i16 failed = 0;
    const JoystickCalibration *calibrations[2] = {&JoyCalibration1, &JoyCalibration2};
    for (u16 j = 0; j < 2; ++j) {
        // Joysticks without bound axes are passed over, as buttons need no calibration.
        if (!axes[j] || !CheckJoyCalibration(calibrations[j])) continue;
        // The race is not run: the player, who chose the controller, is shown
        // why in the window until a key, not only in the log.
        Error(ERR_MINOR, EC_TABLES, "Error : Joystick %d is not calibrated properly\n%w", j + 1);
        ++failed;
    }
    return failed;
}

// Has to run before the bindings are read, because button reads only look at JoyButtonBits. The
// first joystick fills the low four bits and the second the next four.
void ReadJoysticks() {
    u16 used[2], axes[2];
    JoystickUse(used, axes);
    i32 x, y;
    u32 bits = 0;
    // The position is discarded here; ReadJoystickBinding reads the axes itself. Joysticks without
    // bound axes are asked for their buttons alone.
    if (axes[0]) bits |= ReadJoystick1(&x, &y) & 0x0F;
    if (axes[1]) bits |= ReadJoystick2(&x, &y) & 0xF0;
    if (!axes[0]) bits |= JoystickButtons1() & 0x0F;
    if (!axes[1]) bits |= JoystickButtons2() & 0xF0;
    JoyButtonBits = bits;
}

void PrintControls() {
    static const char *const controls[8] = {
        "CONTROL_STEERINGLEFT", "CONTROL_STEERINGRIGHT", "CONTROL_THROTTLE",   "CONTROL_BRAKE",
        "CONTROL_GEARUP",       "CONTROL_GEARDOWN",      "CONTROL_REVERSEVIEW", "CONTROL_CHANGETYRES"};
    static const char *const devices[5] = {"N/A", "MOUSE", "KEY", "JOY", "GRAVIS"};
    static const char *const directions[8] = {"LEFT", "RGHT", "UP", "DOWN",
                                              "BUT0", "BUT1", "BUT2", "BUT3"};
    for (u16 p = 0; p < 2; ++p) {
        Printf("Player %d\n", p + 1);
        for (u16 i = 0; i < CONTROL_BINDINGS; ++i) {
            const ControlBinding &b = LiveControls[p][i];
            Printf("%s ", controls[i]);
            // An unknown device number prints as N/A instead of indexing past the names.
            Printf("%s ", devices[b.device < 5 ? b.device : 0]);
            if (b.analog)
                Printf("%d(A) ", b.code);
            else
                Printf("'%c' %d(D) ", (char)b.code, b.code);
            Printf("%s ", directions[b.direction & 7]);
            Printf("\n");
        }
    }
    PrintCalibration("Joy0 calibration\n", JoyCalibration1);
    PrintCalibration("Joy1 calibration\n", JoyCalibration2);
    ConsoleGetKey();
}

void delay() { ErrorMessage("d_menu delay() routine needs writing\n", nullptr, ERR_MINOR, EC_TABLES); }
