// Screen rays and ray tests: pixels of the current viewport carried into the
// world, its view matrix read and written, part of its port cleared, and rays
// tested against an instance's facets.
#pragma once
#include "engine/core/qtypes.h"
#include "engine/world3d/math3d_types.h"

struct RamObject;
struct Texture;

// An origin (with a fourth word carried into each hit) and a direction.
struct Ray {
    FloatVector4 Origin;
    FloatVector Direction;
};

struct RayHit {
    float Distance; // along the ray's unit direction
    FloatVector Point;
    float Word;         // the ray's fourth word
    ::Texture *Texture; // of the side that was hit
};

// Each of these works on the current viewport: -1 without one (or without
// its port, or with a size of 0 that would divide), else 0.
//
// The world point at the near distance in front of the eye under the pixel,
// leaving out the view's rotation; integers throughout.
i16 ScreenToWorldFlat(i32 sx, i32 sy, i32 out[3]);
// The world point at the near distance on the ray through the pixel's centre.
i16 ScreenToWorldPoint(i32 sx, i32 sy, FloatVector *out);
i16 GetViewMatrix(Matrix *out);
i16 SetViewMatrix(const Matrix *matrix);
// ClearPortArea's result on the viewport's port.
i16 ClearViewPortArea(i32 x0, i32 y0, i32 x1, i32 y1);

// Hits of the ray (its direction normalised in place) on the facets of the
// instance's shape, in facet order, at most capacity of them; the number
// written. An instance with detail levels first takes, as its shape, the
// level its origin's world z selects.
u32 RayHitsRamObject(Ray *ray, RamObject *object, RayHit *hits, u32 capacity);
