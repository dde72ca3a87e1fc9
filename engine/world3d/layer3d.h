// The 3D layer: its table limits and settings, its open and close, and the small
// frame and projection routines kept with it.
#pragma once
#include "engine/core/qtypes.h"

struct ScreenVertex;
struct ViewPort;

// Table limits: the default, then Open3d's arguments, then "config3D.dat".
extern i32 MaxRomCoords, MaxFacets, MaxTextures, MaxObjects, MaxTTextures, MaxRObjects;
extern i32 MaxLights, MaxPolys, MaxCoords, MaxPoints;
extern i32 MaxCollisionVols, MaxBinaryTreeNodes, MaxTCoords, MaxCacheCoords, MaxHardPolygons;
extern i32 MaxBrights, MaxEffects, MaxParticles, MaxTrails;
extern i32 MeshNum, MeshX, MeshY;
// Settings of the same file with no table behind them.
extern i32 MaxLightStrength, HorizonCurveTop, HorizonCurveBottom;
extern i32 DefaultHorizonDetail, DefaultHorizonOffset, DefaultHorizonShift, AmbientLight;

// Render flags, shared by the 3D layer and the renderer.
enum : u32 {
    RENDER_NEAR_CUT = 0x01,        // a polygon was cut at the near plane
    RENDER_DEPTH_QUEUE = 0x02,     // the frame is drawn through depth-queue zones
    RENDER_DUPLICATE_NAMES = 0x04, // report duplicate texture names
    RENDER_COLLISION_FULL = 0x08,  // a collision test filled its result slot
    RENDER_SOFTWARE = 0x10,        // the engine's rasteriser draws even on a 3D device
};
extern u32 RenderFlags;

// 512 bytes: 128 zeros, the highlight curve, 128 times 255.
constexpr u32 SHINY_TABLE_BYTES = 512;
extern u8 *ShinyTable;

i16 SetDefaults3d();
i16 ReadConfig3d(const char *name);
i16 Open3d(i32 maxRomCoords, i32 maxFacets, i32 maxTextures, i32 maxObjects, i32 maxTTextures,
           i32 maxRObjects, i32 maxLights, i32 maxPolys, i32 maxCoords, i32 maxPoints,
           const char *limitsFile);
i16 Close3d(u16 report);

// Frame lists back to their bases and the depth buckets empty.
void ResetFrameLists();
// Closes every viewport: its port, its horizon tables and the record.
i16 CloseAllHorizons();
i16 SetViewPortPriority(i16 priority);
i16 SetViewPortBackground(u16 bitmap);

// The rasteriser's perspective-correct 16-bit fraction for position c of the d
// steps of an edge whose ends lie at depths a and b.
u16 PerspectiveFraction(i16 a, i16 b, u16 c, u16 d);
u16 PerspectiveFractionByOrder(i16 a, i16 b, u16 c, u16 d);
ScreenVertex *ProjectToScreen(const ViewPort *viewport, const ScreenVertex *view,
                              ScreenVertex *screen, float screen2d[2]);
i32 FloatToIntRound(float value);
// -1 when the triangle turns one way on screen, 1 the other, 0 when flat.
i16 ScreenTriangleFacing(const ScreenVertex *p0, const ScreenVertex *p1, const ScreenVertex *p2);
