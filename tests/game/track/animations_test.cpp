// Animated track objects on the generated circuit: the ".ani" reader and its
// refusals, set-up, routes, car hits, flight, topple, links and resets.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/core/error.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/ram_object.h"
#include "game/race/car_control.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/units.h"
#include "game/track/ground.h"
#include "game/track/race_world.h"
#include "game/track/temp_objects.h"
#include "game/track/track_load.h"
#include "platform/host/headless/headless.h"
#include "tests/game/track/track_world_fixture.h"
#include "tools/datagen/circuit_anim.h"

namespace {

// Loads animation records from text the tests write, puts cars beside the objects, moves the race
// clock on and checks what becomes of the records, the console text and the collision boxes. Load
// fills the global AnimObjects table, Car fills CarTable, and Step runs the update in which
// contact, flight and wobble take effect. Reader tests skip Load and call the file reader through
// ReadText. A test with its own ".ani" files must write them before Load. The tables are shared
// globals, so set-up clears the race state and tear-down frees animations and cars.
constexpr const char *ONE_RECORD = "DYNAMIC\n0\n1\ndebris 100\n";

class AnimTest : public TrackWorldTest {
  protected:
    void SetUp() override {
        TrackWorldTest::SetUp();
        ClearRaceStateBlocks();
        NumCars = 0;
        RaceClock = 0;
        // Flight divides by 100 ticks a second, so at two ticks a frame a speed of 400 moves an
        // object 2 * 400 / 100 = 8.
        FrameTicks = 2;
        RacePaused = 0;
        WriteWorld();
        ASSERT_EQ(OpenWorld(), 0);
        GroupGround();
        // Opening the world may print; the console is emptied last so that a test's text checks
        // start from nothing.
        HeadlessClearConsole();
    }
    void TearDown() override {
        FreeAnimations();
        CloseCars();
        NumCars = 0;
        ClearRaceStateBlocks();
        TrackWorldTest::TearDown();
    }
    // Shown returns the console text and empties it, so calling it here drops whatever loading
    // printed and a later check sees just the messages of its own step. A test of loading messages
    // can't use this helper.
    void Load() {
        LoadAnimations();
        Shown();
    }
    // Car n (made on first use) at p, heading h, speed s.
    CarControl *Car(i16 n, const i32 p[3], i16 heading, i16 speed) {
        // The control block is allocated and cleared on the first call for a number. A later call
        // for the same car rewrites only position, heading and speed, so other state, such as a
        // collision flag, carries over.
        if (!CarTable[n]) {
            EXPECT_NE(AllocCarControl((u16)n, CAR_USER), nullptr);
            ClearCarControl((u16)n, CAR_USER);
            CarTable[n]->CarType = CAR_USER;
            CarsSetUpFlag = 1;
        }
        // The count grows to take in car n and is not lowered by a call for a smaller number:
        // Car(0) makes it 1 from 0.
        if (NumCars <= n) NumCars = (i16)(n + 1);
        CarControl *c = CarTable[n];
        c->xp = p[0], c->yp = p[1], c->zp = p[2];
        c->angleY = heading;
        c->speed = speed;
        return c;
    }
    // The reference is into the live table, so a test sees later updates through it. ADD_FAILURE
    // does not leave the function, hence record 0 is returned for an unknown name and the test
    // runs on, already failed.
    AnimObject &Replacing(const char *name) {
        for (i16 n = 0; n < NumAnimObjects; ++n)
            if (!strcmp(AnimObjects[n].replaceName, name)) return AnimObjects[n];
        ADD_FAILURE() << name;
        return AnimObjects[0];
    }
    // The clock moves before the update, so the first frame after set-up runs at tick 2, not 0.
    // Cars are not driven here: they stay where the test put them.
    void Step(i32 frames) {
        for (i32 k = 0; k < frames; ++k) {
            RaceClock += FrameTicks;
            UpdateAnimations();
        }
    }
    // The count is the number of records already in the table, and the result is the new total,
    // not the number read from this text.
    i16 ReadText(const std::string &text, i16 count = 0) {
        WriteFile("t.ani", text);
        return ReadAnimationFile("t.ani", count);
    }
    void Spot(const CircuitSpot &s, i32 out[3]) { ModelPoint(model, s.section, s.s, s.t, out); }
};

// A REPLACEALL record is given out once per matching object, so three records carry that flag,
// each with the name of the cone it stands for. The objects replaced can no longer be found by
// name.
TEST_F(AnimTest, TheGeneratedFilesGiveTwelveRecords) {
    Load();
    ASSERT_EQ(NumAnimObjects, CIRCUIT_ANIMATIONS);
    u32 cones = 0, dynamic = 0;
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        const AnimObject &a = AnimObjects[n];
        EXPECT_TRUE(a.flags & AF_ACTIVE) << n;
        // 0xFFFF is the handle of a record that got no object.
        EXPECT_NE(a.routeHandle, 0xFFFF) << n;
        EXPECT_EQ(a.index, n);
        cones += (a.flags & AF_REPLACEALL) != 0;
        dynamic += (a.flags & AF_DYNAMIC) != 0;
    }
    EXPECT_EQ(cones, 3u);
    EXPECT_EQ(dynamic, 4u);
    for (const char *name : {"cone0", "cone1", "cone2", "board0", "board1", "board2", "flagpole0"}) {
        EXPECT_EQ(Replacing(name).flags & AF_ACTIVE, AF_ACTIVE) << name;
        EXPECT_EQ(FindRamObjectByName(name, 1), nullptr) << name << " was replaced";
    }
    // The std::string on the right makes this a comparison of text, not of pointers.
    EXPECT_EQ(Replacing("cone1").frameNames[0], std::string("cone"));
    EXPECT_NE(EffectTexturesA[0], 0xFFFF);
    EXPECT_NE(EffectTexturesB[1], 0xFFFF);
}

TEST_F(AnimTest, EachSyntaxFaultEndsTheFileAfterTheCompleteRecords) {
    struct Case {
        const char *text, *message;
    };
    // Each text is read after ONE_RECORD, so the fault falls in record 1 and the total stays 1.
    // Some cases sit just past a limit: stop "2,50" names point 2 of a route whose points are 0
    // and 1. A collision frame must give its time, while an object frame may leave it out.
    const Case cases[] = {
        {"COLLIDABLE\n", "Error, after reading flag strings 1\n"},
        {"COLLIDABLE\n-x\n", "Syntax error in animation file 1, Priority,etc. 0\n"},
        {"COLLIDABLE\n0\n5,5\n", "Syntax error in animation file 1, Mass etc.\n"},
        {"HASPOINTS\n0\n0\n", "Syntax error in animation file 1, Total points\n"},
        {"HASPOINTS\n0\n1\n5,5\n", "Syntax error in animation file 1, Point 0\n"},
        {"HASPOINTS\n0\n1\n0,0,0\n65\n", "Syntax error in animation file 1, Total stops 65\n"},
        {"HASPOINTS\n0\n2\n0,0,0\n1,1,1\n1\n2,50\n", "Syntax error in animation file 1, Stop 0\n"},
        {"HASPOINTS\n0\n2\n0,0,0\n1,1,1\n2\n0\n-1\n", "Syntax error in animation file 1, Stop 1\n"},
        {"REPLACEALL\n0\nabcdefghijkl\n", "Syntax error in animation file 1, Rom object type to replace.\n"},
        {"REPLACERAM\n0\nabcdefghijklmn\n", "Syntax error in animation file 1, Ram object name to replace.\n"},
        {"REPLACERAM\n0\nnosuch\n",
         "Could not find RAM object nosuch to replace with S.O.C. object\n"
         "Syntax error in animation file 1, InitAnimsRamObject \"nosuch\".\n"},
        {"0\n17\n", "Syntax error in animation file\nt.ani\nAnim 1, Object frames 17, total 17\n"},
        {"0\n1\nabcdefghijkl 5\n", "Syntax error in animation file 1, Object frame 0\n"},
        {"0\n1\n", "Syntax error in animation file 1, Object frame 0\n"},
        {"COLLFRAMES\n0\n1\ndebris\n16\n", "Syntax error in animation file 1, Collision frames 16\n"},
        {"COLLFRAMES\n0\n1\ndebris\n1\ndebris\n", "Syntax error in animation file 1, Collision frame 0\n"},
        {"TURNCOLLON\n0\n1\ndebris\n5\n", "Syntax error in animation file 1, Track Collision on total 5\n"},
        {"TURNCOLLON\n0\n1\ndebris\n1\n12\n", "Syntax error in animation file 1, Track Coll on ids total 0\n"},
        {"TURNCOLLOFF\n0\n1\ndebris\n-1\n", "Syntax error in animation file 1, Track Collision off total -1\n"},
        {"TURNCOLLOFF\n0\n1\ndebris\n2\n1,1\nx\n", "Syntax error in animation file 1, Track Coll off ids total 1\n"},
        {"LINKED\n0\n1\ndebris\nx\n", "Syntax error in animation file 1, Links total 0\n"},
        {"LANDANGLES\n0\n1\ndebris\n1,2\n", "Syntax error in animation file 1, Land angles 2\n"},
    };
    for (const Case &k : cases) {
        // Each case starts from a reset error state, so that a refusal is not coloured by the one
        // before it.
        ResetErrorState();
        EXPECT_EQ(ReadText(std::string(ONE_RECORD) + k.text), 1) << k.text;
        EXPECT_EQ(Shown(), k.message) << k.text;
    }
}

TEST_F(AnimTest, TheReaderTakesWhatTheFormatAllows) {
    // An unknown flag is reported but does not end the file: the record is still counted.
    EXPECT_EQ(ReadText("BOGUS\n0\n1\ndebris 100\n"), 1);
    EXPECT_EQ(Shown(), "Unknown anim flag \"BOGUS\"\n");
    // Sixteen points is the most a route may have, and the start point is 3. The stop at point 15
    // and the frame give no time and the text gives no period, so the defaults 100, 100 and 200
    // are expected below, beside the 7 that is given.
    std::string points = "HASPOINTS\n0,3\n16\n";
    for (int k = 0; k < 16; ++k) points += std::to_string(k) + ",0,0\n";
    points += "2\n15\n3,7\n1\ndebris\n";
    ASSERT_EQ(ReadText(points), 1);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(AnimObjects[0].pointCount, 16);
    EXPECT_EQ(AnimObjects[0].stopTime[0], 100);
    EXPECT_EQ(AnimObjects[0].stopTime[1], 7);
    EXPECT_EQ(AnimObjects[0].currentPoint, 3);
    EXPECT_EQ(AnimObjects[0].frameTime[0], 100);
    EXPECT_EQ(AnimObjects[0].period, 200);
    // A start point outside the route starts at point 0.
    std::string outside = "HASPOINTS\n0,16\n16\n";
    for (int k = 0; k < 16; ++k) outside += "0,0,0\n";
    ASSERT_EQ(ReadText(outside + "1\n0\n1\ndebris\n"), 1);
    EXPECT_EQ(AnimObjects[0].currentPoint, 0);
    // One point too many is refused in the very first record, so the total is 0 and the message
    // names record 0.
    std::string seventeen = "HASPOINTS\n0\n17\n";
    for (int k = 0; k < 17; ++k) seventeen += "0,0,0\n";
    EXPECT_EQ(ReadText(seventeen + "1\n0\n1\ndebris\n"), 0);
    EXPECT_EQ(Shown(), "Syntax error in animation file 0, Total points\n");
    // Lines of comments, and a comment after a value.
    EXPECT_EQ(ReadText("; comment\nLINKED\n\n 0\n0\n1\ndebris 5 ; its time\n3,-1 ; links\n"), 1);
    EXPECT_EQ(AnimObjects[0].frameTime[0], 5);
    // The line "3,-1 ; links" fills two links; the third is left at 0.
    EXPECT_EQ(AnimObjects[0].links[1], -1);
    EXPECT_EQ(AnimObjects[0].links[2], 0);
}

TEST_F(AnimTest, TheTableHoldsTwoHundredAndFiftySixRecords) {
    std::string many;
    // One record more than the table holds: the first 256 are kept and the last brings the
    // message. Starting from a count of 256, even a single record is refused.
    for (int k = 0; k < 257; ++k) many += ONE_RECORD;
    EXPECT_EQ(ReadText(many), 256);
    EXPECT_EQ(Shown(), "Too many animations. Increase MAXANIMS.\n");
    EXPECT_EQ(ReadText(ONE_RECORD, 256), 256);
    EXPECT_EQ(Shown(), "Too many animations. Increase MAXANIMS.\n");
    // The count is set by hand to make the table look full to CloneAnimation, which then returns
    // 0xFFFF. It goes back to 0 before tear-down frees the animations, since these records were
    // read but not set up.
    NumAnimObjects = 256;
    EXPECT_EQ(CloneAnimation(&AnimObjects[0]), 0xFFFF);
    NumAnimObjects = 0;
}

TEST_F(AnimTest, AReplaceAllWithoutInstancesIsNeverSetUp) {
    WriteFile("circuit/OW.ani", "REPLACEALL\n0\nnoshape\n1\ncone\n");
    WriteFile("z/OW/obs/general.ani", "");
    Load();
    ASSERT_EQ(NumAnimObjects, 1);
    // An exact comparison: the record has lost its other flags too, REPLACEALL among them, and the
    // update at a later clock leaves it so.
    EXPECT_EQ(AnimObjects[0].flags, AF_NOTHING_REPLACED);
    EXPECT_EQ(AnimObjects[0].routeHandle, 0xFFFF);
    RaceClock = 5000;
    UpdateAnimations();
    EXPECT_EQ(AnimObjects[0].flags, AF_NOTHING_REPLACED);
}

TEST_F(AnimTest, SmallObjectsAreTakenInTurnAndNoneIsReported) {
    Load();
    const i32 p[4] = {100, 50, 200, 0};
    std::vector<i16> taken;
    for (int k = 0; k < 5; ++k) taken.push_back(SpawnTempSmallObject(nullptr, p, 0, "cone", 7));
    // The four dynamic records are numbers 6 to 9; the fifth request comes round to 6 and takes
    // over the oldest one.
    EXPECT_EQ(taken, (std::vector<i16>{6, 7, 8, 9, 6}));
    const AnimObject &a = AnimObjects[6];
    EXPECT_EQ(a.section, 7);
    EXPECT_EQ(std::string(a.frameNames[0]), "cone");
    Step(1);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.z, 200);
    // A car part outside the sixteen has no name: the record keeps its shape.
    i32 q[3] = {0, 0, 0};
    CarControl *c = Car(0, q, 0, 0);
    EXPECT_EQ(SpawnTempSmallObject(c, p, 40, nullptr, 3), 7);
    // Record 7 still has the "cone" it was given by the second request of the loop above.
    EXPECT_EQ(std::string(AnimObjects[7].frameNames[0]), "cone");
    EXPECT_EQ(Shown(), "");
    // The dynamic records come from general.ani. With that file empty there is none to take, so
    // the request gives -1 and a message.
    FreeAnimations();
    WriteFile("z/OW/obs/general.ani", "");
    Load();
    EXPECT_EQ(SpawnTempSmallObject(nullptr, p, 0, nullptr, 1), -1);
    EXPECT_EQ(Shown(), "No Temporary Small Objects for collisions\n");
}

TEST_F(AnimTest, ACarTouchesAt44AndHitsAt45) {
    Load();
    AnimObject &cone = Replacing("cone1");
    const i32 p[3] = {cone.x + 50, cone.y, cone.z};
    // By SpeedToMph, 44 is still 0 mph and 45 is the first speed to give 1, so the two speeds lie
    // on either side of one whole mile an hour.
    Car(0, p, 0, 44);
    Step(1);
    EXPECT_EQ(cone.state, AS_TOUCHING);
    // Contact in a second frame running adds the touched-before bit, which tells a lasting touch
    // from a new one. Neither touch counts as a hit: the count is 1 after the faster contact.
    Step(1);
    EXPECT_EQ(cone.state, AS_TOUCHING | AS_TOUCHED_BEFORE);
    CarTable[0]->speed = 45;
    Step(1);
    EXPECT_TRUE(cone.state & AS_HIT);
    EXPECT_EQ(AnimHitCount, 1u);
}

TEST_F(AnimTest, AConeFliesAndLandsOnTheGround) {
    Load();
    AnimObject &cone = Replacing("cone0");
    const i32 start[3] = {cone.x, cone.y, cone.z};
    // Hit from straight behind along its heading: the whole speed counts.
    const i32 p[3] = {cone.x, cone.y, cone.z - 40};
    Car(0, p, 0, 1200);
    Step(1);
    ASSERT_TRUE(cone.state & AS_HIT);
    // The car is taken far away so that it can't strike the cone again and disturb the flight
    // followed below.
    CarTable[0]->xp = 100000;
    // Up at a third of the car's speed (the cosine of a straight hit is a
    // unit short of one), then down by 998 a second.
    EXPECT_NEAR(cone.speedY, 400, 1);
    EXPECT_NEAR(cone.speedXZ, 1200, 1);
    // A second copy of the flight is worked out here with the same whole-number steps, so height
    // and speed must agree exactly in each frame compared.
    i32 y = cone.y, speedY = cone.speedY;
    i32 frames = 0;
    while (!(cone.state & AS_LANDED) && frames < 1000) {
        Step(1);
        ++frames;
        // Height moves by the old speed before gravity lowers it. From a speed of 400 the cone
        // rises 8, then the speed drops by 1996 / 100 = 19 to 381. Changing the order or the
        // truncation would make the two copies drift apart.
        y += 2 * speedY / 100;
        // The exact comparison holds just while the cone is above both the ground and its starting
        // height; nearer the ground, landing may set the height instead.
        if (y > cone.groundY && y > start[1]) {
            speedY -= 2 * 998 / 100;
            EXPECT_EQ(cone.y, y) << frames;
            EXPECT_EQ(cone.speedY, speedY) << frames;
        }
    }
    ASSERT_TRUE(cone.state & AS_LANDED);
    // A copy, because FindGroundUnder takes the section by address and the record's own must stay
    // as it is.
    i16 section = cone.section;
    const i32 at[3] = {cone.x, cone.y, cone.z};
    EXPECT_EQ(cone.y, FindGroundUnder(0, at, &section, cone.y, 0, nullptr, 1, nullptr));
    EXPECT_GT(cone.z, start[2]);
    // It slides to a stop and, being a repeat-hit object, can be hit again.
    for (i32 k = 0; k < 500; ++k) Step(1);
    EXPECT_EQ(cone.state & (AS_HIT | AS_FINISHED), 0);
}

TEST_F(AnimTest, TheTruckDrivesItsRouteByTheClock) {
    Load();
    AnimObject *truck = nullptr;
    for (i16 n = 0; n < NumAnimObjects; ++n)
        if (AnimObjects[n].flags & AF_HASPOINTS) truck = &AnimObjects[n];
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->routeTime, 1000);
    i32 pts[4][3];
    for (int k = 0; k < 4; ++k) Spot(CIRCUIT_TRUCK_POINTS[k], pts[k]);
    struct Case {
        u32 clock;
        i32 from, to, t, time;
    };
    // The legs take 200, 300, 200 and 300 ticks, 1000 in all. Clock 350 is 150 into the leg from
    // point 1 to 2, 700 is the start of the leg back to point 0, and 1100 wraps round to 100.
    for (const Case &k : {Case{0, 0, 1, 0, 200}, Case{100, 0, 1, 100, 200}, Case{350, 1, 2, 150, 300},
                          Case{700, 3, 0, 0, 300}, Case{999, 3, 0, 299, 300}, Case{1100, 0, 1, 100, 200}}) {
        // The clock is set outright, with jumps between cases, as the truck's place follows from
        // the time and not from the number of updates.
        RaceClock = k.clock;
        UpdateAnimations();
        // The share of the leg done, in 16.16 fixed point: 100 of 200 ticks gives 32768. The
        // product is formed in 64 bits and shifted down, which rounds a negative distance
        // downward, so plain division here could differ by one.
        const i64 f = ((i64)k.t << 16) / k.time;
        for (int axis : {0, 2}) {
            const i32 want = pts[k.from][axis] + (i32)(((i64)(pts[k.to][axis] - pts[k.from][axis]) * f) >> 16);
            EXPECT_EQ(axis == 0 ? truck->x : truck->z, want) << k.clock;
        }
        // Two frames of 50 ticks each: clock 350 is 50 into the cycle and shows frame 1.
        EXPECT_EQ(truck->frameNow, (k.clock % 100) < 50 ? 0 : 1) << k.clock;
        EXPECT_EQ(truck->currentPoint, k.from) << k.clock;
    }
    EXPECT_GE(truck->shadowHandle, 0);
}

TEST_F(AnimTest, ABoardWobblesAtLowSpeedAndFallsAtSpeed) {
    Load();
    AnimObject &board = Replacing("board0");
    const i32 p[3] = {board.x, board.y, board.z - 100};
    // The board's own limit decides between wobbling and falling: one unit below it must wobble,
    // 500 above it must topple.
    const i32 limit = MphToSpeed(board.mph);
    Car(0, p, 0, (i16)(limit - 1));
    Step(1);
    ASSERT_TRUE(board.state & AS_HIT);
    EXPECT_FALSE(board.state & AS_TOPPLING);
    CarTable[0]->xp = 100000;
    i32 amplitude = board.amplitude, halvings = 0, frames = 0;
    // Angles have 4096 steps to a turn, so 20 degrees is 227 after truncation.
    EXPECT_EQ(amplitude, 20 * 4096 / 360);
    while ((board.state & AS_HIT) && frames < 2000) {
        Step(1);
        ++frames;
        // The swing dies down by whole halvings, 227, 113, 56, 28, 14, 7, and the board must be
        // still after at most five of them.
        if (board.amplitude != amplitude) {
            EXPECT_EQ(board.amplitude, amplitude / 2);
            amplitude = board.amplitude;
            ++halvings;
        }
        EXPECT_LE(board.tilt, 20 * 4096 / 360);
    }
    EXPECT_FALSE(board.state & AS_HIT);
    EXPECT_EQ(board.tilt, 0);
    // A wobble ends with the board neither hit nor finished, so a later car can still knock it
    // down.
    EXPECT_FALSE(board.state & AS_FINISHED);
    EXPECT_LE(halvings, 5);
    // The box stands with the board: a segment through it hits (12, 1).
    const FloatVector from = {(float)board.x - 400, (float)board.y + 100, (float)board.z},
                      to = {(float)board.x + 400, (float)board.y + 100, (float)board.z};
    // Sends a segment across the board and looks for its box among the hits by both ids, since a
    // hit on 12 alone could be another volume. A count of 65535 is not a number of hits and is
    // taken as none.
    auto hitsBox = [&]() {
        const u16 n = TestCollision((i16)TrackCollisionHandle, &from, &to, 12, 12, 0, 0, 0x3F);
        for (u16 k = 0; k < n && n != 65535; ++k) {
            u16 volume = 0, id = 0, second = 0;
            GetCollisionHit(0, (i16)k, &volume, nullptr, nullptr, nullptr, nullptr);
            GetCollisionVolumeIds((i16)volume, &id, &second);
            if (id == 12 && second == 1) return true;
        }
        return false;
    };
    EXPECT_TRUE(hitsBox());
    // Only x was changed when the car was taken away, so putting x back is enough to place it
    // before the board again.
    CarTable[0]->xp = p[0];
    CarTable[0]->speed = (i16)(limit + 500);
    Step(1);
    EXPECT_TRUE(board.state & AS_TOPPLING);
    CarTable[0]->xp = 100000;
    for (frames = 0; !(board.state & AS_FINISHED) && frames < 2000; ++frames) Step(1);
    EXPECT_TRUE(board.state & AS_FINISHED);
    // A quarter turn, 4096 / 4: the board lies flat, and its box is gone so that nothing runs into
    // a board no longer standing.
    EXPECT_EQ(board.tilt, 1024);
    EXPECT_FALSE(hitsBox());
    EXPECT_TRUE(HitAnimationsByCollisionIds(0, 12, 1) || (board.state & AS_FINISHED));
    // Reset stands it up again, box and all.
    ResetAnimations();
    EXPECT_EQ(board.state, 0);
    EXPECT_TRUE(hitsBox());
}

TEST_F(AnimTest, ACarMeetingTheBoxHitsTheBoard) {
    Load();
    AnimObject &board = Replacing("board0");
    const i32 p[3] = {board.x, board.y, board.z - 100};
    Car(0, p, 0, 3000);
    // No update runs in this test: naming the box by its two ids is enough to hit the board at
    // once. The second id matters, as 12 with 2 finds no board to hit.
    EXPECT_TRUE(HitAnimationsByCollisionIds(0, 12, 1));
    EXPECT_TRUE(board.state & AS_TOPPLING);
    EXPECT_FALSE(HitAnimationsByCollisionIds(0, 12, 2));
}

TEST_F(AnimTest, LinkedBoardsToppleTogetherOnceEach) {
    Load();
    AnimObject &one = Replacing("board1"), &two = Replacing("board2");
    const i32 p[3] = {one.x, one.y, one.z - 100};
    Car(0, p, 0, 3000);
    Step(1);
    EXPECT_TRUE(one.state & AS_TOPPLING);
    EXPECT_TRUE(two.state & AS_TOPPLING);
    // Two hits for two boards: the car strikes the first, the link carries it to the second, and
    // neither is counted again.
    EXPECT_EQ(AnimHitCount, 2u);
    EXPECT_EQ(Shown(), "");
}

TEST_F(AnimTest, ALinkOutsideTheTableIsReported) {
    WriteFile("circuit/OW.ani", "COLLIDABLE\nTOPPLEOVER\nLINKED\nREPLACERAM\n0\n20,150,300\nboard1\n1\nboard\n5,-3\n");
    WriteFile("z/OW/obs/general.ani", "");
    Load();
    AnimObject &one = AnimObjects[0];
    const i32 p[3] = {one.x, one.y, one.z - 100};
    // The links are followed when the board is hit, so the messages come from this step. With one
    // record in the table, 5 is past its end and -3 before its start; both are reported and the
    // hit goes on.
    Car(0, p, 0, 3000);
    Step(1);
    EXPECT_EQ(Shown(), "Linked anim not found anim0 link0 linknum5\nLinked anim not found anim0 link1 linknum-3\n");
}

TEST_F(AnimTest, ZeroTimesAdvanceNothing) {
    // Both stops and both frames of the first record last 0 ticks, so its route and its frame
    // cycle have no length to divide the clock by. The board's last value is also 0, its wobble
    // period.
    WriteFile("circuit/OW.ani",
              "HASPOINTS\n0\n2\n0,0,0\n100,0,0\n2\n0,0\n1,0\n2\ndebris 0\ncone 0\n"
              "COLLIDABLE\nTOPPLEOVER\nREPLACERAM\n0\n20,150,300,30,50,20,0\nboard0\n1\nboard\n"
              "COLLIDABLE\nCOLLFRAMES\nREPLACERAM\n0\n10,60,80\ncone0\n1\ncone\n1\ndebris 5\n");
    WriteFile("z/OW/obs/general.ani", "");
    Load();
    ASSERT_EQ(NumAnimObjects, 3);
    for (u32 clock : {0u, 7u, 1234u}) {
        RaceClock = clock;
        UpdateAnimations();
        EXPECT_EQ(AnimObjects[0].x, 0);
        EXPECT_EQ(AnimObjects[0].frameNow, 0);
    }
    // A wobble of period 0 stands still at once.
    AnimObject &board = AnimObjects[1];
    const i32 p[3] = {board.x, board.y, board.z - 100};
    // Slow enough to make the board wobble and not fall.
    Car(0, p, 0, 100);
    Step(1);
    CarTable[0]->xp = 100000;
    Step(1);
    EXPECT_FALSE(board.state & AS_HIT);
    EXPECT_EQ(board.tilt, 0);
    // One collision frame serves in the air and after landing.
    AnimObject &cone = AnimObjects[2];
    const i32 q[3] = {cone.x, cone.y, cone.z - 40};
    Car(0, q, 0, 1200);
    Step(1);
    ASSERT_TRUE(cone.state & AS_HIT);
    CarTable[0]->xp = 100000;
    Step(1);
    // The collision frame is numbered after the single object frame, so 1 is the first and last
    // frame to show once the cone is hit.
    EXPECT_EQ(cone.frameNow, 1);
    for (i32 k = 0; k < 200 && !(cone.state & AS_LANDED); ++k) Step(1);
    ASSERT_TRUE(cone.state & AS_LANDED);
    EXPECT_EQ(cone.frameNow, 1);
}

// The small objects kept for crashes wait at the world's origin, here the
// middle of the start line: a car driving through there meets none of them,
// while one thrown onto the track is hit and slows the car that hits it.
TEST_F(AnimTest, AParkedSmallObjectIsNeverHitAndAThrownOneIs) {
    Load();
    const i32 origin[3] = {0, 0, 0};
    CarControl *c = Car(0, origin, 0, 1200);
    // The car stands right on the parked objects for three updates, and still neither their state
    // nor its own collision flag changes.
    Step(3);
    for (i16 n = 6; n <= 9; ++n) {
        ASSERT_TRUE(AnimObjects[n].flags & AF_DYNAMIC) << n;
        EXPECT_EQ(AnimObjects[n].state, 0) << n;
    }
    EXPECT_EQ(AnimHitCount, 0u);
    EXPECT_EQ(c->CarCollFlag, 0);
    // Thrown 40 ahead of the car, which heads along z, so the next update finds them in contact.
    const i32 thrown[4] = {0, 0, 40, 0};
    ASSERT_EQ(SpawnTempSmallObject(nullptr, thrown, 0, nullptr, 0), 6);
    Step(1);
    EXPECT_TRUE(AnimObjects[6].state & AS_HIT);
    EXPECT_EQ(AnimHitCount, 1u);
    EXPECT_EQ(c->CarCollFlag, 1);
}

TEST_F(AnimTest, ResetRestoresEveryRecordAndParksSmallObjects) {
    Load();
    AnimObject &cone = Replacing("cone2");
    // Copied by value, since the reference shows the live record and would change with it.
    const AnimObject standing = cone;
    const i32 p[3] = {cone.x, cone.y, cone.z - 40};
    Car(0, p, 0, 1200);
    Step(5);
    // Makes sure the cone has really left its place; otherwise the reset would have nothing to
    // prove.
    ASSERT_NE(cone.y, standing.y);
    const i32 point[4] = {10, 20, 30, 0};
    ASSERT_EQ(SpawnTempSmallObject(nullptr, point, 0, nullptr, 4), 6);
    Step(1);
    ResetAnimations();
    EXPECT_EQ(cone.x, standing.x);
    EXPECT_EQ(cone.y, standing.y);
    EXPECT_EQ(cone.z, standing.z);
    EXPECT_EQ(cone.state, 0);
    EXPECT_EQ(cone.yAngleNow, standing.yAngleNow);
    const AnimObject &small = AnimObjects[6];
    // Section 1000 is where small objects are parked. The record was sent to section 4, and the
    // reset must move back both it and the object it shows, whose group is checked below.
    EXPECT_EQ(small.section, 1000);
    EXPECT_EQ(small.x, 0);
    RamObject *o = AddressRamObject(nullptr, small.routeHandle);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Group, 1000);
}

} // namespace
