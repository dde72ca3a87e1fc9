// Computer cars on the generated circuit's world: over the hill's crest and
// down its descent on the ground, held inside the barriers on the outside of
// a bend, and slowed by a touch of a track object for a moment only.
#include <gtest/gtest.h>
#include "game/race/ai_drive.h"
#include "game/race/car_attitude.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/track_place.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

using AITrackTest = RaceRunTest;

// Car 0 free to move on its own: off the grid's handbrake, not crashing.
CarControl *Free(i16 section, i32 lateral, i32 along) {
    CarControl *c = CarTable[0];
    i32 p[3];
    SectionPoint(section, lateral, along, p);
    c->xp = p[0];
    c->yp = p[1];
    c->zp = p[2];
    c->TrackSection = section;
    c->angleY = (i16)TrackSections[section].Heading;
    c->HandBrakeFlag = 0;
    c->RollFlags = 0;
    c->SpinTimer = 0;
    c->OffRoadTimer = 0;
    c->Flags &= ~CF_STARTED_IN_BOX;
    FindCarTrackPosition(0);
    CalcCarAttitude(0, true);
    return c;
}

// The hill climbs 100 units a section over 40..46 and falls as steeply over
// 50..56. A computer car driving along the centre line at a steady target
// keeps every wheel on the ground and its speed, up and down alike.
TEST_F(AITrackTest, OverTheHillEveryWheelStaysOnTheGroundAndTheSpeedIsKept) {
    InWorld([] {
        struct Stretch {
            i16 from, to;
        };
        for (const Stretch &s : {Stretch{38, 47}, Stretch{48, 57}}) {
            CarControl *c = Free(s.from, 0, 0);
            c->speed = 4000;
            c->TargetSpeed = 4000;
            c->AutoRate = 10000;
            i32 frames = 0, airborne = 0;
            while (c->TrackSection != s.to && frames < 400) {
                c->angleY = (i16)TrackSections[c->TrackSection].Heading;
                MoveAICar(0);
                ++frames;
                for (u32 w = 0; w < 4; ++w) airborne += c->wheelsurface[w] == 4;
            }
            EXPECT_EQ(c->TrackSection, s.to) << s.from;
            EXPECT_EQ(airborne, 0) << s.from;
            EXPECT_EQ(c->speed, 4000) << s.from;
        }
    });
}

// Along the outside of a bend a section's frame reaches past the next one's
// start. Wherever a car comes to rest out there, the place it is found in
// afterwards lies inside the barriers of the section it is found in.
TEST_F(AITrackTest, OnTheOutsideOfABendTheCarEndsInsideTheBarriersOfItsSection) {
    InWorld([] {
        i32 checked = 0;
        // The first bend turns left over sections 4..8: its outside is the right.
        for (i16 section = 4; section <= 8; ++section)
            for (i32 along = 0; along <= 2400; along += 100) {
                CarControl *c = Free(section, 1900, along);
                c->speed = 0;
                c->TargetSpeed = 0;
                MoveAICar(0);
                i16 l, r;
                BarrierDistances(c->TrackSection, &l, &r);
                EXPECT_GE(c->SectionX, l + 145 - 1) << section << " " << along;
                EXPECT_LE(c->SectionX, r - 145 + 1) << section << " " << along << " found in " << c->TrackSection;
                ++checked;
            }
        EXPECT_EQ(checked, 125);
    });
}

// A track object's touch sets the car's hit flag: for the drive that reads it
// the car aims at a quarter of its target, and from the next frame at the
// whole of it again. On the back straight, a second after the touch, the car
// is clear of the flag and at least as fast as it was.
TEST_F(AITrackTest, ATouchedCarIsBackToItsTargetWithinASecond) {
    ParseCommandSwitches("/c1", &GameConfig, 1);
    RaceDrawFrames = 0;
    i32 touched = -1;
    i32 before = 0, after = 0, flagAfter = -1;
    ASSERT_EQ(Race(1200, {4}, [&](i32 pass, bool stepped) {
                  const CarControl *c = CarTable[0];
                  if (!stepped) return;
                  if (touched < 0 && c->Lap == 1 && c->TrackSection == 40) {
                      touched = pass;
                      before = c->speed;
                      CarTable[0]->CarCollFlag |= 1;
                  }
                  if (touched >= 0 && pass == touched + 25) {
                      after = c->speed;
                      flagAfter = c->CarCollFlag;
                  }
              }),
              0);
    ASSERT_GE(touched, 0);
    ASSERT_GT(before, 3000);
    EXPECT_EQ(flagAfter, 0);
    EXPECT_GE(after, before);
}

} // namespace
