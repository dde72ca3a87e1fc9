// Routines of the track's effects and start sequence that the collisions and
// the drivers call before Track 3.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

// The race clock at the start signal.
extern u32 RaceStartClock;
// A small object thrown from a car part (or a named shape) at the point; the
// record index, or -1.
i16 SpawnTempSmallObject(CarControl *car, const i32 point[4], u16 part, const char *shapeName, i16 section);
// Hits the animations that the collision ids switch off; whether any was hit.
bool HitAnimationsByCollisionIds(u16 car, i16 id, i16 secondId);
