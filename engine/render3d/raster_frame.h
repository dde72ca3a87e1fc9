// The rasteriser's frame state and the polygon-tree walk: the per-polygon
// routine chosen for the frame, the depth-queue zones it draws through, the
// horizon hand-over, and the routines that walk the depth buckets far to near
// and hand each node to its converter.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/raster.h"
#include "engine/render3d/viewport.h"

struct PolygonNode;

// Zone state, loaded by SelectPolygonRenderer from the viewport's zones (zone 0
// nearest). CurrentZone counts down as the walk comes nearer; -1 is none.
extern i16 CurrentZone;
extern u16 RasterZoneLevels[DEPTH_ZONES];       // shade-table ids; 0xFFFF: no table
extern const u8 *RasterZoneTables[DEPTH_ZONES]; // null for level 0xFFFF
extern i32 RasterZoneDistances[DEPTH_ZONES];    // ascending
extern u16 RasterZoneKinds[DEPTH_ZONES];
// Zone map row i of the viewport, for all eight rows; a zone without a remap
// table draws through the row its kind names.
extern const u16 *RasterZoneMaps[DEPTH_ZONES];

// Horizon hand-over, set by SetRasterViewPort.
extern const u32 *RasterHorizon1; // the viewport's HorizonUpper
extern const u32 *RasterHorizon2; // its HorizonLower
extern u32 RasterHorizonMode;     // viewport flag bits 0 and 1; both set draw as 2
extern u16 RasterViewFlag10;      // 1 when viewport flag 0x400 is set
// The viewport whose polygons are being drawn: screen clipping and horizon
// converters read this one, never CurrentViewPort.
extern ViewPort *RasterViewPort;

// Does nothing: a frame needs no preparation.
void BeginRasterFrame();
void SetRasterViewPort(ViewPort *viewport);
// PolygonRoutine and the zone state for the frame, by the pixel size, the
// render mode and the depth queue.
void SelectPolygonRenderer(ViewPort *viewport);
// The device draws the viewport: a device on its window and the engine's
// rasteriser not selected.
bool DevicePath(const ViewPort *viewport);
// The frame's emitter: the hard-polygon list only on the device path with a
// Z buffer (the device sorts by depth), else the depth-sorted trees.
void SelectPolygonEmitter(ViewPort *viewport);

// Far to near; each always answers 0. A group node is drawn by walking its own
// tree; the outline walk outlines a group's tree in its place.
i16 DrawPolygonTree(PolygonNode *node);
i16 DrawPolygonTreeOutline(PolygonNode *node, u16 colour);
// A depth bucket's tree drawn as those two draw it from its root.
i16 DrawBucketTree(u16 bucket);
i16 DrawBucketTreeOutline(u16 bucket, u16 colour);
// Clips a node to the screen and draws it at once through PolygonRoutine; 0.
i16 ClipAndDrawPolygon(PolygonNode *node);

// The one-byte per-polygon routines.
void DrawPolygon8(PolygonNode *node);
void DrawPolygon8Queued(PolygonNode *node);
// As DrawPolygon8, the type taken through a zone map of TEX_TYPES entries.
void DrawPolygon8Mapped(PolygonNode *node, const u16 *map);
// Through CurrentRemapTable: the queued converter table.
void DrawPolygon8Remapped(PolygonNode *node);
void DrawPolygonOutlineRemapped(PolygonNode *node);
// The closed outline of one node through the window line primitive, the
// closing edge first; coordinates truncated.
void DrawPolygonOutline(PolygonNode *node, u32 colour);
