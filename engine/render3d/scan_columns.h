// The edge walker turned on its side, for the converters that fill polygons a
// column at a time (TEX_MAPV, TEX_MAPVT and the walls): from the vertex with
// the least column to the greatest, two edges carrying y in 20.12 and the
// kind's values, every column right of the port's left edge handed to a
// column filler. The records are the row walker's, with Column in place of
// Span.
#pragma once
#include "engine/render3d/scan_edges.h"

namespace scan {

// Columns run from the least vertex column (the first vertex of equal ones)
// up to, not including, the greatest, cut to ClipRight + 1; columns left of
// PortLeft are walked but not drawn. RasterRow is the column's pixel in row 0.
template <u32 Bytes, class R> void WalkColumns(const PolygonNode *node, const R &kind) {
    const u32 count = node->VertexCount;
    const ScreenVertex *v = node->Vertices;
    if (count < 2 || !v) return;
    LoadRasterClip();
    u32 first = 0;
    i32 x = Truncate16(v[0].X), end = x;
    for (u32 i = 1; i < count; ++i) {
        const i32 c = Truncate16(v[i].X);
        if (c < x) x = c, first = i;
        if (c > end) end = c;
    }
    if (end > Raster.ClipRight) end = Raster.ClipRight + 1;
    if (x >= end) return;
    const i32 portLeft = Raster.PortLeft;
    Edge<R> l{}, r{};
    l.end = r.end = first;
    l.endRow = r.endRow = x;
    l.left = r.left = count;
    for (; x < end; ++x) {
        if (x >= l.endRow && !NextSegment<R, true, ColumnAxis>(kind, v, count, l, x)) return;
        if (x >= r.endRow && !NextSegment<R, false, ColumnAxis>(kind, v, count, r, x)) return;
        if (x >= portLeft) {
            Raster.RasterRow = DrawBuffer + (size_t)x * Bytes;
            kind.Column(l.x.Get() >> 12, r.x.Get() >> 12, l.values, r.values, x);
        }
        l.x.Step();
        r.x.Step();
        R::Step(l.values);
        R::Step(r.values);
    }
}

// u and v stepped along the edges, as the row textures do.
struct ColumnTextureRows : Shifted {
    struct Values {
        Lerp u, v;
    };
    ColumnRoutine fill;
    TextureSource src;
    void Begin(Values &a, u32 s, u32 e, i32 columns, i32) const {
        a.u.Begin<ColumnTextureRows>(src.U(s), src.U(e), columns);
        a.v.Begin<ColumnTextureRows>(src.V(s), src.V(e), columns);
    }
    static void Step(Values &a) { a.u.Step(), a.v.Step(); }
    void Column(i32 y1, i32 y2, const Values &l, const Values &r, i32) const {
        fill(y1, y2, l.u.Get(), l.v.Get(), r.u.Get(), r.v.Get());
    }
};

// Walls: every column puts u and v back where perspective has them on each
// edge, from the depths of the edge's two vertices (1..32767, so that race
// depths cannot wrap) and the columns left to its end vertex; then limits
// them to the last texel.
struct WallRows : Shifted {
    struct Values {
        PerspectiveEdge p;
    };
    ColumnRoutine fill;
    TextureSource src;
    i32 uLimit, vLimit;
    void Begin(Values &a, u32 s, u32 e, i32 columns, i32) const {
        a.p.Begin(src, s, e, columns, Truncate16(src.v[s].X), Truncate16(src.v[e].X));
    }
    static void Step(Values &) {}
    void At(const PerspectiveEdge &p, i32 x, i32 &u, i32 &v) const {
        u32 f = PerspectiveFraction((i16)p.a, (i16)p.b, (u16)(p.endRow - x), (u16)p.height);
        u = AtFraction(p.u0, p.du, f, uLimit);
        v = AtFraction(p.v0, p.dv, f, vLimit);
    }
    void Column(i32 y1, i32 y2, const Values &l, const Values &r, i32 x) const {
        i32 u1, v1, u2, v2;
        At(l.p, x, u1, v1);
        At(r.p, x, u2, v2);
        fill(y1, y2, u1, v1, u2, v2);
    }
};

template <u32 Bytes> void Columns(const PolygonNode *node, ColumnRoutine fill) {
    ColumnTextureRows rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    WalkColumns<Bytes>(node, rows);
}

template <u32 Bytes> void Wall(const PolygonNode *node, ColumnRoutine fill) {
    WallRows rows;
    if (!rows.src.Load(node)) return;
    rows.fill = fill;
    rows.uLimit = SideLimit(rows.src.width, 65536);
    rows.vLimit = SideLimit(rows.src.height, 65536);
    WalkColumns<Bytes>(node, rows);
}

} // namespace scan
