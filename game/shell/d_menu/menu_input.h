// The menu's input: key edges and typed keys of each pass, the mouse with its
// idle count, the top-level tabs' hit boxes and the active controls the drawn
// texts register.
#pragma once
#include "engine/core/qtypes.h"

// Keys: one read per pass, which takes every press buffered since the last.
void DReadKeys();
bool DKeyPressed(u8 scan);  // pressed since the last pass (a press is taken once)
bool DKeyHeld(u8 scan);
// The next key typed in this pass, in order; 0 when none is left.
u8 DNextTypedKey();
// Presses made so far are no presses for the menu.
void DForgetKeys();

// Mouse: x within 1..627, y within 1..467.
constexpr i32 DMOUSE_MAX_X = 627, DMOUSE_MAX_Y = 467;
constexpr u32 DMOUSE_IDLE_PASSES = 400;
struct DMouseState {
    i32 x, y;
    u32 buttons, changed, pressed;
    u32 idleCount;
    u32 lastTimer;
    bool active;  // the pointer is shown
    bool moved;   // moved or a button changed this pass
};
extern DMouseState DMouse;
void DResetMouse();
void DTrackMouse();
bool DMouseIdle();

// The seven tabs' hit boxes (corners -100 and not in use until drawn).
constexpr u16 DMENU_TABS = 7;
void DClearTabBoxes();
void DSetTabBox(u16 tab, i32 x0, i32 y0, i32 x1, i32 y1);
// The tab (0..6) whose box holds the mouse strictly inside, -1 when none or idle.
i16 DMenuChildAt();

// Active controls: rectangles with the item (its index) and param.
constexpr u16 DMAX_ACTIVE_CONTROLS = 200;
struct DActiveControl {
    i32 x0, y0, x1, y1;
    u16 item;
    i16 param;
};
void DClearActiveControls();
void RegisterActiveControlMenu(i32 x0, i32 y0, i32 x1, i32 y1, u16 item, i16 param);
u16 DActiveControlCount();
const DActiveControl *DActiveControlAt(u16 index);
// The control under the mouse, or null (also while idle).
const DActiveControl *DActiveControlUnderMouse();
