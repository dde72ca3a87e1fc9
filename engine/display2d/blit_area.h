// Placement of a blit rectangle in the drawing target: origin added, cut to the
// clip rectangle, with the columns and rows the cut skipped in the source.
#pragma once
#include "engine/core/qtypes.h"

struct BlitArea {
    u8 *dest;   // first destination pixel drawn
    i32 width;  // pixels drawn per line
    i32 height; // lines drawn
    i32 skipX;  // source columns skipped on the left
    i32 skipY;  // source rows skipped at the top
    bool cut;   // any side was cut
};

// Places a width x height rectangle at port point (x, y). False when nothing of
// it is inside (or the size is empty).
bool PlaceBlitArea(i32 x, i32 y, i32 width, i32 height, BlitArea *area);

// Address of target pixel (px, py).
u8 *TargetPixel(i32 px, i32 py);

// The left and top clip: the origin, but never before the target's first pixel.
i32 ClipLeft();
i32 ClipTop();

// The table that maps every colour to itself, standing in for a missing remap
// table so that the inner loops need no test for one.
extern const u8 *const IdentityTable;
