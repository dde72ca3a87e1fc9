// The horizon of a viewport: two per-column tables that bend the horizon line
// and the ground towards the port's edges, and the sky and ground quads drawn
// under the scene each frame.
#pragma once
#include "engine/core/qtypes.h"

struct ViewPort;

// Ports the tables are made for: 2..1600 columns (one 32-bit entry each) and
// at least 2 rows. Other ports have no tables; their sky and ground still draw.
constexpr i32 HORIZON_MIN_SIZE = 2;
constexpr i32 HORIZON_MAX_WIDTH = 1600;

// Makes (or remakes) the handle's tables from the curve factors and offset,
// and sets the detail bits and the shift. Reported -1 for a bad or free
// handle; silent -1 for a port without tables (the values are kept).
i16 OpenHorizon(u16 handle, i32 top, i32 bottom, u16 detail, i16 offset, u16 shift);
// Frees the handle's tables; reported -1 for a bad or free handle.
i16 CloseHorizon(u16 handle);
// The viewport's tables for its port's size, one entry per column: upper a
// 16.16 factor, 1.0 at the centre falling towards the edges by the top
// factor, less the offset; lower the rows the horizon bends down by, most at
// the centre by the bottom factor, none at the edges. The factors and offset
// are kept either way; 0 when tables were made, -1 when there are none.
i16 MakeHorizonTables(ViewPort *viewport, i32 top, i32 bottom, i16 offset);
// Each answers 0, or -1 for a bad or free handle. The first two remake the
// tables with the kept curve factors or offset.
i16 SetHorizonOffset(u16 handle, i16 offset);
i16 SetHorizonCurve(u16 handle, i32 top, i32 bottom);
// Stored only: no drawing reads the shift.
i16 SetHorizonShift(u16 handle, u16 shift);
// Viewport flags 0x0001 and 0x0002 from detail bits 0 and 1.
i16 SetHorizonDetail(u16 handle, u16 detail);
// After the port changed size: existing tables are made again for the new
// size, or freed when it has none.
void FitHorizonTables(ViewPort *viewport);
// The sky and ground quads of a viewport with the horizon flag, drawn at once.
void DrawSkyAndGround(ViewPort *viewport);
