// Mesh shapes drawn cell by cell from their height grids, and the test of a
// shape's bounds against the view that both draw routines make first.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/landscape.h"

struct RamObject;
struct LightListNode;
struct ViewPort;
struct Texture;

// The cell textures of meshes that are no landscape's patch: "meshcol0" ..
// "meshcol255", null where there is none. Filled the first time such a mesh
// is drawn in a viewport update, so no entry outlives its texture.
extern Texture *DefaultMeshTextures[LANDSCAPE_CELL_TEXTURES];
// Marks the table for filling again; every viewport update starts with it.
void ForgetDefaultMeshTextures();
// The table filled now; answers it.
Texture **FillDefaultMeshTextures();

// Classes of a bounds test. A box of points (or a sphere):
enum : i16 {
    BOX_INSIDE = 0,  // wholly inside the port and the depth range: no clipping
    BOX_CLIP = 2,    // partly outside the port, every point beyond Near
    BOX_NEARER = 3,  // some point at or nearer than Near (or at the far end)
    BOX_OUTSIDE = 4, // wholly outside: nothing is drawn
};
// A mesh's grid box:
enum : i16 {
    GRID_NEARER = -1, // crosses the near plane
    GRID_OUTSIDE = 0,
    GRID_VISIBLE = 1,
};

// The class of the instance's shape bounds in the viewport, the point routine
// chosen by its parent and scale exponent (which also sets CoordScale); a
// parented instance's CurrentMatrix is composed first. A point on the port's
// edge is inside it; a depth equal to Near is nearer, one equal to Far within.
// Bounds of another kind answer GRID_VISIBLE.
i16 GenerateMesh(RamObject *object, ViewPort *viewport);

// The cells of a mesh (u16 heights), each inside the view and facing it, as
// one group of the polygon list; 0.
i16 DrawMeshPolygons(RamObject *object, LightListNode *lights, ViewPort *viewport);
// The same with the heights read as signed.
i16 DrawMeshPolygons16(RamObject *object, LightListNode *lights, ViewPort *viewport);
