// Renderer services the game shares: the render-flag word, the choice between
// the engine's rasteriser and the device, and perspective-correct fractions.
#pragma once
#include "engine/core/qtypes.h"

// RenderFlags |= bits, or &= mask; each answers the new word.
u32 SetRenderFlags(u16 bits);
u32 OrRenderFlags(u16 bits);
u32 MaskRenderFlags(u16 mask);
u32 AndRenderFlags(u16 mask);
// The engine's rasteriser draws even on a 3D device: 0, or 0xFFFF when it was
// selected already.
u16 SelectSoftwareRender();
// Back to the device: -1 while there is no device path to go back to; the
// selection is left as it is.
i16 SelectHardwareRender();

// The perspective-correct fraction: a point t of the way across the screen
// from a vertex at depth za to one at depth zb lies s = t za / ((1 - t) zb +
// t za) of the way in space; t is given as t out of T.
// With the nearer and farther depth: 1 - t zmin / (T zmax - (zmax - zmin) t);
// 1.0 for a negative quotient, 0 above 1 or for a zero denominator.
float PerspectiveFractionPair(i16 z0, i16 z1, u16 t, u16 total);
// 1 - min(z1 t / (T z0 - (z0 - z1) t), 1); 1.0 for a negative quotient, 0 for
// a zero denominator.
float PerspectiveFractionF(i16 z0, i16 z1, u16 t, u16 total);
// 65535 - clamp(((z1 t) << 16) / (T z0 - (z0 - z1) t), 0, 65535); 0 for a zero
// denominator.
u16 PerspectiveFraction16(i16 z0, i16 z1, u16 t, u16 total);
// t min(a, b) / (max(a, b) - ((max(a, b) - min(a, b)) t >> 16)), t in 16.16;
// t itself for a zero denominator.
i32 PerspectiveFractionFixed(i32 a, i32 b, i32 t);
