// The method converters that walk edges: the filter and the procedural ramp
// over row edges, translucent textures over textured row edges, and the
// column-filled polygons and walls over column edges, at each pixel size.
#include "engine/display2d/palette.h"
#include "engine/render3d/scan_columns.h"
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"
#include "engine/render3d/method_convert.h"

using namespace scan;

namespace {

constexpr u16 TEXTURE_BLEND = 0x0010; // TEX_MAPFILTER: blend, not light

// The texture's signed filter level, -128..127.
i32 FilterLevel(const PolygonNode *node) {
    return (i8)node->Texture->Filter[0];
}

bool Screen(const PolygonNode *node) {
    return node->PolygonFlags & PLF_SCREEN_FACING;
}

} // namespace

// ---- TEX_FILTER ----

// Level + 15 picks one of the palette's 32 tables (0 darkest).
void ScanFilterPolygon(PolygonNode *node, i32) {
    if (!node->Texture) return;
    LoadRasterPaletteTables(CurrentPalette);
    i32 level = FilterLevel(node) + 15;
    Flat(node, Span8Filter, (u32)(level < 0 ? 0 : level > 31 ? 31 : level));
}

void ScanFilterPolygon16(PolygonNode *node, i32) {
    if (node->Texture) Flat(node, Span16Filter, 0);
}

void ScanFilterPolygon32(PolygonNode *node, i32) {
    if (!node->Texture) return;
    i32 level = FilterLevel(node);
    Flat(node, Span32Filter, (u32)(level < -15 ? -15 : level > 16 ? 16 : level));
}

// ---- TEX_FUNC ----

void ScanFuncPolygon(PolygonNode *node, i32) {
    Gouraud(node, Span8Func);
}

// ---- TEX_MAPFILTER ----

void ScanMapFilterPolygon(PolygonNode *node, i32) {
    const Texture *t = node->Texture;
    if (!t) return;
    if (Screen(node)) {
        DrawMapFilterSprite(node);
        return;
    }
    LoadRasterPaletteTables(CurrentPalette);
    Textured(node, t->Flags & TEXTURE_BLEND ? Span8MapBlend : Span8MapFilter);
}

void ScanMapFilterPolygon16(PolygonNode *node, i32) {
    const Texture *t = node->Texture;
    if (!t) return;
    if (Screen(node)) {
        DrawMapFilterSprite16(node);
        return;
    }
    const bool blend = t->Flags & TEXTURE_BLEND;
    if (WideTexels(node))
        Textured(node, blend ? Span16Blend16 : Span16Blend16Texels);
    else
        Textured(node, blend ? Span16Blend : Span16Light);
}

void ScanMapFilterPolygon32(PolygonNode *node, i32) {
    const Texture *t = node->Texture;
    if (!t) return;
    if (Screen(node)) {
        DrawMapFilterSprite32(node);
        return;
    }
    Textured(node, t->Flags & TEXTURE_BLEND ? Span32Blend : Span32Light);
}

// ---- TEX_MAPV, TEX_MAPVT ----

void ScanColumnPolygon(PolygonNode *node, i32 keyed) {
    Columns<1>(node, keyed ? Column8KeyedTexture : Column8Texture);
}

void ScanColumnPolygon16(PolygonNode *node, i32 keyed) {
    Columns<2>(node, keyed ? Column16KeyedTexture : WideTexels(node) ? Column16Texture16 : Column16Texture);
}

void ScanColumnPolygon32(PolygonNode *node, i32 keyed) {
    Columns<4>(node, keyed ? Column32KeyedTexture : Column32Texture);
}

// In a zone only the plain columns have a zone filler; keyed ones draw as
// they are.
void ScanColumnPolygonQueued(PolygonNode *node, i32 keyed) {
    Columns<1>(node, keyed ? Column8KeyedTexture : Column8TextureQueued);
}

// ---- TEX_MAPWALL, TEX_MAPWALLT ----

void ScanWallPolygon(PolygonNode *node, i32 transparent) {
    Wall<1>(node, transparent ? Column8KeyedTexture : Column8Texture);
}

void ScanWallPolygon16(PolygonNode *node, i32 transparent) {
    Wall<2>(node, transparent ? Column16KeyedTexture : WideTexels(node) ? Column16Texture16 : Column16Texture);
}

void ScanWallPolygon32(PolygonNode *node, i32 transparent) {
    Wall<4>(node, transparent ? Column32KeyedTexture : Column32Texture);
}
