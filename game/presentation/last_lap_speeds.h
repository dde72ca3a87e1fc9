// The developers' speed recording over a lap driven by hand.
#pragma once
#include "engine/core/qtypes.h"

// Keeps the car's speed (above a crawl) as its section's target speed and
// shows it when it changed; on coming from the last section to section 0 the
// lap's speeds go to a new speed file.
void ShowLastLapSpeeds(u16 car);
