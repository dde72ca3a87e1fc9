// Shape preparation done once when a shape is read: point normals for
// lighting, the bounding box, and the subdivision of a quad into a quadtree of
// child facets over a grid of new points.
#pragma once
#include "engine/core/qtypes.h"

struct RomObject;
struct RomCoord;
struct Facet;
struct Texture;
struct FloatVector;

// The most facets a point may share.
constexpr u16 MAXSHARED = 48;

// Child facets made by subdivision since the program started.
extern u32 SubdividedFacetCount;

// One normal per point after the shape's own points at the coordinate cursor,
// which moves past them; the shape's normals point at them. 0, or -1 after a
// fatal report that Warnings let through.
i16 CalcNormals(RomObject *shape);
// 1 when a box was computed (a mesh: its height range, BOUNDS_MESH; a polygon
// shape of more than 12 points or 8 facets: BOUNDS_POINTS), 0 for a shape left
// as it is.
i16 CalcRomObjectBounds(RomObject *shape);

// out = a + ((b - a) s + 2^(level-1)) >> level, per coordinate and brightness:
// a at s = 0, b at s = 2^level.
void InterpolateMeshPoint(const RomCoord *a, const RomCoord *b, RomCoord *out, u16 level, u16 step);
// Subdivides a quad to level 1..3: the (2^level + 1)^2 grid of points between
// its corners goes at points (point indices counted from coords), the child
// facets directly after the facet: relative facet k's four quarters at 4k + 4,
// those of the facet itself at 0..3. Returns the number of points made, 0 for a
// facet that is not a quad or a level outside 1..3.
u16 SubdivideFacet(Facet *facet, const RomCoord *coords, RomCoord *points, u16 level,
                   Texture *front, Texture *back);
// What every child of one subdivided facet shares.
struct SubdivisionGrid {
    u16 FirstPoint; // index of grid point (0, 0) among the shape's points
    u16 Deepest;    // the level subdivided to
    u16 Word;       // the parent's facet word
    Texture *Front;
    Texture *Back;
};
// The four quarters of cell (column, row) of level `level` (0: the facet
// itself, k = -1) at relative index 4k + 4 .. 4k + 7, in the order of the
// corners they hold, and theirs down to the deepest level.
void SubdivideQuad(Facet *children, const SubdivisionGrid *grid, i32 k, u16 level, u16 column,
                   u16 row);
// One child over grid cell (column, row) of its level: 4 points in the
// parent's corner order, FF_CHILD, the cell byte column << 5 | row << 2 | level.
void MakeSubFacet(Facet *child, const SubdivisionGrid *grid, u16 level, u16 column, u16 row);

// Facet counts of the levels together: 4, 20, 84.
constexpr u16 SubdivisionFacets(u16 level) {
    return level == 1 ? 4 : level == 2 ? 20 : level == 3 ? 84 : 0;
}
// Grid points of a level: 9, 25, 81.
constexpr u16 SubdivisionPoints(u16 level) {
    return level >= 1 && level <= 3 ? (u16)(((1u << level) + 1) * ((1u << level) + 1)) : 0;
}

// Clean-up of whole shapes.
// Facets without textures (unless they have texture pairs) are deleted; each
// point a kept facet lists becomes the first earlier such point with the same
// x, y, z and shade, or stays itself; unused points go. Points, their normals
// and their per-point coordinates move down together, facet indices follow,
// deleted and merged facets are removed. 0.
i16 OptimiseRomObject(RomObject *shape);
// Every polygon shape in use; 0.
i16 OptimiseRomObjects();
// A facet of 4 or more points not split before (nor part of a subdivision)
// as a fan of triangles from its first point at out: tag 0, marked split,
// depth offset and flags kept; a mapped texture becomes one with the three
// corners' coordinates, and the facet's own coordinates are taken anew for
// each. The number of triangles, 0 for a facet that is not split.
u16 TriangulateFacet(const Facet *facet, Facet *out);
// The shape's facets with every such facet split, written as a new list at
// the facet table's cursor, which moves past it. The new facet count, or 0
// when no facet has more than 3 points or (after the fatal report) the list
// does not fit.
u16 TriangulateRomObject(RomObject *shape);
// The unit normal of the facet's first three points, on its drawn side; zero
// for a facet of fewer than 3 points.
void CalcFacetNormalFloat(const RomObject *shape, const Facet *facet, FloatVector *out);
// Joins b into a when they share a run of points (which b goes through the
// other way) and their normals' dot product is at least threshold: a takes
// the outline of both without points lying straight between their
// neighbours, b is marked merged and no longer drawn. 0, or -1; a pair that
// shares points but cannot be joined prints "%d,%d!!!" with the point counts.
i16 MergeFacets(RomObject *shape, Facet *a, Facet *b, float threshold);
