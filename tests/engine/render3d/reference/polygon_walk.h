// The walk of a frame's depth buckets as the engine made it before its draw
// order became one sorted array: the order list kept beside the trees,
// followed node by node. The new walk must visit the very same sequence.
#pragma once
#include "engine/core/qtypes.h"

struct PolygonNode;

namespace reference_walk {

// Bucket by bucket, far to near, a group's own nodes in its place.
void DrawBucketTree(u16 bucket, void (*visit)(PolygonNode *));

} // namespace reference_walk
