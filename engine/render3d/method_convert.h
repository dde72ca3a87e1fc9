// The converters for drawing methods that are not plain filled polygons:
// texture-atlas cells, sprites, tiled backdrops, filters, the procedural
// ramp, column-filled polygons and walls, horizon bands, translucent
// textures, and lines. Like the row converters they are dispatch-table
// entries (raster_dispatch.h), one per pixel size: plain names draw one byte
// per pixel, names ending in 16 and 32 two and four, and the Queued forms
// are the one-byte zone forms that pass every pixel through
// CurrentRemapTable.
//
// Every converter takes the clip box and shares the rasteriser state with
// the row converters; a texture without texels (no block, a side of 0, rows
// farther apart than its width) draws nothing wherever texels would be read.
#pragma once
#include "engine/core/qtypes.h"

struct PolygonNode;

// TEX_MAP1 at one byte: the node's cell byte picks the cell converter, 0 the
// whole texture (ScanPolygon, or ScanPolygonQueued in a zone).
void DrawMap1Polygon(PolygonNode *node, i32 cell);
void DrawMap1PolygonQueued(PolygonNode *node, i32 cell);
// One cell of a texture atlas: the cell byte holds the size exponent s (bits
// 0-1), the row (bits 2-4) and the column (bits 5-7) of a grid of 2^s x 2^s
// cells over the rectangle of texture coordinates 0, 1 and 3. Coordinates
// are worked out apart from the node's; a cell past the grid reads the
// texture's last texels.
void ScanCellPolygon(PolygonNode *node, i32 cell);

// TEX_MAP2: a screen-facing node (argument 1) is a sprite, others keyed
// polygons.
void DrawMap2Polygon(PolygonNode *node, i32 sprite);
void DrawMap2Polygon16(PolygonNode *node, i32 sprite);
void DrawMap2Polygon32(PolygonNode *node, i32 sprite);
void DrawMap2PolygonQueued(PolygonNode *node, i32 sprite);
// A four-vertex node drawn as the whole texture scaled, keyed on texel 0,
// from the corner with the least x + y to the one opposite; node flag 0x40
// mirrors it. At two and four bytes the texture's bitmap palette is selected
// first. Other vertex counts draw nothing.
void DrawSpritePolygon(PolygonNode *node, i32 unused);
void DrawSpritePolygon16(PolygonNode *node, i32 unused);
void DrawSpritePolygon32(PolygonNode *node, i32 unused);
void DrawSpritePolygonQueued(PolygonNode *node, i32 unused);

// TEX_MAP3: the texture unscaled and tiled over the rectangle from vertex 0
// to vertex 2 (both corners' columns and rows drawn), starting at texel
// (ExtraA, ExtraB) modulo the texture's size. First every port row above the
// rectangle gets the texture's colour, x2 - x0 pixels from the port's left
// edge.
void DrawTiledRect(PolygonNode *node, i32 unused);
void DrawTiledRect16(PolygonNode *node, i32 unused);
void DrawTiledRect32(PolygonNode *node, i32 unused);
void DrawTiledRectQueued(PolygonNode *node, i32 unused);

// TEX_FILTER: what is drawn is darkened or lightened by the texture's filter
// level (one byte: the palette's remap table level + 15; two bytes: halved
// whatever the level; four bytes: each field moved by the level - 32).
void ScanFilterPolygon(PolygonNode *node, i32 unused);
void ScanFilterPolygon16(PolygonNode *node, i32 unused);
void ScanFilterPolygon32(PolygonNode *node, i32 unused);

// TEX_FUNC, one byte only: the procedural ramp over Gouraud edges.
void ScanFuncPolygon(PolygonNode *node, i32 parameter);

// TEX_MAPV (keyed 0) and TEX_MAPVT (keyed 1): ScanPolygon with rows and
// columns exchanged; the greatest vertex column is not drawn.
void ScanColumnPolygon(PolygonNode *node, i32 keyed);
void ScanColumnPolygon16(PolygonNode *node, i32 keyed);
void ScanColumnPolygon32(PolygonNode *node, i32 keyed);
void ScanColumnPolygonQueued(PolygonNode *node, i32 keyed);

// TEX_MAPWALL (transparent 0) and TEX_MAPWALLT (1): columns whose texture
// positions are put right for perspective on both edges every column.
void ScanWallPolygon(PolygonNode *node, i32 transparent);
void ScanWallPolygon16(PolygonNode *node, i32 transparent);
void ScanWallPolygon32(PolygonNode *node, i32 transparent);

// TEX_MAPFILTER: a translucent texture over what is drawn (one byte: the
// palette's remap or blend tables; two and four bytes: light added, or an
// even blend with texture flag 0x10). A screen-facing node is scaled as a
// sprite.
void ScanMapFilterPolygon(PolygonNode *node, i32 unused);
void ScanMapFilterPolygon16(PolygonNode *node, i32 unused);
void ScanMapFilterPolygon32(PolygonNode *node, i32 unused);
// The screen-facing form: the whole texture scaled as DrawSpritePolygon
// does, through the palette's remap tables (blit mode 9) or its blend table
// (mode 10, texture flag 0x10).
void DrawMapFilterSprite(PolygonNode *node);
void DrawMapFilterSprite16(PolygonNode *node);
void DrawMapFilterSprite32(PolygonNode *node);

// TEX_MAP4: a band drawn column by column from the bottom up, shaped by the
// horizon tables of the viewport being drawn (RasterHorizon1, 2): column x
// takes entry x - PortLeft, a texel step per row from the first table and a
// lift from the second. The viewport's detail bits group the columns (0:
// aligned groups of four, 1: pairs, 2 and 3: single columns); with flag
// 0x400 the DrawBandColumns loop draws four columns and two rows per texel.
// Nothing is drawn without tables, for bands under 2 pixels wide or
// reversed, and in four-column groups for textures narrower than 4.
void DrawBandPolygon(PolygonNode *node, i32 unused);
void DrawBandPolygon16(PolygonNode *node, i32 unused);
void DrawBandPolygon32(PolygonNode *node, i32 unused);
// The columns of width / 4 whole groups: width mod 4 columns stay undrawn.
void DrawBandColumns8(PolygonNode *node);
void DrawBandColumns16(PolygonNode *node);
void DrawBandColumns32(PolygonNode *node);

// Nodes of two vertices: with node flag 0x20 a textured line whose widths at
// its ends are ExtraA and ExtraB, else a line in the texture's colour.
void DrawPolygonLine(PolygonNode *node, i32 colour);
void DrawPolygonLine16(PolygonNode *node, i32 colour);
void DrawPolygonLine32(PolygonNode *node, i32 colour);
// A line from (x0, y0) to (x1, y1), w0 pixels thick at the first end and w1
// at the second, stepped one pixel at a time along its longer axis with a
// strip across it. Texture rows run along the line from the (x0, y0) end
// (from the left end for lines wider than high), texture columns across it;
// texel 0 is transparent. `width` is the texels per texture row. Pixels are
// cut to the clip box; a zero-length line draws nothing. At two and four
// bytes texels turn into colours through the rasteriser's texture palette.
void DrawTexturedLine8(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width,
                       i32 height);
void DrawTexturedLine16(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width,
                        i32 height);
void DrawTexturedLine32(i32 x0, i32 y0, i32 w0, i32 x1, i32 y1, i32 w1, const u8 *pixels, i32 width,
                        i32 height);

// This topic's registrar, run after the row converters': the entries above
// into the dispatch tables of every pixel size, and the line entries.
void RegisterMethodConverters();
