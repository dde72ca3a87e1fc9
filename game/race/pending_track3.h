// Routines of the track's animations and start sequence that the collisions
// and the drivers call before Track 3.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

// The race clock at the start signal.
extern u32 RaceStartClock;
// Hits the animations that the collision ids switch off; whether any was hit.
bool HitAnimationsByCollisionIds(u16 car, i16 id, i16 secondId);
