// The race's key table, two fixed tables swapped each frame.
#include "game/presentation/race_keys_table.h"
#include <cstring>
#include "engine/core/keys.h"

namespace {
struct KeyTables {
    u8 now[256], before[256];
};
KeyTables Keys;
}  // namespace

void UpdateKeyTable() {
    memcpy(Keys.before, Keys.now, sizeof Keys.now);
    KeyDown(0);  // refreshes the whole state table once
    memcpy(Keys.now, KeyState, sizeof Keys.now);
}

bool KeyNewlyPressed(u8 scan) { return Keys.now[scan] && !Keys.before[scan]; }
