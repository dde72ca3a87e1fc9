// The row scan converters: each draws one clipped polygon node (TopVertex and
// Bottom set) by walking its edges and handing every row to one span filler of
// its kind. They are the entries of the dispatch tables; the argument is the
// one the per-polygon routine works out for the type (raster_dispatch.h).
//
// The one-byte converters carry the plain names; the two- and four-byte ones
// end in 16 and 32. The per-polygon routine of the size has already made the
// texture's palette planes and colour the rasteriser's (DrawPolygon16,
// DrawPolygon32); the one-byte converters that shade load the current
// palette's tables themselves.
#pragma once
#include "engine/core/qtypes.h"

struct PolygonNode;

// TEX_FLAT, TEX_FLATL: the pixel value.
void ScanFlatPolygon(PolygonNode *node, i32 colour);
void ScanFlatPolygon16(PolygonNode *node, i32 colour);
void ScanFlatPolygon32(PolygonNode *node, i32 colour);

// The Gouraud types (and TEX_SHINY at one byte): the texture's colour at the
// vertex intensities times the polygon's. TEX_GOURAUD2 draws the same way.
void ScanGouraudPolygon(PolygonNode *node, i32 unused);
void ScanGouraud2Polygon(PolygonNode *node, i32 unused);
void ScanGouraudPolygon16(PolygonNode *node, i32 unused);
void ScanGouraud2Polygon16(PolygonNode *node, i32 unused);
void ScanGouraudPolygon32(PolygonNode *node, i32 unused);
void ScanGouraud2Polygon32(PolygonNode *node, i32 unused);

// TEX_SHINY at two and four bytes: Gouraud with the vertex shine added
// through the shiny table.
void ScanShinyPolygon16(PolygonNode *node, i32 unused);
void ScanShinyPolygon32(PolygonNode *node, i32 unused);

// TEX_MAP1 with cell 0 (a cell draws nothing here: the cell converter is its
// own); at one byte the node's texel width picks one of four fillers.
void ScanPolygon(PolygonNode *node, i32 cell);
void ScanPolygon16(PolygonNode *node, i32 cell);
void ScanPolygon32(PolygonNode *node, i32 cell);

// TEX_MAPFLOOR, TEX_MAPFLOOR1: ScanPolygon's fillers, u and v corrected for
// perspective once per row.
void ScanFloorPolygon(PolygonNode *node, i32 unused);
void ScanFloorPolygon16(PolygonNode *node, i32 unused);
void ScanFloorPolygon32(PolygonNode *node, i32 unused);

// TEX_MAP2: texel 0 leaves the pixel. A screen-facing node (argument 1) is a
// sprite, drawn by its own converter: nothing here.
void ScanKeyedPolygon(PolygonNode *node, i32 sprite);
void ScanKeyedPolygon16(PolygonNode *node, i32 sprite);
void ScanKeyedPolygon32(PolygonNode *node, i32 sprite);

// TEX_MAP1L: the texture at the polygon's intensity.
void ScanLitTexturePolygon(PolygonNode *node, i32 unused);
void ScanLitTexturePolygon16(PolygonNode *node, i32 unused);
void ScanLitTexturePolygon32(PolygonNode *node, i32 unused);

// TEX_MAP1I, TEX_MAP1IL, TEX_MAP1G, TEX_MAPSHINY: the texture at the vertex
// intensities times the polygon's, interpolated per pixel.
void ScanShadedTexturePolygon(PolygonNode *node, i32 unused);
void ScanShadedTexturePolygon16(PolygonNode *node, i32 unused);
void ScanShadedTexturePolygon32(PolygonNode *node, i32 unused);

// TEX_MAPP: perspective corrected per row along the edges and per pixel
// along the rows.
void ScanPerspectivePolygon(PolygonNode *node, i32 unused);
void ScanPerspectivePolygon16(PolygonNode *node, i32 unused);
void ScanPerspectivePolygon32(PolygonNode *node, i32 unused);
// TEX_MAPP1: the same with the per-pixel step in floating point; two bytes
// per pixel only.
void ScanPerspectivePolygonFloat(PolygonNode *node, i32 unused);

// One-byte depth-queue zone forms: the plain converters with fillers that pass
// every pixel through CurrentRemapTable. Texel widths 2, 4 and 8 keep the
// plain fillers.
void ScanGouraudPolygonQueued(PolygonNode *node, i32 unused);
void ScanPolygonQueued(PolygonNode *node, i32 cell);
void ScanFloorPolygonQueued(PolygonNode *node, i32 unused);
void ScanKeyedPolygonQueued(PolygonNode *node, i32 sprite);
void ScanShadedTexturePolygonQueued(PolygonNode *node, i32 unused);

// Per-polygon routines of two and four bytes per pixel (PolygonRoutine).
void DrawPolygon16(PolygonNode *node);
void DrawPolygon32(PolygonNode *node);
// Through the depth-queue zones SelectPolygonRenderer loaded.
void DrawPolygon16Queued(PolygonNode *node);
void DrawPolygon32Queued(PolygonNode *node);
// As the plain routine, on the type the map gives for the texture's
// (TEX_TYPES entries).
void DrawPolygon16Mapped(PolygonNode *node, const u16 *map);
void DrawPolygon32Mapped(PolygonNode *node, const u16 *map);

// This topic's registrar: its converters into the dispatch tables of every
// pixel size, and the two- and four-byte per-polygon routine pairs.
void RegisterScanConverters();
