// Stand-in until the debug texts arrive (Tools 1): every text is dropped.
#include "game/track/pending_tools1.h"

void AddDebugText(CarControl *, const char *) {}
