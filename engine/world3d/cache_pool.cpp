// The world-coordinate caches of instances, taken in order from one pool that
// is given back only when the 3D layer closes.
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"

i16 TakeCacheCoords(RamObject *object) {
    if (!object) return -1;
    object->Cache = nullptr;
    if (!object->Shape || !CacheCoordPool || !CacheCoordNext) return -1;
    const i64 used = CacheCoordNext - CacheCoordPool;
    if (used + object->Shape->PointCount > (i64)MaxCacheCoords) return -1;
    object->Cache = CacheCoordNext;
    CacheCoordNext += object->Shape->PointCount;
    object->Flags |= ROF_CACHED | ROF_CACHE_STALE;
    return 0;
}
