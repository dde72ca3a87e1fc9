// The textured ground plane ("floor") drawn under a viewport's scene: each row
// filled between the points where the rays through its end pixels meet the
// plane y = 0. One texel covers 32 x 32 world units and the texture is centred
// on the world's origin: texel column (tw x 16 - z) / 32, row (th x 16 - x) / 32.
#pragma once
#include "engine/core/qtypes.h"

// The port of the drawing state (its width and height given) filled from the
// window's draw buffer, the rays cast through the viewport being drawn
// (RasterViewPort): port row k takes the rays of window row y1 - k, as the
// ground routine's row convention has it, and only the clip box is written.
// Texels are 8-bit indices in rows of 2^widthExponent, textureHeight rows; the
// member for PixelBytes draws, and at 2 and 4 bytes converts texels through
// Raster.TexturePalette. Other sizes draw nothing.
void DrawGroundPlane(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 widthExponent,
                     u16 textureHeight);
// The members. A row whose ends both lie inside the texture is drawn without
// tests; one wholly beside it on a side is left; any other gets 0 outside it.
void GroundFill8(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 widthExponent,
                 u16 textureHeight);
void GroundRow16(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 widthExponent,
                 u16 textureHeight);
void GroundRow32(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 widthExponent,
                 u16 textureHeight);
