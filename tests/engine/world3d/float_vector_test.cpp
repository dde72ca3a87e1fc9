// Float vectors: lengths, normalising, normals of three points, cosines,
// cross products and the scaled inverse rotation.
#include <cmath>
#include <gtest/gtest.h>
#include "engine/world3d/float_vector.h"

namespace {

void ExpectVector(const FloatVector &v, float x, float y, float z, float tolerance = 0) {
    EXPECT_NEAR(v.X, x, tolerance);
    EXPECT_NEAR(v.Y, y, tolerance);
    EXPECT_NEAR(v.Z, z, tolerance);
}

TEST(FloatVectorLength, Lengths) {
    FloatVector a{3, 4, 0}, b{0, 0, 0}, c{-2, 3, -6};
    EXPECT_EQ(FloatVectorLength(&a), 5.0f);
    EXPECT_EQ(FloatVectorLength(&b), 0.0f);
    EXPECT_EQ(FloatVectorLength(&c), 7.0f);
}

TEST(NormaliseFloatVector, UnitLengthAndZeroLeftAlone) {
    FloatVector a{0, -3, 4};
    NormaliseFloatVector(&a);
    ExpectVector(a, 0, -0.6f, 0.8f, 1e-7f);
    FloatVector zero{0, 0, 0};
    NormaliseFloatVector(&zero);
    ExpectVector(zero, 0, 0, 0);
    EXPECT_FALSE(std::signbit(zero.X)); // not NaN, not a negative zero
    EXPECT_FALSE(std::isnan(zero.Y));
}

TEST(CalcFloatNormal, NormalOfTheNormalisedEdges) {
    FloatVector p0{1, 0, 0}, p1{0, 0, 0}, p2{0, 0, 1}, n;
    CalcFloatNormal(&p0, &p1, &p2, &n);
    ExpectVector(n, 0, -1, 0);
    // Edge lengths do not matter, and the normal is not normalised when the
    // edges are not at right angles: its length is the sine between them.
    FloatVector q0{10, 5, 0}, q1{0, 5, 0}, q2{30, 5, 30};
    CalcFloatNormal(&q0, &q1, &q2, &n);
    ExpectVector(n, 0, -std::sqrt(0.5f), 0, 1e-6f);
    // Two points that coincide: a zero edge, a zero normal, no NaN.
    FloatVector r0{2, 2, 2}, r2{5, 1, 0};
    CalcFloatNormal(&r0, &r0, &r2, &n);
    ExpectVector(n, 0, 0, 0);
}

TEST(VectorCosine, CosinesWithoutChangingTheArguments) {
    FloatVector a{2, 0, 0}, zero{0, 0, 0}, b{1, 1, 0}, c{1, 0, 0};
    EXPECT_EQ(VectorCosine(&a, &zero), 0.0f);
    EXPECT_EQ(VectorCosine(&zero, &a), 0.0f);
    EXPECT_NEAR(VectorCosine(&b, &c), 0.70710678f, 1e-6f);
    EXPECT_NEAR(VectorCosine(&a, &c), 1.0f, 1e-7f);
    ExpectVector(a, 2, 0, 0);
    ExpectVector(b, 1, 1, 0);
}

TEST(CrossNormalised, NormalisesBothInPlace) {
    FloatVector a{0, 5, 0}, b{0, 0, 0.25f}, out;
    CrossNormalised(&a, &b, &out);
    ExpectVector(a, 0, 1, 0);
    ExpectVector(b, 0, 0, 1);
    ExpectVector(out, 1, 0, 0);
    // A zero argument stays zero and gives a zero product.
    FloatVector zero{0, 0, 0}, d{3, 0, 4};
    CrossNormalised(&zero, &d, &out);
    ExpectVector(zero, 0, 0, 0);
    ExpectVector(d, 0.6f, 0, 0.8f, 1e-7f);
    ExpectVector(out, 0, 0, 0);
}

// Rows of a rotation about y by 90 degrees; the translation words must not be
// read.
TEST(InverseRotateScaled, TransposeProductOverFixedOne) {
    Matrix m = {{{0, 0, -1, 1000}, {0, 1, 0, 2000}, {1, 0, 0, 3000}}};
    FloatVector v{65536.0f * 3, 65536.0f * 5, 65536.0f * 7};
    InverseRotateScaled(&v, &m);
    ExpectVector(v, 7, 5, -3);
}

} // namespace
