// The blit members of 16- and 32-bit targets, the paths that the 16-bit members
// take for 16-bit sources, and the direct 16-bit colour plot.
#pragma once
#include "engine/core/qtypes.h"

void BlitRect16(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
                u16 sourceBits);
void ScaleBlit16(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                 const u8 *source, const u8 *table, u32 flags, u16 sourceBits);
void RemapBlit16(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour);
// Modes 2 and 3 copy 16-bit pixels (3 skips ColourKey); the other modes read
// 8-bit indices as BlitRect16 does.
void BlitRect16Direct(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour);
// Modes 4 and 5 of 16-bit pixels (5 skips ColourKey).
void ScaleBlit16Direct(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth,
                       i32 sourceHeight, const u8 *source, u32 colour, u32 flags);

// The 32-bit members. 16-bit sources are widened from 5-6-5 and keyed on
// ColourKey in the copy modes (2, 3, 4 and 5).
void BlitRect32(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
                u16 sourceBits);
void ScaleBlit32(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                 const u8 *source, const u8 *table, u32 flags, u16 sourceBits);
void RemapBlit32(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour);

// Writes the 5-6-5 pixel of r, g, b (5, 6 and 5 bits) at port point (x, y) of a
// 2-byte target; nothing outside the clip rectangle or on other targets.
void PlotRgb16(i32 x, i32 y, u8 r, u8 g, u8 b);
