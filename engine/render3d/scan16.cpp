// Row converters for two bytes per pixel. DrawPolygon16 has made the
// texture's palette planes (5-, 6- and 5-bit components) and its colour the
// rasteriser's; a texture of screen-format 16-bit texels takes the fillers
// that copy or scale its pixels, where there are such.
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"

using namespace scan;

void ScanFlatPolygon16(PolygonNode *node, i32 colour) {
    Flat<u16>(node, (u32)colour);
}

void ScanGouraudPolygon16(PolygonNode *node, i32) {
    Gouraud(node, span::Gouraud16{});
}

void ScanGouraud2Polygon16(PolygonNode *node, i32) {
    Gouraud(node, span::Gouraud16{});
}

void ScanShinyPolygon16(PolygonNode *node, i32) {
    Shiny(node, Span16Shiny);
}

void ScanPolygon16(PolygonNode *node, i32 cell) {
    if (cell != 0) return;
    if (WideTexels(node))
        Textured(node, span::Texture16Wide{});
    else
        Textured(node, span::Texture16{});
}

void ScanFloorPolygon16(PolygonNode *node, i32) {
    if (WideTexels(node))
        Floor(node, span::Texture16Wide{});
    else
        Floor(node, span::Texture16{});
}

void ScanKeyedPolygon16(PolygonNode *node, i32 sprite) {
    if (sprite == 0) Textured(node, Span16KeyedTexture);
}

void ScanLitTexturePolygon16(PolygonNode *node, i32) {
    Lit(node, Span16LitTexture);
}

void ScanShadedTexturePolygon16(PolygonNode *node, i32) {
    Shaded(node, WideTexels(node) ? Span16ShadedTexture16 : Span16ShadedTexture);
}

void ScanPerspectivePolygon16(PolygonNode *node, i32) {
    Perspective(node, WideTexels(node) ? Span16Perspective16 : Span16Perspective);
}

void ScanPerspectivePolygonFloat(PolygonNode *node, i32) {
    PerspectiveFloat(node, Span16PerspectiveFloat);
}
