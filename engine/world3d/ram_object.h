// Placed instances (RamObject): a shape placed in the world with position,
// angles, matrix, flags, group and parent; the ten object lists that hold them,
// the handle table, the name cache and the brights pool.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"
#include "engine/world3d/shape.h"

// RAM object flags.
enum : u32 {
    ROF_VISIBLE = 0x01,
    ROF_SCREEN_FACING = 0x02,
    ROF_PARENTED = 0x04,
    ROF_DETACHED = 0x08, // orphaned, until adopted again
    ROF_ADOPTED = 0x10,  // set with ROF_PARENTED by adoption
    ROF_FREE = 0x20,
    ROF_MADE_IN_CODE = 0x40,
    ROF_ROWS_GIVEN = 0x80, // an instance file gives its matrix rows, not angles
    ROF_ROTATED = 0x100,
    ROF_BRIGHTS_FROZEN = 0x400, // drawn with the stored brights, not relit
    ROF_GROUPED_SORT = 0x1000,
    ROF_DETAIL_LEVELS = 0x2000,
    ROF_NOT_RELIT = 0x4000, // point brightness as transformed, only the bias added
    ROF_CACHED = 0x20000,
    ROF_CACHE_STALE = 0x40000,
};

constexpr u16 DETAIL_LEVELS = 4;
constexpr u8 NO_TEXTURE_FRAME = 255; // each facet uses its own frame slot

struct RamObject {
    char Name[NAMECHARS]; // unique within its object list
    RomObject *Shape;     // null in a free record
    RomObject *DetailShapes[DETAIL_LEVELS];
    FloatVector Position;
    u16 Angles[3]; // about X, Y, Z, 4096 per turn; kept for reading back
    u32 Flags;
    i16 DepthBias;
    u16 Group; // 0 none
    u32 DetailDistances[DETAIL_LEVELS];
    // The parent's name while an instance file is read; afterwards the per-facet
    // texture frame slots, one byte per facet number 0..11.
    char ParentName[NAMECHARS];
    i8 BrightnessBias;
    u8 RotationCount; // incremental turns since the matrix was last re-orthonormalised
    RamObject *Parent;
    ::Matrix Matrix;     // identity at creation
    u8 *FBrights;        // one byte per facet in the brights pool, or null
    u8 *NBrights;        // one byte per point in the brights pool, or null
    u8 TextureFrame;     // NO_TEXTURE_FRAME when taken or freed
    FloatVector4 *Cache; // world coordinates, one per shape point, or null
};

struct ObjectListNode {
    RamObject *Object;
    ObjectListNode *Next;
    ObjectListNode *Prev;
};

constexpr u16 MAXOBJECTLISTS = 10;
constexpr u16 MAXRAMOBJECTHANDLES = 1000;
constexpr u16 RAM_NAME_CACHE_BUCKETS = 256;
constexpr u16 RAM_NAME_CACHE_SLOTS = 8;
constexpr u32 BRIGHTS_ENTRY_BYTES = 32;

// A name cache slot: the object found and the list it was found in.
struct RamObjectNameSlot {
    RamObject *Object;
    u16 List;
};

// Tables made by Open3d.
extern RamObject *RamObjects;           // MaxRObjects records
extern ObjectListNode *ObjectListNodes; // MaxRObjects nodes
extern ObjectListNode *ObjectListFree;  // head of the free chain (doubly linked)
extern ObjectListNode *ObjectLists[MAXOBJECTLISTS];
extern u16 CurrentObjectList;
extern RamObject *RamObjectHandles[MAXRAMOBJECTHANDLES];
// Bucket of a name: the sum of its bytes, modulo 256.
extern RamObjectNameSlot RamObjectNameCache[RAM_NAME_CACHE_BUCKETS][RAM_NAME_CACHE_SLOTS];
// MaxBrights entries of 32 bytes; BrightsFlags holds one byte per entry, the
// length of the run it starts or continues, 0 when free.
extern u8 *BrightsPool;
extern u8 *BrightsFlags;
// The world-coordinate caches: MaxCacheCoords points.
extern FloatVector4 *CacheCoordPool;
extern FloatVector4 *CacheCoordNext;

// The first free instance, taken with no shapes, parent name, brights or cache
// and texture frame 255; null when the table is full.
RamObject *AllocRamObject();
i32 CountFreeRamObjects();

// The instance made by the last successful creation; null once it is freed.
extern RamObject *LastCreatedRamObject;

// Creation and destruction. Names are cut to 11 characters; a name already in
// the current object list is made unique (its first 8 characters, fewer when
// the number needs the room, and 0, 1, 2, ...). The new instance is visible,
// made in code, at the origin, unturned, at the head of the current list.
RamObject *CreateRamObject(const char *name, const char *shapeName);
RamObject *CreateRamObjectFromRom(const char *name, RomObject *shape);
// The instance of a shape made in code (an effect's or a trail's) at the head
// of the current object list: the name as given, cut to 11 characters and not
// made unique, visible and made in code at the origin, unturned, brights as
// the shape asks. Null, with nothing taken and nothing reported, when there is
// no current list, node or record.
RamObject *PlaceMadeInstance(RomObject *shape, const char *name);
// By handle, or by name in the current list for -1; the instance must be in the
// current list. 0, or -1 with nothing changed.
i16 DestroyRamObject(const char *name, i16 handle);
// The same through a list given: 0, or -1 with nothing changed when the list
// does not hold the instance.
i16 DestroyRamObjectInList(RamObject *object, u16 list);
// Every instance of the list (of all ten for 0xFFFF) freed and the nodes given
// back; 0, or -1 for a list outside 0..9.
i16 DestroyAllRamObjects(u16 list);
i16 DestroyObjectList(u16 list);
// Destroys the current list's instances made in code.
i16 PurgeCreatedRamObjects();
// Frees the instance's brights and its handle slot (every slot holding it for
// 0xFFFF) and marks the record free, its name kept, without touching any list.
// 0, or -1 for null or a handle outside the table.
i16 ReleaseRamObject(RamObject *object, u16 handle);

// Object lists. A list outside 0..9 gives the failure value throughout.
// The first empty list, or -1.
i16 OpenObjectList();
// A node from the free chain linked at the tail (or head) of the list; 0, or -1
// for a null instance or when the chain is empty (a fatal report).
i16 AppendToObjectList(RamObject *object, i16 list);
i16 PrependToObjectList(RamObject *object, i16 list);
// The list's nodes back on the free chain, the list empty; its instances stay.
i16 ReleaseObjectListNodes(u16 list);
// A new list (the first empty one) of the current list's instances whose group
// lies in first..last, or, when first >= last, in first..top or 0..last. The
// instances stay where they were. The new list's index, or -1.
i16 AddToObjectList(u16 first, u16 last, u16 top);
// The next (previous) node of the current list after node (null: from the head,
// or the tail) whose instance is in use and, for a non-zero mask, has one of
// its flags; null at the end.
ObjectListNode *NextObjectListNode(ObjectListNode *node, u32 mask);
ObjectListNode *PrevObjectListNode(ObjectListNode *node, u32 mask);

// The instance of that name in an object list; null when there is none or the
// list lies outside 0..9. Hits are kept in the name cache.
RamObject *FindRamObject(const char *name, u16 list);
// The instance a (name, handle) pair addresses: the handle table's entry when
// the handle is not NO_HANDLE, else the name in the current object list. Null
// for a handle outside the table, an empty entry or a free record.
RamObject *AddressRamObject(const char *name, u16 handle);

constexpr u16 ANIM_FRAME_SLOTS = NAMECHARS; // frame slots 0..11 share the parent name's bytes
// The frame of a slot (signed), or 0 when the instance is not found or the
// slot lies outside 0..11.
i16 GetRamObjectAnimFrame(const char *name, u16 slot, u16 handle);
i16 SetRamObjectAnimFrame(const char *name, u16 slot, u8 frame, u16 handle);
// The texture frame byte, or 0 when the instance is not found.
i16 GetRamObjectFrame(const char *name, u16 handle);
i16 SetRamObjectFrame(const char *name, u8 frame, u16 handle);
// The object's point brights copied into its lit shape's stored shades; -1
// when it is not in the current list, its shape is not lit or it has no
// brights.
i16 RestoreRomBrights(const char *name);
// After 32 incremental turns the matrix's rows are made orthonormal again and
// the count starts over; a cached object's cache is marked for refilling.
// Answers the object's flags.
u32 OrthonormaliseMatrix(RamObject *object);

// Handles. A free slot given the named instance of the current list; NO_HANDLE
// when there is none (no slot used) or the table is full (a fatal report).
u16 GetRamObjectHandle(const char *name);
// Handle not -1: that slot emptied, 1 (-1 for a slot outside the table or
// empty). Else every slot of the instance given, or of the named one, emptied:
// how many; -1 when there is none.
i16 FreeRamObjectHandle(const char *name, i16 handle, RamObject *object);

// Shapes of an instance. A shape is the first in use of its name.
// The shape, its brights taken again for it; 0, or -1.
i16 SetRomObject(const char *name, const char *shapeName, u16 handle);
// Detail level 0..3 given a shape ("NULL" or null clears it) and a switch
// distance; the brights refitted to the detail shapes. 0, or -1.
i16 SetRamObjectDetailLevel(const char *name, i16 level, const char *shapeName, u32 distance,
                            u16 handle);
RomObject *GetRamObjectRom(const char *name, u16 handle);
i16 SetRamObjectBrightness(const char *name, i8 bias, u16 handle);
void WidenPoint(const ShapePoint *point, i32 out[3]);
// The shape's height grid: its row stride and height written, the heights
// answered; null when the instance is missing or has no shape.
u16 *GetRamObjectHeights(const char *name, u16 *across, u16 *down, u16 handle);
// The information word of grid point (x, z) of the mesh instance in a handle
// slot: read (0xFFFF when there is none), or written (0, or -1). A point
// outside the grid is none.
u16 GetMeshInfo(u16 handle, u16 x, u16 z);
i16 SetMeshInfo(u16 handle, u16 x, u16 z, u16 value);

// Brights: runs of whole 32-byte entries, count / 32 + 1 of them, first fit.
// Null when they do not fit (a serious report) or count is negative.
u8 *AllocBrights(i16 count);
// 0, or -1 for a pointer that is not the start of an entry in use.
i16 FreeBrights(u8 *run);
// The runs given back and taken again for the instance's own shape: per facet
// when it keeps facet brights, per point when it is lit. A run that cannot be
// had is left null, never pointing at a run given back.
void FitBrightsToShape(RamObject *object);
// As FitBrightsToShape, but with detail levels for the largest counts among
// the detail shapes that keep each kind of run.
void RefitBrights(RamObject *object);

// Shared by the instance files: nodes taken from the free chain's head (null
// when it is empty; no report) and given back to it, unlinked from a list, and
// the name cache told of a record freed or a list emptied of its nodes.
ObjectListNode *TakeObjectListNode();
void ReturnObjectListNode(ObjectListNode *node);
void UnlinkObjectListNode(u16 list, ObjectListNode *node);
void ForgetRamObjectName(const RamObject *object);
void ForgetObjectListNames(u16 list);
