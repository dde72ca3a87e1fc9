// The method converters' places in the dispatch tables, after the row
// converters': TEX_MAP1 at one byte and TEX_MAP2 at every size go to the
// converters that choose between the whole texture and a cell or sprite. At
// one byte the zone table holds the zone forms where there are such and the
// plain converters elsewhere; the zone tables of two and four bytes stay
// empty.
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/method_convert.h"

namespace {

struct Entry {
    u16 type;
    PolygonConverter plain8, queued8, plain16, plain32;
};

const Entry ENTRIES[] = {
    {TEX_MAP1, DrawMap1Polygon, DrawMap1PolygonQueued, nullptr, nullptr},
    {TEX_MAP2, DrawMap2Polygon, DrawMap2PolygonQueued, DrawMap2Polygon16, DrawMap2Polygon32},
    {TEX_FUNC, ScanFuncPolygon, ScanFuncPolygon, nullptr, nullptr},
    {TEX_MAP3, DrawTiledRect, DrawTiledRectQueued, DrawTiledRect16, DrawTiledRect32},
    {TEX_FILTER, ScanFilterPolygon, ScanFilterPolygon, ScanFilterPolygon16, ScanFilterPolygon32},
    {TEX_MAP4, DrawBandPolygon, DrawBandPolygon, DrawBandPolygon16, DrawBandPolygon32},
    {TEX_MAPV, ScanColumnPolygon, ScanColumnPolygonQueued, ScanColumnPolygon16, ScanColumnPolygon32},
    {TEX_MAPVT, ScanColumnPolygon, ScanColumnPolygon, ScanColumnPolygon16, ScanColumnPolygon32},
    {TEX_MAPFILTER, ScanMapFilterPolygon, ScanMapFilterPolygon, ScanMapFilterPolygon16, ScanMapFilterPolygon32},
    {TEX_MAPWALL, ScanWallPolygon, ScanWallPolygon, ScanWallPolygon16, ScanWallPolygon32},
    {TEX_MAPWALLT, ScanWallPolygon, ScanWallPolygon, ScanWallPolygon16, ScanWallPolygon32},
};

} // namespace

void RegisterMethodConverters() {
    for (const Entry &e : ENTRIES) {
        RegisterPolygonConverter(1, CONVERTERS_PLAIN, e.type, e.plain8);
        RegisterPolygonConverter(1, CONVERTERS_QUEUED, e.type, e.queued8);
        // TEX_MAP1 keeps the row converters' entries at two and four bytes,
        // where a cell draws nothing.
        if (e.type == TEX_MAP1) continue;
        RegisterPolygonConverter(2, CONVERTERS_PLAIN, e.type, e.plain16);
        RegisterPolygonConverter(4, CONVERTERS_PLAIN, e.type, e.plain32);
    }
    RegisterLineConverter(1, DrawPolygonLine);
    RegisterLineConverter(2, DrawPolygonLine16);
    RegisterLineConverter(4, DrawPolygonLine32);
}
