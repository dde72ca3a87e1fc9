// The renderer's tables, hooks and frame pools, defined once; the 3D layer's
// open sizes and allocates the pools.
#include "engine/render3d/clip.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/mesh_scratch.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster.h"
#include "engine/render3d/viewport.h"

ViewPort *ViewPorts[MAXVIEWPORTS];
ViewPort *CurrentViewPort;
u16 CurrentViewPortNumber;

PolygonNode *PolygonTreePool;
PolygonNode *PolygonTreeNext;
ScreenVertex *CoordListPool;
ScreenVertex *CoordListNext;
DepthBucket DepthBuckets[DEPTH_BUCKETS];
ScreenVertex *SparePoints0;
ScreenVertex *SparePoints1;
ScreenVertex *SparePoints2;
ScreenVertex *SparePoints3;

HardPolygon *HardPolygonPool;
HardPolygon *HardPolygonNext;
u32 NumHardPolygons;
HardPolygonPath HardPath;

i32 *MeshLongCoords[MESH_LONG_COORD_BLOCKS];
u8 MeshScratch[MESH_SCRATCH_BYTES];

PolygonRoutineType PolygonRoutine;
ScreenClipRoutine ScreenClipHook;
NearSplitRoutine NearSplitHook;
