// Row converters for one byte per pixel, with their depth-queue zone forms.
// Shading picks one of the current palette's remap tables, loaded into the
// rasteriser state per polygon; the texel width of a plain texture (flag bits
// 0-1) picks a filler that samples once per 1, 2, 4 or 8 pixels.
#include "engine/display2d/palette.h"
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"

using namespace scan;

namespace {

const SpanTextureRoutine TEXEL_WIDTH_FILLERS[4] = {Span8Texture, Span8Texture2, Span8Texture4, Span8Texture8};

SpanTextureRoutine TexelWidthFiller(const PolygonNode *node) {
    return TEXEL_WIDTH_FILLERS[node->PolygonFlags & 3];
}
// In a zone only single texels go through the remap table.
SpanTextureRoutine QueuedTexelWidthFiller(const PolygonNode *node) {
    return node->PolygonFlags & 3 ? TexelWidthFiller(node) : Span8TextureQueued;
}

// The plain texture kind K (Textured or Floor) with the filler of the node's
// texel width inlined into its walk.
template <class K> void ByTexelWidth(const PolygonNode *node, K kind) {
    switch (node->PolygonFlags & 3) {
    case 0: kind(span::Texture8{}); break;
    case 1: kind(span::CoarseTexture8<2>{}); break;
    case 2: kind(span::CoarseTexture8<4>{}); break;
    default: kind(span::CoarseTexture8<8>{}); break;
    }
}

// The 8-bit Gouraud fillers shade the texture's colour index.
bool LoadShading(const PolygonNode *node) {
    if (!node->Texture) return false;
    Raster.Colour = node->Texture->Colour;
    LoadRasterPaletteTables(CurrentPalette);
    LoadRasterShades8();
    return true;
}

} // namespace

void ScanFlatPolygon(PolygonNode *node, i32 colour) {
    Flat<u8>(node, (u32)colour);
}

void ScanGouraudPolygon(PolygonNode *node, i32) {
    if (LoadShading(node)) Gouraud(node, span::Gouraud8{});
}

void ScanGouraud2Polygon(PolygonNode *node, i32) {
    if (LoadShading(node)) Gouraud(node, span::Gouraud8{});
}

void ScanPolygon(PolygonNode *node, i32 cell) {
    if (cell == 0) ByTexelWidth(node, [node](auto fill) { Textured(node, fill); });
}

void ScanFloorPolygon(PolygonNode *node, i32) {
    ByTexelWidth(node, [node](auto fill) { Floor(node, fill); });
}

void ScanKeyedPolygon(PolygonNode *node, i32 sprite) {
    if (sprite == 0) Textured(node, Span8KeyedTexture);
}

void ScanLitTexturePolygon(PolygonNode *node, i32) {
    LoadRasterPaletteTables(CurrentPalette);
    Lit(node, Span8LitTexture);
}

void ScanShadedTexturePolygon(PolygonNode *node, i32) {
    LoadRasterPaletteTables(CurrentPalette);
    Shaded(node, Span8ShadedTexture);
}

void ScanPerspectivePolygon(PolygonNode *node, i32) {
    Perspective(node, Span8Perspective);
}

void ScanGouraudPolygonQueued(PolygonNode *node, i32) {
    if (LoadShading(node)) Gouraud(node, Span8GouraudQueued);
}

void ScanPolygonQueued(PolygonNode *node, i32 cell) {
    if (cell == 0) Textured(node, QueuedTexelWidthFiller(node));
}

void ScanFloorPolygonQueued(PolygonNode *node, i32) {
    Floor(node, QueuedTexelWidthFiller(node));
}

void ScanKeyedPolygonQueued(PolygonNode *node, i32 sprite) {
    if (sprite == 0) Textured(node, Span8KeyedTextureQueued);
}

void ScanShadedTexturePolygonQueued(PolygonNode *node, i32) {
    LoadRasterPaletteTables(CurrentPalette);
    Shaded(node, Span8ShadedTextureQueued);
}
