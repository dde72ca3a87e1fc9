// The textured ground plane ("floor") drawn under a viewport's scene: each row
// filled between the points where its end pixels' rays meet the plane y = 0.
#pragma once
#include "engine/core/qtypes.h"

// Width and height of the current port, the draw buffer, and the texture's
// pixels, width as a power of two and height; the member for PixelBytes.
void DrawGroundPlane(i16 width, i16 height, u8 *destination, const u8 *pixels, u16 widthExponent,
                     u16 textureHeight);
