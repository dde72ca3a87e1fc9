// The dispatch tables of the rasteriser and their registration.
#include "engine/render3d/raster_dispatch.h"
#include <cstring>
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/method_convert.h"

// Keeps the converters and per-polygon routines in sets indexed directly by bytes per pixel, so
// sets 0 and 3 exist but take no registrations. Registration and lookup share one size check, and
// a later registration of the same entry replaces the earlier one.
PolygonConverterSet PolygonConverters[RASTER_PIXEL_SIZES];

namespace {

PolygonConverterSet *SetOf(u32 pixelBytes) {
    if (pixelBytes != 1 && pixelBytes != 2 && pixelBytes != 4) return nullptr;
    return &PolygonConverters[pixelBytes];
}

} // namespace

// The arguments are unsigned, so upper bounds suffice, and they are tested before the write.
i16 RegisterPolygonConverter(u32 pixelBytes, u16 table, u16 type, PolygonConverter converter) {
    PolygonConverterSet *set = SetOf(pixelBytes);
    if (!set || table >= CONVERTER_TABLES || type >= TEX_TYPES) return -1;
    set->Types[table][type] = converter;
    return 0;
}

i16 RegisterLineConverter(u32 pixelBytes, PolygonConverter converter) {
    PolygonConverterSet *set = SetOf(pixelBytes);
    if (!set) return -1;
    set->Line = converter;
    return 0;
}

// RoutineFor picks queued when the viewport has depth zones, otherwise plain.
i16 RegisterPolygonRenderers(u32 pixelBytes, PolygonRoutineType plain, PolygonRoutineType queued) {
    PolygonConverterSet *set = SetOf(pixelBytes);
    if (!set) return -1;
    set->Plain = plain;
    set->Queued = queued;
    return 0;
}

PolygonConverter FindPolygonConverter(u32 pixelBytes, u16 table, u16 type) {
    const PolygonConverterSet *set = SetOf(pixelBytes);
    if (!set || table >= CONVERTER_TABLES || type >= TEX_TYPES) return nullptr;
    return set->Types[table][type];
}

void InstallRasterConverters() {
    // Clearing comes first, since it would wipe entries registered before it.
    memset(PolygonConverters, 0, sizeof PolygonConverters);
    RegisterPolygonRenderers(1, DrawPolygon8, DrawPolygon8Queued);
    // Stands outside the tables: RoutineFor takes these routines instead of a set's when drawing
    // to a device window.
    HardPath = HardPolygonPath{AddHardPolygon, AddHardPolygonQueued, WBeginScene,
                               WDrawHardPolygons, WEndScene};
    RegisterScanConverters();
    RegisterMethodConverters();
}
