// Stand-in until the development tools arrive (Tools 1): markers are not shown,
// only noted, and the debug menu's switches stay off unless a test sets them.
#include <cstdio>
#include "game/shell/pending_startup.h"
#include "game/track/tools/tool_state.h"

DebugToolSwitches ToolSwitches;

void PlaceMarkerObject(const char *name, u16 number, i32, i32, i32) {
    char call[48];
    snprintf(call, sizeof call, "PlaceMarkerObject %s %d", name, number);
    NotePendingCall(call);
}
