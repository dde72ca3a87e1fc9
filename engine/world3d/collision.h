// Collision volumes: boxes of six planes filed under ten collision handles, each
// handle a list of its boxes and a search tree keyed by box id, and the segment
// tests that find which boxes a movement enters.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RomObject;
struct RamObject;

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
constexpr u16 COLLISION_CORNERS = 8;
constexpr u16 NO_SECOND_ID = 65535;

// Corners of a box as the file gives them, in world units.
struct CollisionCorner {
    i32 X, Y, Z;
};

// The corners each face's plane is built from, in order.
extern const u8 CollisionFaceCorners[COLLISION_FACES][4];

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
// The result slots of the segment tests and their counts.
extern CollisionHit CollisionHits[COLLISION_HIT_SLOTS][COLLISION_HITS_PER_SLOT];
extern u16 CollisionHitCounts[COLLISION_HIT_SLOTS];

// Reads a collision file (plain text or tagged) into a free handle and builds
// its tree; with makeCubes every box also becomes a visible instance. The
// handle, or 0xFFFF with nothing kept.
u16 ReadCollisions(const char *name, u16 makeCubes);

// The boxes of ids firstId .. lastId that the segment enters, nearest face of
// each, into result slot 0..7; a range with firstId > lastId runs on from
// wrapId to 0. planeMask bit k lets face k count. The number of hits (at most
// 8; RENDER_COLLISION_FULL is set when the slot filled), or 65535 for a bad
// handle or slot.
u16 TestCollision(i16 handle, const FloatVector *start, const FloatVector *end, i16 firstId,
                  i16 lastId, i16 wrapId, i16 slot, u16 planeMask);
// Hit n of a slot; 65535 when there is none. Outputs may be null.
u16 GetCollisionHit(i16 slot, i16 n, u16 *volume, float *distance, FloatVector4 *point,
                    FloatVector4 *direction, u16 *plane);
i16 GetCollisionPlaneNormal(i16 volume, i16 plane, FloatVector *normal);
i16 GetCollisionVolumeIds(i16 volume, u16 *id, u16 *secondId);
// The boxes of one id and second id switched on or off: how many; -1 for a
// handle outside 0..9.
i16 EnableCollisionVolumes(i16 handle, i16 id, u16 secondId);
i16 DisableCollisionVolumes(i16 handle, i16 id, u16 secondId);

// Every volume free with id 0, every list node back on the free chain.
i16 ResetCollisionVolumes();
// Empties a handle: every box, list node and tree node given back once. 0; -1
// when it was empty or outside 0..9.
i16 FreeCollisions(u16 handle);

// The parts the reader is made of.
CollisionVolume *AllocCollisionVolume();
CollisionListNode *TakeCollisionListNode();
i16 ReturnCollisionListNode(CollisionListNode *node);
i16 AddCollisionToList(CollisionVolume *volume, u16 handle);
void BuildCollisionPlanes(CollisionVolume *volume, const CollisionCorner corners[8]);
// Builds the handle's tree and, beside it, an index that visits its boxes in
// the tree's order without walking down it.
i16 BuildCollisionTree(u16 handle);
void ReleaseCollisionIndex(u16 handle);
i16 FreeCollisionTree(u16 handle);
CollisionTreeNode *AllocCollisionTreeNode();

typedef void (*CollisionTreeVisit)(CollisionListNode *data);
// Visits a subtree in key order, handing each node's data to the visit routine
// when one is given, and sets every node free.
void WalkCollisionTree(CollisionTreeNode *node, CollisionTreeVisit visit);
// Sets a list node's box free and puts the node back on the free chain.
void ReleaseCollisionTreeData(CollisionListNode *node);
// Prints every key of a subtree in key order, one a line.
void PrintCollisionTree(const CollisionTreeNode *node);

// One box against a segment: 1 with the hit filled, else 0. Entering counts
// only through a face whose entry point lies inside the other enabled faces;
// the Ends form asks instead that the segment end inside the box.
i16 SegmentEntersVolume(const CollisionVolume *volume, const FloatVector *start,
                        const FloatVector *end, CollisionHit *hit, u16 planeMask);
i16 SegmentEndsInVolume(const CollisionVolume *volume, const FloatVector *start,
                        const FloatVector *end, CollisionHit *hit, u16 count, u16 planeMask);

// Visible boxes. The model shape "ccube" when it can serve as a box (a polygon
// shape of eight points), else null after "Cannot find ROM object."; and an
// instance of a copy of it, both named "ccube" and the box number, placed at
// the box's centre with the corners about it, its group the box id and its
// depth bias -2000. Null when the copy or the instance could not be made.
RomObject *FindCollisionCubeModel();
RamObject *MakeCollisionCube(RomObject *model, const CollisionCorner corners[8], i16 id,
                             u16 number);
// A collision file ("wt") of the current object list's instances whose names
// begin with the prefix, in list order: a box each, its id the instance's
// group, its corners the shape's eight points carried by the instance's own
// matrix and position. An instance whose shape is not eight points is passed
// over with "Not a collision box : ". 0, or -1 when the file could not be
// written.
i16 WriteCollisions(const char *fileName, const char *prefix);
