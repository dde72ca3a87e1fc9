// The hard-polygon list: the frame's polygons in the order handed over, each with
// the material to draw it as, for a viewport drawn by a 3D device; and the path
// that fills the list and hands it to the device.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/raster.h"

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

// The most entries one device call is handed.
constexpr u32 HARD_POLYGON_BATCH = 250;

// The device path, one routine each: appending a node (plain, and through the
// depth-queue zones), and the scene bracket around the batches of a frame.
// A batch call answers how many entries it took; 0 ends the frame's batches.
typedef i32 (*SceneRoutine)();
typedef i32 (*HardBatchRoutine)(u16 window, HardPolygon *first, u32 count, u16 outline);
struct HardPolygonPath {
    PolygonRoutineType Add;       // AddHardPolygon
    PolygonRoutineType AddQueued; // AddHardPolygonQueued
    SceneRoutine BeginScene;      // WBeginScene
    HardBatchRoutine DrawBatch;   // WDrawHardPolygons
    SceneRoutine EndScene;        // WEndScene
};
extern HardPolygonPath HardPath;

// What the bracket's stand-ins were handed since the record was last cleared;
// they touch no device and take every batch whole.
constexpr u32 HARD_SCENE_BATCHES = 32;
struct HardBatchCall {
    u16 Window;
    u32 First; // entry index in the pool
    u32 Count;
    u16 Outline;
};
struct HardSceneRecord {
    u32 Begins;
    u32 Ends;
    u32 Batches;        // calls made; the first HARD_SCENE_BATCHES are kept
    u32 BatchesInScene; // calls made between a begin and its end
    HardBatchCall Calls[HARD_SCENE_BATCHES];
};
extern HardSceneRecord HardScene;

// The stand-ins themselves, for tests that put them back.
void AddHardPolygonStandIn(PolygonNode *node);
i32 BeginSceneStandIn();
i32 DrawHardPolygonsStandIn(u16 window, HardPolygon *first, u32 count, u16 outline);
i32 EndSceneStandIn();
