// The in-race choice of the screen resolution, on the overlay menu.
#pragma once
#include "engine/core/qtypes.h"

// The chosen row of the resolution table, or -1 when left without one.
i16 ResolutionMenu(u16 window);
