// The depth-sorted polygon list: nodes from the frame's pool, sorted by key
// into one of 16 depth buckets, each an unbalanced binary tree (smaller keys
// nearer, greater or equal farther), or handed to the hard-polygon list.
#include "engine/render3d/polygon_list.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_sort.h"
#include "engine/render3d/raster_frame.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

u32 PolygonVertexCount;
Texture *PolygonTexture;
u8 PolygonShade;
u8 PolygonTag;
Facet *PolygonFacet;
u16 PolygonExtraA, PolygonExtraB;
u8 PolygonExtraByte;
PolygonNode *GroupNode;

namespace {

constexpr i64 LARGEST_KEY = 2147483647;
constexpr float SCREEN_POLYGON_DEPTH = 2147483648.0f;

i16 TruncateRow(float f) {
    i32 y = TruncateToInt(f);
    return (i16)(y < -32768 ? -32768 : y > 32767 ? 32767 : y);
}

struct Extent {
    float minDepth, maxDepth, minY, maxY;
    u16 top; // the first vertex of the smallest y
};

Extent Measure(const ScreenVertex *v, u32 count) {
    if (count == 0) return Extent{0, 0, 0, 0, 0};
    Extent e{v[0].Z, v[0].Z, v[0].Y, v[0].Y, 0};
    for (u32 i = 1; i < count; ++i) {
        if (v[i].Z < e.minDepth) e.minDepth = v[i].Z;
        if (v[i].Z > e.maxDepth) e.maxDepth = v[i].Z;
        if (v[i].Y < e.minY) e.minY = v[i].Y, e.top = (u16)i;
        if (v[i].Y > e.maxY) e.maxY = v[i].Y;
    }
    return e;
}

// The next node of the pool; a frame holds at most MaxPolys - 1.
PolygonNode *TakeNode() {
    if (!PolygonTreeNext) return nullptr;
    if (PolygonTreeNext - PolygonTreePool + 2 > (i64)MaxPolys) {
        ErrorMessage("Polygon display list overflow. Increase MaxPolys.", "", ERR_FATAL, 4);
        return nullptr;
    }
    PolygonNode *node = PolygonTreeNext++;
    node->Nearer = node->Farther = node->Group = nullptr;
    return node;
}

// The texture a polygon this many rows high is drawn with: down the chain while
// the current texture's switch height is above it. A chain that loops ends
// after as many links as there are textures.
Texture *ChainTexture(Texture *t, float height) {
    for (i32 links = 0; t->Linked && height < (float)t->LinkValue && links < MaxTextures; ++links)
        t = t->Linked;
    return t;
}

// Mapped textures of the filtered class are drawn at coarser levels far away.
u16 DistanceLevel(const Texture *t, i64 key) {
    if (!(t->Flags & TXF_DISTANCE_LEVELS) || !(TextureTypeFlags(t->Type) & TTF_FILTERED)) return 0;
    if (key <= 1000) return 0;
    return key <= 2500 ? PLF_DISTANCE1 : PLF_DISTANCE2;
}

// The texture's coordinates, or the facet's own when it has them and the
// texture does not insist on its own.
TCoord *CoordinatesOf(const Texture *t, const Facet *facet) {
    if (facet && (facet->Flags & FF_TCOORDS) && !(t && (t->Flags & TXF_TEXTURE_TCOORDS)))
        return facet->TCoords;
    return t ? t->TCoords : nullptr;
}

// The texture choice shared by both emitters; returns the polygon flags.
u16 ChooseTexture(u16 flags, float height, i64 key) {
    Texture *t = PolygonTexture;
    if (!t) return flags;
    if (t->Flags & TXF_LINKED)
        PolygonTexture = ChainTexture(t, height);
    else
        flags |= DistanceLevel(t, key);
    return flags;
}

void FillFromCurrentPolygon(PolygonNode *node, u16 flags) {
    node->VertexCount = (u16)PolygonVertexCount;
    node->Vertices = CoordListNext;
    node->Texture = PolygonTexture;
    node->Shade = PolygonShade;
    node->Tag = PolygonTag;
    node->PolygonFlags = flags;
    node->ExtraA = PolygonExtraA;
    node->ExtraB = PolygonExtraB;
    node->ExtraByte = PolygonExtraByte;
    node->TCoords = CoordinatesOf(PolygonTexture, PolygonFacet);
}

} // namespace

// The current polygon's state points into the layer's tables and at whatever
// the last emitter was given: a frame, and a layer opened again, start with
// none, so an emitter that sets no facet never reads one freed since.
void ForgetCurrentPolygon() {
    PolygonVertexCount = 0;
    PolygonTexture = nullptr;
    PolygonShade = 0;
    PolygonTag = 0;
    PolygonFacet = nullptr;
    PolygonExtraA = PolygonExtraB = 0;
    PolygonExtraByte = 0;
    GroupNode = nullptr;
}

u16 DepthBucketOf(i64 key) {
    if (key < 0) return 0;
    i64 b = key >> 14;
    return (u16)(b > DEPTH_BUCKETS - 1 ? DEPTH_BUCKETS - 1 : b);
}

i16 CoordListRoom(u32 n) {
    i64 left = CoordListPool ? (i64)MaxCoords - (CoordListNext - CoordListPool) : 0;
    if (left >= (i64)n + 6) return 0;
    ErrorMessage("CCoordList overflow. Increase MaxCoords.", "", ERR_FATAL, 4);
    return -1;
}

PolygonNode *TakePolygonNode() {
    return TakeNode();
}

PolygonNode *AddPolygonNode(i32 key) {
    PolygonNode *node = TakeNode();
    if (!node) return nullptr;
    node->PolygonFlags = PLF_GROUP;
    node->Depth = node->MidDepth = (float)key;
    HangInBucket(DepthBucketOf(key), node);
    return node;
}

i16 AddPolygonToTree(i16 bias, u16 flags) {
    PolygonNode *node = TakeNode();
    if (!node) return 0;
    const Extent e = Measure(CoordListNext, PolygonVertexCount);
    // Only the engine's rasteriser chooses textures by height; the rows are
    // measured either way, since an 8-bit frame draws the tree without it.
    const float height =
        RenderFlags & RENDER_SOFTWARE ? (float)TruncateToInt(e.maxY - e.minY) : 0.0f;
    i64 mid = ((i64)TruncateToInt(e.maxDepth) + TruncateToInt(e.minDepth)) / 2;
    i64 key = mid + bias;
    if (flags & PLF_BACKGROUND) {
        key = LARGEST_KEY + bias < LARGEST_KEY ? LARGEST_KEY + bias : LARGEST_KEY;
        mid = key;
    }
    flags = ChooseTexture(flags, height, key);
    FillFromCurrentPolygon(node, flags);
    node->Depth = (float)key;
    node->MidDepth = (float)mid;
    node->MinDepth = e.minDepth;
    node->MaxDepth = e.maxDepth;
    node->TopVertex = e.top;
    node->Bottom = TruncateRow(e.maxY);
    if (GroupNode) {
        HangInGroup(GroupNode, node);
    } else {
        const u16 bucket = DepthBucketOf(key);
        HangInBucket(bucket, node);
        ++DepthBuckets[bucket].Count;
    }
    return 0;
}

i16 AddPolygonToList(i16 bias, u16 flags) {
    PolygonNode *node = TakeNode();
    if (!node) return 0;
    ScreenVertex *v = CoordListNext;
    const Extent e = Measure(v, PolygonVertexCount);
    const bool measured = RenderFlags & RENDER_SOFTWARE;
    const float height = measured ? e.maxY - e.minY : -4294967296.0f;
    float depth = 0;
    if (flags & PLF_BACKGROUND) {
        // Pushed out to just inside the far distance of the viewport drawn.
        const float far = RasterViewPort ? RasterViewPort->Far : 0.0f;
        depth = (float)bias + far - 10000.0f;
        for (u32 i = 0; i < PolygonVertexCount; ++i) v[i].Z += depth;
    }
    // The chain stops once the switch height is no longer above the height.
    flags = ChooseTexture(flags, height, TruncateToInt(depth));
    FillFromCurrentPolygon(node, flags);
    node->Depth = node->MidDepth = depth;
    node->MinDepth = 2147483648.0f;
    node->MaxDepth = -2147483648.0f;
    node->TopVertex = measured ? e.top : 0;
    node->Bottom = 0;
    if (HardPath.Add) HardPath.Add(node);
    return 0;
}

i16 AddPolygonToGroup(PolygonNode *group, i16 count, ScreenVertex *vertices, Texture *texture,
                      u8 shade) {
    if (!group) return 0;
    PolygonNode *node = TakeNode();
    if (!node) return 0;
    const Extent e = Measure(vertices, count > 0 ? (u32)count : 0);
    const i64 key = ((i64)TruncateToInt(e.minDepth) + TruncateToInt(e.maxDepth)) >> 1;
    node->VertexCount = (u16)count;
    node->Vertices = vertices;
    node->Depth = node->MidDepth = (float)key;
    node->MinDepth = e.minDepth;
    node->MaxDepth = e.maxDepth;
    node->Texture = texture;
    node->Shade = shade;
    node->Tag = 0;
    node->PolygonFlags = 0;
    node->TopVertex = e.top;
    node->Bottom = TruncateRow(e.maxY);
    node->ExtraA = node->ExtraB = 0;
    node->ExtraByte = 0;
    node->TCoords = texture ? texture->TCoords : nullptr;
    HangInGroup(group, node);
    return 1;
}

// The caller's corners are copied to the list's cursor and clipped there, where
// room for the growth of clipping is made sure of; the node is drawn at once
// and never enters a tree.
i16 DrawScreenPolygon(u16 count, const ScreenVertex *vertices, Texture *texture, i8 shade) {
    if (!texture || !vertices) return -1;
    if (CoordListRoom(count) != 0) return -1;
    PolygonNode *node = TakeNode();
    if (!node) return -1;
    memcpy((void *)CoordListNext, vertices, (size_t)count * sizeof(ScreenVertex));
    node->VertexCount = count;
    node->Vertices = CoordListNext;
    node->Depth = node->MidDepth = SCREEN_POLYGON_DEPTH;
    node->MinDepth = node->MaxDepth = 1.0f;
    node->Texture = texture;
    node->Shade = (u8)shade;
    node->Tag = 0;
    node->PolygonFlags = 0;
    node->TopVertex = 0;
    node->Bottom = 100;
    node->ExtraA = node->ExtraB = 0;
    node->ExtraByte = 255;
    node->TCoords = TextureTypeFlags(texture->Type) & TTF_MAPPED ? texture->TCoords : nullptr;
    ClipAndDrawPolygon(node);
    return 0;
}

i16 DrawPolygonGroup(PolygonNode *node) {
    return node ? DrawPolygonTree(node) : -1;
}

i16 DrawPolygonGroupOutline(PolygonNode *node, u16 colour) {
    return node ? DrawPolygonTreeOutline(node, colour) : (i16)-1;
}
