// The car movement step on the generated circuit: the section table and the
// ground every frame, the paused pass, the odometer, the ground probe's
// sub-steps and the attitude on the flat, on the hill and with wheels that
// coincide.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "engine/core/trig.h"
#include "game/presentation/messages.h"
#include "game/race/car_attitude.h"
#include "game/race/car_geometry.h"
#include "game/race/ai_speed.h"
#include "game/race/car_movement.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/race/track_place.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/ground.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using MovementTest = RaceRunTest;

// Runs cars over the generated circuit and checks where the movement step leaves them: in the
// section table, on the ground and at the right angle. Race drives whole races and calls back on
// each pass, while InWorld gives a test a loaded race in which it places cars itself. Stand puts a
// car on a section and works out its attitude, and GroundAt probes the track below a point, so a
// car's height can be held against the ground. The probe's step count and the tyre scrub are
// tested without a race. Tests that change shared tables or globals put back what later code
// relies on.
i32 GroundAt(i32 x, i32 y, i32 z, i16 section) {
    const i32 p[3] = {x, y, z};
    u32 surface = 0;
    return FindGroundUnder(0, p, &section, y, 1, &surface, 0x7FFF, nullptr);
}

// Where the hill's slope changes under a car its axles bridge the bend, and
// its height is theirs, not the ground's at its middle.
bool NearAKink(const CarControl *c) {
    for (i16 kink : {40, 46, 50, 56})
        if ((c->TrackSection == kink && c->SectionDist < 300) ||
            (c->TrackSection == kink - 1 && c->SectionDist > 980))
            return true;
    return false;
}

// The car stands along the section at distance t with its heading.
void Stand(u16 car, i16 section, i32 t) {
    CarControl *c = CarTable[car];
    i32 p[3];
    SectionPoint(section, 0, t, p);
    c->xp = p[0];
    c->yp = p[1];
    c->zp = p[2];
    c->angleY = (i16)TrackSections[section].Heading;
    c->TrackSection = section;
    c->speed = 0;
    // Both calls take only the car's number, so position, heading and section must already be in
    // its record.
    FindCarTrackPosition(car);
    CalcCarAttitude(car, true);
}

TEST_F(MovementTest, EveryFrameEachCarIsInTheTableOnceAndOnTheGround) {
    i32 checked = 0, moved = 0;
    i16 firstSection = -1;
    GameConfig.Laps = 100;  // the cars go round without the race ending
    ASSERT_EQ(Race(2000, {4, 6},
                   [&](i32 pass, bool stepped) {
                       if (!stepped) return;
                       ASSERT_EQ(OccupancyTotal(), NumCars) << pass;
                       for (i16 car = 0; car < NumCars; ++car) {
                           const CarControl *c = CarTable[car];
                           // Together with the total above this proves that a car is listed once:
                           // each car's bit is in its own section, and the total leaves no room
                           // for a second entry.
                           ASSERT_NE(SectionCarMask(c->TrackSection) & (1u << car), 0u) << pass;
                           const i32 ground = GroundAt(c->xp, c->yp, c->zp, c->TrackSection);
                           // Finding no ground at all is ruled out first, so the height below is
                           // compared with a real one.
                           ASSERT_LT(ground, GROUND_NONE) << "car " << car << " pass " << pass;
                           // Only the height check is skipped near a bend; the table and the
                           // presence of ground are still checked there.
                           if (NearAKink(c)) continue;
                           ASSERT_LE(std::abs(c->yp - ground), 1) << "car " << car << " pass " << pass << " sec " << c->TrackSection << " d " << c->SectionDist << " roll " << c->angleZ << " pitch " << c->angleX;
                           ++checked;
                       }
                       if (pass == 1) firstSection = CarTable[0]->TrackSection;
                       if (CarTable[0]->TrackSection != firstSection) ++moved;
                   }),
              0);
    // Nine tenths of 2000 passes with 8 cars is 14400 checks, so skipped passes and bends cannot
    // quietly empty the test.
    EXPECT_GT(checked, 2000 * 8 * 9 / 10);
    EXPECT_GT(moved, 1000);  // the cars went round, not stood still
}

TEST_F(MovementTest, APausedPassPosesTheCarsAndKeepsTheTable) {
    InWorld([] {
        SectionOccupant before[MAX_TRACK_SECTIONS];
        memcpy(before, SectionOccupancy, sizeof before);
        i32 x[MAX_CARS];
        for (i16 car = 0; car < NumCars; ++car) {
            // With the hand brakes off, the pause is what has to keep the cars where they are.
            CarTable[car]->HandBrakeFlag = 0;
            x[car] = CarTable[car]->xp;
        }
        RacePaused = 1;
        UpdateCars();
        // The pause is lifted before the checks, so a failed one cannot leave it on.
        RacePaused = 0;
        EXPECT_EQ(memcmp(before, SectionOccupancy, sizeof before), 0);
        for (i16 car = 0; car < NumCars; ++car) EXPECT_EQ(CarTable[car]->xp, x[car]) << car;
    });
}

TEST_F(MovementTest, ACarsOdometerGrowsByTheDistanceOfItsSpeed) {
    // The grid leaves at the quick start's signal, 200 ticks in.
    GameConfig.Flags |= GCF_QUICK_START;
    i32 last = -1, grew = 0;
    ASSERT_EQ(Race(200, {4, 6},
                   [&](i32, bool stepped) {
                       if (!stepped) return;
                       const CarControl *c = CarTable[2];
                       // The first reading has nothing to be compared with, which the -1 in last
                       // marks.
                       if (last >= 0 && c->speed) {
                           // The division drops the remainder in each frame: 4 ticks at speed 1320
                           // add 5280 / 264 = 20, and at 1319 only 19.
                           const i32 moved = FrameTicks * c->speed / 264;
                           // Distance is counted by its size, so a car rolling backwards adds to
                           // the odometer too.
                           EXPECT_EQ(c->Odometer - last, moved < 0 ? -moved : moved);
                           ++grew;
                       }
                       last = c->Odometer;
                   }),
              0);
    EXPECT_GT(grew, 30);
}

// Standing still in a race: warned to all each frame from a thousand ticks
// before the limit, put out at it. Every car here stands.
TEST_F(MovementTest, AStationaryCarIsWarnedAThousandTicksAheadThenPutOut) {
    atStart = [] {
        // Every computer driver told to stop.
        for (i16 car = 0; car < NumCars; ++car) CarTable[car]->AIFlags |= AIF_STOP;
    };
    GameConfig.RaceType = 2;
    // The warning is due at 1100 - 1000 = 100 ticks. At 10 ticks a pass that is pass 10, the exit
    // is pass 110, and 115 passes leave a little room after it.
    GameConfig.RemoveStationaryPlayersCount = 1100;
    i32 warned = 0, out = 0;
    std::string text;
    ASSERT_EQ(Race(115, {10},
                   [&](i32 pass, bool) {
                       // Slot 5 is watched, yet the text names car 7: the warning goes to all, and
                       // with every car standing the message found there is the one about the last
                       // car.
                       const MessageSlot &m = MessageSlots[5];
                       if (!warned && m.TimeLeft > 0 && m.Priority == 13) {
                           warned = pass;
                           text = m.Text;
                       }
                       if (!out && (CarTable[7]->Flags2 & CF2_OUT_OF_RACE)) out = pass;
                   }),
              0);
    GameConfig.RemoveStationaryPlayersCount = 0;
    EXPECT_EQ(warned, 10);  // 100 ticks stood
    EXPECT_EQ(out, 110);    // 1100
    EXPECT_EQ(text, std::string(PlayerDisplayName(7)) + " " + GameText(TEXT_STATIONARY_WARNING));
}

TEST(GroundProbe, AWheelMoveIsProbedInAtMostEightSubSteps) {
    struct Case {
        i32 dx, dz;
        u16 steps;
    };
    // The count is the length divided by 64, cut, plus one, and at most 8: (60, 80) is 100 long
    // and gives 2, (45, 45) is 63.6 and gives 1. The huge moves guard the squaring: in 32 bits the
    // square of 1 << 17 would wrap to 0 and pass for standing still.
    const Case cases[] = {
        {100, 0, 2}, {600, 0, 8},    {1 << 17, 0, 8}, {0, -600, 8},        {60, 80, 2},
        {0, 0, 1},   {63, 0, 1},     {64, 0, 2},      {45, 45, 1},         {-300, 400, 8},
        {70000, 70000, 8},           {-2000000000, 2000000000, 8},         {1 << 20, 3, 8},
    };
    for (const Case &c : cases) EXPECT_EQ(GroundProbeSteps(c.dx, c.dz), c.steps) << c.dx << "," << c.dz;
}

TEST_F(MovementTest, OnTheFlatTheCarIsLevelAndOnTheHillPitchedByItsSlope) {
    InWorld([] {
        Stand(0, 10, 640);
        const CarControl *c = CarTable[0];
        EXPECT_EQ(AngleSigned(c->angleX), 0);
        EXPECT_EQ(AngleSigned(c->angleZ), 0);
        EXPECT_LE(std::abs(c->yp - GroundAt(c->xp, c->yp, c->zp, 10)), 1);
        // Sections 40..46 climb 100 units a section.
        Stand(0, 43, 640);
        // A full turn is 4096 units here, so a rise of 100 over 1280 comes to 50.8, rounded to 51.
        const i32 slope = (i32)std::lround(std::atan(100.0 / 1280.0) * 4096 / (2 * M_PI));
        // The size alone is compared, which leaves the sign of an uphill pitch open.
        EXPECT_NEAR(std::abs(AngleSigned(c->angleX)), slope, 1);
        EXPECT_EQ(AngleSigned(c->angleZ), 0);
        EXPECT_LE(std::abs(c->yp - GroundAt(c->xp, c->yp, c->zp, 43)), 1);
    });
}

// Wheels on one line across or along the car leave nothing to divide by.
TEST_F(MovementTest, CoincidentWheelsGiveNoRollOrNoPitch) {
    InWorld([] {
        // The offsets belong to the car's model and not to the car, so they are saved here and put
        // back at the end for whatever uses that model next.
        CarPartOffset *o = CarOffsets[CarTable[0]->ModelNum];
        const u16 wheels[4] = {PART_FRONTLEFT, PART_FRONTRIGHT, PART_BACKLEFT, PART_BACKRIGHT};
        i32 saved[4][4];
        for (u16 w = 0; w < 4; ++w) memcpy(saved[w], o[wheels[w]].Position, sizeof saved[w]);

        for (u16 w = 0; w < 4; ++w) o[wheels[w]].Position[0] = 0;  // track width 0
        Stand(0, 43, 640);
        EXPECT_EQ(CarTable[0]->angleZ, 0);
        // Kept to compare with the second half: losing the wheelbase may move the height by one
        // unit at most.
        const i32 flatYp = CarTable[0]->yp;
        EXPECT_NE(AngleSigned(CarTable[0]->angleX), 0);

        for (u16 w = 0; w < 4; ++w) {
            // The full offsets return before the lengthwise one is cleared, so only the wheelbase
            // is zero in this half.
            memcpy(o[wheels[w]].Position, saved[w], sizeof saved[w]);
            o[wheels[w]].Position[2] = 0;  // wheelbase 0
        }
        Stand(0, 43, 640);
        const CarControl *c = CarTable[0];
        EXPECT_EQ(c->angleX, 0);
        // With no pitch to work from, the height is the plain mean of the four wheel heights.
        EXPECT_EQ(c->yp, (c->WheelPos[0][1] + c->WheelPos[1][1] + c->WheelPos[2][1] + c->WheelPos[3][1]) / 4);
        EXPECT_NEAR(c->yp, flatYp, 1);
        for (u16 w = 0; w < 4; ++w) memcpy(o[wheels[w]].Position, saved[w], sizeof saved[w]);
    });
}

TEST_F(MovementTest, ACarOutsideTheSectionsIsNeverEntered) {
    InWorld([] {
        // The bad sections are one below the range, the first one past its end, one far beyond and
        // the lowest value an i16 can hold.
        for (i16 section : {(i16)-1, (i16)NumSections(), (i16)999, (i16)-32768}) {
            FillSectionOccupancy();
            CarControl *c = CarTable[5];
            LeaveSectionOccupancy(5);
            const i16 kept = c->TrackSection;
            c->TrackSection = section;
            // Entering under a bad section must add nothing, so the total stays one short; leaving
            // under it must likewise take no other car out.
            EnterSectionOccupancy(5);
            EXPECT_EQ(OccupancyTotal(), NumCars - 1) << section;
            LeaveSectionOccupancy(5);
            EXPECT_EQ(OccupancyTotal(), NumCars - 1) << section;
            // The real section has to be back before the table is filled again on the next pass.
            c->TrackSection = kept;
        }
        FillSectionOccupancy();
        // The fill has already listed car 5, and entering it a second time must not count it
        // twice.
        EnterSectionOccupancy(5);  // once only
        EXPECT_EQ(OccupancyTotal(), NumCars);
    });
}

} // namespace

namespace {

// A worn tyre scrubs by the speed's size: reversing wears it as well.
TEST(TyreScrub, WearsAWornWheelAtSpeedEitherWay) {
    struct Case {
        i16 damage, speed, after, smoke;
    };
    // Wear starts at damage 70 and stops at 100: 69 and 100 stay as they are and make no smoke,
    // and 99 is held at 100. Speed 2234 is still too slow in either direction. -32768 has no
    // positive counterpart in an i16, so its size must be taken in a wider type.
    const Case cases[] = {
        {70, 3000, 72, 400},  {70, -3000, 72, 400}, {99, -4096, 100, 400}, {70, 2234, 70, 0},
        {70, -2234, 70, 0},   {69, 5000, 69, 0},    {100, 5000, 100, 0},   {85, -32768, 100, 400},
    };
    CarControl car{};
    CarControl *saved = CarTable[0];
    // Car 0 points at a local record during the test, so the old pointer must return before that
    // record goes out of scope.
    CarTable[0] = &car;
    const u16 ticks = FrameTicks;
    // The expected wear holds for a frame of 4 ticks, so the length is fixed here and restored
    // afterwards.
    FrameTicks = 4;
    for (const Case &c : cases) {
        car.PartDamage[3][0] = c.damage;
        car.speed = c.speed;
        // Zeroed for each case, so a timer of 400 can only come from the call below.
        WheelSmokeTimer[0][1] = 0;
        TyreScrub(0, 1);
        EXPECT_EQ(car.PartDamage[3][0], c.after) << c.damage << " " << c.speed;
        EXPECT_EQ(WheelSmokeTimer[0][1], c.smoke) << c.damage << " " << c.speed;
    }
    FrameTicks = ticks;
    CarTable[0] = saved;
}

} // namespace
