// The track splines through the sections' points, and sampling them.
#include <cstring>
#include "engine/world3d/spline.h"
#include "game/track/track_geometry.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_fixture.h"

namespace {

using SplinesTest = TrackTest;

// A closed square-ish loop: the spline passes through every centre point.
TEST_F(SplinesTest, CentreLinePassesThroughEverySectionPoint) {
    std::vector<TrackSection> rows(12);
    for (u32 i = 0; i < rows.size(); ++i) {
        memset(&rows[i], 0, sizeof rows[i]);
        i32 x = 0, z = 20000;
        RotateXZ((i32)(i * 4096 / rows.size()), &x, &z);
        rows[i].CentrePoint = {x, (i32)i * 10, z, 7};
    }
    UseSections(rows);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    for (u32 i = 0; i < rows.size(); ++i) {
        i32 at[3];
        EXPECT_EQ(CentreLinePointAt((i16)i, 0, at), 0);
        EXPECT_EQ(at[0], rows[i].CentrePoint.X) << i;
        EXPECT_EQ(at[1], rows[i].CentrePoint.Y) << i;
        EXPECT_EQ(at[2], rows[i].CentrePoint.Z) << i;
    }
    // A whole lap further is the same place.
    i32 a[3], b[3];
    CentreLinePointAt(3, 640, a);
    CentreLinePointAt(3 + 12, 640, b);
    EXPECT_EQ(std::vector<i32>(a, a + 3), std::vector<i32>(b, b + 3));
    EXPECT_EQ(Shown(), "");
}

} // namespace
