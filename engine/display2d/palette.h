// Palettes of the 8-bit world with their remap, blend and free-standing shade tables.
#pragma once
#include "engine/core/qtypes.h"

constexpr u16 MAXPALETTES = 10;
constexpr u16 MAXSHADES = 100;
constexpr u16 PALETTE_REMAP_TABLES = 32;
constexpr u32 PALETTE_RGB_BYTES = 768;
constexpr u32 REMAP_TABLE_BYTES = 256;
constexpr u32 BLEND_TABLE_BYTES = 65536;

// Shade-table ids: 0..31 the current palette's remap tables, 100..199 the
// free-standing tables.
constexpr i16 FIRST_SHADE_ID = 100;

// Palette flag: Rgb belongs to the palette and is freed with it.
enum : u8 { PAL_OWNS_RGB = 1 };

// Palette file flags.
enum : u16 { PALFILE_COLOURS = 2, PALFILE_REMAPS = 4 };

struct Palette {
    u8 *Rgb;                         // 256 colours, r, g, b
    u8 *Remap[PALETTE_REMAP_TABLES]; // table k: each colour at brightness (k + 1) / 16
    u8 *Blend;                       // [a * 256 + b]: nearest to the average of a and b
    u8 Flags;
};

extern Palette *Palettes[MAXPALETTES];
extern Palette *CurrentPalette;
extern u8 *ShadeTableSlots[MAXSHADES];

// System open and close: empty the tables; release what the program left.
void ClearPaletteTables();
void ReleasePaletteTables();

i16 OpenPalette(u8 *colours);
i16 ClosePalette(i16 palette);
i16 SetCurrentPalette(i16 palette);
Palette *PalettePointer(i16 palette);
i16 SetPalettePointer(i16 palette, Palette *record);
u8 *CurrentPaletteRgb();

i16 LoadPalette(const char *name);
i16 LoadRemapTable(const char *name);
i16 CalcRemapTable();
i16 CalcShadeTables();
void CalcShadeTable(const u8 *colours, i32 level, u8 *table);

// Nearest-colour searches. Targets have 8 bits per component; palettes held in
// 5-6-5 (SystemFlags 0x400000) are expanded before they are compared.
u8 NearestColour(const u8 *colours, const u8 *rgb);
u8 NearestColourRGB(u8 r, u8 g, u8 b);
u8 NearestPaletteColour(const u8 *rgb);
// Colour index results, or -1 without a current palette.
i16 ScaleColour(const u8 *colours, u8 index, i32 rScale, i32 gScale, i32 bScale);
i16 OffsetColour(const u8 *colours, u8 index, i32 dr, i32 dg, i32 db);
i16 ShiftColourHsv(const u8 *colours, u8 index, i32 hueShift, i32 satScale, i32 valueScale);
// Hue in degrees 16.16 (0..360), saturation 16.16 (0..1), value 0..0xFF00.
void RgbToHsv(const u8 *rgb, i32 *hue, i32 *saturation, i32 *value);
void HsvToRgb(i32 hue, i32 saturation, i32 value, u8 *rgb);

i16 NewShadeTable();
i16 FreeShadeTable(i16 id);
u8 *ShadeTablePointer(i16 id);
i16 SetShadeTablePointer(i16 id, u8 *table);
i16 LoadShadeTable(i16 id, const char *name);
// id 0xFFFF makes a new table; the id used, or -1.
i16 ScaleShadeTable(u16 id, i32 rScale, i32 gScale, i32 bScale, u16 compose);
i16 ShiftShadeTableHsv(u16 id, i32 hueShift, i32 satScale, i32 valueScale, u16 compose);
