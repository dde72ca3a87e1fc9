// Trails: ribbons laid behind moving things, rings of edge-point pairs.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Texture;

// Trail point flags.
enum : u16 { TRF_FREE = 0x1 };

struct TrailPoint {
    FloatVector4 Left;
    FloatVector4 Right;
    ::Texture *Texture; // null: no ribbon from this point to the next
    u16 Flags;
};

// The pool made by Open3d: MaxTrails records.
extern TrailPoint *Trails;
