// The world-coordinate cache asked for by the renderer: the instance reader's
// pool, with the full pool reported.
#include "engine/core/error.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"

i16 AllocCacheCoords(RamObject *object) {
    if (!object) return -1;
    object->Cache = object->Shape ? TakeCacheCoords(object->Shape->PointCount) : nullptr;
    if (object->Cache) {
        object->Flags |= ROF_CACHED | ROF_CACHE_STALE;
        return 0;
    }
    if (object->Shape)
        Printf("No more room for CacheCoords, increase MaxCacheCoords. (Currently %d)\n",
               MaxCacheCoords);
    return -1;
}
