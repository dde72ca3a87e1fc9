// The converter kinds over the edge walker, each given the filler it hands its
// rows to: the converters of every pixel size are these with their size's
// fillers (scan8.cpp, scan16.cpp, scan32.cpp).
#pragma once
#include "engine/render3d/scan_edges.h"
#include "engine/render3d/span_common.h"
#include "engine/render3d/span_rows.h"

namespace scan {

// The texture's texels are screen-format 16-bit pixels.
inline bool WideTexels(const PolygonNode *node) {
    return node->Texture && node->Texture->Bits == 16;
}

inline void Flat(const PolygonNode *node, SpanColourRoutine fill, u32 colour) {
    FlatRows rows;
    rows.fill = fill;
    rows.colour = colour;
    Walk(node, rows);
}

// The flat filler of pixel type P, inlined into the walk.
template <class P> struct FlatFill {
    void operator()(u32 colour) const { span::FlatRow<P>(colour); }
};

template <class P> inline void Flat(const PolygonNode *node, u32 colour) {
    FlatRowsOf<FlatFill<P>> rows;
    rows.colour = colour;
    Walk(node, rows);
}

// Fill: a routine pointer, or a filler record (span_rows.h) whose call the
// walk inlines; the same for the texture kinds below.
template <class Fill> inline void Gouraud(const PolygonNode *node, Fill fill) {
    GouraudRowsOf<Fill> rows;
    rows.fill = fill;
    rows.v = node->Vertices;
    rows.shade = node->Shade;
    Walk(node, rows);
}

// The shine table from 128 plus the texture's signed shine offset, read at
// the texture's shine strength.
inline void Shiny(const PolygonNode *node, SpanShineRoutine fill) {
    const Texture *t = node->Texture;
    if (!t) return;
    Raster.ShineTable = ShinyTable;
    Raster.ShineBase = 128 + (i8)t->Filter[2];
    Raster.ShineStrength = t->Filter[0];
    ShineRows rows;
    rows.fill = fill;
    rows.v = node->Vertices;
    rows.shade = node->Shade;
    Walk(node, rows);
}

template <class Fill> inline void Textured(const PolygonNode *node, Fill fill) {
    TextureRowsOf<Fill> rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    Walk(node, rows);
}

inline void Lit(const PolygonNode *node, SpanTextureRoutine fill) {
    Raster.Intensity = node->Shade;
    Textured(node, fill);
}

inline void Shaded(const PolygonNode *node, SpanShadedRoutine fill) {
    ShadedRows rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    rows.shade = node->Shade;
    Walk(node, rows);
}

template <class Fill> inline void Floor(const PolygonNode *node, Fill fill) {
    FloorRowsOf<Fill> rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    rows.uLimit = SideLimit(rows.src.width, 65536);
    rows.vLimit = SideLimit(rows.src.height, 65536);
    Walk(node, rows);
}

// The integer form stops 1/512 of a texel short of the far side, the float
// form one step of 16.16 short.
inline void Perspective(const PolygonNode *node, SpanPerspectiveRoutine fill) {
    PerspectiveRows rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    rows.uLimit = SideLimit(rows.src.width, 128);
    rows.vLimit = SideLimit(rows.src.height, 128);
    Walk(node, rows);
}

inline void PerspectiveFloat(const PolygonNode *node, SpanPerspectiveFloatRoutine fill) {
    PerspectiveFloatRows rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    rows.uLimit = SideLimit(rows.src.width, 1);
    rows.vLimit = SideLimit(rows.src.height, 1);
    Walk(node, rows);
}

} // namespace scan
