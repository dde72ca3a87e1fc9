// The renderer's 16-byte point: a view-space point (x, y, z), or once projected
// a screen vertex (window column and row, view depth), with two light bytes.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct ScreenVertex : FloatVector {
    u8 Intensity; // 0..255, the vertex light
    u8 Shine;     // 0..255, the vertex's highlight
    u8 Spare[2];
};
static_assert(sizeof(ScreenVertex) == 16);
