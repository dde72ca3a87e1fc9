// The edge walker every row converter is made of. A polygon is walked down from
// its top vertex along two edges, one pixel row at a time: the first edge
// towards lower vertex indices, the second towards higher ones. Each row below
// the port's top goes to a span filler as the two 20.12 edge positions (in the
// rasteriser state) and the values interpolated at them. What is interpolated
// and which filler takes a row are the template's parameter, a rows record
// (the kind) chosen once per polygon; the walk itself tests neither depth nor
// kind.
//
// A rows record R provides:
//   Values                 what one edge carries besides x
//   Half(step)             the half step an edge starts with: toward zero for
//                          the flat and Gouraud kinds, an arithmetic shift for
//                          the textured ones
//   Begin(values, start vertex, end vertex, height, y)
//                          a new segment taken at row y, `height` rows long
//   Step(values)           one row down
//   Span(left, right, y)   row y to the filler
#pragma once
#include <cstdint>
#include "engine/display2d/draw_state.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/span_fillers.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/texture.h"

namespace scan {

// A vertex's window column or row, truncated toward zero and held within 16
// bits, as the node's end row is: 20.12 edges and their differences then fit
// 32 bits whatever a vertex holds (NaN counts as the least).
inline i32 Truncate16(float f) {
    if (!(f > -32768.0f)) return -32768;
    if (f >= 32767.0f) return 32767;
    return (i32)f;
}

// A texture coordinate as 16.16 texels of a side `size` texels long: the
// fraction limited to 0..1 (files may hold anything), then the texels to the
// last one, so that no filler reads outside the texture.
inline i32 TexelCoord(float c, u32 size) {
    if (!(c > 0.0f)) c = 0.0f;
    if (c > 1.0f) c = 1.0f;
    i64 t = (i64)((double)c * size * 65536.0);
    i64 limit = ((i64)size << 16) - 1;
    if (limit > INT32_MAX) limit = INT32_MAX;
    return (i32)(t < limit ? t : limit);
}

// A view depth as the perspective arithmetic takes it: 1..32767, limited
// before the conversion (race depths pass 16 bits, the sky's overflow 32).
inline i32 Depth16(float z) {
    if (!(z > 1.0f)) return 1;
    if (z >= 32767.0f) return 32767;
    return (i32)z;
}

// A value stepped along an edge: unsigned, so that stepping wraps where it
// would overflow. Inside a segment it never does: the value stays between its
// two ends on every row that is drawn. Both ends lie in 0..2^31 - 1 (texels,
// lights) or within 2^28 of 0 (columns), so their difference fits 32 bits.
struct Lerp {
    u32 value;
    i32 step;
    template <class R> void Begin(i32 a, i32 b, i32 rows) {
        step = (b - a) / rows;
        value = (u32)a + (u32)R::Half(step);
    }
    void Step() { value += (u32)step; }
    i32 Get() const { return (i32)value; }
};

// Half steps of the two families.
struct TowardZero {
    static i32 Half(i32 step) { return step / 2; }
};
struct Shifted {
    static i32 Half(i32 step) { return step >> 1; }
};

template <class R> struct Edge {
    Lerp x;
    i32 endRow;         // row of the vertex the edge runs to
    u32 end;            // that vertex
    u32 left;           // vertex steps left: one turn of the polygon
    typename R::Values values;
};

// The two ways through a polygon: down its rows, the edges carrying x, or
// (for the column converters) across its columns, the edges carrying y.
struct RowAxis {
    static float Major(const ScreenVertex &p) { return p.Y; }
    static float Minor(const ScreenVertex &p) { return p.X; }
};
struct ColumnAxis {
    static float Major(const ScreenVertex &p) { return p.X; }
    static float Minor(const ScreenVertex &p) { return p.Y; }
};

// The segment taken when the walk reaches an edge's end row: vertices are
// passed until one lies below row y, so horizontal (and rising) edges vanish,
// and the segment starts at the last vertex passed. False when a whole turn
// of the polygon finds none. (Across columns: read column for row, and x for
// y.)
template <class R, bool Down, class Axis = RowAxis>
inline bool NextSegment(const R &kind, const ScreenVertex *v, u32 count, Edge<R> &e, i32 y) {
    u32 start;
    do {
        if (e.left == 0) return false;
        --e.left;
        start = e.end;
        e.end = Down ? (e.end == 0 ? count - 1 : e.end - 1) : (e.end + 1 == count ? 0 : e.end + 1);
        e.endRow = Truncate16(Axis::Major(v[e.end]));
    } while (e.endRow <= y);
    i32 height = e.endRow - y;
    e.x.template Begin<R>(Truncate16(Axis::Minor(v[start])) * 4096, Truncate16(Axis::Minor(v[e.end])) * 4096,
                          height);
    kind.Begin(e.values, start, e.end, height, y);
    return true;
}

// Walks a node whose TopVertex and Bottom are set. Rows run from the top
// vertex's row to the end row (cut to ClipBottom + 1); rows above the port's
// top are walked but not drawn, so a polygon cut at the top keeps its edges.
template <class R> void Walk(const PolygonNode *node, const R &kind) {
    u32 count = node->VertexCount;
    u32 top = node->TopVertex;
    const ScreenVertex *v = node->Vertices;
    if (count < 2 || top >= count || !v) return;
    LoadRasterClip();
    i32 y = Truncate16(v[top].Y);
    i32 end = node->Bottom;
    if (end > Raster.ClipBottom) end = Raster.ClipBottom + 1;
    if (y >= end) return;
    const i32 portTop = Raster.PortTop;
    Edge<R> l{}, r{};
    l.end = r.end = top;
    l.endRow = r.endRow = y;
    l.left = r.left = count;
    for (; y < end; ++y) {
        if (y >= l.endRow && !NextSegment<R, true>(kind, v, count, l, y)) return;
        if (y >= r.endRow && !NextSegment<R, false>(kind, v, count, r, y)) return;
        if (y >= portTop) {
            Raster.RasterRow = DrawBuffer + (size_t)y * Raster.LineBytes;
            Raster.LeftX = l.x.Get();
            Raster.RightX = r.x.Get();
            kind.Span(l.values, r.values, y);
        }
        l.x.Step();
        r.x.Step();
        R::Step(l.values);
        R::Step(r.values);
    }
}

// A texture with texels to read: a texel block, both sides, and rows no
// farther apart than the width (a texel row must never start past the block).
inline bool HasTexels(const Texture *t) {
    return t && t->PixelsCopy && t->Width && t->Height && t->WidthShift <= 15 &&
           (1u << t->WidthShift) <= t->Width;
}

// The texture's texels made the rasteriser's; false (and nothing changed)
// when it has none.
inline bool UseTexels(const Texture *t) {
    if (!HasTexels(t)) return false;
    Raster.Texels = t->PixelsCopy;
    Raster.RowShift = t->WidthShift;
    Raster.TextureWidth = t->Width;
    Raster.TextureHeight = t->Height;
    return true;
}

// The polygon's texture made the rasteriser's, with what the vertex loaders
// need of it. False when there is nothing to sample: no texels or no
// coordinates.
struct TextureSource {
    const ScreenVertex *v;
    const TCoord *tc;
    u32 width, height;
    bool Load(const PolygonNode *node) {
        const Texture *t = node->Texture;
        if (!node->TCoords || !UseTexels(t)) return false;
        v = node->Vertices;
        tc = node->TCoords;
        width = t->Width;
        height = t->Height;
        return true;
    }
    i32 U(u32 k) const { return TexelCoord(tc[k].U, width); }
    i32 V(u32 k) const { return TexelCoord(tc[k].V, height); }
};

// A vertex's light in the converters' form: (vertex value x polygon
// intensity) << 8, whose top bits (>> 16) are a combined intensity 0..254.
inline i32 Light(u32 vertexValue, u32 shade) {
    return (i32)((vertexValue * shade) << 8);
}

// ---- Rows records ----

// One colour for the whole polygon. Fill is the filler: a routine pointer, or
// a record whose call the walker inlines.
template <class Fill> struct FlatRowsOf : TowardZero {
    struct Values {};
    Fill fill;
    u32 colour;
    void Begin(Values &, u32, u32, i32, i32) const {}
    static void Step(Values &) {}
    void Span(const Values &, const Values &, i32) const { fill(colour); }
};
using FlatRows = FlatRowsOf<SpanColourRoutine>;

// Intensity along the edges; the filler takes its top bits. Fill as the flat
// kind's.
template <class Fill> struct GouraudRowsOf : TowardZero {
    struct Values {
        Lerp i;
    };
    Fill fill;
    const ScreenVertex *v;
    u32 shade;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.i.template Begin<GouraudRowsOf>(Light(v[s].Intensity, shade), Light(v[e].Intensity, shade), rows);
    }
    static void Step(Values &a) { a.i.Step(); }
    void Span(const Values &l, const Values &r, i32) const { fill(l.i.Get() >> 16, r.i.Get() >> 16); }
};
using GouraudRows = GouraudRowsOf<SpanShadeRoutine>;

// Intensity and shine along the edges, both handled alike.
struct ShineRows : TowardZero {
    struct Values {
        Lerp i, h;
    };
    SpanShineRoutine fill;
    const ScreenVertex *v;
    u32 shade;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.i.Begin<ShineRows>(Light(v[s].Intensity, shade), Light(v[e].Intensity, shade), rows);
        a.h.Begin<ShineRows>(Light(v[s].Shine, shade), Light(v[e].Shine, shade), rows);
    }
    static void Step(Values &a) { a.i.Step(), a.h.Step(); }
    void Span(const Values &l, const Values &r, i32) const {
        fill(l.i.Get() >> 16, r.i.Get() >> 16, l.h.Get() >> 16, r.h.Get() >> 16);
    }
};

// u and v stepped along the edges. Fill as the flat kind's.
template <class Fill> struct TextureRowsOf : Shifted {
    struct Values {
        Lerp u, v;
    };
    Fill fill;
    TextureSource src;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.u.template Begin<TextureRowsOf>(src.U(s), src.U(e), rows);
        a.v.template Begin<TextureRowsOf>(src.V(s), src.V(e), rows);
    }
    static void Step(Values &a) { a.u.Step(), a.v.Step(); }
    void Span(const Values &l, const Values &r, i32) const {
        fill(l.u.Get(), l.v.Get(), r.u.Get(), r.v.Get());
    }
};
using TextureRows = TextureRowsOf<SpanTextureRoutine>;

// u, v and intensity stepped along the edges; the filler takes the intensity
// in the converters' form.
struct ShadedRows : Shifted {
    struct Values {
        Lerp u, v, i;
    };
    SpanShadedRoutine fill;
    TextureSource src;
    u32 shade;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.u.Begin<ShadedRows>(src.U(s), src.U(e), rows);
        a.v.Begin<ShadedRows>(src.V(s), src.V(e), rows);
        a.i.Begin<ShadedRows>(Light(src.v[s].Intensity, shade), Light(src.v[e].Intensity, shade), rows);
    }
    static void Step(Values &a) { a.u.Step(), a.v.Step(), a.i.Step(); }
    void Span(const Values &l, const Values &r, i32) const {
        fill(l.u.Get(), l.v.Get(), r.u.Get(), r.v.Get(), l.i.Get(), r.i.Get());
    }
};

// Perspective edges: instead of stepping u and v, every row recomputes them at
// the fraction f (0 at the segment's start vertex, 65535 at its end) of the
// way along the edge in space: u = start u (with its half step) + f x ((end u
// - start u) >> 16), then limited to [0, limit].
struct PerspectiveEdge {
    i32 u0, v0;   // at the start vertex, half a step in
    i32 du, dv;   // (end - start) >> 16
    i32 a, b;     // depths of the start and end vertices, 1..32767
    i32 endRow;   // the end vertex's row
    i32 height;   // its rows below the start vertex's
    void Begin(const TextureSource &src, u32 s, u32 e, i32 rows, i32 startRow, i32 endRowOf) {
        i32 us = src.U(s), ue = src.U(e), vs = src.V(s), ve = src.V(e);
        u0 = us + (i32)((((i64)ue - us) / rows) >> 1);
        v0 = vs + (i32)((((i64)ve - vs) / rows) >> 1);
        du = (ue - us) >> 16;
        dv = (ve - vs) >> 16;
        a = Depth16(src.v[s].Z);
        b = Depth16(src.v[e].Z);
        endRow = endRowOf;
        height = endRowOf - startRow;
    }
};

// The largest 16.16 coordinate a perspective kind lets through on a side of
// `size` texels: `back` short of the side's end.
inline i32 SideLimit(u32 size, i32 back) {
    i64 limit = ((i64)size << 16) - back;
    return (i32)(limit < INT32_MAX ? limit : INT32_MAX);
}

inline i32 AtFraction(i32 start, i32 delta, u32 f, i32 limit) {
    i64 x = start + (i64)f * delta;
    return (i32)(x < 0 ? 0 : x > limit ? limit : x);
}

// f = 65535 - clamp(((c b) << 16) / (d a - (a - b) c), 0, 65535) for the
// start depth a, end depth b, c rows left and d rows in all; 0 when the
// divisor is 0.
inline u32 EdgeFraction(i32 a, i32 b, i32 c, i32 d) {
    i64 divisor = (i64)d * a - ((i64)a - b) * c;
    if (divisor == 0) return 0;
    i64 q = (((i64)c * b) << 16) / divisor;
    return (u32)(65535 - (q < 0 ? 0 : q > 65535 ? 65535 : q));
}

// Per-row perspective for the per-pixel perspective fillers, which also take
// the depth at each edge: start + ((end - start) x f >> 16).
template <class Fill, class Depth> struct PerspectiveRowsOf : Shifted {
    struct Values {
        PerspectiveEdge p;
    };
    Fill fill;
    TextureSource src;
    i32 uLimit, vLimit;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.p.Begin(src, s, e, rows, Truncate16(src.v[s].Y), Truncate16(src.v[e].Y));
    }
    static void Step(Values &) {}
    void At(const PerspectiveEdge &p, i32 y, i32 &u, i32 &v, Depth &z) const {
        u32 f = EdgeFraction(p.a, p.b, p.endRow - y, p.height);
        u = AtFraction(p.u0, p.du, f, uLimit);
        v = AtFraction(p.v0, p.dv, f, vLimit);
        z = (Depth)(p.a + (i32)((((i64)p.b - p.a) * f) >> 16));
    }
    void Span(const Values &l, const Values &r, i32 y) const {
        i32 ul, vl, ur, vr;
        Depth zl, zr;
        At(l.p, y, ul, vl, zl);
        At(r.p, y, ur, vr, zr);
        fill(ul, vl, ur, vr, zl, zr);
    }
};
using PerspectiveRows = PerspectiveRowsOf<SpanPerspectiveRoutine, i32>;
using PerspectiveFloatRows = PerspectiveRowsOf<SpanPerspectiveFloatRoutine, float>;

// Floor edges: the per-row correction alone, with the fraction by depth
// order; the rows go to the affine texture fillers (Fill as the flat kind's).
template <class Fill> struct FloorRowsOf : Shifted {
    struct Values {
        PerspectiveEdge p;
    };
    Fill fill;
    TextureSource src;
    i32 uLimit, vLimit;
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.p.Begin(src, s, e, rows, Truncate16(src.v[s].Y), Truncate16(src.v[e].Y));
    }
    static void Step(Values &) {}
    i32 At(const PerspectiveEdge &p, i32 y, i32 &u) const {
        u32 f = PerspectiveFractionByOrder((i16)p.a, (i16)p.b, (u16)(p.endRow - y), (u16)p.height);
        u = AtFraction(p.u0, p.du, f, uLimit);
        return AtFraction(p.v0, p.dv, f, vLimit);
    }
    void Span(const Values &l, const Values &r, i32 y) const {
        i32 ul, ur;
        i32 vl = At(l.p, y, ul), vr = At(r.p, y, ur);
        fill(ul, vl, ur, vr);
    }
};
using FloorRows = FloorRowsOf<SpanTextureRoutine>;

} // namespace scan
