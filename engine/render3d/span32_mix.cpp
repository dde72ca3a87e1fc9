// Four-byte fillers that mix with what is already on screen: the filter, the
// even blend, the additive light, and the shine added to a Gouraud colour.
#include "engine/render3d/span32_pixels.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"

using namespace span;
using namespace span32;

namespace {
inline u32 AddSaturated(u32 c, i32 d) {
    i32 x = (i32)c + d;
    return (u32)(x < 0 ? 0 : x > 255 ? 255 : x);
}
} // namespace

// Each field moves by level - 32: the level is -15..16, so this always darkens,
// by 16 at the largest level.
void Span32Filter(u32 level) {
    Run r;
    if (!OrderRow(r)) return;
    i32 d = Clamp((i32)level, -15, 16) - 32;
    u8 *p = Raster.RasterRow + (size_t)r.first * 4;
    for (i32 n = r.last - r.first + 1; n > 0; --n, p += 4) {
        u32 c = Load<u32>(p);
        Store<u32>(p, AddSaturated(c >> 16 & 255, d) << 16 | AddSaturated(c >> 8 & 255, d) << 8 |
                          AddSaturated(c & 255, d));
    }
}

// Half the texel's colour (green's low bit dropped before it moves down) plus
// half the pixel; texel 0 leaves the pixel.
void Span32Blend(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u32 *colours = Raster.TextureColours32;
    TextureRow<u32, u8, false>(u1, v1, u2, v2, [colours](u8 *p, u8 t) {
        if (t) Store<u32>(p, Half(colours[t]) + Half(Load<u32>(p)));
    });
}

// Texel t added to each field, saturating at 255; texel 0 leaves the pixel.
void Span32Light(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u32, u8, false>(u1, v1, u2, v2, [](u8 *p, u8 t) {
        if (!t) return;
        u32 c = Load<u32>(p);
        Store<u32>(p, AddSaturated(c >> 16 & 255, t) << 16 | AddSaturated(c >> 8 & 255, t) << 8 |
                          AddSaturated(c & 255, t));
    });
}

// At this depth the shine entry itself (0..255) is added to each component
// before the Gouraud level scales it.
void Span32Shiny(i32 left, i32 right, i32 shineLeft, i32 shineRight) {
    if (!Raster.ShineTable || !ComponentScaleTable) return;
    u32 red = Raster.Red & 255, green = Raster.Green & 255, blue = Raster.Blue & 255;
    ShineRow<u32>(left, right, shineLeft, shineRight, [=](u32 s, u32 h) {
        u32 sh = Shine(h);
        u32 r = red + sh, g = green + sh, b = blue + sh;
        return Scaled(ScaleRow(s >> 8), r < 255 ? r : 255, g < 255 ? g : 255, b < 255 ? b : 255);
    });
}
