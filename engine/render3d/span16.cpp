// Span and column fillers for two bytes per pixel. Plain texels use the fixed
// 5-6-5 packing of the texture planes; anything shaded goes through the colour
// tables at its intensity, so one rule serves the whole intensity range.
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"
#include "engine/render3d/span_rows.h"

using namespace span;
using namespace span16;

void Span16Flat(u32 colour) {
    FlatRow<u16>(colour);
}

void Span16Gouraud(i32 left, i32 right) {
    Gouraud16{}(left, right);
}

void Span16Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    Texture16{}(u1, v1, u2, v2);
}

void Span16Texture16(i32 u1, i32 v1, i32 u2, i32 v2) {
    Texture16Wide{}(u1, v1, u2, v2);
}

void Span16LitTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    Planes pal = Raster.TexturePalette;
    u32 i = Raster.Intensity < 255 ? Raster.Intensity : 255;
    TextureRow<u16, u8, true>(u1, v1, u2, v2,
                              [pal, i](u8 *p, u8 t) { Store<u16>(p, Shaded(pal, t, i)); });
}

void Span16KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u16 *colours = Raster.TextureColours16;
    // Every pixel is stored, the old one where the texel is 0.
    TextureRow<u16, u8, true>(u1, v1, u2, v2, [colours](u8 *p, u8 t) {
        Store<u16>(p, Keyed<u16>(t, colours[t], Load<u16>(p)));
    });
}

void Span16ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2) {
    Planes pal = Raster.TexturePalette;
    ShadedRow<u16, u8>(u1, v1, u2, v2, i1, i2,
                       [pal](u8 *p, u8 t, u32 i) { Store<u16>(p, Shaded(pal, t, i >> 16)); });
}

// Screen-format texels have no palette entry: each field is scaled itself.
void Span16ShadedTexture16(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2) {
    ShadedRow<u16, u16>(u1, v1, u2, v2, i1, i2, [](u8 *p, u16 t, u32 i) {
        i >>= 16;
        u32 r = ((u32)(t >> 11) * i) >> 8, g = ((u32)(t >> 5 & 63) * i) >> 8, b = ((u32)(t & 31) * i) >> 8;
        Store<u16>(p, (u16)(r << 11 | g << 5 | b));
    });
}

void Span16Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2) {
    const u16 *colours = Raster.TextureColours16;
    PerspectiveRow<u16, u8>(u1, v1, u2, v2, z1, z2, [colours](u8 *p, u8 t) { Store<u16>(p, colours[t]); });
}

void Span16Perspective16(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2) {
    PerspectiveRow<u16, u16>(u1, v1, u2, v2, z1, z2, [](u8 *p, u16 t) { Store<u16>(p, t); });
}

// The perspective rule of the integer fillers carried out in floating point
// (doubles, so that stepping A and B stays exact): f = 1 - clamp(A / B, 0, 1).
void Span16PerspectiveFloat(i32 u1, i32 v1, i32 u2, i32 v2, float z1, float z2) {
    Run r;
    if (!OrderRow(r)) return;
    if (r.swapped) std::swap(u1, u2), std::swap(v1, v2), std::swap(z1, z2);
    double zl = z1, zr = z2;
    double L = (double)(r.length + 1), k = (double)r.skipped;
    double A = zr * (L - k), B = L * zl - (L - k) * (zl - zr);
    double du = (double)u2 - u1, dv = (double)v2 - v1;
    const u16 *colours = Raster.TextureColours16;
    const u8 *texels = Raster.Texels;
    u32 stride = RowStride();
    u8 *p = Raster.RasterRow + (size_t)r.first * 2;
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += 2) {
        double f = 0;
        if (B != 0) {
            double q = A / B;
            // Written so that a NaN quotient counts as 0.
            if (!(q > 0)) q = 0;
            if (q > 1) q = 1;
            f = 1 - q;
        }
        i64 u = (i64)(u1 + f * du), v = (i64)(v1 + f * dv);
        if (u < 0) u = 0;
        if (v < 0) v = 0;
        Store<u16>(p, colours[texels[TexelIndex((u32)u, (u32)v, stride)]]);
        A -= zr;
        B += zl - zr;
    }
}

void Span16TileCopy(i32 x, i32 count, i32 row, i32 column) {
    Planes pal = Raster.TexturePalette;
    TileRow<u16>(x, count, row, column, [pal](u8 *p, const u8 *s, i32 n) {
        for (i32 i = 0; i < n; ++i) Store<u16>(p + 2 * i, Shaded(pal, s[i], 255));
    });
}

void Column16Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    Planes pal = Raster.TexturePalette;
    TextureColumn<u16, u8>(y1, y2, u1, v1, u2, v2,
                           [pal](u8 *p, u8 t) { Store<u16>(p, Shaded(pal, t, 255)); });
}

void Column16Texture16(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureColumn<u16, u16>(y1, y2, u1, v1, u2, v2, [](u8 *p, u16 t) { Store<u16>(p, t); });
}

void Column16KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    Planes pal = Raster.TexturePalette;
    TextureColumn<u16, u8>(y1, y2, u1, v1, u2, v2, [pal](u8 *p, u8 t) {
        if (t) Store<u16>(p, Shaded(pal, t, 255));
    });
}
