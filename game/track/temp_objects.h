// Instances the race makes and finds by name in the track's object list:
// temporary props, name and shape-name lookup, and the animating flags the
// track loader clears away.
#pragma once
#include "engine/core/qtypes.h"

struct RamObject;

// A "temp" instance of the shape at (x, y, z), unturned, its flags or-ed with
// flags | 1, in the group: its handle, or 0xFFFF when the shape does not exist
// (nothing reported) or no handle could be had (the instance destroyed again).
u16 CreateTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags);
// The same turned by yaw about the vertical and left in the world without a
// handle: the handle release's result, or 0xFFFF.
i16 PlaceTempRamObject(i32 x, i32 y, i32 z, const char *shapeName, u16 group, i16 flags, u16 yaw);
void MoveTempRamObject(i16 handle, i32 x, i32 y, i32 z, u16 group);

// The first in-use instance of the current object list whose name begins with
// name (case ignored); with exact the lengths must match too. Null when none.
RamObject *FindRamObjectByName(const char *name, u16 exact);
// The same on the name of the instance's shape.
RamObject *FindRamObjectByRomName(const char *name, u16 exact);

// How many animating signs the track has; RemoveAnimatingFlags empties it.
extern u16 AnimatingSignCount;
// The sign base name used when the track names none.
constexpr const char DEFAULT_SIGN_BASE_NAME[] = "flag";
// Destroys every instance whose shape name begins with the track's animating
// flag base name (or "flag") followed by 0..7.
void RemoveAnimatingFlags();
