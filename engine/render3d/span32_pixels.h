// How the four-byte fillers turn texels and shades into 0x00RRGGBB pixels.
#pragma once
#include "engine/core/system.h"
#include "engine/render3d/raster_state.h"

namespace span32 {

using Planes = const u8 (*)[256];

// Texel t through the texture planes, which hold 8-bit components here.
inline u32 Colour(Planes pal, u32 t) {
    return ((u32)pal[0][t] << 8 | pal[1][t]) << 8 | pal[2][t];
}

// Each component scaled at a level through ComponentScaleTable's row for it.
inline u32 Scaled(const u8 *row, u32 r, u32 g, u32 b) {
    return (u32)row[r & 255] << 16 | (u32)row[g & 255] << 8 | row[b & 255];
}
inline u32 ScaledColour(const u8 *row, u32 c) {
    return Scaled(row, c >> 16, c >> 8, c);
}
inline const u8 *ScaleRow(u32 level) {
    return ComponentScaleTable + (size_t)(level & 255) * 256;
}

// Half of each field.
inline u32 Half(u32 p) {
    return (p >> 1) & 0x7F7F7F;
}

} // namespace span32
