// The loading picture: "loading.bif" shown in a viewport's window and faded
// out over 16 presented frames by a darkening screen polygon; and the same
// fade over whatever the current viewport's window holds.
#pragma once
#include "engine/core/qtypes.h"

// 0, or -1 for a viewport handle that is not open.
i16 ShowLoadingScreen(u16 viewport);
// The 16 passes over the current viewport without a picture and without
// presenting; 0 (nothing is done without a current viewport).
i16 FadeScreen();
