// Collision volumes: the boxes' planes, the handles' lists and search trees, and
// the segment tests every car makes every frame. A track file in section order
// files its boxes newest first, so its tree is one long chain: every walk over a
// tree here is a loop, never a recursion per level, and the tests find their
// boxes through an index of the tree's own order rather than down the chain.
#include "engine/world3d/collision.h"
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/layer3d.h"

const u8 CollisionFaceCorners[COLLISION_FACES][4] = {
    {0, 1, 2, 3}, {2, 6, 7, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {0, 3, 7, 4},
};

namespace {

constexpr u32 MAX_IDS_PER_TEST = 65536;

// A handle's tree in its visiting order, key by key and, within a key, in the
// order the boxes went in: a search finds a key's first box in a few steps
// wherever the tree has put it.
struct IndexEntry {
    i32 key;
    CollisionListNode *data;
};

struct CollisionState {
    IndexEntry *index[MAXCOLLISIONHANDLES]; // null: the tree is searched itself
    u32 indexCount[MAXCOLLISIONHANDLES];
};
CollisionState C;

bool BadHandle(i32 handle) {
    return handle < 0 || handle >= MAXCOLLISIONHANDLES;
}

// The first node of a subtree with the key, descending as insertion does; the
// next box of the same key is the first such node in the found one's right
// subtree, so boxes of one key come in the order they were inserted.
CollisionTreeNode *FindKey(CollisionTreeNode *node, i32 key) {
    while (node && node->Key != key) node = key < node->Key ? node->Left : node->Right;
    return node;
}

// The boxes of one key in the tree's order, through the index when the handle
// has one.
template <typename Visit> bool EachBoxOfKey(u16 handle, i32 key, Visit visit) {
    if (const IndexEntry *index = C.index[handle]) {
        u32 lo = 0, hi = C.indexCount[handle];
        while (lo < hi) {
            u32 mid = lo + (hi - lo) / 2;
            if (index[mid].key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (u32 i = lo; i < C.indexCount[handle] && index[i].key == key; ++i)
            if (!visit(index[i].data->Volume)) return false;
        return true;
    }
    for (CollisionTreeNode *n = FindKey(CollisionTreeRoots[handle], key); n;
         n = FindKey(n->Right, key))
        if (!visit(n->Data->Volume)) return false;
    return true;
}

// Visits a subtree in key order without a stack and leaves it as it was: each
// node's predecessor lends its empty right link as the way back up, and the
// link is cleared again on the way past.
template <typename Visit> void InOrder(CollisionTreeNode *node, Visit visit) {
    while (node) {
        if (!node->Left) {
            visit(node);
            node = node->Right;
            continue;
        }
        CollisionTreeNode *before = node->Left;
        while (before->Right && before->Right != node) before = before->Right;
        if (!before->Right) {
            before->Right = node;
            node = node->Left;
        } else {
            before->Right = nullptr;
            visit(node);
            node = node->Right;
        }
    }
}

void BuildIndex(u16 handle) {
    u32 count = 0;
    InOrder(CollisionTreeRoots[handle], [&count](CollisionTreeNode *) { ++count; });
    if (!count) return;
    IndexEntry *index = (IndexEntry *)QMalloc(count * (u32)sizeof(IndexEntry), "Collision index.");
    if (!index) return;
    u32 at = 0;
    InOrder(CollisionTreeRoots[handle], [index, &at](CollisionTreeNode *n) {
        index[at++] = IndexEntry{n->Key, n->Data};
    });
    C.index[handle] = index;
    C.indexCount[handle] = count;
}

// The segment as every box test uses it: start, unit direction and length.
struct Segment {
    FloatVector start;
    FloatVector u;
    float length;
};

Segment MakeSegment(const FloatVector *start, const FloatVector *end) {
    Segment g;
    g.start = *start;
    FloatVector d{end->X - start->X, end->Y - start->Y, end->Z - start->Z};
    g.length = FloatVectorLength(&d);
    g.u = d;
    if (g.length != 0.0f) g.u = FloatVector{d.X / g.length, d.Y / g.length, d.Z / g.length};
    return g;
}

inline float Side(const CollisionPlane &p, const FloatVector &q) {
    return p.A * q.X + p.B * q.Y + p.C * q.Z + p.D;
}

inline float Along(const CollisionPlane &p, const FloatVector &u) {
    return p.A * u.X + p.B * u.Y + p.C * u.Z;
}

inline FloatVector PointAt(const Segment &g, float t) {
    return FloatVector{g.start.X + t * g.u.X, g.start.Y + t * g.u.Y, g.start.Z + t * g.u.Z};
}

void FillHit(const CollisionVolume *v, const Segment &g, u16 plane, float t, float s,
             CollisionHit *hit) {
    const CollisionPlane &p = v->Planes[plane];
    hit->Volume = (u16)(v - CollisionVolumes);
    hit->Distance = t;
    FloatVector q = PointAt(g, t);
    hit->Point.X = q.X;
    hit->Point.Y = q.Y;
    hit->Point.Z = q.Z;
    hit->Point.W = 0.0f;
    const float twice = 2.0f * s;
    FloatVector r{g.u.X - twice * p.A, g.u.Y - twice * p.B, g.u.Z - twice * p.C};
    NormaliseFloatVector(&r);
    hit->Direction.X = r.X;
    hit->Direction.Y = r.Y;
    hit->Direction.Z = r.Z;
    hit->Direction.W = 0.0f;
    hit->Plane = plane;
}

// The nearest face the segment enters through a point inside the box's other
// enabled faces.
bool Enters(const CollisionVolume *v, const Segment &g, u16 mask, CollisionHit *hit) {
    float best = g.length, bestS = 0.0f;
    i32 bestPlane = -1;
    for (u16 k = 0; k < COLLISION_FACES; ++k) {
        if (!(mask & (1u << k))) continue;
        const CollisionPlane &p = v->Planes[k];
        const float s = Along(p, g.u);
        if (!(s < 0.0f)) continue;
        const float t = -Side(p, g.start) / s;
        if (!(t > 0.0f && t < best)) continue;
        const FloatVector q = PointAt(g, t);
        bool inside = true;
        for (u16 j = 0; j < COLLISION_FACES && inside; ++j)
            if (j != k && (mask & (1u << j)) && Side(v->Planes[j], q) > 0.0f) inside = false;
        if (!inside) continue;
        best = t;
        bestPlane = k;
        bestS = s;
    }
    if (bestPlane < 0) return false;
    FillHit(v, g, (u16)bestPlane, best, bestS, hit);
    return true;
}

i16 SwitchVolumes(i16 handle, i16 id, u16 secondId, bool on) {
    if (BadHandle(handle)) return -1;
    i16 switched = 0;
    EachBoxOfKey((u16)handle, id, [&](CollisionVolume *v) {
        if (v->SecondId != secondId) return true;
        if (on)
            v->Flags |= CVF_ENABLED;
        else
            v->Flags &= ~CVF_ENABLED;
        ++switched;
        return true;
    });
    return switched;
}

// Hangs a list node in the handle's tree under the key; null when the pool is
// empty.
CollisionTreeNode *InsertCollision(u16 handle, CollisionListNode *data, i32 key) {
    CollisionTreeNode *fresh = AllocCollisionTreeNode();
    if (!fresh) {
        ErrorMessage("No more BinaryTree nodes. Increase MaxBinaryTreeNodes.", "", 0, 4);
        return nullptr;
    }
    fresh->Data = data;
    fresh->Key = key;
    CollisionTreeNode **link = &CollisionTreeRoots[handle];
    while (*link) link = key < (*link)->Key ? &(*link)->Left : &(*link)->Right;
    *link = fresh;
    return fresh;
}

} // namespace

CollisionVolume *AllocCollisionVolume() {
    for (i32 i = 0; CollisionVolumes && i < MaxCollisionVols; ++i) {
        CollisionVolume &v = CollisionVolumes[i];
        if (!(v.Flags & CVF_FREE)) continue;
        v.Id = 0;
        for (CollisionPlane &p : v.Planes) p = CollisionPlane{};
        return &v;
    }
    return nullptr;
}

CollisionListNode *TakeCollisionListNode() {
    CollisionListNode *node = CollisionListFree;
    if (node) {
        CollisionListFree = node->Next;
        node->Next = nullptr;
    }
    return node;
}

i16 ReturnCollisionListNode(CollisionListNode *node) {
    node->Volume = nullptr;
    node->Next = CollisionListFree;
    CollisionListFree = node;
    return 0;
}

i16 AddCollisionToList(CollisionVolume *volume, u16 handle) {
    if (handle >= MAXCOLLISIONHANDLES) return -1;
    CollisionListNode *node = TakeCollisionListNode();
    if (!node) {
        ErrorMessage("No more Collision list nodes. Increase MaxCollisionVols.", "", 0, 4);
        return -1;
    }
    node->Volume = volume;
    node->Next = CollisionLists[handle];
    CollisionLists[handle] = node;
    return 0;
}

// Each face's normal comes from the face centre and two of its corners, turned
// to point out of a box whose corners run as the face table expects.
void BuildCollisionPlanes(CollisionVolume *volume, const CollisionCorner corners[8]) {
    for (u16 k = 0; k < COLLISION_FACES; ++k) {
        const u8 *c = CollisionFaceCorners[k];
        FloatVector m{0.0f, 0.0f, 0.0f};
        for (u16 i = 0; i < 4; ++i) {
            m.X += (float)corners[c[i]].X;
            m.Y += (float)corners[c[i]].Y;
            m.Z += (float)corners[c[i]].Z;
        }
        m = FloatVector{m.X * 0.25f, m.Y * 0.25f, m.Z * 0.25f};
        const FloatVector p1{(float)corners[c[1]].X, (float)corners[c[1]].Y,
                             (float)corners[c[1]].Z};
        const FloatVector p2{(float)corners[c[2]].X, (float)corners[c[2]].Y,
                             (float)corners[c[2]].Z};
        FloatVector n;
        CalcFloatNormal(&m, &p1, &p2, &n);
        NormaliseFloatVector(&n);
        CollisionPlane &p = volume->Planes[k];
        p.A = -n.X;
        p.B = -n.Y;
        p.C = -n.Z;
        p.D = -(p.A * m.X + p.B * m.Y + p.C * m.Z);
    }
}

CollisionTreeNode *AllocCollisionTreeNode() {
    for (i32 i = 0; CollisionTreeNodes && i < MaxBinaryTreeNodes; ++i) {
        CollisionTreeNode &n = CollisionTreeNodes[i];
        if (n.Data) continue;
        n = CollisionTreeNode{};
        return &n;
    }
    return nullptr;
}

// Every box of the list, newest first, keyed by its id; the index is made of
// whatever the tree holds, also when the pool ran out before the end.
i16 BuildCollisionTree(u16 handle) {
    if (handle >= MAXCOLLISIONHANDLES || CollisionTreeRoots[handle]) return -1;
    ReleaseCollisionIndex(handle);
    i16 result = 0;
    for (CollisionListNode *node = CollisionLists[handle]; node && result == 0; node = node->Next)
        if (!InsertCollision(handle, node, node->Volume->Id)) result = -1;
    BuildIndex(handle);
    return result;
}

void ReleaseCollisionIndex(u16 handle) {
    if (handle >= MAXCOLLISIONHANDLES) return;
    if (C.index[handle]) QFree(C.index[handle]);
    C.index[handle] = nullptr;
    C.indexCount[handle] = 0;
}

i16 FreeCollisionTree(u16 handle) {
    if (handle >= MAXCOLLISIONHANDLES || !CollisionTreeRoots[handle]) return -1;
    return FreeCollisions(handle);
}

// Every box is in the handle's list and, once read whole, in its tree as well:
// the tree walk frees only the tree's own nodes and the list gives each box and
// list node back exactly once.
i16 FreeCollisions(u16 handle) {
    if (handle >= MAXCOLLISIONHANDLES) return -1;
    if (!CollisionLists[handle] && !CollisionTreeRoots[handle]) return -1;
    ReleaseCollisionIndex(handle);
    WalkCollisionTree(CollisionTreeRoots[handle], nullptr);
    for (CollisionListNode *node = CollisionLists[handle]; node;) {
        CollisionListNode *next = node->Next;
        ReleaseCollisionTreeData(node);
        node = next;
    }
    CollisionLists[handle] = nullptr;
    CollisionTreeRoots[handle] = nullptr;
    return 0;
}

// In key order without a stack: a node with a left child is turned right
// until the smallest key is on top, then it is visited and freed and the walk
// goes on from its right child. The subtree comes apart as it is walked.
void WalkCollisionTree(CollisionTreeNode *node, CollisionTreeVisit visit) {
    while (node) {
        if (CollisionTreeNode *left = node->Left) {
            node->Left = left->Right;
            left->Right = node;
            node = left;
            continue;
        }
        CollisionTreeNode *next = node->Right;
        if (visit) visit(node->Data);
        *node = CollisionTreeNode{};
        node = next;
    }
}

void ReleaseCollisionTreeData(CollisionListNode *node) {
    if (!node) return;
    if (node->Volume) node->Volume->Flags |= CVF_FREE;
    ReturnCollisionListNode(node);
}

void PrintCollisionTree(const CollisionTreeNode *root) {
    InOrder((CollisionTreeNode *)root, [](CollisionTreeNode *n) { Printf("%d\n", n->Key); });
}

i16 SegmentEntersVolume(const CollisionVolume *volume, const FloatVector *start,
                        const FloatVector *end, CollisionHit *hit, u16 planeMask) {
    return Enters(volume, MakeSegment(start, end), planeMask, hit) ? 1 : 0;
}

i16 SegmentEndsInVolume(const CollisionVolume *volume, const FloatVector *start,
                        const FloatVector *end, CollisionHit *hit, u16, u16 planeMask) {
    const Segment g = MakeSegment(start, end);
    for (u16 k = 0; k < COLLISION_FACES; ++k)
        if ((planeMask & (1u << k)) && Side(volume->Planes[k], *end) > 0.0f) return 0;
    float best = g.length, bestS = 0.0f;
    i32 bestPlane = -1;
    for (u16 k = 0; k < COLLISION_FACES; ++k) {
        if (!(planeMask & (1u << k))) continue;
        const CollisionPlane &p = volume->Planes[k];
        const float s = Along(p, g.u);
        if (!(s < 0.0f)) continue;
        const float t = -Side(p, g.start) / s;
        if (!(t > 0.0f && t < best)) continue;
        best = t;
        bestPlane = k;
        bestS = s;
    }
    if (bestPlane < 0) return 0;
    FillHit(volume, g, (u16)bestPlane, best, bestS, hit);
    return 1;
}

u16 TestCollision(i16 handle, const FloatVector *start, const FloatVector *end, i16 firstId,
                  i16 lastId, i16 wrapId, i16 slot, u16 planeMask) {
    if (BadHandle(handle) || slot < 0 || slot >= COLLISION_HIT_SLOTS) return 65535;
    CollisionHit *hits = CollisionHits[slot];
    CollisionHitCounts[slot] = 0;
    u16 count = 0;
    if (CollisionTreeRoots[handle]) {
        const Segment g = MakeSegment(start, end);
        auto test = [&](const CollisionVolume *v) {
            if (!(v->Flags & CVF_ENABLED) || !Enters(v, g, planeMask, &hits[count])) return true;
            return ++count < COLLISION_HITS_PER_SLOT;
        };
        i16 id = firstId;
        // A wrap id below lastId would never lead back to it: the range ends
        // after every id has had its turn.
        for (u32 turn = 0; turn < MAX_IDS_PER_TEST; ++turn) {
            if (!EachBoxOfKey((u16)handle, id, test)) {
                RenderFlags |= RENDER_COLLISION_FULL;
                CollisionHitCounts[slot] = count;
                return count;
            }
            if (id == lastId) break;
            id = firstId > lastId && id == wrapId ? 0 : (i16)(u16)((u16)id + 1);
        }
    }
    RenderFlags &= ~RENDER_COLLISION_FULL;
    CollisionHitCounts[slot] = count;
    return count;
}

u16 GetCollisionHit(i16 slot, i16 n, u16 *volume, float *distance, FloatVector4 *point,
                    FloatVector4 *direction, u16 *plane) {
    if (slot < 0 || slot >= COLLISION_HIT_SLOTS || n < 0 || n >= CollisionHitCounts[slot])
        return 65535;
    const CollisionHit &h = CollisionHits[slot][n];
    if (volume) *volume = h.Volume;
    if (distance) *distance = h.Distance;
    if (point) *point = h.Point;
    if (direction) *direction = h.Direction;
    if (plane) *plane = h.Plane;
    return 0;
}

i16 GetCollisionPlaneNormal(i16 volume, i16 plane, FloatVector *normal) {
    if (!CollisionVolumes || volume < 0 || volume >= MaxCollisionVols || plane < 0 ||
        plane >= COLLISION_FACES)
        return -1;
    const CollisionPlane &p = CollisionVolumes[volume].Planes[plane];
    *normal = FloatVector{p.A, p.B, p.C};
    return 0;
}

i16 GetCollisionVolumeIds(i16 volume, u16 *id, u16 *secondId) {
    if (!CollisionVolumes || volume < 0 || volume >= MaxCollisionVols) return -1;
    *id = (u16)CollisionVolumes[volume].Id;
    *secondId = CollisionVolumes[volume].SecondId;
    return 0;
}

i16 EnableCollisionVolumes(i16 handle, i16 id, u16 secondId) {
    return SwitchVolumes(handle, id, secondId, true);
}

i16 DisableCollisionVolumes(i16 handle, i16 id, u16 secondId) {
    return SwitchVolumes(handle, id, secondId, false);
}
