// The brightness of points and facets against the reference copy of the
// routines (reference_brightness.cpp): every byte the same under seeded light
// lists of every kind (plain, reaching, spot, both, off), near and far, with
// normals of every length and, most of all, normals almost at right angles to
// the way to the light, where a light behind the surface is skipped early.
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "tests/engine/world3d/reference_brightness.h"

namespace {

class BrightnessReference : public ::testing::Test {
  protected:
    std::mt19937 rng{0xB417u};
    Light lights[4]{};
    LightListNode nodes[4]{};
    i32 savedAmbient = AmbientLight;

    void TearDown() override { AmbientLight = savedAmbient; }

    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng); }
    i32 Whole(i32 low, i32 high) { return std::uniform_int_distribution<i32>(low, high)(rng); }

    // A list of one to four lights of random kinds about the origin, `reach` away at most.
    const LightListNode *MakeList(float reach) {
        const i32 count = Whole(1, 4);
        for (i32 k = 0; k < count; ++k) {
            Light &l = lights[k];
            l = Light{};
            l.Position = FloatVector4{Real(-reach, reach), Real(-reach, reach), Real(-reach, reach), 0};
            const u16 kinds[] = {LF_ON, LF_ON | LF_REACH, LF_ON | LF_SPOT, LF_ON | LF_REACH | LF_SPOT, 0};
            l.Flags = kinds[Whole(0, 4)];
            l.Strength = Whole(0, 3) == 0 ? Whole(0, 10) : Whole(0, 10000000);
            l.Direction = ShapePoint{(i16)Whole(-32768, 32767), (i16)Whole(-32768, 32767), (i16)Whole(-32768, 32767)};
            l.ConeThreshold = Whole(0, 65536);
            nodes[k].Light = &l;
            nodes[k].Next = k + 1 < count ? &nodes[k + 1] : nullptr;
        }
        AmbientLight = Whole(-20, 300);
        return &nodes[0];
    }

    // A normal of random length; half the time almost at right angles to d,
    // tilted toward or away from it by up to 2^-5 of its length (lights
    // that add nothing up to a cosine of 2^-8 and a few levels past it).
    ShapePoint Normal(const FloatVector &d) {
        const float scale = std::pow(2.0f, Real(0.0f, 15.0f));
        FloatVector n{Real(-1, 1), Real(-1, 1), Real(-1, 1)};
        const double dd = (double)d.X * d.X + (double)d.Y * d.Y + (double)d.Z * d.Z;
        if (Whole(0, 1) && dd > 0) {
            const double along = ((double)n.X * d.X + (double)n.Y * d.Y + (double)n.Z * d.Z) / dd;
            const double tilt = Real(-1.0f, 1.0f) / 32.0 / std::sqrt(dd);
            n = FloatVector{(float)(n.X - along * d.X + tilt * d.X), (float)(n.Y - along * d.Y + tilt * d.Y),
                            (float)(n.Z - along * d.Z + tilt * d.Z)};
        }
        auto word = [scale](float v) {
            const float w = std::round(v * scale);
            return (i16)(w < -32768 ? -32768 : w > 32767 ? 32767 : w);
        };
        return ShapePoint{word(n.X), word(n.Y), word(n.Z)};
    }
};

TEST_F(BrightnessReference, PointsAreLitByteForByteAsTheReferenceLightsThem) {
    const float reaches[] = {10.0f, 2000.0f, 200000.0f, 3e7f};
    i32 lit = 0;
    for (i32 n = 0; n < 400000; ++n) {
        const float reach = reaches[n % 4];
        const LightListNode *list = MakeList(reach);
        FloatVector p{Real(-reach, reach), Real(-reach, reach), Real(-reach, reach)};
        if (n % 97 == 0) p = FloatVector{lights[0].Position.X, lights[0].Position.Y, lights[0].Position.Z};
        const FloatVector toFirst{lights[0].Position.X - p.X, lights[0].Position.Y - p.Y, lights[0].Position.Z - p.Z};
        ShapePoint normal = Normal(toFirst);
        if (n % 101 == 0) normal = ShapePoint{0, 0, 0};
        const u8 expected = reference_light::PointBrightness(&p, &normal, list);
        ASSERT_EQ(CalcPointBrightness(&p, &normal, list), expected)
            << "case " << n << " normal " << normal.X << "," << normal.Y << "," << normal.Z;
        lit += expected > (AmbientLight < 0 ? 0 : AmbientLight > 255 ? 255 : AmbientLight);
    }
    // Many points must take light, or the comparison shows little.
    EXPECT_GT(lit, 100000);
}

TEST_F(BrightnessReference, FacetsAreLitByteForByteAsTheReferenceLightsThem) {
    FloatVector4 world[6];
    for (i32 n = 0; n < 200000; ++n) {
        const float reach = n % 2 ? 2000.0f : 200000.0f;
        const LightListNode *list = MakeList(reach);
        const float size = std::pow(2.0f, Real(-2.0f, 12.0f));
        const FloatVector centre{Real(-reach, reach), Real(-reach, reach), Real(-reach, reach)};
        for (FloatVector4 &w : world)
            w = FloatVector4{centre.X + Real(-size, size), centre.Y + Real(-size, size),
                             centre.Z + Real(-size, size), 0};
        // Some facets turned edge-on to the first light: all points in one
        // plane through it.
        if (n % 3 == 0)
            for (FloatVector4 &w : world) w.Y = centre.Y + (w.X - centre.X) * (lights[0].Position.Y - centre.Y) /
                                                               (lights[0].Position.X - centre.X);
        Facet f{};
        f.PointCount = (u16)Whole(0, 6);
        for (u16 k = 0; k < f.PointCount; ++k) f.Points[k] = k;
        ASSERT_EQ(CalcFacetBrightness(&f, list, world), reference_light::FacetBrightness(&f, list, world))
            << "case " << n;
    }
}

} // namespace
