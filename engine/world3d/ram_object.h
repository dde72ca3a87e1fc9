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
    ROF_FREE = 0x20,
    ROF_MADE_IN_CODE = 0x40,
    ROF_ROTATED = 0x100,
    ROF_GROUPED_SORT = 0x1000,
    ROF_DETAIL_LEVELS = 0x2000,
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
// A cache of one entry per point of the instance's shape from the pool, with
// flags ROF_CACHED and ROF_CACHE_STALE (filled at its next transform): 0. -1,
// with the cache null and nothing reported, when the pool is full or the
// instance has no shape.
i16 TakeCacheCoords(RamObject *object);

// The first free instance, taken with no shapes, parent name, brights or cache
// and texture frame 255; null when the table is full.
RamObject *AllocRamObject();
i32 CountFreeRamObjects();
i16 DestroyObjectList(u16 list);

// The instance of that name in an object list; null when there is none or the
// list lies outside 0..9.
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
