// Measuring the road across each section: barrier distances from the
// collision boxes and road edges from the ground's surface kinds.
#pragma once
#include "engine/core/qtypes.h"

// The collision test's result slot the track's rays use.
constexpr i16 TRACK_RAY_SLOT = 7;
constexpr i32 BARRIER_RAY_LENGTH = 6000;

// The distance from `from` to the nearest track collision box along the
// segment to `to`, among the boxes of the sections near `section` (all of
// them on a track of 17 sections or fewer); -1 when none is hit.
i32 CollisionRayDistance(i16 section, const i32 from[3], const i32 to[3]);
// Left values negative. A side whose road reaches past every probe takes
// 4000; an edge beyond its barrier is brought back to it. A section the track
// does not have measures 0 throughout.
void ProbeRoadEdges(i16 section, i16 *left, i16 *right, i16 *barrierLeft, i16 *barrierRight);
// Every section's row of RoadEdges measured again.
void BuildRoadData();
