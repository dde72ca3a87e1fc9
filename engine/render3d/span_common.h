// The loops every span and column filler is made of: ends ordered and clipped,
// values stepped from the unclipped ends, texels fetched. A filler is one of
// these loops with its own pixel rule, so the rule is chosen once per call and
// the inner loop tests nothing but its count.
#pragma once
#include <cstring>
#include <utility>
#include "engine/render3d/raster_state.h"

namespace span {

template <class P> inline P Load(const u8 *p) {
    P v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <class P> inline void Store(u8 *p, P v) {
    memcpy(p, &v, sizeof v);
}

inline i32 Clamp(i32 x, i32 low, i32 high) {
    return x < low ? low : x > high ? high : x;
}

// A row or column after ordering and clipping.
struct Run {
    i32 first, last; // clipped ends, both drawn
    i64 length;      // unclipped last - first: 0 when both edges share a pixel
    i64 skipped;     // pixels cut before first
    bool swapped;    // the second value belongs to the first pixel
};

// False when the run lies wholly outside [low, high].
inline bool Order(i32 a, i32 b, i32 low, i32 high, Run &r) {
    r.swapped = a > b;
    if (r.swapped) std::swap(a, b);
    if (a > high || b < low) return false;
    r.length = (i64)b - a;
    r.skipped = a < low ? (i64)low - a : 0;
    r.first = a < low ? low : a;
    r.last = b > high ? high : b;
    return true;
}

// The current row's columns: floor of the two 20.12 edges.
inline bool OrderRow(Run &r) {
    return Order(Raster.LeftX >> 12, Raster.RightX >> 12, Raster.PortLeft, Raster.ClipRight, r);
}

// Per-pixel step of a value over count pixels, in signed division. Both
// truncate toward zero, so where the difference and the count fit 32 bits the
// 32-bit division gives the same quotient; it costs far less, and the
// converters' values (texels, lights, columns) always fit.
inline i32 Step(i32 a, i32 b, i64 count) {
    i64 d = (i64)b - a;
    if (__builtin_expect(d == (i64)(i32)d && count > 0 && count <= INT32_MAX, 1)) return (i32)d / (i32)count;
    return (i32)(d / count);
}

// A texture value at the first drawn pixel: advanced past the cut pixels and
// half a step in, so that pixels sample at their centres. Stepped as unsigned
// so that wrapping is defined; inside the texture it never wraps.
inline u32 Start(i32 a, i32 step, i64 skipped) {
    return (u32)a + (u32)(skipped * step) + (u32)(step >> 1);
}

// Texels from one row to the next: 1 << RowShift (at most 65536). Hidden
// from the optimiser, which would otherwise turn the multiply below back
// into a shift by a variable count.
inline u32 RowStride() {
    u32 stride = 1u << (Raster.RowShift < 16 ? Raster.RowShift : 16);
    __asm__("" : "+r"(stride));
    return stride;
}

// Where the texel is 0, the pixel that is there; otherwise c. Worked out as a
// mask rather than a branch: keys are scattered through textures, and the
// branch would mispredict on every edge between key and colour.
template <class P> inline P Keyed(u32 t, P c, P old) {
    P mask = (P)(0 - (P)(t != 0));
    return (P)((c & mask) | (old & (P)~mask));
}

// ((v & 0xFFFF0000) >> (16 - shift)) + (u >> 16), with the row taken by a
// multiply: a shift by a variable count costs three operations on the CPUs we
// run on, the multiply one.
inline u32 TexelIndex(u32 u, u32 v, u32 stride) {
    return (v >> 16) * stride + (u >> 16);
}

template <class T> inline T Texel(const u8 *texels, u32 index);
template <> inline u8 Texel<u8>(const u8 *texels, u32 index) {
    return texels[index];
}
template <> inline u16 Texel<u16>(const u8 *texels, u32 index) {
    return Load<u16>(texels + (size_t)index * 2);
}

template <class P> inline void Fill(u8 *p, i32 n, P c) {
    if constexpr (sizeof(P) == 1) {
        memset(p, c, (size_t)n);
    } else {
        for (i32 i = 0; i < n; ++i) Store<P>(p + (size_t)i * sizeof(P), c);
    }
}

// A flat row: the current row's columns in one colour. Inline, so that the
// edge walker of the flat kind fills its rows without a call per row.
template <class P> inline void FlatRow(u32 colour) {
    Run r;
    if (!OrderRow(r)) return;
    Fill<P>(Raster.RasterRow + (size_t)r.first * sizeof(P), r.last - r.first + 1, (P)colour);
}

// Four lanes of 32 bits in the compiler's generic vectors (SSE2 on x86-64,
// NEON on ARM, plain words elsewhere).
typedef u32 Lanes __attribute__((vector_size(16)));

// n pixels from p, op(pixel address, texel) for each, u and v stepped by du
// and dv from the first. The texel indices of four pixels are worked out at
// once in vectors, so that a pixel costs little more than its texel load and
// its store; the arithmetic is TexelIndex's modulo 2^32, the row shift in
// place of the multiply by the stride, so every index is the same.
template <class P, class T, class Op>
inline void TexelRun(u8 *p, i32 n, u32 u, u32 v, u32 du, u32 dv, Op op) {
    const u8 *texels = Raster.Texels;
    if (n >= 4) {
        const u32 shift = Raster.RowShift < 16 ? Raster.RowShift : 16;
        Lanes lu = {u, u + du, u + 2 * du, u + 3 * du};
        Lanes lv = {v, v + dv, v + 2 * dv, v + 3 * dv};
        const u32 du4 = du * 4, dv4 = dv * 4;
        for (; n >= 4; n -= 4, p += 4 * sizeof(P)) {
            const Lanes index = ((lv >> 16) << shift) + (lu >> 16);
            op(p, Texel<T>(texels, index[0]));
            op(p + sizeof(P), Texel<T>(texels, index[1]));
            op(p + 2 * sizeof(P), Texel<T>(texels, index[2]));
            op(p + 3 * sizeof(P), Texel<T>(texels, index[3]));
            lu += du4;
            lv += dv4;
        }
        u = lu[0];
        v = lv[0];
    }
    const u32 stride = RowStride();
    for (; n > 0; --n, p += sizeof(P)) {
        op(p, Texel<T>(texels, TexelIndex(u, v, stride)));
        u += du;
        v += dv;
    }
}

// Affine texture row: op(pixel address, texel) for every pixel drawn.
template <class P, class T, bool SkipSingle, class Op>
inline void TextureRow(i32 u1, i32 v1, i32 u2, i32 v2, Op op) {
    Run r;
    if (!OrderRow(r)) return;
    if (SkipSingle && r.length == 0) return;
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2);
    i64 count = r.length + 1;
    i32 du = Step(u1, u2, count), dv = Step(v1, v2, count);
    u32 u = Start(u1, du, r.skipped), v = Start(v1, dv, r.skipped);
    TexelRun<P, T>(Raster.RasterRow + (size_t)r.first * sizeof(P), r.last - r.first + 1, u, v, (u32)du, (u32)dv,
                   op);
}

// Texture row shaded along the span. The intensity is neither half-stepped
// nor advanced past cut pixels: a clipped span starts at the unclipped left
// intensity. op(address, texel, intensity in the converter's form).
template <class P, class T, class Op>
inline void ShadedRow(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2, Op op) {
    Run r;
    if (!OrderRow(r) || r.length == 0) return;
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2), std::swap(i1, i2);
    // 255 x 255 << 8 is the most a converter hands over.
    i1 = Clamp(i1, 0, 0xFFFFFF);
    i2 = Clamp(i2, 0, 0xFFFFFF);
    i64 count = r.length + 1;
    i32 du = Step(u1, u2, count), dv = Step(v1, v2, count), di = Step(i1, i2, count);
    u32 u = Start(u1, du, r.skipped), v = Start(v1, dv, r.skipped);
    i32 i = i1;
    const u8 *texels = Raster.Texels;
    u32 stride = RowStride();
    u8 *p = Raster.RasterRow + (size_t)r.first * sizeof(P);
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += sizeof(P)) {
        op(p, Texel<T>(texels, TexelIndex(u, v, stride)), (u32)i);
        u += (u32)du;
        v += (u32)dv;
        i += di;
    }
}

// Gouraud row: s = intensity << 8 from the left end, stepped over the span's
// length (not its pixel count) and advanced past cut pixels, without a half
// step. pixel(s) gives the pixel; equal ends fill one constant pixel.
template <class P, class Pixel> inline void GouraudRow(i32 a, i32 b, Pixel pixel) {
    Run r;
    if (!OrderRow(r) || r.length == 0) return;
    if (r.swapped) std::swap(a, b);
    a = Clamp(a, 0, 255);
    b = Clamp(b, 0, 255);
    u8 *p = Raster.RasterRow + (size_t)r.first * sizeof(P);
    i32 n = r.last - r.first + 1;
    if (a == b) {
        Fill<P>(p, n, pixel((u32)a << 8));
        return;
    }
    i32 step = Step(a << 8, b << 8, r.length);
    u32 s = (u32)(a << 8) + (u32)(r.skipped * step);
    for (; n > 0; --n, p += sizeof(P), s += (u32)step) Store<P>(p, pixel(s));
}

// Shiny Gouraud row: the intensity as GouraudRow, and beside it the shine
// h = shine << 8 stepped the same way. pixel(s, h).
template <class P, class Pixel>
inline void ShineRow(i32 a, i32 b, i32 ha, i32 hb, Pixel pixel) {
    Run r;
    if (!OrderRow(r) || r.length == 0) return;
    if (r.swapped) std::swap(a, b), std::swap(ha, hb);
    a = Clamp(a, 0, 255);
    b = Clamp(b, 0, 255);
    ha = Clamp(ha, 0, 255);
    hb = Clamp(hb, 0, 255);
    i32 step = Step(a << 8, b << 8, r.length), hStep = Step(ha << 8, hb << 8, r.length);
    u32 s = (u32)(a << 8) + (u32)(r.skipped * step);
    u32 h = (u32)(ha << 8) + (u32)(r.skipped * hStep);
    u8 *p = Raster.RasterRow + (size_t)r.first * sizeof(P);
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += sizeof(P)) {
        Store<P>(p, pixel(s, h));
        s += (u32)step;
        h += (u32)hStep;
    }
}

// The shine of one pixel: the shiny table from 128 + the shine offset, read
// at (h x strength) >> 15 and never past its 512th byte.
inline u32 Shine(u32 h) {
    u32 index = (u32)Raster.ShineBase + ((h * Raster.ShineStrength) >> 15);
    return Raster.ShineTable[index < 511 ? index : 511];
}

// Per-pixel perspective. With L the unclipped pixel count and k the pixels cut
// on the left, A = (L - k) zr and B = L zl - (L - k)(zl - zr); each pixel takes
// f = 65535 - clamp((A << 16) / B, 0, 65535) (0 when B is 0), then steps
// A -= zr, B += zl - zr. The clamp keeps u and v between their two ends: at
// an unclipped first pixel the quotient is 65536, which would step back past
// the left end.
template <class P, class T, class Op>
inline void PerspectiveRow(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2, Op op) {
    Run r;
    if (!OrderRow(r)) return;
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2), std::swap(z1, z2);
    i64 zl = Clamp(z1, 1, 32767), zr = Clamp(z2, 1, 32767);
    i64 L = r.length + 1, k = r.skipped;
    i64 A = (L - k) * zr, B = L * zl - (L - k) * (zl - zr);
    i64 du = (i64)u2 - u1, dv = (i64)v2 - v1;
    const u8 *texels = Raster.Texels;
    u32 stride = RowStride();
    u8 *p = Raster.RasterRow + (size_t)r.first * sizeof(P);
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += sizeof(P)) {
        i64 f = 0;
        if (B != 0) {
            i64 q = (A << 16) / B;
            f = 65535 - (q < 0 ? 0 : q > 65535 ? 65535 : q);
        }
        i64 u = u1 + ((du * f) >> 16), v = v1 + ((dv * f) >> 16);
        if (u < 0) u = 0;
        if (v < 0) v = 0;
        op(p, Texel<T>(texels, TexelIndex((u32)u, (u32)v, stride)));
        A -= zr;
        B += zl - zr;
    }
}

// Texture column: rows ordered and clipped to [PortTop, ClipBottom], u and v
// stepped per row as along a row; RasterRow is the column's pixel in row 0.
template <class P, class T, class Op>
inline void TextureColumn(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2, Op op) {
    Run r;
    if (!Order(y1, y2, Raster.PortTop, Raster.ClipBottom, r)) return;
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2);
    i64 count = r.length + 1;
    i32 du = Step(u1, u2, count), dv = Step(v1, v2, count);
    u32 u = Start(u1, du, r.skipped), v = Start(v1, dv, r.skipped);
    const u8 *texels = Raster.Texels;
    u32 stride = RowStride();
    size_t pitch = Raster.LineBytes;
    u8 *p = Raster.RasterRow + (size_t)r.first * pitch;
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += pitch) {
        op(p, Texel<T>(texels, TexelIndex(u, v, stride)));
        u += (u32)du;
        v += (u32)dv;
    }
}

// Tiled copy of one texture row into the current row: count pixels from
// column x, texels from `column` on, starting again at texel 0 at the end of
// the texture row. Cut to the clip box on both sides.
template <class P, class Op> inline void TileRow(i32 x, i32 count, i32 row, i32 column, Op op) {
    i32 width = Raster.TextureWidth;
    if (count <= 0 || width <= 0 || row < 0 || row >= Raster.TextureHeight) return;
    i64 first = x, last = (i64)x + count - 1;
    if (first > Raster.ClipRight || last < Raster.PortLeft) return;
    i64 c = (column + (first < Raster.PortLeft ? Raster.PortLeft - first : 0)) % width;
    if (c < 0) c += width;
    if (first < Raster.PortLeft) first = Raster.PortLeft;
    if (last > Raster.ClipRight) last = Raster.ClipRight;
    const u8 *src = Raster.Texels + ((size_t)row << Raster.RowShift);
    u8 *p = Raster.RasterRow + (size_t)first * sizeof(P);
    for (i64 n = last - first + 1; n > 0;) {
        i64 k = width - c < n ? width - c : n;
        op(p, src + c, (i32)k);
        p += (size_t)k * sizeof(P);
        n -= k;
        c = 0;
    }
}

} // namespace span
