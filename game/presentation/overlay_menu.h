// The overlay menu drawn over the race: up to 16 lines, the cursor on one of
// the selectable ones, moved by the mouse.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 OVERLAY_MENU_ITEMS = 16;
constexpr u16 OVERLAY_MENU_TEXT = 255;

void ClearOverlayMenu();
// 0, or -1 when the menu already holds 16 items.
i16 AddOverlayMenuItem(const char *text, u16 value, bool selectable);
// Into the current sprite port in the font: each line centred on the port's
// width, the block centred on its height, the cursor's line as "> %s <".
void DrawOverlayMenu(u16 font);
// The cursor onto the selectable item of that value (unchanged when none).
void MarkOverlayMenuValue(u16 value);
// One item up (motion below 0) or down (above 0), staying on selectable
// items; true when the cursor moved (effect 24 plays).
bool StepOverlayMenuCursor(i32 motion);
// The same by the mouse's vertical movement since the last call.
bool MoveOverlayMenuCursor();
// Where the cursor's line, as DrawOverlayMenu draws it into the current sprite
// port, ends on the right, and the top of that line; false with no cursor.
bool OverlayMenuCursorEnd(u16 font, i32 *x, i32 *y);
// The value of the item under the cursor (0xFFFF with none).
u16 OverlayMenuChoice();
// The item under the cursor, 0xFFFF with none.
u16 OverlayMenuCursor();
// The mouse buttons read by the last MoveOverlayMenuCursor (bit 0 left).
u16 OverlayMenuButtons();
// The items held and the text of item k ("" beyond them).
u16 OverlayMenuCount();
const char *OverlayMenuItemText(u16 k);
