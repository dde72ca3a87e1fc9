// Collision volumes: boxes of six planes filed under ten collision handles, each
// handle a list of its boxes and a search tree keyed by box id.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

// Collision volume flags.
enum : u16 {
    CVF_FREE = 0x01,
    CVF_ENABLED = 0x02,
};

// A face plane: (A, B, C) the unit normal, D = -(normal . face centre). A point
// is on the inner side when A x + B y + C z + D <= 0.
struct CollisionPlane {
    float A, B, C, D;
};
static_assert(sizeof(CollisionPlane) == 16);

constexpr u16 COLLISION_FACES = 6;

struct CollisionVolume {
    i16 Id; // the tree key; the track uses the section number
    u16 Flags;
    u16 SecondId; // 65535 when the file gives none
    CollisionPlane Planes[COLLISION_FACES];
};

struct CollisionListNode {
    CollisionVolume *Volume;
    CollisionListNode *Next;
};

struct CollisionTreeNode {
    CollisionListNode *Data; // null: node free
    i32 Key;
    CollisionTreeNode *Left;
    CollisionTreeNode *Right;
};

// One hit of a segment test.
struct CollisionHit {
    u16 Volume; // index of the box in the volume table
    float Distance;
    FloatVector4 Point;
    FloatVector4 Direction; // reflected, unit length
    u16 Plane;              // 0..5
};

constexpr u16 MAXCOLLISIONHANDLES = 10;
constexpr u16 COLLISION_HIT_SLOTS = 8;
constexpr u16 COLLISION_HITS_PER_SLOT = 8;

// Tables made by Open3d.
extern CollisionVolume *CollisionVolumes;     // MaxCollisionVols records
extern CollisionListNode *CollisionListNodes; // MaxCollisionVols nodes
extern CollisionListNode *CollisionListFree;  // head of the free chain
extern CollisionTreeNode *CollisionTreeNodes; // MaxBinaryTreeNodes nodes
// A handle: its boxes, newest first, and its tree. Free while the list is empty.
extern CollisionListNode *CollisionLists[MAXCOLLISIONHANDLES];
extern CollisionTreeNode *CollisionTreeRoots[MAXCOLLISIONHANDLES];

// Every volume free with id 0, every list node back on the free chain.
i16 ResetCollisionVolumes();
// Empties a handle: its boxes and list nodes back to the free chain, its tree
// nodes freed. 0; -1 when it was empty or outside 0..9.
i16 FreeCollisions(u16 handle);

typedef void (*CollisionTreeVisit)(CollisionListNode *data);
// Visits a subtree in key order, handing each node's data to the visit routine
// when one is given, and sets every node free.
void WalkCollisionTree(CollisionTreeNode *node, CollisionTreeVisit visit);
