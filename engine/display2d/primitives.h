// Drawing primitives: the members behind DrawPrimitives for each pixel size, and
// the 8-bit extras that callers reach directly (remapped scaling, shaded lines).
#pragma once
#include "engine/core/qtypes.h"
#include "engine/display2d/draw_state.h"

// Blit modes. 4, 5, 9 and 10 belong to the scaled blits, the others to BlitRect.
enum : u16 {
    BLIT_FILL = 1,
    BLIT_COPY = 2,
    BLIT_KEYED = 3, // source 0 is transparent
    BLIT_SCALE = 4,
    BLIT_SCALE_KEYED = 5,
    BLIT_RUNS = 6,        // run-length source, negative runs in colour 0
    BLIT_RUNS_KEYED = 7,  // run-length source, negative runs transparent
    BLIT_SHADE = 8,       // destination through CurrentShadeTable
    BLIT_SCALE_REMAP = 9, // destination through remap table s of the palette
    BLIT_SCALE_BLEND = 10,
    BLIT_BLEND = 11,
    BLIT_RUNS_BLEND = 12,
};

// ScaleBlit flags: mirror left-right (modes 4 and 5).
constexpr u32 SCALE_MIRROR = 1;

// Colour tables the primitives read. Either may be null: the blits that need
// one then draw nothing.
extern const u8 *CurrentRemapTable;
extern const u8 *CurrentShadeTable;

// The scaled blits' scratch line: one sampled source row, reused while
// destination lines repeat it. Wider blits are drawn in strips of this width.
constexpr u32 SCALE_LINE_PIXELS = 4096;
constexpr u32 SCALE_LINE_BYTES = SCALE_LINE_PIXELS * 6;
extern u8 ScaleLineBuffer[SCALE_LINE_BYTES];

// Members for one byte per pixel.
void PlotPixel8(i32 x, i32 y, u32 colour);
void BlitRect8(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour,
               u16 sourceBits);
void ScaleBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth, i32 sourceHeight,
                const u8 *source, const u8 *table, u32 flags, u16 sourceBits);
void RemapBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source, u32 colour);
void PortLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
void WindowLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);

// Scaled blit, modes 4 and 5, with every source colour through CurrentRemapTable.
void RemapScaleBlit8(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth,
                     i32 sourceHeight, const u8 *source, const u8 *table, u32 flags,
                     u16 sourceBits);

// Pixel plots and lines of the other sizes: colours are palette indices turned
// into pixels through PlanarPalette (24 bits: the colour is the pixel value).
void PlotPixel16(i32 x, i32 y, u32 colour);
void PlotPixel24(i32 x, i32 y, u32 colour);
void PlotPixel32(i32 x, i32 y, u32 colour);
void PortLine16(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
void WindowLine16(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
void PortLine32(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
void WindowLine32(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);

// The byte at (x, y) of an 8-bit target, 0xFFFF outside the clip rectangle.
u16 GetPixel8(i32 x, i32 y);

// CurrentShadeTable = table id (0..31 the current palette's remap tables,
// 100..199 the free-standing ones); -1 leaves the previous table.
i16 SetShadeTable(i16 id);

// Cut a line (target coordinates) to the clip rectangle in place; 0 when
// nothing of it is inside, else 1. The shaded form moves the end values too.
i32 ClipLine(i32 *x0, i32 *y0, i32 *x1, i32 *y1);
i32 ClipShadedLine(i32 *x0, i32 *y0, i32 *x1, i32 *y1, i32 *i0, i32 *i1);

// 8-bit lines whose shade runs from intensity i0 to i1 (0..255 for the
// palette's darker tables 0..15).
void ShadedPortLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour, i32 i0, i32 i1);
void ShadedWindowLine8(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour, i32 i0, i32 i1);

// floor(sqrt(value)) << 8: the 16.16 square root of a 16.16 value.
u32 FixedSqrt(u32 value);

// Bytes taken by `height` rows of a run-length source, or -1 when a row runs
// past `limit` bytes. Loaders check their streams with it, since the blits
// themselves cannot know where a source ends.
i32 RunLengthSize(const u8 *source, i32 height, u32 limit);
