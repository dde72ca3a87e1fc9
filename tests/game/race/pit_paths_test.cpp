// Every car's pit points from the pit lane around its team's garage section.
#include <gtest/gtest.h>
#include "game/race/pit_paths.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/circuit.h"

namespace {

// Checks the four points CalcPitPaths works out for a car: approach, box, garage and exit. It
// reads the track number, the pit side settings and the garage section from the shared globals, so
// the tests set those first, call it, and then read PitPoints. A straight pit lane gives the
// expected numbers by hand, and the generated circuit shows the same offsets turned by the pit
// heading.
class PitPathsTest : public RaceTest {};

// The points are stored unsigned; the casts bring back negative coordinates such as x = -2000. The
// fourth word is not compared.
std::vector<i32> Xyz(const u32 p[4]) { return {(i32)p[0], (i32)p[1], (i32)p[2]}; }

TEST_F(PitPathsTest, PointsOnAStraightPitLaneByCarTrackAndSide) {
    UseStraight(40);
    CurrentTrackInformation.GarageSection = 30;
    CurrentTrackInformation.PitStart = 25;
    CurrentTrackInformation.PitEnd = 38;
    // Pit lane at x = -2000, heading 0: lateral is +x, ahead is +z.
    struct Case {
        i16 track;
        u8 onRight, pitSide;
        u16 car;
        i32 offset, exitAlong, sign, garageSign;
    } cases[] = {
        {0, 1, 0, 0, 1000, 320, 1, 1},     {0, 1, 0, 13, 1300, 320, 1, 1},
        {10, 1, 0, 3, 800, 1920, 1, 1},    {13, 1, 0, 15, 850 - 50 + 300, 1920, 1, 1},
        {15, 1, 0, 10, 500, -680, 1, 1},   {15, 1, 0, 22, 800, -680, 1, 1},
        {10, 1, 0, 4, 800, 320, 1, 1},     {0, 0, 0, 0, 1000, 320, 1, -1},
        {0, 1, 1, 0, 1000, 320, -1, 1},    {18, 1, 0, 0, 0, 320, 1, 1},
        {-1, 1, 0, 14, 300, 320, 1, 1},
    };
    // For track 0 and car 13, g is 30 + 1 = 31, so the box is at x = -2000 + 1300 = -700 and z =
    // 31 * 1280 = 39680, the garage 640 before it and the exit 320 past it. Cars 10 and 22 reach
    // section 40, which wraps to 0. PitSide mirrors the box and the exit, while PitIsOnRight
    // mirrors the garage alone.
    for (const Case &c : cases) {
        GameConfig.Track = c.track;
        CurrentTrackInformation.PitIsOnRight = c.onRight;
        CurrentTrackInfo.PitSide = c.pitSide;
        CalcPitPaths();
        EXPECT_EQ(PitStartSection, 25);
        EXPECT_EQ(PitEndSection, 38);
        const i32 g = (30 + c.car % 12) % 40;
        const PitPointSet &p = PitPoints[c.car];
        const std::string at = "track " + std::to_string(c.track) + " car " + std::to_string(c.car);
        // Adding 38 modulo 40 steps back two sections without going negative: garage section 30 is
        // approached from 28, section 0 from 38.
        EXPECT_EQ(Xyz(p.Approach), (std::vector<i32>{-2000, 0, (g + 38) % 40 * 1280})) << at;
        EXPECT_EQ(Xyz(p.Box), (std::vector<i32>{-2000 + c.sign * c.offset, 0, g * 1280})) << at;
        EXPECT_EQ(Xyz(p.Garage),
                  (std::vector<i32>{-2000 + c.garageSign * c.offset, 0, g * 1280 - 640}))
            << at;
        EXPECT_EQ(Xyz(p.Exit),
                  (std::vector<i32>{-2000 + c.sign * 4000, 2000, g * 1280 + c.exitAlong}))
            << at;
    }
}

TEST_F(PitPathsTest, TheGeneratedCircuitTurnsTheOffsetsByThePitHeading) {
    UseGeneratedCircuit();
    GameConfig.Track = 0;
    CalcPitPaths();
    for (u16 car : {0, 5, 13, 23}) {
        const i16 g = WrapSection((i16)(CurrentTrackInformation.GarageSection + car % 12));
        const TrackSection &row = TrackSections[g];
        // s is the sideways offset and t the one ahead. RotateXZ turns both in place, so the
        // expected point is cut to whole units by the same routine; the exit's 2000 of height is
        // added unturned.
        i32 s = car >= 13 ? 1300 : 1000, t = 0;
        RotateXZ(row.PitHeading, &s, &t);
        EXPECT_EQ(Xyz(PitPoints[car].Box),
                  (std::vector<i32>{row.PitPoint.X + s, row.PitPoint.Y, row.PitPoint.Z + t}))
            << car;
        i32 es = 4000, et = 320;
        RotateXZ(row.PitHeading, &es, &et);
        EXPECT_EQ(Xyz(PitPoints[car].Exit),
                  (std::vector<i32>{row.PitPoint.X + es, row.PitPoint.Y + 2000, row.PitPoint.Z + et}))
            << car;
    }
}

} // namespace
