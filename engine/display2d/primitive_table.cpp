// The routine tables per pixel size behind DrawPrimitives, and the choice of the
// shade table that blit mode 8 recolours through.
#include "engine/display2d/palette.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/primitives_wide.h"

namespace {

// Members for sizes (or kinds) without routines of their own: a target of such
// a size must never be written with another size's routines.
void NoPlot(i32, i32, u32) {}
void NoBlit(u16, i32, i32, i32, i32, const u8 *, u32, u16) {}
void NoScaleBlit(u16, i32, i32, i32, i32, i32, i32, const u8 *, const u8 *, u32, u16) {}
void NoRemapBlit(u16, i32, i32, i32, i32, const u8 *, u32) {}
void NoLine(i32, i32, i32, i32, u32) {}

constexpr u32 SIZES = 5; // entry 0 serves every size outside 1..4

constexpr DrawPrimitiveTable PRIMITIVES_BY_SIZE[SIZES] = {
    {NoPlot, NoBlit, NoScaleBlit, NoRemapBlit, NoLine, NoLine},
    {PlotPixel8, BlitRect8, ScaleBlit8, RemapBlit8, PortLine8, WindowLine8},
    {PlotPixel16, BlitRect16, ScaleBlit16, RemapBlit16, PortLine16, WindowLine16},
    {PlotPixel24, NoBlit, NoScaleBlit, NoRemapBlit, NoLine, NoLine},
    {PlotPixel32, BlitRect32, ScaleBlit32, RemapBlit32, PortLine32, WindowLine32},
};

} // namespace

DrawPrimitiveTable DrawPrimitives = PRIMITIVES_BY_SIZE[0];

void SelectDrawPrimitives(u32 pixelBytes) {
    DrawPrimitives = PRIMITIVES_BY_SIZE[pixelBytes < SIZES ? pixelBytes : 0];
}

i16 SetShadeTable(i16 id) {
    const u8 *table = ShadeTablePointer(id);
    if (!table) return -1;
    CurrentShadeTable = table;
    return 0;
}
