// The track splines through the sections' points, and sampling them.
#include <cstring>
#include "engine/world3d/spline.h"
#include "game/track/track_geometry.h"
#include "game/track/track_splines.h"
#include "game/track/track_files.h"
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

// A zero speed is reported once per opening, and the spline still opens.
TEST_F(SplinesTest, SpeedSplineReportsZeroSpeedsEachOpening) {
    UseSections(6);
    for (i32 i = 0; i < 6; ++i) TrackSections[i].TargetSpeed = (i16)(1000 + 100 * i);
    TrackSections[4].TargetSpeed = 0;
    for (int open = 0; open < 2; ++open) {
        ASSERT_EQ(OpenSpeedDataSpline(), 0);
        EXPECT_EQ(Shown(), "Error 0mph found at section 4 in speed data\n");
    }
    EXPECT_EQ(TrackSpeedAt(2, 0), 1200);
    EXPECT_EQ(TrackSpeedAt((i16)0xFFFF, 2 * 256), 1200);  // a TrackPos directly
    EXPECT_EQ(TrackSpeedAt(1, 1280), 1200);
    CloseSpeedDataSpline();
    EXPECT_EQ(SpeedDataSpline, NO_HANDLE);
}

// Until the ground lookup exists every racing point is reported not found and
// keeps its height; the spline opens and the offsets are recomputed.
TEST_F(SplinesTest, HeightFixingReportsGroundNotFound) {
    UseSections(3);
    TrackSections[1].RacingPoint.Y = 55;
    TrackSections[1].RacingPoint.Z = 300;
    ASSERT_EQ(OpenRacingLineSpline(1), 0);
    EXPECT_EQ(Shown(), "Error finding height of racing line at section 0 (not found)\n"
                       "Error finding height of racing line at section 1 (not found)\n"
                       "Error finding height of racing line at section 2 (not found)\n");
    EXPECT_EQ(TrackSections[1].RacingPoint.Y, 55);
    auto openSplines = [] {
        int n = 0;
        for (Spline *s : Splines) n += s != nullptr;
        return n;
    };
    int before = openSplines();
    ASSERT_EQ(OpenRacingLineSpline(0), 0);  // the rebuild replaces the spline
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(openSplines(), before);
    i32 at[3];
    RacingLinePointAt(1, 0, at);
    EXPECT_EQ(at[2], 300);
    EXPECT_EQ(RacingLineAngleAt(0, 1280 + 640, nullptr), SplineAngleAt(RacingLineSpline, 1, 640, nullptr));
}

TEST_F(SplinesTest, FailedOpensAreFatal) {
    struct {
        i16 (*open)();
        const char *regex;
    } cases[] = {{OpenCentreLineSpline, "Error opening centre line spline"},
                 {OpenPitLineSpline, "Error opening pit line spline"},
                 {OpenSpeedDataSpline, "Error opening speed data spline\\."},
                 {[] { return OpenRacingLineSpline(0); }, "Error re-opening racing line spline"}};
    for (auto &c : cases) EXPECT_FATAL(c.open(), 7, c.regex);
}

TEST_F(SplinesTest, HeadingsAlongAStraightLine) {
    UseSections(8);  // along +x: heading 3072
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    ASSERT_EQ(OpenPitLineSpline(), 0);
    i32 direction[3];
    EXPECT_EQ(CentreLineAngleAt(3, 0, direction), 3072);
    EXPECT_EQ(direction[0], 65536);
    EXPECT_EQ(SplineAngleAt(PitLineSpline, 2, 2560 + 100, nullptr), 3072);
    i32 at[3];
    SplinePointAt(PitLineSpline, 2, 640, at);
    EXPECT_EQ(at[0], 2 * 1280 + 640);
}

} // namespace
