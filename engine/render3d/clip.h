// The clipping hooks the 3D layer installs when it opens: the near-plane split
// and the screen-edge clipper, called by everything through the hooks.
#pragma once
#include "engine/core/qtypes.h"

struct ScreenVertex;
struct ViewPort;
struct Texture;

// Each cuts a polygon in place and answers the points left; either may replace
// a mapped texture by a temporary one carrying the new coordinates.
typedef u16 (*ScreenClipRoutine)(u16 count, ScreenVertex *points, ViewPort *viewport,
                                 Texture **texture);
typedef u16 (*NearSplitRoutine)(u16 count, ScreenVertex *points, ViewPort *viewport,
                                Texture **front, Texture **back);

extern ScreenClipRoutine ScreenClipHook;
extern NearSplitRoutine NearSplitHook;

u16 ClipPolygonToScreen(u16 count, ScreenVertex *points, ViewPort *viewport, Texture **texture);
u16 ClipPolygonNear(u16 count, ScreenVertex *points, ViewPort *viewport, Texture **front,
                    Texture **back);

// Temporary textures carry a clipped polygon's new texture coordinates for one
// frame. They are taken from the end of the texture table downwards, each
// search starting below the last one taken; FrameTextureScan is that last
// (lowest) one, null when none was taken since the frame lists were reset.
// Whoever takes one keeps it up to date.
extern Texture *FrameTextureScan;
// Frees every temporary texture from the end of the table down to
// FrameTextureScan, then gives back the frame's texture coordinates.
void FreeFrameTextures();
