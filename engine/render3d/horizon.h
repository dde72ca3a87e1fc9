// The horizon of a viewport: two per-column tables that bend the horizon line
// and the ground towards the port's edges, and the sky and ground quads drawn
// under the scene each frame.
#pragma once
#include "engine/core/qtypes.h"

struct ViewPort;

// Makes (or remakes) the handle's tables from the curve factors, detail bits,
// offset and shift; 0, or -1 for a bad or free handle.
i16 OpenHorizon(u16 handle, i32 top, i32 bottom, u16 detail, i16 offset, u16 shift);
// The sky and ground quads of a viewport with the horizon flag, drawn at once.
void DrawSkyAndGround(ViewPort *viewport);
