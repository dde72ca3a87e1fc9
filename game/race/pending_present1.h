// Routines of the cameras and views that the cars call (Present 1).
#pragma once
#include "engine/core/qtypes.h"

// The view's flag word.
u32 ViewFlags(u16 view);
// The first view from view on whose flags hold all of flags.
u16 FindPreferredView(u16 view, u32 flags);
// The track's GarageSection plus the car's team index, wrapped.
u16 TeamGarageSection(u16 car);
// The scaled extents of the named shape, clamped to 16 bits: 0, or -1.
i16 GetRomObjectExtents(const char *name, i16 outMin[3], i16 outMax[3]);
// Every camera watching car moves to car to (the crash timer's switch).
void SwitchCamerasWatching(u16 car, u16 to);
extern u16 StandInCameraSwitches;
