// Stand-ins until the race loop's fades and the loading display arrive
// (Present 2).
#include <cstdio>
#include <cstring>
#include "engine/core/keys.h"
#include "game/presentation/pending_present.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/track/text_lines.h"
#include "platform/display.h"


// No mirror viewport is opened yet.
u16 MirrorViewPorts[2] = {NO_HANDLE, NO_HANDLE};
