// The rasteriser's state: what a scan converter leaves for the span fillers.
// Converters fill it per polygon (texture, colours, clip box) and per row (row
// address, edges); fillers only read it, so a filler call carries just the
// values that change along the edges.
#pragma once
#include "engine/core/qtypes.h"

struct Palette;

struct RasterState {
    // Per row. RasterRow is the first byte of the row being filled (for column
    // fillers: the column's pixel in row 0). The edges are 20.12 window columns;
    // the left edge walks from the top vertex towards lower vertex indices, the
    // right one towards higher indices, so either may be the leftmost.
    u8 *RasterRow;
    i32 LeftX, RightX;

    // Clip box in window columns and rows, inclusive, never negative, and the
    // surface's bytes per row.
    i32 PortLeft, PortTop, ClipRight, ClipBottom;
    u32 LineBytes;

    // The polygon's texture. Texels are 8-bit palette indices, or screen-format
    // 16-bit pixels for the ...Texture16 fillers; texel rows are 1 << RowShift
    // texels apart (RowShift 0..16).
    const u8 *Texels;
    u32 RowShift;
    i32 TextureWidth, TextureHeight;

    // Planes (red, green, blue) that turn texels into colours: 5-, 6- and 5-bit
    // components for 16-bit surfaces, 8-bit ones for 32-bit surfaces; and the
    // same colours as whole pixels, so that a plain texel costs one load:
    // packed 5-6-5 from reduced planes, 0x00RRGGBB from full ones. Set
    // together by LoadRasterTexturePalette.
    const u8 (*TexturePalette)[256];
    const u16 *TextureColours16;
    const u32 *TextureColours32;
    // The texture's colour: its palette index (the 8-bit Gouraud fillers shade
    // it) and its 8-bit red, green and blue.
    u32 Colour;
    u32 Red, Green, Blue;

    // Polygon intensity 0..255 of the lit texture fillers.
    u32 Intensity;

    // Shine: the 512-byte shiny table, 128 + the texture's signed shine offset,
    // and the shine strength 0..255.
    const u8 *ShineTable;
    i32 ShineBase;
    u32 ShineStrength;

    // The current palette's 32 remap tables (0..15 the shade levels, darkest
    // first; 0..31 the filter levels); every entry points at 256 bytes.
    const u8 *PaletteTables[32];

    // The sixteen shades of Colour through PaletteTables 0..15, built once per
    // polygon by the 8-bit Gouraud converters (LoadRasterShades8).
    u8 Shades8[16];
};

extern RasterState Raster;

// Clip box and line length from the drawing state, the port's top and left
// raised to 0 when the port hangs off its window.
void LoadRasterClip();
// TexturePalette and its pixel tables for a set of planes (a bitmap palette's,
// or PlanarPalette). The tables are made once per planes and kept while the
// planes stay as they were (PaletteGeneration), so polygons switching among
// a few palettes pay two comparisons each.
void LoadRasterTexturePalette(const u8 (*planes)[256]);
// PaletteTables from a palette; missing tables (or no palette) read as the
// identity, so the 8-bit shading fillers never meet a null table.
void LoadRasterPaletteTables(const Palette *palette);
// Shades8 from Colour and the loaded PaletteTables.
void LoadRasterShades8();
