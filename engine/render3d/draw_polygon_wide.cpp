// The per-polygon routines of two and four bytes per pixel: the texture's
// palette planes and colour become the rasteriser's, the argument of the
// node's type is worked out, and the size's dispatch table names the
// converter. The zone forms walk the depth-queue zones as the polygons come
// nearer; at these sizes a zone with a remap table draws only when its kind is
// the plain one, and one without draws plainly or through its type map.
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/scan_convert.h"

namespace {

constexpr u16 ZONE_KIND_PLAIN = 7;
constexpr u16 ZONE_MAP_KINDS = 8; // a kind names one of the eight map rows

// The flat colour: TEX_FLAT packs the texture's colour (5-6-5 at two bytes
// whatever the surface's format), TEX_FLATL scales it through the colour
// tables at the polygon's intensity.
template <u32 Bytes> u32 FlatColour(const Texture *t, u32 type, u8 shade) {
    if constexpr (Bytes == 2) {
        if (type == TEX_FLAT) return (u32)(t->Red & 0xF8) << 8 | (u32)(t->Green & 0xFC) << 3 | t->Blue >> 3;
        return RgbToPixel16(t->Red, t->Green, t->Blue, shade);
    } else {
        if (type == TEX_FLAT) return (u32)t->Red << 16 | (u32)t->Green << 8 | t->Blue;
        const u8 colour[4] = {t->Blue, t->Green, t->Red, 0};
        return RgbToPixel32(colour, shade);
    }
}

template <u32 Bytes> i32 ArgumentOf(const PolygonNode *node, const Texture *t, u32 type) {
    switch (type) {
    case TEX_FLAT:
    case TEX_FLATL: return (i32)FlatColour<Bytes>(t, type, node->Shade);
    case TEX_FUNC: return (i8)t->Filter[0];
    case TEX_MAP1: return node->Tag;
    case TEX_MAP2: return node->PolygonFlags & PLF_SCREEN_FACING ? 1 : 0;
    case TEX_MAPVT:
    case TEX_MAPWALLT: return 1;
    default: return 0;
    }
}

// The node drawn as a polygon of `type`. Types from TEX_LAST up (a file may
// name any) draw nothing and index nothing.
template <u32 Bytes> void DrawAs(PolygonNode *node, u32 type) {
    const Texture *t = node->Texture;
    if (!t) return;
    const PolygonConverterSet &set = PolygonConverters[Bytes];
    if (node->VertexCount == 2) {
        if (set.Line) set.Line(node, t->Colour);
        return;
    }
    if (type >= TEX_LAST) return;
    if (type == TEX_WIREFRAME) {
        DrawPolygonOutline(node, t->Colour);
        return;
    }
    PolygonConverter convert = set.Types[CONVERTERS_PLAIN][type];
    if (!convert) return;
    LoadRasterTexturePalette(BitmapPalettePointer(t->Palette));
    Raster.Red = t->Red;
    Raster.Green = t->Green;
    Raster.Blue = t->Blue;
    convert(node, ArgumentOf<Bytes>(node, t, type));
}

template <u32 Bytes> void DrawMapped(PolygonNode *node, const u16 *map) {
    const Texture *t = node->Texture;
    if (!t || !map || t->Type >= TEX_LAST) return;
    DrawAs<Bytes>(node, map[t->Type]);
}

// Polygons come far to near, so the zone only moves nearer: a node at or
// inside a zone's distance belongs to a nearer zone, and past zone 0 the
// plain routine draws the rest of the frame. The zone's table is taken only
// once the count is known not to have run out.
template <u32 Bytes, void (*Plain)(PolygonNode *)> void DrawQueued(PolygonNode *node) {
    while (CurrentZone < 0 || (float)RasterZoneDistances[CurrentZone] >= node->MidDepth) {
        if (CurrentZone >= 0) --CurrentZone;
        if (CurrentZone < 0) {
            PolygonRoutine = Plain;
            Plain(node);
            return;
        }
        CurrentRemapTable = RasterZoneTables[CurrentZone];
    }
    if (node->VertexCount == 2) {
        const PolygonConverterSet &set = PolygonConverters[Bytes];
        if (set.Line && node->Texture) set.Line(node, node->Texture->Colour);
        return;
    }
    u16 kind = RasterZoneKinds[CurrentZone];
    // These sizes have no remap tables: a remap zone of the plain kind (the
    // weather's fog) draws the polygon as it is, any other draws nothing.
    if (CurrentRemapTable) {
        if (kind == ZONE_KIND_PLAIN) Plain(node);
        return;
    }
    if (kind == ZONE_KIND_PLAIN) {
        Plain(node);
    } else if (kind < ZONE_MAP_KINDS) {
        DrawMapped<Bytes>(node, RasterZoneMaps[kind]);
    }
}

} // namespace

void DrawPolygon16(PolygonNode *node) {
    if (node->Texture) DrawAs<2>(node, node->Texture->Type);
}

void DrawPolygon32(PolygonNode *node) {
    if (node->Texture) DrawAs<4>(node, node->Texture->Type);
}

void DrawPolygon16Mapped(PolygonNode *node, const u16 *map) {
    DrawMapped<2>(node, map);
}

void DrawPolygon32Mapped(PolygonNode *node, const u16 *map) {
    DrawMapped<4>(node, map);
}

void DrawPolygon16Queued(PolygonNode *node) {
    DrawQueued<2, DrawPolygon16>(node);
}

void DrawPolygon32Queued(PolygonNode *node) {
    DrawQueued<4, DrawPolygon32>(node);
}
