// The HUD in a race on the generated circuit: drawing leaves the race's state
// as it was, allocates nothing, and draws what each case shows over a cleared
// view (golden pictures).
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/window.h"
#include "game/presentation/game_views.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/replay.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_loop.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/screen_modes.h"
#include "game/track/start_lights.h"
#include "game/track/time_format.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/smoke_scene.h"

namespace {

// The folder is built from this source file's own path, so the golden pictures are looked for
// beside the test whatever directory it is run from. The result ends in a slash.
std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

// Pixels drawn inside a rectangle of a picture of the race window. A scan
// over many rectangles reads one picture: the window is converted once.
i32 LitIn(const RgbImage &image, i32 x0, i32 y0, i32 x1, i32 y1) {
    // The upper bounds are exclusive and clipped to the picture, so a rectangle may reach past the
    // right or bottom edge. The lower bounds are not clipped and must not be negative.
    i32 n = 0;
    for (i32 y = y0; y < y1 && y < image.height; ++y)
        for (i32 x = x0; x < x1 && x < image.width; ++x) {
            // Pixels lie row by row, three bytes each: in a picture 640 wide, column 10 of row 2
            // starts at (2 * 640 + 10) * 3 = 3870. The cast comes first so that the whole product
            // is worked out in size_t.
            const size_t at = ((size_t)y * image.width + x) * 3;
            // A pixel adds one however many of its channels are set. One drawn in pure black
            // counts as undrawn, so the counts only mean something over a cleared window.
            n += image.pixels[at] || image.pixels[at + 1] || image.pixels[at + 2];
        }
    return n;
}

// Pixels drawn inside a rectangle of the race window.
i32 LitIn(i32 x0, i32 y0, i32 x1, i32 y1) { return LitIn(WindowRgb(RaceWindow), x0, y0, x1, y1); }

// The first row with a pixel drawn between columns x0 and x1 from y0 on.
i32 FirstLitRow(i32 x0, i32 x1, i32 y0, i32 y1) {
    // One picture serves the whole scan; the overload without an image would convert the window
    // again for every row.
    const RgbImage image = WindowRgb(RaceWindow);
    for (i32 y = y0; y < y1; ++y)
        if (LitIn(image, x0, y, x1, y + 1)) return y;
    // Row 0 is a valid answer, so an empty area is reported as -1. The tests compare with -1 to
    // say that nothing was drawn there.
    return -1;
}

// Adds a known starting state for one car to the race fixture. The tests pass Race a callback and
// draw from inside it, where the cameras and cars of the running race can be reached, then read
// the race window back as pixels.
class RaceHudTest : public RaceRunTest {
  protected:
    // The player's car as a human car with every panel's words set.
    static void Dress(u16 car) {
        // The car must be a valid index into CarTable. Only the car's own fields, its message slot
        // and the lap total are set here; camera fields, RacePlayers, RaceClock and the panel
        // status are left alone, so a test that depends on them sets them itself.
        CarControl *c = CarTable[car];
        c->CarType = CAR_USER;
        c->Lap = 2;
        c->RacePos = 3;
        // The lap total is a global, not a field of the car, so dressing one car changes it for
        // the whole race.
        NumRaceLaps = 5;
        c->LapClocks = 4321;
        c->BestLapClocks = 9876;
        c->TimeHoldCount = 100;
        // The third lap time differs from the 4321 and 9876 above, so a panel that drew one time
        // in another's place would give a different picture.
        SetLapTimeDisplay(car, 8765);
        c->speed = 2682;
        c->WrongWay = 0;
        c->ModelSteer = 0;
        c->AutoBrakeFlag = c->SteeringAssistFlag = 0;
        c->PenaltyBits = 0;
        // Ends whatever message an earlier case left in the slot. A test that wants a message has
        // to show it after calling Dress, or it is dropped here.
        MessageSlots[car].TimeLeft = 0;
    }
};

// Runs the same qualifying race twice, once with drawing and once without, and compares the state
// hash of each frame. If the HUD or its hints changed anything the hash covers, the two lists
// would part at that frame. The demo flag is cleared because a demo run draws no HUD, which would
// leave the drawn run with nothing to prove.
TEST_F(RaceHudTest, DrawnAndUndrawnQualifyingWithHintsHashAlike) {
    GameConfig.RaceType = 1;
    GameConfig.UseHelp[0] = 1;
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    std::vector<std::vector<u32>> hashes;
    for (u16 draw : {1, 0}) {
        RaceDrawFrames = draw;
        ASSERT_EQ(Race(120, {4}), 0);
        std::vector<u32> run;
        // Both runs report through the fixture's frames member, so the hashes are copied out
        // before the next run.
        for (const SteppedFrame &f : frames) run.push_back(f.hash);
        hashes.push_back(run);
    }
    // Two empty lists would compare equal, so the first is checked to hold something before the
    // comparison counts.
    ASSERT_FALSE(hashes[0].empty());
    EXPECT_EQ(hashes[0], hashes[1]);
}

// Draws the HUD with chosen countdown values and reads the text left in the car's message slot
// instead of looking at pixels. 2500 and 6000 must each produce a message holding the formatted
// time, while 6002 must leave the slot unused.
TEST_F(RaceHudTest, TheQualifyingClockMessageShowsTheCountdown) {
    GameConfig.RaceType = 1;
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  CameraControl *camera = CameraControls[0];
                  const u16 car = camera->FollowedCar;
                  // The qualifying clock is kept to show at the end that drawing the countdown
                  // message did not move it.
                  const u32 clock = RaceVars.QualifyingClock;
                  for (i16 countdown : {2500, 6000}) {
                      // The slot is freed before each draw, so the text found afterwards was put
                      // there by this draw and not by the previous countdown.
                      MessageSlots[car].TimeLeft = 0;
                      StartCountdown = countdown;
                      DrawRaceHud(camera);
                      char time[16];
                      FormatTime(time, countdown);
                      // The time is searched for within the text, so the words around it can
                      // change without breaking the test. FormatTime supplies the expected form,
                      // which keeps the two in step.
                      EXPECT_NE(std::string(MessageSlots[car].Texts[0]).find(time), std::string::npos)
                          << MessageSlots[car].Texts[0];
                      EXPECT_EQ(MessageSlots[car].Priority, 0);
                  }
                  // Neither a countdown between multiples nor a claimed slot.
                  MessageSlots[car].TimeLeft = 0;
                  MessageSlots[car].Texts[0][0] = 0;
                  StartCountdown = 6002;
                  DrawRaceHud(camera);
                  EXPECT_EQ(MessageSlots[car].TimeLeft, 0);
                  EXPECT_EQ(RaceVars.QualifyingClock, clock);
              }),
              0);
}

TEST_F(RaceHudTest, AHundredFramesOfTheHudAllocateNothing) {
    GameConfig.Flags &= ~GCF_DEMO_RUN;
    GameConfig.UseHelp[0] = 1;
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  CameraControl *camera = CameraControls[0];
                  Dress(camera->FollowedCar);
                  ShowMessage(camera->FollowedCar, "A MESSAGE");
                  // The count is taken after the car is dressed and the message is shown, so
                  // allocations made by that set-up are not charged to the drawing.
                  const u64 calls = QMallocCalls();
                  for (i32 frame = 0; frame < 100; ++frame) {
                      // The low two bits of the frame number run through statuses 0, 1, 2 and 3 in
                      // turn, so each status is drawn 25 times in the 100 frames.
                      GameConfig.DisplayPanelStatus[0] = (u8)(frame & 3);
                      DrawCameraPanel(camera);
                      DrawRaceHud(camera);
                  }
                  EXPECT_EQ(QMallocCalls(), calls);
              }),
              0);
}

// Nothing at all in a demo run, and status 3 leaves only the blinking
// penalty glyph.
TEST_F(RaceHudTest, ADemoRunDrawsNothingAndStatusThreeOnlyThePenalty) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  CameraControl *camera = CameraControls[0];
                  const u16 car = camera->FollowedCar;
                  Dress(car);
                  // Clears the window, draws the HUD and counts the lit pixels of the whole
                  // window. Without the clear, pixels of the previous check would be counted again
                  // and a result of 0 could not be reached. DrawCameraPanel is not called, so its
                  // drawing is not part of the count.
                  auto lit = [&]() {
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      const RgbImage image = WindowRgb(RaceWindow);
                      i32 n = 0;
                      for (size_t k = 0; k < image.pixels.size(); k += 3)
                          n += image.pixels[k] || image.pixels[k + 1] || image.pixels[k + 2];
                      return n;
                  };
                  GameConfig.Flags |= GCF_DEMO_RUN;
                  EXPECT_EQ(lit(), 0);
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  GameConfig.DisplayPanelStatus[0] = 0;
                  // Shows that the same set-up does draw once the demo flag is gone; without this,
                  // the zeros around it could come from a HUD that never draws.
                  EXPECT_GT(lit(), 0);
                  GameConfig.DisplayPanelStatus[0] = 3;
                  // The auto brake flag is set and the start lights are taken away, so a count of
                  // 0 shows that status 3 hides the brake icon as well as the panels.
                  CarTable[car]->AutoBrakeFlag = 1;
                  NumStartLightFacets = 0;
                  EXPECT_EQ(lit(), 0);
                  CarTable[car]->PenaltyBits = PEN_STOP_GO;
                  // The clock becomes 117, and 117 + 11 = 128 has bit 7 set. The later value is
                  // 245, and 245 + 11 = 256 has only bit 8 set, so the glyph is in the hidden half
                  // of its blink.
                  RaceClock = 0x80 - 11;  // bit 7 of the clock + 11 set: shown
                  EXPECT_GT(lit(), 0);
                  RaceClock = 0x100 - 11;  // clear: hidden
                  EXPECT_EQ(lit(), 0);
              }),
              0);
}

// What each picture must show (looked at 4x).
TEST_F(RaceHudTest, TheHudOverAClearedView) {
    // One golden picture: the name gives the picture's stem, and setUp changes the common starting
    // state just before the drawing.
    struct Shot {
        const char *name;
        std::function<void(CameraControl *, u16)> setUp;
    };
    const std::vector<Shot> shots = {
        {"hud_status0", [](CameraControl *, u16) { GameConfig.DisplayPanelStatus[0] = 0; }},
        {"hud_status1", [](CameraControl *, u16) { GameConfig.DisplayPanelStatus[0] = 1; }},
        {"hud_status2", [](CameraControl *, u16) { GameConfig.DisplayPanelStatus[0] = 2; }},
        {"hud_status3", [](CameraControl *, u16) { GameConfig.DisplayPanelStatus[0] = 3; }},
        {"hud_message",
         [](CameraControl *, u16 car) {
             // The three parts are added to one message, so the picture shows them together as a
             // single text. StartMessage comes first because the parts are added to the message it
             // begins.
             StartMessage(car, MESSAGE_TICKS);
             AddMessagePart(car, -1, -1, "one ", HudFont);
             AddMessagePart(car, -1, -1, "two ", HudFont);
             AddMessagePart(car, -1, -1, "three", HudFont);
         }},
        {"hud_pit",
         [](CameraControl *, u16 car) {
             CarTable[car]->PenaltyBits = PEN_STOP_GO;
             CarTable[car]->PitStopTime = 1234;
             ShowPitStopMessage(car);
         }},
        {"hud_lights",
         [](CameraControl *, u16) {
             NumStartLightFacets = 5;
             // Steps the clock until three lights are shown. The loop stops before the next
             // increment, so RaceClock stays at the first value that matches. The limit of 100000
             // ends the search if no value does, and the picture comparison then decides the test.
             for (RaceClock = 0; StartLightsShown() != 3 && RaceClock < 100000; ++RaceClock) {}
         }},
        {"hud_arrows_leader",
         [](CameraControl *camera, u16 car) {
             // Puts many optional items into one picture: help with a lock of 300, well past the
             // 50 the arrows need, a second player for the leader mark, and both assist icons. Lap
             // 4 replaces the 2 that Dress has set.
             camera->HelpLevel = 1;
             CarTable[car]->ModelSteer = 300;
             RacePlayers = 2;
             CarTable[car]->Lap = 4;
             CarTable[car]->AutoBrakeFlag = CarTable[car]->SteeringAssistFlag = 1;
             camera->RacingLine = 1;
         }},
    };
    // The whole list is drawn at both sizes, each in a race of its own, so the smaller view is set
    // up inside the second race and the first is untouched by it.
    for (bool small : {false, true}) {
        ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                      GameConfig.Flags &= ~GCF_DEMO_RUN;
                      // The size is settled before the fonts are reloaded, and the layout is done
                      // last, so the messages and panel are placed with the window and fonts that
                      // will be drawn.
                      if (small) {
                          ResizeRaceView(320, 240);
                          GameConfig.WindowHeight = 240;
                      }
                      ReloadHudFonts();
                      CameraControl *camera = CameraControls[0];
                      LayoutMessagesAndPanel(camera);
                      const u16 car = camera->FollowedCar;
                      for (const Shot &s : shots) {
                          HelpSpeedMessage();
                          // The shots share one race, so everything an earlier shot may have
                          // changed is set again here. This has to come before setUp: done
                          // afterwards, it would wipe out the shot's own values, such as the
                          // steering lock of the arrows.
                          Dress(car);
                          camera->HelpLevel = 0;
                          camera->RacingLine = 0;
                          RacePlayers = 1;
                          NumStartLightFacets = 0;
                          GameConfig.DisplayPanelStatus[0] = 0;
                          RaceClock = 5000;
                          s.setUp(camera, car);
                          ClearWindow(RaceWindow);
                          DrawCameraPanel(camera);
                          DrawRaceHud(camera);
                          // The size is part of the name, so hud_pit is compared with hud_pit_640
                          // in the first round and hud_pit_320 in the second.
                          const std::string name = std::string(s.name) + (small ? "_320" : "_640");
                          EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(RaceWindow), name, Goldens())) << name;
                      }
                  }),
                  0);
    }
}

// Each frame is drawn over the last one. Where the scene leaves its view
// undrawn (the overhead view, whose picture reaches past the world's edge at
// the bottom, and from the pit side at the top too, as the replay's high
// cameras do), the last frame's HUD must not stay under this one's: a line
// drawn with one value and then another is the second value alone, drawn
// over a cleared window.
TEST_F(RaceHudTest, ALineRedrawnWithANewValueShowsTheNewValueAlone) {
    // One HUD item with two values; the second argument of set chooses which of them is put in
    // place.
    struct Line {
        const char *what;
        std::function<void(u16 car, bool second)> set;
    };
    const std::vector<Line> lines = {
        {"clock", [](u16 car, bool second) { CarTable[car]->LapClocks = second ? 2857 : 2212; }},
        {"speed", [](u16 car, bool second) { CarTable[car]->speed = second ? 2682 : 1430; }},
        {"message",
         [](u16 car, bool second) {
             ShowMessage(car, second ? "TIME LEFT 4:30.00 - 8 CARS OUT" : "RIDER 1 WINS THE RACE!");
             SetMessagePriority(car, 12);
         }},
    };
    GameView views[NUM_GAME_VIEWS];
    // GameViews is a global table and view 18 is overwritten below, so the whole table is copied
    // here and put back after the race for later tests.
    memcpy(views, GameViews, sizeof views);
    ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  CameraControl *camera = CameraControls[0];
                  const u16 car = camera->FollowedCar;
                  // View 18 becomes a copy of view 8 with the eye moved, which gives the second
                  // overhead picture, the one taken from the pit side.
                  GameViews[18] = GameViews[8];
                  GameViews[18].Eye[0] = 0;
                  GameViews[18].Eye[2] = -1000;
                  for (u16 view : {8, 18}) {
                      SetCameraView(camera, view);
                      camera->Snap = 1;
                      for (const Line &line : lines) {
                          // Dressing the car again gives the other items their fixed values and
                          // drops the message of an earlier round, so the two frames differ only
                          // in the line under test.
                          Dress(car);
                          line.set(car, false);
                          DrawRaceFrame();
                          line.set(car, true);
                          DrawRaceFrame();
                          // This picture has the second value drawn over the first, with no clear
                          // in between. The next one has the second value over a cleared window.
                          // Any pixel of the first value that survived would make them differ.
                          const RgbImage over = WindowRgb(RaceWindow);
                          ClearWindow(RaceWindow);
                          DrawRaceFrame();
                          const RgbImage alone = WindowRgb(RaceWindow);
                          // The buffers are compared inside EXPECT_TRUE so that a failure names
                          // the line and the view instead of printing pixel bytes.
                          EXPECT_TRUE(over.pixels == alone.pixels) << line.what << " in view " << view;
                      }
                  }
              }),
              0);
    memcpy(GameViews, views, sizeof views);
}

// Split screen: each half with its own panels, player 2's status its own,
// the icons side by side, one message line per half.
TEST_F(RaceHudTest, TheHudOfBothHalvesOfASplitScreen) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  // Split screen is switched on before the cameras are set up again, so both are
                  // initialised for a divided view.
                  SplitScreen = 1;
                  CameraControl *one = CameraControls[0], *two = CameraControls[1];
                  ASSERT_NE(two, nullptr);
                  // The remainder wraps the index: if the first camera follows the last car, the
                  // other one follows car 0. The two cars differ as long as the race has at least
                  // two.
                  const u16 other = (u16)((one->FollowedCar + 1) % NumCars);
                  InitCamera(one, 1, one->FollowedCar, 1, 1);
                  InitCamera(two, 2, other, 1, 0);
                  ReloadHudFonts();
                  LayoutMessagesAndPanel(one);
                  for (CameraControl *camera : {one, two}) {
                      Dress(camera->FollowedCar);
                      CarTable[camera->FollowedCar]->AutoBrakeFlag = 1;
                      CarTable[camera->FollowedCar]->SteeringAssistFlag = 1;
                  }
                  RaceClock = 5000;
                  NumStartLightFacets = 0;
                  GameConfig.DisplayPanelStatus[0] = 0;
                  // The halves get different statuses, 0 and 2, so a half drawn with the other
                  // player's setting would not match the picture.
                  GameConfig.DisplayPanelStatus[1] = 2;
                  // Only the second car gets a message, so its text belongs in one half alone.
                  ShowMessage(other, "player two");
                  ClearWindow(RaceWindow);
                  for (CameraControl *camera : {one, two}) DrawCameraPanel(camera);
                  for (CameraControl *camera : {one, two}) DrawRaceHud(camera);
                  EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(RaceWindow), "hud_split_640", Goldens()));
                  // The flag is a global and would otherwise still be on when the next race
                  // starts.
                  SplitScreen = 0;
              }),
              0);
}

// Looks for lit pixels in small areas where each item belongs: 40 columns at either edge around
// the middle height for the arrows, and the bottom left 40 by 40 pixels for the leader mark.
// Status 3 keeps the panels off, so what is lit there comes from the item under test.
TEST_F(RaceHudTest, ArrowsNeedHelpALockOverFiftyAndTheRightWayTheMarkTwoPlayersInARace) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  CameraControl *camera = CameraControls[0];
                  const u16 car = camera->FollowedCar;
                  CarControl *c = CarTable[car];
                  const i32 w = RaceViewWidth, h = RaceViewHeight;
                  struct Case {
                      u16 help, wrongWay;
                      i16 lock;
                      bool left, right;
                  };
                  // The limit is exclusive: a lock of 50 either way draws nothing, 51 lights the
                  // right edge and -51 the left. The last two cases show that a lock of 300 is not
                  // enough without help or when driving the wrong way.
                  for (Case k : {Case{1, 0, 51, false, true}, Case{1, 0, -51, true, false}, Case{1, 0, 50, false, false},
                                 Case{1, 0, -50, false, false}, Case{0, 0, 300, false, false},
                                 Case{1, 1, 300, false, false}}) {
                      Dress(car);
                      GameConfig.DisplayPanelStatus[0] = 3;
                      camera->HelpLevel = k.help;
                      c->WrongWay = k.wrongWay;
                      c->ModelSteer = k.lock;
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      // With a view 480 high this covers rows 210 to 269. Both edges are checked
                      // in each case, so an arrow on the wrong side fails too.
                      EXPECT_EQ(LitIn(0, h / 2 - 30, 40, h / 2 + 30) > 0, k.left) << k.lock << " " << k.help;
                      EXPECT_EQ(LitIn(w - 40, h / 2 - 30, w, h / 2 + 30) > 0, k.right) << k.lock << " " << k.help;
                  }
                  struct Mark {
                      u16 players;
                      i16 raceType;
                      bool message, shown;
                  };
                  // The first case has all the conditions for the mark; each of the others breaks
                  // exactly one: a single player, another start mode, or a message showing.
                  for (Mark k : {Mark{2, 2, false, true}, Mark{1, 2, false, false}, Mark{2, 1, false, false},
                                 Mark{2, 2, true, false}}) {
                      Dress(car);
                      GameConfig.DisplayPanelStatus[0] = 3;
                      camera->HelpLevel = 0;
                      RacePlayers = k.players;
                      GridStartMode = k.raceType;
                      // The text is two spaces, which light no pixels themselves, so an empty
                      // corner means that the running message suppressed the mark.
                      if (k.message) ShowMessage(car, "  ");
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      EXPECT_EQ(LitIn(0, h - 40, 40, h) > 0, k.shown) << k.players << " " << k.raceType;
                  }
                  RacePlayers = 1;
                  GridStartMode = 2;
              }),
              0);
}

// Between user cars the mark goes to the car with more laps than every other,
// or as many and at least as far; computer cars do not count.
TEST_F(RaceHudTest, TheLeaderMarkComparesLapsThenDistanceWithEveryOtherUserCar) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  CameraControl *camera = CameraControls[0];
                  const u16 car = camera->FollowedCar;
                  const i32 h = RaceViewHeight;
                  // The two cars after the followed one play the rivals, with the index wrapping
                  // at the end of the field.
                  const u16 others[2] = {(u16)((car + 1) % NumCars), (u16)((car + 2) % NumCars)};
                  struct Other {
                      u16 type;
                      i16 lap;
                      i32 distance;
                  };
                  struct Case {
                      const char *what;
                      std::vector<Other> others;
                      bool shown;
                  };
                  // The followed car is always on lap 2 at distance 50000. Distances 49999, 50000
                  // and 50001 test the tie, which goes to the followed car. The next two cases
                  // show that laps outrank distance: a rival on lap 1 at 90000 is behind, one on
                  // lap 3 at 10000 is ahead.
                  const Case cases[] = {
                      {"same lap, further", {{CAR_USER, 2, 49999}}, true},
                      {"same lap, as far", {{CAR_USER, 2, 50000}}, true},
                      {"same lap, behind", {{CAR_USER, 2, 50001}}, false},
                      {"a lap more, less far", {{CAR_USER, 1, 90000}}, true},
                      {"a lap less, further", {{CAR_USER, 3, 10000}}, false},
                      {"a computer car ahead", {{CAR_AUTO, 3, 90000}}, true},
                      {"ahead of one, behind another", {{CAR_USER, 2, 40000}, {CAR_USER, 2, 60000}}, false},
                      {"ahead of both", {{CAR_USER, 2, 40000}, {CAR_USER, 1, 60000}}, true},
                  };
                  u16 types[2];
                  // The car types are changed by the cases, so the originals are kept and put back
                  // before the race goes on.
                  for (u32 k = 0; k < 2; ++k) types[k] = CarTable[others[k]]->CarType;
                  for (const Case &k : cases) {
                      Dress(car);
                      CarTable[car]->Lap = 2;
                      CarTable[car]->RaceDistance = 50000;
                      // Both rivals start each case as computer cars, which do not count. A case
                      // that lists one rival is therefore not disturbed by the type the second was
                      // given earlier.
                      for (u32 n = 0; n < 2; ++n) CarTable[others[n]]->CarType = CAR_AUTO;
                      for (u32 n = 0; n < k.others.size(); ++n) {
                          CarControl *o = CarTable[others[n]];
                          o->CarType = k.others[n].type;
                          o->Lap = k.others[n].lap;
                          o->RaceDistance = k.others[n].distance;
                      }
                      GameConfig.DisplayPanelStatus[0] = 3;
                      camera->HelpLevel = 0;
                      RacePlayers = 2;
                      GridStartMode = 2;
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      EXPECT_EQ(LitIn(0, h - 40, 40, h) > 0, k.shown) << k.what;
                  }
                  for (u32 k = 0; k < 2; ++k) CarTable[others[k]]->CarType = types[k];
                  RacePlayers = 1;
              }),
              0);
}

// The hint line: under the view's top for a demo camera without a split,
// otherwise 32 lines (18 in a small window) above the view's bottom, and then
// only while no message shows.
TEST_F(RaceHudTest, TheHintLineInBothWindowSizes) {
    for (bool small : {false, true}) {
        ASSERT_EQ(Race(1, {4}, [&](i32, bool) {
                      GameConfig.Flags &= ~GCF_DEMO_RUN;
                      if (small) {
                          ResizeRaceView(320, 240);
                          GameConfig.WindowHeight = 240;
                      }
                      ReloadHudFonts();
                      CameraControl *camera = CameraControls[0];
                      LayoutMessagesAndPanel(camera);
                      const u16 car = camera->FollowedCar;
                      const i32 w = RaceViewWidth, h = RaceViewHeight;
                      Dress(car);
                      GameConfig.DisplayPanelStatus[0] = 3;
                      camera->HelpLevel = 1;
                      RaceStarted = 0;  // the hint before the start
                      CarLinks[car].camera = camera;
                      HelpSpeedMessage(car, false);
                      // The hint must exist before its place is checked; without a text the later
                      // row checks would fail for a reason that has nothing to do with the layout.
                      ASSERT_TRUE(CameraHelpText(camera));
                      ASSERT_STRNE(CarHintText(car), "");
                      const i32 above = small ? 18 : 32;
                      camera->HelpShown = 1;
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      const i32 row = FirstLitRow(w / 4, w * 3 / 4, 0, h);
                      // In the small window, 240 high, the first lit row must lie from 240 - 18 +
                      // 2 = 224 to 227. The four rows of slack allow for letters that do not fill
                      // the top of their glyphs.
                      EXPECT_GE(row, h - above + 2) << small;
                      EXPECT_LT(row, h - above + 2 + 4) << small;
                      // An empty message draws nothing but still holds the slot, so a blank window
                      // proves that the hint gave way to it.
                      ShowMessage(car, "");
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      EXPECT_EQ(FirstLitRow(w / 4, w * 3 / 4, 0, h), -1) << small;
                      MessageSlots[car].TimeLeft = 0;
                      // With the message ended and HelpShown at 0, the same hint is drawn at the
                      // top instead, its first lit row between 2 and 5.
                      camera->HelpShown = 0;
                      ClearWindow(RaceWindow);
                      DrawRaceHud(camera);
                      const i32 top = FirstLitRow(w / 4, w * 3 / 4, 0, h);
                      EXPECT_GE(top, 2) << small;
                      EXPECT_LT(top, 2 + 4) << small;
                  }),
                  0);
    }
}

// During a replay camera 1 shows the replay's status line while its time
// runs: centred, one line under the message line's height from the view's
// top; never camera 2, never the live race. Once the replay's clock reaches
// 128 its caption heads the text panel.
TEST_F(RaceHudTest, TheReplayStatusLineAndCaption) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  ReloadHudFonts();
                  CameraControl *camera = CameraControls[0];
                  LayoutMessagesAndPanel(camera);
                  const u16 car = camera->FollowedCar;
                  const i32 w = RaceViewWidth, h = RaceViewHeight;
                  Dress(car);
                  NumStartLightFacets = 0;
                  GameConfig.DisplayPanelStatus[0] = 3;
                  snprintf(ReplayCaption, sizeof ReplayCaption, "%s", "SAVED REPLAY ONE");
                  const i32 top = (i32)MessageLineHeight + 1;
                  struct Case {
                      u16 active;
                      i16 timer;
                      bool shown;
                  };
                  // The timer still counts at 1 and no longer at 0. The last case has time left
                  // but no replay running, so the line must stay away.
                  for (Case k : {Case{1, 125, true}, Case{1, 1, true}, Case{1, 0, false}, Case{0, 125, false}}) {
                      PlayBackActive = k.active;
                      ReplayCaptionTimer = k.timer;
                      ClearWindow(RaceWindow);
                      DrawCameraPanel(camera);
                      DrawRaceHud(camera);
                      const i32 row = FirstLitRow(0, w, 0, h);
                      // Status 3 and no start lights leave nothing else to draw, so the whole
                      // window has to be blank when the line is not shown.
                      if (!k.shown) {
                          EXPECT_EQ(row, -1) << k.active << " " << k.timer;
                          continue;
                      }
                      EXPECT_GE(row, top) << k.timer;
                      EXPECT_LT(row, top + StringHeight(ReplayCaption, HudFont)) << k.timer;
                      // Centred: as much lit left of the middle as right of it,
                      // within a glyph.
                      const RgbImage image = WindowRgb(RaceWindow);
                      // The two ends start outside the window, so the first lit column replaces
                      // both. Both assignments in the loop belong to the if, joined by the comma.
                      i32 left = w, right = -1;
                      for (i32 x = 0; x < w; ++x)
                          if (LitIn(image, x, 0, x + 1, h)) left = x < left ? x : left, right = x;
                      // For a window 640 wide and text lit from column 200 to 439, the middle is
                      // 319, one away from 320. The width of a W is allowed because glyphs have
                      // blank columns of their own.
                      EXPECT_LE(abs((left + right) / 2 - w / 2), StringWidth("W", HudFont)) << left << " " << right;
                  }
                  // The caption over the text panel: from clock 128 on.
                  PlayBackActive = 1;
                  // With the timer at 0 the status line is off, so pixels found near the top
                  // middle belong to the caption of the text panel.
                  ReplayCaptionTimer = 0;
                  GameConfig.DisplayPanelStatus[0] = 1;
                  const i32 m = HudMargin(), row = StringHeight("0:00.00", HudFonts.Panel);
                  // The two clocks lie on either side of the limit: at 127 the area must be blank,
                  // at 128 it must be lit.
                  for (u32 clock : {127u, 128u}) {
                      RaceClock = clock;
                      ClearWindow(RaceWindow);
                      DrawCameraPanel(camera);
                      DrawRaceHud(camera);
                      EXPECT_EQ(LitIn(w / 2 - 20, m, w / 2 + 20, m + row) > 0, clock >= 128) << clock;
                  }
                  // The replay state is global, so it is switched off and the caption emptied
                  // before the race continues.
                  PlayBackActive = 0;
                  ReplayCaption[0] = 0;
              }),
              0);
}

// In split screen the status line is camera 1's alone.
TEST_F(RaceHudTest, TheReplayStatusLineIsCameraOnesAlone) {
    ASSERT_EQ(Race(1, {4}, [](i32, bool) {
                  GameConfig.Flags &= ~GCF_DEMO_RUN;
                  SplitScreen = 1;
                  CameraControl *one = CameraControls[0], *two = CameraControls[1];
                  const u16 other = (u16)((one->FollowedCar + 1) % NumCars);
                  InitCamera(one, 1, one->FollowedCar, 1, 1);
                  InitCamera(two, 2, other, 1, 0);
                  ReloadHudFonts();
                  LayoutMessagesAndPanel(one);
                  for (CameraControl *camera : {one, two}) Dress(camera->FollowedCar);
                  NumStartLightFacets = 0;
                  GameConfig.DisplayPanelStatus[0] = GameConfig.DisplayPanelStatus[1] = 3;
                  snprintf(ReplayCaption, sizeof ReplayCaption, "%s", "SAVED REPLAY ONE");
                  PlayBackActive = 1;
                  ReplayCaptionTimer = 100;
                  const i32 w = RaceViewWidth, h = RaceViewHeight, half = h / 2;
                  ClearWindow(RaceWindow);
                  // Camera 2 is drawn first, over the cleared window, so any lit pixel would be
                  // its own. Camera 1 is then added without another clear, which is only sound
                  // because the window was just found blank.
                  DrawCameraPanel(two);
                  DrawRaceHud(two);
                  EXPECT_EQ(FirstLitRow(0, w, 0, h), -1);
                  DrawCameraPanel(one);
                  DrawRaceHud(one);
                  const i32 row = FirstLitRow(0, w, 0, h);
                  EXPECT_GE(row, (i32)MessageLineHeight + 1);
                  // The line must also stay within the upper half, which is camera 1's part of the
                  // split view.
                  EXPECT_LT(row, half);
                  PlayBackActive = 0;
                  SplitScreen = 0;
                  ReplayCaption[0] = 0;
                  ReplayCaptionTimer = 0;
              }),
              0);
}

}  // namespace
