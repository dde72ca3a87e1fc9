// Depth-queue zones of the current viewport: up to eight bands of its depth
// range, each with a shade-table level, a kind and a texture-type map, which
// the rasteriser's zone walk draws distant polygons through.
#pragma once
#include "engine/core/qtypes.h"

// Each acts on the current viewport and answers 0, or -1 without one.
i16 EnableDepthQueue();
i16 DisableDepthQueue();
// Replaces the zones by count zones spread evenly from (level0, distance0) to
// (level1, distance1), levels rounded to the nearest. -1 for count 0 (silent)
// or above eight (reported). The maps are kept.
i16 SetDepthQueue(i16 level0, i16 level1, i32 distance0, i32 distance1, i32 reserved, u16 count,
                  u16 kind);
// Inserts a zone in front of the first whose distance is at or beyond its
// own; -1 when eight zones exist.
i16 AddDepthQueueZone(i32 distance, i16 level, u16 kind);
// No zones; every map row the identity again.
i16 ResetDepthQueue();
// Zone 0..7 draws texture type 0..32 as new type 0..31; -1 for anything else.
i16 SetDepthQueueMap(u16 zone, u16 type, u16 newType);
