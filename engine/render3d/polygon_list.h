// The frame's depth-sorted polygon list: the node pool, the 16 depth buckets and
// the transformed-coordinate list the nodes' vertices live in.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/render3d/screen_vertex.h"

struct Texture;
struct TCoord;
struct Facet;

// Polygon flags.
enum : u16 {
    PLF_DISTANCE1 = 0x0001,
    PLF_DISTANCE2 = 0x0002,
    PLF_SCREEN_FACING = 0x0004,
    PLF_GROUP = 0x0008,
    PLF_FROM_SHAPE = 0x0010, // passed on from the shape's flag 0x0004
    PLF_UNCLIPPED_LINE = 0x0020,
    PLF_FROM_OBJECT = 0x0040, // passed on from the instance's flag 0x10000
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
    // The tree's order (polygon_sort.h), started afresh by its first node:
    // the farthest node, where the walk starts, and the search tree of the
    // keys beyond the key slots.
    u32 Farthest;
    u32 Search;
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

// The polygon being emitted; its PolygonVertexCount vertices start at
// CoordListNext. Whoever emits sets these, then calls the viewport's
// AddPolygon and moves CoordListNext past the vertices.
extern u32 PolygonVertexCount;
extern ::Texture *PolygonTexture; // an emitter may replace it by a member of its chain
extern u8 PolygonShade;
extern u8 PolygonTag;
extern Facet *PolygonFacet; // or null
extern u16 PolygonExtraA, PolygonExtraB;
extern u8 PolygonExtraByte;
// Not null while an object is drawn as one group: its polygons go into this
// node's tree. The object walk clears it before every draw routine.
extern PolygonNode *GroupNode;

// No polygon being emitted and no group open: the state above cleared, as
// every emptying of the frame's lists does.
void ForgetCurrentPolygon();

// Bucket of a sort key: 0 for negative keys, key / 16384 up to 15.
u16 DepthBucketOf(i64 key);

// Fatal "CCoordList overflow. Increase MaxCoords." unless n vertices and the
// growth of clipping them (a near cut and four screen edges: 5 more, and one
// to spare) fit at CoordListNext. Every writer of the list calls it first; 0,
// or -1 should the report return.
i16 CoordListRoom(u32 n);

// The next node of the frame's pool, its tree links cleared; null (after the
// fatal report) when it would be the pool's last.
PolygonNode *TakePolygonNode();
// A group node at the key, in its bucket's tree (the bucket count unchanged);
// null should the overflow report return.
PolygonNode *AddPolygonNode(i32 key);
// The emitters a viewport's AddPolygon points at: the current polygon into the
// sorted tree (of GroupNode, or of its bucket), or to the hard-polygon list.
i16 AddPolygonToTree(i16 bias, u16 flags);
i16 AddPolygonToList(i16 bias, u16 flags);
// A mesh cell into a group's tree; 1.
i16 AddPolygonToGroup(PolygonNode *group, i16 count, ScreenVertex *vertices, ::Texture *texture,
                      u8 shade);
// Draws a polygon given in screen coordinates at once, unsorted, after copying
// it to the list's cursor; -1 for a null texture.
i16 DrawScreenPolygon(u16 count, const ScreenVertex *vertices, ::Texture *texture, i8 shade);
// One tree walked: -1 (or 0xFFFF for the outline) for null.
i16 DrawPolygonGroup(PolygonNode *node);
i16 DrawPolygonGroupOutline(PolygonNode *node, u16 colour);
