// TEX_MAP1 at one byte per pixel: a node's cell byte names one cell of a
// texture atlas, drawn like a whole texture with the cell's coordinates in
// place of the node's. The node's own coordinates (shared with the facet and
// the texture) are only read.
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"
#include "engine/render3d/method_convert.h"

using namespace scan;

namespace {

const SpanTextureRoutine TEXEL_WIDTH_FILLERS[4] = {Span8Texture, Span8Texture2, Span8Texture4, Span8Texture8};

// The four corners' 16.16 texels, vertices 0 to 3 clockwise from the cell's
// top left; any further vertex lies at texel (0, 0).
struct CellRows : Shifted {
    struct Values {
        Lerp u, v;
    };
    SpanTextureRoutine fill;
    i32 u[4], v[4];
    i32 U(u32 k) const { return k < 4 ? u[k] : 0; }
    i32 V(u32 k) const { return k < 4 ? v[k] : 0; }
    void Begin(Values &a, u32 s, u32 e, i32 rows, i32) const {
        a.u.Begin<CellRows>(U(s), U(e), rows);
        a.v.Begin<CellRows>(V(s), V(e), rows);
    }
    static void Step(Values &a) { a.u.Step(), a.v.Step(); }
    void Span(const Values &l, const Values &r, i32) const { fill(l.u.Get(), l.v.Get(), r.u.Get(), r.v.Get()); }
};

// A cell coordinate kept to the texture, as the node's coordinates are: a
// cell byte from a file may name a cell past the grid.
i32 OnTexture(i64 c, u32 size) {
    i64 limit = ((i64)size << 16) - 1;
    if (limit > INT32_MAX) limit = INT32_MAX;
    return (i32)(c < 0 ? 0 : c > limit ? limit : c);
}

// The grid spans u from coordinate 0 to coordinate 1 and v from coordinate 0
// to coordinate 3; a coordinate the node does not have counts as 0.
bool LoadCell(const PolygonNode *node, u32 cell, CellRows &rows) {
    TextureSource src;
    if (node->VertexCount < 2 || !src.Load(node)) return false;
    const u32 count = node->VertexCount;
    const i64 u0 = src.U(0), u1 = src.U(1), v0 = src.V(0), v3 = count > 3 ? src.V(3) : 0;
    const u32 s = cell & 3, row = cell >> 2 & 7, column = cell >> 5 & 7;
    const i64 width = (u1 - u0) >> s, height = (v3 - v0) >> s;
    const i64 uA = u0 + column * width, vA = v0 + row * height;
    const i32 a = OnTexture(uA, src.width), b = OnTexture(uA + width, src.width);
    const i32 top = OnTexture(vA, src.height), bottom = OnTexture(vA + height, src.height);
    rows.u[0] = a, rows.u[1] = b, rows.u[2] = b, rows.u[3] = a;
    rows.v[0] = top, rows.v[1] = top, rows.v[2] = bottom, rows.v[3] = bottom;
    return true;
}

} // namespace

void ScanCellPolygon(PolygonNode *node, i32 cell) {
    CellRows rows;
    if (!LoadCell(node, (u32)cell, rows)) return;
    rows.fill = TEXEL_WIDTH_FILLERS[node->PolygonFlags & 3];
    Walk(node, rows);
}

void DrawMap1Polygon(PolygonNode *node, i32 cell) {
    if (cell & 0xFF)
        ScanCellPolygon(node, cell & 0xFF);
    else
        ScanPolygon(node, 0);
}

// A cell in a zone is drawn as it is: only whole textures have zone fillers.
void DrawMap1PolygonQueued(PolygonNode *node, i32 cell) {
    if (cell & 0xFF)
        ScanCellPolygon(node, cell & 0xFF);
    else
        ScanPolygonQueued(node, 0);
}
