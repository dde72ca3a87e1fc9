// TEX_MAP4 horizon bands: a texture drawn column by column from the bottom
// up, each column standing on a row lifted by the horizon's second table and
// climbing the texture by the first table's step per row, so that a distant
// band bends with the horizon towards the port's edges. Above the texture's
// top the column goes on in the texture's colour up to the band's top row.
#include "engine/display2d/draw_state.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/scan_edges.h"
#include "engine/render3d/method_convert.h"
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span_common.h"

using namespace scan;

namespace {

constexpr i32 HORIZON_ENTRIES = (i32)(HORIZON_TABLE_BYTES / 4);

// A palette index as a pixel of each size.
struct Pixels8 {
    using P = u8;
    P operator()(u32 t) const { return (u8)t; }
};
struct Pixels16 {
    using P = u16;
    span16::Planes planes;
    P operator()(u32 t) const { return span16::Shaded(planes, t, 255); }
};
struct Pixels32 {
    using P = u32;
    const u32 *colours;
    P operator()(u32 t) const { return colours[t]; }
};

struct Band {
    const Texture *texture;
    i32 left, right; // columns of vertices 0 and 2, both drawn
    i32 top;         // the columns' top row: vertex 0's
    i32 middle;      // the row the columns stand on before their lift
    i64 offset;      // 16.16 rows added at the left column: -0.2 or -0.3 of the height
    i64 slope;       // its growth over four columns
    i32 lastColumn;  // ClipRight, or the tables' last entry
};

// The band from its vertices, or false when it draws nothing: no horizon
// tables, fewer than four vertices, no texels, under two pixels wide or
// reversed.
bool LoadBand(const PolygonNode *node, i32 middle, i32 height, Band &b) {
    const ScreenVertex *v = node->Vertices;
    if (!RasterHorizon1 || !RasterHorizon2 || node->VertexCount < 4 || !v || !UseTexels(node->Texture))
        return false;
    LoadRasterClip();
    b.texture = node->Texture;
    b.left = Truncate16(v[0].X);
    b.right = Truncate16(v[2].X);
    b.top = Truncate16(v[0].Y);
    const i32 width = b.right - b.left + 1;
    if (width < 2) return false;
    b.middle = middle;
    b.offset = height > 0 ? -(i64)height * 13107 : -(i64)height * 19660;
    b.slope = ((i64)height << 16) / (width / 2);
    b.lastColumn = Raster.ClipRight < Raster.PortLeft + HORIZON_ENTRIES - 1 ? Raster.ClipRight
                                                                           : Raster.PortLeft + HORIZON_ENTRIES - 1;
    return true;
}

// Columns x .. x + n - 1 of one group, sharing the horizon entry of their
// first column inside the port: the first table's texel step per row (16.16)
// and the second's lift (its low 16 bits). Texel column k of the group is
// texelColumn[k]. The position starts on the texture's last row at the
// unclipped base row, and with twoRows moves once every two rows; rows below
// the clip box are passed over as if drawn, so a cut column keeps its texels
// in place. Once the position leaves the texture the column's remaining rows
// take the texture's colour.
template <class Px>
void DrawGroup(const Px &px, const Band &b, i32 x, i32 n, i64 offset, const u32 *texelColumn, bool twoRows) {
    using P = typename Px::P;
    const i32 k0 = x < Raster.PortLeft ? Raster.PortLeft - x : 0;
    const i32 k1 = x + n - 1 > b.lastColumn ? b.lastColumn - x : n - 1;
    if (k0 > k1) return;
    const i32 entry = x + k0 - Raster.PortLeft;
    const i64 step = (i32)RasterHorizon1[entry];
    const i64 lift = (u16)RasterHorizon2[entry];
    i64 bottom = (offset >> 16) - lift + b.middle;
    const i64 top = b.top > Raster.PortTop ? b.top : Raster.PortTop;
    const i64 end = (i64)b.texture->Height << 16;
    i64 position = end - 65536;
    u32 odd = 0;
    if (bottom > Raster.ClipBottom) {
        const i64 cut = bottom - Raster.ClipBottom;
        position -= (twoRows ? cut >> 1 : cut) * step;
        odd = twoRows ? (u32)(cut & 1) : 0;
        bottom = Raster.ClipBottom;
    }
    if (bottom < top) return;
    const P fill = px(b.texture->Colour & 255);
    const u32 shift = Raster.RowShift;
    u8 *row = DrawBuffer + (size_t)bottom * Raster.LineBytes + (size_t)x * sizeof(P);
    for (i64 y = bottom; y >= top; --y, row -= Raster.LineBytes) {
        if (position < 0 || position >= end) {
            for (; y >= top; --y, row -= Raster.LineBytes)
                for (i32 k = k0; k <= k1; ++k) span::Store<P>(row + (size_t)k * sizeof(P), fill);
            return;
        }
        const u8 *texels = Raster.Texels + ((size_t)(position >> 16) << shift);
        for (i32 k = k0; k <= k1; ++k) span::Store<P>(row + (size_t)k * sizeof(P), px(texels[texelColumn[k]]));
        if (!twoRows || odd) position -= step;
        odd ^= twoRows ? 1u : 0u;
    }
}

// Groups by the detail bits: 0 aligned groups of four columns (single
// columns up to the first column that is a multiple of 4 and after the last
// whole group), 1 pairs, 2 and 3 single columns. The offset grows by a
// quarter of the slope per column.
template <class Px> void BandColumns(const Px &px, const PolygonNode *node) {
    const ScreenVertex *v = node->Vertices;
    if (node->VertexCount < 4 || !v) return;
    Band b;
    if (!LoadBand(node, Truncate16((v[3].Y + v[2].Y) * 0.5f), Truncate16(v[3].Y - v[2].Y), b)) return;
    const u32 mode = RasterHorizonMode;
    const u32 mask = b.texture->Width - 1u;
    if (mode == 0 && b.texture->Width < 4) return;
    const u32 origin = node->ExtraA;
    i64 offset = b.offset;
    auto group = [&](i32 x, i32 n) {
        u32 columns[4];
        for (i32 k = 0; k < n; ++k) columns[k] = (origin + (u32)(x + k - b.left)) & mask;
        DrawGroup(px, b, x, n, offset, columns, false);
        offset += n == 4 ? b.slope : n == 2 ? b.slope >> 1 : b.slope >> 2;
    };
    i32 x = b.left;
    if (mode == 0) {
        for (; x <= b.right && x <= b.lastColumn && (x & 3) != 0; ++x) group(x, 1);
        for (; x + 3 <= b.right && x <= b.lastColumn; x += 4) group(x, 4);
    } else if (mode == 1) {
        for (; x + 1 <= b.right && x <= b.lastColumn; x += 2) group(x, 2);
    }
    for (; x <= b.right && x <= b.lastColumn; ++x) group(x, 1);
}

// The loop of flag 0x400: width / 4 groups of four columns from the left
// column, texel columns from ExtraA rounded down to a multiple of 4, each
// texture row drawn on two screen rows.
template <class Px> void FourColumns(const Px &px, const PolygonNode *node) {
    const ScreenVertex *v = node->Vertices;
    if (node->VertexCount < 4 || !v) return;
    const i32 y2 = Truncate16(v[2].Y), y3 = Truncate16(v[3].Y);
    Band b;
    if (!LoadBand(node, (y3 + y2) / 2, y3 - y2, b)) return;
    const u32 textureWidth = b.texture->Width;
    if (textureWidth < 4) return;
    const i32 groups = (b.right - b.left + 1) / 4;
    u32 texel = (node->ExtraA & ~3u) % textureWidth;
    i64 offset = b.offset;
    for (i32 k = 0; k < groups; ++k, offset += b.slope, texel = (texel + 4) % textureWidth) {
        const i32 x = b.left + 4 * k;
        if (x > b.lastColumn) break;
        u32 columns[4];
        for (u32 j = 0; j < 4; ++j) columns[j] = (texel + j) % textureWidth;
        DrawGroup(px, b, x, 4, offset, columns, true);
    }
}

} // namespace

void DrawBandColumns8(PolygonNode *node) {
    FourColumns(Pixels8{}, node);
}
void DrawBandColumns16(PolygonNode *node) {
    FourColumns(Pixels16{Raster.TexturePalette}, node);
}
void DrawBandColumns32(PolygonNode *node) {
    FourColumns(Pixels32{Raster.TextureColours32}, node);
}

void DrawBandPolygon(PolygonNode *node, i32) {
    if (RasterViewFlag10)
        DrawBandColumns8(node);
    else
        BandColumns(Pixels8{}, node);
}
void DrawBandPolygon16(PolygonNode *node, i32) {
    if (RasterViewFlag10)
        DrawBandColumns16(node);
    else
        BandColumns(Pixels16{Raster.TexturePalette}, node);
}
void DrawBandPolygon32(PolygonNode *node, i32) {
    if (RasterViewFlag10)
        DrawBandColumns32(node);
    else
        BandColumns(Pixels32{Raster.TextureColours32}, node);
}
