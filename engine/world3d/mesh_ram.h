// The mesh RAM pool: one block that mesh grids take their heights and
// information words from instead of a block each.
#pragma once
#include "engine/core/qtypes.h"

extern u16 *MeshRam;     // null when there is no pool
extern u16 *MeshRamNext; // next entry handed out
extern u64 MeshRamLeft;  // entries left

// A pool of num x x x y x 2 entries; 0, or -1 when that is 0 (no pool then).
i16 AllocateMeshRam(i32 num, i32 x, i32 y);
i16 FreeMeshRam();
// count entries from the pool: 0; or, when the pool cannot serve them, a block
// of the caller's own: -1. The block is null when even that failed.
i16 TakeMeshHeights(u32 count, u16 **entries);
i16 TakeMeshInfo(u32 count, u16 **entries);
