// The hard-polygon list: the frame's polygons in the order handed over, each with
// the material to draw it as, for a viewport drawn by a 3D device.
#pragma once
#include "engine/core/qtypes.h"

struct PolygonNode;

struct HardPolygon {
    PolygonNode *Node;
    u16 Material; // the texture type to draw it as
    u16 Skip;     // bit 0 set on a polygon the device pass skipped
};

// Made by Open3d: MaxHardPolygons entries, emptied every frame.
extern HardPolygon *HardPolygonPool;
extern HardPolygon *HardPolygonNext;
extern u32 NumHardPolygons;
