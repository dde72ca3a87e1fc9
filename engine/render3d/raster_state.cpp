// The rasteriser's state record and the loaders converters call per polygon.
#include "engine/render3d/raster_state.h"
#include <cstdint>
#include "engine/core/system.h"
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"

RasterState Raster;

namespace {

// Pixel tables of one set of planes, as of one PaletteGeneration.
struct ColourTables {
    const u8 (*planes)[256];
    u32 generation;
    u16 packed[256];
    u32 rgb[256];
};

// A few tables, placed by a hash of the planes' address, and the one in use.
constexpr u32 COLOUR_TABLE_SLOTS = 16;
struct ColourTableCache {
    ColourTables slot[COLOUR_TABLE_SLOTS];
    ColourTables *last;
};
ColourTableCache C;

bool Current(const ColourTables *t, const u8 (*planes)[256]) {
    return t && t->planes == planes && t->generation == PaletteGeneration;
}

void Make(ColourTables *t, const u8 (*planes)[256]) {
    for (u32 i = 0; i < 256; ++i) {
        t->packed[i] = (u16)(planes[0][i] << 11 | planes[1][i] << 5 | planes[2][i]);
        t->rgb[i] = (u32)planes[0][i] << 16 | (u32)planes[1][i] << 8 | planes[2][i];
    }
    t->planes = planes;
    t->generation = PaletteGeneration;
}

} // namespace

void LoadRasterTexturePalette(const u8 (*planes)[256]) {
    if (!planes) planes = PlanarPalette;
    Raster.TexturePalette = planes;
    ColourTables *t = C.last;
    if (!Current(t, planes)) {
        t = &C.slot[(((uintptr_t)planes * 0x9E3779B97F4A7C15ull) >> 32) % COLOUR_TABLE_SLOTS];
        if (!Current(t, planes)) Make(t, planes);
        C.last = t;
    }
    Raster.TextureColours16 = t->packed;
    Raster.TextureColours32 = t->rgb;
}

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

void LoadRasterShades8() {
    for (u32 k = 0; k < 16; ++k) Raster.Shades8[k] = Raster.PaletteTables[k][Raster.Colour & 255];
}
