// Point transforms: parent chains with and without the rotated flag, the
// composed global matrix against the chain walk, view space, sizes on screen,
// directions truncated to 16 bits and the winding of screen triangles.
#include <climits>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "tests/support/fixture.h"

namespace {

class PointTransformTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0); // the sine table
    }

    static RamObject Placed(float x, float y, float z, u16 ax, u16 ay, u16 az, u32 flags,
                            RamObject *parent = nullptr) {
        RamObject o{};
        o.Position = {x, y, z};
        MakeRotationMatrix(ax, ay, az, &o.Matrix);
        for (int r = 0; r < 3; ++r) o.Matrix.Row[r][3] = 1e9f; // never read
        o.Flags = flags | (parent ? (u32)ROF_PARENTED : 0u);
        o.Parent = parent;
        return o;
    }

    // 1e-3, widened to a few float steps for coordinates of tens of thousands.
    static float Close(const FloatVector &v) {
        return 1e-3f + 1e-6f * std::max({std::fabs(v.X), std::fabs(v.Y), std::fabs(v.Z)});
    }

    static void ExpectPoint(const FloatVector &v, float x, float y, float z, float tolerance = 0) {
        EXPECT_NEAR(v.X, x, tolerance);
        EXPECT_NEAR(v.Y, y, tolerance);
        EXPECT_NEAR(v.Z, z, tolerance);
    }
};

// Quarter turns are exact: grandparent about z, parent about x but not flagged
// as rotated, child about y.
TEST_F(PointTransformTest, ChainAppliesOnlyFlaggedRotationsChildFirst) {
    RamObject top = Placed(1000, 0, 0, 0, 0, 1024, ROF_ROTATED);
    RamObject middle = Placed(0, 100, 0, 1024, 0, 0, 0, &top);
    RamObject child = Placed(10, 0, 0, 0, 1024, 0, ROF_ROTATED, &middle);
    const ShapePoint p{1, 2, 3};
    FloatVector out;

    // Child: (1,2,3) about y -> (-3,2,1), +(10,0,0); middle: moved only;
    // top: about z -> (102,-7,1), +(1000,0,0).
    RamObjectPointToWorld(&p, &child, &out);
    ExpectPoint(out, 1102, -7, 1);
    ExpectPoint(TransformedPoint, 102, -7, 1); // the last rotated point, before the position

    RamObjectPointToWorld(&p, &middle, &out);
    ExpectPoint(out, 1102, -1, 3);
    // One object alone, its matrix applied whatever the flag says.
    ObjectPointToWorldUnchained(&p, &middle, &out);
    ExpectPoint(out, 1, 103, -2);
    ExpectPoint(TransformedPoint, 1, 3, -2);
    ObjectPointToWorldUnchained(&p, &child, &out);
    ExpectPoint(out, 7, 2, 1);
    OffsetByRamObjectPosition(&p, &child, &out);
    ExpectPoint(out, 11, 2, 3);

    // A parent pointer counts only while the instance is flagged as parented.
    RamObject loose = child;
    loose.Flags &= ~ROF_PARENTED;
    RamObjectPointToWorld(&p, &loose, &out);
    ExpectPoint(out, 7, 2, 1);
}

TEST_F(PointTransformTest, GlobalMatrixMatchesTheChainWalk) {
    RamObject top = Placed(-25000, 300, 12000, 100, 2000, 3000, ROF_ROTATED);
    RamObject middle = Placed(500, -40, 70, 1500, 700, 0, 0, &top);
    RamObject child = Placed(3, 1200, -900, 3900, 128, 2222, ROF_ROTATED, &middle);
    RamObject *objects[] = {&top, &middle, &child};
    const ShapePoint points[] = {
        {0, 0, 0},      {1, 2, 3}, {-32768, 32767, 0}, {1000, -1000, 77}, {32767, 32767, 32767},
        {-5, 0, -20000}};
    for (RamObject *o : objects)
        for (const ShapePoint &p : points) {
            FloatVector walked, composed;
            RamObjectPointToWorld(&p, o, &walked);
            BuildGlobalMatrix(o);
            TransformByGlobalMatrix(&p, nullptr, &composed);
            SCOPED_TRACE(testing::Message() << p.X << " " << p.Y << " " << p.Z);
            ExpectPoint(composed, walked.X, walked.Y, walked.Z, Close(walked));
        }
    // The middle object's turned matrix takes no part while it is not flagged.
    middle.Flags |= ROF_ROTATED;
    FloatVector flagged, composed;
    const ShapePoint p{100, 200, 300};
    RamObjectPointToWorld(&p, &child, &flagged);
    BuildGlobalMatrix(&child);
    TransformByGlobalMatrix(&p, nullptr, &composed);
    ExpectPoint(composed, flagged.X, flagged.Y, flagged.Z, Close(flagged));
}

TEST_F(PointTransformTest, GlobalMatrixOfOneObject) {
    RamObject o = Placed(5, 6, 7, 0, 0, 1024, ROF_ROTATED);
    BuildGlobalMatrix(&o);
    Matrix expected;
    MakeRotationMatrix(0, 0, 1024, &expected);
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(CurrentMatrix.Row[r][j], expected.Row[r][j]);
    EXPECT_EQ(CurrentMatrix.Row[0][3], 5.0f);
    EXPECT_EQ(CurrentMatrix.Row[1][3], 6.0f);
    EXPECT_EQ(CurrentMatrix.Row[2][3], 7.0f);
    o.Flags = 0;
    BuildGlobalMatrix(&o);
    EXPECT_EQ(IsIdentityMatrix(&CurrentMatrix), 0);
}

// Normals: the rotations alone, no positions and no flag test; the result is
// truncated toward zero.
TEST_F(PointTransformTest, DirectionsToShort) {
    RamObject top = Placed(1000, 1000, 1000, 0, 0, 1024, 0);
    RamObject child = Placed(50, 50, 50, 0, 512, 0, 0, &top); // 45 degrees about y
    const ShapePoint p{100, 7, 0};
    ShapePoint out;
    RotatePointToShort(&p, &child, &out);
    EXPECT_EQ(out.X, 70); // 70.71 and -70.71 both go toward zero
    EXPECT_EQ(out.Y, 7);
    EXPECT_EQ(out.Z, 70);
    RotatePointToShortChain(&p, &child, &out);
    EXPECT_EQ(out.X, 7);
    EXPECT_EQ(out.Y, -70);
    EXPECT_EQ(out.Z, 70);
    BuildGlobalMatrix(&child); // neither is flagged: identity, translation only
    RotatePointByGlobalMatrix(&p, nullptr, &out);
    EXPECT_EQ(out.X, 100);
    EXPECT_EQ(out.Y, 7);
    child.Flags |= ROF_ROTATED;
    top.Flags |= ROF_ROTATED;
    BuildGlobalMatrix(&child);
    RotatePointByGlobalMatrix(&p, nullptr, &out);
    EXPECT_EQ(out.X, 7);
    EXPECT_EQ(out.Y, -70);
    EXPECT_EQ(out.Z, 70);
    const ShapePoint back{-100, 0, 0};
    RotatePointToShort(&back, &child, &out);
    EXPECT_EQ(out.X, -70);
    EXPECT_EQ(out.Z, -70);
}

class ViewTest : public PointTransformTest {
  protected:
    void SetUp() override {
        PointTransformTest::SetUp();
        vp = ViewPort{};
        vp.Eye = {{100, 50, -20}, 0};
        MakeRotationMatrix(0, 1024, 0, &vp.ViewMatrix); // looking along -x
        vp.Near = 10;
        vp.ProjectionDistance = 300;
    }
    ViewPort vp;
};

TEST_F(ViewTest, WorldToViewSubtractsTheEyeThenTurns) {
    const FloatVector world{40, 60, -20};
    FloatVector view;
    WorldToView(&vp, &world, &view);
    ExpectPoint(view, 0, 10, -60); // rows (0,0,-1), (0,1,0), (1,0,0) of (-60, 10, 0)
    RamObject o = Placed(40, 60, -20, 0, 0, 2048, ROF_ROTATED);
    RamObjectOriginToView(&o, &vp, &view);
    ExpectPoint(view, 0, 10, -60);
}

TEST_F(ViewTest, IntegerViewPointsTruncateAndHoldAtTheEnds) {
    RamObject o = Placed(100.5f, 50, -20, 0, 0, 0, 0); // unrotated, but the matrix is applied
    MakeRotationMatrix(0, 0, 2048, &o.Matrix);         // x -> -x, y -> -y
    const ShapePoint p{3, 0, 0};
    i32 out[3];
    RamObjectPointToViewInt(&p, &o, &vp, out);
    // World (97.5, 50, -20), offset (-2.5, 0, 0), view (0, 0, -2.5).
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], -2);
    o.Position = {-3e20f, 0, 0};
    RamObjectPointToViewInt(&p, &o, &vp, out);
    EXPECT_EQ(out[2], INT_MIN);
    o.Position = {3e20f, 0, 0};
    RamObjectPointToViewInt(&p, &o, &vp, out);
    EXPECT_EQ(out[2], INT_MAX);
}

TEST_F(ViewTest, ProjectSizeNoNearerThanNear) {
    EXPECT_EQ(ProjectSize(&vp, 600, 4), 2.0f);
    EXPECT_EQ(ProjectSize(&vp, 10, 1), 30.0f);
    EXPECT_EQ(ProjectSize(&vp, 2, 1), 30.0f);
    EXPECT_EQ(ProjectSize(&vp, -50, 1), 30.0f);
}

TEST(ScreenWinding, SignOfTheTurn) {
    ScreenVertex t[3] = {};
    auto set = [&t](float x0, float y0, float x1, float y1, float x2, float y2) {
        t[0].X = x0, t[0].Y = y0, t[1].X = x1, t[1].Y = y1, t[2].X = x2, t[2].Y = y2;
        return ScreenWinding(t);
    };
    EXPECT_EQ(set(0, 0, 10, 0, 0, 10), 1);
    EXPECT_EQ(set(0, 0, 0, 10, 10, 0), -1);
    EXPECT_EQ(set(0, 0, 5, 5, 10, 10), 0);
    EXPECT_EQ(set(100.5f, 20, 100.5f, 20, 3, 4), 0);
}

} // namespace
