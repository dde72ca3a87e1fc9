// Places on the track and the start places of a session: the section frame,
// the grid slots and the three start modes.
#include <cstring>
#include <gtest/gtest.h>
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/track_place.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_splines.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/circuit.h"

namespace {

// Checks how places on the track (section, distance along it, lateral offset) turn into world
// points and back, and where cars stand when a session opens. The placing tests lay out a track,
// make cars, set GridStartMode and the settings it depends on, then call PlaceCarOnGrid and read
// the result from CarTable. On the straight track a section is 1280 long and z is section * 1280 +
// distance, so the expected numbers can be worked out by hand. The last tests cover the slot table
// and the car list.
class PlacementTest : public RaceTest {
  protected:
    void ExpectPlace(u16 car, i16 section, i32 dist, i32 lateral) {
        const CarControl *c = CarTable[car];
        EXPECT_EQ(c->TrackSection, section) << "car " << car;
        EXPECT_EQ(c->SectionDist, dist) << "car " << car;
        EXPECT_EQ(c->SectionX, lateral) << "car " << car;
    }
};

// Turns truncate, so on a turned section two places a unit apart can share a
// point: the place found gives the point back exactly, and lies within a unit
// of the place the point was made from; on the straight it is that place.
TEST_F(PlacementTest, APlaceComesBackFromItsPoint) {
    for (bool circuit : {true, false}) {
        if (circuit) UseGeneratedCircuit();
        else UseStraight(40);
        const i32 n = NumSections();
        u32 checked = 0;
        for (i32 section = 0; section < n; ++section)
            for (i32 dist : {0, 1, 320, 640, 960, 1279})
                for (i32 lateral : {-350, -1, 0, 350}) {
                    if (circuit && dist == 1279) continue;  // joints of bends overlap
                    i32 point[3];
                    SectionPoint((i16)section, lateral, dist, point);
                    // Impossible values, so that a call which succeeds without writing its results
                    // is caught.
                    i16 s = -1;
                    i32 d = -1, x = -1;
                    ASSERT_TRUE(TrackPlaceOfPoint(point, &s, &d, &x));
                    const std::string at = std::to_string(section) + " " + std::to_string(dist) +
                                           " " + std::to_string(lateral);
                    i32 back[3];
                    SectionPoint(s, x, d, back);
                    EXPECT_EQ(std::vector<i32>(back, back + 3), std::vector<i32>(point, point + 3))
                        << at;
                    // Rounding can put a joint's point at the very end of the section before.
                    // Section 0 then comes back as n - 1, hence the wrap, and such a point is not
                    // counted as checked.
                    if (circuit && dist == 0 && d >= 1279) {  // the unit before the joint
                        EXPECT_EQ(s, (section + n - 1) % n) << at;
                        continue;
                    }
                    EXPECT_EQ(s, section) << at;
                    EXPECT_LE(std::abs(d - dist), circuit ? 1 : 0) << at;
                    EXPECT_LE(std::abs(x - lateral), circuit ? 1 : 0) << at;
                    ++checked;
                }
        // On the circuit 5 distances by 4 laterals give 20 places a section, of which the 4 at
        // distance 0 may be skipped as joints. More than 16 a section means that not every joint
        // was skipped.
        EXPECT_GT(checked, (u32)n * 16);
    }
}

TEST_F(PlacementTest, APointIsTheCentrePointPlusTheTurnedOffset) {
    UseGeneratedCircuit();
    const CircuitModel c = MakeCircuit(CIRCUIT_DATA_SET_M);
    ASSERT_EQ(OpenCentreLineSpline(), 0);
    u32 straights = 0;
    // The bounds keep i - 1 and i + 2 inside the model's arrays, so the straight test below needs
    // no wrapping.
    for (i32 i = 2; i + 2 < c.N; ++i) {
        i32 point[3];
        SectionPoint((i16)i, 0, 640, point);
        i32 s = 0, t = 640;
        RotateXZ(c.heading[i], &s, &t);
        const SplinePoint &centre = TrackSections[i].CentrePoint;
        EXPECT_EQ(point[0], centre.X + s);
        EXPECT_EQ(point[1], centre.Y);
        EXPECT_EQ(point[2], centre.Z + t);
        // The spline can be held to the turned offset only where four sections in a row share
        // heading and height. In a bend it curves away from the section's heading, and on a slope
        // its height changes while SectionPoint keeps the centre's Y.
        const bool straight = c.heading[i - 1] == c.heading[i] && c.heading[i] == c.heading[i + 1] &&
                              c.heading[i + 1] == c.heading[i + 2] && c.centre[i - 1].Y == c.centre[i].Y &&
                              c.centre[i].Y == c.centre[i + 1].Y && c.centre[i + 1].Y == c.centre[i + 2].Y;
        if (!straight) continue;
        i32 on[3];
        CentreLinePointAt((i16)i, 640, on);
        EXPECT_EQ(std::vector<i32>(point, point + 3), std::vector<i32>(on, on + 3)) << i;
        ++straights;
    }
    // Keeps the spline comparison from passing merely because no straight was found.
    EXPECT_GT(straights, 4u);
}

TEST_F(PlacementTest, TheNearestSectionCountsHeightAndTakesTheFirstOnATie) {
    UseStraight(4);
    TrackSections[1].CentrePoint.Y = 5000;
    // Halfway between sections 0 and 1 on the ground; only the 5000 of height moves section 1 out
    // of reach.
    const i32 between[3] = {0, 0, 640};
    EXPECT_EQ(NearestSection3(between), 0);
    const i32 high[3] = {0, 5000, 1000};
    EXPECT_EQ(NearestSection3(high), 1);
    // Each squared offset is near 2^62, so their sum passes the signed 64-bit range. Section 3 has
    // the largest z and is truly the nearest.
    const i32 far[3] = {0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF};
    EXPECT_EQ(NearestSection3(far), 3);
}

TEST_F(PlacementTest, GridSlotsLieBehindTheLineOnAlternateSides) {
    UseStraight(40);
    MakeCars(2, 0);
    GameConfig.Positions[0] = 0;
    GameConfig.Positions[1] = 1;
    struct Case {
        i32 stretch;
        u8 poleOnLeft;
        i16 width;
        i32 slot0Dist, slot1Dist, slot0X;  // slot 1 lies at -slot0X
    } cases[] = {
        {0, 0, 0, 960, 320, 350},
        {0, 1, 0, 960, 320, -350},
        {0, 0, 200, 960, 320, 200},
        {150, 0, 0, 1280 - 480, 1280 - 160, 350},
    };
    // Slot 0 lies 320 behind the line and slot 1 lies 960 behind. A stretch of 150 percent makes
    // that 480 and 1440, and 1440 passes the 1280 of section 39, leaving slot 1 in section 38 at
    // distance 1120. A stretch of 0 acts as 100 percent, and a width of 0 as 350.
    for (const Case &c : cases) {
        CurrentTrackInformation.StretchGridPercentage = c.stretch;
        CurrentTrackInformation.PoleOnLeft = c.poleOnLeft;
        CurrentTrackInformation.GridSpacingWidth = c.width;
        GridStartMode = 2;
        PlaceCarOnGrid(0, 0);
        PlaceCarOnGrid(1, 1);
        ExpectPlace(0, 39, c.slot0Dist, c.slot0X);
        ExpectPlace(1, c.stretch ? 38 : 39, c.slot1Dist, -c.slot0X);
        EXPECT_EQ(CarTable[0]->zp, 40 * 1280 - (c.stretch ? 480 : 320));
        EXPECT_EQ(CarTable[1]->zp, 40 * 1280 - (c.stretch ? 1440 : 960));
        EXPECT_EQ(CarTable[0]->xp, c.slot0X);
        EXPECT_EQ(CarTable[1]->RacePos, 2);
        EXPECT_TRUE(CarTable[1]->AIFlags & AIF_ON_GRID);
        EXPECT_EQ(CarTable[1]->HalfLapFlag, 1);
        EXPECT_EQ(CarTable[1]->StartPos[2], CarTable[1]->zp);
    }
}

TEST_F(PlacementTest, PracticeSpreadsTheCarsBehindTheLine) {
    UseStraight(40);
    MakeCars(4, 0b1100);  // cars 2 and 3 human: players 0 and 1
    CarTable[3]->PlayerNum = 1;
    struct Case {
        u32 flags;
        u16 split;
        i16 sections[4];  // the section each car ends in (at distance 0)
        i32 lateral[4];
    } cases[] = {
        {0, 0, {38, 37, 36, 35}, {0, 0, 0, 0}},
        {GCF_PRACTICE, 0, {36, 36, 30, 29}, {0, 0, 0, 0}},
        {GCF_CHASE_MODE, 0, {8, 8, 39, 39}, {0, 0, 0, 0}},
        {GCF_CHASE_MODE, 1, {8, 8, 38, 38}, {0, 0, 300, -300}},
    };
    for (const Case &c : cases) {
        GameConfig.Flags = c.flags;
        SplitScreen = c.split;
        GridStartMode = 0;
        for (u16 car = 0; car < 4; ++car) {
            // Set beforehand to show that placing a car clears it.
            CarTable[car]->InPitLane = 1;
            PlaceCarOnGrid(car, car);
            EXPECT_EQ(CarTable[car]->InPitLane, 0);
        }
        // The chase mode's human cars of one screen stand half sections apart.
        if (c.flags == GCF_CHASE_MODE && !c.split) {
            // Car 3 stands 640 behind car 2, which puts it in the middle of section 38, so this
            // case is checked by calls of its own and not from the table.
            ExpectPlace(2, 39, 0, 0);
            ExpectPlace(3, 38, 640, 0);
            ExpectPlace(0, 8, 0, 0);
            continue;
        }
        for (u16 car = 0; car < 4; ++car) ExpectPlace(car, c.sections[car], 0, c.lateral[car]);
    }
}

TEST_F(PlacementTest, QualifyingStartsInTheBoxesOrSpreadRoundTheLap) {
    UseStraight(40);
    CurrentTrackInformation.GarageSection = 20;
    MakeCars(24, 1u << 13);  // car 13 human: car 1's team mate
    // Must come before the placing: cars that start in a box take their x and z from PitPoints.
    CalcPitPaths();
    GridStartMode = 1;
    for (u16 car = 0; car < 24; ++car) PlaceCarOnGrid(car, car);
    for (u16 car = 0; car < 24; ++car) {
        const CarControl *c = CarTable[car];
        EXPECT_TRUE(c->Flags & CF_OUT_LAP) << car;
        const bool human = car == 13;
        // Cars n and n + 12 share a garage section, and this picks one of each pair: the odd car
        // below 12, the even one from 12 up. Human car 13 has a box regardless, so car 1, whose
        // turn it would be, goes out on the track.
        const bool boxTurn = car < 12 ? (car & 1) : !(car & 1);
        const bool inBox = human || (boxTurn && car != 1);
        if (inBox) {
            EXPECT_EQ(c->InPitLane, 1) << car;
            EXPECT_EQ(c->PitMode, 6) << car;
            EXPECT_TRUE(c->Flags2 & CF2_PIT_LANE) << car;
            EXPECT_EQ(c->TrackSection, (20 + car % 12) % 40) << car;
            EXPECT_EQ(c->SectionDist, 1280) << car;
            EXPECT_EQ(c->xp, (i32)PitPoints[car].Box[0]) << car;
            EXPECT_EQ(c->zp, (i32)PitPoints[car].Box[2]) << car;
            EXPECT_EQ((c->Flags & CF_STARTED_IN_BOX) != 0, !human) << car;
        } else {
            EXPECT_EQ(c->InPitLane, 0) << car;
            // Car 23 gives 40 * 23 / 25 = 36 sections back, so it starts in section 40 - 36 - 1 =
            // 3; car 0 starts in section 39.
            const i32 sections = 40 * car / 25;
            EXPECT_EQ(c->TrackSection, (40 - sections - 1 + 40) % 40) << car;
            EXPECT_EQ(c->SectionDist, 640) << car;
            EXPECT_FALSE(c->Flags & CF_STARTED_IN_BOX) << car;
        }
    }
}

// The players' cars are read from PlayerCars[8] onwards, here cars 2 and 5. The six computer cars
// take slots 0 to 5 in car order, and the players get the last two, 6 and 7.
TEST_F(PlacementTest, TheGridTablePutsPlayersBehindAndTheirSlotsAreDistinct) {
    GameConfig.Vehicles = 8;
    GameConfig.Players = 2;
    GameConfig.PlayerCars[8] = 2;
    GameConfig.PlayerCars[9] = 5;
    BuildGridTable(8);
    const i16 expected[8] = {0, 1, 6, 2, 3, 7, 4, 5};
    for (i16 car = 0; car < 8; ++car) EXPECT_EQ(GameConfig.Positions[car], expected[car]) << car;
    for (u32 seed = 0; seed < 20; ++seed) {
        // Clearing both slots makes a draw that leaves one unset fail the lower bound. With the
        // bounds and the inequality, the pair can only be 6 and 7 in either order.
        GameConfig.Positions[2] = GameConfig.Positions[5] = -1;
        ShufflePlayerGridSlots();
        const i16 a = GameConfig.Positions[2], b = GameConfig.Positions[5];
        EXPECT_NE(a, b);
        EXPECT_GE(std::min(a, b), 6);
        EXPECT_LE(std::max(a, b), 7);
    }
}

// With one vehicle there is one slot: the first player's car takes it, and the 99 shows that car
// 1's entry is not written.
TEST_F(PlacementTest, MorePlayersThanCarsLeaveTheExtraPlayersWithoutASlot) {
    GameConfig.Vehicles = 1;
    GameConfig.Players = 2;
    GameConfig.PlayerCars[8] = 0;
    GameConfig.PlayerCars[9] = 1;
    GameConfig.Positions[0] = GameConfig.Positions[1] = 99;
    ShufflePlayerGridSlots();
    EXPECT_EQ(GameConfig.Positions[0], 0);
    EXPECT_EQ(GameConfig.Positions[1], 99);
}

TEST_F(PlacementTest, TheCarListGivesModelTypes) {
    EXPECT_EQ(ReadCarList("ab"), 2);
    EXPECT_EQ(GameConfig.ModelTypes[0], 0);
    EXPECT_EQ(GameConfig.ModelTypes[1], 1);
    EXPECT_EQ(Shown().find("Ignored"), std::string::npos);
    // Letters count from a as type 0, so p is 15. The question mark, character code 63, is
    // reported and takes no place: p becomes entry 1 and the count is 2.
    EXPECT_EQ(ReadCarList("a?p"), 2);
    EXPECT_EQ(GameConfig.ModelTypes[1], 15);
    EXPECT_NE(Shown().find("Ignored illegal car model type 63 \"?\"\n"), std::string::npos);
    // A list of 30 letters is cut off at 24 cars.
    EXPECT_EQ(ReadCarList(std::string(30, 'c').c_str()), 24);
}

} // namespace
