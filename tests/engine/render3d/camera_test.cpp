// The viewport camera on bare records: lag, attached offsets, the direction
// and roll values, the look-at matrix (straight down included), matrix mode's
// re-orthonormalisation; and ProjectPoint.
#include <cmath>
#include <cstring>
#include "engine/core/system.h"
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"
#include "tests/support/fixture.h"

namespace {

class CameraTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0);
        vp.PortHandle = NO_HANDLE;
        SetIdentityMatrix(&vp.ViewMatrix);
    }
    static FloatVector4 At(float x, float y, float z) { return FloatVector4{{x, y, z}, 0}; }
    // The rows are unit length and at right angles to each other.
    static void ExpectOrthonormal(const Matrix &m, float tolerance = 1e-6f) {
        for (u32 a = 0; a < 3; ++a)
            for (u32 b = 0; b < 3; ++b) {
                float dot = 0;
                for (u32 j = 0; j < 3; ++j) dot += m.Row[a][j] * m.Row[b][j];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, tolerance) << a << " " << b;
            }
    }
    ViewPort vp{};
};

// 100 units at 10 a step: ten updates, whichever axis and direction.
TEST_F(CameraTest, LagCoversItsDistanceInExactlyTheUpdatesItNeeds) {
    vp.Flags = VPF_LAG;
    vp.LagX = 10, vp.LagY = 25, vp.LagZ = 1000;
    vp.WantedEye = At(100, -100, 5);
    vp.WantedTarget = At(-100, 100, 0);
    for (int update = 1; update <= 10; ++update) {
        UpdateCamera(&vp);
        EXPECT_EQ(vp.Eye.X, 10.0f * (float)update) << update;
        EXPECT_EQ(vp.Eye.Y, update < 4 ? -25.0f * (float)update : -100.0f) << update;
        EXPECT_EQ(vp.Eye.Z, 5.0f) << update;
        EXPECT_EQ(vp.Target.X, -10.0f * (float)update) << update;
    }
    UpdateCamera(&vp);
    EXPECT_EQ(vp.CameraEye.X, 100.0f);
    EXPECT_EQ(vp.CameraTarget.Y, 100.0f);
    // A negative limit is a size all the same.
    vp.LagX = -10;
    vp.WantedEye.X = 0;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Eye.X, 90.0f);
    // Without lag the wanted positions are taken whole, fourth word included.
    vp.Flags = 0;
    vp.WantedEye.W = 7;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Eye.X, 0.0f);
    EXPECT_EQ(vp.Eye.W, 7.0f);
}

// Attached, the lag acts on the offset in the object's space: the world eye
// moves along the object's turned axis.
TEST_F(CameraTest, AttachedLagMovesTheOffsetInTheObjectsSpace) {
    RamObject car{};
    car.Flags = ROF_ROTATED;
    car.Position = FloatVector{1000, 0, 0};
    MakeRotationMatrix(0, 1024, 0, &car.Matrix); // object x along world z
    vp.Flags = VPF_LAG | VPF_EYE_ATTACHED;
    vp.EyeObject = &car;
    vp.LagX = vp.LagY = vp.LagZ = 10;
    vp.WantedEye = At(100, 0, 0);
    vp.WantedTarget = At(0, 0, 5000);
    for (int update = 1; update <= 10; ++update) {
        UpdateCamera(&vp);
        EXPECT_NEAR(vp.Eye.X, 1000.0f, 1e-3f) << update;
        EXPECT_NEAR(std::fabs(vp.Eye.Z), 10.0f * (float)update, 1e-3f) << update;
        EXPECT_EQ(vp.CameraEye.X, 10.0f * (float)update) << update;
    }
}

// Offsets are shape coordinates: truncated, held in 16 bits, NaN as 0.
TEST_F(CameraTest, AttachedOffsetsAreTruncatedAndHeldIn16Bits) {
    RamObject origin{};
    vp.Flags = VPF_EYE_ATTACHED | VPF_TARGET_ATTACHED;
    vp.EyeObject = vp.TargetObject = &origin;
    vp.WantedEye = At(1.9f, -70000.0f, std::nanf(""));
    vp.WantedTarget = At(-2.7f, 1e30f, 40000.0f);
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Eye.X, 1.0f);
    EXPECT_EQ(vp.Eye.Y, -32768.0f);
    EXPECT_EQ(vp.Eye.Z, 0.0f);
    EXPECT_EQ(vp.Target.X, -2.0f);
    EXPECT_EQ(vp.Target.Y, 32767.0f);
    EXPECT_EQ(vp.Target.Z, 32767.0f);
    // Without an object the offset is the position.
    vp.TargetObject = nullptr;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Target.Y, 1e30f);
}

TEST_F(CameraTest, DirectionValues) {
    struct Case {
        FloatVector4 eye, target;
        float yawSin, yawCos, pitchSin, pitchCos;
    };
    const float r = std::sqrt(0.5f);
    const Case cases[] = {
        {At(0, 0, 0), At(0, 0, 100), 0, 1, 0, 1},
        {At(0, 0, 0), At(100, 0, 0), 1, 0, 0, 1},
        {At(5, 5, 5), At(5, 5, 5), 1, 0, -1, 0},   // coincident
        {At(0, 100, 0), At(0, 0, 0), 1, 0, 1, 0},  // straight down
        {At(0, 0, 0), At(0, 100, 0), 1, 0, -1, 0}, // straight up
        {At(0, 0, 0), At(-50, 50, 50), -r, r, -std::sqrt(1.0f / 3), std::sqrt(2.0f / 3)},
    };
    for (const Case &c : cases) {
        vp.WantedEye = c.eye;
        vp.WantedTarget = c.target;
        UpdateCamera(&vp);
        EXPECT_NEAR(vp.YawSin, c.yawSin, 1e-6f) << c.target.X;
        EXPECT_NEAR(vp.YawCos, c.yawCos, 1e-6f) << c.target.X;
        EXPECT_NEAR(vp.PitchSin, c.pitchSin, 1e-6f) << c.target.X;
        EXPECT_NEAR(vp.PitchCos, c.pitchCos, 1e-6f) << c.target.X;
        ExpectOrthonormal(vp.ViewMatrix);
    }
}

// Right, up and forward rows; with eye and target in a vertical line the
// forward row is tipped towards x first.
TEST_F(CameraTest, TheLookAtMatrix) {
    vp.WantedTarget = At(100, 0, 0);
    UpdateCamera(&vp);
    const float right[3] = {0, 0, -1}, up[3] = {0, 1, 0}, forward[3] = {1, 0, 0};
    for (u32 j = 0; j < 3; ++j) {
        EXPECT_NEAR(vp.ViewMatrix.Row[0][j], right[j], 1e-6f) << j;
        EXPECT_NEAR(vp.ViewMatrix.Row[1][j], up[j], 1e-6f) << j;
        EXPECT_NEAR(vp.ViewMatrix.Row[2][j], forward[j], 1e-6f) << j;
    }
    vp.WantedEye = At(0, 100, 0);
    vp.WantedTarget = At(0, 0, 0);
    UpdateCamera(&vp);
    ExpectOrthonormal(vp.ViewMatrix);
    EXPECT_NEAR(vp.ViewMatrix.Row[2][1], -100.0f / std::sqrt(10001.0f), 1e-6f);
    EXPECT_NEAR(vp.ViewMatrix.Row[0][2], -1.0f, 1e-6f);
}

// The roll turns right and up about the line of sight.
TEST_F(CameraTest, RollTurnsTheViewAboutTheLineOfSight) {
    vp.WantedTarget = At(0, 0, 100);
    vp.Roll = 1024;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.RollSin, 1.0f);
    EXPECT_EQ(vp.RollCos, 0.0f);
    EXPECT_NEAR(vp.ViewMatrix.Row[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(vp.ViewMatrix.Row[1][0], -1.0f, 1e-6f);
    EXPECT_EQ(vp.Angles[2], 1024);
    vp.Roll = -512;
    UpdateCamera(&vp);
    EXPECT_NEAR(vp.RollSin, -std::sqrt(0.5f), 1e-4f);
    // The sine table's 16.16 values are truncated: good to 1e-4.
    ExpectOrthonormal(vp.ViewMatrix, 1e-4f);
}

// In matrix mode the matrix is the caller's: kept until the twentieth change,
// then made orthonormal; the target is a short step along its forward row.
TEST_F(CameraTest, MatrixModeReorthonormalisesAtTheTwentiethChange) {
    vp.Flags = VPF_MATRIX_MODE;
    vp.WantedEye = At(10, 20, 30);
    Matrix skewed{};
    SetIdentityMatrix(&skewed);
    skewed.Row[0][1] = 0.1f;
    skewed.Row[1][0] = 0.2f;
    skewed.Row[2][2] = 2.0f;
    vp.ViewMatrix = skewed;
    vp.MatrixUpdates = 19;
    UpdateCamera(&vp);
    EXPECT_EQ(memcmp(&vp.ViewMatrix, &skewed, sizeof skewed), 0);
    EXPECT_EQ(vp.MatrixUpdates, 19);
    EXPECT_EQ(vp.Target.Z, 30.0f + 2.0f / 256.0f);
    EXPECT_EQ(vp.RollSin, -0.2f);
    EXPECT_EQ(vp.RollCos, 1.0f);
    vp.MatrixUpdates = 20;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.MatrixUpdates, 0);
    ExpectOrthonormal(vp.ViewMatrix);
    EXPECT_EQ(vp.Eye.X, 10.0f);
    EXPECT_NEAR(vp.Target.Z, 30.0f + 1.0f / 256.0f, 1e-6f);
    // Attached objects do not move a matrix-mode eye.
    RamObject far{};
    far.Position = FloatVector{5000, 0, 0};
    vp.Flags |= VPF_EYE_ATTACHED;
    vp.EyeObject = &far;
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Eye.X, 10.0f);
}

// The camera update refreshes the port record and its centre.
TEST_F(CameraTest, TheUpdateRefreshesThePort) {
    u16 w = OpenWindow(64, 48, 8, 0, 0);
    ASSERT_NE(w, NO_HANDLE);
    vp.PortHandle = OpenPort(PORT_VIEWPORT, 0, 0, 0, 63, 47, w);
    ASSERT_NE(vp.PortHandle, NO_HANDLE);
    UpdateCamera(&vp);
    ASSERT_EQ(vp.Port, PortPointer(vp.PortHandle));
    Ports[vp.PortHandle]->X0 = 10; // moved behind its back
    UpdateCamera(&vp);
    EXPECT_EQ(vp.Port->CentreX, 10 + 27);
}

// Port centre (100, 50), scales 200 and 100, near 10.
TEST(ProjectPoint, DividesByTheDepthOrTheNearDistanceWhicheverIsFarther) {
    Port port{};
    port.CentreX = 100;
    port.CentreY = 50;
    ViewPort vp{};
    vp.Port = &port;
    vp.ScaleX = 200;
    vp.ScaleY = 100;
    vp.Near = 10;
    struct Case {
        float z;
        float x, y; // expected screen point of the view point (5, 2, z)
    };
    const Case cases[] = {{5, 200, 30}, {10, 200, 30}, {20, 150, 40}, {-4, 200, 30}};
    for (const Case &c : cases) {
        ScreenVertex view{};
        view.X = 5, view.Y = 2, view.Z = c.z;
        view.Intensity = 77, view.Shine = 9;
        ScreenVertex screen{};
        EXPECT_EQ(ProjectPoint(&vp, &view, &screen), &screen);
        EXPECT_EQ(screen.X, c.x) << c.z;
        EXPECT_EQ(screen.Y, c.y) << c.z;
        EXPECT_EQ(screen.Z, c.z);
        EXPECT_EQ(screen.Intensity, 77);
        EXPECT_EQ(screen.Shine, 9);
    }
}

} // namespace
