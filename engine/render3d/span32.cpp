// Span and column fillers for four bytes per pixel. Texels become colours
// through the texture's 8-bit planes; shading scales each component through
// ComponentScaleTable (built when the system opens for 32-bit colour; without
// it the shading fillers draw nothing).
#include "engine/render3d/span32_pixels.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"
#include "engine/render3d/span_rows.h"

using namespace span;
using namespace span32;

void Span32Flat(u32 colour) {
    FlatRow<u32>(colour);
}

void Span32Gouraud(i32 left, i32 right) {
    Gouraud32{}(left, right);
}

void Span32Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    Texture32{}(u1, v1, u2, v2);
}

void Span32LitTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    if (!ComponentScaleTable) return;
    const u32 *colours = Raster.TextureColours32;
    const u8 *row = ScaleRow(Raster.Intensity < 255 ? Raster.Intensity : 255);
    TextureRow<u32, u8, true>(u1, v1, u2, v2,
                              [colours, row](u8 *p, u8 t) { Store<u32>(p, ScaledColour(row, colours[t])); });
}

void Span32KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u32 *colours = Raster.TextureColours32;
    // Every pixel is stored, the old one where the texel is 0.
    TextureRow<u32, u8, true>(u1, v1, u2, v2, [colours](u8 *p, u8 t) {
        Store<u32>(p, Keyed<u32>(t, colours[t], Load<u32>(p)));
    });
}

void Span32ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2) {
    if (!ComponentScaleTable) return;
    const u32 *colours = Raster.TextureColours32;
    ShadedRow<u32, u8>(u1, v1, u2, v2, i1, i2, [colours](u8 *p, u8 t, u32 i) {
        Store<u32>(p, ScaledColour(ScaleRow(i >> 16), colours[t]));
    });
}

void Span32Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2) {
    const u32 *colours = Raster.TextureColours32;
    PerspectiveRow<u32, u8>(u1, v1, u2, v2, z1, z2, [colours](u8 *p, u8 t) { Store<u32>(p, colours[t]); });
}

void Span32TileCopy(i32 x, i32 count, i32 row, i32 column) {
    const u32 *colours = Raster.TextureColours32;
    TileRow<u32>(x, count, row, column, [colours](u8 *p, const u8 *s, i32 n) {
        for (i32 i = 0; i < n; ++i) Store<u32>(p + 4 * i, colours[s[i]]);
    });
}

void Column32Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    const u32 *colours = Raster.TextureColours32;
    TextureColumn<u32, u8>(y1, y2, u1, v1, u2, v2, [colours](u8 *p, u8 t) { Store<u32>(p, colours[t]); });
}

void Column32KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    const u32 *colours = Raster.TextureColours32;
    TextureColumn<u32, u8>(y1, y2, u1, v1, u2, v2, [colours](u8 *p, u8 t) {
        if (t) Store<u32>(p, colours[t]);
    });
}
