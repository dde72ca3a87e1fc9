// The hard-polygon list: the frame's polygons in the order handed over, each with
// the material to draw it as, for a viewport drawn by a 3D device; and the path
// that fills the list and hands it to the device.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/raster.h"

struct PolygonNode;
struct Window;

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

// The list's appends: the node with its own type, through the depth queue's
// zones, and through a type map (answering the count).
void AddHardPolygon(PolygonNode *node);
void AddHardPolygonQueued(PolygonNode *node);
i32 AddHardPolygonMapped(PolygonNode *node, const u16 *map);
// Prints each entry's point count and texture name.
i32 WListHardPolygons(const HardPolygon *entries, u32 count);
// Draws the node on the window's device on its own, as a fan at depth 100
// with corner colours white, red, green, blue, yellow, magenta, cyan, grey in
// turn (texture and light left out); 0, or -1 for a node of fewer than 3 or
// more than 256 points, a coordinate that is not finite, or a window without
// a device.
i32 WDrawTestPolygon(Window *window, const PolygonNode *node);

// The device's side: a batch written and executed, answering the entries
// taken (0 for a window without a device, a buffer that cannot be locked or
// data that cannot be set, or a first polygon too big for the buffer); and
// the scene bracket on the window of the port being updated.
i32 WDrawHardPolygons(u16 window, HardPolygon *first, u32 count, u16 outline);
// What runs a written batch: the device's WExecute; a benchmark of the writer
// puts a decoder that draws nothing in its place.
extern i32 (*HardExecute)(Window *window);
i32 WBeginScene();
i32 WEndScene();
