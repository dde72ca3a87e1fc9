// The world-coordinate cache asked for by the renderer: the instance reader's
// pool, with the full pool reported.
#include "engine/core/error.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"

i16 AllocCacheCoords(RamObject *object) {
    if (!object || !object->Shape) return object ? (object->Cache = nullptr, -1) : -1;
    if (TakeCacheCoords(object) == 0) return 0;
    Printf("No more room for CacheCoords, increase MaxCacheCoords. (Currently %d)\n",
           MaxCacheCoords);
    return -1;
}
