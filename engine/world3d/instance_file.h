// The instances file reader, and the world-coordinate cache pool it gives
// cached instances their points from.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

// Reads an instances file and every file it includes into object list 0..9,
// or into the first empty one for -1; the list becomes the current one.
// Parents are found by name once every file is read, after which each
// instance's parent-name bytes are zero: they are its texture frame slots.
// The list's index, or -1.
i16 ReadRamObjects(const char *file, i16 list);

// count points of the cache pool, which never gives them back until the layer
// closes; null when they would pass MaxCacheCoords.
FloatVector4 *TakeCacheCoords(u32 count);
