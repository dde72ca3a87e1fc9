// The menu loop: the current item's screen, the mouse and keys, moves between
// items and the handlers' messages, one pass per vertical blank.
#pragma once
#include "engine/core/qtypes.h"
#include "game/shell/d_menu/menu_items.h"

// A per-frame routine a handler installs (text entry, binding capture); the
// loop calls it every pass instead of reading input while it stays set.
typedef void (*DFrameCallback)();
void DSetFrameCallback(DFrameCallback callback);
DFrameCallback DGetFrameCallback();

// Opens the menus: items, mouse, the menu file, fonts, the window; 0 / -1.
i16 DMenuOpen();
// 0 when the loop ends to leave the front end, 1 to start a race (the result is
// also FrontEnd.result). startItem 0 is the first item.
i16 DMenuLoop(u16 startItem);
// The loop in its steps: its start, then one pass (present, one vertical blank,
// input, handlers) at a time; 1 when it has ended.
void DMenuLoopBegin(u16 startItem);
i16 DMenuPass();
// 1 yes / 0 no; runs passes until a key answers.
i16 DConfirm(const char *text);
i16 DEscapePressed();
// The current item (its screen is shown).
u16 DCurrentItem();
// Asks the loop to redraw the current screen in full on its next pass.
void DRequestRedraw();
