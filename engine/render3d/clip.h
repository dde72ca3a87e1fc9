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
