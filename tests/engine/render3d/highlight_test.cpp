// Highlights: the reflection of each light against the line of sight,
// summed and held to 255; the facet form at half strength; lights that are
// off, at the point, and normals and facets without a direction.
#include <cmath>
#include "engine/render3d/highlight.h"
#include "engine/world3d/light.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class HighlightTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        vp = ViewPortPointer(OpenView());
        // Looking down and ahead: a light straight above a level surface is
        // reflected 0.4 of the way along the line of sight.
        Sight(0, -0.4f, std::sqrt(1 - 0.16f));
    }
    void Sight(float x, float y, float z) {
        vp->ViewMatrix.Row[2][0] = x, vp->ViewMatrix.Row[2][1] = y, vp->ViewMatrix.Row[2][2] = z;
    }
    // A list of lights at these positions, all on unless said otherwise.
    LightListNode *List(std::vector<FloatVector> at, u16 flags = LF_ON) {
        nodes.assign(at.size(), LightListNode{});
        for (size_t i = 0; i < at.size(); ++i) {
            Light *l = AllocLight();
            EXPECT_NE(l, nullptr);
            l->Position = FloatVector4{at[i], 0};
            l->Flags = flags;
            nodes[i] = LightListNode{l, i + 1 < at.size() ? &nodes[i + 1] : nullptr};
        }
        return nodes.empty() ? nullptr : nodes.data();
    }

    ViewPort *vp = nullptr;
    std::vector<LightListNode> nodes;
    const FloatVector origin{0, 0, 0};
    const ShapePoint up{0, 1000, 0};
};

TEST_F(HighlightTest, WithoutLightsThePointHasTheAmbientLight) {
    for (i32 ambient : {37, 0, 300, -5}) {
        AmbientLight = ambient;
        const u8 want = (u8)(ambient < 0 ? 0 : ambient > 255 ? 255 : ambient);
        EXPECT_EQ(CalcSpecularLight(&origin, &up, nullptr, vp), want) << ambient;
        Facet facet{};
        facet.PointCount = 3;
        FloatVector4 points[3] = {};
        EXPECT_EQ(CalcFacetSpecular(&facet, nullptr, points, vp), want) << ambient;
    }
}

TEST_F(HighlightTest, LightsAddUpToTwoHundredAndFiftyFive) {
    const FloatVector above{0, 100, 0};
    struct Case {
        std::vector<FloatVector> lights;
        u8 expected;
    };
    const Case cases[] = {
        {{above}, 102}, {{above, above}, 204}, {{above, above, above}, 255}, {{}, 16}};
    for (const Case &c : cases)
        EXPECT_EQ(CalcSpecularLight(&origin, &up, List(c.lights), vp), c.expected)
            << c.lights.size();
    // A light that is off adds nothing.
    EXPECT_EQ(CalcSpecularLight(&origin, &up, List({above}, LF_REACH), vp), 0);
    LightListNode *mixed = List({above, above});
    mixed->Light->Flags = LF_SPOT;
    EXPECT_EQ(CalcSpecularLight(&origin, &up, mixed, vp), 102);
}

// The light is reflected about the normal: full in the mirror direction,
// nothing on the other side or away from the eye.
TEST_F(HighlightTest, TheReflectionMeetsTheLineOfSight) {
    const float h = std::sqrt(0.5f);
    struct Case {
        FloatVector light, sight;
        u8 expected;
    };
    const Case cases[] = {
        {{100, 100, 0}, {h, -h, 0}, 255}, {{-100, 100, 0}, {h, -h, 0}, 0},
        {{100, 100, 0}, {0, 0, 1}, 0},    {{0, 100, 0}, {0, 1, 0}, 0},
        {{0, 100, 0}, {0, -1, 0}, 255},
    };
    for (const Case &c : cases) {
        Sight(c.sight.X, c.sight.Y, c.sight.Z);
        EXPECT_EQ(CalcSpecularLight(&origin, &up, List({c.light}), vp), c.expected)
            << c.light.X << " " << c.sight.Y;
    }
}

// The facet's centre and the normal of its first three points stand for the
// point; each light gives half. The facet runs clockwise as seen from above,
// so its drawn side faces up.
TEST_F(HighlightTest, AFacetTakesHalfAtItsCentre) {
    FloatVector4 points[4] = {{{-10, 0, -10}, 0}, {{0, 0, 20}, 0}, {{10, 0, -10}, 0}, {{}, 0}};
    Facet facet{};
    facet.PointCount = 3;
    facet.Points[0] = 0, facet.Points[1] = 1, facet.Points[2] = 2;
    const FloatVector above{0, 100, 0};
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), points, vp), 51);
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above, above, above}), points, vp), 153);
    // Half of what the centre would have as a point with the facet's normal.
    const FloatVector aside{30, 100, 5};
    const i32 point = CalcSpecularLight(&origin, &up, List({aside}), vp);
    EXPECT_GT(point, 0);
    EXPECT_NEAR(CalcFacetSpecular(&facet, List({aside}), points, vp), point / 2.0, 1.0);
    Sight(0, -1, 0);
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), points, vp), 128);
}

// A surface turned away from a light reflects none of it: the same reflection
// off the other side would otherwise shine on the dark side of a shape.
TEST_F(HighlightTest, ALightBehindTheSurfaceAddsNothing) {
    const FloatVector above{0, 100, 0}, below{0, -100, 0};
    const ShapePoint down{0, -1000, 0};
    Sight(0, -1, 0);
    EXPECT_EQ(CalcSpecularLight(&origin, &up, List({above}), vp), 255);
    EXPECT_EQ(CalcSpecularLight(&origin, &down, List({above}), vp), 0);
    EXPECT_EQ(CalcSpecularLight(&origin, &down, List({above, below}), vp), 0);
    Sight(0, 1, 0);
    EXPECT_EQ(CalcSpecularLight(&origin, &down, List({below}), vp), 255);
    EXPECT_EQ(CalcSpecularLight(&origin, &up, List({below}), vp), 0);
    // A facet seen from below, lit from above, is lit on its undrawn side.
    FloatVector4 points[3] = {{{-10, 0, -10}, 0}, {{10, 0, -10}, 0}, {{0, 0, 20}, 0}};
    Facet facet{};
    facet.PointCount = 3;
    facet.Points[0] = 0, facet.Points[1] = 1, facet.Points[2] = 2;
    EXPECT_EQ(CalcFacetSpecular(&facet, List({below}), points, vp), 128);
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), points, vp), 0);
}

// A light at the point, a zero normal and a facet without a plane have no
// direction: they add nothing, and the rest still counts.
TEST_F(HighlightTest, WhatHasNoDirectionAddsNothing) {
    const FloatVector above{0, 100, 0};
    EXPECT_EQ(CalcSpecularLight(&origin, &up, List({origin, above}), vp), 102);
    EXPECT_EQ(CalcSpecularLight(&origin, &up, List({origin}), vp), 0);
    const ShapePoint none{0, 0, 0};
    EXPECT_EQ(CalcSpecularLight(&origin, &none, List({above}), vp), 0);

    FloatVector4 line[3] = {{{0, 0, 0}, 0}, {{10, 0, 0}, 0}, {{20, 0, 0}, 0}};
    FloatVector4 same[3] = {{{5, 5, 5}, 0}, {{5, 5, 5}, 0}, {{5, 5, 5}, 0}};
    Facet facet{};
    facet.PointCount = 3;
    facet.Points[0] = 0, facet.Points[1] = 1, facet.Points[2] = 2;
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), line, vp), 0);
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), same, vp), 0);
    facet.PointCount = 2;
    EXPECT_EQ(CalcFacetSpecular(&facet, List({above}), line, vp), 0);
}

} // namespace
