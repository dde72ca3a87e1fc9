// One command-line switch ("/c8", "/Cabc", "/xd" ...) into the event's set-up.
#pragma once
#include "engine/core/qtypes.h"

struct GameConfigRecord;

// An argument not starting with '/' and letters outside 'C'..'x' are ignored.
// Numbers saturate; values outside a switch's range leave the set-up alone.
// With applyGrid the car list is read and the grid slot table rebuilt.
void ParseCommandSwitches(const char *arg, GameConfigRecord *config, u16 applyGrid);

// The words a few switches store that nothing else reads yet.
struct SwitchWords {
    i32 n;
    i32 v;
    u16 vFlag;
    u16 qFlag;
};
extern SwitchWords CommandSwitchWords;
