// Stand-ins until the debug readouts arrive (Tools 1): no overlay is drawn.
#include "game/race/pending_race.h"

void DrawDebugOverlay() {}
void ClearDebugText() {}
