// Road data measured from the loaded world against the generator's road.dat,
// and the probes' rules on small worlds made in the test.
#include <array>
#include <cstring>
#include <string>
#include "engine/world3d/layer3d.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/road_probe.h"
#include "game/track/track_geometry.h"
#include "game/track/track_load.h"
#include "game/track/track_splines.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

// Builds small straight tracks with known road widths and walls, so that each measured edge and
// barrier can be worked out by hand.
class RoadProbeTest : public TrackWorldTest {
  protected:
    // n sections along x, each with one piece of road roadHalf wide each
    // side and grass beyond, and boxes given as (section, from, to) across.
    void SmallTrack(u32 n, i32 roadHalf, const std::vector<std::array<i32, 3>> &boxes) {
        UseSections(n);
        // Eight points in two rows of four: 0 to 3 at the near end, 4 to 7 at the far end. The
        // loop's z is written as the x coordinate. Running from -2 to 1278 makes a piece 1280
        // long, so piece i ends exactly where piece i + 1 begins.
        std::string shapes = "piece\n8\n";
        const i32 edge[4] = {-5500, -roadHalf, roadHalf, 5500};
        for (i32 z : {-2, 1278})
            for (i32 s : edge) shapes += std::to_string(z) + ",0," + std::to_string(s) + "\n";
        shapes += "3\n";
        const char *tex[3] = {"gras0", "road0", "gras0"};
        // Strip k joins points k and k + 1 of the near row to k + 5 and k + 4 of the far row,
        // going round the facet; the road, k = 1, is 1, 2, 6, 5.
        for (i32 k = 0; k < 3; ++k)
            shapes += "4\n" + std::string(tex[k]) + "\n" + tex[k] + "\n" + std::to_string(k) + "," +
                      std::to_string(k + 1) + "," + std::to_string(k + 5) + "," + std::to_string(k + 4) + "\n";
        WriteFile("s.tex", "road0\nTEX_FLAT\n7\ngras0\nTEX_FLAT\n85\n");
        WriteFile("s.obs", shapes);
        std::string cdf;
        for (const auto &b : boxes) {
            // Across is z here: a section's right hand lies towards +z or -z as
            // RotateXZ turns (s, 0) by the heading.
            i32 x = 1, z = 0;
            // Turns a unit step to the right into z = 1 or -1, which then serves as the sign for
            // the distances across.
            RotateXZ(3072, &x, &z);
            const i32 s0 = b[1] * z, s1 = b[2] * z;
            // With z = -1 a box from 2000 to 2200 becomes -2000 to -2200, so the two ends are
            // swapped to keep zlo the smaller.
            const i32 zlo = s0 < s1 ? s0 : s1, zhi = s0 < s1 ? s1 : s0;
            // A box covers the same stretch of x as its section's piece: 3838 to 5118 for section
            // 3. Its height, -200 to 600, spans the ground at 0.
            const i32 x0 = 1280 * b[0] - 2, x1 = 1280 * b[0] + 1278;
            cdf += std::to_string(b[0]) + "\n";
            const i32 c[8][3] = {{x0, -200, zlo}, {x0, 600, zlo}, {x1, 600, zlo}, {x1, -200, zlo},
                                 {x0, -200, zhi}, {x0, 600, zhi}, {x1, 600, zhi}, {x1, -200, zhi}};
            for (const auto &p : c)
                cdf += std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "\n";
        }
        WriteFile("s.cdf", cdf);
        ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, nullptr), 0);
        ASSERT_EQ(ReadTextures("s.tex", 3, 0), 0);
        ASSERT_EQ(ReadRom("s.obs"), 0);
        const i16 l = OpenObjectList();
        ASSERT_GE(l, 0);
        CurrentObjectList = (u16)l;
        for (u32 i = 0; i < n; ++i) {
            RamObject *o = CreateRamObject(("MapSect" + std::to_string(i)).c_str(), "piece");
            ASSERT_NE(o, nullptr);
            // Every object uses the one shape, so its position alone puts it in its section.
            o->Position.X = (float)(1280 * i);
            // Groups count from 1 and sections from 0; FindGroundUnder reports the section as the
            // group less one.
            o->Group = (u16)(i + 1);
        }
        GroupGround();
        if (!boxes.empty()) {
            TrackCollisionHandle = ReadCollisions("s.cdf", 0);
            ASSERT_NE(TrackCollisionHandle, 0xFFFF);
            TrackHasCollisionFile = 1;
        }
    }
    // The row starts as zeros, and RacingOffset stays 0 because it is not handed to the probe.
    RoadEdgeRow Probe(i16 section) {
        RoadEdgeRow r{};
        ProbeRoadEdges(section, &r.LeftEdge, &r.RightEdge, &r.LeftBarrier, &r.RightBarrier);
        return r;
    }
};

// Half and three-quarter turns, at 4096 to the full turn. Any other heading, even one along an
// axis, gets the looser barrier check.
bool HeadsSquarely(u16 h) { return h == 3072 || h == 2048; }

TEST_F(RoadProbeTest, TheCircuitMeasuresAsItsRoadFile) {
    WriteWorld();
    ASSERT_EQ(OpenWorld(), 0);
    GroupGround();
    ASSERT_EQ(LoadRoadData(), 0);
    RoadEdgeRow file[MAX_TRACK_SECTIONS];
    memcpy(file, RoadEdges, sizeof file);
    // Cleared so that the rows compared below must come from BuildRoadData and not be left over
    // from the file.
    memset(RoadEdges, 0, sizeof RoadEdges);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    Shown();
    ASSERT_EQ(OpenRacingLineSpline(1), 0);
    EXPECT_EQ(Shown(), "");
    // The racing line's heights come from the ground under it (the file's are 0).
    for (i32 i = 0; i < model.N; ++i) {
        const i32 y = model.centre[i].Y, next = model.centre[(i + 1) % model.N].Y;
        if (y == next) EXPECT_EQ(TrackSections[i].RacingPoint.Y, y) << i;
        EXPECT_NEAR(TrackSections[i].RacingPoint.Y, y, 1) << i;
    }
    BuildRoadData();
    for (i32 i = 0; i < model.N; ++i) {
        const RoadEdgeRow &r = RoadEdges[i], &f = file[i];
        EXPECT_EQ(r.LeftEdge, -700) << i;
        EXPECT_EQ(r.RightEdge, 700) << i;
        EXPECT_EQ(r.RacingOffset, f.RacingOffset) << i;
        // Both ends of the section must head squarely for an exact match; otherwise the barriers
        // may differ from the file by up to 2 units.
        const bool square = HeadsSquarely(TrackSections[i].Heading) &&
                            HeadsSquarely(TrackSections[(i + 1) % model.N].Heading);
        if (square) {
            EXPECT_EQ(r.LeftBarrier, f.LeftBarrier) << i;
            EXPECT_EQ(r.RightBarrier, f.RightBarrier) << i;
        } else {
            EXPECT_NEAR(r.LeftBarrier, f.LeftBarrier, 2) << i;
            EXPECT_NEAR(r.RightBarrier, f.RightBarrier, 2) << i;
        }
    }
    // Makes sure the exact comparison above is really reached for these sections.
    for (i32 i : {0, 1, 2, 64, 65, 75, 76, 91, 100, 109})
        EXPECT_TRUE(HeadsSquarely(TrackSections[i].Heading)) << i;
    EXPECT_EQ(RoadEdges[100].RightBarrier, 1000);
    EXPECT_EQ(RoadEdges[0].RightBarrier, 3600);
}

TEST_F(RoadProbeTest, EveryBoxOfAShortTrackIsTested) {
    // Ten sections: the window of 17 would start past the track's end and
    // leave out the section itself.
    SmallTrack(10, 650, {{0, 2000, 2200}, {0, -2200, -2000}, {9, 1500, 1700}});
    const RoadEdgeRow r = Probe(0);
    EXPECT_EQ(r.RightBarrier, 2000);
    EXPECT_EQ(r.LeftBarrier, -2000);
    EXPECT_EQ(r.LeftEdge, -700);
    EXPECT_EQ(r.RightEdge, 700);
    for (i16 outside : {-1, 10, 32767}) {
        const RoadEdgeRow none = Probe(outside);
        // The four values are joined with OR, so a single one that is not zero fails the check.
        EXPECT_EQ(none.LeftEdge | none.RightEdge | none.LeftBarrier | none.RightBarrier, 0) << outside;
    }
}

TEST_F(RoadProbeTest, TheRulesOfEdgesAndBarriers) {
    // Edges come out as multiples of 100 just past the road: 650 gives 700 and 1500 gives 1600.
    // They stop at 4000, and barriers at 6000 where no wall is met. A wall at 1000 also pulls the
    // right edge in from 1600 to 1000. Among the three walls on the right 2500 wins, since the one
    // at 2100 stands in section 4, not in the probed section 3.
    struct Case {
        const char *what;
        i32 roadHalf;
        std::vector<std::array<i32, 3>> boxes;
        RoadEdgeRow expected;
    } cases[] = {
        {"no wall: the full ray", 650, {}, {-700, 700, -6000, 6000, 0}},
        {"a road past the probes", 5000, {{3, 4500, 4600}}, {-4000, 4000, -6000, 4500, 0}},
        {"an edge beyond its barrier", 1500, {{3, 1000, 1100}}, {-1600, 1000, -6000, 1000, 0}},
        {"the nearest of three", 650, {{3, 3000, 3100}, {3, 2500, 2600}, {4, 2100, 2200}, {3, -2100, -2000}},
         {-700, 700, -2000, 2500, 0}},
    };
    for (const Case &c : cases) {
        // SmallTrack opens a whole world each time, so the previous one is closed first.
        CloseWorld();
        SmallTrack(30, c.roadHalf, c.boxes);
        const RoadEdgeRow r = Probe(3);
        EXPECT_EQ(r.LeftEdge, c.expected.LeftEdge) << c.what;
        EXPECT_EQ(r.RightEdge, c.expected.RightEdge) << c.what;
        EXPECT_EQ(r.LeftBarrier, c.expected.LeftBarrier) << c.what;
        EXPECT_EQ(r.RightBarrier, c.expected.RightBarrier) << c.what;
        // The next case may have no boxes and would then leave flag and handle untouched, so both
        // are reset here. A case without boxes has no handle to free.
        TrackHasCollisionFile = 0;
        if (TrackCollisionHandle != 0xFFFF) FreeCollisions(TrackCollisionHandle);
        TrackCollisionHandle = 0xFFFF;
    }
}

} // namespace
