// The order of the polygon trees, kept beside them.
//
// A tree's nodes stand in the order the walk draws them: far to near by key,
// and of equal keys the later added first (the descent sends an equal key
// farther). A new node falls between two neighbours in that order, and one of
// them lies under the other: the deeper one, whose link toward the new node
// is free, since nothing else lies between them. The descent from the root
// ends at that link, so the node hangs there, and the tree is the one the
// descent builds, link for link.
//
// The neighbours come from the order, kept as a list far to near. Bucket keys
// are whole numbers, nearly all within a few hundred thousand values: a bit
// per value and the earliest node of each value give the node just farther
// than a new key in a couple of word scans. Keys beyond those values and the
// group trees keep a splay tree instead, which finds a key near the ones just
// added (objects emit their polygons in spatial order) in a few steps.
#include "engine/render3d/polygon_sort.h"
#include <bit>
#include <cstdint>
#include <cstring>

PolygonOrder *PolygonOrderPool;
u32 *PolygonKeyEarliest;
u8 *PolygonHasNearer;

namespace {

// Slots: the keys from POLYGON_KEY_LOWEST, and every bucket's lower bound from
// bucket 1 on, begin a word of the summary, so each bucket owns whole words
// of both levels. The slot just below takes every lower key (bucket 0), the
// last slot every key from the end of bucket 15's span.
constexpr u32 SLOT_OF_ZERO = 36864;
constexpr i32 KEY_BEYOND = DEPTH_BUCKETS * DEPTH_BUCKET_SPAN;
constexpr u32 SLOT_BELOW = SLOT_OF_ZERO + POLYGON_KEY_LOWEST - 1;
constexpr u32 SLOT_ABOVE = SLOT_OF_ZERO + KEY_BEYOND;
constexpr u32 KEY_WORDS = (POLYGON_KEY_SLOTS + 63) / 64;
constexpr u32 SUMMARY_WORDS = (KEY_WORDS + 63) / 64;
static_assert(POLYGON_KEY_SLOTS == SLOT_ABOVE + 1);
static_assert((SLOT_OF_ZERO + POLYGON_KEY_LOWEST) % 4096 == 0 && SLOT_OF_ZERO % 4096 == 0 &&
              DEPTH_BUCKET_SPAN % 4096 == 0);

struct KeyMap {
    u64 Keys[KEY_WORDS];      // a bit per slot holding a key of its bucket
    u64 Words[SUMMARY_WORDS]; // a bit per word of Keys with a bit set
};
KeyMap Map;

// Bucket keys are whole numbers (truncated depths plus a bias), so a slot
// holds one key; NaN never reaches here but would go with the lowest.
u32 SlotOf(float key) {
    if (!(key >= (float)POLYGON_KEY_LOWEST)) return SLOT_BELOW;
    if (key >= (float)KEY_BEYOND) return SLOT_ABOVE;
    return (u32)((i32)key + (i32)SLOT_OF_ZERO);
}

u32 FirstSlotOf(u16 bucket) {
    return bucket == 0 ? 0 : SLOT_OF_ZERO + (u32)bucket * DEPTH_BUCKET_SPAN;
}

u32 EndSlotOf(u16 bucket) {
    return bucket + 1 < DEPTH_BUCKETS ? FirstSlotOf((u16)(bucket + 1)) : KEY_WORDS * 64;
}

bool Marked(u32 slot) {
    return Map.Keys[slot >> 6] >> (slot & 63) & 1;
}

void Mark(u32 slot, u32 node) {
    Map.Keys[slot >> 6] |= 1ull << (slot & 63);
    Map.Words[slot >> 12] |= 1ull << ((slot >> 6) & 63);
    PolygonKeyEarliest[slot] = node;
}

// The earliest node of the lowest marked slot above this one and below end,
// which closes a bucket; NO_POLYGON when there is none.
u32 EarliestAbove(u32 slot, u32 end) {
    u32 word = slot >> 6;
    u64 bits = Map.Keys[word] & ~1ull << (slot & 63);
    if (!bits) {
        u32 summary = word >> 6;
        u64 words = Map.Words[summary] & ~1ull << (word & 63);
        while (!words) {
            if (summary == (end - 1) >> 12) return NO_POLYGON;
            words = Map.Words[++summary];
        }
        word = summary << 6 | (u32)std::countr_zero(words);
        bits = Map.Keys[word];
    }
    return PolygonKeyEarliest[word << 6 | (u32)std::countr_zero(bits)];
}

struct Neighbours {
    u32 nearer, farther;
};

// Top-down splaying: every entry on the search path joins those nearer than
// the new one or those farther, and the new one becomes the root over both.
// Entries of its key or smaller are nearer. Returns the two next to it.
Neighbours SplayIn(u32 *root, u32 node, float key) {
    PolygonOrder *const o = PolygonOrderPool;
    u32 at = *root, less = NO_POLYGON, more = NO_POLYGON;
    u32 *lessEnd = &less, *moreEnd = &more;
    Neighbours n{NO_POLYGON, NO_POLYGON};
    while (at != NO_POLYGON) {
        if (key < o[at].Key) {
            u32 next = o[at].Less;
            if (next != NO_POLYGON && key < o[next].Key) { // two steps the same way
                o[at].Less = o[next].More;
                o[next].More = at;
                at = next;
                next = o[at].Less;
            }
            *moreEnd = at;
            moreEnd = &o[at].Less;
            n.farther = at;
            at = next;
        } else {
            u32 next = o[at].More;
            if (next != NO_POLYGON && key >= o[next].Key) {
                o[at].More = o[next].Less;
                o[next].Less = at;
                at = next;
                next = o[at].More;
            }
            *lessEnd = at;
            lessEnd = &o[at].More;
            n.nearer = at;
            at = next;
        }
    }
    *lessEnd = *moreEnd = NO_POLYGON;
    o[node].Less = less;
    o[node].More = more;
    *root = node;
    return n;
}

// Joins the node to the order just nearer than the given one (NO_POLYGON: it
// is the farthest) and hangs it on the free side of the deeper neighbour. Of
// two neighbours the farther one is the deeper exactly when its Nearer link
// is free, which its byte tells without a look at either node.
void Place(PolygonNode **root, u32 *farthest, PolygonNode *node, u32 farther) {
    PolygonOrder *const o = PolygonOrderPool;
    u8 *const hasNearer = PolygonHasNearer;
    const u32 index = (u32)(node - PolygonTreePool);
    hasNearer[index] = 0;
    u32 *link = farther == NO_POLYGON ? farthest : &o[farther].Next;
    const u32 nearer = *link;
    o[index].Next = nearer;
    *link = index;
    if (farther != NO_POLYGON && !hasNearer[farther]) {
        PolygonTreePool[farther].Nearer = node;
        hasNearer[farther] = 1;
    } else if (nearer != NO_POLYGON) {
        PolygonTreePool[nearer].Farther = node;
    } else {
        *root = node;
    }
}

bool InPool(const PolygonNode *node) {
    const uintptr_t at = (uintptr_t)node, pool = (uintptr_t)PolygonTreePool;
    return PolygonTreePool && at >= pool && at < (uintptr_t)PolygonTreeNext &&
           (at - pool) % sizeof(PolygonNode) == 0;
}

} // namespace

void HangInBucket(u16 bucket, PolygonNode *node) {
    DepthBucket *b = &DepthBuckets[bucket];
    const u32 end = EndSlotOf(bucket);
    if (!b->Root) {
        const u32 first = FirstSlotOf(bucket);
        memset(&Map.Keys[first >> 6], 0, (end - first) / 64 * sizeof(u64));
        memset(&Map.Words[first >> 12], 0, ((end + 4095) / 4096 - first / 4096) * sizeof(u64));
        b->Farthest = b->Search = NO_POLYGON;
    }
    PolygonOrder *const o = PolygonOrderPool;
    const u32 index = (u32)(node - PolygonTreePool);
    const float key = node->Depth;
    o[index].Key = key;
    const u32 slot = SlotOf(key);
    u32 farther;
    if (slot != SLOT_BELOW && slot != SLOT_ABOVE) {
        // At or past the farthest key, as a scene emitted by distance often
        // is, the new node is the farthest without a search.
        const bool farthest = b->Farthest != NO_POLYGON && key >= o[b->Farthest].Key;
        farther = farthest ? NO_POLYGON : EarliestAbove(slot, end);
        if (!Marked(slot)) Mark(slot, index);
    } else {
        // The slot at either end stands for its keys by the nearest of them
        // (the smallest, of equal ones the earliest), which is the one a
        // smaller key in a slot of its own finds just farther than itself.
        const Neighbours n = SplayIn(&b->Search, index, key);
        if (n.nearer == NO_POLYGON) Mark(slot, index);
        farther = n.farther;
        if (farther == NO_POLYGON && slot == SLOT_BELOW) farther = EarliestAbove(slot, end);
    }
    Place(&b->Root, &b->Farthest, node, farther);
}

void HangInGroup(PolygonNode *group, PolygonNode *node) {
    if (!InPool(group)) {
        const float key = node->Depth;
        PolygonNode **at = &group->Group;
        while (*at) at = key < (*at)->Depth ? &(*at)->Nearer : &(*at)->Farther;
        *at = node;
        return;
    }
    // The pool's entries keep what an earlier frame left in them: an empty
    // group starts its order and its search tree afresh.
    PolygonOrder *own = &PolygonOrderPool[group - PolygonTreePool];
    if (!group->Group) own->Farthest = own->Search = NO_POLYGON;
    const u32 index = (u32)(node - PolygonTreePool);
    PolygonOrderPool[index].Key = node->Depth;
    const Neighbours n = SplayIn(&own->Search, index, node->Depth);
    Place(&group->Group, &own->Farthest, node, n.farther);
}
