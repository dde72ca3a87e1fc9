// The race frame's debug overlay over player 1's view: the scanner, the
// graph, the overlay mode's line and the readout.
#pragma once
#include "engine/core/qtypes.h"

void DrawDebugOverlay();
// Both debug text buffers emptied (each frame, after the overlay).
void ClearDebugText();
