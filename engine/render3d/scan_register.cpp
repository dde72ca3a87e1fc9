// The row converters' places in the dispatch tables. At one byte the zone
// table holds the zone forms where there are such and the plain converters
// elsewhere; at two and four bytes a zone with a remap table draws nothing,
// so their zone tables stay empty.
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/scan_convert.h"

namespace {

struct Entry {
    u16 type;
    PolygonConverter plain8, queued8, plain16, plain32;
};

const Entry ENTRIES[] = {
    {TEX_FLAT, ScanFlatPolygon, ScanFlatPolygon, ScanFlatPolygon16, ScanFlatPolygon32},
    {TEX_FLATL, ScanFlatPolygon, ScanFlatPolygon, ScanFlatPolygon16, ScanFlatPolygon32},
    {TEX_INTERP, ScanGouraudPolygon, ScanGouraudPolygonQueued, ScanGouraudPolygon16, ScanGouraudPolygon32},
    {TEX_INTERPL, ScanGouraudPolygon, ScanGouraudPolygonQueued, ScanGouraudPolygon16, ScanGouraudPolygon32},
    {TEX_GOURAUD, ScanGouraudPolygon, ScanGouraudPolygonQueued, ScanGouraudPolygon16, ScanGouraudPolygon32},
    {TEX_GOURAUD2, ScanGouraud2Polygon, ScanGouraudPolygonQueued, ScanGouraud2Polygon16, ScanGouraud2Polygon32},
    {TEX_SHINY, ScanGouraudPolygon, ScanGouraudPolygon, ScanShinyPolygon16, ScanShinyPolygon32},
    {TEX_MAP1, ScanPolygon, ScanPolygonQueued, ScanPolygon16, ScanPolygon32},
    {TEX_MAP2, ScanKeyedPolygon, ScanKeyedPolygonQueued, ScanKeyedPolygon16, ScanKeyedPolygon32},
    {TEX_MAP1L, ScanLitTexturePolygon, ScanLitTexturePolygon, ScanLitTexturePolygon16, ScanLitTexturePolygon32},
    {TEX_MAP1I, ScanShadedTexturePolygon, ScanShadedTexturePolygonQueued, ScanShadedTexturePolygon16, ScanShadedTexturePolygon32},
    {TEX_MAP1IL, ScanShadedTexturePolygon, ScanShadedTexturePolygonQueued, ScanShadedTexturePolygon16, ScanShadedTexturePolygon32},
    {TEX_MAP1G, ScanShadedTexturePolygon, ScanShadedTexturePolygonQueued, ScanShadedTexturePolygon16, ScanShadedTexturePolygon32},
    {TEX_MAPSHINY, ScanShadedTexturePolygon, ScanShadedTexturePolygonQueued, ScanShadedTexturePolygon16, ScanShadedTexturePolygon32},
    {TEX_MAPFLOOR, ScanFloorPolygon, ScanFloorPolygonQueued, ScanFloorPolygon16, ScanFloorPolygon32},
    {TEX_MAPFLOOR1, ScanFloorPolygon, ScanFloorPolygonQueued, ScanFloorPolygon16, ScanFloorPolygon32},
    {TEX_MAPP, ScanPerspectivePolygon, ScanPerspectivePolygon, ScanPerspectivePolygon16, ScanPerspectivePolygon32},
    // The float form draws at two bytes only.
    {TEX_MAPP1, nullptr, nullptr, ScanPerspectivePolygonFloat, nullptr},
};

} // namespace

void RegisterScanConverters() {
    for (const Entry &e : ENTRIES) {
        RegisterPolygonConverter(1, CONVERTERS_PLAIN, e.type, e.plain8);
        RegisterPolygonConverter(1, CONVERTERS_QUEUED, e.type, e.queued8);
        RegisterPolygonConverter(2, CONVERTERS_PLAIN, e.type, e.plain16);
        RegisterPolygonConverter(4, CONVERTERS_PLAIN, e.type, e.plain32);
    }
    RegisterPolygonRenderers(2, DrawPolygon16, DrawPolygon16Queued);
    RegisterPolygonRenderers(4, DrawPolygon32, DrawPolygon32Queued);
}
