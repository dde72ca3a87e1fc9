// An instance's drawn facets into the viewport's polygon list: each facet's
// texture pair for the frame, the side it is seen from, its light, its points
// at the coordinate list's cursor (cut at the near plane when the instance
// straddles it), and the screen test that decides whether it is drawn as it
// is, cut to the screen's edges or dropped. One loop serves every variant; the
// variant is a template argument, so the per-facet work makes no choice of
// path.
#include "engine/world3d/instance_draw.h"
#include <cstring>
#include "engine/core/trig.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/transform_points.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/float_truncate.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

u32 PolygonsDrawn;

namespace {

enum Path {
    UNCLIPPED,   // wholly inside the view: screen points as they are
    CLIPPED,     // screen points, each polygon tested against the view
    NEAR_SPLIT,  // view points cut at the near plane, then projected and tested
    POINT_BLOCK, // the screen points laid down as one block first
};

struct TexturePair {
    Texture *front, *back;
};

// Of n frames, the one facing the eye: the instance's heading (from
// CurrentMatrix) against the camera's, with each frame centred on its angle.
u8 FrameByAngle(u32 n, const ViewPort *viewport) {
    if (n == 0) return 0;
    const i32 heading = ArcTan2(TruncateToInt(CurrentMatrix.Row[0][2] * 65536.0f),
                                TruncateToInt(CurrentMatrix.Row[2][2] * 65536.0f));
    const i32 angle = (i32)(4096 / (2 * n)) + viewport->Angles[1] - heading;
    return (u8)((u32)(angle & 4095) * n / 4096);
}

// The texture pair a facet shows this frame. The instance's texture frame
// serves every facet; NO_TEXTURE_FRAME sends each to its own frame slot, of
// which there are only twelve, so later facets show frame 0, or, following
// the angle, the frame computed without keeping it. Frames are signed bytes,
// taken modulo the facet's pairs so that no frame reads past them.
TexturePair TexturesOf(RamObject *object, const Facet &facet, u32 index, const ViewPort *viewport) {
    if (!(facet.Flags & FF_PAIRS)) return TexturePair{facet.Front, facet.Back};
    const u32 pairs = facet.PairCount;
    u8 *slot = index < ANIM_FRAME_SLOTS ? (u8 *)&object->ParentName[index] : nullptr;
    u8 angled = 0;
    if (facet.Flags & FF_FRAME_BY_ANGLE) {
        angled = FrameByAngle(pairs, viewport);
        if (slot) *slot = angled;
    }
    i32 frame = 0;
    if (object->TextureFrame != NO_TEXTURE_FRAME)
        frame = (i8)object->TextureFrame;
    else if (facet.Flags & FF_FRAME_BY_ANGLE)
        frame = angled;
    else if (slot)
        frame = (i8)*slot;
    if (pairs == 0) return TexturePair{facet.FrontPairs[0], facet.BackPairs[0]};
    frame %= (i32)pairs;
    if (frame < 0) frame += (i32)pairs;
    return TexturePair{facet.FrontPairs[2 * frame], facet.BackPairs[2 * frame]};
}

// Positive when points a, b, c run clockwise on the screen (y grows
// downwards): the facet's front is seen.
float Winding(const ScreenVertex *p, u32 a, u32 b, u32 c) {
    return (p[b].X - p[a].X) * (p[c].Y - p[a].Y) - (p[c].X - p[a].X) * (p[b].Y - p[a].Y);
}

// The texture of the side seen, or null when that side is not drawn. A facet
// that may not be flat gets a second look from points 1, 2, 3 (a triangle's
// second look is its first).
Texture *SideSeen(const ScreenVertex *p, u16 count, TexturePair pair, const Facet &facet) {
    if (pair.front == pair.back) return pair.front;
    Texture *t = Winding(p, 0, 1, 2) > 0.0f ? pair.front : pair.back;
    if (!t && (facet.Flags & FF_NOT_FLAT))
        t = Winding(p, 1, 2, 3 % count) > 0.0f ? pair.front : pair.back;
    return t;
}

// The facet's light for a texture of a lit type: kept in FBrights, or lit now
// and kept there; 255 for the other types. Without a run nothing is kept and
// the facet is lit every frame.
u8 FacetShade(RamObject *object, const Facet &facet, u32 index, const Texture *texture,
              const LightListNode *lights, const FloatVector4 *world) {
    if (!(TextureTypeFlags(texture->Type) & TTF_FACET_BRIGHTS)) return 255;
    u8 *run = object->FBrights;
    if (run && (object->Flags & ROF_BRIGHTS_FROZEN)) return run[index];
    const u8 b = CalcFacetBrightness(&facet, lights, world);
    if (run) run[index] = b;
    return b;
}

// A line's width at one end: its width byte at the end's depth, no nearer
// than Near, held to what the node keeps.
u16 LineWidth(u8 width, float depth, const ViewPort *viewport) {
    const i32 w = TruncateToInt(ProjectSize(viewport, depth, (float)width));
    return (u16)(w < 0 ? 0 : w > 0xFFFF ? 0xFFFF : w);
}

struct Emitter {
    RamObject *object;
    ViewPort *viewport;
    const LightListNode *lights;
    const FloatVector4 *world;
    const ScreenVertex *points; // screen points, the block, or view points to split
    u16 key;                    // instance bias + shape offset
    u16 flags;

    void HandOver(i16 bias, u16 polygonFlags, u16 count) {
        PolygonVertexCount = count;
        viewport->AddPolygon(bias, polygonFlags);
        CoordListNext += count;
    }

    // The facet's points at the cursor; the count left (0 when the near plane
    // leaves nothing). The near split may replace the textures by temporary
    // ones carrying cut coordinates.
    template <Path P> u16 LayPoints(const Facet &facet, u16 n, TexturePair *pair) {
        ScreenVertex *to = CoordListNext;
        if constexpr (P != NEAR_SPLIT) {
            for (u16 k = 0; k < n; ++k) to[k] = points[facet.Points[k]];
            return n;
        } else {
            // Room for what the near split writes: one vertex more than it is given.
            ScreenVertex local[CLIP_BUFFER_VERTICES];
            for (u16 k = 0; k < n; ++k) local[k] = points[facet.Points[k]];
            const u16 m = NearSplitHook(n, local, viewport, &pair->front, &pair->back);
            for (u16 k = 0; k < m; ++k) ProjectPoint(viewport, &local[k], &to[k]);
            return m;
        }
    }

    void Line(const Facet &facet, i16 bias, u16 lineFlags, Texture *front) {
        PolygonTexture = front;
        PolygonShade = 255;
        PolygonExtraA = LineWidth(facet.LineWidths[0], CoordListNext[0].Z, viewport);
        PolygonExtraB = LineWidth(facet.LineWidths[1], CoordListNext[1].Z, viewport);
        if (facet.Flags & FF_LINE_BYTES)
            HandOver(bias, (u16)(lineFlags | PLF_UNCLIPPED_LINE), 2);
        else if (ClipLineToScreen(2, CoordListNext, viewport) == 2)
            HandOver(bias, lineFlags, 2);
    }

    template <Path P> void Polygon(i16 bias, u16 polygonFlags, u16 count) {
        if constexpr (P == UNCLIPPED || P == POINT_BLOCK) {
            ++PolygonsDrawn;
            HandOver(bias, polygonFlags, count);
        } else {
            const i16 inside = ClipTestPolygon(count, CoordListNext, viewport->Far, viewport->Near);
            if (inside > 0) {
                ++PolygonsDrawn;
                HandOver(bias, polygonFlags, count);
                return;
            }
            if (inside < 0) return;
            if (PolygonTexture->Type == TEX_MAP3)
                count = ClipScreenRect(count, CoordListNext, viewport, PolygonTexture);
            if (count) count = ScreenClipHook(count, CoordListNext, viewport, &PolygonTexture);
            if (count) HandOver(bias, polygonFlags, count);
        }
    }

    // False when the coordinate list is full: the instance is left there.
    template <Path P> bool Emit(Facet &facet, u32 index) {
        const u16 n = facet.PointCount;
        if (n < 2 || n > MAXFACETPOINTS) return true;
        PolygonFacet = &facet;
        PolygonTag = facet.Tag;
        PolygonExtraByte = 0;
        u16 polygonFlags = P == POINT_BLOCK ? (u16)(flags | PLF_POINT_BLOCK) : flags;
        if constexpr (P == CLIPPED || P == NEAR_SPLIT) {
            RenderFlags &= ~(u32)RENDER_NEAR_CUT;
            polygonFlags &= (u16)~PLF_NEAR_CUT;
        }
        TexturePair pair = TexturesOf(object, facet, index, viewport);
        if (CoordListRoom(n) != 0) return false;
        const u16 count = LayPoints<P>(facet, n, &pair);
        if (P == NEAR_SPLIT && (RenderFlags & RENDER_NEAR_CUT)) polygonFlags |= PLF_NEAR_CUT;
        if (count == 0) return true;
        const i16 bias = (i16)(u16)(key + facet.Word);
        if (n == 2) {
            Line(facet, bias, polygonFlags, pair.front);
            return true;
        }
        Texture *t = SideSeen(CoordListNext, count, pair, facet);
        if (!t) return true;
        PolygonTexture = t;
        PolygonShade = FacetShade(object, facet, index, t, lights, world);
        PolygonExtraA = PolygonExtraB = 0;
        Polygon<P>(bias, polygonFlags, count);
        return true;
    }

    template <Path P> void Facets() {
        const RomObject *shape = object->Shape;
        for (u32 i = 0; i < shape->FacetCount; ++i) {
            Facet &facet = shape->Facets[i];
            if ((facet.Flags & FF_DRAWN) && !Emit<P>(facet, i)) return;
        }
    }
};

// The world points lighting reads: the instance's cache when it has one (the
// transform then leaves the working list untouched), else the working list.
const FloatVector4 *WorldPointsOf(const RamObject *object) {
    if ((object->Flags & ROF_CACHED) && object->Cache) return object->Cache;
    return reinterpret_cast<const FloatVector4 *>(SparePoints3);
}

Emitter EmitterFor(RamObject *object, ViewPort *viewport, const LightListNode *lights,
                   const ScreenVertex *points, u16 flags) {
    const u16 key = (u16)((u16)object->DepthBias + (u16)object->Shape->DepthOffset);
    return Emitter{object, viewport, lights, WorldPointsOf(object), points, key, flags};
}

bool Drawable(const RamObject *object, const ViewPort *viewport) {
    return object && object->Shape && object->Shape->Facets && viewport && viewport->AddPolygon;
}

} // namespace

i16 DrawRamObject(RamObject *object, ViewPort *viewport, const LightListNode *lights, u16 nearState,
                  u16 flags) {
    // Without a point at or beyond Near there is nothing to see.
    if (!Drawable(object, viewport) || !(nearState & POINTS_BEYOND)) return 0;
    if (nearState & POINTS_NEARER)
        EmitterFor(object, viewport, lights, SparePoints0, flags).Facets<NEAR_SPLIT>();
    else
        EmitterFor(object, viewport, lights, SparePoints1, flags).Facets<CLIPPED>();
    return 0;
}

i16 DrawRamObjectUnclipped(RamObject *object, ViewPort *viewport, const LightListNode *lights, u16,
                           u16 flags) {
    if (Drawable(object, viewport))
        EmitterFor(object, viewport, lights, SparePoints1, flags).Facets<UNCLIPPED>();
    return 0;
}

i16 DrawRamObjectPointBlock(RamObject *object, ViewPort *viewport, const LightListNode *lights, u16,
                            u16 flags) {
    if (!Drawable(object, viewport)) return 0;
    const u16 points = object->Shape->PointCount;
    if (CoordListRoom(points) != 0) return 0;
    ScreenVertex *block = CoordListNext;
    memcpy((void *)block, SparePoints1, (size_t)points * sizeof(ScreenVertex));
    CoordListNext += points;
    EmitterFor(object, viewport, lights, block, flags).Facets<POINT_BLOCK>();
    return 0;
}
