// The rasteriser's state record and the loaders converters call per polygon.
#include "engine/render3d/raster_state.h"
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"

RasterState Raster;

void LoadRasterClip() {
    Raster.PortLeft = ClipLeft();
    Raster.PortTop = ClipTop();
    Raster.ClipRight = ClipRight;
    Raster.ClipBottom = ClipBottom;
    Raster.LineBytes = LineBytes;
}

void LoadRasterPaletteTables(const Palette *palette) {
    for (u32 k = 0; k < 32; ++k) {
        const u8 *t = palette ? palette->Remap[k] : nullptr;
        Raster.PaletteTables[k] = t ? t : IdentityTable;
    }
}
