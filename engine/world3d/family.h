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

// The handles emptied and the node pool made (again) with every node free;
// 0, or -1 when the pool cannot be had.
i16 InitFamilies();
// Releases every family and the node pool. Instances are not touched: the
// layer may have given their table back already.
i16 CloseFamilies();

// A family of the tree the instance (by name in the current list) belongs to,
// built from the top of its parent chain down through the current list's
// children: the handle 0..31, or -1 (no handle free, the pool run out, or a
// member with more than MAXCHILDREN children). An instance that is not found
// gives a family with an empty root.
i16 CreateFamily(const char *name);
// The same from the instance itself.
i16 CreateFamily(const RamObject *instance);
// Every node given back and the handle emptied; 0, for an empty or bad handle
// too.
i16 DestroyFamily(i16 handle);
// For every member still in use, the root first and then each child's subtree
// in slot order; 0, or -1 for an empty or bad handle.
i16 OrFamilyFlags(i16 handle, i32 bits);
i16 AndFamilyFlags(i16 handle, i32 mask);
i16 SetFamilyGroup(i16 handle, u16 group);
i16 SetFamilyDepthBias(i16 handle, u16 bias);
// Every member found again by name in the current list, put back at its saved
// position (truncated to whole units) and under its parent of the family.
i16 RestoreFamily(i16 handle);
// The tree, a line a node ("Object : %s. Children : %d\n") after depth tabs,
// children a tab deeper; -1 for null.
i16 PrintFamily(const Family *node, i16 depth);

// The root of a family, or null; SetFamily files one (-1 outside 0..31).
Family *GetFamily(i16 handle);
i16 SetFamily(i16 handle, Family *node);
// The first free node, cleared and in use; FindFamilyNode leaves it free.
// Null when none is free.
Family *TakeFamilyNode();
Family *FindFamilyNode();
// The instance's parent (by name in the current list), or null.
RamObject *GetParentOf(const char *name);
// The (n + 1)-th child of the instance in the current list's order, or null.
RamObject *FindNthChild(const char *name, i16 n);
// A record freed is no member any more: the nodes holding it are left empty,
// so the families never reach the instance that takes the record next.
void ForgetFamilyMember(const RamObject *instance);
