// Float vectors: length, normalising, normals of three points, cosines, cross
// products and the scaled inverse rotation. Nothing here allocates.
// The cross product is (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x).
#pragma once
#include "engine/world3d/math3d_types.h"

float FloatVectorLength(const FloatVector *v);
// In place; a zero vector is left as it is.
void NormaliseFloatVector(FloatVector *v);
// (p0 - p1) x (p2 - p1) of the edges normalised (an edge of length 0 stays
// as it is); the normal itself is not normalised.
void CalcFloatNormal(const FloatVector *p0, const FloatVector *p1, const FloatVector *p2,
                     FloatVector *out);
// Dot product of the two directions; a zero vector gives 0. Neither changes.
float VectorCosine(const FloatVector *a, const FloatVector *b);
// out := a x b; out may be a or b.
void CrossFloatVector(const FloatVector *a, const FloatVector *b, FloatVector *out);
// a and b are normalised in place (when not zero), then out := a x b.
void CrossNormalised(FloatVector *a, FloatVector *b, FloatVector *out);
// v := transpose(rotation of m) v / 65536, in place.
void InverseRotateScaled(FloatVector *v, const Matrix *m);
