// What the race does for a driver each frame: the look-ahead of the track's
// curvature, and the brake and steering help a human car can switch on.
#pragma once
#include "engine/core/qtypes.h"

// DAngle from the heading changes of the next 6 and the 12 after them; then
// the car's target speed again.
void UpdateTrackLookAhead(u16 car);
// The averaged heading change at section: the near one when it is 50 or more
// in size, else the far one.
i16 TrackLookAhead(i16 section);
// The speed the brake help holds a car to at a lateral offset from the line
// through the next turning section.
i32 BrakeAssistLimit(i32 targetSpeed, i32 offset);
// The car's lateral offset from the line through the first section within
// four ahead that turns 16 or more; 0 when none does. Held to ±1000.
i32 BrakeAssistOffset(u16 car);
void BrakeAssist(u16 car);
// The steering help works from this forward speed of the model on.
bool SteeringAssistOn(i32 kv);
// The share (of 10000) of the driver's steering the help keeps for a
// heading error (4096 a turn) on a straight or in a bend.
i32 SteeringAssistFactor(i32 error, bool straight);
void SteeringAssist(u16 car);
