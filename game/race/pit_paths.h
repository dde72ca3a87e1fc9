// Every car's pit points: the approach on the pit lane, the box, the garage
// and the exit, worked out when the track loads (before any car exists).
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

struct PitPointSet {
    u32 Approach[4];  // x, y, z and a spare word each
    u32 Box[4];
    u32 Garage[4];
    u32 Exit[4];
};
static_assert(sizeof(PitPointSet) == 64);

extern PitPointSet PitPoints[MAX_CARS];
extern i16 PitStartSection, PitEndSection;

// The pit offset of a track (0 outside the table).
i32 TrackPitOffset(i32 track);
void CalcPitPaths();
