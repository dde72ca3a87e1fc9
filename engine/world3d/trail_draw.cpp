// Drawing a trail: the ring of edge-point pairs from the oldest to the newest,
// one quad between each pair with a texture and the next, tested against the
// port and cut to it when it crosses an edge.
#include "engine/render3d/clip.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/trail.h"

namespace {

// One edge point in view space, then on the screen at full light.
ScreenVertex Project(const ViewPort *vp, const FloatVector4 &world) {
    ScreenVertex view{}, screen{};
    WorldToView(vp, &world, &view);
    view.Intensity = 255;
    ProjectPoint(vp, &view, &screen);
    return screen;
}

// The quad into the polygon list, cut to the port when it crosses an edge;
// -1 when the coordinate list has no room.
i16 EmitQuad(ViewPort *vp, const ScreenVertex (&corners)[4], Texture *texture, i16 bias) {
    // Nearer than Near the projection is held at Near, which would put the
    // quad in front of everything.
    for (const ScreenVertex &c : corners)
        if (c.Z < vp->Near) return 0;
    if (CoordListRoom(4) != 0) return -1;
    ScreenVertex *out = CoordListNext;
    for (u16 k = 0; k < 4; ++k) out[k] = corners[k];
    const i16 test = ClipTestPolygon(4, out, vp->Far, vp->Near);
    u16 count = 4;
    if (test < 0) return 0;
    if (test == 0) count = ScreenClipHook ? ScreenClipHook(4, out, vp, &texture) : 0;
    if (count == 0) return 0;
    PolygonVertexCount = count;
    PolygonTexture = texture;
    PolygonShade = 255;
    PolygonTag = 0;
    PolygonFacet = nullptr;
    PolygonExtraA = PolygonExtraB = 0;
    PolygonExtraByte = 0;
    vp->AddPolygon(bias, 0);
    CoordListNext += count;
    return 0;
}

} // namespace

i16 DrawTrail(RamObject *object, LightListNode *, ViewPort *viewport) {
    const RomObject *shape = object ? object->Shape : nullptr;
    if (!shape || shape->Kind != SHAPE_TRAIL || !shape->TrailRing || shape->RingUsed < 2 ||
        !viewport || !viewport->AddPolygon)
        return 0;
    const TrailPoint *ring = shape->TrailRing;
    const i16 bias = (i16)(shape->DepthOffset + object->DepthBias);
    u16 at = shape->RingStart;
    ScreenVertex left = Project(viewport, ring[at].Left);
    ScreenVertex right = Project(viewport, ring[at].Right);
    for (u16 i = 1; i < shape->RingUsed; ++i) {
        const u16 next = (u16)((shape->RingStart + i) % shape->RingSize);
        const ScreenVertex nextLeft = Project(viewport, ring[next].Left);
        const ScreenVertex nextRight = Project(viewport, ring[next].Right);
        if (Texture *texture = ring[at].Texture) {
            const ScreenVertex corners[4] = {left, right, nextRight, nextLeft};
            if (EmitQuad(viewport, corners, texture, bias) != 0) return -1;
        }
        left = nextLeft, right = nextRight, at = next;
    }
    return 0;
}
