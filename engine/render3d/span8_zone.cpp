// Depth-queue zone fillers for one byte per pixel: the plain result passed
// through the zone's remap table, CurrentRemapTable. Without a table they draw
// nothing (the zone walk never chooses them then).
#include <cstring>
#include "engine/display2d/primitives.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"

using namespace span;

void Span8GouraudQueued(i32 left, i32 right) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    const u8 *const *tables = Raster.PaletteTables;
    u32 colour = Raster.Colour & 255;
    GouraudRow<u8>(left, right,
                   [remap, tables, colour](u32 s) { return remap[tables[(s >> 12) & 15][colour]]; });
}

void Span8TextureQueued(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    TextureRow<u8, u8, false>(u1, v1, u2, v2, [remap](u8 *p, u8 t) { *p = remap[t]; });
}

// The zone texture filler's second member; nothing chooses it.
void Span8TextureQueuedB(i32 u1, i32 v1, i32 u2, i32 v2) {
    Span8TextureQueued(u1, v1, u2, v2);
}

void Span8KeyedTextureQueued(i32 u1, i32 v1, i32 u2, i32 v2) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    TextureRow<u8, u8, true>(u1, v1, u2, v2, [remap](u8 *p, u8 t) {
        if (t) *p = remap[t];
    });
}

void Span8ShadedTextureQueued(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    const u8 *const *tables = Raster.PaletteTables;
    ShadedRow<u8, u8>(u1, v1, u2, v2, i1, i2, [remap, tables](u8 *p, u8 t, u32 i) {
        *p = remap[tables[(i >> 20) & 15][t]];
    });
}

void Span8TileCopyQueued(i32 x, i32 count, i32 row, i32 column) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    TileRow<u8>(x, count, row, column, [remap](u8 *p, const u8 *s, i32 n) {
        for (i32 i = 0; i < n; ++i) p[i] = remap[s[i]];
    });
}

void Column8TextureQueued(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    const u8 *remap = CurrentRemapTable;
    if (!remap) return;
    TextureColumn<u8, u8>(y1, y2, u1, v1, u2, v2, [remap](u8 *p, u8 t) { *p = remap[t]; });
}
