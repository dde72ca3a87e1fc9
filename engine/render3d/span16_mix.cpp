// Two-byte fillers that mix with what is already on screen: the filter, the
// even blends, the additive light, and the shine added to a Gouraud colour.
// Halving with 0x7BEF keeps each field's low bit out of its neighbour.
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"

using namespace span;
using namespace span16;

// Halves what lies beneath, whatever the level.
void Span16Filter(u32 level) {
    (void)level;
    Run r;
    if (!OrderRow(r)) return;
    u8 *p = Raster.RasterRow + (size_t)r.first * 2;
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += 2) Store<u16>(p, Half(Load<u16>(p)));
}

void Span16Blend(i32 u1, i32 v1, i32 u2, i32 v2) {
    Planes pal = Raster.TexturePalette;
    TextureRow<u16, u8, false>(u1, v1, u2, v2, [pal](u8 *p, u8 t) {
        if (t) Store<u16>(p, (u16)(Half(Shaded(pal, t, 255)) + Half(Load<u16>(p))));
    });
}

// Screen-format texels, read two bytes each; texel 0 is the key.
void Span16Blend16(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u16, u16, false>(u1, v1, u2, v2, [](u8 *p, u16 t) {
        if (t) Store<u16>(p, (u16)(Half(t) + Half(Load<u16>(p))));
    });
}

// The same mix for every texel, 0 included.
void Span16Blend16Texels(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u16, u16, false>(u1, v1, u2, v2,
                                [](u8 *p, u16 t) { Store<u16>(p, (u16)(Half(Load<u16>(p)) + Half(t))); });
}

// Texel t added to each 5-6-5 field of the pixel (twice to green, which has
// one more bit), saturating, then rebuilt through the tables.
void Span16Light(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u16, u8, false>(u1, v1, u2, v2, [](u8 *p, u8 t) {
        if (!t) return;
        u32 d = Load<u16>(p);
        u32 r = (d >> 11) + t, g = (d >> 5 & 63) + 2u * t, b = (d & 31) + t;
        Store<u16>(p, Rgb(r < 31 ? r : 31, g < 63 ? g : 63, b < 31 ? b : 31, 255));
    });
}

// The shine is a fifth of a field per unit of the table's >> 3, two for green.
void Span16Shiny(i32 left, i32 right, i32 shineLeft, i32 shineRight) {
    if (!Raster.ShineTable) return;
    u32 r5 = Raster.Red >> 3, g6 = Raster.Green >> 2, b5 = Raster.Blue >> 3;
    ShineRow<u16>(left, right, shineLeft, shineRight, [=](u32 s, u32 h) {
        u32 sh = Shine(h) >> 3;
        u32 r = r5 + sh, g = g6 + 2 * sh, b = b5 + sh;
        return Rgb(r < 31 ? r : 31, g < 63 ? g : 63, b < 31 ? b : 31, s >> 8);
    });
}
