// The per-frame drawing of a viewport into its port.
#pragma once
#include "engine/core/qtypes.h"

struct ViewPort;

// Engine timer ticks of the last update's object walk and drawing.
extern u32 ObjectTime;
extern u32 DrawTime;

// Draws the viewport of that handle; also the update routine of port type 0.
// 0, or -1 for a bad or free handle or a port lying outside its window; a port
// that is off draws nothing and answers 0.
i16 UpdateViewPort(u16 handle);
// Every visible object of the list hands its polygons to the viewport through
// its shape's draw routine.
i16 DrawObjectList(u16 objectList, u16 lightList, u16 handle);
// For callers that emit polygons themselves: the frame lists emptied (and,
// for a handle other than NO_HANDLE, its port and the rasteriser chosen), then
// the collected polygons drawn.
i16 BeginViewPortPolygons(u16 handle);
i16 DrawViewPortPolygons(u16 handle);
