// The rasteriser's frame state: the zone tables and the horizon hand-over that
// the per-polygon routines and converters read while a viewport is drawn.
#include "engine/render3d/raster_frame.h"

i16 CurrentZone = -1;
u16 RasterZoneLevels[DEPTH_ZONES];
const u8 *RasterZoneTables[DEPTH_ZONES];
i32 RasterZoneDistances[DEPTH_ZONES];
u16 RasterZoneKinds[DEPTH_ZONES];
const u16 *RasterZoneMaps[DEPTH_ZONES];

const u32 *RasterHorizon1;
const u32 *RasterHorizon2;
u32 RasterHorizonMode;
u16 RasterViewFlag10;
ViewPort *RasterViewPort;

void BeginRasterFrame() {}

void SetRasterViewPort(ViewPort *viewport) {
    RasterViewPort = viewport;
    if (!viewport) return;
    RasterHorizon1 = viewport->HorizonUpper;
    RasterHorizon2 = viewport->HorizonLower;
    RasterHorizonMode = (viewport->Flags & 1 ? 1u : 0u) | (viewport->Flags & 2 ? 2u : 0u);
    RasterViewFlag10 = (u16)((viewport->Flags >> 10) & 1);
}
