// 16.16 fixed-point vectors (65536 = 1.0): lengths, normalising, dot and cross
// products, normals of three points and distances. A product of two 16.16
// values is the signed 64-bit product shifted right by 16, each on its own.
#pragma once
#include "engine/world3d/math3d_types.h"

// The 16.16 length; components are halved together until they fit 15 bits
// and the root is scaled back up, so the result is exact to about 1 / 32768.
u32 FixedVectorLength(const FixedVector *v);
// max + 11/32 mid + 1/4 min of the magnitudes: within about 5% of the length.
u32 FastFixedVectorLength(const FixedVector *v);
// In place to 16.16 unit length; a zero vector is left as it is.
void NormaliseFixed(FixedVector *v);
void FastNormaliseFixed(FixedVector *v);
// FixedSqrt of the sum of squares: the plain length shifted left by 8.
u32 ShortVectorLength(const ShapePoint *v);

i32 DotFixed(const FixedVector *a, const FixedVector *b);
// Cosine of the angle between a and b (copies are normalised).
i32 CosAngleFixed(const FixedVector *a, const FixedVector *b);
i32 FastCosAngleFixed(const FixedVector *a, const FixedVector *b);
// a and b are normalised in place, then out := a x b.
void CrossUnitFixed(FixedVector *a, FixedVector *b, FixedVector *out);
void CrossFastUnitFixed(FixedVector *a, FixedVector *b, FixedVector *out);

// (p0 - p1) x (p2 - p1) of the two edges normalised; the result itself is
// not renormalised.
void CalcFixedNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                     FixedVector *out);
void CalcFastFixedNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                         FixedVector *out);
// (p0 - p1) x (p2 - p1) of plain integer points, halved together until every
// component fits 16 bits; returns the z component.
i16 CalcShortNormal(const FixedVector *p0, const FixedVector *p1, const FixedVector *p2,
                    ShapePoint *out);

// The same value as FixedSqrt, found bit by bit from the top.
u32 FixedSqrtBits(u32 value);
// About 256 times the distance of two 16.16 points (each difference is
// divided by 100 before it is squared, the root multiplied back).
u32 PointDistance(const FixedVector *a, const FixedVector *b);
