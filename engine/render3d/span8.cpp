// Span and column fillers for one byte per pixel. Pixels are palette indices:
// shading never computes a colour, it looks the colour up in one of the
// current palette's remap tables (level 0 the darkest).
#include <cstring>
#include "engine/core/system.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_fillers.h"
#include "engine/render3d/span_rows.h"

using namespace span;

namespace {

// TEX_FUNC's ramp: 16..31 rising, 47 down to 32, 32..47 rising, 31 down to 16.
struct Ramp {
    u8 entry[64];
    constexpr Ramp() : entry{} {
        for (u32 i = 0; i < 16; ++i) {
            entry[i] = (u8)(16 + i);
            entry[16 + i] = (u8)(47 - i);
            entry[32 + i] = (u8)(32 + i);
            entry[48 + i] = (u8)(31 - i);
        }
    }
};
constexpr Ramp RAMP;

} // namespace

void Span8Flat(u32 colour) {
    FlatRow<u8>(colour);
}

// The sixteen shades of the colour are looked up once per span, so that a
// pixel costs one load.
void Span8Gouraud(i32 left, i32 right) {
    LoadRasterShades8();
    Span8GouraudShades(left, right);
}

void Span8GouraudShades(i32 left, i32 right) {
    Gouraud8{}(left, right);
}

// A running value that every pixel pushes to clamp(value + 65536, 0, 131071)
// >> 11: from any intensity a converter hands over it settles on entry 32.
void Span8Func(i32 left, i32 right) {
    Run r;
    if (!OrderRow(r) || r.length == 0) return;
    i64 value = r.swapped ? right : left;
    u8 *p = Raster.RasterRow + r.first;
    for (i32 n = r.last - r.first + 1; n > 0; --n, ++p) {
        value += 65536;
        value = (value < 0 ? 0 : value > 131071 ? 131071 : value) >> 11;
        *p = RAMP.entry[value];
    }
}

void Span8Texture(i32 u1, i32 v1, i32 u2, i32 v2) {
    Texture8{}(u1, v1, u2, v2);
}
void Span8Texture2(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture8<2>{}(u1, v1, u2, v2);
}
void Span8Texture4(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture8<4>{}(u1, v1, u2, v2);
}
void Span8Texture8(i32 u1, i32 v1, i32 u2, i32 v2) {
    CoarseTexture8<8>{}(u1, v1, u2, v2);
}

void Span8LitTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    u32 level = Raster.Intensity >> 4;
    const u8 *table = Raster.PaletteTables[level < 15 ? level : 15];
    TextureRow<u8, u8, true>(u1, v1, u2, v2, [table](u8 *p, u8 t) { *p = table[t]; });
}

// Every pixel is stored, the old one where the texel is 0.
void Span8KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureRow<u8, u8, true>(u1, v1, u2, v2, [](u8 *p, u8 t) { *p = Keyed<u8>(t, t, *p); });
}

void Span8ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2) {
    const u8 *const *tables = Raster.PaletteTables;
    ShadedRow<u8, u8>(u1, v1, u2, v2, i1, i2,
                      [tables](u8 *p, u8 t, u32 i) { *p = tables[(i >> 20) & 15][t]; });
}

void Span8Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2) {
    PerspectiveRow<u8, u8>(u1, v1, u2, v2, z1, z2, [](u8 *p, u8 t) { *p = t; });
}

// Texture rows are copied as they are, a run at a time.
void Span8TileCopy(i32 x, i32 count, i32 row, i32 column) {
    TileRow<u8>(x, count, row, column, [](u8 *p, const u8 *s, i32 n) { memcpy(p, s, (size_t)n); });
}

// The span darkens or lightens what is already there through one palette table.
void Span8Filter(u32 level) {
    Run r;
    if (!OrderRow(r)) return;
    const u8 *table = Raster.PaletteTables[level & 31];
    u8 *p = Raster.RasterRow + r.first;
    for (i32 n = r.last - r.first + 1; n > 0; --n, ++p) *p = table[*p];
}

void Column8Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureColumn<u8, u8>(y1, y2, u1, v1, u2, v2, [](u8 *p, u8 t) { *p = t; });
}

void Column8KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2) {
    TextureColumn<u8, u8>(y1, y2, u1, v1, u2, v2, [](u8 *p, u8 t) {
        if (t) *p = t;
    });
}
