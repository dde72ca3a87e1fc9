// The rasteriser's frame state (the zone tables and the horizon hand-over that
// the per-polygon routines and converters read while a viewport is drawn), the
// choice of the per-polygon routine, and the walks of the polygon trees.
#include "engine/render3d/raster_frame.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/window.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/hard_polygon.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/polygon_sort.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"
#include "platform/device3d.h"

i16 CurrentZone = -1;
u16 RasterZoneLevels[DEPTH_ZONES];
const u8 *RasterZoneTables[DEPTH_ZONES];
i32 RasterZoneDistances[DEPTH_ZONES];
u16 RasterZoneKinds[DEPTH_ZONES];
const u16 *RasterZoneMaps[DEPTH_ZONES];

const u32 *RasterHorizon1;
const u32 *RasterHorizon2;
u32 RasterHorizonMode;
u16 RasterViewFlag10;
ViewPort *RasterViewPort;

void BeginRasterFrame() {}

void SetRasterViewPort(ViewPort *viewport) {
    RasterViewPort = viewport;
    if (!viewport) return;
    RasterHorizon1 = viewport->HorizonUpper;
    RasterHorizon2 = viewport->HorizonLower;
    // Bands have column modes 0, 1 and 2; both detail bits draw as mode 2.
    RasterHorizonMode = (viewport->Flags & 1 ? 1u : 0u) | (viewport->Flags & 2 ? 2u : 0u);
    if (RasterHorizonMode == 3) RasterHorizonMode = 2;
    RasterViewFlag10 = (u16)((viewport->Flags >> 10) & 1);
}

bool DevicePath(const ViewPort *viewport) {
    if ((RenderFlags & RENDER_SOFTWARE) || !viewport || !viewport->Port) return false;
    const Port *p = viewport->Port;
    return p->Window >= 0 && WindowHasDevice(WindowPointer((u16)p->Window));
}

// An emitter of the viewport's owner's own is left in place.
void SelectPolygonEmitter(ViewPort *viewport) {
    if (!viewport) return;
    if (viewport->AddPolygon && viewport->AddPolygon != AddPolygonToTree &&
        viewport->AddPolygon != AddPolygonToList)
        return;
    viewport->AddPolygon = DevicePath(viewport) && (viewport->Flags & VPF_ZBUFFER)
                               ? AddPolygonToList
                               : AddPolygonToTree;
}

namespace {

// The per-polygon routine of a walk for the pixel size. On a device window,
// without the engine's rasteriser, the nodes go to the hard-polygon list at 2
// bytes, and at 4 with a Z buffer (the trees then hold only the meshes'
// groups); sizes without routines draw nothing.
PolygonRoutineType RoutineFor(u32 pixelBytes, bool queued) {
    const bool z = RasterViewPort && (RasterViewPort->Flags & VPF_ZBUFFER);
    if ((pixelBytes == 2 || (pixelBytes == 4 && z)) && DevicePath(RasterViewPort))
        return queued ? HardPath.AddQueued : HardPath.Add;
    if (pixelBytes != 1 && pixelBytes != 2 && pixelBytes != 4) return nullptr;
    const PolygonConverterSet &set = PolygonConverters[pixelBytes];
    return queued ? set.Queued : set.Plain;
}

// Far to near without a stack, however lopsided the tree: before a node's
// farther side is walked, the last node of that side (its nearest) is given a
// thread back to the node; reaching the node again through the thread means
// its farther side is done, and the thread is taken away. Every link is as it
// was when the walk ends.
template <class Visit> void WalkFarToNear(PolygonNode *node, Visit visit) {
    while (node) {
        if (!node->Farther) {
            visit(node);
            node = node->Nearer;
            continue;
        }
        PolygonNode *last = node->Farther;
        while (last->Nearer && last->Nearer != node) last = last->Nearer;
        if (!last->Nearer) {
            last->Nearer = node;
            node = node->Farther;
        } else {
            last->Nearer = nullptr;
            visit(node);
            node = node->Nearer;
        }
    }
}

// Far to near by the trees' order; a group's own nodes in its place. The
// next node and its place in the order are fetched while this one is drawn:
// they lie anywhere in the pool.
template <class Visit> void WalkOrder(PolygonNode *node, Visit visit) {
    while (node) {
        PolygonNode *const next = NextNearer(node);
        if (next) {
            __builtin_prefetch(next);
            __builtin_prefetch(&PolygonOrderPool[next - PolygonTreePool].Next);
        }
        if (node->PolygonFlags & PLF_GROUP)
            WalkOrder(FarthestInGroup(node), visit);
        else
            visit(node);
        node = next;
    }
}

void DrawNode(PolygonNode *node) {
    if (PolygonRoutine) PolygonRoutine(node);
}

} // namespace

void SelectPolygonRenderer(ViewPort *viewport) {
    if (!viewport) return;
    const u16 zones = viewport->ZoneCount < DEPTH_ZONES ? viewport->ZoneCount : DEPTH_ZONES;
    if ((viewport->Flags & VPF_DEPTH_QUEUE) && zones) {
        for (u16 i = 0; i < zones; ++i) {
            const u16 level = viewport->ZoneLevel[i];
            RasterZoneLevels[i] = level;
            RasterZoneTables[i] = level == 0xFFFF ? nullptr : ShadeTablePointer((i16)level);
            RasterZoneDistances[i] = viewport->ZoneDistance[i];
            RasterZoneKinds[i] = viewport->ZoneKind[i];
        }
        for (u16 i = 0; i < DEPTH_ZONES; ++i) RasterZoneMaps[i] = viewport->ZoneMap[i];
        PolygonRoutine = RoutineFor(PixelBytes, true);
        CurrentZone = (i16)(zones - 1);
        RenderFlags |= RENDER_DEPTH_QUEUE;
        CurrentRemapTable = RasterZoneTables[zones - 1];
    } else {
        PolygonRoutine = RoutineFor(PixelBytes, false);
        CurrentZone = -1;
        RenderFlags &= ~(u32)RENDER_DEPTH_QUEUE;
        CurrentRemapTable = nullptr;
    }
}

// The per-polygon routine is read for every node: the zone walk replaces
// itself by the plain one once it has passed the nearest zone.
i16 DrawPolygonTree(PolygonNode *node) {
    WalkFarToNear(node, [](PolygonNode *n) {
        if (n->PolygonFlags & PLF_GROUP) {
            if (n->Group) DrawPolygonTree(n->Group);
        } else if (PolygonRoutine) {
            PolygonRoutine(n);
        }
    });
    return 0;
}

// A bucket in a frame: the order kept beside its tree is the walk's sequence,
// followed without touching the links.
i16 DrawBucketTree(u16 bucket) {
    WalkOrder(FarthestInBucket(bucket), DrawNode);
    return 0;
}

i16 DrawBucketTreeOutline(u16 bucket, u16 colour) {
    WalkOrder(FarthestInBucket(bucket),
              [colour](PolygonNode *n) { DrawPolygonOutline(n, colour); });
    return 0;
}

// A group node has no polygon of its own: its tree is outlined in its place.
i16 DrawPolygonTreeOutline(PolygonNode *node, u16 colour) {
    WalkFarToNear(node, [colour](PolygonNode *n) {
        if (n->PolygonFlags & PLF_GROUP) {
            if (n->Group) DrawPolygonTreeOutline(n->Group, colour);
        } else {
            DrawPolygonOutline(n, colour);
        }
    });
    return 0;
}

void DrawPolygonOutline(PolygonNode *node, u32 colour) {
    const u16 count = node->VertexCount;
    if (!count || !node->Vertices) return;
    const ScreenVertex *v = node->Vertices;
    i32 x = TruncateToInt(v[count - 1].X), y = TruncateToInt(v[count - 1].Y);
    for (u16 i = 0; i < count; ++i) {
        const i32 nx = TruncateToInt(v[i].X), ny = TruncateToInt(v[i].Y);
        DrawPrimitives.WindowLine(x, y, nx, ny, colour);
        x = nx, y = ny;
    }
}

// The node's coordinates are its texture's, not those of whatever facet was
// emitted last; a temporary texture the clipper puts in brings its own.
i16 ClipAndDrawPolygon(PolygonNode *node) {
    if (!PolygonRoutine || !node) return 0;
    u16 count = node->VertexCount;
    if (ScreenClipHook) {
        Facet *const facet = PolygonFacet;
        const Texture *const texture = node->Texture;
        PolygonFacet = nullptr;
        count = ScreenClipHook(count, node->Vertices, RasterViewPort, &node->Texture);
        PolygonFacet = facet;
        if (node->Texture != texture && node->Texture) node->TCoords = node->Texture->TCoords;
    }
    if (count == 0) return 0;
    i32 top = 32767, bottom = -32768;
    u16 topVertex = 0;
    for (u16 i = 0; i < count; ++i) {
        const float y = node->Vertices[i].Y;
        if ((float)top > y) top = TruncateToInt(y), topVertex = i;
        if ((float)bottom < y) bottom = TruncateToInt(y);
    }
    node->TopVertex = topVertex;
    node->Bottom = (i16)(bottom < -32768 ? -32768 : bottom > 32767 ? 32767 : bottom);
    node->VertexCount = count;
    PolygonRoutine(node);
    return 0;
}
