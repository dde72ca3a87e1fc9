// Value noise: a 16 x 16 grid of random bytes, drawn from the engine's random
// numbers the first time anything asks for noise, interpolated bilinearly.
#include "engine/render3d/noise.h"
#include "engine/core/random.h"

namespace {
struct NoiseState {
    u8 grid[256];
    bool filled;
};
NoiseState N;
} // namespace

const u8 *NoiseGrid() {
    if (!N.filled) {
        for (u8 &b : N.grid) b = (u8)RandomNumber(256);
        N.filled = true;
    }
    return N.grid;
}

i32 ValueNoise(i32 x, i32 y) {
    const u8 *g = NoiseGrid();
    u32 x0 = (u32)(x >> 12) & 15, y0 = (u32)(y >> 12) & 15;
    u32 x1 = (x0 + 1) & 15, y1 = (y0 + 1) & 15;
    u32 fx = (u32)x & 4095, fy = (u32)y & 4095;
    u32 top = g[y0 * 16 + x0] * (4096 - fx) + g[y0 * 16 + x1] * fx;
    u32 bottom = g[y1 * 16 + x0] * (4096 - fx) + g[y1 * 16 + x1] * fx;
    return (i32)((top * (4096 - fy) + bottom * fy) >> 24);
}

i32 FractalNoise(i32 x, i32 y) {
    i32 sum = 0;
    for (i32 d = 32768; d >= 4096; d >>= 1) sum += ValueNoise(x / d, y / d) * d;
    return sum;
}
