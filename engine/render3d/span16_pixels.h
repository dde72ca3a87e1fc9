// How the two-byte fillers turn texels and shades into pixels.
#pragma once
#include "engine/core/system.h"
#include "engine/render3d/raster_state.h"

namespace span16 {

using Planes = const u8 (*)[256];

// Texel t by the fixed 5-6-5 packing: the planes already hold 5-, 6- and
// 5-bit components at this depth.
inline u16 Packed(Planes pal, u32 t) {
    return (u16)(pal[0][t] << 11 | pal[1][t] << 5 | pal[2][t]);
}

// Components through the colour tables at intensity i: the pixel format's own
// fields, scaled by i / 256.
inline u16 Rgb(u32 r5, u32 g6, u32 b5, u32 i) {
    return ColourTableRed[r5 & 31][i] | ColourTableGreen[g6 & 63][i] | ColourTableBlue[b5 & 31][i];
}
inline u16 Shaded(Planes pal, u32 t, u32 i) {
    return Rgb(pal[0][t], pal[1][t], pal[2][t], i);
}

// Half of each field, with no carry into its neighbour.
inline u16 Half(u32 p) {
    return (u16)((p >> 1) & 0x7BEF);
}

} // namespace span16
