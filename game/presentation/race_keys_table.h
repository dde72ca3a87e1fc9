// The race's key table: which keys went down since the last frame.
#pragma once
#include "engine/core/qtypes.h"

// Once a frame: the previous table takes the current one, the current one
// the keys held now.
void UpdateKeyTable();
// Held now and not at the previous update.
bool KeyNewlyPressed(u8 scan);
