// Families: snapshots of a tree of parent and child instances that let a whole
// car be shown, hidden, grouped and put back as one thing.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RamObject;

constexpr u16 MAXCHILDREN = 8;
constexpr u16 MAXFAMILIES = 32;
constexpr u16 FAMILY_NODES = 400;

// Family node flags.
enum : u16 { FAMF_FREE = 0x1 };

struct Family {
    RamObject *Object;
    i16 ChildCount;
    u16 Flags;
    Family *Children[MAXCHILDREN];
    FloatVector4 SavedPosition;
};

// The node pool (FAMILY_NODES records, made by Open3d) and the root of each family.
extern Family *FamilyPool;
extern Family *Families[MAXFAMILIES];

// Releases every family and the node pool.
i16 CloseFamilies();
