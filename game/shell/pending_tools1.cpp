// Stand-in until the development tools arrive (Tools 1): markers are not shown,
// only noted.
#include <cstdio>
#include "game/shell/pending_startup.h"

void PlaceMarkerObject(const char *name, u16 number, i32, i32, i32) {
    char call[48];
    snprintf(call, sizeof call, "PlaceMarkerObject %s %d", name, number);
    NotePendingCall(call);
}
