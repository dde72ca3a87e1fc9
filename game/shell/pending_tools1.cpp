// Stand-in until the development tools arrive (Tools 1): markers are not shown.
#include "game/shell/pending_startup.h"

void PlaceMarkerObject(const char *, u16, i32, i32, i32) {}
