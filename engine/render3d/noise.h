// Value noise over a 16 x 16 grid of random bytes, and its fractal sum.
#pragma once
#include "engine/core/qtypes.h"

// (x, y) in 20.12: the grid bilinearly interpolated, integer parts taken mod 16;
// the integer part of the result, 0..255.
i32 ValueNoise(i32 x, i32 y);
// Sum of ValueNoise(x / d, y / d) x d for d = 32768, 16384, 8192 and 4096.
i32 FractalNoise(i32 x, i32 y);
// The grid, row by row (filled from RandomNumber on first use).
const u8 *NoiseGrid();
