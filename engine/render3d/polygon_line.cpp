// Nodes of two vertices: a line in the texture's colour through the 2D
// layer's port line, or with node flag 0x20 a thick textured line whose
// width runs from ExtraA at the first vertex to ExtraB at the second.
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/scan_edges.h"
#include "engine/render3d/method_convert.h"
#include "engine/render3d/span16_pixels.h"
#include "engine/render3d/span_common.h"

using namespace scan;

namespace {

constexpr u16 TEXTURED_LINE = 0x0020;

// 8.8 fixed point: position across the line, thickness and texture row are
// stepped along the major axis, the texture column across each strip. Values
// at step k are worked out from the first end, so that steps cut by the clip
// box cost nothing.
template <class P, class Px>
void TexturedLine(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width, i32 height,
                  const Px &px) {
    if (!pixels || width <= 0 || height <= 0 || !DrawBuffer) return;
    LoadRasterClip();
    const i64 dx = (i64)x1 - x0, dy = (i64)y1 - y0;
    if (dx == 0 && dy == 0) return;
    const bool wide = (dy < 0 ? -dy : dy) < (dx < 0 ? -dx : dx);
    // Wide lines run from their left end; tall ones from their top end, with
    // the texture rows reversed when that is the second end, so that row 0
    // always lies at (x0, y0).
    bool reversed = false;
    if (wide ? x1 < x0 : y1 < y0) {
        std::swap(x0, x1), std::swap(y0, y1), std::swap(w0, w1);
        reversed = !wide;
    }
    const i64 steps = wide ? (i64)x1 - x0 : (i64)y1 - y0;
    const i64 major0 = wide ? x0 : y0;
    const i64 across0 = (i64)(wide ? y0 : x0) << 8;
    const i64 acrossStep = (((i64)(wide ? y1 - y0 : x1 - x0)) << 8) / steps;
    const i64 thick0 = (i64)w0 << 8, thickStep = (((i64)w1 - w0) << 8) / steps;
    const i64 rowStep = ((i64)height << 8) / steps;
    // The major axis's clip and the strip's.
    const i64 low = wide ? Raster.PortLeft : Raster.PortTop, high = wide ? Raster.ClipRight : Raster.ClipBottom;
    const i64 stripLow = wide ? Raster.PortTop : Raster.PortLeft;
    const i64 stripHigh = wide ? Raster.ClipBottom : Raster.ClipRight;
    const size_t alongBytes = wide ? sizeof(P) : Raster.LineBytes;
    const size_t acrossBytes = wide ? Raster.LineBytes : sizeof(P);
    i64 k = low - major0 > 0 ? low - major0 : 0;
    const i64 kEnd = high - major0 < steps ? high - major0 : steps;
    for (; k <= kEnd; ++k) {
        const i64 thickness = (thick0 + k * thickStep) >> 8;
        if (thickness <= 0) continue;
        i64 row = (reversed ? steps - k : k) * rowStep >> 8;
        if (row > height - 1) row = height - 1;
        const u8 *texels = pixels + (size_t)row * (size_t)width;
        const i64 start = ((across0 + k * acrossStep) >> 8) - thickness / 2;
        const i64 columnStep = ((i64)width << 8) / thickness;
        i64 j = stripLow - start > 0 ? stripLow - start : 0;
        const i64 jEnd = stripHigh - start < thickness - 1 ? stripHigh - start : thickness - 1;
        u8 *base = DrawBuffer + (size_t)(major0 + k) * alongBytes;
        for (; j <= jEnd; ++j) {
            i64 column = j * columnStep >> 8;
            if (column > width - 1) column = width - 1;
            const u8 t = texels[column];
            if (t) span::Store<P>(base + (size_t)(start + j) * acrossBytes, px(t));
        }
    }
}

struct Pixels8 {
    u8 operator()(u8 t) const { return t; }
};
// Texels become colours as the tiled rectangles' do.
struct Pixels16 {
    span16::Planes planes;
    u16 operator()(u8 t) const { return span16::Shaded(planes, t, 255); }
};
struct Pixels32 {
    const u32 *colours;
    u32 operator()(u8 t) const { return colours[t]; }
};

// End points truncated; the port line takes them relative to the port (and
// its drawing offset), so the line lands on the columns and rows the vertices
// name, as polygons do.
template <u32 Bytes> void Line(PolygonNode *node, u32 colour, LineRoutine portLine,
                               void (*textured)(i32, i32, i32, i32, i32, i32, const u8 *, i32, i32)) {
    const ScreenVertex *v = node->Vertices;
    const Texture *t = node->Texture;
    if (node->VertexCount < 2 || !v || !t) return;
    const i32 x0 = Truncate16(v[0].X), y0 = Truncate16(v[0].Y), x1 = Truncate16(v[1].X), y1 = Truncate16(v[1].Y);
    if (node->PolygonFlags & TEXTURED_LINE) {
        if (!HasTexels(t)) return;
        if (Bytes != 1) LoadRasterTexturePalette(BitmapPalettePointer(t->Palette));
        textured(x0, y0, node->ExtraA, x1, y1, node->ExtraB, t->PixelsCopy, 1 << t->WidthShift, t->Height);
        return;
    }
    const i32 ox = PortLeft + PortOffsetX, oy = PortTop + PortOffsetY;
    portLine(x0 - ox, y0 - oy, x1 - ox, y1 - oy, colour);
}

} // namespace

void DrawTexturedLine8(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width, i32 height) {
    TexturedLine<u8>(x0, y0, w0, x1, y1, w1, pixels, width, height, Pixels8{});
}

void DrawTexturedLine16(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width,
                        i32 height) {
    TexturedLine<u16>(x0, y0, w0, x1, y1, w1, pixels, width, height, Pixels16{Raster.TexturePalette});
}

void DrawTexturedLine32(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width,
                        i32 height) {
    TexturedLine<u32>(x0, y0, w0, x1, y1, w1, pixels, width, height, Pixels32{Raster.TextureColours32});
}

void DrawPolygonLine(PolygonNode *node, i32 colour) {
    Line<1>(node, (u32)colour, PortLine8, DrawTexturedLine8);
}
void DrawPolygonLine16(PolygonNode *node, i32 colour) {
    Line<2>(node, (u32)colour, PortLine16, DrawTexturedLine16);
}
void DrawPolygonLine32(PolygonNode *node, i32 colour) {
    Line<4>(node, (u32)colour, PortLine32, DrawTexturedLine32);
}
