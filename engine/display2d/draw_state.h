// The drawing state: where the drawing primitives draw. SetCurrentWindow,
// SelectPort and SelectSurface fill it; the primitives only read it.
#pragma once
#include "engine/core/qtypes.h"

extern i32 PortLeft, PortTop;     // drawing origin; also the left and top clip
extern i32 ClipRight, ClipBottom; // right and bottom clip, inclusive
extern i32 PortWidth, PortHeight;
extern i32 PortOffsetX, PortOffsetY; // a port's drawing offset
extern u32 LineBytes, LineWords, LineDwords;
extern u32 PixelBytes;
extern u8 *DrawBuffer; // pixel (0, 0) of the target

// A plain memory block becomes the target: pixels is the block's pixel (x0, y0),
// its lines are x1 - x0 + 1 pixels long. The current window is not changed.
void SelectSurface(u8 *pixels, i16 x0, i16 y0, i16 x1, i16 y1, u16 bits);
u8 *GetDrawBuffer();
u8 *SetDrawBuffer(u8 *address);
// No target: nothing is drawable until a window, port or surface is selected.
void ClearDrawTarget();

// The six primitive kinds, one member per pixel size.
typedef void (*PlotPixelRoutine)(i32 x, i32 y, u32 colour);
typedef void (*BlitRectRoutine)(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source,
                                u32 colour, u16 sourceBits);
typedef void (*ScaleBlitRoutine)(u16 mode, i32 x, i32 y, i32 width, i32 height, i32 sourceWidth,
                                 i32 sourceHeight, const u8 *source, const u8 *table, u32 flags,
                                 u16 sourceBits);
typedef void (*RemapBlitRoutine)(u16 mode, i32 x, i32 y, i32 width, i32 height, const u8 *source,
                                 u32 colour);
typedef void (*LineRoutine)(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);

struct DrawPrimitiveTable {
    PlotPixelRoutine PlotPixel;
    BlitRectRoutine BlitRect;
    ScaleBlitRoutine ScaleBlit;
    RemapBlitRoutine RemapBlit;
    LineRoutine PortLine;
    LineRoutine WindowLine;
};
extern DrawPrimitiveTable DrawPrimitives;

struct Window;
// The window part of the drawing state: line length, pixel size, the buffer being
// drawn (after a flip, the new back buffer) and the primitives for its pixel size.
void SetDrawTargetWindow(Window *window);

// Installs the members for a pixel size; sizes without members get do-nothing
// members, never the previous target's.
void SelectDrawPrimitives(u32 pixelBytes);
