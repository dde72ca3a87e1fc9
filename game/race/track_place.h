// Points of the track in a section's frame: a place (section, distance along,
// lateral offset) to a world point and back. Cars are placed and found with
// the same routines.
#pragma once
#include "engine/core/qtypes.h"

// The section's centre point + RotateXZ(heading, s, t) at the section's height.
void SectionPoint(i16 section, i32 s, i32 t, i32 out[3]);
// The section whose centre point is nearest by |dx| + |dy| + |dz| (the first
// on ties), or -1 without sections.
i16 NearestSection3(const i32 point[3]);
// The place of a point: the nearest section, stepped back or on until the
// distance lies in 0..1279; a place SectionPoint gives comes back exactly.
// false without sections.
bool TrackPlaceOfPoint(const i32 point[3], i16 *section, i32 *dist, i32 *lateral);
