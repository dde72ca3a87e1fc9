// Placing instances: position, angles and turns, depth bias, flags, parents,
// groups and visibility; the instance's matrix given whole or applied to a
// point. Routines with a handle take the instance from the handle table (a
// handle outside it, or an empty slot, is not found), otherwise by name from
// the current object list. Unless said otherwise each answers 0, or -1 with
// nothing changed when the instance is not found; nothing is reported.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct ScreenVertex;

// Placement. Each ends with the epilogue: after the 32nd incremental turn the
// matrix is made orthonormal again, and a cached instance's cache is marked
// stale.
i16 SetRamObjectPosition(const char *name, i32 x, i32 y, i32 z, u16 handle);
i16 MoveRamObject(const char *name, i16 dx, i16 dy, i16 dz, u16 handle);
// Matrix := Rz(az) Ry(ay) Rx(ax); the angles kept, the turn count 0, turned
// (ROF_ROTATED) unless all three are 0.
i16 SetRamObjectAngles(const char *name, u16 ax, u16 ay, u16 az, u16 handle);
// As SetRamObjectAngles with the kept angles left as they were.
i16 SetRamObjectOrientation(const char *name, u16 ax, u16 ay, u16 az, u16 handle);
// Turns about the instance's own axes (M := M Rx Ry Rz), the angles moved by
// the deltas; any non-zero delta counts one incremental turn.
i16 RotateRamObject(const char *name, u16 dax, u16 day, u16 daz, u16 handle);
// Turns about the parent's (or the world's) axes, M := Rz Ry Rx M; the angles
// stay.
i16 RotateRamObjectInParent(const char *name, u16 dax, u16 day, u16 daz, u16 handle);
i16 SetRamObjectDepthBias(const char *name, i16 bias);
i16 AddRamObjectDepthBias(const char *name, i16 delta);
i16 SetRamObjectFlags(const char *name, u32 flags);
i16 OrRamObjectFlags(const char *name, u32 bits, u16 handle);
i16 AndRamObjectFlags(const char *name, u32 mask, u16 handle);
// The child is carried by the parent from now on, its position and matrix
// read in the parent's space. -1 when either is missing or both are one.
i16 AdoptRamObject(const char *parentName, const char *childName, u16 parentHandle,
                   u16 childHandle);
// The child left where it is in the world, unturned; -1 without a parent.
i16 OrphanRamObject(const char *name, u16 handle);

// Queries and visibility.
i16 GetRamObjectPosition(const char *name, FloatVector *out, u16 handle);
i16 GetRamObjectWorldPosition(const char *name, FloatVector *out, u16 handle);
i16 GetRamObjectAngles(const char *name, u16 *ax, u16 *ay, u16 *az, u16 handle);
// The flags, or 0xFFFFFFFF when not found.
u32 GetRamObjectFlags(const char *name, u16 handle);
// The group, or -1.
i32 GetRamObjectGroup(const char *name);
// 1 with a parent, 0 without, -1 when not found.
i16 RamObjectHasParent(const char *name);
// Mode 0 hides, 1 shows, 2 toggles; other modes change nothing (still 0).
i16 SetRamObjectVisible(const char *name, u8 mode, u16 handle);
// The group of the instance and of every instance up its parent chain.
i16 SetRamObjectGroup(const char *name, u16 group, u16 handle);

// Visibility of the current list's instances by group. Group 0 is no group:
// only ShowRamObjectGroup(0) and the ranges reach it; 65535 means every group.
void ShowAllRamObjects();
void HideAllRamObjects();
void ShowRamObjectGroup(u16 group);
// ShowRamObjectGroup of each of count groups, in one walk of the list.
void ShowRamObjectGroups(const u16 *groups, u32 count);
void HideRamObjectGroup(u16 group);
void SetRamObjectGroupVisible(u16 group, u8 mode);
// Groups first..last, or when first >= last first..maxGroup and 0..last.
void ShowRamObjectGroupRange(u16 first, u16 last, u16 maxGroup);

// A shape's depth offset, the first shape in use of the name; 0, or -1.
i16 SetRomObjectDepthOffset(const char *romName, u16 value);
i16 AddRomObjectDepthOffset(const char *romName, u16 delta);

// The instance's matrix (by name in the current list). SetRamObjectMatrix takes
// the axes as columns: the rotation given is transposed, and the instance is
// turned (ROF_ROTATED).
i16 SetRamObjectMatrix(const char *name, const Matrix *m);
// p := rotation p + position at the instance and every instance up its chain,
// turned or not; TransformedPoint holds the last rotation's result.
i16 RamObjectLocalToWorld(const char *name, FloatVector *p);
// v := transpose(rotation) v, then + position, at the instance and up its chain.
i16 RamObjectInverseRotate(const char *name, FloatVector *v);

// The instance's origin in the world (by name in the current list) projected
// into the current viewport; -1 without one, or when it lies beyond the far
// distance.
i16 ProjectRamObject(const char *name, ScreenVertex *out);
