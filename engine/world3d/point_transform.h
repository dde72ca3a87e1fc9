// Points carried between an instance's own space, the world, a viewport's view
// space and the screen. Float arithmetic; conversions to integers truncate
// toward zero. Chains are followed through the parent of every instance that
// has one (flag ROF_PARENTED); callers never build a cycle.
#pragma once
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/math3d_types.h"
#include "engine/world3d/ram_object.h"

// The composed world transform of the instance being drawn, translation
// column included (BuildGlobalMatrix).
extern Matrix CurrentMatrix;
// The rotated point of the last single-point transform, before any position
// was added.
extern FloatVector TransformedPoint;

// Up the chain from the instance itself: at each level its rotation when it is
// rotated (ROF_ROTATED), then its position added.
void RamObjectPointToWorld(const ShapePoint *p, const RamObject *o, FloatVector *out);
// Rotation and position of this one instance, rotated or not; no parents.
void ObjectPointToWorldUnchained(const ShapePoint *p, const RamObject *o, FloatVector *out);
// The point moved by the instance's position alone.
void OffsetByRamObjectPosition(const ShapePoint *p, const RamObject *o, FloatVector *out);
// CurrentMatrix := the transform RamObjectPointToWorld applies for this
// instance, so that each point then costs one matrix product.
void BuildGlobalMatrix(const RamObject *o);
// CurrentMatrix applied to p with its translation. The instance is not read:
// the argument is there so that every per-point routine has one shape.
void TransformByGlobalMatrix(const ShapePoint *p, const RamObject *ignored, FloatVector *out);

// View matrix times (world - eye).
void WorldToView(const ViewPort *vp, const FloatVector *world, FloatVector *out);
void RamObjectOriginToView(const RamObject *o, const ViewPort *vp, FloatVector *out);
// WorldToView of ObjectPointToWorldUnchained, each coordinate truncated (held
// at the ends of the 32-bit range).
void RamObjectPointToViewInt(const ShapePoint *p, const RamObject *o, const ViewPort *vp,
                             i32 out[3]);

// Directions (normals) turned without any position, truncated to 16 bits: by
// the instance's rotation, by every rotation up its chain, or by CurrentMatrix.
void RotatePointToShort(const ShapePoint *p, const RamObject *o, ShapePoint *out);
void RotatePointToShortChain(const ShapePoint *p, const RamObject *o, ShapePoint *out);
void RotatePointByGlobalMatrix(const ShapePoint *p, const RamObject *ignored, ShapePoint *out);

// Size on screen of a world size at a view depth, the depth no nearer than the
// viewport's near distance.
float ProjectSize(const ViewPort *vp, float depth, float size);

// Where the ray from the current viewport's eye through pixel (sx, sy) meets
// the plane y = groundY. Rows count upwards from the bottom of the projection:
// row r is the pixel the projection puts at row 2 x centre y - r. 0 with the
// point; -1 when the ray is within 1/64 of level, the hit lies behind the eye,
// or there is no current viewport with a port.
i16 ScreenToGround(i32 sx, i32 sy, FloatVector *out, i32 groundY);
// The same through a given viewport: the renderer casts its rays through the
// viewport it is drawing, whichever is current.
i16 ScreenToGround(const ViewPort *viewport, i32 sx, i32 sy, FloatVector *out, i32 groundY);

// Turning of a screen triangle (the first three points): 1, 0 or -1 as
// (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0) is positive, zero or negative.
i16 ScreenWinding(const ScreenVertex *points);
