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
    if (LoadShading(node)) Gouraud(node, Span8GouraudShades);
}

void ScanGouraud2Polygon(PolygonNode *node, i32) {
    if (LoadShading(node)) Gouraud(node, Span8GouraudShades);
}

void ScanPolygon(PolygonNode *node, i32 cell) {
    if (cell == 0) Textured(node, TexelWidthFiller(node));
}

void ScanFloorPolygon(PolygonNode *node, i32) {
    Floor(node, TexelWidthFiller(node));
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
