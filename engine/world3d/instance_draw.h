// Drawing a placed instance's facets: which parts of subdivided facets are
// drawn, the light of a lit shape's points, and each drawn facet turned into a
// polygon or a line for the viewport's polygon list.
//
// The renderer's polygon-object routine prepares the instance first: its
// world points in SparePoints3 (or its world-coordinate cache), its view
// points in SparePoints0 and, when no point lies nearer than Near, its screen
// points in SparePoints1; CurrentMatrix holds its composed matrix.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RamObject;
struct RomObject;
struct ViewPort;
struct LightListNode;
struct ScreenVertex;

// Polygons handed over whole (not cut at the screen's edges): the frame's
// count beside the drawn-object count. Whoever shows the frame's figures
// resets it.
extern u32 PolygonsDrawn;

// A polygon flag beside the polygon list's own: handed over by the point-block
// variant, whose points were first laid down as one block.
constexpr u16 PLF_POINT_BLOCK = 0x0200;

// Near state 3 (the instance straddles the near plane, TransformRamObjectPoints'
// POINTS_NEARER | POINTS_BEYOND): each subdivided parent wholly at or beyond
// nearDepth is drawn whole, one wholly nearer not at all, one across it by the
// levels SelectFacetLevels chooses among its children. Any other state after
// such a choice: every parent drawn whole again, no child. Reads the view
// points in SparePoints0. 0.
i16 SelectSubdividedFacets(RomObject *shape, i16 nearDepth, u16 nearState);

// Rotates a shape's point normal by the instance (RotatePointToShort) or by
// CurrentMatrix (RotatePointByGlobalMatrix).
typedef void (*NormalRotateRoutine)(const ShapePoint *normal, const RamObject *object,
                                    ShapePoint *out);

// The light of every point of a lit instance into its view point's intensity:
// lit now (and kept in NBrights), as transformed (ROF_NOT_RELIT) or as kept
// (ROF_BRIGHTS_FROZEN with NBrights), each plus twice the brightness bias held
// to 0..255. A shiny shape's points also get their highlights now. world
// holds one 16-byte world point per shape point.
void LightRamObjectPoints(RamObject *object, const LightListNode *lights, const FloatVector4 *world,
                          ScreenVertex *view, NormalRotateRoutine rotate, const ViewPort *viewport);

// Every drawn facet of the instance's shape handed to the viewport's AddPolygon
// at the depth key (instance bias + shape offset + facet offset, 16 bits) with
// the polygon flags. nearState is TransformRamObjectPoints' answer: with both
// bits the facets are cut at the near plane from the view points, otherwise
// taken from the screen points. Polygons wholly inside the view are counted in
// PolygonsDrawn, ones across its edges cut to it first. 0.
i16 DrawRamObject(RamObject *object, ViewPort *viewport, const LightListNode *lights, u16 nearState,
                  u16 flags);
// The same for an instance wholly inside the view: nothing is cut, every
// polygon counted. unused is there for the routines' common shape.
i16 DrawRamObjectUnclipped(RamObject *object, ViewPort *viewport, const LightListNode *lights,
                           u16 unused, u16 flags);
// As DrawRamObjectUnclipped after laying every screen point of the shape down
// in the coordinate list as one block: each polygon's points are copied from
// the block and it is handed over with PLF_POINT_BLOCK added.
i16 DrawRamObjectPointBlock(RamObject *object, ViewPort *viewport, const LightListNode *lights,
                            u16 unused, u16 flags);
