// The level at which each part of a subdivided facet is drawn this frame.
#pragma once
#include "engine/core/qtypes.h"

struct Facet;
struct ScreenVertex;

// The four children of level `level` at relative index first .. first + 3
// (children counts from the parent's first child; child k's own four are at
// 4k + 4), classified by the view depths of their points against distance:
// wholly nearer ones lose FF_DRAWN, wholly at or beyond ones get it, and ones
// that straddle it lose it and are classified in turn through their own
// children, down to maxLevel, where they are drawn whole. view is the shape's
// view points.
void SelectFacetLevels(Facet *children, u16 level, u16 maxLevel, u16 first, i16 distance,
                       const ScreenVertex *view);
