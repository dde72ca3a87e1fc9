// Subdivision of a quad facet: a grid of interpolated points between its four
// corners and a quadtree of child facets stored breadth first, so the renderer
// finds the children of relative facet k at 4k + 4 without links.
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/shape.h"

u32 SubdividedFacetCount;

namespace {

// Rounded to the nearest of the 2^level steps; the shift floors, so negative
// differences round the same way as positive ones.
inline i32 Step(i32 a, i32 b, u16 level, u16 step) {
    return a + (((b - a) * (i32)step + (1 << (level - 1))) >> level);
}

} // namespace

void InterpolateMeshPoint(const RomCoord *a, const RomCoord *b, RomCoord *out, u16 level,
                          u16 step) {
    if (level == 0) {
        *out = *a;
        return;
    }
    RomCoord r;
    r.X = (i16)Step(a->X, b->X, level, step);
    r.Y = (i16)Step(a->Y, b->Y, level, step);
    r.Z = (i16)Step(a->Z, b->Z, level, step);
    r.Brightness = (u8)Step(a->Brightness, b->Brightness, level, step);
    r.Spare = 0;
    *out = r;
}

void MakeSubFacet(Facet *child, const SubdivisionGrid *grid, u16 level, u16 column, u16 row) {
    const u16 side = (u16)((1u << grid->Deepest) + 1);
    const u16 span = (u16)(1u << (grid->Deepest - level));
    auto at = [&](u16 c, u16 r) {
        return (u16)(grid->FirstPoint + (u32)r * span * side + (u32)c * span);
    };
    *child = Facet{};
    child->Points[0] = at(column, row);
    child->Points[1] = at(column + 1, row);
    child->Points[2] = at(column + 1, row + 1);
    child->Points[3] = at(column, row + 1);
    child->PointCount = 4;
    child->Tag = (u8)(column << 5 | row << 2 | level);
    child->Front = grid->Front;
    child->Back = grid->Back;
    child->Word = grid->Word;
    child->Flags = FF_CHILD;
    child->PairCount = 1;
    ++SubdividedFacetCount;
}

void SubdivideQuad(Facet *children, const SubdivisionGrid *grid, i32 k, u16 level, u16 column,
                   u16 row) {
    // Quarter j holds corner j of its cell: (0,0), (1,0), (1,1), (0,1).
    static const u8 QUARTER_COLUMN[4] = {0, 1, 1, 0};
    static const u8 QUARTER_ROW[4] = {0, 0, 1, 1};
    const u16 next = (u16)(level + 1);
    for (u16 j = 0; j < 4; ++j) {
        i32 index = 4 * k + 4 + j;
        u16 c = (u16)(2 * column + QUARTER_COLUMN[j]);
        u16 r = (u16)(2 * row + QUARTER_ROW[j]);
        MakeSubFacet(&children[index], grid, next, c, r);
        if (next < grid->Deepest) SubdivideQuad(children, grid, index, next, c, r);
    }
}

u16 SubdivideFacet(Facet *facet, const RomCoord *coords, RomCoord *points, u16 level,
                   Texture *front, Texture *back) {
    if (!facet || facet->PointCount != 4 || level < 1 || level > 3) return 0;
    const u16 n = (u16)(1u << level);
    const RomCoord p0 = coords[facet->Points[0]], p1 = coords[facet->Points[1]];
    const RomCoord p2 = coords[facet->Points[2]], p3 = coords[facet->Points[3]];
    // Down the two sides 0-3 and 1-2, then across each row.
    for (u16 r = 0; r <= n; ++r) {
        RomCoord left, right;
        InterpolateMeshPoint(&p0, &p3, &left, level, r);
        InterpolateMeshPoint(&p1, &p2, &right, level, r);
        for (u16 c = 0; c <= n; ++c)
            InterpolateMeshPoint(&left, &right, &points[r * (n + 1) + c], level, c);
    }
    SubdivisionGrid grid{(u16)(points - coords), level, facet->Word, front, back};
    SubdivideQuad(facet + 1, &grid, -1, 0, 0, 0);
    return SubdivisionPoints(level);
}
