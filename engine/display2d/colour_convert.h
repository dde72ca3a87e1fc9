// Palette indices and RGB colours turned into pixels of the drawing depth, and
// the transparent colour of a picture.
#pragma once
#include "engine/core/qtypes.h"

// Pixel of the current PixelBytes for a palette colour at an intensity (cut to 255).
u32 IndexToPixel(u16 index, u16 intensity);
// 5-6-5 pixel of 8-bit components at an intensity.
u16 RgbToPixel16(u16 r, u16 g, u16 b, u16 intensity);
// 0x00RRGGBB pixel of a colour given as its three low bytes in memory order
// (blue, green, red: the bytes of a 0x00RRGGBB value) at an intensity.
u32 RgbToPixel32(const u8 *c, u16 intensity);
// The colour of the first 8 x 8 block of one colour, or the depth's default key.
u32 FindColourKey(const u8 *pixels, u16 width, u16 height, u16 bits);
// floor(sqrt(value)) << 8, found bit by bit.
u32 FixedSqrt16(u32 value);

// Colour i of the current palette with 8-bit components (palettes held in 5-6-5
// are expanded); false without a current palette or for i above 255.
bool PaletteColour8(u16 index, u8 *r, u8 *g, u8 *b);
