// Sutherland-Hodgman clipping of one polygon at a time: the near split in view
// space, the four screen edges in screen space, and their two-point forms for
// lines. The texture coordinates of a filtered texture travel with the
// vertices through the clip buffers and end up in a temporary texture.
#include "engine/display2d/blit_area.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"

namespace {

// A vertex in the clip buffers with the coordinates of up to two textures.
struct ClipVertex {
    ScreenVertex v;
    TCoord tc[2];
};

// A pass that would add more than one vertex: the polygon is not convex.
constexpr u16 DROPPED = 0xFFFF;

struct ClipState {
    ClipVertex a[CLIP_BUFFER_VERTICES];
    ClipVertex b[CLIP_BUFFER_VERTICES];
} C;

struct Box {
    float left, right, top, bottom;
};

// Lines are cut to the box's pixels, whose positions their ends are.
Box PixelBox() {
    return Box{(float)ClipLeft(), (float)ClipRight, (float)ClipTop(), (float)ClipBottom};
}

// Polygons are cut to the area the box's pixels cover, to the far sides of
// its last column and row: the scan converter draws the rows above a
// polygon's lowest point, so a polygon cut at the last row's top would leave
// that row empty where one the converter cuts itself fills it.
Box AreaBox() {
    return Box{(float)ClipLeft(), (float)ClipRight + 1.0f, (float)ClipTop(),
               (float)ClipBottom + 1.0f};
}

bool Inside(const Box &b, const ScreenVertex &v) {
    return v.X >= b.left && v.X <= b.right && v.Y >= b.top && v.Y <= b.bottom;
}

// Fractions held to 0..1 (NaN gives 0), so no interpolation leaves its edge.
float Fraction(float t) {
    return t > 1.0f ? 1.0f : t >= 0.0f ? t : 0.0f;
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

u8 LerpByte(u8 a, u8 b, float t) {
    const float v = (float)a + ((float)b - (float)a) * t;
    return (u8)(v >= 255.0f ? 255.0f : v > 0.0f ? v : 0.0f);
}

TCoord LerpCoord(const TCoord &a, const TCoord &b, float s) {
    return TCoord{Lerp(a.U, b.U, s), Lerp(a.V, b.V, s)};
}

// Where a texture's coordinates come from: the polygon's facet or the texture.
struct Coordinates {
    const TCoord *list;
    u32 entries;
};

// Only textures of the filtered class carry their coordinates through a clip.
Coordinates CoordinatesToCarry(const Texture *t) {
    if (!t || !(TextureTypeFlags(t->Type) & TTF_FILTERED)) return Coordinates{nullptr, 0};
    const Facet *f = PolygonFacet;
    if (f && (f->Flags & FF_TCOORDS) && f->TCoords && !(t->Flags & TXF_TEXTURE_TCOORDS))
        return Coordinates{f->TCoords, (u32)f->PointCount + 1};
    if (!t->TCoords || !t->TCoordCount) return Coordinates{nullptr, 0};
    return Coordinates{t->TCoords, t->TCoordCount};
}

// A source with fewer coordinates than the polygon has vertices repeats its
// last for the rest.
TCoord CoordinateOf(const Coordinates &c, u32 i) {
    return c.list[i < c.entries ? i : c.entries - 1];
}

// The caller's polygon into buffer a, with the coordinates of each channel.
void Load(const ScreenVertex *points, u16 count, const Coordinates *channels, u16 used) {
    for (u16 i = 0; i < count; ++i) {
        C.a[i].v = points[i];
        for (u16 k = 0; k < used; ++k) C.a[i].tc[k] = CoordinateOf(channels[k], i);
    }
}

void Store(const ClipVertex *from, u16 count, ScreenVertex *points) {
    for (u16 i = 0; i < count; ++i) points[i] = from[i].v;
}

// The temporary that carries channel k's clipped coordinates, or null. Its
// coordinate count becomes the polygon's.
Texture *CarryCoordinates(const Texture *source, const ClipVertex *from, u16 count, u16 k,
                          u16 countIn) {
    Texture *t = AllocTextureTCoords(source, countIn);
    if (!t) return nullptr;
    if (!t->TCoords) {
        t->Flags = TXF_FREE;
        return nullptr;
    }
    for (u16 i = 0; i < count; ++i) t->TCoords[i] = from[i].tc[k];
    t->TCoords[count] = from[0].tc[k];
    t->PointCount = (u8)count;
    t->TCoordCount = (u8)(count + 1);
    t->Flags |= TXF_TEMPORARY | TXF_TEXTURE_TCOORDS;
    return t;
}

// Texture slots after a clip that changed the polygon: each carried channel's
// texture replaced by its temporary. Without one the texture stays, which the
// rasteriser can draw only while its own coordinates reach every vertex:
// false when they do not.
bool ReplaceTextures(Texture **slots[2], const Coordinates *channels, u16 used,
                     const ClipVertex *from, u16 count, u16 countIn) {
    bool drawable = true;
    for (u16 k = 0; k < used; ++k) {
        Texture *t = CarryCoordinates(*slots[k], from, count, k, countIn);
        if (t)
            *slots[k] = t;
        else if (count > channels[k].entries)
            drawable = false;
    }
    return drawable;
}

// ---- The near split ----

// The crossing of the near plane between a and b: on the plane exactly, x, y
// and the light bytes linearly between the ends. Answers the fraction.
float CrossNear(const ScreenVertex &a, const ScreenVertex &b, float nearDepth, ScreenVertex *c) {
    const float t = Fraction((nearDepth - a.Z) / (b.Z - a.Z));
    c->X = Lerp(a.X, b.X, t);
    c->Y = Lerp(a.Y, b.Y, t);
    c->Z = nearDepth;
    c->Intensity = LerpByte(a.Intensity, b.Intensity, t);
    c->Shine = LerpByte(a.Shine, b.Shine, t);
    c->Spare[0] = c->Spare[1] = 0;
    return t;
}

// One pass against depth >= nearDepth, a to b for every edge, the last vertex
// closing the polygon; the coordinates linearly, as x and y.
u16 SplitNear(const ClipVertex *in, u16 n, ClipVertex *out, float nearDepth, u16 used) {
    u16 m = 0;
    for (u16 i = 0; i < n; ++i) {
        const ClipVertex &a = in[i];
        const ClipVertex &b = in[i + 1 < n ? i + 1 : 0];
        const bool aIn = a.v.Z >= nearDepth, bIn = b.v.Z >= nearDepth;
        if (aIn) {
            if (m > n) return DROPPED;
            out[m++] = a;
        }
        if (aIn == bIn) continue;
        if (m > n) return DROPPED;
        ClipVertex &c = out[m++];
        const float t = CrossNear(a.v, b.v, nearDepth, &c.v);
        for (u16 k = 0; k < used; ++k) c.tc[k] = LerpCoord(a.tc[k], b.tc[k], t);
    }
    return m;
}

// ---- The screen edges ----

enum Axis { AXIS_X, AXIS_Y };

template <Axis A> float Along(const ScreenVertex &v) {
    return A == AXIS_X ? v.X : v.Y;
}
template <Axis A> float Across(const ScreenVertex &v) {
    return A == AXIS_X ? v.Y : v.X;
}

// The crossing of edge e between a and b: on the edge exactly, the other
// screen coordinate and the light bytes linearly, depth and texture
// coordinates perspective-correctly.
template <Axis A>
void Cross(const ClipVertex &a, const ClipVertex &b, float e, u16 used, ClipVertex *c) {
    const float t = Fraction((e - Along<A>(a.v)) / (Along<A>(b.v) - Along<A>(a.v)));
    const float s = PerspectiveClipFraction(a.v.Z, b.v.Z, t);
    const float across = Lerp(Across<A>(a.v), Across<A>(b.v), t);
    c->v.X = A == AXIS_X ? e : across;
    c->v.Y = A == AXIS_X ? across : e;
    c->v.Z = Lerp(a.v.Z, b.v.Z, s);
    c->v.Intensity = LerpByte(a.v.Intensity, b.v.Intensity, t);
    c->v.Shine = LerpByte(a.v.Shine, b.v.Shine, t);
    c->v.Spare[0] = c->v.Spare[1] = 0;
    for (u16 k = 0; k < used; ++k) c->tc[k] = LerpCoord(a.tc[k], b.tc[k], s);
}

// One screen edge: LOW keeps coordinates >= e, else <= e.
template <Axis A, bool LOW> bool Keeps(const ScreenVertex &v, float e) {
    return LOW ? Along<A>(v) >= e : Along<A>(v) <= e;
}

template <Axis A, bool LOW>
u16 ClipEdge(const ClipVertex *in, u16 n, ClipVertex *out, float e, u16 used) {
    u16 m = 0;
    for (u16 i = 0; i < n; ++i) {
        const ClipVertex &a = in[i];
        const ClipVertex &b = in[i + 1 < n ? i + 1 : 0];
        const bool aIn = Keeps<A, LOW>(a.v, e), bIn = Keeps<A, LOW>(b.v, e);
        if (aIn) {
            if (m > n) return DROPPED;
            out[m++] = a;
        }
        if (aIn == bIn) continue;
        if (m > n) return DROPPED;
        Cross<A>(a, b, e, used, &out[m++]);
    }
    return m;
}

// The four passes between the two buffers; a pass that would keep every
// vertex is skipped.
struct Passes {
    ClipVertex *in, *out;
    u16 n;
    // False when nothing is left or the polygon is dropped.
    template <Axis A, bool LOW> bool Edge(float e, u16 used) {
        u16 i = 0;
        while (i < n && Keeps<A, LOW>(in[i].v, e)) ++i;
        if (i == n) return true;
        const u16 m = ClipEdge<A, LOW>(in, n, out, e, used);
        if (m == 0 || m == DROPPED) return false;
        ClipVertex *const t = in;
        in = out, out = t, n = m;
        return true;
    }
};

// The two-point form: the end outside edge e moved onto it, worked from the
// first point to the second whichever end it is. False when neither is inside.
template <Axis A, bool LOW> bool ClipLineEdge(ClipVertex *p, float e) {
    const bool in0 = Keeps<A, LOW>(p[0].v, e), in1 = Keeps<A, LOW>(p[1].v, e);
    if (!in0 && !in1) return false;
    if (in0 != in1) {
        ClipVertex c;
        Cross<A>(p[0], p[1], e, 0, &c);
        p[in0 ? 1 : 0] = c;
    }
    return true;
}

// Texels cut off an edge, modulo the texture's size along it.
u16 TileOffset(float cut, u16 size) {
    if (!(cut > 0.0f) || size == 0) return 0;
    const u64 texels = cut >= 4294967296.0f ? 0xFFFFFFFFull : (u64)cut;
    return (u16)(texels % size);
}

} // namespace

float PerspectiveClipFraction(float za, float zb, float t) {
    float s = t;
    if (za <= zb) {
        const float d = zb - (zb - za) * t;
        if (d != 0.0f) s = t * za / d;
    } else {
        const float d = za - (za - zb) * (1.0f - t);
        if (d != 0.0f) s = 1.0f - (1.0f - t) * zb / d;
    }
    return Fraction(s);
}

u16 ClipLineNear(ScreenVertex *points, ViewPort *viewport) {
    RenderFlags &= ~(u32)RENDER_NEAR_CUT;
    if (!points || !viewport) return 0;
    const float nearDepth = viewport->Near;
    const bool in0 = points[0].Z >= nearDepth, in1 = points[1].Z >= nearDepth;
    if (!in0 && !in1) return 0;
    if (in0 != in1) {
        ScreenVertex c;
        CrossNear(points[0], points[1], nearDepth, &c);
        points[in0 ? 1 : 0] = c;
        RenderFlags |= RENDER_NEAR_CUT;
    }
    return 2;
}

u16 ClipPolygonNear(u16 count, ScreenVertex *points, ViewPort *viewport, Texture **front,
                    Texture **back) {
    if (count == 2) return ClipLineNear(points, viewport);
    RenderFlags &= ~(u32)RENDER_NEAR_CUT;
    if (!points || !viewport || count == 0) return 0;
    const float nearDepth = viewport->Near;
    u16 behind = 0;
    for (u16 i = 0; i < count; ++i) behind += points[i].Z >= nearDepth ? 0 : 1;
    if (!behind) return count;
    if (behind == count) return 0;
    if (count >= CLIP_BUFFER_VERTICES) return 0;

    // Channel 0 the front texture, channel 1 the back one unless it is the same.
    Texture **slots[2];
    Coordinates channels[2];
    u16 used = 0;
    Texture *f = front ? *front : nullptr, *b = back ? *back : nullptr;
    if (Coordinates c = CoordinatesToCarry(f); c.list) slots[used] = front, channels[used++] = c;
    if (b != f)
        if (Coordinates c = CoordinatesToCarry(b); c.list) slots[used] = back, channels[used++] = c;
    Load(points, count, channels, used);

    // Some vertex is kept and some is not: the polygon is cut.
    const u16 m = SplitNear(C.a, count, C.b, nearDepth, used);
    if (m == DROPPED || m == 0) return 0;
    if (!ReplaceTextures(slots, channels, used, C.b, m, count)) return 0;
    if (back && front && b == f) *back = *front;
    Store(C.b, m, points);
    RenderFlags |= RENDER_NEAR_CUT;
    return m;
}

u16 ClipPolygonToScreen(u16 count, ScreenVertex *points, ViewPort *, Texture **texture) {
    if (count == 0 || !points) return 0;
    const Box box = AreaBox();
    u16 outside = 0;
    for (u16 i = 0; i < count; ++i) outside += Inside(box, points[i]) ? 0 : 1;
    if (!outside) return count;
    if (count > CLIP_BUFFER_VERTICES - 4) return 0;

    Texture **slots[1] = {texture};
    Coordinates channels[1];
    u16 used = 0;
    if (texture)
        if (Coordinates c = CoordinatesToCarry(*texture); c.list) channels[used++] = c;
    Load(points, count, channels, used);

    Passes p{C.a, C.b, count};
    if (!p.Edge<AXIS_X, true>(box.left, used) || !p.Edge<AXIS_X, false>(box.right, used) ||
        !p.Edge<AXIS_Y, true>(box.top, used) || !p.Edge<AXIS_Y, false>(box.bottom, used))
        return 0;
    if (!ReplaceTextures(slots, channels, used, p.in, p.n, count)) return 0;
    Store(p.in, p.n, points);
    return p.n;
}

u16 ClipLineToScreen(u16 count, ScreenVertex *points, ViewPort *) {
    if (count != 2 || !points) return 0;
    const Box box = PixelBox();
    ClipVertex p[2];
    p[0].v = points[0];
    p[1].v = points[1];
    if (!ClipLineEdge<AXIS_X, true>(p, box.left) || !ClipLineEdge<AXIS_X, false>(p, box.right) ||
        !ClipLineEdge<AXIS_Y, true>(p, box.top) || !ClipLineEdge<AXIS_Y, false>(p, box.bottom))
        return 0;
    points[0] = p[0].v;
    points[1] = p[1].v;
    return 2;
}

u16 ClipScreenRect(u16 count, ScreenVertex *points, ViewPort *, const Texture *texture) {
    if (count == 0 || !points) return 0;
    const Box box = AreaBox();
    float minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
    for (u16 i = 1; i < count; ++i) {
        minX = points[i].X < minX ? points[i].X : minX;
        maxX = points[i].X > maxX ? points[i].X : maxX;
        minY = points[i].Y < minY ? points[i].Y : minY;
        maxY = points[i].Y > maxY ? points[i].Y : maxY;
    }
    if (!(maxX > box.left && minX < box.right && maxY > box.top && minY < box.bottom)) return 0;
    PolygonExtraA = TileOffset(box.left - minX, texture ? texture->Width : 0);
    PolygonExtraB = TileOffset(box.top - minY, texture ? texture->Height : 0);
    for (u16 i = 0; i < count; ++i) {
        ScreenVertex &v = points[i];
        v.X = v.X < box.left ? box.left : v.X > box.right ? box.right : v.X;
        v.Y = v.Y < box.top ? box.top : v.Y > box.bottom ? box.bottom : v.Y;
    }
    return count;
}
