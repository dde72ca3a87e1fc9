// The in-race command keys by scan code and condition, the draw-distance
// keys, the camera chosen in split screen, the toggles of a human car, the
// demo key routine, the pause menu's choices and the camera swing words.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/keys.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/overlay_menu.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/replay.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/camera_control.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_cameras.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Types keys on the headless keyboard, calls the race's key and menu routines directly without a
// race loop, and checks the global words they change. The fixture supplies three bare cars and two
// cameras, the first following car 0 and the second car 1. Input has to be queued or held before
// the routine that reads it is called; the pause menu runs its own loop, so its input comes from a
// hook called during the loop. Cars, cameras and settings are shared globals, so tests that switch
// to split screen or a replay switch back at their end.
class RaceKeysTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        // The cameras must exist before the lines below write to them.
        AllocCameraControls();
        // Mask 0x3 has bits 0 and 1 set: cars 0 and 1 are human, car 2 is a computer car, which
        // the toggle test relies on.
        MakeCars(3, 0x3);
        CameraControls[0]->FollowedCar = CameraControls[0]->OwnCar = 0;
        CameraControls[1]->FollowedCar = CameraControls[1]->OwnCar = 1;
        PlayBackActive = 0;
        NetworkRace = SplitScreen = 0;
        RacePaused = 0;
        ReplayMode = 0;
        GameConfig.Flags = 0;
        GameConfig.SaveSequence = 0;
        // Keys still queued from an earlier test would otherwise be taken as commands by the first
        // routine called.
        DiscardKeys();
        memset(MessageSlots, 0, sizeof MessageSlots);
    }
    void TearDown() override {
        // The hook is global: left set, it would go on feeding this test's input to a menu opened
        // by a later one.
        InGameMenuHook = nullptr;
        FreeCameraControls();
        RaceTest::TearDown();
    }
    // The key is already up again when the routine under test runs, so this suits keystrokes. Keys
    // that must be down during the call, such as Shift, are pressed and released by the tests
    // themselves.
    void Type(u8 scan) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
};

TEST_F(RaceKeysTest, CommandBytesByScanCodeAndCondition) {
    struct Case {
        u8 scan;
        u16 replay, network;
        i16 command;  // the byte set, -1 none
    } cases[] = {
        {57, 0, 0, 1},  {57, 0, 1, -1}, {59, 0, 0, 34}, {60, 0, 0, 32}, {61, 0, 0, 40},
        {62, 0, 0, 33}, {63, 0, 0, 45}, {64, 0, 0, 8},  {65, 0, 0, 41}, {66, 0, 0, 30},
        {71, 0, 0, 13}, {71, 1, 0, -1}, {72, 0, 0, 7},  {73, 0, 0, 14}, {75, 0, 0, 43},
        {75, 0, 1, -1}, {76, 0, 0, 12}, {77, 0, 0, 44}, {77, 1, 0, -1}, {79, 0, 0, 10},
        {80, 0, 0, 9},  {80, 1, 0, -1}, {81, 0, 0, 11}, {82, 0, 0, 6},  {82, 1, 0, 6},
        {82, 1, 1, -1}, {87, 0, 0, 4},  {88, 1, 0, 3},  {56, 0, 0, -1}, {89, 0, 0, -1},
        {58, 0, 0, -1}, {0xC8, 0, 0, -1},  // an extended key is no numeric-pad key
    };
    for (const Case &k : cases) {
        PlayBackActive = k.replay;
        NetworkRace = k.network;
        // Cleared for each case, so that the pause flag checked below comes from this key and not
        // from an earlier row.
        RaceSyncFlags = 0;
        DiscardKeys();
        Type(k.scan);
        BuildRaceCommands();
        // Goes through the whole command table, so a key that also set a second command would
        // fail. A row with -1 matches no index and thus expects every byte to be 0.
        for (u16 c = 0; c < RACE_COMMANDS; ++c)
            EXPECT_EQ(RaceCommands[c], c == k.command ? 1 : 0) << (int)k.scan << " command " << c;
        // In a network race Space sets no command byte of its own machine; it raises the pause
        // request in the sync flags instead.
        if (k.scan == 57 && k.network) {
            EXPECT_EQ(RaceSyncFlags & SYNC_PAUSE, SYNC_PAUSE);
        }
    }
    PlayBackActive = 0;
    NetworkRace = 0;
}

TEST_F(RaceKeysTest, QuitAndPauseAreIgnoredInAReplay) {
    PlayBackActive = 1;
    Type(SC_SPACE);
    // The routine returns 0 whether or not the pause was taken, so RacePaused is what tells the
    // two cases apart.
    EXPECT_EQ(HandleRaceKeys(), 0);
    EXPECT_EQ(RacePaused, 0);
    PlayBackActive = 0;
    Type(SC_SPACE);
    EXPECT_EQ(HandleRaceKeys(), 0);
    EXPECT_EQ(RacePaused, 1);
}

// The race's own fade-in holds the pause off until it is done; the menu
// then comes up with the whole palette, even over a replay that faded out.
TEST_F(RaceKeysTest, PauseWaitsForTheFadeAndTheMenuShowsTheWholePalette) {
    // The fade works on the current palette, so one is opened and filled before the fade starts.
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    ResetFades();
    StartPaletteFade(8);
    StepFade();
    ASSERT_TRUE(FadeRunning());
    Type(SC_SPACE);
    EXPECT_EQ(HandleRaceKeys(), 0);
    EXPECT_EQ(RacePaused, 0);
    while (FadeRunning()) StepFade();
    Type(SC_SPACE);
    EXPECT_EQ(HandleRaceKeys(), 0);
    EXPECT_EQ(RacePaused, 1);
    // The menu is called directly below, so the pause just made is taken back by hand.
    RacePaused = 0;

    // A fade the other way is left half done, as a replay that was fading out would leave it when
    // the menu opens.
    StartPaletteFade(-30);
    StepFade();
    ASSERT_TRUE(FadeRunning());
    // Space takes the menu's continue item, which lets the loop end with 0.
    InGameMenuHook = [] {
        HeadlessPressKey(SC_SPACE);
        HeadlessReleaseKey(SC_SPACE);
    };
    EXPECT_EQ(InGameMenuLoop(0), 0);
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(PaletteFadeRunning(), 0u);
    ResetFades();
}

// The key is held across the calls, so each frame may step again. At one section a frame, 30 down
// to 12 takes 18 frames and 12 up to 64 takes 52; the 40 and 60 frames run leave room to
// overshoot, so a missing bound would show.
TEST_F(RaceKeysTest, DrawDistanceKeysStopAtTheirBounds) {
    DrawDistance = 30;
    HeadlessPressKey(0x43);
    for (i32 frame = 0; frame < 40; ++frame) HandleRaceKeys();
    HeadlessReleaseKey(0x43);
    EXPECT_EQ(DrawDistance, 12);
    EXPECT_NE(CameraControls[0]->Flags & CCF_RESCALE, 0u);
    HeadlessPressKey(0x44);
    for (i32 frame = 0; frame < 60; ++frame) HandleRaceKeys();
    HeadlessReleaseKey(0x44);
    EXPECT_EQ(DrawDistance, 64);
}

TEST_F(RaceKeysTest, SplitScreenChoosesTheCameraByShift) {
    SplitScreen = 1;
    GameConfig.Flags = 0;
    // Without Shift nothing is chosen: the toggle reaches no car.
    Type(63);
    HandleRaceKeys();
    EXPECT_EQ(CarTable[0]->AutoGearFlag, 0);
    EXPECT_EQ(CarTable[1]->AutoGearFlag, 0);
    // Right Shift (0x36) picks the second camera and so car 1; left Shift (0x2A) picks the first
    // and car 0. Shift is released after the call because it must be down while the routine looks
    // at it.
    HeadlessPressKey(0x36);
    Type(63);
    HandleRaceKeys();
    HeadlessReleaseKey(0x36);
    EXPECT_EQ(CarTable[1]->AutoGearFlag, 1);
    HeadlessPressKey(0x2A);
    Type(63);
    HandleRaceKeys();
    HeadlessReleaseKey(0x2A);
    EXPECT_EQ(CarTable[0]->AutoGearFlag, 1);
    SplitScreen = 0;
}

TEST_F(RaceKeysTest, NextCarKeys) {
    // In this mode the cars follow one another by number and not by race place, so with three cars
    // the one before 0 is 2.
    GridStartMode = 0;
    struct Case {
        u16 split;
        u8 held;  // a modifier held, 0 none
        u8 scan;
        u16 camera, from, to;
    } cases[] = {
        {0, 0, 88, 0, 0, 1},    {0, 0, 87, 0, 0, 2},     {0, 0x1D, 88, 0, 2, 0},  // Ctrl: own car
        {1, 0, 88, 0, 0, 0},    {1, 0, 88, 1, 1, 1},     // split screen without Shift: nothing
        {1, 0x36, 88, 1, 1, 2}, {1, 0x2A, 87, 0, 0, 2},
    };
    for (const Case &k : cases) {
        SplitScreen = k.split;
        // Both cameras start from the same car, so that in split screen a camera which was not
        // chosen can be seen to stay on it.
        CameraControls[0]->FollowedCar = CameraControls[1]->FollowedCar = k.from;
        CameraControls[1]->FollowedCar = k.from;
        if (k.held) HeadlessPressKey(k.held);
        Type(k.scan);
        HandleRaceKeys();
        if (k.held) HeadlessReleaseKey(k.held);
        EXPECT_EQ(CameraControls[k.camera]->FollowedCar, k.to) << (int)k.scan << " split " << k.split;
    }
    SplitScreen = 0;
}

TEST_F(RaceKeysTest, HumanCarTogglesOutsideAReplayOnly) {
    // Car 0 is human and car 2 is not, so for each key the rows are: human car, computer car,
    // human car in a replay.
    struct Case {
        u8 scan;
        u16 followed, replay;
        bool toggles;
    } cases[] = {
        {62, 0, 0, true}, {62, 2, 0, false}, {62, 0, 1, false},  // auto brake
        {61, 0, 0, true}, {61, 2, 0, false}, {61, 0, 1, false},  // steering assist
        {63, 0, 0, true}, {63, 2, 0, false}, {63, 0, 1, false},  // automatic gears
    };
    for (const Case &k : cases) {
        CameraControls[0]->FollowedCar = k.followed;
        PlayBackActive = k.replay;
        CarControl *c = CarTable[k.followed];
        // The state is compared before and after and not with a fixed value, because the flags
        // carry over from row to row.
        const u8 before[3] = {c->AutoBrakeFlag, c->SteeringAssistFlag, c->AutoGearFlag};
        Type(k.scan);
        HandleRaceKeys();
        const u8 after[3] = {c->AutoBrakeFlag, c->SteeringAssistFlag, c->AutoGearFlag};
        EXPECT_EQ(memcmp(before, after, 3) != 0, k.toggles) << (int)k.scan << " " << k.followed;
    }
    PlayBackActive = 0;
}

TEST_F(RaceKeysTest, ScrollLockDumpsOrSwitchesTheSequence) {
    ScreenshotRequest = 0;
    Type(70);
    HandleRaceKeys();
    EXPECT_EQ(ScreenshotRequest, 1);
    // With SaveSequence at 0 the key asked for a single dump; from here on the same key turns the
    // running sequence on and off.
    GameConfig.SaveSequence = 1;
    ScreenSequenceOn = 0;
    Type(70);
    HandleRaceKeys();
    EXPECT_EQ(ScreenSequenceOn, 1);
    Type(70);
    HandleRaceKeys();
    EXPECT_EQ(ScreenSequenceOn, 0);
    // The text goes to slot 0 because the first camera follows car 0.
    EXPECT_STREQ(MessageSlots[0].Text, "SAVING SEQUENCE OF SCREENS OFF");
}

TEST_F(RaceKeysTest, DemoKeysByCountdownAndEscape) {
    // At 2 ticks a call the countdown of 5 goes to 3, then 1, and runs out in the third call, the
    // first to return 1.
    StartCountdown = 5;
    FrameTicks = 2;
    EXPECT_EQ(DemoRaceKeys(), 0);
    EXPECT_EQ(DemoRaceKeys(), 0);
    EXPECT_EQ(DemoRaceKeys(), 1);
    // In a replay the spent countdown no longer ends the demo, but Escape still does.
    PlayBackActive = 1;
    EXPECT_EQ(DemoRaceKeys(), 0);
    HeadlessPressKey(SC_ESCAPE);
    EXPECT_EQ(DemoRaceKeys(), 1);
    HeadlessReleaseKey(SC_ESCAPE);
    PlayBackActive = 0;
}

// Each pass of the menu's loop takes one step of the script: keys typed, and a
// mouse movement with its buttons. Whatever moves the pointer moves the marked
// line one item at a time, and a click takes the line marked.
TEST_F(RaceKeysTest, PauseMenuChoices) {
    struct Step {
        std::vector<u8> keys;
        i32 dy = 0;
        u32 buttons = 0;
    };
    // Static, because the hook is a lambda without captures and can reach these two only as
    // statics. Both are set afresh for each case.
    static std::vector<Step> script;
    static size_t at;
    InGameMenuHook = [] {
        // After its last step the script gives no more input, so the steps must themselves bring
        // the menu to an end; otherwise the loop would have nothing to leave on.
        if (at >= script.size()) return;
        const Step &step = script[at++];
        HeadlessMoveMouse(0, step.dy, step.buttons);
        // The keys of one step are queued in order within a single pass. For down, Enter, Y the
        // marker goes from continue (3) to quit (4), Enter asks and Y confirms, which gives the
        // result 1 with 4 marked.
        for (u8 scan : step.keys) {
            HeadlessPressKey(scan);
            HeadlessReleaseKey(scan);
        }
    };
    const u8 UP = 0xC8, DOWN = 0xD0;
    struct Case {
        const char *what;
        std::vector<Step> steps;
        i16 result;
        u16 replay;
        u16 marked;  // the value of the line marked at the end: 2 replay, 3 continue, 4 quit
    } cases[] = {
        {"asked, no, continue", {{{SC_ESCAPE, SC_N}}, {{SC_SPACE}}}, 0, 0, 3},
        {"asked, yes", {{{SC_ESCAPE, SC_Y}}}, 1, 0, 3},
        {"the replay key", {{{19}}}, 0, 0, 3},
        {"a key with no item", {{{17}}, {{SC_SPACE}}}, 0, 0, 3},
        {"up and down again", {{{UP}}, {{DOWN}}, {{SC_SPACE}}}, 0, 0, 3},
        {"Enter takes continue", {{{SC_ENTER}}}, 0, 0, 3},
        {"down marks quit, Enter asks", {{{DOWN}}, {{SC_ENTER, SC_N}}, {{SC_SPACE}}}, 0, 0, 4},
        {"down and Enter in one pass", {{{DOWN, SC_ENTER, SC_Y}}}, 1, 0, 4},
        {"up marks the replay, Enter starts it", {{{UP}}, {{SC_ENTER}}}, 0, 0, 2},
        {"the marker stops at the ends", {{{DOWN, DOWN}}, {{UP, UP, UP}}, {{SC_SPACE}}}, 0, 0, 2},
        {"the mouse moves it, a click takes it", {{{}, 6}, {{SC_Y}, 0, 1}, {{}, 0, 0}}, 1, 0, 4},
        {"the mouse up a line per pass", {{{}, -3}, {{}, -40}, {{SC_SPACE}}}, 0, 0, 2},
        {"in a replay at once", {}, 1, 1, 3},
    };
    // The marker starts on continue (3) and stops at 2 and 4: two downs give 4 and 4, three ups
    // then give 3, 2 and 2. In a replay the menu returns 1 with no input and the marker still at
    // 3.
    for (const Case &k : cases) {
        ReplayMode = k.replay;
        script = k.steps;
        at = 0;
        EXPECT_EQ(InGameMenuLoop(0), k.result) << k.what;
        EXPECT_EQ(OverlayMenuChoice(), k.marked) << k.what;
        // Lets go of the mouse button and drops unread keys, so that the next case doesn't begin
        // with a click or an answer from this one.
        HeadlessMoveMouse(0, 0, 0);
        DiscardKeys();
    }
    ReplayMode = 0;
}

TEST_F(RaceKeysTest, CameraSwingWordsAndPanning) {
    CameraControl *c = CameraControls[0];
    // The resting values of the swing; the radius of 800 is used again below to tell whether a
    // view change reset it.
    ResetCameraSwing(c, 0);
    EXPECT_EQ(c->SwingHeight, 500);
    EXPECT_EQ(c->SwingRadius, 800);
    EXPECT_EQ(c->SwingOffset, 0);
    EXPECT_EQ(c->SwingHeading, 0xFFFF);
    EXPECT_EQ(c->SwingSpeed, -50);
    // The stand-in views have no flags: no view pans.
    TrackCameras.SectionCamera[5] = 2;
    // Section 5 now leads to camera 2, of kind 1, so the track's side of the question is set up
    // and the view's flags decide.
    TrackCameras.Kind[2] = 1;
    c->CameraSection = 5;
    EXPECT_FALSE(TrackCamIsPanning(c));
    c->CameraSection = 2000;
    EXPECT_FALSE(TrackCamIsPanning(c));
}

TEST_F(RaceKeysTest, CamerasOnACarTakeItsViewOthersKeepItForLater) {
    // Views 5 and 9 the only helicopter and trackside views, whatever views a
    // race loaded earlier left.
    GameView kept[NUM_GAME_VIEWS];
    // The view table is global, so it is copied here and put back at the end of the test.
    memcpy(kept, GameViews, sizeof kept);
    for (GameView &g : GameViews) g.Flags &= ~(VF_HELICAM | VF_TRACKCAM);
    GameViews[5].Flags |= VF_HELICAM;
    GameViews[9].Flags |= VF_TRACKCAM;
    CameraControl *first = CameraControls[0], *second = CameraControls[1];
    // 0 means that the camera is showing the car, -1 that it is not.
    EXPECT_EQ(CheckCameraOnCar(0, first), 0);
    EXPECT_EQ(CheckCameraOnCar(1, first), -1);
    EXPECT_EQ(CheckCameraOnCar(1, second), -1);  // no split screen: player 2 sees nothing
    SplitScreen = 1;
    EXPECT_EQ(CheckCameraOnCar(1, second), 0);
    SplitScreen = 0;
    // Watched: the camera changes view; a helicopter view starts unswung.
    first->SwingRadius = 5;
    SetCarCameraView(0, first, 5);
    EXPECT_EQ(first->View, 5);
    EXPECT_EQ(first->ViewChangeState, 5);
    EXPECT_EQ(first->SwingRadius, 800);
    // 5 is a marker value: view 3 has no helicopter flag, so the radius must be left as it is.
    first->SwingRadius = 5;
    SetCarCameraView(0, first, 3);
    EXPECT_EQ(first->View, 3);
    EXPECT_EQ(first->SwingRadius, 5);
    // Unwatched: only the car's preferred view.
    const u16 secondView = second->View;
    // Split screen is off again, so the second camera counts as not watching although it follows
    // car 1. The view is stored in the car and the camera stays as it was.
    SetCarCamerasView(1, 5);
    EXPECT_EQ(second->View, secondView);
    EXPECT_EQ(CarTable[1]->PreferredView, 5);
    // The standard view: trackside on a track with its cameras, else helicopter.
    const u16 cameras = TrackCameras.Count;
    TrackCameras.Count = 0;
    EXPECT_EQ(StandardView(), 5);
    TrackCameras.Count = 2;
    EXPECT_EQ(StandardView(), 9);
    SetStandardView(0);
    EXPECT_EQ(first->View, 9);
    // The standard view leaves change state 2, where a view chosen through SetCarCameraView left
    // 5.
    EXPECT_EQ(first->ViewChangeState, 2);
    TrackCameras.Count = cameras;
    memcpy(GameViews, kept, sizeof kept);
}

} // namespace
