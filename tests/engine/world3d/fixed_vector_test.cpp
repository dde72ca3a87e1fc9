// 16.16 vectors: lengths, normalising, products, normals and distances,
// including points and components near the ends of the 32-bit range.
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include "engine/display2d/primitives.h"
#include "engine/world3d/fixed_vector.h"

namespace {

double Length(const FixedVector &v) {
    return std::sqrt((double)v.X * v.X + (double)v.Y * v.Y + (double)v.Z * v.Z);
}

TEST(FixedVectorLength, KnownLengths) {
    struct Case {
        FixedVector v;
        u32 length;
    } cases[] = {
        {{0, 0, 0}, 0},
        {{1, 0, 0}, 1},
        {{0, 0, -3}, 3},
        {{65536, 0, 0}, 65538},
        {{65536, 65536, 0}, 92682},
        {{-65536, 0, 65536}, 92682},
        {{3 << 16, 4 << 16, 0}, 327688}, // 5.0 and a little
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixedVectorLength(&c.v), c.length) << c.v.X << " " << c.v.Y << " " << c.v.Z;
}

// Components near 2^31 need more than eight halvings; the root scaled back
// up passes 32 bits before the result does.
TEST(FixedVectorLength, HugeComponentsStayAccurate) {
    FixedVector cases[] = {
        {INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 0, 0},
        {INT_MIN, 0, 0},
        {1 << 30, -(1 << 30), 1 << 30},
        {123456789, -987654321, 55555},
        {1 << 24, 1 << 24, 1 << 24},
    };
    for (const FixedVector &v : cases) {
        double exact = Length(v);
        EXPECT_NEAR(FixedVectorLength(&v), exact, exact / 4096) << v.X << " " << v.Y << " " << v.Z;
    }
}

TEST(FastFixedVectorLength, WeightsTheSortedMagnitudes) {
    FixedVector unit{65536, 0, 0}, diagonal{65536, 65536, 0};
    EXPECT_EQ(FastFixedVectorLength(&unit), 65536u);
    EXPECT_EQ(FastFixedVectorLength(&diagonal), 88064u);
    FixedVector zero{0, 0, 0};
    EXPECT_EQ(FastFixedVectorLength(&zero), 0u);
    // Any order and any signs of the same magnitudes.
    FixedVector orders[] = {{400, 3200, 64}, {-64, 400, -3200}, {3200, -64, 400}};
    for (const FixedVector &v : orders) EXPECT_EQ(FastFixedVectorLength(&v), 3200u + 11 * 12 + 16);
    FixedVector extreme{INT_MIN, INT_MIN, INT_MIN};
    EXPECT_EQ(FastFixedVectorLength(&extreme), 2147483648u + 11u * (1u << 26) + (1u << 29));
}

TEST(NormaliseFixed, UnitAndZeroVectors) {
    FixedVector v{65536, 0, 0};
    NormaliseFixed(&v);
    EXPECT_EQ(v.X, 65534);
    EXPECT_EQ(v.Y, 0);
    EXPECT_EQ(v.Z, 0);
    FixedVector zero{0, 0, 0};
    NormaliseFixed(&zero);
    FastNormaliseFixed(&zero);
    EXPECT_EQ(zero.X | zero.Y | zero.Z, 0);
}

// Whatever the size, the result is a unit vector along the same direction.
TEST(NormaliseFixed, AnySizeGivesAUnitVectorAlongIt) {
    FixedVector cases[] = {{1, 0, 0},       {-7 << 12, 3 << 12, 2 << 12}, {65536, -65536, 65536},
                           {INT_MIN, 0, 0}, {INT_MAX, INT_MIN, 12345678}, {300, 40000, -2000000}};
    for (const FixedVector &c : cases) {
        for (int fast = 0; fast < 2; ++fast) {
            FixedVector v = c;
            if (fast)
                FastNormaliseFixed(&v);
            else
                NormaliseFixed(&v);
            double length = Length(v);
            // The fast length over-estimates by up to about 9%.
            EXPECT_NEAR(length, 65536.0, fast ? 65536.0 * 0.1 : 65536.0 * 0.002)
                << c.X << " " << c.Y << " " << c.Z;
            double cosine =
                ((double)v.X * c.X + (double)v.Y * c.Y + (double)v.Z * c.Z) / (length * Length(c));
            EXPECT_GT(cosine, 0.9999) << c.X << " " << c.Y << " " << c.Z;
        }
    }
}

TEST(DotFixed, ShiftsEachProductOnItsOwn) {
    FixedVector x{65536, 0, 0}, half{32768, 32768, 32768}, ones{1, 1, 1};
    EXPECT_EQ(DotFixed(&x, &x), 65536);
    EXPECT_EQ(DotFixed(&x, &half), 32768);
    // Three products of half a unit each round down to 0 on their own; summed
    // first they would make 1.
    EXPECT_EQ(DotFixed(&ones, &half), 0);
    FixedVector minus{-65536 * 2, 65536 * 3, 0}, other{65536 * 4, 65536, 7};
    EXPECT_EQ(DotFixed(&minus, &other), -5 * 65536);
}

TEST(CosAngleFixed, CosinesOfCopies) {
    FixedVector a{3 << 16, 0, 0}, b{0, 0, 5 << 16}, c{7 << 16, 7 << 16, 0};
    EXPECT_EQ(CosAngleFixed(&a, &b), 0);
    EXPECT_EQ(FastCosAngleFixed(&a, &b), 0);
    EXPECT_NEAR(CosAngleFixed(&a, &a), 65536, 8);
    EXPECT_NEAR(CosAngleFixed(&a, &c), 46341, 8);
    EXPECT_NEAR(FastCosAngleFixed(&a, &c), 46341, 46341 * 0.1);
    EXPECT_EQ(a.X, 3 << 16); // the arguments are left as they were
    EXPECT_EQ(c.Y, 7 << 16);
}

TEST(CrossUnitFixed, NormalisesItsArgumentsInPlace) {
    FixedVector a{10 << 16, 0, 0}, b{0, 3 << 16, 0}, out;
    CrossUnitFixed(&a, &b, &out);
    EXPECT_NEAR(a.X, 65536, 4);
    EXPECT_NEAR(b.Y, 65536, 4);
    EXPECT_EQ(out.X, 0);
    EXPECT_EQ(out.Y, 0);
    EXPECT_NEAR(out.Z, 65536, 8);
    FixedVector c{0, 0, 9 << 16}, d{0, 2 << 16, 0};
    CrossFastUnitFixed(&c, &d, &out);
    EXPECT_EQ(c.Z, 65536); // the fast length is exact along an axis
    EXPECT_EQ(out.X, -65536);
}

TEST(CalcFixedNormal, EdgesFromTheMiddlePoint) {
    // (p0 - p1) x (p2 - p1) of x and z gives -y, whatever the edge lengths.
    FixedVector p0{50 << 16, 7 << 16, 0}, p1{0, 7 << 16, 0}, p2{0, 7 << 16, 2 << 16}, out;
    CalcFixedNormal(&p0, &p1, &p2, &out);
    EXPECT_EQ(out.X, 0);
    EXPECT_NEAR(out.Y, -65536, 8);
    EXPECT_EQ(out.Z, 0);
    CalcFastFixedNormal(&p0, &p1, &p2, &out);
    EXPECT_EQ(out.Y, -65536);
    EXPECT_EQ(p0.X, 50 << 16); // the points are left as they were
}

// Direction of a 16-bit normal against the exact cross product.
double CosineToExact(const FixedVector &p0, const FixedVector &p1, const FixedVector &p2,
                     const ShapePoint &n) {
    double ux = (double)p0.X - p1.X, uy = (double)p0.Y - p1.Y, uz = (double)p0.Z - p1.Z;
    double wx = (double)p2.X - p1.X, wy = (double)p2.Y - p1.Y, wz = (double)p2.Z - p1.Z;
    double ex = uy * wz - uz * wy, ey = uz * wx - ux * wz, ez = ux * wy - uy * wx;
    double dot = ex * n.X + ey * n.Y + ez * n.Z;
    return dot / (std::sqrt(ex * ex + ey * ey + ez * ez) *
                  std::sqrt((double)n.X * n.X + (double)n.Y * n.Y + (double)n.Z * n.Z));
}

TEST(CalcShortNormal, SmallNormalsAreExact) {
    FixedVector p0{10, 3, 0}, p1{0, 0, 0}, p2{-2, 5, 4};
    ShapePoint n;
    EXPECT_EQ(CalcShortNormal(&p0, &p1, &p2, &n), 56);
    EXPECT_EQ(n.X, 12);
    EXPECT_EQ(n.Y, -40);
    EXPECT_EQ(n.Z, 56);
}

// Edges a few thousand apart already pass 16 bits; edges over about 46000
// pass 32 bits in the cross product itself. Both keep their direction and use
// the 16 bits they are given.
TEST(CalcShortNormal, LongEdgesKeepTheirDirection) {
    struct Case {
        FixedVector p0, p1, p2;
    } cases[] = {
        {{3000, 0, 1000}, {0, 0, 0}, {-500, 2000, 3000}},
        {{100000, 20000, 0}, {0, 0, 0}, {30000, 100000, -70000}},
        {{100000, 0, 0}, {0, 0, 0}, {0, 0, 100000}},
        {{1000000, 5, 0}, {0, 1000, 0}, {3, 17, -2000000}},
        {{INT_MAX, INT_MIN, 0}, {INT_MIN, INT_MAX, 0}, {0, 0, INT_MAX}},
        {{INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, 0, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN}},
    };
    for (const Case &c : cases) {
        ShapePoint n;
        i16 z = CalcShortNormal(&c.p0, &c.p1, &c.p2, &n);
        EXPECT_EQ(z, n.Z);
        EXPECT_GT(CosineToExact(c.p0, c.p1, c.p2, n), 0.9999) << c.p0.X << " " << c.p2.Z;
        i32 widest = std::max({std::abs((i32)n.X), std::abs((i32)n.Y), std::abs((i32)n.Z)});
        EXPECT_GE(widest, 16384) << c.p0.X << " " << c.p2.Z;
    }
}

TEST(ShortVectorLength, RootOfTheSquaresShiftedBy8) {
    ShapePoint a{3, 4, 0}, b{-32768, -32768, -32768}, zero{0, 0, 0};
    EXPECT_EQ(ShortVectorLength(&a), 5u << 8);
    EXPECT_EQ(ShortVectorLength(&b), 56755u << 8);
    EXPECT_EQ(ShortVectorLength(&zero), 0u);
}

TEST(FixedSqrtBits, AgreesWithFixedSqrt) {
    u32 values[] = {0,  1,     2,     3,           4,           15,          16,
                    17, 65535, 65536, 0xFFFE0000u, 0xFFFE0001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (u32 v : values) EXPECT_EQ(FixedSqrtBits(v), FixedSqrt(v)) << v;
    u32 state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        u32 v = state >> (i % 32);
        ASSERT_EQ(FixedSqrtBits(v), FixedSqrt(v)) << v;
    }
}

TEST(PointDistance, AboutTwoHundredAndFiftySixTimesTheDistance) {
    struct Case {
        FixedVector a, b;
        u32 distance;
    } cases[] = {
        {{0, 0, 0}, {1000, 0, 0}, 256000},
        {{-500, 7, 0}, {-500, 7, -1000}, 256000},
        {{30000, 40000, 0}, {0, 0, 0}, 100 * (500u << 8)},
        {{99, 99, 99}, {0, 0, 0}, 0}, // each difference is divided by 100 first
        // Far apart, the sum of squares passes 32 bits: the root is held at its
        // largest instead of wrapping to a short distance.
        {{0, 0, 0}, {10000000, 0, 0}, 1677696000},
        {{INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX}, 1677696000},
        {{INT_MAX, 0, 0}, {INT_MIN, 0, 0}, 1677696000},
    };
    for (const Case &c : cases) EXPECT_EQ(PointDistance(&c.a, &c.b), c.distance) << c.b.X;
}

// Up to where the sum saturates the result keeps growing with the distance.
TEST(PointDistance, GrowsWithTheDistance) {
    FixedVector origin{0, 0, 0};
    u32 last = 0;
    for (i32 d = 100; d <= 6500000; d += 6400) {
        FixedVector p{d, d / 3, -d / 7};
        u32 now = PointDistance(&origin, &p);
        ASSERT_GE(now, last) << d;
        last = now;
    }
}

} // namespace
