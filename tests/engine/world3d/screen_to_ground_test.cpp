// Screen pixels to points on a level plane through the current viewport, over
// a real port: known hits of a level camera, rays too flat or pointing away,
// and for turned cameras every hit projected back onto its pixel.
#include <cmath>
#include <gtest/gtest.h>
#include "engine/display2d/port.h"
#include "engine/display2d/window.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "tests/support/fixture.h"

namespace {

class ScreenToGroundTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0);
        window = OpenWindow(640, 480, 16, 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        port = OpenPort(PORT_VIEWPORT, 0, 0, 0, 639, 479, window);
        ASSERT_NE(port, NO_HANDLE);
        vp = ViewPort{};
        vp.Port = PortPointer(port);
        vp.PortHandle = port;
        SetScales(1, 1);
        vp.Near = 20;
        vp.Far = 100000;
        vp.Eye = {{0, 1000, 0}, 0};
        SetIdentityMatrix(&vp.ViewMatrix);
        CurrentViewPort = &vp;
    }
    void TearDown() override {
        CurrentViewPort = nullptr;
        ClosePort(port);
        CloseWindow(window);
        QenTest::TearDown();
    }

    void SetScales(float x, float y) {
        vp.ProjectionDistance = 300;
        vp.PixelsPerUnitX = x;
        vp.PixelsPerUnitY = y;
        vp.ScaleX = vp.ProjectionDistance * x;
        vp.ScaleY = vp.ProjectionDistance * y;
    }

    // The world point taken into view space and projected onto the port.
    void Project(const FloatVector &world, float *sx, float *sy, float *depth) {
        ScreenVertex view{}, screen{};
        WorldToView(&vp, &world, &view);
        float flat[2];
        ProjectToScreen(&vp, &view, &screen, flat);
        *sx = screen.X;
        *sy = screen.Y;
        *depth = view.Z;
    }

    // The camera builds its view matrix from unit vectors; the table's
    // truncated sines alone would leave it off by about 1e-5, a hundredth of a
    // pixel at the port's edge.
    static void Orthonormalise(Matrix *m) {
        double r[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = m->Row[i][j];
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < i; ++k) {
                double d = r[i][0] * r[k][0] + r[i][1] * r[k][1] + r[i][2] * r[k][2];
                for (int j = 0; j < 3; ++j) r[i][j] -= d * r[k][j];
            }
            double l = std::sqrt(r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2]);
            for (int j = 0; j < 3; ++j) m->Row[i][j] = (float)(r[i][j] / l);
        }
    }

    u16 window = NO_HANDLE, port = NO_HANDLE;
    ViewPort vp;
};

TEST_F(ScreenToGroundTest, LevelCamera) {
    ASSERT_EQ(vp.Port->CentreX, 320);
    ASSERT_EQ(vp.Port->CentreY, 240);
    struct Case {
        i32 sx, sy, ground;
        i16 result;
        float x, z;
    } cases[] = {
        {350, 210, 0, 0, 1000, 10000}, {290, 210, 0, 0, -1000, 10000},
        {350, 210, 200, 0, 800, 8000}, {320, 235, 0, 0, 0, 60000},
        {320, 270, 0, -1, 0, 0}, // the ray rises: the plane lies behind the eye
        {350, 270, 0, -1, 0, 0},       {320, 239, 0, -1, 0, 0},   // under 1/64 from level
        {320, 240, 0, -1, 0, 0},       {320, 210, 1000, 0, 0, 0}, // the eye on the plane
        {350, 210, 2000, -1, 0, 0}, // the eye below the plane, looking down
    };
    for (const Case &c : cases) {
        FloatVector out{-1, -1, -1};
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " ground " << c.ground);
        ASSERT_EQ(ScreenToGround(c.sx, c.sy, &out, c.ground), c.result);
        if (c.result) continue;
        EXPECT_NEAR(out.X, c.x, std::fabs(c.x) * 1e-6f + 1e-3f);
        EXPECT_EQ(out.Y, (float)c.ground);
        EXPECT_NEAR(out.Z, c.z, c.z * 1e-6f + 1e-3f);
    }
}

// The hit projects onto the pixel's column and onto the row mirrored about the
// centre: rows of this routine count upwards from the bottom.
TEST_F(ScreenToGroundTest, TurnedCamerasHitsProjectBackToTheirPixels) {
    struct Camera {
        u16 ax, ay, az;
        float scaleX, scaleY;
        float eyeX, eyeY, eyeZ;
        i32 ground;
    } cameras[] = {
        {0, 0, 0, 1, 1, 0, 1000, 0, 0},           {300, 0, 0, 1, 1, 0, 1000, 0, 0},
        {4000, 700, 0, 1, 1, -5000, 250, 800, 0}, {200, 3000, 150, 2, 1.5f, 123, 4000, -9000, 500},
        {1000, 1234, 0, 1, 1, 0, 100, 0, 0}, // nearly straight down
        {3500, 0, 0, 1, 1, 0, 1000, 0, 0},   // 52 degrees up: the ground is behind
    };
    for (const Camera &c : cameras) {
        SetScales(c.scaleX, c.scaleY);
        MakeRotationMatrix(c.ax, c.ay, c.az, &vp.ViewMatrix);
        Orthonormalise(&vp.ViewMatrix);
        vp.Eye = {{c.eyeX, c.eyeY, c.eyeZ}, 0};
        i32 hits = 0, misses = 0;
        for (i32 sy = 0; sy < 480; sy += 12)
            for (i32 sx = 0; sx < 640; sx += 16) {
                FloatVector out;
                if (ScreenToGround(sx, sy, &out, c.ground)) {
                    ++misses;
                    continue;
                }
                ++hits;
                float px, py, depth;
                Project(out, &px, &py, &depth);
                SCOPED_TRACE(testing::Message() << "camera " << c.ax << " " << c.ay << " " << c.az
                                                << " pixel " << sx << "," << sy);
                EXPECT_EQ(out.Y, (float)c.ground);
                EXPECT_GT(depth, 0.0f);
                EXPECT_NEAR(px, (float)sx, 0.01f);
                EXPECT_NEAR(py, (float)(2 * 240 - sy), 0.01f);
            }
        SCOPED_TRACE(testing::Message() << "camera " << c.ax << " " << c.ay << " " << c.az);
        if (c.ax == 3500) {
            EXPECT_EQ(hits, 0);
        } else {
            EXPECT_GT(hits, 100);
        }
        if (c.ax != 1000) {
            EXPECT_GT(misses, 0);
        }
    }
}

TEST_F(ScreenToGroundTest, NeedsAViewportWithAPort) {
    FloatVector out{7, 7, 7};
    vp.Port = nullptr;
    EXPECT_EQ(ScreenToGround(350, 210, &out, 0), -1);
    CurrentViewPort = nullptr;
    EXPECT_EQ(ScreenToGround(350, 210, &out, 0), -1);
    EXPECT_EQ(out.X, 7.0f);
}

// The form given a viewport casts through it, whichever is current.
TEST_F(ScreenToGroundTest, AGivenViewportIsUsedInsteadOfTheCurrentOne) {
    ViewPort other = vp;
    other.Eye = {{0, 500, 0}, 0};
    FloatVector out{}, mine{};
    ASSERT_EQ(ScreenToGround(&other, 350, 210, &out, 0), 0);
    EXPECT_NEAR(out.X, 500, 1e-3f);
    EXPECT_NEAR(out.Z, 5000, 1e-2f);
    ASSERT_EQ(ScreenToGround(350, 210, &mine, 0), 0);
    EXPECT_NEAR(mine.X, 1000, 1e-3f);
    CurrentViewPort = nullptr;
    ASSERT_EQ(ScreenToGround(&other, 350, 210, &out, 0), 0);
    EXPECT_NEAR(out.X, 500, 1e-3f);
    EXPECT_EQ(ScreenToGround(nullptr, 350, 210, &out, 0), -1);
}

} // namespace
