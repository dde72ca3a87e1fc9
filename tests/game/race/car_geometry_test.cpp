// The small car-and-track routines on the generated circuit: past the road
// edge, the ground beyond it, lost parts, the nearest of four sections, wheel
// frames and the steering lock.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "game/race/car_collide.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/race/track_place.h"
#include "game/track/ground.h"
#include "game/track/track_animations.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"

namespace {

using GeometryTest = RaceRunTest;

// Drives BeyondRoadEdge through both edges of one section: the result is the distance past the
// nearer edge, zero on the road, and stops growing at 16.
TEST_F(GeometryTest, AnOffsetPastTheRoadEdgeCountsUpToSixteen) {
    InWorld([] {
        const RoadEdgeRow &row = RoadEdges[10];
        // The lookup is made at 640 along section 10, so equal right edges here and in section 11
        // keep the expected numbers free of any change along the way.
        ASSERT_EQ(RoadEdges[11].RightEdge, row.RightEdge);  // a straight: the edges do not change
        struct Case {
            i32 lateral, beyond;
        };
        // With the right edge at R, R + 5 gives 5, while R + 16 and R + 900 both give 16. The left
        // side mirrors it: 3 below the left edge gives 3. The last row holds only while the left
        // edge lies at -500 or further out.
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
        // Sections with a kerb band, or whose heading differs from the next one's, are skipped,
        // because there the expected band can't be read straight from the model.
        for (i16 section = 0; section < NumSections(); ++section) {
            const std::vector<CircuitBand> bands = CircuitBands(model, section);
            // In a bend the bands lie along the curved piece, not the section's line.
            bool kerbed = false;
            for (const CircuitBand &b : bands) kerbed |= std::string(b.texture) == "kerb0";
            // The modulo compares the last section with section 0, since the circuit is closed.
            if (kerbed || TrackSections[section].Heading != TrackSections[(section + 1) % NumSections()].Heading)
                continue;
            for (u16 side : {0, 1}) {
                // The sample point lies 32 units outside the edge, left for side 0 and right for
                // side 1.
                const i32 s = side == 0 ? RoadEdges[section].LeftEdge - 32 : RoadEdges[section].RightEdge + 32;
                // Surface 1 is expected when no band covers the sample point.
                u16 want = 1;
                // Bands are half-open, so a point on a shared border belongs to the band that
                // starts there.
                for (const CircuitBand &b : bands)
                    if (s >= b.from && s < b.to) want = (u16)(SurfaceTypeOfTag(b.texture) & 0xF);
                // A band whose surface type is 4 is expected to be reported as 1.
                if (want == 4) want = 1;
                ++checked;
                EXPECT_EQ(SurfaceBeyondEdge(section, 640, side), want) << section << " side " << side;
            }
        }
        // Without this the test would pass even if every section were skipped. Two sides are
        // checked per section, so at least 21 straight sections must have been reached.
        EXPECT_GT(checked, 40);
    });
}

// Damage adds up per part and is capped at 100; PartLost returns true only on the call that
// reaches the cap.
TEST_F(GeometryTest, APartIsLostOnceAtAHundred) {
    InWorld([] {
        CarControl *c = CarTable[1];
        EXPECT_FALSE(PartLost(1, 6, 60));
        EXPECT_EQ(c->PartDamage[2][0], 60);
        // 60 + 70 would be 130, but the stored damage stops at 100.
        EXPECT_TRUE(PartLost(1, 6, 70));
        EXPECT_EQ(c->PartDamage[2][0], 100);
        EXPECT_FALSE(PartLost(1, 6, 10));  // reported once
        EXPECT_TRUE(PartLost(1, 3, 100));
        EXPECT_FALSE(PartLost(1, 4, 100));  // not a part that can be lost
        // A negative amount neither loses the part nor takes its damage below zero.
        EXPECT_FALSE(PartLost(1, 7, -50));
        EXPECT_EQ(c->PartDamage[3][0], 0);
    });
}

// One piece of debris per lost part: a wheel where it stood, a wing at the
// middle of its edge of the box.
// The small objects placed since the animations were loaded or reset: the
// DYNAMIC records off their park.
std::vector<const AnimObject *> PlacedSmallObjects() {
    // The pointers refer to the entries of AnimObjects themselves, so they outlive the returned
    // vector but show whatever a later reset writes there.
    std::vector<const AnimObject *> placed;
    // Section 1000 marks a parked record, one that is free to be placed.
    for (i16 n = 0; n < NumAnimObjects; ++n)
        if ((AnimObjects[n].flags & AF_DYNAMIC) && AnimObjects[n].section != 1000) placed.push_back(&AnimObjects[n]);
    return placed;
}

TEST_F(GeometryTest, ALostPartLeavesOnePieceOfDebrisWhereItWas) {
    InWorld([] {
        CarControl *c = CarTable[4];
        // Parks the small objects first, so that the counts below include only debris from this
        // test.
        ResetAnimations();
        // 99 is one short of the limit and must leave nothing behind; the next call adds the
        // missing 1 and drops the wheel.
        EXPECT_FALSE(PartLost(4, 7, 99));
        EXPECT_TRUE(PlacedSmallObjects().empty());
        EXPECT_TRUE(PartLost(4, 7, 1));
        EXPECT_FALSE(PartLost(4, 7, 50));
        ASSERT_EQ(PlacedSmallObjects().size(), 1u);
        // The temporary vector dies at the end of this line, but the reference stays good because
        // it names an entry of AnimObjects.
        const AnimObject &wheel = *PlacedSmallObjects()[0];
        EXPECT_EQ(wheel.section, c->TrackSection);
        EXPECT_TRUE(wheel.flags & AF_PLACE);
        // Part 7 is the wheel kept at index 1 of WheelPos, so the debris must start at exactly
        // that position.
        EXPECT_EQ(wheel.points[0].x, c->WheelPos[1][0]);
        EXPECT_EQ(wheel.points[0].y, c->WheelPos[1][1]);
        EXPECT_EQ(wheel.points[0].z, c->WheelPos[1][2]);

        struct Wing {
            u16 part, left, right;
        };
        for (Wing w : {Wing{2, CORNER_FRONT_LEFT, CORNER_FRONT_RIGHT}, Wing{3, CORNER_REAR_LEFT, CORNER_REAR_RIGHT}}) {
            // Each wing starts from a reset, otherwise the debris of the previous one would make
            // the count two.
            ResetAnimations();
            EXPECT_TRUE(PartLost(4, w.part, 100));
            ASSERT_EQ(PlacedSmallObjects().size(), 1u);
            i32 l[3], r[3];
            CarCornerPoint(4, w.left, l);
            CarCornerPoint(4, w.right, r);
            const AnimPoint &p = PlacedSmallObjects()[0]->points[0];
            // The middle is taken with integer division, which truncates towards zero; the
            // comparison is exact, so another rounding would fail here.
            EXPECT_EQ(p.x, (l[0] + r[0]) / 2) << w.part;
            EXPECT_EQ(p.y, (l[1] + r[1]) / 2) << w.part;
            EXPECT_EQ(p.z, (l[2] + r[2]) / 2) << w.part;
        }
    });
}

TEST_F(GeometryTest, TheNearestOfFourSectionsLooksOneBackAndTwoOn) {
    InWorld([] {
        i32 p[3];
        // The probe is a point of section 12 itself, so 12 must win whenever it is among the
        // candidates.
        SectionPoint(12, 0, 0, p);
        // A start of 11 searches 10 to 13. The next two starts put section 12 at the ends of the
        // range: 13 searches 12 to 15, and 10 searches 9 to 12.
        EXPECT_EQ(NearestOfFourSections(11, p), 12);
        EXPECT_EQ(NearestOfFourSections(13, p), 12);
        EXPECT_EQ(NearestOfFourSections(10, p), 12);
        EXPECT_EQ(NearestOfFourSections(15, p), 14);  // 12 is not among 14..17
        SectionPoint(0, 0, 0, p);
        // The search wraps round the circuit: from the last section the two sections ahead are 0
        // and 1.
        EXPECT_EQ(NearestOfFourSections((i16)(NumSections() - 1), p), 0);
        EXPECT_EQ(NearestOfFourSections(1, p), 0);
    });
}

// A full turn is 4096, so a quadrant is 1024 wide. Words from -64 to 64 count as frame 0; without
// that band -64 would fall into frame 3, as -65 does.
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
    // The factor is 4096 with no lock effect. A user car with ModelSteer 3200 at rest loses 100,
    // at speed 1250 loses 50, and at 2500 in either direction loses nothing; opposite steering
    // adds instead, giving 4196.
    const Case cases[] = {
        {CAR_USER, 3200, 0, 0, 3996},      {CAR_USER, 3200, 0, 1250, 4046}, {CAR_USER, 3200, 0, -2500, 4096},
        {CAR_USER, -3200, 0, 0, 4196},     {CAR_AUTO, 3200, 6400, 0, 3996}, {CAR_AUTO, 0, 6400, 30000, 4096},
    };
    CarControl car{};
    CarControl *saved = CarTable[0];
    // SteeringLockFactor finds its car through CarTable, so a local record stands in for car 0 and
    // no world is needed.
    CarTable[0] = &car;
    for (const Case &c : cases) {
        car.CarType = c.type;
        car.ModelSteer = c.modelSteer;
        car.steer = c.steer;
        car.speed = c.speed;
        EXPECT_EQ(SteeringLockFactor(0), c.factor) << c.modelSteer << " " << c.steer << " " << c.speed;
    }
    // The table must not keep pointing at a local that is about to go out of scope.
    CarTable[0] = saved;
}

// The box's corners and the sides of it, with the car square to the axes
// (both ways round) so the expected points are plain sums.
TEST_F(GeometryTest, TheBoxCornersTurnWithTheCarAndAPointBesideItIsOnOneSide) {
    InWorld([] {
        CarControl *c = CarTable[2];
        const i32 w = CarBoxes[2].Width / 2, l = CarBoxes[2].Length / 2;
        ASSERT_GT(w, 0);
        // The box must be longer than wide, so that mixing up the two half sizes changes the
        // expected corners.
        ASSERT_GT(l, w);
        c->xp = 10000, c->yp = 500, c->zp = 20000;
        struct Corner {
            i16 heading;
            u16 corner;
            i32 x, z;
        };
        // Heading 0 faces +z with its right at +x; a quarter turn faces -x
        // with its right at +z.
        const Corner corners[] = {
            {0, CORNER_FRONT_LEFT, -w, l},     {0, CORNER_FRONT_RIGHT, w, l},
            {0, CORNER_REAR_LEFT, -w, -l},     {0, CORNER_REAR_RIGHT, w, -l},
            {1024, CORNER_FRONT_LEFT, -l, -w}, {1024, CORNER_FRONT_RIGHT, -l, w},
            {1024, CORNER_REAR_LEFT, l, -w},   {1024, CORNER_REAR_RIGHT, l, w},
        };
        for (const Corner &k : corners) {
            c->angleY = k.heading;
            i32 p[3];
            float f[3];
            CarCornerPoint(2, k.corner, p);
            CarCornerPointF(2, k.corner, f);
            // One unit of slack allows for rounding in the rotation.
            EXPECT_NEAR(p[0], 10000 + k.x, 1) << k.heading << " corner " << k.corner;
            EXPECT_EQ(p[1], 500);
            EXPECT_NEAR(p[2], 20000 + k.z, 1) << k.heading << " corner " << k.corner;
            // The float version must give the same whole-number values as the integer one, with no
            // slack.
            for (u16 a = 0; a < 3; ++a) EXPECT_EQ(f[a], (float)p[a]);
        }
        // Sides are numbered 0 front, 1 right, 2 rear and 3 left, as seen from the car.
        struct Place {
            i16 heading;
            i32 dx, dz;
            u16 side;
        };
        // Only a point beyond the car's length is in front or behind; within it the side is left
        // or right, however far away. So 90000 to the right at l - 10 is side 1, and a point just
        // 5 left of the centre line near the tail is side 3.
        const Place places[] = {
            {0, 0, l + 10, 0},       {0, 0, -l - 10, 2},      {0, w + 50, 0, 1},     {0, -w - 50, 0, 3},
            {0, 90000, l - 10, 1},   {0, -5, -l + 10, 3},     {0, 3, l + 400, 0},    {1024, -l - 10, 0, 0},
            {1024, l + 10, 5, 2},    {1024, 0, w + 50, 1},    {1024, 20, -w - 50, 3},
            {2048, 0, l + 10, 2},    {2048, w + 50, 0, 3},
        };
        for (const Place &k : places) {
            c->angleY = k.heading;
            const i32 point[3] = {10000 + k.dx, 0, 20000 + k.dz};
            // 99 is no side, so a call that leaves the output unwritten is caught.
            u16 side = 99;
            // The return value is true just for the two flanks, while the side is written in every
            // case.
            EXPECT_EQ(PointBesideCar(2, point, &side), k.side == 1 || k.side == 3) << k.dx << " " << k.dz;
            EXPECT_EQ(side, k.side) << k.heading << ": " << k.dx << " " << k.dz;
        }
        // As far away as a point can be: no overflow.
        const i32 far[3] = {INT32_MAX, 0, INT32_MIN};
        // INT32_MIN - 20000 does not fit in 32 bits, so the offset from the car has to be worked
        // out in a wider type. The test asks only for a valid side here, at a heading off the axes
        // so that both coordinates enter the result.
        u16 side = 99;
        c->angleY = 333;
        PointBesideCar(2, far, &side);
        EXPECT_LT(side, 4);
    });
}

} // namespace
