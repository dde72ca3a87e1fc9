// The timing-point messages of a car passing a quarter of its lap.
#pragma once
#include "engine/core/qtypes.h"

// Point 0..3 of the lap, 0 the line.
void ShowSplitTime(u16 car, i16 point);
