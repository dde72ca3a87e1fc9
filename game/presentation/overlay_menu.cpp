// The overlay menu: a list of lines over the race, its cursor moved by the mouse.
#include "game/presentation/overlay_menu.h"
#include <cstdio>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/display2d/mouse.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite_port.h"
#include "game/presentation/sound_effects.h"

namespace {

// Keeps one menu in a static record and draws it as a centred block in the current sprite port.
// After a clear, items are appended in display order; mouse motion or a wanted value then moves
// the cursor, and callers read the value under it. The cursor, first and last indices are NONE
// together until a selectable item is added, and from then on the cursor rests on a selectable
// item. Drawing and OverlayMenuCursorEnd repeat the same layout sums, so change them together.
constexpr u16 NONE = 0xFFFF;
constexpr u16 MOVE_SFX = 24;
constexpr i32 LINE_GAP = 4;

struct OverlayMenuItem {
    char text[OVERLAY_MENU_TEXT + 1];
    u16 value;
    bool selectable;
};

struct OverlayMenuState {
    OverlayMenuItem items[OVERLAY_MENU_ITEMS];
    u16 count;
    u16 cursor, first, last;  // NONE while no item is selectable
    u16 buttons;
};
OverlayMenuState M = {{}, 0, NONE, NONE, NONE, 0};

// The next selectable item from the cursor in the direction, or the cursor.
u16 Step(i32 direction) {
    if (M.cursor == NONE) return NONE;
    // The index is signed so that a step up from item 0 gives -1 and ends the loop. With items 1
    // and 3 selectable, a step down from 1 passes over 2 and gives 3; from 3 the cursor stays.
    for (i32 k = (i32)M.cursor + direction; k >= M.first && k <= M.last; k += direction)
        if (M.items[k].selectable) return (u16)k;
    return M.cursor;
}

}  // namespace

void ClearOverlayMenu() { M = {{}, 0, NONE, NONE, NONE, 0}; }

i16 AddOverlayMenuItem(const char *text, u16 value, bool selectable) {
    if (M.count >= OVERLAY_MENU_ITEMS) return -1;
    OverlayMenuItem &item = M.items[M.count];
    snprintf(item.text, sizeof item.text, "%s", text ? text : "");
    item.value = value;
    item.selectable = selectable;
    if (selectable) {
        // The first selectable item also takes the cursor, so a menu with a choice is never
        // without one.
        if (M.first == NONE) M.first = M.cursor = M.count;
        M.last = M.count;
    }
    ++M.count;
    return 0;
}

void DrawOverlayMenu(u16 font) {
    const Port *port = PortPointer(SpritePortPort(CurrentSpritePortHandle));
    if (!port || font == NONE || M.count == 0) return;
    const i32 line = StringHeight("A", font) + LINE_GAP;
    // Three lines of 20 in a port 480 high start at (480 - 60) / 2 = 210.
    i32 y = (port->Height - line * M.count) / 2;
    char shown[OVERLAY_MENU_TEXT + 8];
    for (u16 k = 0; k < M.count; ++k, y += line) {
        const char *text = M.items[k].text;
        if (k == M.cursor) {
            snprintf(shown, sizeof shown, "> %s <", text);
            text = shown;
        }
        DrawString(text, (port->Width - StringWidth(text, font)) / 2, y, font, 1);
    }
}

void MarkOverlayMenuValue(u16 value) {
    for (u16 k = 0; k < M.count; ++k)
        if (M.items[k].selectable && M.items[k].value == value) {
            M.cursor = k;
            return;
        }
}

bool StepOverlayMenuCursor(i32 motion) {
    if (motion == 0) return false;
    const u16 next = Step(motion > 0 ? 1 : -1);
    // At either end nothing moves, so no sound plays.
    if (next == M.cursor) return false;
    M.cursor = next;
    SetSfxVolume(MOVE_SFX, 127);
    PlaySfx(MOVE_SFX, 0);
    return true;
}

bool MoveOverlayMenuCursor() {
    u16 dx = 0, dy = 0;
    M.buttons = ReadMouseMotion(&dx, &dy);
    // The cast restores the sign: 0xFFFE becomes -2, one item up. The distance moved does not
    // matter, only its direction.
    return StepOverlayMenuCursor((i16)dy);
}

bool OverlayMenuCursorEnd(u16 font, i32 *x, i32 *y) {
    const Port *port = PortPointer(SpritePortPort(CurrentSpritePortHandle));
    if (!port || font == NONE || M.cursor == NONE) return false;
    const i32 line = StringHeight("A", font) + LINE_GAP;
    char shown[OVERLAY_MENU_TEXT + 8];
    snprintf(shown, sizeof shown, "> %s <", M.items[M.cursor].text);
    const i32 width = StringWidth(shown, font);
    *x = (port->Width - width) / 2 + width;
    *y = (port->Height - line * M.count) / 2 + line * M.cursor;
    return true;
}

u16 OverlayMenuChoice() { return M.cursor == NONE ? NONE : M.items[M.cursor].value; }
u16 OverlayMenuCursor() { return M.cursor; }
u16 OverlayMenuButtons() { return M.buttons; }
u16 OverlayMenuCount() { return M.count; }
const char *OverlayMenuItemText(u16 k) { return k < M.count ? M.items[k].text : ""; }
