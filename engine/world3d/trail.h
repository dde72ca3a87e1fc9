// Trails: ribbons laid behind moving things, rings of edge-point pairs.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct Texture;
struct RamObject;
struct LightListNode;
struct ViewPort;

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

constexpr i16 NO_TRAIL = -1;

// The pool emptied: made when there is none, otherwise every live trail
// destroyed and every point set free. 0, or -1 when the layer is closed or the
// pool cannot be made.
i16 OpenTrails();
// Every live trail destroyed and the pool given back.
void FreeTrails();
// The first run of count free points, taken; null for 0 or fewer, for more
// than MaxTrails, or when no run is free.
TrailPoint *AllocTrailPoints(i32 count);

// A trail of so many segments (segments + 1 points, none yet), its instance at
// the head of the current object list: the RAM object handle that reaches it,
// or NO_TRAIL (no shape, points, list node or record; a full handle table is
// a fatal report).
i16 CreateTrail(i16 segments);
// Points given back, shape released, instance destroyed through the list it
// was made in. 0, or -1 for a handle outside 0..999, empty, or not a trail's.
i16 DestroyTrail(i16 handle);
// Appends count points (left[k], right[k]); once the ring is full each
// replaces the oldest. texture is a texture handle; 65535, or any past the
// handle table, leaves a gap from these points to the next. 0, or -1 for a
// handle that is not a trail's.
i16 AddTrailPoint(i16 handle, const float left[][4], const float right[][4], u16 texture,
                  i16 count);
// The newest point replaced: 0, or -1 for a trail without points or a handle
// that is not a trail's.
i16 UpdateTrailPoint(i16 handle, const float left[4], const float right[4], u16 texture);

// The draw routine of a trail's shape: a quad from each point with a texture
// to the next, tested and cut to the port, into the viewport's polygon list.
// Quads reaching nearer than Near are left out. 0.
i16 DrawTrail(RamObject *object, LightListNode *lights, ViewPort *viewport);
