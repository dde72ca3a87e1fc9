// One-byte fillers of translucent textures: each texel says how the pixel
// already there changes, through the current palette's remap tables or its
// blend table. The converter loads the remap tables into the rasteriser state
// (a missing one reads as the identity).
#include "engine/display2d/palette.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"

using namespace span;

// The palette has 32 remap tables: texels past them, like texel 0, leave the
// pixel as it is.
void Span8MapFilter(i32 u1, i32 v1, i32 u2, i32 v2) {
    if (!CurrentPalette) return;
    const u8 *const *tables = Raster.PaletteTables;
    TextureRow<u8, u8, false>(u1, v1, u2, v2, [tables](u8 *p, u8 t) {
        if (t != 0 && t < PALETTE_REMAP_TABLES) *p = tables[t][*p];
    });
}

void Span8MapBlend(i32 u1, i32 v1, i32 u2, i32 v2) {
    if (!CurrentPalette || !CurrentPalette->Blend) return;
    const u8 *blend = CurrentPalette->Blend;
    TextureRow<u8, u8, false>(u1, v1, u2, v2, [blend](u8 *p, u8 t) {
        if (t != 0) *p = blend[(u32)t << 8 | *p];
    });
}
