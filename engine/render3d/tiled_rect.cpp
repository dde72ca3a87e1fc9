// TEX_MAP3 backdrops: a texture repeated unscaled over a screen rectangle,
// row by row from its top, after the port rows above the rectangle have been
// filled with the texture's colour.
#include <cstring>
#include "engine/display2d/draw_state.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/scan_edges.h"
#include "engine/render3d/method_convert.h"
#include "engine/render3d/span16_pixels.h"

using namespace scan;

namespace {

template <class P> void FillRow(u8 *row, i32 first, i32 count, P colour) {
    u8 *p = row + (size_t)first * sizeof(P);
    if constexpr (sizeof(P) == 1) {
        memset(p, colour, (size_t)count);
    } else {
        for (i32 i = 0; i < count; ++i) memcpy(p + (size_t)i * sizeof(P), &colour, sizeof(P));
    }
}

// The rectangle's corners are vertices 0 and 2, whose columns and rows are
// both drawn. Rows run from the rectangle's top, so the texture stays in
// place however much of it the port shows, and the texel offsets are taken
// modulo the texture's size.
template <class P> void TiledRect(PolygonNode *node, SpanTileRoutine copy, P colour) {
    const ScreenVertex *v = node->Vertices;
    const Texture *t = node->Texture;
    if (node->VertexCount < 3 || !v || !UseTexels(t)) return;
    LoadRasterClip();
    const i32 x0 = Truncate16(v[0].X), y0 = Truncate16(v[0].Y);
    const i32 x2 = Truncate16(v[2].X), y2 = Truncate16(v[2].Y);
    const i32 column = node->ExtraA % t->Width, firstRow = node->ExtraB % t->Height;

    // The fill above starts at the port's left edge whatever the rectangle's
    // own left, and is as wide as the rectangle less one column.
    const i32 fillWidth = x2 - x0;
    if (fillWidth > 0) {
        const i32 first = Raster.PortLeft;
        const i32 count = fillWidth < Raster.ClipRight - first + 1 ? fillWidth : Raster.ClipRight - first + 1;
        const i32 last = y0 - 1 < Raster.ClipBottom ? y0 - 1 : Raster.ClipBottom;
        for (i32 y = Raster.PortTop; count > 0 && y <= last; ++y)
            FillRow<P>(DrawBuffer + (size_t)y * Raster.LineBytes, first, count, colour);
    }

    const i32 last = y2 < Raster.ClipBottom ? y2 : Raster.ClipBottom;
    const i32 count = x2 - x0 + 1;
    for (i32 y = y0 > Raster.PortTop ? y0 : Raster.PortTop; y <= last; ++y) {
        Raster.RasterRow = DrawBuffer + (size_t)y * Raster.LineBytes;
        copy(x0, count, (i32)((firstRow + (i64)(y - y0)) % t->Height), column);
    }
}

} // namespace

void DrawTiledRect(PolygonNode *node, i32) {
    if (node->Texture) TiledRect<u8>(node, Span8TileCopy, (u8)node->Texture->Colour);
}

// The fill colour passes through the zone's table as the texels do.
void DrawTiledRectQueued(PolygonNode *node, i32) {
    if (node->Texture && CurrentRemapTable)
        TiledRect<u8>(node, Span8TileCopyQueued, CurrentRemapTable[node->Texture->Colour & 255]);
}

// At two and four bytes the fill colour is the texture colour index turned
// into a pixel as the texels are.
void DrawTiledRect16(PolygonNode *node, i32) {
    if (node->Texture)
        TiledRect<u16>(node, Span16TileCopy,
                       span16::Shaded(Raster.TexturePalette, node->Texture->Colour & 255, 255));
}

void DrawTiledRect32(PolygonNode *node, i32) {
    if (node->Texture) TiledRect<u32>(node, Span32TileCopy, Raster.TextureColours32[node->Texture->Colour & 255]);
}
