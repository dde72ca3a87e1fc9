// The frame's depth-sorted polygon list: the node pool, the 16 depth buckets and
// the transformed-coordinate list the nodes' vertices live in.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/screen_vertex.h"

struct Texture;
struct TCoord;

// Polygon flags.
enum : u16 {
    PLF_DISTANCE1 = 0x0001,
    PLF_DISTANCE2 = 0x0002,
    PLF_SCREEN_FACING = 0x0004,
    PLF_GROUP = 0x0008,
    PLF_UNCLIPPED_LINE = 0x0020,
    PLF_NEAR_CUT = 0x0080,
    PLF_BACKGROUND = 0x0100,
};

struct PolygonNode {
    u16 VertexCount; // 2 for a line
    ScreenVertex *Vertices;
    float Depth;    // sort key
    float MidDepth; // mean depth without the bias
    float MinDepth;
    float MaxDepth;
    ::Texture *Texture;
    u8 Shade;
    u8 Tag;
    u16 PolygonFlags;
    PolygonNode *Nearer;  // smaller keys
    PolygonNode *Farther; // keys greater or equal
    PolygonNode *Group;   // a group node's own tree
    u16 TopVertex;
    i16 Bottom;
    u16 ExtraA;
    u16 ExtraB;
    u8 ExtraByte;
    TCoord *TCoords;
};

constexpr u16 DEPTH_BUCKETS = 16;
constexpr i32 DEPTH_BUCKET_SPAN = 16384;

struct DepthBucket {
    u32 Count; // polygons added to the tree directly
    PolygonNode *Root;
    i32 LowerBound; // bucket i: i x DEPTH_BUCKET_SPAN
};

// Made by Open3d: MaxPolys nodes and MaxCoords vertices, emptied every frame.
extern PolygonNode *PolygonTreePool;
extern PolygonNode *PolygonTreeNext;
extern ScreenVertex *CoordListPool;
extern ScreenVertex *CoordListNext;
extern DepthBucket DepthBuckets[DEPTH_BUCKETS];
// Working lists of MaxPoints entries for one object's points.
extern ScreenVertex *SparePoints0;
extern ScreenVertex *SparePoints1;
extern ScreenVertex *SparePoints2;
extern ScreenVertex *SparePoints3;
