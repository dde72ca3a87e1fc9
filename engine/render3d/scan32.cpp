// Row converters for four bytes per pixel. DrawPolygon32 has made the
// texture's palette planes (8-bit components) and its colour the
// rasteriser's; every texture is read as 8-bit palette indices.
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"

using namespace scan;

void ScanFlatPolygon32(PolygonNode *node, i32 colour) {
    Flat<u32>(node, (u32)colour);
}

void ScanGouraudPolygon32(PolygonNode *node, i32) {
    Gouraud(node, span::Gouraud32{});
}

void ScanGouraud2Polygon32(PolygonNode *node, i32) {
    Gouraud(node, span::Gouraud32{});
}

void ScanShinyPolygon32(PolygonNode *node, i32) {
    Shiny(node, Span32Shiny);
}

void ScanPolygon32(PolygonNode *node, i32 cell) {
    if (cell == 0) Textured(node, span::Texture32{});
}

void ScanFloorPolygon32(PolygonNode *node, i32) {
    Floor(node, span::Texture32{});
}

void ScanKeyedPolygon32(PolygonNode *node, i32 sprite) {
    if (sprite == 0) Textured(node, Span32KeyedTexture);
}

void ScanLitTexturePolygon32(PolygonNode *node, i32) {
    Lit(node, Span32LitTexture);
}

void ScanShadedTexturePolygon32(PolygonNode *node, i32) {
    Shaded(node, Span32ShadedTexture);
}

void ScanPerspectivePolygon32(PolygonNode *node, i32) {
    Perspective(node, Span32Perspective);
}
