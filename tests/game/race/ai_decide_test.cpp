// Computer drivers' decisions on a straight: placed cars give an action, a
// lateral target, a speed cap and the exact status text; paths past a car
// keep to the side with room; the section sort and an unknown action.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "game/race/ai_decide.h"
#include "game/race/ai_drive.h"
#include "game/race/ai_speed.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Puts computer cars on a 40-section straight and asks the driving decisions about car 0, with the
// cars after it as its traffic. SetUp lays out the road and seeds the random numbers, then a test
// hands Field a list of cars and calls one decision function directly, without running frames.
// Field writes the car records afresh, so a test changes a single record or the road edges only
// after calling it. Tests that loop over cases close the cars before the next field is made.
class DecideTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        UseStraight(40);
        ResetAIDrivers();
        // A fixed seed, so that any random draw comes out the same on each run.
        InitRandom(3);
        FrameTicks = 2;
        for (u32 s = 0; s < 40; ++s) RoadEdges[s] = RoadEdgeRow{-1500, 1500, -1800, 1800, 0};
    }
    // One car's place and state; its position in the list is its car number. A section is 1280
    // long, so section 11 with dist 300 lies at z = 11 * 1280 + 300 = 14380.
    struct Placed {
        i32 section, dist, x;
        i16 speed;
        u32 aiFlags;
        bool human;
    };
    void Field(const std::vector<Placed> &cars) {
        u32 humans = 0;
        // Bit k marks car k as human, so a human in second place gives 2.
        for (size_t k = 0; k < cars.size(); ++k) humans |= cars[k].human ? 1u << k : 0;
        MakeCars((i16)cars.size(), humans);
        for (size_t k = 0; k < cars.size(); ++k) {
            CarControl *c = CarTable[k];
            const Placed &p = cars[k];
            c->TrackSection = (i16)p.section;
            c->SectionDist = p.dist;
            c->SectionX = p.x;
            c->xp = p.x;
            c->zp = p.section * 1280 + p.dist;
            c->speed = p.speed;
            c->TargetSpeed = p.speed;
            c->AIFlags = p.aiFlags;
            c->HeldLateral = AI_NO_HOLD;
            c->AutoRate = 9000;
            c->StraightsAhead = 20;
            // Distance equals position, which puts the whole field on the same lap until a test
            // says otherwise.
            c->RaceDistance = c->zp;
        }
        // Filled last, once each car has its section, place and speed.
        FillSectionOccupancy();
        FillAISpeedTables();
    }
};

TEST_F(DecideTest, PlacedCarsGiveTheirActionCapAndText) {
    struct Case {
        const char *name;
        std::vector<Placed> cars;
        i16 action;
        i32 cap;
        const char *status;
    };
    // A cap of -1 means no limit. Following caps at the other car's speed less 223, so 2000 gives
    // 1777; behind the slow human the cap is the human's own 1400.
    const Case cases[] = {
        {"alone", {{10, 0, 0, 4000, 0, false}}, AI_CLEAR, -1, "Clear track"},
        {"far ahead", {{10, 0, 0, 4000, 0, false}, {21, 0, 0, 2000, 0, false}}, AI_CLEAR, -1, "Clear track"},
        {"stopping", {{10, 0, 0, 4000, AIF_STOP, false}}, AI_FOLLOW, 0, "Stopping"},
        {"slow car close ahead", {{10, 0, 0, 4000, 0, false}, {11, 300, 0, 2000, 0, false}}, AI_FOLLOW, 1777,
         "Too Close: FOLLOW"},
        {"a car at the side too", {{10, 0, 0, 4000, 0, false}, {11, 300, 0, 2000, 0, false}, {10, 100, 250, 4000, 0, false}},
         // The car at the side is also the nearest ahead: its speed less 223 caps.
         AI_GIVE_WAY, 3777, "Too Close, someone at our side: FOLLOW"},
        {"slow human ahead", {{10, 0, 0, 4000, 0, false}, {11, 0, 20, 1400, 0, true}}, AI_MATCH_SPEED, 1400,
         "Arrggh There Is A User Ahead, Trying To Dodge Them\n"},
        {"start, nobody ahead", {{10, 0, 0, 0, AIF_START_PHASE, false}}, AI_FIRST_CORNER, -1, "Clear first corner."},
        {"lapped", {{10, 0, 0, 3000, 0, false}, {9, 400, 0, 4000, 0, false}}, AI_GIVE_WAY, -1,
         "We are being lapped, maintaining x"},
    };
    for (const Case &c : cases) {
        Field(c.cars);
        // On a short straight nobody may be overtaken.
        if (std::string(c.name).find("close") != std::string::npos || std::string(c.name).find("side") != std::string::npos)
            CarTable[0]->StraightsAhead = 2;
        // Car 1 stands 880 behind on the road, but 200000 is nearly four times the 51200 of the
        // whole track, so it counts as laps ahead. Set after Field, which would overwrite it.
        if (std::string(c.name) == "lapped") CarTable[1]->RaceDistance = CarTable[0]->RaceDistance + 200000;
        if (std::string(c.name) == "start, nobody ahead") RaceClock = 5000;
        // Starts zeroed, so an expected cap of -1 has to be written by the call.
        AICarState st{};
        const i16 action = AIDecideManoeuvre(&st, 0);
        EXPECT_EQ(action, c.action) << c.name;
        EXPECT_EQ(st.cap, c.cap) << c.name;
        EXPECT_STREQ(st.status, c.status) << c.name;
        CloseCars();
    }
}

// With room on both sides the path stays on the side the car is already on: from 100 it goes to
// 500, from -100 to -500. An edge at 300 or 400 leaves no room for a path at 500.
TEST_F(DecideTest, APathPastIsNeverOnASideWithoutRoom) {
    struct Case {
        i16 left, right;
        i32 other, own;
        i16 path;
        u16 noPath;
    };
    const Case cases[] = {
        {-1500, 1500, 0, 100, 500, 0},      // room both sides: the side away from us
        {-1500, 1500, 0, -100, -500, 0},
        {-1500, 300, 0, 200, -500, 0},      // no room right
        {-300, 1500, 0, -200, 500, 0},      // no room left
        {-400, 400, 0, 150, 150, 0xFFFF},   // both tight: our own place
    };
    for (const Case &c : cases) {
        Field({{10, 0, c.own, 3000, 0, false}, {11, 0, c.other, 2000, 0, false}});
        // Replaces the wide edges from SetUp before the path is asked for.
        for (u32 s = 0; s < 40; ++s) RoadEdges[s] = RoadEdgeRow{c.left, c.right, -1800, 1800, 0};
        u16 none = 0;
        EXPECT_EQ(PathPast(0, 1, &none), c.path) << c.left << " " << c.right << " " << c.own;
        EXPECT_EQ(none, c.noPath);
        CloseCars();
    }
}

// Order follows the shorter way round the 40 sections: from 38 to 2 is -36, which wraps to 4
// ahead, and the reverse gives -4.
TEST_F(DecideTest, SectionsSortAlongTheTrackAcrossTheLine) {
    i16 a[] = {2, 38, 0, 39, 1};
    SortSectionsByTrack(a, 5);
    const i16 want[] = {38, 39, 0, 1, 2};
    for (u32 k = 0; k < 5; ++k) EXPECT_EQ(a[k], want[k]) << k;
    // Half a lap apart: the sort still ends.
    i16 b[] = {30, 10};
    SortSectionsByTrack(b, 2);
    // Sections 10 and 30 are 20 apart either way round, so neither is ahead and both orders pass,
    // as long as no entry is lost or doubled.
    EXPECT_TRUE((b[0] == 10 && b[1] == 30) || (b[0] == 30 && b[1] == 10));
    EXPECT_EQ(SectionAheadOf(38, 2), 4);
    EXPECT_EQ(SectionAheadOf(2, 38), -4);
}

// In the first three cases the car ahead does 3000 against our 4000, so its speed gives no reason
// to refuse and the wait or the flag must. The last two have no wait or flag and vary only the
// speed ahead.
TEST_F(DecideTest, OvertakesAreRefusedForTheirReasons) {
    struct Case {
        const char *why;
        i32 wait;
        u32 flags;
        i16 aheadSpeed;
        bool started;
    };
    const Case cases[] = {
        {"waiting", 50, 0, 3000, false},
        {"start phase", 0, AIF_START_PHASE, 3000, false},
        {"finishing one", 0, AIF_FINISH_OVERTAKE, 3000, false},
        {"ahead stopped", 0, 0, 40, false},
        {"ahead faster", 0, 0, 5000, false},
    };
    for (const Case &c : cases) {
        Field({{10, 0, 0, 4000, c.flags, false}, {11, 0, 0, c.aheadSpeed, 0, false}});
        CarTable[0]->OvertakeWait = c.wait;
        // The gap of 1280 matches the field: one whole section between the two cars.
        EXPECT_EQ(ConsiderOvertake(0, 1, 1280), c.started) << c.why;
        // A refusal must also leave the overtaking flag clear.
        EXPECT_FALSE(CarTable[0]->AIFlags & AIF_OVERTAKING) << c.why;
        CloseCars();
    }
}

TEST_F(DecideTest, AnUnknownActionIsFatal) {
    Field({{10, 0, 0, 3000, 0, false}});
    AICarState st{};
    // No speed cap, leaving the action number as the only unusual input.
    st.cap = -1;
    st.action = 5;
    EXPECT_FATAL(ApplyAIAction(0, &st), 7, "AI illegal action 5\n");
}

} // namespace
