// Shared inside the palette module: colours seen with 8 bits per component.
#pragma once
#include "engine/core/qtypes.h"

// A colour table as 8-bit components: a palette held in 5-6-5 (SystemFlags
// 0x400000) is expanded (r << 3, g << 2, b << 3), so targets worked out in
// 8 bits compare against the same scale and white stays white.
struct Colours8 {
    i32 c[768];
};
void ExpandColours(const u8 *colours, Colours8 *out);
void ExpandColour(const u8 *colours, u8 index, i32 *rgb);

// Index of the nearest colour; equal distances go to the higher index.
u8 NearestIn(const Colours8 *colours, i32 r, i32 g, i32 b);
