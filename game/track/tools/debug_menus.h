// The two developer menus of the race: switches and tests, and the saving of
// every per-track file. Each waits for one key of its table.
#pragma once
#include "engine/core/qtypes.h"

extern const char DEBUG_MENU_TEXT[];
extern const char SAVE_FILE_MENU_TEXT[];

// Both show their outcome to player 1's camera car and return the scan code
// that answered.
u8 DebugMenu();
u8 SaveFileMenu();
