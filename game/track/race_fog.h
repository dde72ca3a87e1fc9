// The fog or haze a race is drawn with, chosen once when the race loads.
#pragma once
#include "engine/core/qtypes.h"

// 1 while the race has fog (haze leaves it 0); the drawing reads Fogging and
// the fog values of the engine's settings.
extern u16 FogOn;

void SetUpFog();
