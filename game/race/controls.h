// Control bindings: the eight bindings of each local player, the preset
// sets, the joystick calibrations, and the reading of the devices into a
// human car's steering, pedals and requests.
#pragma once
#include "engine/core/qtypes.h"

enum : u16 { CTRL_NONE = 0, CTRL_MOUSE = 1, CTRL_KEY = 2, CTRL_JOY = 3, CTRL_GRAVIS = 4 };
enum : u16 {
    CDIR_LEFT = 0,
    CDIR_RIGHT = 1,
    CDIR_UP = 2,
    CDIR_DOWN = 3,
    CDIR_BUT0 = 4,
    CDIR_BUT1 = 5,
    CDIR_BUT2 = 6,
    CDIR_BUT3 = 7,
};
// Binding order within a set.
enum : u16 {
    CB_STEER_LEFT,
    CB_STEER_RIGHT,
    CB_THROTTLE,
    CB_BRAKE,
    CB_GEAR_UP,
    CB_GEAR_DOWN,
    CB_REVERSE_VIEW,
    CB_CHANGE_TYRES,
    CONTROL_BINDINGS
};

struct ControlBinding {
    u16 device;
    u16 analog;     // 1 an axis, 0 a button or key
    u16 code;       // KEY: the scan code; JOY and GRAVIS: joystick 0 or 1
    u16 direction;
};
static_assert(sizeof(ControlBinding) == 8);

struct JoystickCalibration {
    i32 Values[8];  // x minimum, maximum, centre low, centre high, then y
};
static_assert(sizeof(JoystickCalibration) == 32);

constexpr i32 CONTROL_RANGE = 512;
constexpr u16 CONTROL_SETS = 23;
// The two keyboard sets: the first (comma, full stop, A, Z, P, L) and the
// second (V, B, H, N, J, M), with which two players share one keyboard.
constexpr u16 KEYBOARD_SET = 3, SECOND_KEYBOARD_SET = 9;

extern ControlBinding LiveControls[2][CONTROL_BINDINGS];
extern ControlBinding ControlSets[CONTROL_SETS][CONTROL_BINDINGS];
extern JoystickCalibration JoyCalibration1, JoyCalibration2;

// The mouse motion and buttons the race loop read this pass (never read twice).
extern i32 RaceMouseDX, RaceMouseDY;
extern u16 RaceMouseButtons;
// Joystick button bits of the last poll: first 0..3, second 4..7.
extern u32 JoyButtonBits;

void SetDefaultControls();
// The live calibrations over words 0..7 of the user data's saved rows.
void StoreJoystickCalibration();
// 0 when the record is sound, else -1.
i16 CheckJoyCalibration(const JoystickCalibration *record);
i32 ReadControl(const ControlBinding *binding);
void ReadPlayerControls(u16 car, const ControlBinding *set);
void PollCarControls(u16 car);
// The once-per-press rule of the gear and tyre requests, then the car's
// automatic-gear flag handed to its model.
void ResolveGearShift(u16 car);
// Polls the joysticks the bindings read axes of.
void ReadJoysticks();
// Which joysticks and axes the local players' bindings use; 1 when any is.
i16 CheckJoysticks(u16 *joy1Used, u16 *joy2Used, u16 *joy1Axes, u16 *joy2Axes);
// The load's check: each used joystick with axes and an unsound calibration
// reported; the count of them.
i16 CheckJoystickCalibrations();
void PrintControls();
void delay();
// The mouse smoother and the key edges back to rest.
void ResetControlState();
