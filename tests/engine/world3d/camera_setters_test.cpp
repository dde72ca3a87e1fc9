// The camera setters on a viewport opened over a headless window: what each
// writes, what the recomputed camera then holds, and nothing without a current
// viewport; and instances projected through it.
#include <functional>
#include "engine/display2d/port.h"
#include "engine/core/trig.h"
#include "engine/display2d/window.h"
#include "engine/render3d/screen_vertex.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/camera_setters.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

// Checks the camera through the viewport's own fields: a setter is called, and the values it
// stores and those recomputed from them are compared at once. Setup opens a window, then a
// viewport in it, then makes that viewport current; the setters take no handle and act on the
// current one. In look-at mode eye and target give the direction and the angles just the roll,
// while in matrix mode the angles turn a view matrix that is kept between calls. The last test
// sends instances through the same camera to the screen.
class CameraSetterTest : public InstanceTest {
  protected:
    void SetUp() override {
        InstanceTest::SetUp();
        window = OpenWindow(320, 240, 8, 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        // Eye at the origin looking along z; far 100000.
        handle = OpenViewPort(0, 0, 0, 0, 0, 320, 240, 320, 240, 320, 1, 100000, 0, 0, 1000, 0,
                              window, 0, 0, 0);
        ASSERT_NE(handle, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(handle), 0);
        // Taken after the viewport has become current, and good until it is closed; the test that
        // closes it works on another viewport by handle.
        vp = CurrentViewPort;
    }
    // Flattens the three by three rotation so that two matrices can be compared in one check. The
    // fourth column is left out.
    static std::vector<float> Rows(const Matrix &m) {
        std::vector<float> v;
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 3; ++c) v.push_back(m.Row[r][c]);
        return v;
    }
    // The elementary rotations as the matrix table gives them, multiplied out.
    static Matrix Product(const std::vector<Matrix> &factors) {
        // Multiplies from left to right, so {Rx, Ry, Rz} gives Rx * Ry * Rz; an empty list gives
        // the identity. Each q must start at zero because the inner loop adds to it.
        Matrix p;
        SetIdentityMatrix(&p);
        for (const Matrix &f : factors) {
            Matrix q{};
            for (u32 r = 0; r < 3; ++r)
                for (u32 c = 0; c < 3; ++c)
                    for (u32 k = 0; k < 3; ++k) q.Row[r][c] += p.Row[r][k] * f.Row[k][c];
            p = q;
        }
        return p;
    }
    // Sin and Cos give 65536 for one, and 4096 units make a full turn. At 1024 s is 1 and c is 0,
    // so the middle row here is 0,0,1 and the last 0,-1,0. Ry carries its minus sign in the first
    // row.
    static Matrix Rx(u16 a) {
        const float s = Sin(a) / 65536.0f, c = Cos(a) / 65536.0f;
        return Matrix{{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}}};
    }
    static Matrix Ry(u16 a) {
        const float s = Sin(a) / 65536.0f, c = Cos(a) / 65536.0f;
        return Matrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}}};
    }
    static Matrix Rz(u16 a) {
        const float s = Sin(a) / 65536.0f, c = Cos(a) / 65536.0f;
        return Matrix{{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}}};
    }
    u16 window = NO_HANDLE, handle = NO_HANDLE;
    ViewPort *vp = nullptr;
};

TEST_F(CameraSetterTest, InLookAtModeTheAnglesGiveOnlyTheRoll) {
    ASSERT_EQ(RotateViewPort(5, 6, 7), 0);
    EXPECT_EQ(std::vector<i16>(vp->Angles, vp->Angles + 3), (std::vector<i16>{5, 6, 7}));
    ASSERT_EQ(SetViewPortAngles(0, 0, 0), 0);
    const Matrix unrolled = vp->ViewMatrix;
    ASSERT_EQ(SetViewPortAngles(100, 200, 1024), 0);
    // RotateViewPort added to all three angles, but SetViewPortAngles writes just the roll in this
    // mode: the 5 and 6 stay, and the 100 and 200 are ignored.
    EXPECT_EQ(std::vector<i16>(vp->Angles, vp->Angles + 3), (std::vector<i16>{5, 6, 1024}));
    EXPECT_EQ(vp->RollSin, 1.0f);
    EXPECT_EQ(vp->RollCos, 0.0f);
    Matrix rolled = unrolled;
    RotateMatrixZ(1024, &rolled);
    EXPECT_EQ(Rows(vp->ViewMatrix), Rows(rolled));
    // Deltas wrap at 16 bits.
    ASSERT_EQ(RotateViewPort(0, 0, 65535), 0);
    // 1024 + 65535 is 66559, which is 1023 after taking off 65536, so 65535 works as a turn of -1.
    EXPECT_EQ(vp->Roll, 1023);
    EXPECT_EQ(vp->MatrixUpdates, 0);
}

TEST_F(CameraSetterTest, InMatrixModeTheAnglesTurnTheViewMatrix) {
    vp->Flags |= VPF_MATRIX_MODE;
    ASSERT_EQ(SetViewPortAngles(300, 700, 1500), 0);
    const std::vector<float> got = Rows(vp->ViewMatrix),
                             want = Rows(Product({Rx(300), Ry(700), Rz(1500)}));
    // The factors are multiplied in another way than the camera does it, so rounding may differ in
    // the last digits.
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-6f) << k;
    EXPECT_EQ(vp->MatrixUpdates, 1);
    EXPECT_EQ(vp->RollSin, -vp->ViewMatrix.Row[1][0]);
    EXPECT_EQ(vp->RollCos, vp->ViewMatrix.Row[1][1]);
    // The angles are cleared once they are in the matrix; left standing, the next recompute would
    // turn the view by them again.
    EXPECT_EQ(std::vector<i16>(vp->Angles, vp->Angles + 3), (std::vector<i16>{0, 0, 0}));
    // Nothing to turn: the identity, and no change counted.
    ASSERT_EQ(SetViewPortAngles(0, 0, 0), 0);
    // Setting angles starts from the identity and not from the matrix so far, so zeros undo the
    // earlier turn.
    EXPECT_EQ(IsIdentityMatrix(&vp->ViewMatrix), 0);
    ASSERT_EQ(RotateViewPort(0, 0, 0), 0);
    EXPECT_EQ(vp->MatrixUpdates, 1);

    // Nineteen turns leave the matrix as they made it; the twentieth change
    // has the camera re-orthonormalise it.
    vp->MatrixUpdates = 0;
    Matrix plain;
    SetIdentityMatrix(&plain);
    for (int change = 1; change <= 20; ++change) {
        ASSERT_EQ(RotateViewPort(3, 5, 4090), 0);
        // Same axes in the same order as the camera, so the floats can be compared exactly. 4090
        // is a turn of -6.
        PostRotateMatrixX(3, &plain), PostRotateMatrixY(5, &plain), PostRotateMatrixZ(4090, &plain);
        if (change == 19) {
            EXPECT_EQ(vp->MatrixUpdates, 19);
            EXPECT_EQ(Rows(vp->ViewMatrix), Rows(plain));
        }
    }
    // Done once, after the last turn, as the camera does it at its twentieth change, when the
    // count also returns to 0.
    OrthonormaliseRotation(&plain);
    EXPECT_EQ(vp->MatrixUpdates, 0);
    EXPECT_EQ(Rows(vp->ViewMatrix), Rows(plain));
}

TEST_F(CameraSetterTest, EyeAndTargetGiveTheDirectionValues) {
    struct Case {
        const char *label;
        float eye[3], target[3];
        float yawSin, yawCos, pitchSin, pitchCos;
    };
    // Looking down from 1000 above gives a pitch sine of 1, so down is positive. With no distance
    // across the ground the yaw has no direction and falls back to sine 1, cosine 0; if eye and
    // target coincide, the pitch sine is -1.
    const Case cases[] = {
        {"level along z", {0, 0, 0}, {0, 0, 500}, 0, 1, 0, 1},
        {"level along x", {10, 0, 0}, {20, 0, 0}, 1, 0, 0, 1},
        {"looking down", {0, 1000, 0}, {0, 0, 0}, 1, 0, 1, 0},
        {"coincident", {7, 7, 7}, {7, 7, 7}, 1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SetViewPortEye(c.eye[0], c.eye[1], c.eye[2]), 0);
        ASSERT_EQ(SetViewPortTarget(c.target[0], c.target[1], c.target[2]), 0);
        EXPECT_EQ(vp->Eye.X, c.eye[0]) << c.label;
        EXPECT_EQ(vp->Target.Z, c.target[2]) << c.label;
        EXPECT_EQ(vp->YawSin, c.yawSin) << c.label;
        EXPECT_EQ(vp->YawCos, c.yawCos) << c.label;
        EXPECT_EQ(vp->PitchSin, c.pitchSin) << c.label;
        EXPECT_EQ(vp->PitchCos, c.pitchCos) << c.label;
    }
    // Moves add to what the last case left, 7,7,7 for both points: the eye goes to 8,5,10 and the
    // target to 17,27,37.
    ASSERT_EQ(MoveViewPortEye(1, -2, 3), 0);
    ASSERT_EQ(MoveViewPortTarget(10, 20, 30), 0);
    EXPECT_EQ(std::vector<float>({vp->Eye.X, vp->Eye.Y, vp->Eye.Z}),
              (std::vector<float>{8, 5, 10}));
    EXPECT_EQ(std::vector<float>({vp->Target.X, vp->Target.Y, vp->Target.Z}),
              (std::vector<float>{17, 27, 37}));
}

// 100 units at 10 an update: the tenth update arrives, and the eye read back
// is the lagged one.
TEST_F(CameraSetterTest, TheLaggedEyeCoversItsDistanceInTenUpdates) {
    vp->Flags |= VPF_LAG;
    vp->LagX = vp->LagY = vp->LagZ = 10;
    vp->WantedEye.W = 5;
    // This call already makes the first update, so the loop reads before it moves and makes nine
    // more. Z has 30 to go and stops at -30 after three, without overshooting.
    ASSERT_EQ(SetViewPortEye(100, 0, -30), 0);
    FloatVector4 eye;
    for (int update = 1; update <= 10; ++update) {
        ASSERT_EQ(GetViewPortEye(&eye), 0);
        EXPECT_EQ(eye.X, 10.0f * (float)update) << update;
        EXPECT_EQ(eye.Z, update < 3 ? -10.0f * (float)update : -30.0f) << update;
        EXPECT_EQ(eye.W, 0.0f) << update; // the lag moves three words
        EXPECT_EQ(vp->Eye.X, eye.X);
        // A move by nothing leaves the wanted eye alone but has the camera recomputed, which takes
        // the lag one step further.
        if (update < 10) MoveViewPortEye(0, 0, 0);
    }
    EXPECT_EQ(vp->WantedEye.X, 100.0f);
    // Without lag the four words are the wanted eye's.
    vp->Flags &= (u16)~VPF_LAG;
    ASSERT_EQ(SetViewPortEye(1, 2, 3), 0);
    ASSERT_EQ(GetViewPortEye(&eye), 0);
    EXPECT_EQ(std::vector<float>({eye.X, eye.Y, eye.Z, eye.W}), (std::vector<float>{1, 2, 3, 5}));
}

TEST_F(CameraSetterTest, WithoutACurrentViewportTheSettersDoNothing) {
    const u16 other =
        OpenViewPort(0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 1, 1000, 0, 0, 10, 0, window, 0, 0, 0);
    // A copy and not a pointer, so that a setter which wrote to this open but not current viewport
    // would show up as a difference.
    ViewPort before = *ViewPortPointer(other);
    ASSERT_EQ(CloseViewPort(handle), 0);
    ASSERT_EQ(CurrentViewPort, nullptr);
    FloatVector4 eye{{9, 9, 9}, 9};
    ScreenVertex screen{};
    // With the instance in place, the missing viewport is what makes the projection fail, and not
    // an unknown name.
    CreateRamObjectFromRom("car", Shape("box"));
    const std::vector<std::pair<const char *, i16>> results = {
        {"eye", SetViewPortEye(1, 2, 3)},       {"move eye", MoveViewPortEye(1, 2, 3)},
        {"target", SetViewPortTarget(1, 2, 3)}, {"move target", MoveViewPortTarget(1, 2, 3)},
        {"angles", SetViewPortAngles(1, 2, 3)}, {"rotate", RotateViewPort(1, 2, 3)},
        {"get eye", GetViewPortEye(&eye)},      {"project", ProjectRamObject("car", &screen)},
    };
    for (const auto &[label, result] : results) EXPECT_EQ(result, -1) << label;
    EXPECT_EQ(eye.X, 9.0f);
    const ViewPort &after = *ViewPortPointer(other);
    EXPECT_EQ(after.WantedEye.X, before.WantedEye.X);
    EXPECT_EQ(after.WantedTarget.Z, before.WantedTarget.Z);
    EXPECT_EQ(after.Roll, before.Roll);
    EXPECT_EQ(Rows(after.ViewMatrix), Rows(before.ViewMatrix));
}

TEST_F(CameraSetterTest, AnInstanceProjectsFromItsWorldOriginUpToTheFarDistance) {
    RomObject *box = Shape("box");
    CreateRamObjectFromRom("ahead", box);
    CreateRamObjectFromRom("right", box);
    CreateRamObjectFromRom("child", box);
    SetRamObjectPosition("ahead", 0, 0, 500, NO_HANDLE);
    SetRamObjectPosition("right", 100, 50, 1000, NO_HANDLE);
    // The child sits at its parent's origin, turned with it.
    SetRamObjectAngles("right", 0, 1024, 0, NO_HANDLE);
    AdoptRamObject("right", "child", NO_HANDLE, NO_HANDLE);
    ScreenVertex ahead, right, child;
    ASSERT_EQ(ProjectRamObject("ahead", &ahead), 0);
    ASSERT_EQ(ProjectRamObject("right", &right), 0);
    ASSERT_EQ(ProjectRamObject("child", &child), 0);
    const Port *port = vp->Port;
    EXPECT_EQ(ahead.X, (float)port->CentreX);
    EXPECT_EQ(ahead.Y, (float)port->CentreY);
    EXPECT_EQ(ahead.Z, 500.0f);
    // 320 pixels at unit depth: 100 across and 50 up at 1000 are 32 and 16.
    EXPECT_EQ(right.X, (float)port->CentreX + 32.0f);
    // Screen rows count downward, so a point above the axis has its 16 taken from the centre.
    EXPECT_EQ(right.Y, (float)port->CentreY - 16.0f);
    EXPECT_EQ(child.X, right.X);
    EXPECT_EQ(child.Y, right.Y);
    EXPECT_EQ(child.Z, right.Z);
    SetRamObjectPosition("ahead", 0, 0, 100000, NO_HANDLE);
    EXPECT_EQ(ProjectRamObject("ahead", &ahead), 0);
    // The far distance itself still projects and one unit more is refused, with the same -1 as an
    // unknown name.
    SetRamObjectPosition("ahead", 0, 0, 100001, NO_HANDLE);
    EXPECT_EQ(ProjectRamObject("ahead", &ahead), -1);
    EXPECT_EQ(ProjectRamObject("ghost", &ahead), -1);
}

} // namespace
