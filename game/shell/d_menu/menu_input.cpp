// Key edges, the mouse, the tabs' hit boxes and the active controls of the
// menu: read once per pass, never waited for.
#include "game/shell/d_menu/menu_input.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/timer.h"
#include "platform/platform.h"

DMouseState DMouse;

namespace {

struct Box {
    i32 x0, y0, x1, y1;
    bool inUse;
};

struct InputState {
    u8 current[256];
    u8 pressed[256];            // pressed since the last pass
    u8 typed[KEYRING_SIZE];     // the same presses in the order typed
    u16 typedCount, typedNext;
    Box tabs[DMENU_TABS];
    DActiveControl controls[DMAX_ACTIVE_CONTROLS];
    u16 controlCount;
};
InputState I;

bool Inside(i32 x, i32 y, i32 x0, i32 y0, i32 x1, i32 y1) {
    return x > x0 && x < x1 && y > y0 && y < y1;
}

} // namespace

// Presses are the keyboard's buffered presses, each taken once: a tap that
// went down and up between two passes still counts, a key held on from
// before the pass does not count again, and a press another screen took
// (the Esc that closed a results page) is not the menu's.
void DReadKeys() {
    if (WGetKeyState(I.current) != 0) memset(I.current, 0, sizeof I.current);
    memset(I.pressed, 0, sizeof I.pressed);
    I.typedCount = I.typedNext = 0;
    while (KeyHit() && I.typedCount < KEYRING_SIZE) {
        const u8 scan = (u8)(GetKey() & 0xFF);
        I.pressed[scan] = 1;
        I.typed[I.typedCount++] = scan;
    }
}

bool DKeyPressed(u8 scan) {
    return I.pressed[scan] != 0;
}

bool DKeyHeld(u8 scan) {
    return (I.current[scan] & 0x80) != 0;
}

u8 DNextTypedKey() {
    return I.typedNext < I.typedCount ? I.typed[I.typedNext++] : 0;
}

void DForgetKeys() {
    DiscardKeys();
    ClearKeyRing();
    memset(I.pressed, 0, sizeof I.pressed);
    I.typedCount = I.typedNext = 0;
    if (WGetKeyState(I.current) != 0) memset(I.current, 0, sizeof I.current);
}

void DResetMouse() {
    DMouse = DMouseState{};
    DMouse.x = 320;
    DMouse.y = 240;
    DMouse.active = true;
    DMouse.lastTimer = ReadTimer();
}

void DTrackMouse() {
    i32 dx = 0, dy = 0;
    u32 buttons = WReadMouse(&dx, &dy) & 3;
    // A move that would leave the range is dropped on its own axis.
    if (DMouse.x + dx >= 1 && DMouse.x + dx <= DMOUSE_MAX_X) DMouse.x += dx;
    if (DMouse.y + dy >= 1 && DMouse.y + dy <= DMOUSE_MAX_Y) DMouse.y += dy;
    DMouse.changed = buttons ^ DMouse.buttons;
    DMouse.pressed = DMouse.changed & buttons;
    DMouse.buttons = buttons;
    DMouse.moved = dx || dy || DMouse.changed;
    u32 now = ReadTimer();
    if (dx || dy || buttons) {
        DMouse.idleCount = 0;
    } else if (now != DMouse.lastTimer && DMouse.idleCount < DMOUSE_IDLE_PASSES) {
        ++DMouse.idleCount;
    }
    DMouse.lastTimer = now;
}

bool DMouseIdle() {
    return DMouse.idleCount >= DMOUSE_IDLE_PASSES;
}

void DClearTabBoxes() {
    for (Box &b : I.tabs) b = Box{-100, -100, -100, -100, false};
}

void DSetTabBox(u16 tab, i32 x0, i32 y0, i32 x1, i32 y1) {
    if (tab < DMENU_TABS) I.tabs[tab] = Box{x0, y0, x1, y1, true};
}

i16 DMenuChildAt() {
    if (DMouseIdle()) return -1;
    for (u16 t = 0; t < DMENU_TABS; ++t) {
        const Box &b = I.tabs[t];
        if (b.inUse && Inside(DMouse.x, DMouse.y, b.x0, b.y0, b.x1, b.y1)) return (i16)t;
    }
    return -1;
}

void DClearActiveControls() {
    I.controlCount = 0;
}

void RegisterActiveControlMenu(i32 x0, i32 y0, i32 x1, i32 y1, u16 item, i16 param) {
    if (I.controlCount >= DMAX_ACTIVE_CONTROLS) {
        Printf("RegisterActiveControlMenu error: ActiveControlNum = %d\n", (int)I.controlCount);
        return;
    }
    I.controls[I.controlCount++] = DActiveControl{x0, y0, x1, y1, item, param};
}

u16 DActiveControlCount() {
    return I.controlCount;
}

const DActiveControl *DActiveControlAt(u16 index) {
    return index < I.controlCount ? &I.controls[index] : nullptr;
}

const DActiveControl *DActiveControlUnderMouse() {
    if (DMouseIdle()) return nullptr;
    for (u16 i = 0; i < I.controlCount; ++i) {
        const DActiveControl &c = I.controls[i];
        if (DMouse.x >= c.x0 && DMouse.x < c.x1 && DMouse.y >= c.y0 && DMouse.y < c.y1) return &c;
    }
    return nullptr;
}
