// Clipping of screen polygons: the outcode test, the near-plane split and the
// screen-edge clipper (the two hooks the 3D layer installs when it opens and
// everything calls), screen-aligned rectangles, lines, and the per-frame
// temporary textures that carry a clipped polygon's new texture coordinates.
//
// Every clip uses the selected port's clip box, as the rasteriser does: its
// left and top (never below 0), ClipRight and ClipBottom, inclusive. Lines are
// cut to those pixels; polygons to the area they cover, up to ClipRight + 1
// and ClipBottom + 1, so that a polygon cut here fills the same pixels as one
// the scan converter cuts itself.
#pragma once
#include "engine/core/qtypes.h"

struct ScreenVertex;
struct ViewPort;
struct Texture;

// The clip buffers' size. A pass that would add more than one vertex can only
// come from a polygon that is not convex, which is dropped: so a near split
// gives at most count + 1 vertices and a screen clip at most count + 4, within
// the room the coordinate list keeps for them (CoordListRoom).
constexpr u16 CLIP_BUFFER_VERTICES = 20;

// Outcode bits of a screen vertex.
enum : u8 {
    CLIP_LEFT = 0x01,
    CLIP_RIGHT = 0x02,
    CLIP_BOTTOM = 0x04,
    CLIP_TOP = 0x08,
    CLIP_NEAR = 0x10,
    CLIP_FAR = 0x20,
};

// 1 when every vertex is inside the clip box and between near and far, -1
// when the polygon is certainly outside, 0 when it needs clipping (or may
// surround the screen). A polygon without vertices is inside.
i16 ClipTestPolygon(u16 count, const ScreenVertex *vertices, float farDepth, float nearDepth);

// Each cuts a polygon in place and answers the points left; either may replace
// a texture of the filtered class by a temporary one carrying the new
// coordinates (the facet's own when PolygonFacet has them and the texture does
// not insist on its own). A polygon that cannot be cut within the clip
// buffers, or only into a shape that is not convex, answers 0.
typedef u16 (*ScreenClipRoutine)(u16 count, ScreenVertex *points, ViewPort *viewport,
                                 Texture **texture);
typedef u16 (*NearSplitRoutine)(u16 count, ScreenVertex *points, ViewPort *viewport,
                                Texture **front, Texture **back);

extern ScreenClipRoutine ScreenClipHook;
extern NearSplitRoutine NearSplitHook;

// The hooks set to the two clippers below, and the run's one report of a
// full texture table allowed again; the 3D layer's open calls it.
void InstallClipHooks();

// View-space points cut at the viewport's Near (depth >= Near is kept); the
// list needs room for count + 1. Sets RENDER_NEAR_CUT when it cut. front and
// back may be null, and so may the textures they hold; when both slots hold
// one texture, one temporary serves both. A count of 2 is a line.
u16 ClipPolygonNear(u16 count, ScreenVertex *points, ViewPort *viewport, Texture **front,
                    Texture **back);
// A line's two points: the end behind Near moved onto it. 2, or 0 when the
// whole line is behind.
u16 ClipLineNear(ScreenVertex *points, ViewPort *viewport);
// Screen points cut to the clip box's area: left, right, top, bottom. The list
// needs room for count + 4. Depth and texture coordinates are interpolated
// perspective-correctly, x, y and the light bytes linearly.
u16 ClipPolygonToScreen(u16 count, ScreenVertex *points, ViewPort *viewport, Texture **texture);
// A line (count 2) cut to the clip box: 2, or 0 when none of it is inside.
u16 ClipLineToScreen(u16 count, ScreenVertex *points, ViewPort *viewport);
// A rectangle whose corners are axis-aligned on the screen (TEX_MAP3), cut to
// the clip box's area: PolygonExtraA and PolygonExtraB become the texels cut
// off its left and top, modulo the texture's width and height. The count, or
// 0 when the rectangle misses the box.
u16 ClipScreenRect(u16 count, ScreenVertex *points, ViewPort *viewport, const Texture *texture);

// The fraction of the way in space of a point t of the way across the screen
// from depth za to depth zb: t za / ((1 - t) zb + t za), worked from the
// nearer end; t itself for a zero denominator; held to 0..1.
float PerspectiveClipFraction(float za, float zb, float t);

// Temporary textures carry a clipped polygon's new texture coordinates for one
// frame. They are taken from the end of the texture table downwards, each
// search starting below the last one taken; FrameTextureScan is that last
// (lowest) one, null when none was taken since the frame lists were reset.
extern Texture *FrameTextureScan;
// A temporary copy of source (flag TXF_TEMPORARY added), or a cleared
// temporary record for null. A mapped source's copy gets max(15, count + 6)
// coordinates from the frame's top of the tcoord pool, enough for any clip of
// a polygon of count vertices: as many of the source's as fit, the first
// repeated after them. Null when the table has no free record (reported once
// a run) or the coordinates could not be had.
Texture *AllocTextureTCoords(const Texture *source, u16 count);
// Frees every temporary texture from the end of the table down to
// FrameTextureScan, then gives back the frame's texture coordinates.
void FreeFrameTextures();
