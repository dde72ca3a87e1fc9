// The one-byte per-polygon routines: each node goes to the converter of its
// texture type, with the argument that type needs; through the depth-queue
// zones a node is remapped, redirected to another type, outlined or dropped.
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/world3d/texture.h"

namespace {

constexpr u16 ZONE_PLAIN = 7;   // a zone without a table drawing its polygons as they are
constexpr u16 ZONE_OUTLINE = 0; // a zone with a table drawing outlines

u32 Remapped(u32 colour) {
    return CurrentRemapTable ? CurrentRemapTable[colour & 0xFF] : colour;
}

// The argument of each type's converter (raster_dispatch.h). In the queued
// table the flat colours pass through the zone's remap table.
i32 ArgumentFor(const PolygonNode *node, const Texture *t, u16 type, u16 table) {
    switch (type) {
    case TEX_FLAT:
        return (i32)(table == CONVERTERS_QUEUED ? Remapped(t->Colour) : t->Colour);
    case TEX_FLATL: {
        u32 colour = IndexToPixel(t->Colour, node->Shade);
        return (i32)(table == CONVERTERS_QUEUED ? Remapped(colour) : colour);
    }
    case TEX_FUNC:
        return (i8)t->Filter[0];
    case TEX_MAP1:
        return node->Tag;
    case TEX_MAP2:
        return node->PolygonFlags & PLF_SCREEN_FACING ? 1 : 0;
    case TEX_MAPVT:
    case TEX_MAPWALLT:
        return 1;
    default:
        return 0;
    }
}

void DrawAsType(PolygonNode *node, u16 type, u16 table) {
    const Texture *t = node->Texture;
    if (!t || type >= TEX_TYPES) return;
    if (type == TEX_WIREFRAME) {
        DrawPolygonOutline(node, table == CONVERTERS_QUEUED ? Remapped(t->Colour) : t->Colour);
        return;
    }
    if (PolygonConverter convert = PolygonConverters[1].Types[table][type])
        convert(node, ArgumentFor(node, t, type, table));
}

void DrawLine(PolygonNode *node) {
    if (node->Texture && PolygonConverters[1].Line)
        PolygonConverters[1].Line(node, node->Texture->Colour);
}

} // namespace

void DrawPolygon8(PolygonNode *node) {
    if (!node->Texture) return;
    if (node->VertexCount == 2) {
        DrawLine(node);
        return;
    }
    DrawAsType(node, node->Texture->Type, CONVERTERS_PLAIN);
}

void DrawPolygon8Mapped(PolygonNode *node, const u16 *map) {
    const Texture *t = node->Texture;
    if (!t || t->Type >= TEX_TYPES) return;
    if (node->VertexCount == 2) {
        DrawLine(node);
        return;
    }
    DrawAsType(node, map[t->Type], CONVERTERS_PLAIN);
}

void DrawPolygon8Remapped(PolygonNode *node) {
    if (node->Texture) DrawAsType(node, node->Texture->Type, CONVERTERS_QUEUED);
}

void DrawPolygonOutlineRemapped(PolygonNode *node) {
    if (node->Texture)
        DrawPolygonOutline(node, Remapped(IndexToPixel(node->Texture->Colour, node->Shade)));
}

// Nodes come far to near, so the zone only ever moves nearer; a zone takes the
// depths strictly beyond its distance. Past the nearest zone the rest of the
// frame is drawn plain.
void DrawPolygon8Queued(PolygonNode *node) {
    while (CurrentZone >= 0 && (float)RasterZoneDistances[CurrentZone] >= node->MidDepth) {
        if (--CurrentZone < 0) {
            PolygonRoutine = DrawPolygon8;
            DrawPolygon8(node);
            return;
        }
        CurrentRemapTable = RasterZoneTables[CurrentZone];
    }
    if (CurrentZone < 0) {
        DrawPolygon8(node);
        return;
    }
    if (node->VertexCount == 2) {
        DrawLine(node);
        return;
    }
    const u16 kind = RasterZoneKinds[CurrentZone];
    if (!RasterZoneTables[CurrentZone]) {
        // The zone draws through the map its kind names; a kind with no map
        // draws nothing.
        if (kind == ZONE_PLAIN)
            DrawPolygon8(node);
        else if (kind < DEPTH_ZONES && RasterZoneMaps[kind])
            DrawPolygon8Mapped(node, RasterZoneMaps[kind]);
    } else if (kind == ZONE_OUTLINE) {
        DrawPolygonOutlineRemapped(node);
    } else if (kind == 1 || kind == 2 || kind == ZONE_PLAIN) {
        // Weather fog is a remap zone of the plain kind: its polygons keep
        // their own type and darken through the table instead of vanishing.
        DrawPolygon8Remapped(node);
    }
}
