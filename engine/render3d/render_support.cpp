// Renderer services the game shares: the render-flag word, the rasteriser
// choice and the perspective-correct fractions, each formed in 64 bits so
// that no depth and step count overflows.
#include "engine/render3d/render_support.h"
#include "engine/world3d/layer3d.h"

// Flag updates take 16-bit arguments, so they change only the low half of RenderFlags, and the
// rasteriser selectors switch one flag in the same word. The fraction helpers keep no state and
// test for a zero divisor before dividing.
u32 SetRenderFlags(u16 bits) {
    return RenderFlags |= bits;
}

u32 OrRenderFlags(u16 bits) {
    return RenderFlags |= bits;
}

u32 MaskRenderFlags(u16 mask) {
    return RenderFlags &= 0xFFFF0000u | mask;
}

u32 AndRenderFlags(u16 mask) {
    return RenderFlags &= 0xFFFF0000u | mask;
}

u16 SelectSoftwareRender() {
    if (RenderFlags & RENDER_SOFTWARE) return 0xFFFF;
    RenderFlags |= RENDER_SOFTWARE;
    return 0;
}

i16 SelectHardwareRender() {
    if (!(RenderFlags & RENDER_SOFTWARE)) return -1;
    RenderFlags &= ~(u32)RENDER_SOFTWARE;
    return 0;
}

// Sorting the depths makes vertex order irrelevant: 100 and 300 at t 1 of 2 give 1 - 100/400 =
// 0.75 either way.
float PerspectiveFractionPair(i16 z0, i16 z1, u16 t, u16 total) {
    const i64 nearDepth = z0 < z1 ? z0 : z1;
    const i64 farDepth = z0 < z1 ? z1 : z0;
    const i64 divisor = (i64)total * farDepth - (farDepth - nearDepth) * t;
    if (divisor == 0) return 0.0f;
    const double q = (double)(t * nearDepth) / (double)divisor;
    if (q < 0) return 1.0f;
    if (q > 1) return 0.0f;
    return (float)(1.0 - q);
}

// Order matters here: z0 100 and z1 300 at 1 of 2 give 0.25; swapped, 0.75.
float PerspectiveFractionF(i16 z0, i16 z1, u16 t, u16 total) {
    const i64 divisor = (i64)total * z0 - ((i64)z0 - z1) * t;
    if (divisor == 0) return 0.0f;
    const double q = (double)((i64)z1 * t) / (double)divisor;
    if (q < 0) return 1.0f;
    return (float)(1.0 - (q < 1 ? q : 1.0));
}

u16 PerspectiveFraction16(i16 z0, i16 z1, u16 t, u16 total) {
    const i64 divisor = (i64)total * z0 - ((i64)z0 - z1) * t;
    if (divisor == 0) return 0;
    i64 q = ((i64)z1 * t * 65536) / divisor;
    // At t equal to total the quotient is 65536; unclamped, the subtraction below would wrap to
    // 65535 instead of reaching 0.
    q = q < 0 ? 0 : q > 65535 ? 65535 : q;
    return (u16)(65535 - q);
}

i32 PerspectiveFractionFixed(i32 a, i32 b, i32 t) {
    const i64 nearDepth = a < b ? a : b;
    const i64 farDepth = a < b ? b : a;
    // Depths 100 and 300 with t 32768 give divisor 200 and answer 16384, with no complement taken.
    const i64 divisor = farDepth - (((farDepth - nearDepth) * t) >> 16);
    if (divisor == 0) return t;
    return (i32)(((i64)t * nearDepth) / divisor);
}
