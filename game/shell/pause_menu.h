// The keyboard pause menu drawn over a saved copy of the race screen, the
// temporary file that copy lives in, and the joystick calibration copy.
#pragma once
#include "engine/core/qtypes.h"

enum : u32 {
    PMF_CENTRE = 0x1,
    PMF_NOT_SELECTABLE = 0x2,
    PMF_DEFAULT = 0x4,
    PMF_LAST = 0x8,
    PMF_SPACER = 0x10,
    PMF_TOP = 0x40,
    PMF_BOTTOM = 0x80,
    PMF_LEFT = 0x100,
    PMF_RIGHT = 0x200,
    PMF_SIGN = 0x400,
    PMF_STEP_X = 0x800,
    PMF_SIGN_CHARACTERS = 0x1000,
    PMF_SPREAD = 0x2000,
    PMF_SECOND_SIGN = 0x4000,
};

struct PauseMenuItem {
    char text[256];
    char sign[128];        // drawn before the text with PMF_SIGN
    char secondSign[128];  // with PMF_SECOND_SIGN
    u32 flags;
    u16 fonts[3];  // normal, selected, alternative: 0xFFFF the menu font
    u16 result;
};
static_assert(sizeof(PauseMenuItem) == 524);

constexpr u16 PAUSE_MENU_ITEMS = 7;
extern const PauseMenuItem PauseMenuItems[PAUSE_MENU_ITEMS];

// The chosen item's result: 0 continue, 1 replay, 2 workshop, 4 quit.
u16 PauseMenu();
// The selection a key moves to from `selected` (Up and Down skip what cannot be
// selected and stop at the ends).
u16 PauseMenuStep(const PauseMenuItem *items, u16 selected, u8 scan);

// The window's pixels to and from "<base>temp0.tmp"; 0, or -1 when the window or
// the file is missing or the file does not hold exactly the window's pixels.
i16 SaveScreenToTemp(u16 window);
i16 RestoreScreenFromTemp(u16 window);

// A joystick calibration: three words and five further values.
struct JoystickCalibrationRecord {
    i16 values[8];
};
static_assert(sizeof(JoystickCalibrationRecord) == 16);
void CopyCalibration(const JoystickCalibrationRecord *from, JoystickCalibrationRecord *to);
