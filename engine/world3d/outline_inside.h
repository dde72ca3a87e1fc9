// The ground probes' test of a point against an outline in x and z, shared by
// every caller that must find exactly the hits the probes find.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

// Odd crossings of the ray from (x, z) towards +x over the outline of count
// points: the point is inside.
inline bool InsideOutlineXZ(const FloatVector *p, u16 count, float x, float z) {
    u32 crossings = 0;
    for (u16 k = 0; k < count; ++k) {
        const FloatVector &a = p[k], &b = p[(k + 1) % count];
        if ((a.Z >= z) == (b.Z >= z)) continue;
        const bool aRight = a.X > x, bRight = b.X > x;
        if (aRight && bRight)
            ++crossings;
        else if ((aRight || bRight) && a.X + (z - a.Z) * (b.X - a.X) / (b.Z - a.Z) >= x)
            ++crossings;
    }
    return crossings & 1;
}
