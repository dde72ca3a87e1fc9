// The plain texture and Gouraud fillers of every pixel size as records: the
// named fillers call them, and the edge walker of their kind takes one as its
// filler, so that a polygon's rows are filled inline rather than through a
// routine pointer called per row.
#pragma once
#include "engine/core/system.h"
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span32_pixels.h"
#include "engine/render3d/span_common.h"

namespace span {

struct Texture8 {
    void operator()(i32 u1, i32 v1, i32 u2, i32 v2) const {
        TextureRow<u8, u8, false>(u1, v1, u2, v2, [](u8 *p, u8 t) { *p = t; });
    }
};

// One texel per N pixels. Single samples run until the address is a multiple
// of N, so that each group of N is one aligned store of the texel repeated
// (from the byte-repeat tables); what is left at the end is single samples.
template <u32 N> struct CoarseTexture8 {
    void operator()(i32 u1, i32 v1, i32 u2, i32 v2) const {
        Run r;
        if (!OrderRow(r)) return;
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
        u32 duN = (u32)du * N, dvN = (u32)dv * N;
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
};

struct Texture16 {
    void operator()(i32 u1, i32 v1, i32 u2, i32 v2) const {
        const u16 *colours = Raster.TextureColours16;
        TextureRow<u16, u8, false>(u1, v1, u2, v2, [colours](u8 *p, u8 t) { Store<u16>(p, colours[t]); });
    }
};

// Texels already in the screen's format are copied.
struct Texture16Wide {
    void operator()(i32 u1, i32 v1, i32 u2, i32 v2) const {
        TextureRow<u16, u16, false>(u1, v1, u2, v2, [](u8 *p, u16 t) { Store<u16>(p, t); });
    }
};

struct Texture32 {
    void operator()(i32 u1, i32 v1, i32 u2, i32 v2) const {
        const u32 *colours = Raster.TextureColours32;
        TextureRow<u32, u8, false>(u1, v1, u2, v2, [colours](u8 *p, u8 t) { Store<u32>(p, colours[t]); });
    }
};

// The sixteen shades LoadRasterShades8 built for the polygon, one load a pixel.
struct Gouraud8 {
    void operator()(i32 left, i32 right) const {
        const u8 *shades = Raster.Shades8;
        GouraudRow<u8>(left, right, [shades](u32 s) { return shades[(s >> 12) & 15]; });
    }
};

struct Gouraud16 {
    void operator()(i32 left, i32 right) const {
        u32 r5 = Raster.Red >> 3, g6 = Raster.Green >> 2, b5 = Raster.Blue >> 3;
        GouraudRow<u16>(left, right, [=](u32 s) { return span16::Rgb(r5, g6, b5, s >> 8); });
    }
};

struct Gouraud32 {
    void operator()(i32 left, i32 right) const {
        if (!ComponentScaleTable) return;
        u32 red = Raster.Red, green = Raster.Green, blue = Raster.Blue;
        GouraudRow<u32>(left, right,
                        [=](u32 s) { return span32::Scaled(span32::ScaleRow(s >> 8), red, green, blue); });
    }
};

} // namespace span
