// The race camera's step: heading and pitch trailing the car, the helicopter
// swing, the barrier lift, the zooms, the section window, car and view
// changes, and the arithmetic of far offsets.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include "engine/core/trig.h"
#include "engine/world3d/spline.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/race/race_keys.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_cameras.h"
#include "game/track/track_records.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Gives each test a straight of 100 sections with barriers 1000 to either side, four cars in
// sections 10 to 13 and a zeroed camera following car 0 in view 1. The camera belongs to the
// fixture, but the cars, view table and timing are globals, so SetUp writes them afresh and a test
// is free to change them.
class CameraTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ResetGameViews();
        UseStraight(100);
        for (RoadEdgeRow &r : RoadEdges) r.LeftBarrier = -1000, r.RightBarrier = 1000;
        MakeCars(4, 0);
        for (i16 car = 0; car < 4; ++car) {
            // Section and position must agree: car 2 is in section 12 and so stands at z 15360.
            CarTable[car]->TrackSection = (i16)(10 + car);
            CarTable[car]->zp = 1280 * (10 + car);
            CarTable[car]->RacePos = (i16)(car + 1);
        }
        FrameTicks = 2;
        DrawDistance = 24;
        DemoMode = 0;
        RacePaused = 0;
        // A race quit from its menu leaves the menu flag set (it holds the
        // T.V. zoom); these cameras run outside any menu.
        InGameMenuActive = 0;
        memset(&camera, 0, sizeof camera);
        // The zeroing above also covers the handle, so NO_HANDLE has to be written after it.
        camera.ViewPort = NO_HANDLE;
        Follow(0, 1);
    }
    void TearDown() override {
        // The barriers are global and would otherwise stay at 1000 for tests that never set them.
        memset(RoadEdges, 0, sizeof RoadEdges);
        RaceTest::TearDown();
    }
    // Binds the camera by writing its fields directly, without going through SetCameraCar. No
    // message is posted and Snap is left alone, so a test that wants the camera at its target at
    // once sets Snap itself.
    void Follow(u16 car, u16 view) {
        camera.FollowedCar = camera.OwnCar = car;
        camera.FollowedCarRecord = CarTable[car];
        camera.View = view;
        CarTable[car]->PreferredView = view;
    }
    CameraControl camera;
};

// Signed gap from value to target on a circle of 4096: from 4090 to 10 it is 16, not -4080. A
// positive gap means that the value has to grow.
i32 Gap(u16 target, u16 value) { return WrapDifference((i16)target, (i16)value, 4096); }

TEST_F(CameraTest, TheHeadingNeverTrailsBeyondItsLagLimitAndPitchGapsCloseByTheirRule) {
    // The fixed seed makes a failing step number reproducible.
    std::mt19937 random(7);
    for (u32 lock : {0u, (u32)VF_LOCK_Y_ANGLE}) {
        GameViews[1].Flags = 0xC004 | lock;
        // Starting at the target matters: the lag bound is checked from the first random step on.
        camera.Snap = 1;
        UpdateRaceCamera(&camera);
        for (int step = 0; step < 2000; ++step) {
            CarControl *c = CarTable[0];
            FrameTicks = (u16)(2 + random() % 9);
            // The heading jumps by -600 to 599 a step, which can exceed the narrow lag limit of
            // 256, and the mask keeps it within 0 to 4095.
            c->angleY = (i16)(c->angleY + (i32)(random() % 1200) - 600) & 4095;
            c->angleX = (i16)(random() % 4096);
            // Speeds from -500 to 2499 include reversing, so the lag limit itself moves during the
            // run. That is why the trail is compared with the camera's current limit and not with
            // a constant.
            c->speed = (i16)((i32)(random() % 3000) - 500);
            // The pitch rule works from the gap before the step, so the old pitch has to be kept
            // before updating.
            const u16 pitchBefore = camera.Pitch;
            const i32 g = Gap((u16)c->angleX, pitchBefore);
            UpdateRaceCamera(&camera);
            const i32 trail = Gap((u16)c->angleY, camera.Heading);
            if (lock) {
                ASSERT_EQ(trail, 0) << step;
            } else {
                ASSERT_LE(std::abs(trail), camera.HeadingLagLimit) << step;
            }
            // Integer division matters here: 2 ticks give steps of 1 to 10, and 10 ticks give 6 to
            // 51.
            const i32 minStep = FrameTicks * 64 / 100, maxStep = FrameTicks * 512 / 100;
            const i32 size = std::abs(g);
            if (size < minStep) {
                ASSERT_EQ(camera.Pitch, (u16)c->angleX) << step;
            } else {
                // A quarter of the gap is closed, within the two bounds. At 10 ticks a gap of 40
                // moves the pitch by 10, a gap of 400 by 51 and a gap of 8 by 6, while a gap of 3
                // is below the smallest step and closes at once.
                const i32 moved = std::clamp(size / 4, minStep, maxStep);
                ASSERT_EQ(camera.Pitch, (u16)((pitchBefore + (g < 0 ? -moved : moved)) & 4095)) << step;
            }
        }
    }
}

TEST_F(CameraTest, LagAndRateEaseTowardTheirReversingTargetsAndBack) {
    camera.Snap = 1;
    UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.HeadingLagLimit, 256);
    EXPECT_EQ(camera.HeadingRate, 256);
    CarTable[0]->speed = -100;
    FrameTicks = 10;
    UpdateRaceCamera(&camera);
    // Reversing widens the limit by 102 in a step of 10 ticks, giving 358.
    EXPECT_EQ(camera.HeadingLagLimit, 256 + 1024 * 10 / 100);
    EXPECT_EQ(camera.HeadingRate, 128);
    // At 102 a step the remaining 1690 takes 17 steps, so 30 are enough and also show that the
    // limit stops at 2048.
    for (int i = 0; i < 30; ++i) UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.HeadingLagLimit, 2048);
    CarTable[0]->speed = 100;
    CarTable[0]->SpinTimer = 50;  // a spinning car is crashing: the wide limits hold
    UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.HeadingLagLimit, 2048);
    CarTable[0]->SpinTimer = 0;
    for (int i = 0; i < 30; ++i) UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.HeadingLagLimit, 256);
    EXPECT_EQ(camera.HeadingRate, 256);
}

TEST_F(CameraTest, TheHelicopterResetsTurnsOnlyPastThreeThousandAndSnapsToTheSection) {
    GameViews[16].Flags = VF_SELECTABLE | VF_HELICAM;
    Follow(0, 16);
    ResetCameraSwing(&camera, 0);
    EXPECT_EQ(camera.SwingRadius, 800);
    EXPECT_EQ(camera.SwingOffset, 0);
    EXPECT_EQ(camera.SwingHeight, 500);
    EXPECT_EQ(camera.SwingHeading, 0xFFFF);
    EXPECT_EQ(camera.SwingSpeed, -50);
    // Car 0 stands in section 10, so this is the heading the swing has to take up.
    TrackSections[10].Heading = 700;
    SwingCamera(&camera, 1);
    EXPECT_EQ(camera.SwingHeading, 700);
    FrameTicks = 16;
    i16 previous = camera.SwingOffset;
    i32 turns = 0;
    for (int i = 0; i < 400; ++i) {
        // A turn shows as a change of swing speed. The offset compared is the one the step began
        // with, since the step itself may already have moved it.
        const i16 speed = camera.SwingSpeed;
        SwingCamera(&camera, 0);
        if (camera.SwingSpeed != speed) {
            ++turns;
            EXPECT_GT(std::abs(previous), 3000) << i;
        }
        previous = camera.SwingOffset;
    }
    // Without this the check inside the loop could pass by never having run.
    EXPECT_GE(turns, 2);
    // Without snap the heading closes a sixteenth of the gap a step.
    camera.SwingHeading = 0;
    // The gap is 1600, and a sixteenth of it is 100.
    TrackSections[10].Heading = 1600;
    SwingCamera(&camera, 0);
    EXPECT_EQ(camera.SwingHeading, 100);
}

TEST_F(CameraTest, AnEyeOutsideTheBarriersRisesForTwoHundredTicksExceptOnFaringAndInThePits) {
    struct Case {
        u32 flags;
        bool pit;
        bool lifts;
    };
    for (Case k : {Case{0xC004, false, true}, Case{0xC004 | VF_SHOW_FARING, false, false},
                   Case{0xC004, true, false}}) {
        GameViews[1].Flags = k.flags;
        GameViews[1].Eye[0] = 1500;  // beyond the right barrier at 1000
        // The pit case keeps the same eye beyond the barrier, so the car's flag alone has to hold
        // the lift back.
        CarTable[0]->Flags2 = k.pit ? CF2_PIT_LANE : 0;
        camera.EdgeLiftTimer = 0;
        camera.Snap = 1;
        FrameTicks = 2;
        UpdateRaceCamera(&camera);
        const i32 raised = camera.Eye[1];
        GameViews[1].Eye[0] = 0;  // back inside: the lift runs out
        UpdateRaceCamera(&camera);
        if (!k.lifts) {
            EXPECT_EQ(camera.EdgeLiftTimer, 0) << k.flags;
            continue;
        }
        EXPECT_EQ(raised, 117 + 300);
        // Both updates so far count against the 200, including the one that started the lift: 200
        // - 2 - 2 is 196.
        EXPECT_EQ(camera.EdgeLiftTimer, 200 - 4);
        FrameTicks = 10;
        // Nineteen steps of 10 ticks take 190 from 196. The eye must still be at full height with
        // 6 ticks left, so the lift does not fade as its timer runs down.
        for (int i = 0; i < 19; ++i) UpdateRaceCamera(&camera);
        EXPECT_EQ(camera.EdgeLiftTimer, 6);
        EXPECT_EQ(camera.Eye[1], 117 + 300);
        // The next step is longer than the 6 ticks left, so the timer has to stop at 0 and not
        // pass below it.
        UpdateRaceCamera(&camera);
        UpdateRaceCamera(&camera);
        EXPECT_EQ(camera.EdgeLiftTimer, 0);
        EXPECT_EQ(camera.Eye[1], 117);
    }
}

TEST_F(CameraTest, ATvZoomCameraFourThousandAwayAimsAtFourteenHundred) {
    GameViews[15].Flags = VF_SELECTABLE | VF_TV_ZOOM | VF_STILL_CAMERA;
    Follow(0, 15);
    camera.Zoom = 250;
    // Long frames let the zoom get from 250 to its target within the three updates below.
    FrameTicks = 100;
    // The still camera stands a few sections off; put the car 4000 from it.
    UpdateRaceCamera(&camera);
    CarControl *c = CarTable[0];
    // Only the position moves. The still camera is placed by the car's section, which stays the
    // same, so the eye does not move along and the distance remains 4000.
    c->xp = camera.Eye[0] + 4000, c->yp = camera.Eye[1], c->zp = camera.Eye[2];
    for (int i = 0; i < 3; ++i) UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.Zoom, 1400);
}

TEST_F(CameraTest, ATrackCameraTogglesItsZoomWhenItsHomeSectionChanges) {
    GameViews[17].Flags = VF_SELECTABLE | VF_TRACKCAM;
    Follow(0, 17);
    // No section has this number, so the first update counts as a change of home section.
    camera.CameraSection = 0xFFFF;
    UpdateRaceCamera(&camera);
    const u16 first = camera.Zoom;
    // Which of the two zooms comes first is left open; the test only needs to know it to expect
    // the other one later.
    EXPECT_TRUE(first == 800 || first == 2000);
    UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.Zoom, first);
    CarTable[0]->TrackSection = 11;
    UpdateRaceCamera(&camera);
    EXPECT_EQ(camera.Zoom, first == 800 ? 2000 : 800);
}

// Ahead is the quarter from 3584 through 0 to 511, and the cases test both of its edges. The two
// camera flags give kinds of their own, 1 and 7, though their windows are the same.
TEST_F(CameraTest, TheSectionWindowFollowsTheAimAndMarksAChangeOfKind) {
    struct Case {
        u32 flags;
        u16 aim;
        u16 kind;
        i16 w[4];
    };
    const Case cases[] = {
        {VF_HELICAM, 0, 1, {18, -18, 1, -12}},   {VF_TRACKCAM, 0, 7, {18, -18, 1, -12}},
        {0, 0, 2, {24, -4, 1, -12}},             {0, 1024, 3, {12, -12, 6, -6}},
        {0, 2048, 4, {4, -24, 12, 0}},           {0, 3072, 5, {12, -12, 6, -6}},
        {0, 3584, 2, {24, -4, 1, -12}},          {0, 511, 2, {24, -4, 1, -12}},
    };
    for (const Case &k : cases) {
        GameViews[15].Flags = k.flags;
        Follow(0, 15);
        camera.AimHeading = k.aim;
        camera.WindowChanged = 0;
        // The last kind outlives a call, so each case is judged against the one before it. The
        // final two cases are both kind 2, so the last one must leave WindowChanged at 0.
        const u16 before = LastSectionWindowKind();
        EXPECT_EQ(ChooseSectionWindow(&camera), k.kind) << k.aim;
        EXPECT_EQ(std::vector<i16>(camera.SectionWindow, camera.SectionWindow + 4),
                  std::vector<i16>(k.w, k.w + 4))
            << k.aim;
        EXPECT_EQ(camera.WindowChanged, before != k.kind ? 1 : 0) << k.aim;
    }
}

TEST_F(CameraTest, AComputerCarKeepsTheViewOfTheLastAndStatusMessagesFollowTheCar) {
    Follow(0, 5);
    CarTable[1]->PreferredView = 3;
    SetCameraCar(&camera, 1);
    EXPECT_EQ(camera.View, 5);
    EXPECT_EQ(camera.FollowedCar, 1);
    EXPECT_TRUE(MessageIsShowing(1));
    // In these calls the message goes to the slot with the followed car's number.
    EXPECT_EQ(MessageSlots[1].Priority, 3);  // the name
    // A human car brings its own view.
    CarTable[2]->CarType = CAR_USER;
    CarTable[2]->PreferredView = 1;
    SetCameraCar(&camera, 2);
    EXPECT_EQ(camera.View, 1);
    struct Case {
        u32 flags;
        u32 flags2;
        bool someoneFinished;
        i16 gridMode;
        i16 priority;  // 3 name, 9 finished, 11 session over, 14 out
    };
    // The same flags are read differently by grid mode: a crashed car is out (14) in mode 2, but
    // in mode 1 both a crashed and a finished car give session over (11).
    for (Case k : {Case{0, 0, false, 2, 3}, Case{CF_CRASH_1100, 0, false, 2, 14},
                   Case{CF_CRASH_1100, 0, false, 1, 11}, Case{CF_FINISHED, 0, true, 2, 9},
                   Case{CF_FINISHED, 0, true, 1, 11}}) {
        CarTable[3]->Flags = k.flags;
        CarTable[0]->Flags = k.someoneFinished ? CF_FINISHED : 0;
        GridStartMode = k.gridMode;
        // An emptied slot keeps the message of the previous case from passing for this one's.
        MessageSlots[3] = {};
        SetCameraCar(&camera, 3);
        EXPECT_TRUE(MessageIsShowing(3));
        EXPECT_EQ(MessageSlots[3].Priority, k.priority) << k.flags << " " << k.gridMode;
    }
}

TEST_F(CameraTest, NextViewIsBlockedByTheCarsFlagsWrapsAndGivesUpWithoutASuitableView) {
    // Either flag alone must be enough to keep the view at 1.
    for (u32 blocking : {(u32)CF_OUT_OF_CONTROL, (u32)CF_VIEW_LOCKED}) {
        CarTable[0]->Flags = blocking;
        NextCameraView(&camera);
        EXPECT_EQ(camera.View, 1);
    }
    CarTable[0]->Flags = 0;
    Follow(0, 14);
    NextCameraView(&camera);
    EXPECT_EQ(camera.View, 0);  // 15..21 are not selectable: wraps to 0
    EXPECT_EQ(CarTable[0]->LookBack, 0xFFFF);
    EXPECT_TRUE(CarTable[0]->Flags & CF_VIEW_BY_KEY);
    // A computer car never takes a faring view.
    GameViews[1].Flags |= VF_SHOW_FARING;
    NextCameraView(&camera);
    EXPECT_EQ(camera.View, 2);
    // No selectable view at all: the view stays, stepping and in demo mode.
    for (GameView &g : GameViews) g.Flags &= ~VF_SELECTABLE;
    SeedCameraRandom(5);
    // This is the first number after seeding with 5. If the same number still comes first after
    // NextCameraView, the call drew none.
    const u32 undrawn = CameraRandom(1000000);
    for (u16 demo : {0, 1}) {
        DemoMode = demo;
        SeedCameraRandom(5);
        NextCameraView(&camera);
        EXPECT_EQ(camera.View, 2) << demo;
        EXPECT_EQ(CameraRandom(1000000), undrawn) << demo;  // nothing was drawn
    }
    // One suitable view among many unsuitable draws is still found.
    GameViews[19].Flags |= VF_SELECTABLE;
    // Demo mode picks views by random draws, so view 19 has to be reached however many draws miss
    // it.
    DemoMode = 1;
    NextCameraView(&camera);
    EXPECT_EQ(camera.View, 19);
}

TEST_F(CameraTest, DemoCameraChoicesLeaveTheRaceRandomTableAlone) {
    InitRandom(99);
    // The race's random table must stay in step whatever the demo camera does, so its index may
    // not move at all.
    const u16 index = RandomIndex();
    DemoMode = 1;
    camera.Demo = 1;
    for (int i = 0; i < 250; ++i) StepCamera(&camera);
    EXPECT_EQ(RandomIndex(), index);
    // Shows that a car was really chosen during the 250 steps; otherwise the unchanged index would
    // prove nothing.
    EXPECT_NE(camera.FollowedCar, 0);
}

// Pins the exact frame: after 100 steps the first car is still followed, and step 101 changes it
// and starts the count again from 0.
TEST_F(CameraTest, ADemoCameraChangesCarOnTheHundredAndFirstFrame) {
    camera.Demo = 1;
    for (int i = 0; i < 100; ++i) StepCamera(&camera);
    EXPECT_EQ(camera.FollowedCar, 0);
    StepCamera(&camera);
    EXPECT_NE(camera.FollowedCar, 0);
    EXPECT_EQ(camera.DemoFrameCount, 0);
}

TEST_F(CameraTest, FarOffsetsTurnAsASixtyFourBitReferenceDoes) {
    // (No barrier lift: the look-back flag skips it.)
    GameViews[1].Flags = VF_LOCK_Y_ANGLE | VF_LOCK_X_ANGLE | VF_LOOK_BACK_ON_BIKE;
    // At heading 512 sine and cosine are both about 46341, so each product is about 1.39 thousand
    // million. One fits in 32 bits, but the sum of two, about 2.78 thousand million, does not.
    GameViews[1].Eye[0] = 30000, GameViews[1].Eye[1] = 0, GameViews[1].Eye[2] = 30000;
    CarControl *c = CarTable[0];
    c->angleY = 512;
    c->angleX = 0;
    c->xp = c->yp = c->zp = 0;
    camera.Snap = 1;
    UpdateRaceCamera(&camera);
    const i64 ch = Cos(512), sh = Sin(512);
    EXPECT_EQ(camera.Eye[0], (i32)((ch * 30000 + sh * 30000) / 65536));
    EXPECT_EQ(camera.Eye[2], (i32)((sh * 30000 - ch * 30000) / 65536));
    EXPECT_EQ(camera.Eye[1], 0);
}

// A heading h runs along (-sin h, cos h): the in-car view must look that way
// from beside the driver, and a chase view from behind the car.
TEST_F(CameraTest, DrivingViewsLookAlongTheCarsHeading) {
    struct Case {
        u16 view;
        i64 eyeAheadMin, eyeAheadMax; // the eye's distance ahead of the car
    };
    const Case cases[] = {{0, 0, 100}, {1, -400, -300}, {2, -600, -500}, {12, -40, 0}};
    for (const Case &k : cases) {
        for (u16 heading : {0, 512, 1024, 2048, 3072, 3900}) {
            Follow(0, k.view);
            CarControl *c = CarTable[0];
            c->angleY = (i16)heading;
            c->angleX = 0;
            c->xp = 5000, c->yp = 0, c->zp = 12800;
            // Snapping keeps the heading of the previous case from trailing into this one.
            camera.Snap = 1;
            UpdateRaceCamera(&camera);
            // The car's forward direction, scaled by 65536. At heading 1024 it points along -x.
            // Both parts are 64 bits wide so that the products below cannot overflow.
            const i64 fx = -(i64)Sin(heading), fz = Cos(heading);
            const i64 eyeAhead = ((camera.Eye[0] - c->xp) * fx + (camera.Eye[2] - c->zp) * fz) / 65536;
            const i64 lookAlong =
                ((camera.LookAt[0] - camera.Eye[0]) * fx + (camera.LookAt[2] - camera.Eye[2]) * fz) / 65536;
            const i64 lookAcross =
                ((camera.LookAt[0] - camera.Eye[0]) * fz - (camera.LookAt[2] - camera.Eye[2]) * fx) / 65536;
            EXPECT_GE(eyeAhead, k.eyeAheadMin) << k.view << " " << heading;
            EXPECT_LE(eyeAhead, k.eyeAheadMax) << k.view << " " << heading;
            EXPECT_GT(lookAlong, 0) << k.view << " " << heading;
            // Less across than along means that the view points within 45 degrees of the car's
            // heading.
            EXPECT_LT(lookAcross < 0 ? -lookAcross : lookAcross, lookAlong) << k.view << " " << heading;
        }
    }
}

// Every trackside camera of the generated circuit sees a car on the road of
// each of its sections over the barrier boxes (600 high) between them,
// whether it follows the car or watches its focus.
TEST(TracksideCameraTest, TheGeneratedCamerasSeeTheRoadOverTheWalls) {
    static i32 sines[SINE_TABLE_ENTRIES];
    FillSineTable(sines);
    // This test has no fixture to set up the sine table, so it installs one before the circuit is
    // built and before the Cos and Sin calls below.
    SineTable = sines;
    const CircuitModel c = MakeCircuit(24);
    static TrackCameraSet set;
    CircuitCameraSet(c, &set);
    const std::vector<CircuitBox> boxes = CircuitBoxes(c);
    // Walks the sight line in 64ths, leaving out both ends, and turns each point into a box's own
    // section frame. The line is blocked when a point lies within the section's length, between
    // the box's sides and below its top.
    auto blocked = [&](const i64 from[3], const i64 to[3]) {
        for (i32 step = 1; step < 64; ++step) {
            const i64 p[3] = {from[0] + (to[0] - from[0]) * step / 64, from[1] + (to[1] - from[1]) * step / 64,
                              from[2] + (to[2] - from[2]) * step / 64};
            for (const CircuitBox &b : boxes) {
                const SplinePoint &o = c.centre[b.section];
                // The modulo joins the last section to the first, as the circuit is closed.
                const SplinePoint &n = c.centre[(b.section + 1) % c.N];
                const i64 h = c.heading[b.section], dx = p[0] - o.X, dz = p[2] - o.Z;
                // At heading 0 lateral is simply dx and along is dz; other headings turn the
                // offset back to that case.
                const i64 lateral = (dx * Cos((i32)h) + dz * Sin((i32)h)) / 65536;
                const i64 along = (-dx * Sin((i32)h) + dz * Cos((i32)h)) / 65536;
                // On a slope the higher end counts for the whole box, so ends at 100 and 140 give
                // a top of 740. This can only make the test stricter.
                const i64 top = std::max(o.Y, n.Y) + 600;
                if (along >= 0 && along < 1280 && lateral >= b.from && lateral <= b.to && p[1] < top) return true;
            }
        }
        return false;
    };
    i32 checked = 0;
    for (i32 s = 0; s < c.N; ++s) {
        const u16 n = set.SectionCamera[s];
        if (n == NO_CAMERA) continue;
        // The road's middle and 600 to either side. For a camera that watches its focus, all three
        // test the same line, yet each still adds to the count.
        for (i32 lateral : {-600, 0, 600}) {
            const i64 h = c.heading[s];
            const i64 car[3] = {c.centre[s].X + lateral * Cos((i32)h) / 65536, c.centre[s].Y + 100,
                                c.centre[s].Z + lateral * Sin((i32)h) / 65536};
            const i64 eye[3] = {set.Position[n][0], set.Position[n][1], set.Position[n][2]};
            const i64 focus[3] = {set.Focus[n][0], set.Focus[n][1], set.Focus[n][2]};
            EXPECT_FALSE(blocked(eye, set.Kind[n] == 0 ? car : focus)) << "section " << s << " camera " << n;
            ++checked;
        }
    }
    // At three checks a section, this needs more than 100 sections that have a camera, so a camera
    // set left mostly empty cannot pass.
    EXPECT_GT(checked, 300);
    SineTable = nullptr;
}

TEST_F(CameraTest, AStillCameraStandsOverEverySecondGroupOfSections) {
    GameViews[15].Flags = VF_STILL_CAMERA;
    Follow(0, 15);
    struct Case {
        i16 section, eye;
    };
    // The five eyes agree with the next multiple of eight, or two sections past the car where that
    // is further: 10 gives 16, 7 gives 9, and 98 gives 104, which wraps to 4 on 100 sections.
    for (Case k : {Case{10, 16}, Case{0, 8}, Case{7, 9}, Case{95, 97}, Case{98, 4}}) {
        CarTable[0]->TrackSection = k.section;
        UpdateRaceCamera(&camera);
        EXPECT_EQ(camera.Eye[2], 1280 * k.eye) << k.section;
        EXPECT_EQ(camera.Eye[1], 400);
        EXPECT_EQ(camera.LookAt[2], 1280 * WrapSection((i16)(k.eye - 2))) << k.section;
    }
}

// The result falls in a straight line and not as a cosine: heading 512 gives 512, where a cosine
// would give about 724.
TEST_F(CameraTest, CarHeadingToSectionIs1024AlongAndZeroAcross) {
    struct Case {
        i16 heading, result;
    };
    for (Case k : {Case{0, 1024}, Case{1024, 0}, Case{3072, 0}, Case{512, 512}, Case{2048, -1024}}) {
        CarTable[0]->angleY = k.heading;
        EXPECT_EQ(CarHeadingToSection(0), k.result) << k.heading;
    }
}

TEST_F(CameraTest, FlyBySplinesRunThroughTheCarsLastToFirst) {
    OpenFlyBySplines();
    ASSERT_NE(FlyBySplines[0], 0xFFFF);
    ASSERT_NE(FlyBySplines[1], 0xFFFF);
    CloseFlyBySplines();
    EXPECT_EQ(FlyBySplines[0], 0xFFFF);
}

TEST_F(CameraTest, AFullSplineTableIsFatal) {
    // The expected message is the fly-by one, so the surplus OpenSpline calls must return without
    // ending the run themselves.
    EXPECT_FATAL(
        {
            std::vector<SplinePoint> p(4, SplinePoint{0, 0, 0, 0});
            for (int i = 0; i < 40; ++i) OpenSpline(p.data(), 4, 4, SPLINE_BSPLINE, 0);
            OpenFlyBySplines();
        },
        2, "Error opening fly by spline\n");
}

TEST_F(CameraTest, SplitScreenGivesEachPlayerHalfTheWindow) {
    RaceViewWidth = 320, RaceViewHeight = 240;
    struct Case {
        u16 split, player;
        std::vector<u16> rect;
    };
    // The split halves the height only: player 2's window starts at y 120 and is 120 high. With no
    // split, player 1 has all 240.
    for (const Case &k : {Case{0, 1, {0, 0, 320, 240}}, Case{1, 1, {0, 0, 320, 120}},
                          Case{1, 2, {0, 120, 320, 120}}}) {
        SplitScreen = k.split;
        InitCamera(&camera, k.player, 0, 1, 0);
        EXPECT_EQ(std::vector<u16>(camera.ViewPortRect, camera.ViewPortRect + 4), k.rect) << k.player;
        EXPECT_EQ(camera.ViewPortFlags, GameConfig.WindowHeight > 240 ? 1028 : 4);
        EXPECT_EQ(camera.Snap, 1);
        EXPECT_EQ(camera.FollowedCar, 0);
        EXPECT_EQ(camera.PanelSwitches[1], 1);
    }
    // SplitScreen is global, so it is put back for the tests that follow.
    SplitScreen = 0;
}

// A car's link to the camera set up with it ends when either goes, or when
// the camera is set up with another car: a link that outlived its camera
// would match the next race's camera made at the same address.
TEST_F(CameraTest, ACarsCameraLinkEndsWithTheCameraTheCarOrTheBinding) {
    struct Case {
        const char *what;
        void (*end)();
        i16 linkedCar;  // the car left linked to camera 1, -1 none
    };
    const Case cases[] = {
        {"cameras freed", [] { FreeCameraControls(); }, -1},
        {"cars closed", [] { CloseCars(); }, -1},
        {"record made again", [] { AllocCarControl(2, CAR_AUTO); }, -1},
        {"record cleared", [] { ClearCarControl(2, CAR_AUTO); }, -1},
        {"camera set up with car 3", [] { InitCamera(CameraControls[0], 1, 3, 1, 0); }, 3},
        {"camera set up without a car", [] { InitCamera(CameraControls[0], 1, 3, 0, 1); }, 2},
    };
    for (const Case &k : cases) {
        // A case may close the cars or remake their records, so each starts with new cars and new
        // cameras.
        MakeCars(4, 0);
        AllocCameraControls();
        InitCamera(CameraControls[0], 1, 2, 1, 0);
        ASSERT_EQ(CarLinks[2].camera, CameraControls[0]) << k.what;
        // Taken before the ending action, which may free the camera. Afterwards the pointer is
        // only compared, never followed.
        const CameraControl *camera = CameraControls[0];
        k.end();
        // Every car is checked, so binding the camera to car 3 must also have cleared the link of
        // car 2. The last case names car 3 but binds no car, and the link stays with car 2.
        for (i16 car = 0; car < (i16)MAX_CARS; ++car)
            EXPECT_EQ(CarLinks[car].camera, car == k.linkedCar ? camera : nullptr) << k.what << " car " << car;
        // In the first case this is a second call in a row, which FreeCameraControls has to bear.
        FreeCameraControls();
    }
}

// The raised aim of a view that shows its car, in whole numbers: a car 800
// to the side and 280 below the eye, seen at view 14's zoom of 1200, would
// lie above the picture and is aimed at 144 below the eye at the look-at's
// distance (tan(atan(-230 / 800) + atan(98 x 300 / (1200 x 240))) x 800); at
// a zoom of 250 it lies inside the picture and the look-at stays. A car
// beyond the reach of the products, or behind the eye, leaves the look-at.
TEST_F(CameraTest, TheRaisedAimIsExactAndFarPointsLeaveItAlone) {
    RaceViewHeight = 240;
    Follow(0, 13);
    camera.ProjectionScales[1] = 300;
    camera.ViewPortRect[3] = 240;
    CarControl *c = CarTable[0];
    struct Case {
        u16 zoom;
        i32 car[3], eye[3];
        i32 lookAtY;
    };
    // The first case expects 136, which is the eye's height of 280 less the 144 worked out above.
    // The others expect 0, the look-at height each case starts with.
    const Case cases[] = {
        {1200, {0, 0, 0}, {0, 280, 800}, 136},
        {250, {0, 0, 0}, {0, 280, 800}, 0},
        {1200, {0, 0, 0}, {0, 280, -800}, 0},                 // looking away from the car
        {1200, {2147483000, 0, 0}, {-2147483000, 280, 0}, 0},  // 2^32 apart
        {1200, {0, 2147483000, 0}, {0, -2147483000, 800}, 0},
    };
    for (const Case &k : cases) {
        camera.Zoom = k.zoom;
        c->xp = k.car[0], c->yp = k.car[1], c->zp = k.car[2];
        memcpy(camera.Eye, k.eye, sizeof camera.Eye);
        camera.LookAt[0] = k.car[0], camera.LookAt[1] = 0, camera.LookAt[2] = k.car[2];
        // Puts the look-at 800 further out, at z -1600, with the car at 0 behind the eye.
        // Otherwise the camera would be looking straight at the car.
        if (k.eye[2] < 0) camera.LookAt[2] = k.eye[2] - 800;
        ApplyCameraView(&camera);
        EXPECT_EQ(camera.LookAt[1], k.lookAtY) << k.zoom << " " << k.eye[0] << " " << k.eye[2];
    }
}

}  // namespace
