// Bitmap palettes: the shared colours of 8-bit pictures, found by CRC-32, and the
// planar palette the 16- and 32-bit blits turn 8-bit pixels into colours through.
#pragma once
#include "engine/core/qtypes.h"

struct BitmapPalette {
    u8 Planes[3][256]; // red, green, blue of colour i
    u16 ColourCount;
    u16 UseCount; // 0 = record free
    u32 Checksum; // CRC-32 of the RGB bytes it was made from
};

extern BitmapPalette *BitmapPalettes;
// Planes (red, green, blue) of the palette the blits draw 8-bit pixels through:
// a bitmap palette's, or PlanarPalette.
extern const u8 (*CurrentBitmapPalette)[256];

// Table allocation and release, with the bitmap table.
i16 OpenBitmapPaletteTable();
void CloseBitmapPaletteTable();
// Records the table holds (fixed when it was opened).
u16 BitmapPaletteCount();

u16 AddBitmapPalette(const u8 *rgb, u16 count);
u16 AddPicturePalette();
void ReleaseBitmapPalette(u16 n);
const u8 (*BitmapPalettePointer(u16 n))[256];
void SetCurrentBitmapPalette(u16 n);

// Colour i of palette n as 0x00RRGGBB with 8-bit components, whatever precision
// the palette holds.
u32 BitmapPaletteRgb(u16 n, u8 i);
// Colour i of palette n as a 5-6-5 pixel.
u16 BitmapPaletteColour565(u16 n, u8 i);

void PlotRgb16(i32 x, i32 y, u8 r, u8 g, u8 b);
i32 OpenDefaultPalette();
