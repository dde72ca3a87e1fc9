// The horizon: a viewport's two per-column tables, their setters, and the sky
// and ground quads drawn under each frame's scene.
#include "engine/render3d/horizon.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/trig.h"
#include "engine/display2d/port.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/texture.h"

namespace {

// Every quad vertex lies this deep, and its node sorts beyond any polygon.
constexpr float QUAD_DEPTH = 536870912.0f;
constexpr float QUAD_KEY = 2147483648.0f;
// The quads reach this far from the centre, sideways and along the line, on
// ports up to twice as wide.
constexpr float QUAD_REACH = 500.0f;
constexpr i32 QUAD_REACH_WIDTH = 1000;

struct PortSize {
    i32 width, height;
};

PortSize SizeOf(const ViewPort *vp) {
    const Port *p = PortPointer(vp->PortHandle);
    if (!p) return PortSize{0, 0};
    return PortSize{(i32)p->X1 - p->X0 + 1, (i32)p->Y1 - p->Y0 + 1};
}

bool HasTables(PortSize s) {
    return s.width >= HORIZON_MIN_SIZE && s.width <= HORIZON_MAX_WIDTH &&
           s.height >= HORIZON_MIN_SIZE;
}

// Nothing may go on reading freed tables: the rasteriser's copies go with them.
void FreeTables(ViewPort *vp) {
    if (vp->HorizonUpper) {
        if (RasterHorizon1 == vp->HorizonUpper) RasterHorizon1 = nullptr;
        QFree(vp->HorizonUpper);
        vp->HorizonUpper = nullptr;
    }
    if (vp->HorizonLower) {
        if (RasterHorizon2 == vp->HorizonLower) RasterHorizon2 = nullptr;
        QFree(vp->HorizonLower);
        vp->HorizonLower = nullptr;
    }
}

void SetDetail(ViewPort *vp, u16 detail) {
    vp->Flags = (u16)((vp->Flags & ~VPF_HORIZON_DETAIL) | (detail & VPF_HORIZON_DETAIL));
    vp->HorizonDetail = detail;
}

// The quad at the list's cursor, on its own node, clipped and drawn at once.
// The cursor moves past every vertex the clipper left, since a device port
// keeps the node until the frame's end.
void DrawQuad(const float (&corners)[4][2], Texture *texture) {
    if (CoordListRoom(4) != 0) return;
    PolygonNode *node = TakePolygonNode();
    if (!node) return;
    ScreenVertex *v = CoordListNext;
    for (u32 i = 0; i < 4; ++i) {
        v[i] = ScreenVertex{};
        v[i].X = corners[i][0], v[i].Y = corners[i][1], v[i].Z = QUAD_DEPTH;
        v[i].Intensity = 255;
    }
    node->VertexCount = 4;
    node->Vertices = v;
    node->Depth = node->MidDepth = QUAD_KEY;
    node->MinDepth = node->MaxDepth = QUAD_DEPTH;
    node->Texture = texture;
    node->Shade = 255;
    node->Tag = 0;
    node->PolygonFlags = 0;
    node->TopVertex = 0;
    node->Bottom = 100;
    node->ExtraA = node->ExtraB = 0;
    node->ExtraByte = 0;
    node->TCoords = TextureTypeFlags(texture->Type) & TTF_MAPPED ? texture->TCoords : nullptr;
    ClipAndDrawPolygon(node);
    CoordListNext += node->VertexCount > 4 ? node->VertexCount : 4;
}

} // namespace

i16 OpenHorizon(u16 handle, i32 top, i32 bottom, u16 detail, i16 offset, u16 shift) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) {
        ErrorMessage("Cannot open horizon for a NULL viewport.", "Call SetCurrentViewPort.",
                     ERR_SERIOUS, 4);
        return -1;
    }
    FreeTables(vp);
    SetDetail(vp, detail);
    vp->HorizonShift = shift;
    vp->HorizonTop = top, vp->HorizonBottom = bottom, vp->HorizonOffset = offset;
    if (!HasTables(SizeOf(vp))) return -1;
    vp->HorizonUpper = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "Memory for horizon table.");
    vp->HorizonLower = (u32 *)QMalloc(HORIZON_TABLE_BYTES, "Memory for horizon table (lower).");
    if (!vp->HorizonUpper || !vp->HorizonLower) {
        FreeTables(vp);
        return -1;
    }
    return MakeHorizonTables(vp, top, bottom, offset);
}

i16 CloseHorizon(u16 handle) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) {
        ErrorMessage("Cannot Close horizon for a NULL viewport.", "", ERR_SERIOUS, 4);
        return -1;
    }
    FreeTables(vp);
    return 0;
}

// Column i lies a = |i - half| / half of the way to an edge (16.16); its
// cosine c of a quarter turn times a is 1.0 at the centre and 0 at the edges.
// Products are 64-bit; a top factor at or below -1.0 would leave the upper
// denominator at or below 0, which counts as 1.
i16 MakeHorizonTables(ViewPort *vp, i32 top, i32 bottom, i16 offset) {
    if (!vp) return -1;
    vp->HorizonTop = top, vp->HorizonBottom = bottom, vp->HorizonOffset = offset;
    const PortSize size = SizeOf(vp);
    if (!vp->HorizonUpper || !vp->HorizonLower || !HasTables(size)) return -1;
    const i64 half = size.width / 2, hh = size.height / 2;
    for (i32 i = 0; i < size.width; ++i) {
        const i64 distance = i >= half ? i - half : half - i;
        const i64 a = (distance << 16) / half;
        const i64 c = Sin((i32)(((a << 10) >> 16) + 1024));
        i64 denominator = ((0x10000 + (((0x10000 - c) * top) >> 16)) * hh) >> 16;
        if (denominator < 1) denominator = 1;
        const i64 upper = ((hh << 16) / denominator) - offset;
        const i64 lower = ((hh * (((c * bottom) >> 16) + 0x10000)) >> 16) - hh;
        vp->HorizonUpper[i] = (u32)upper;
        vp->HorizonLower[i] = (u32)(lower < 0 ? 0 : lower);
    }
    return 0;
}

i16 SetHorizonOffset(u16 handle, i16 offset) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) return -1;
    MakeHorizonTables(vp, vp->HorizonTop, vp->HorizonBottom, offset);
    return 0;
}

i16 SetHorizonCurve(u16 handle, i32 top, i32 bottom) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) return -1;
    MakeHorizonTables(vp, top, bottom, vp->HorizonOffset);
    return 0;
}

i16 SetHorizonShift(u16 handle, u16 shift) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) return -1;
    vp->HorizonShift = shift;
    return 0;
}

i16 SetHorizonDetail(u16 handle, u16 detail) {
    ViewPort *vp = ViewPortPointer(handle);
    if (!vp) return -1;
    SetDetail(vp, detail);
    return 0;
}

void FitHorizonTables(ViewPort *vp) {
    if (!vp || !vp->HorizonUpper || !vp->HorizonLower) return;
    if (HasTables(SizeOf(vp)))
        MakeHorizonTables(vp, vp->HorizonTop, vp->HorizonBottom, vp->HorizonOffset);
    else
        FreeTables(vp);
}

// The horizon line runs through the centre, rolled by the camera's roll and
// moved by its pitch; each quad spans it and reaches 500 x hs rows beyond it,
// hs being half a percent of the port's height, and 500 pixels either side of
// the centre. On ports wider than 1000 every sideways reach, across and along
// the line, is half the width instead: level, the quads still meet both sides,
// and rolled, the line leans by hs tan(roll) as on any narrower port. The
// pitch terms stay as they are.
void DrawSkyAndGround(ViewPort *vp) {
    if (!vp) return;
    const Port *port = PortPointer(vp->PortHandle);
    if (!port) return;
    const float s = vp->RollSin, c = vp->RollCos;
    const float cx = (float)port->CentreX, cy = (float)port->CentreY;
    const float hs = 0.005f * (float)((i32)port->Y1 - port->Y0);
    const float k = vp->PitchSin * (float)(10 * (vp->ProjectionDistance / 25) + 100);
    const i32 width = (i32)port->X1 - port->X0 + 1;
    const float r =
        width > QUAD_REACH_WIDTH ? QUAD_REACH * (float)width / QUAD_REACH_WIDTH : QUAD_REACH;
    const float a[2] = {cx + s * k + r * c, cy + hs * (r * s - c * k)};
    const float b[2] = {cx + s * k - r * c, cy + hs * (-r * s - c * k)};
    if (vp->GroundTexture) {
        const float ground[4][2] = {{a[0], a[1]},
                                    {b[0], b[1]},
                                    {cx - r * c - r * s, cy + hs * (r * c - r * s)},
                                    {cx + r * c - r * s, cy + hs * (r * c + r * s)}};
        DrawQuad(ground, vp->GroundTexture);
    }
    if (vp->SkyTexture) {
        const float sky[4][2] = {{a[0], a[1]},
                                 {b[0], b[1]},
                                 {cx + r * s - r * c, cy + hs * (-r * c - r * s)},
                                 {cx + r * s + r * c, cy + hs * (r * s - r * c)}};
        DrawQuad(sky, vp->SkyTexture);
    }
}
