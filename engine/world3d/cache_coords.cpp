// The world-coordinate cache pool: points handed out from the bottom up to
// instances that keep their shape's world points between frames.
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"

FloatVector4 *TakeCacheCoords(u32 count) {
    if (!CacheCoordPool || !CacheCoordNext || MaxCacheCoords < 0) return nullptr;
    const u64 used = (u64)(CacheCoordNext - CacheCoordPool);
    if (used + count > (u64)MaxCacheCoords) return nullptr;
    FloatVector4 *cache = CacheCoordNext;
    CacheCoordNext += count;
    return cache;
}
