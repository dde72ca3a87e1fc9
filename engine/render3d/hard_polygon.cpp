// The hard-polygon list: each polygon of a device-drawn viewport in the order
// handed over, with the material to draw it as, the depth queue's zones
// choosing that material by distance.
#include "engine/render3d/hard_polygon.h"
#include "engine/core/error.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

namespace {

// Kind 7 draws a zone's polygons as they are; the others name a map row.
constexpr u16 ZONE_KIND_PLAIN = 7;
constexpr u16 ZONE_MAP_KINDS = 8;

u16 OwnType(const PolygonNode *node) {
    return node->Texture ? node->Texture->Type : (u16)TEX_LAST;
}

// A full list ends the program: at most MaxHardPolygons - 1 entries are used.
// The exit reports a failure (code 4), not success.
void Append(PolygonNode *node, u16 material) {
    ++NumHardPolygons;
    if (!HardPolygonNext || NumHardPolygons >= (u32)MaxHardPolygons) {
        Error(ERR_FATAL, 4, "No more hard polygons. Increase MaxHardPolygons\n");
        --NumHardPolygons;
        return;
    }
    *HardPolygonNext++ = HardPolygon{node, material, 0};
}

} // namespace

void AddHardPolygon(PolygonNode *node) {
    if (node) Append(node, OwnType(node));
}

// Polygons come far to near, so the zone only moves nearer; past zone 0 the
// plain append takes the rest of the frame.
void AddHardPolygonQueued(PolygonNode *node) {
    if (!node) return;
    while (CurrentZone < 0 || (float)RasterZoneDistances[CurrentZone] >= node->MidDepth) {
        if (CurrentZone >= 0) --CurrentZone;
        if (CurrentZone < 0) {
            Append(node, OwnType(node));
            PolygonRoutine = HardPath.Add;
            return;
        }
        CurrentRemapTable = RasterZoneTables[CurrentZone];
    }
    const u16 kind = RasterZoneKinds[CurrentZone];
    // The rain's fog is a plain zone with a table: its polygons keep their
    // own type, as the wide fillers draw them, instead of blanking the view.
    if (kind == ZONE_KIND_PLAIN) {
        Append(node, OwnType(node));
        return;
    }
    if (CurrentRemapTable) return;
    const u16 type = OwnType(node);
    const u16 *map = kind < ZONE_MAP_KINDS ? RasterZoneMaps[kind] : nullptr;
    if (map && type < ZONE_MAP_TYPES) Append(node, map[type]);
}

i32 AddHardPolygonMapped(PolygonNode *node, const u16 *map) {
    if (!node || !map) return (i32)NumHardPolygons;
    const u16 type = OwnType(node);
    if (type < ZONE_MAP_TYPES) Append(node, map[type]);
    return (i32)NumHardPolygons;
}

i32 WListHardPolygons(const HardPolygon *entries, u32 count) {
    if (!entries) return 0;
    for (u32 i = 0; i < count; ++i) {
        const PolygonNode *n = entries[i].Node;
        const Texture *t = n ? n->Texture : nullptr;
        Printf("%d) %d points for texture %s\n", i, n ? n->VertexCount : 0, t ? t->Name : "");
    }
    return 0;
}
