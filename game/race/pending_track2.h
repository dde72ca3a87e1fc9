// Temporary objects of the track that the race places (Track 2).
#pragma once
#include "engine/core/qtypes.h"

// An instance of the shape at the point, visible with the flags, in the
// group: its handle, or NO_HANDLE.
u16 CreateTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags);
// The same, turned to the heading.
u16 PlaceTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags, u16 yAngle);
