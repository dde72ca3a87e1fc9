// The order of the polygon trees, kept beside them: a new node finds its place
// without descending its tree, and a frame's walk follows the order instead of
// the links. The trees are still the ones the descent builds, link for link.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/polygon_list.h"

constexpr u32 NO_POLYGON = 0xFFFFFFFFu; // index of no node

// Beside node i of the frame's pool: its place in its tree's order, far to
// near (by key, and of equal keys the later added first), as the walk draws.
struct PolygonOrder {
    float Key;    // the node's Depth
    u32 Next;     // the node just nearer, or NO_POLYGON
    u32 Less;     // links of the search tree: entries nearer in the order
    u32 More;     // and entries farther
    u32 Farthest; // for a group node: its own tree's farthest node
    u32 Search;   // for a group node: the root of its own tree's search tree
};

// Whole-number keys from POLYGON_KEY_LOWEST to the end of bucket 15's span
// have a slot each; the keys beyond share the slot at either end.
constexpr i32 POLYGON_KEY_LOWEST = -32768; // the most negative bias on a depth of 0
constexpr u32 POLYGON_KEY_SLOTS = 36864 + DEPTH_BUCKETS * DEPTH_BUCKET_SPAN + 1;

// Made by Open3d: MaxPolys entries beside PolygonTreePool, the earliest node
// added of each slot's keys, and a byte per node set once its Nearer link is
// taken (small enough to stay in the cache, where the nodes do not).
extern PolygonOrder *PolygonOrderPool;
extern u32 *PolygonKeyEarliest;
extern u8 *PolygonHasNearer;

// The node, its Depth set, hung into the bucket's tree or into the group
// node's own tree where the descent from the root would hang it. Both come
// from the frame's pool; a group node from elsewhere has its tree descended.
void HangInBucket(u16 bucket, PolygonNode *node);
void HangInGroup(PolygonNode *group, PolygonNode *node);

// The walk of the order: a bucket's or a pool group's farthest node, then
// each node's next nearer one; null at the end.
inline PolygonNode *PolygonAt(u32 index) {
    return index == NO_POLYGON ? nullptr : &PolygonTreePool[index];
}
inline PolygonNode *FarthestInBucket(u16 bucket) {
    const DepthBucket &b = DepthBuckets[bucket];
    return b.Root ? PolygonAt(b.Farthest) : nullptr;
}
inline PolygonNode *FarthestInGroup(const PolygonNode *group) {
    return group->Group ? PolygonAt(PolygonOrderPool[group - PolygonTreePool].Farthest) : nullptr;
}
inline PolygonNode *NextNearer(const PolygonNode *node) {
    return PolygonAt(PolygonOrderPool[node - PolygonTreePool].Next);
}
