// The reference span fillers (fillers.h), copied from the engine unchanged.
#include "tests/engine/render3d/reference/fillers.h"
#include "engine/core/system.h"
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span32_pixels.h"
#include "tests/engine/render3d/reference/span_common.h"

namespace reference_span {

namespace {

// One texel is sampled per block of N pixels once p is N-aligned; pixels before the first boundary
// and after the last whole block are sampled singly. With N = 4, ten pixels starting one byte past
// a boundary go as 3 singles, a block of 4, then 3 singles. N must be 2, 4 or 8, the widths the
// stores below fill.
template <u32 N> void CoarseTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    Run r;
    if (!OrderRow(r)) return;
    // The texture ends change places with the row's ends, or a swapped row would be drawn
    // mirrored.
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2);
    i64 count = r.length + 1;
    i32 du = Step(u1, u2, count), dv = Step(v1, v2, count);
    u32 u = Start(u1, du, r.skipped), v = Start(v1, dv, r.skipped);
    const u8 *texels = Raster.Texels;
    u32 stride = RowStride();
    u8 *p = Raster.RasterRow + r.first;
    i32 n = r.last - r.first + 1;
    for (; n > 0 && ((uintptr_t)p & (N - 1)) != 0; --n, ++p) {
        *p = texels[TexelIndex(u, v, stride)];
        u += (u32)du;
        v += (u32)dv;
    }
    // The products wrap at 32 bits, so a negative step still walks backwards: du = -3 with N = 4
    // gives 2^32 - 12, and adding that takes 12 off u.
    u32 duN = (u32)du * N, dvN = (u32)dv * N;
    // The casts keep the comparison signed; as unsigned, a negative n would pass for a huge count.
    for (; n >= (i32)N; n -= (i32)N, p += N) {
        u8 t = texels[TexelIndex(u, v, stride)];
        if constexpr (N == 2) {
            Store<u16>(p, (u16)ByteFill16[t]);
        } else {
            Store<u32>(p, ByteFill32[t]);
            if constexpr (N == 8) Store<u32>(p + 4, ByteFill32[t]);
        }
        u += duN;
        v += dvN;
    }
    for (; n > 0; --n, ++p) {
        *p = texels[TexelIndex(u, v, stride)];
        u += (u32)du;
        v += (u32)dv;
    }
}

} // namespace

void Span8Gouraud(i32 left, i32 right) {
    u8 shades[16];
    // The colour is fixed along the row, so its 16 shades are looked up once. Bits 12 to 15 of s
    // choose one, 0x5800 giving shade 5, and the mask keeps the index inside the array.
    for (u32 k = 0; k < 16; ++k) shades[k] = Raster.PaletteTables[k][Raster.Colour & 255];
    GouraudRow<u8>(left, right, [&shades](u32 s) { return shades[(s >> 12) & 15]; });
}

void Span8Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u8, u8, false>(u1, v1, u2, v2, [](u8 *p, u8 t) { *p = t; });
}
void Span8Texture2(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture<2>(u1, v1, u2, v2);
}
void Span8Texture4(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture<4>(u1, v1, u2, v2);
}
void Span8Texture8(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture<8>(u1, v1, u2, v2);
}

void Span16Gouraud(i32 left, i32 right) {
    using namespace span16;
    u32 r5 = Raster.Red >> 3, g6 = Raster.Green >> 2, b5 = Raster.Blue >> 3;
    GouraudRow<u16>(left, right, [=](u32 s) { return Rgb(r5, g6, b5, s >> 8); });
}

void Span16Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u16 *colours = Raster.TextureColours16;
    TextureRow<u16, u8, false>(u1, v1, u2, v2, [colours](u8 *p, u8 t) { Store<u16>(p, colours[t]); });
}

// Texels here are already 16-bit pixels and are stored as they are, without the TextureColours16
// lookup of Span16Texture.
void Span16Texture16(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u16, u16, false>(u1, v1, u2, v2, [](u8 *p, u16 t) { Store<u16>(p, t); });
}

void Span32Gouraud(i32 left, i32 right) {
    using namespace span32;
    // Without the scale table the row is left untouched.
    if (!ComponentScaleTable) return;
    u32 red = Raster.Red, green = Raster.Green, blue = Raster.Blue;
    GouraudRow<u32>(left, right, [=](u32 s) { return Scaled(ScaleRow(s >> 8), red, green, blue); });
}

void Span32Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u32 *colours = Raster.TextureColours32;
    TextureRow<u32, u8, false>(u1, v1, u2, v2, [colours](u8 *p, u8 t) { Store<u32>(p, colours[t]); });
}

} // namespace reference_span
