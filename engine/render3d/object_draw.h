// The draw routines the shape reader stores in each shape by its kind.
#pragma once
#include "engine/core/qtypes.h"

struct RamObject;
struct LightListNode;
struct ViewPort;

// Polygon shapes (kind 0): the object rejected on its centre beyond Far, its
// detail level chosen by depth or by size on screen, its points transformed,
// lit and projected, and its facets handed to the viewport's polygon list.
// 0 when it reached the emitter (a request flag on it is then cleared, and
// ROF_EMITTED tells whether any vertex was emitted), -1 when it was rejected.
i16 DrawPolygonObject(RamObject *object, LightListNode *lights, ViewPort *viewport);
// The lighting of an unlit shape as this object sees it under the lights,
// kept as the shape's own point shades; the object's point brights are given
// back, and the normals made for it too. 0, or -1 for a lit shape.
i16 BakeObjectLighting(RamObject *object, LightListNode *lights, ViewPort *viewport);

// Counts since the program started: objects that passed the depth and detail
// tests, objects whose shape's bounds were tested against the view, those
// found wholly outside it, and points transformed.
extern u32 ObjectsDrawn;
extern u32 MeshesGenerated;
extern u32 MeshesCulled;
extern u32 PointsTransformed;
// Meshes (kind 1): the height grid drawn cell by cell.
i16 DrawMeshObject(RamObject *object, LightListNode *lights, ViewPort *viewport);
