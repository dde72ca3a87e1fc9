// Whole-unit distances between world points. Squares are summed in 64 bits, so
// points across the whole circuit (and any two within 2^30 of the origin)
// measure exactly.
#pragma once
#include "engine/core/qtypes.h"

// floor(sqrt(value)).
u32 IntegerSqrt64(u64 value);
i32 Distance2D(i32 x1, i32 z1, i32 x2, i32 z2);
// Points are x, y, z.
i32 DistanceXZ(const i32 p[3], const i32 q[3]);
i32 Distance3D(const i32 p[3], const i32 q[3]);
// The sum DistanceXZ takes the root of.
u64 DistanceSquaredXZ(const i32 p[3], const i32 q[3]);
