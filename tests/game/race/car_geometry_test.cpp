// The small car-and-track routines on the generated circuit: past the road
// edge, the ground beyond it, lost parts, the nearest of four sections, wheel
// frames and the steering lock.
#include <gtest/gtest.h>
#include <string>
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/race/track_place.h"
#include "game/track/ground.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"

namespace {

class GeometryTest : public RaceRunTest {
  protected:
    void InWorld(const std::function<void()> &check) {
        bool ran = false;
        ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                      check();
                      ran = true;
                  }),
                  0);
        EXPECT_TRUE(ran);
    }
};

TEST_F(GeometryTest, AnOffsetPastTheRoadEdgeCountsUpToSixteen) {
    InWorld([] {
        const RoadEdgeRow &row = RoadEdges[10];
        ASSERT_EQ(RoadEdges[11].RightEdge, row.RightEdge);  // a straight: the edges do not change
        struct Case {
            i32 lateral, beyond;
        };
        const Case cases[] = {
            {0, 0},          {row.RightEdge, 0},      {row.RightEdge + 5, 5},   {row.RightEdge + 16, 16},
            {row.RightEdge + 900, 16}, {row.LeftEdge - 3, 3}, {row.LeftEdge - 5000, 16}, {-500, 0},
        };
        for (const Case &c : cases) EXPECT_EQ(BeyondRoadEdge(10, 640, c.lateral), c.beyond) << c.lateral;
    });
}

TEST_F(GeometryTest, TheGroundPastEachEdgeOfAStraightIsTheCircuitsBand) {
    InWorld([] {
        const CircuitModel model = MakeCircuit(CIRCUIT_DATA_SET_M);
        i32 checked = 0;
        for (i16 section = 0; section < NumSections(); ++section) {
            const std::vector<CircuitBand> bands = CircuitBands(model, section);
            // In a bend the bands lie along the curved piece, not the section's line.
            bool kerbed = false;
            for (const CircuitBand &b : bands) kerbed |= std::string(b.texture) == "kerb0";
            if (kerbed || TrackSections[section].Heading != TrackSections[(section + 1) % NumSections()].Heading)
                continue;
            for (u16 side : {0, 1}) {
                const i32 s = side == 0 ? RoadEdges[section].LeftEdge - 32 : RoadEdges[section].RightEdge + 32;
                u16 want = 1;
                for (const CircuitBand &b : bands)
                    if (s >= b.from && s < b.to) want = (u16)(SurfaceTypeOfTag(b.texture) & 0xF);
                if (want == 4) want = 1;
                ++checked;
                EXPECT_EQ(SurfaceBeyondEdge(section, 640, side), want) << section << " side " << side;
            }
        }
        EXPECT_GT(checked, 40);
    });
}

TEST_F(GeometryTest, APartIsLostOnceAtAHundred) {
    InWorld([] {
        CarControl *c = CarTable[1];
        EXPECT_FALSE(PartLost(1, 6, 60));
        EXPECT_EQ(c->PartDamage[2][0], 60);
        EXPECT_TRUE(PartLost(1, 6, 70));
        EXPECT_EQ(c->PartDamage[2][0], 100);
        EXPECT_FALSE(PartLost(1, 6, 10));  // reported once
        EXPECT_TRUE(PartLost(1, 3, 100));
        EXPECT_FALSE(PartLost(1, 4, 100));  // not a part that can be lost
        EXPECT_FALSE(PartLost(1, 7, -50));
        EXPECT_EQ(c->PartDamage[3][0], 0);
    });
}

TEST_F(GeometryTest, TheNearestOfFourSectionsLooksOneBackAndTwoOn) {
    InWorld([] {
        i32 p[3];
        SectionPoint(12, 0, 0, p);
        EXPECT_EQ(NearestOfFourSections(11, p), 12);
        EXPECT_EQ(NearestOfFourSections(13, p), 12);
        EXPECT_EQ(NearestOfFourSections(10, p), 12);
        EXPECT_EQ(NearestOfFourSections(15, p), 14);  // 12 is not among 14..17
        SectionPoint(0, 0, 0, p);
        EXPECT_EQ(NearestOfFourSections((i16)(NumSections() - 1), p), 0);
        EXPECT_EQ(NearestOfFourSections(1, p), 0);
    });
}

TEST(WheelFrame, IsTheWordsQuadrantFrom65) {
    struct Case {
        i16 word;
        u16 frame;
    };
    for (Case c : {Case{0, 0}, Case{64, 0}, Case{-64, 0}, Case{65, 0}, Case{1024, 1}, Case{2047, 1},
                   Case{2048, 2}, Case{3072, 3}, Case{-1024, 3}, Case{-65, 3}})
        EXPECT_EQ(WheelFrameByAngle(c.word), c.frame) << c.word;
}

TEST(SteeringLock, FadesOutWithSpeed) {
    struct Case {
        u16 type;
        i16 modelSteer, steer, speed;
        i32 factor;
    };
    const Case cases[] = {
        {CAR_USER, 3200, 0, 0, 3996},      {CAR_USER, 3200, 0, 1250, 4046}, {CAR_USER, 3200, 0, -2500, 4096},
        {CAR_USER, -3200, 0, 0, 4196},     {CAR_AUTO, 3200, 6400, 0, 3996}, {CAR_AUTO, 0, 6400, 30000, 4096},
    };
    CarControl car{};
    CarControl *saved = CarTable[0];
    CarTable[0] = &car;
    for (const Case &c : cases) {
        car.CarType = c.type;
        car.ModelSteer = c.modelSteer;
        car.steer = c.steer;
        car.speed = c.speed;
        EXPECT_EQ(SteeringLockFactor(0), c.factor) << c.modelSteer << " " << c.steer << " " << c.speed;
    }
    CarTable[0] = saved;
}

} // namespace
