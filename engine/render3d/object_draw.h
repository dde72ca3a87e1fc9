// The draw routines the shape reader stores in each shape by its kind.
#pragma once
#include "engine/core/qtypes.h"

struct RamObject;
struct LightListNode;
struct ViewPort;

// Polygon shapes (kind 0): points transformed, lit and projected, facets
// handed to the viewport's polygon list.
i16 DrawPolygonObject(RamObject *object, LightListNode *lights, ViewPort *viewport);
// Meshes (kind 1): the height grid drawn cell by cell.
i16 DrawMeshObject(RamObject *object, LightListNode *lights, ViewPort *viewport);
