// The span and column fillers of the software rasteriser, one set per pixel
// size. A converter picks one per polygon, fills the RasterState and calls it
// once per row (or column) with the values interpolated along its edges.
//
// Every row filler takes its ends from Raster.LeftX and Raster.RightX: the
// span covers columns floor(x / 4096) of both, both included, exchanged with
// their values when the left edge lies right of the other. A span is dropped
// when it misses [PortLeft, ClipRight] and cut to it otherwise; values step
// from the unclipped ends, so a left cut keeps the texture in place. Texture
// coordinates are 16.16 texels kept inside the texture by the converter
// (nothing wraps); texel t of a span is at ((v & 0xFFFF0000) >> (16 - shift))
// + (u >> 16). Some kinds draw nothing for a span within one column.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/raster_state.h"

// (colour): flat spans take the pixel value; the filters their level.
typedef void (*SpanColourRoutine)(u32 colour);
// (intensity at the left edge, at the right edge), 0..255: Gouraud kinds.
typedef void (*SpanShadeRoutine)(i32 left, i32 right);
// (intensities, shines at both edges), each 0..255: shiny Gouraud.
typedef void (*SpanShineRoutine)(i32 left, i32 right, i32 shineLeft, i32 shineRight);
// (u, v at the left edge, u, v at the right edge): textures.
typedef void (*SpanTextureRoutine)(i32 u1, i32 v1, i32 u2, i32 v2);
// Textures shaded along the span: intensities in the converter's form,
// (vertex intensity x polygon intensity) << 8.
typedef void (*SpanShadedRoutine)(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
// Per-pixel perspective: integer depths at both edges (1..32767).
typedef void (*SpanPerspectiveRoutine)(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2);
typedef void (*SpanPerspectiveFloatRoutine)(i32 u1, i32 v1, i32 u2, i32 v2, float z1, float z2);
// Columns: (first row, last row, u, v at both ends); RasterRow is the column's
// pixel in row 0 and rows are clipped to [PortTop, ClipBottom].
typedef void (*ColumnRoutine)(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
// Tiled copy: count pixels from window column x of the current row, taken from
// texture row `row` starting at texel `column` and running on through the row
// again from texel 0 until the span is full.
typedef void (*SpanTileRoutine)(i32 x, i32 count, i32 row, i32 column);

// One byte per pixel: palette indices, shaded through the palette's tables.
void Span8Flat(u32 colour);
void Span8Gouraud(i32 left, i32 right);
// Span8Gouraud on the shades LoadRasterShades8 built for the polygon.
void Span8GouraudShades(i32 left, i32 right);
void Span8Func(i32 left, i32 right);
void Span8Texture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture2(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture4(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8Texture8(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8LitTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
void Span8Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2);
void Span8TileCopy(i32 x, i32 count, i32 row, i32 column);
void Span8Filter(u32 level); // level 0..31: the palette table applied
void Column8Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
void Column8KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
// Translucent textures over what is drawn: texel t (1..31) picks the current
// palette's remap table t for the pixel beneath, or (the blend) row t of the
// palette's blend table. Texel 0 leaves the pixel, and so does a texel of 32
// or more in the filter; without a current palette (or its blend table)
// nothing is drawn.
void Span8MapFilter(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8MapBlend(i32 u1, i32 v1, i32 u2, i32 v2);
// Depth-queue zone forms: the result passes through CurrentRemapTable; without
// one they draw nothing.
void Span8GouraudQueued(i32 left, i32 right);
void Span8TextureQueued(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8TextureQueuedB(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8KeyedTextureQueued(i32 u1, i32 v1, i32 u2, i32 v2);
void Span8ShadedTextureQueued(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
void Span8TileCopyQueued(i32 x, i32 count, i32 row, i32 column);
void Column8TextureQueued(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);

// Two bytes per pixel.
void Span16Flat(u32 colour);
void Span16Gouraud(i32 left, i32 right);
void Span16Shiny(i32 left, i32 right, i32 shineLeft, i32 shineRight);
void Span16Texture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Texture16(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16LitTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
void Span16ShadedTexture16(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
void Span16Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2);
void Span16Perspective16(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2);
void Span16PerspectiveFloat(i32 u1, i32 v1, i32 u2, i32 v2, float z1, float z2);
void Span16TileCopy(i32 x, i32 count, i32 row, i32 column);
void Span16Filter(u32 level);
void Span16Blend(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Blend16(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Blend16Texels(i32 u1, i32 v1, i32 u2, i32 v2);
void Span16Light(i32 u1, i32 v1, i32 u2, i32 v2);
void Column16Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
void Column16Texture16(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
void Column16KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);

// Four bytes per pixel: 0x00RRGGBB.
void Span32Flat(u32 colour);
void Span32Gouraud(i32 left, i32 right);
void Span32Shiny(i32 left, i32 right, i32 shineLeft, i32 shineRight);
void Span32Texture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span32LitTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span32KeyedTexture(i32 u1, i32 v1, i32 u2, i32 v2);
void Span32ShadedTexture(i32 u1, i32 v1, i32 u2, i32 v2, i32 i1, i32 i2);
void Span32Perspective(i32 u1, i32 v1, i32 u2, i32 v2, i32 z1, i32 z2);
void Span32TileCopy(i32 x, i32 count, i32 row, i32 column);
void Span32Filter(u32 level); // level -15..16 as a signed value
void Span32Blend(i32 u1, i32 v1, i32 u2, i32 v2);
void Span32Light(i32 u1, i32 v1, i32 u2, i32 v2);
void Column32Texture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
void Column32KeyedTexture(i32 y1, i32 y2, i32 u1, i32 v1, i32 u2, i32 v2);
