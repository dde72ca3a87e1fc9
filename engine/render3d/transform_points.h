// Shape points of one instance into world and view space. The transform is
// split into one routine per kind of instance (rotated or only moved, with or
// without parents, scaled or not), chosen once per instance, so that the loop
// over its points makes no decision. Every view point is the world point less
// the viewport's Eye, turned by the rows of its ViewMatrix.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct ViewPort;
struct RamObject;
struct ScreenVertex;

// 2^e for the scale exponent e of the shape being drawn, set by its drawer
// before the points are transformed.
extern float CoordScale;

// A shape point to its world point and its view point; answers the view point.
typedef FloatVector *(*PointTransformRoutine)(const ViewPort *viewport, const ShapePoint *point,
                                              const RamObject *object, FloatVector *world,
                                              FloatVector *view);
// The instance's rotation rows applied to the point, plus its position.
FloatVector *TransformPointRotated(const ViewPort *viewport, const ShapePoint *point,
                                   const RamObject *object, FloatVector *world, FloatVector *view);
// The same for the point times CoordScale.
FloatVector *TransformPointRotatedScaled(const ViewPort *viewport, const ShapePoint *point,
                                         const RamObject *object, FloatVector *world,
                                         FloatVector *view);
// The point plus the instance's position.
FloatVector *TransformPointTranslated(const ViewPort *viewport, const ShapePoint *point,
                                      const RamObject *object, FloatVector *world,
                                      FloatVector *view);
FloatVector *TransformPointTranslatedScaled(const ViewPort *viewport, const ShapePoint *point,
                                            const RamObject *object, FloatVector *world,
                                            FloatVector *view);
// CurrentMatrix, its translation column included, applied to the point: an
// instance with parents, the matrix composed up its chain (BuildGlobalMatrix).
FloatVector *TransformPointChained(const ViewPort *viewport, const ShapePoint *point,
                                   const RamObject *object, FloatVector *world, FloatVector *view);
FloatVector *TransformPointChainedScaled(const ViewPort *viewport, const ShapePoint *point,
                                         const RamObject *object, FloatVector *world,
                                         FloatVector *view);

// World points alone, the point first multiplied by CoordScale.
void WorldPointChainedScaled(const ShapePoint *point, const RamObject *object, FloatVector *out);
void WorldPointRotatedScaled(const ShapePoint *point, const RamObject *object, FloatVector *out);
void WorldPointTranslatedScaled(const ShapePoint *point, const RamObject *object, FloatVector *out);
// Up the chain from the instance itself: at each level its rotation when it is
// rotated, then its position added.
void ChainPointToWorld(const ShapePoint *point, const RamObject *object, FloatVector *out);
// The same after scaling the point by 2^e of the instance's shape, which also
// becomes CoordScale (1 without a shape).
void ObjectPointToWorld(const ShapePoint *point, const RamObject *object, FloatVector *out);

// Where an instance's points lie against the near depth.
enum : u32 {
    POINTS_NEARER = 0x1, // some point is nearer than the near depth
    POINTS_BEYOND = 0x2, // some point is at or beyond it
};

// Every point of the instance's shape into world (16-byte entries) and view
// points, each view point with the shape point's two light bytes; the
// POINTS_ bits. A screen-facing instance lays its shape out in view space
// about its origin's view point (world = view). A cached instance whose cache
// is up to date is taken from its cache without calling the variant; a stale
// cache is refilled from the world points and marked up to date.
u32 TransformRamObjectPoints(RamObject *object, const ViewPort *viewport, FloatVector4 *world,
                             ScreenVertex *view, i16 nearDepth, PointTransformRoutine variant);

// The three rotation rows of source, with a zero translation column.
void CopyRotationMatrix(const Matrix *source, Matrix *destination);

// A world-coordinate cache for the instance, one entry per point of its shape:
// flags ROF_CACHED and ROF_CACHE_STALE; 0. With the pool full the cache is
// null, the report printed every time, and -1.
i16 AllocCacheCoords(RamObject *object);

// A mesh shape's point (already in the shape's space as floats) to a view
// point: through the instance's rotation when it is rotated and its position,
// or through CurrentMatrix for an instance with parents; the scaled pair
// multiplies by CoordScale first. Only x, y and z of out are written; answers
// out.
typedef ScreenVertex *(*MeshPointRoutine)(const FloatVector *point, const RamObject *object,
                                          const ViewPort *viewport, ScreenVertex *out);
ScreenVertex *TransformMeshPoint(const FloatVector *point, const RamObject *object,
                                 const ViewPort *viewport, ScreenVertex *out);
ScreenVertex *TransformMeshPointChained(const FloatVector *point, const RamObject *object,
                                        const ViewPort *viewport, ScreenVertex *out);
ScreenVertex *TransformMeshPointScaled(const FloatVector *point, const RamObject *object,
                                       const ViewPort *viewport, ScreenVertex *out);
ScreenVertex *TransformMeshPointChainedScaled(const FloatVector *point, const RamObject *object,
                                              const ViewPort *viewport, ScreenVertex *out);
