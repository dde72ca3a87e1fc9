// The reference walk of the depth buckets (polygon_walk.h), copied from the
// engine unchanged.
#include "tests/engine/render3d/reference/polygon_walk.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/polygon_sort.h"

namespace reference_walk {

namespace {

// Far to near by the trees' order; a group's own nodes in its place.
template <class Visit> void WalkOrder(PolygonNode *node, Visit visit) {
    for (; node; node = NextNearer(node)) {
        if (node->PolygonFlags & PLF_GROUP)
            WalkOrder(FarthestInGroup(node), visit);
        else
            visit(node);
    }
}

} // namespace

void DrawBucketTree(u16 bucket, void (*visit)(PolygonNode *)) {
    WalkOrder(FarthestInBucket(bucket), visit);
}

} // namespace reference_walk
