// The HUD's readings, statuses, hints and pit-stop message, its fonts and
// layout, and the faring window's reports.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/faring_window.h"
#include "game/presentation/hud.h"
#include "game/presentation/hud_fonts.h"
#include "game/presentation/hud_text.h"
#include "game/presentation/last_lap_speeds.h"
#include "game/presentation/mirror.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/replay.h"
#include "game/presentation/track_files.h"
#include "game/race/car_model.h"
#include "game/race/model.h"
#include "game/track/track_list.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/track/hud_colours.h"
#include "game/track/text_lines.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/font_files.h"
#include "tools/smoke_scene.h"

namespace {

std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

class HudTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ChooseLanguage("ENGLISH");
        ReadGameText();
        ASSERT_EQ(Open2d("config2d.dat"), 0);
        memset(MessageSlots, 0, sizeof MessageSlots);
        memset(&camera, 0, sizeof camera);
        camera.ViewPortRect[2] = 640, camera.ViewPortRect[3] = 480;
        CameraControls[0] = &camera;
        RaceViewWidth = 640, RaceViewHeight = 480;
        GameConfig.WindowHeight = 480;
        GameConfig.ColourDepth = 0;
        MakeCars(4, 0x1);
        for (i16 car = 0; car < 4; ++car) CarTable[car]->RacePos = (i16)(car + 1);
        HelpSpeedMessage();
        Shown();
    }
    void TearDown() override {
        CloseAllHudFonts();
        CameraControls[0] = CameraControls[1] = nullptr;
        for (CarLinkSet &l : CarLinks) l.model = nullptr;
        Close2d();
        FreeGameText();
        memset(MessageSlots, 0, sizeof MessageSlots);
        RaceStarted = StartGo = 0;
        RaceTest::TearDown();
    }
    static std::string Parts(u16 slot) {
        std::string all;
        for (u16 p = 0; p < MessageSlots[slot].PartCount; ++p) all += MessageSlots[slot].Texts[p];
        return all;
    }
    CameraControl camera;
};

TEST_F(HudTest, SpeedsReadInTheLanguagesUnitsFromTheSpeedItself) {
    struct Case {
        i32 speed;
        bool km;
        const char *text;
    };
    // 2682 cm/s is 60 mph; in km/h it is 96 (not the 100 of mph x 100 / 60).
    for (Case k : {Case{2682, false, " 60 MPH"}, Case{-2682, false, " 60 MPH"}, Case{2682, true, " 96 KM/H"},
                   Case{-2682, true, " 96 KM/H"}, Case{0, true, "  0 KM/H"}, Case{5497, false, "122 MPH"}}) {
        LanguageInfo.Languages[0].UseKM[0] = k.km;
        char text[HUD_TEXT_BYTES];
        FormatSpeedText(text, sizeof text, k.speed);
        EXPECT_STREQ(text, k.text) << k.speed << (k.km ? " km" : " mph");
    }
}

TEST_F(HudTest, OrdinalsLapsClockAndDistance) {
    struct Ordinal {
        i32 n;
        const char *text;
    };
    for (Ordinal k : {Ordinal{1, "1ST"}, {2, "2ND"}, {3, "3RD"}, {4, "4TH"}, {11, "11TH"}, {12, "12TH"},
                      {13, "13TH"}, {21, "21ST"}, {22, "22ND"}, {111, "111TH"}}) {
        char text[24];
        FormatOrdinal(text, sizeof text, k.n);
        EXPECT_STREQ(text, k.text) << k.n;
    }
    char text[HUD_TEXT_BYTES];
    FormatLapsLine(text, sizeof text, 0, 5);
    EXPECT_STREQ(text, "LAP -/5");
    FormatLapsLine(text, sizeof text, 3, 5);
    EXPECT_STREQ(text, "LAP 3/5");
    FormatLapsLine(text, sizeof text, 6, 5);
    EXPECT_STREQ(text, GameText(337));
    FormatClock(text, 12345);
    EXPECT_STREQ(text, "2:03:45");
    FormatClock(text, 0x7FFFFFFF);
    EXPECT_STREQ(text, "0:00:00");
    FormatDistance(text, sizeof text, 4650, GameText(TEXT_KM));
    EXPECT_STREQ(text, "4.7K KM");
    FormatDistance(text, sizeof text, 2889, GameText(TEXT_MILES));
    EXPECT_STREQ(text, "2.9K MILES");
}

TEST_F(HudTest, ThePositionLineCountsTheFieldOrTheCarsPlace) {
    GridStartMode = 2;
    char text[HUD_TEXT_BYTES];
    CarTable[1]->RacePos = 2;
    FormatPositionLine(text, sizeof text, 1);
    EXPECT_EQ(std::string(text), "2ND OF " + std::to_string(GetRaceCarCount()));
    GridStartMode = 1;
    CarTable[1]->Lap = 2;  // one lap done
    FormatPositionLine(text, sizeof text, 1);
    EXPECT_STREQ(text, GameText(183));
}

TEST_F(HudTest, TheGearLetterIsOneIndexForBothKindsAndAQueryOutsideTheText) {
    ASSERT_STREQ(GameText(TEXT_RACE_NUMBERS), "RN123456");
    CarModel model{};
    CarLinks[0].model = &model;
    struct Case {
        u16 gear;
        char letter;
    };
    for (Case k : {Case{GEAR_REVERSE, 'R'}, Case{0, 'N'}, Case{1, '1'}, Case{6, '6'}, Case{7, '?'}, Case{0xFFFE, '?'},
                   Case{200, '?'}}) {
        model.gear = k.gear;
        EXPECT_EQ(GearLetter(0), k.letter) << k.gear;
    }
    CarControl *c = CarTable[1];  // a computer car
    c->HandBrakeFlag = 1;
    c->AIGear = 4;
    EXPECT_EQ(GearLetter(1), 'N');
    c->HandBrakeFlag = 0;
    EXPECT_EQ(GearLetter(1), '5');
    c->AIGear = 9;
    EXPECT_EQ(GearLetter(1), '?');
}

TEST_F(HudTest, EachPlayerCyclesItsOwnStatusAndAnUnknownByteCountsAsNone) {
    CameraControl second{};
    CameraControls[1] = &second;
    SplitScreen = 1;
    memset(GameConfig.DisplayPanelStatus, 0, sizeof GameConfig.DisplayPanelStatus);
    const u8 expected[] = {1, 2, 3, 0, 1};
    for (u8 e : expected) {
        CycleDisplayPanelStatus(&camera);
        EXPECT_EQ(GameConfig.DisplayPanelStatus[0], e);
    }
    EXPECT_EQ(GameConfig.DisplayPanelStatus[1], 0);
    CycleDisplayPanelStatus(&second);
    EXPECT_EQ(GameConfig.DisplayPanelStatus[1], 1);
    SplitScreen = 0;  // without a split the second camera is player 1's
    CycleDisplayPanelStatus(&second);
    EXPECT_EQ(GameConfig.DisplayPanelStatus[0], 2);
    // A byte above 3 shows both panels and cycles on from there.
    for (u8 stored : {4, 200, 255}) {
        GameConfig.DisplayPanelStatus[0] = stored;
        EXPECT_EQ(DisplayPanelStatus(&camera), 0) << (int)stored;
        EXPECT_TRUE(DisplayPanelIsOn(&camera));
        CycleDisplayPanelStatus(&camera);
        EXPECT_EQ(GameConfig.DisplayPanelStatus[0], 1) << (int)stored;
    }
    GameConfig.DisplayPanelStatus[0] = 3;
    EXPECT_FALSE(DisplayPanelIsOn(&camera));
}

TEST_F(HudTest, TheHintFollowsWrongWayOverSpeedWithLockOrNothing) {
    RaceStarted = 1;
    camera.FollowedCar = 0;
    CarLinks[0].camera = &camera;
    CarControl *c = CarTable[0];
    struct Case {
        u16 wrongWay;
        i16 speed, lock;
        u8 autoBrake;
        u16 hint;
    };
    // The target speed off any speed line is 0: the speed is all over it.
    for (Case k : {Case{1, 0, 0, 0, 2}, Case{1, 3000, 100, 0, 2}, Case{0, 500, 100, 0, 0}, Case{0, 1500, -100, 0, 1},
                   Case{0, 2500, 51, 0, 1}, Case{0, 2500, 50, 0, 0xFFFF}, Case{0, 2500, 100, 1, 0xFFFF},
                   Case{0, 0, 100, 0, 0xFFFF}}) {
        HelpSpeedMessage();
        c->WrongWay = k.wrongWay, c->speed = k.speed, c->ModelSteer = k.lock, c->AutoBrakeFlag = k.autoBrake;
        HelpSpeedMessage(0, false);  // the first step finds the countdown out
        EXPECT_EQ(CarHintIndex(0), k.hint) << k.wrongWay << " " << k.speed << " " << k.lock;
        for (i32 frame = 0; frame < 10; ++frame) HelpSpeedMessage(0, false);
        c->WrongWay = 0, c->speed = 0;  // held for ten frames, then chosen again
        EXPECT_EQ(CarHintIndex(0), k.hint);
        HelpSpeedMessage(0, false);
        EXPECT_EQ(CarHintIndex(0), 0xFFFF);
    }
    // Before the start and at the signal the hint is fixed.
    RaceStarted = 0;
    HelpSpeedMessage(0, false);
    EXPECT_EQ(CarHintIndex(0), 4);
    RaceStarted = StartGo = 1;
    HelpSpeedMessage(0, false);
    EXPECT_EQ(CarHintIndex(0), 5);
    EXPECT_TRUE(CameraHelpText(&camera));
}

TEST_F(HudTest, AZoneTextFillsTheHintLineAndTheCaptionIsCutAtForty) {
    RaceStarted = 0;  // hint 4 with its caption
    CarLinks[0].camera = &camera;
    camera.FollowedCar = 0;
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";
    ASSERT_EQ(forty.size(), 40u);
    GameConfig.Track = 0;
    ReadTrackList();
    for (const std::string &zone : {std::string("TURN"), forty.substr(0, 35), forty}) {
        WriteFile("z/OW/help/circuit/.hlp", "5 " + zone + "\n");
        ASSERT_EQ(ReadHelp(), 0);
        CarTable[0]->TrackSection = 9;
        HelpSpeedMessage(0, false);
        const std::string whole = zone + GameText(246);
        EXPECT_EQ(std::string(CarHintText(0)), whole.substr(0, 40)) << zone;
        EXPECT_TRUE(CameraHelpText(&camera));
    }
    // Nothing to say: the camera's line goes.
    RaceStarted = 1;
    HelpSpeedMessage();
    CarTable[0]->TrackSection = 200;
    for (i32 frame = 0; frame < 2; ++frame) HelpSpeedMessage(0, false);
    EXPECT_FALSE(CameraHelpText(&camera));
}

TEST_F(HudTest, ThePitStopMessageInItsFourFormsAndTheBadgeKeepsItsCode) {
    CarModel model{};
    model.RemFuel = 12 << 22;
    CarLinks[0].model = &model;
    CarControl *user = CarTable[0];
    user->RacePos = 3;
    user->PitStopTime = 1234;
    user->Lap = 4;
    GameConfig.Difficulty = 2;
    // A penalty being served: the badge of position 3 is code 117, not 'U'.
    user->PenaltyBits = PEN_STOP_GO;
    ShowPitStopMessage(0);
    EXPECT_EQ(MessageSlots[0].Priority, 7);
    ASSERT_EQ(MessageSlots[0].PartCount, 2);
    EXPECT_EQ((u8)MessageSlots[0].Texts[0][0], 117);
    EXPECT_EQ(MessageSlots[0].YRequests[0], -3);
    EXPECT_EQ(std::string(MessageSlots[0].Texts[1]), "STOP AND GO 0:12.34");
    // A player's stop: laps done, fuel, the laps the last fuel lasts, the clock.
    user->PenaltyBits = 0;
    MessageSlots[0].TimeLeft = 0;
    ShowPitStopMessage(0);
    EXPECT_EQ(Parts(0), "LAP 3 FUEL 12 (0 LAPS) 0:12.34");
    // Qualifying past five seconds: the session clock and the cars running.
    GridStartMode = 1;
    RaceVars.QualifyingClock = 6000;
    ShowPitStopMessage(0);
    ASSERT_EQ(MessageSlots[0].PartCount, 5);
    EXPECT_EQ(MessageSlots[0].Fonts[0], Font4x7);
    EXPECT_EQ(std::string(MessageSlots[0].Texts[1]), "1:00.00");
    EXPECT_EQ(std::string(MessageSlots[0].Texts[4]), "0:12.34");
    GridStartMode = 2;
    // A computer car's stop.
    CarTable[1]->Lap = 7;
    CarTable[1]->PitStopTime = 500;
    ShowPitStopMessage(1);
    EXPECT_EQ(Parts(1), "LAP 6 PIT STOP 0:05.00");
    // At difficulty 0 a player's stop shows an empty message.
    GameConfig.Difficulty = 0;
    ShowPitStopMessage(0);
    EXPECT_EQ(MessageSlots[0].PartCount, 0);
    EXPECT_EQ(MessageSlots[0].TimeLeft, MESSAGE_TICKS);
}

TEST_F(HudTest, TheSmallFontsServeUpTo240LinesAndTheLargeAbove) {
    struct Case {
        i16 lines;
        const char *hud, *panel, *grid;
    };
    for (Case k : {Case{240, "tsf3.fff", "bdiall.fff", "gridlow0.cff"},
                   Case{241, "msglarge.fff", "panlarge.fff", "gridhi0.cff"}}) {
        GameConfig.WindowHeight = k.lines;
        ReloadHudFonts();
        for (auto [handle, name] : {std::pair{HudFont, k.hud}, {HudFonts.Panel, k.panel}, {HudFonts.Grid, k.grid}}) {
            ASSERT_TRUE(FontIsOpen(handle)) << name;
            EXPECT_EQ(std::string(FontTable[handle].FileName), std::string("z\\fonts\\") + name) << k.lines;
        }
    }
    EXPECT_EQ(Shown().find("Error"), std::string::npos);
}

TEST_F(HudTest, HighColourLooksInThePalettesFolderFirstButNeverForTheSmallGrid) {
    WriteFile("z/fonts/OwnPal/gridlow0.cff", ReadFile("z/fonts/gridlow0.cff"));
    WriteFile("z/fonts/OwnPal/gridhi0.cff", ReadFile("z/fonts/gridhi0.cff"));
    struct Case {
        i16 depth, lines;
        const char *general, *grid;
    };
    for (Case k : {Case{1, 240, "z\\fonts\\OwnPal\\general.fff", "z\\fonts\\gridlow0.cff"},
                   Case{1, 480, "z\\fonts\\OwnPal\\general.fff", "z\\fonts\\OwnPal\\gridhi0.cff"},
                   Case{0, 480, "z\\fonts\\general.fff", "z\\fonts\\gridhi0.cff"}}) {
        GameConfig.ColourDepth = k.depth;
        GameConfig.WindowHeight = k.lines;
        ReloadHudFonts();
        EXPECT_STREQ(FontTable[HudFonts.General].FileName, k.general);
        EXPECT_STREQ(FontTable[HudFonts.Grid].FileName, k.grid);
    }
    // The palette's copy is the 16-bit one.
    EXPECT_NE(FontTable[HudFonts.General].Data, nullptr);
}

TEST_F(HudTest, AMissingFontIsReportedAndStaysUnset) {
    FileDelete("z/fonts/general.fff");
    ReloadHudFonts();
    EXPECT_EQ(HudFonts.General, 0xFFFF);
    EXPECT_NE(Shown().find("general.fff"), std::string::npos);
    EXPECT_TRUE(FontIsOpen(HudFont));
}

TEST_F(HudTest, TheMarginAndTheMessageLineFollowTheViewWidth) {
    struct Case {
        i16 width, height, margin;
    };
    for (Case k : {Case{640, 480, 8}, Case{320, 240, 4}, Case{800, 600, 10}}) {
        RaceViewWidth = k.width, RaceViewHeight = k.height;
        GameConfig.WindowHeight = k.height;
        ReloadHudFonts();
        LayoutMessagesAndPanel(&camera);
        EXPECT_EQ(HudMargin(), k.margin);
        EXPECT_EQ(MessageLineHeight, StringHeight("ABCD-+0.12:34", HudFont) + 2 * k.margin);
        EXPECT_EQ(HudMessageArea().y, k.height - MessageLineHeight);
        EXPECT_EQ(HudMessageArea().width, k.width);
    }
}

TEST_F(HudTest, ALapLeavesItsTimeOnShowForFiveSeconds) {
    SetLapTimeDisplay(2, 6543);
    EXPECT_EQ(ShownLapValue(2), 6543);
    EXPECT_EQ(CarTable[2]->TimeHoldCount, 500);
    SetLapTimeDisplay(30, 1);  // no such car
    EXPECT_EQ(ShownLapValue(30), 0);
}

TEST_F(HudTest, TheFaringWindowReportsWhatItCannotOpen) {
    // Without the car's textures, or without a window for the mileometer.
    EXPECT_FATAL(OpenFaringWindow(), 7, "Jred texture handle error\n");
    OpenCarWorld();
    RaceWindow = OpenWindow(320, 240, 8, 0, 0);
    ASSERT_NE(RaceWindow, 0xFFFF);
    EXPECT_FATAL(
        {
            while (OpenSpritePort(0, 0, 8, 8, RaceWindow) != 0xFFFF) {}
            OpenFaringWindow();
        },
        7, "Could not open sprite port for mileometer\n");
    GameConfig.ColourDepth = 1;
    OpenFaringWindow();
    EXPECT_NE(Shown().find("Could not open Faring window\n"), std::string::npos);
    EXPECT_EQ(Faring.window, 0xFFFF);
    EXPECT_GE(Faring.body, 0);
    EXPECT_GE(Faring.panel, 0);
    EXPECT_EQ(DrawFaring(0), -1);
    EXPECT_NE(Faring.mileometer, 0xFFFF);
    EXPECT_EQ(DrawMileometer(1234, 60, 3), 0);
    CloseFaringWindow();
    EXPECT_EQ(Faring.body, -1);
    EXPECT_EQ(Faring.mileometer, 0xFFFF);
    EXPECT_EQ(DrawMileometer(1234, 0, 3), -1);
    // Every race load says so again.
    OpenFaringWindow();
    EXPECT_NE(Shown().find("Could not open Faring window\n"), std::string::npos);
    CloseFaringWindow();
}

}  // namespace

namespace {

// A car behind on the same heading: placed from d = 0 to 6400 only.
TEST_F(HudTest, TheSpriteMirrorPlacesCarsBehindWithinRange) {
    CarControl *car = CarTable[0], *other = CarTable[1];
    car->xp = car->zp = 0;
    car->angleY = other->angleY = 0;
    struct Case {
        i32 d;
        bool placed;
        i32 x, y;
    };
    // Heading 0 points along +z, so a car at z = -d is d behind; its right
    // (+x) shows right of the mirror's centre at 24.
    for (Case k : {Case{-1, false, 0, 0}, Case{0, true, 24, 12}, Case{6400, true, 24, 0}, Case{6401, false, 0, 0}}) {
        other->xp = 0, other->zp = -k.d;
        MirrorPlacement p{};
        EXPECT_EQ(PlaceInMirror(car, other, 0, 0, false, &p), k.placed) << k.d;
        if (!k.placed) continue;
        EXPECT_EQ(p.frame, 0) << k.d;
        EXPECT_EQ(p.x, k.x) << k.d;
        EXPECT_EQ(p.y, k.y) << k.d;
    }
    // Beside and turned: off centre by its lateral offset, its frame by heading.
    other->xp = 3000, other->zp = -1000, other->angleY = 1024;
    MirrorPlacement p{};
    ASSERT_TRUE(PlaceInMirror(car, other, 0, 0, false, &p));
    EXPECT_EQ(p.frame, 8);
    EXPECT_EQ(p.x, 24 + (3000 * ((6400 - 1000) * 256 / 6400) / 256) * 48 / 600);
    EXPECT_EQ(p.y, (6400 - 1000) * 12 / 6400);
    MirrorPlacement large{};
    ASSERT_TRUE(PlaceInMirror(car, other, 0, 0, true, &large));
    EXPECT_GT(large.x, p.x);
    // A shown sprite mirror with no port says so.
    MirrorMode = 0;
    PlaceMirrorSprites(0, true);
    EXPECT_NE(Shown().find("No mirror sprite port\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(HudTest, TheAssistKeysMessagesJoinCaptionAndState) {
    camera.FollowedCar = 0;
    struct Case {
        void (*show)(const CameraControl *);
        std::function<void(bool)> set;
        const char *on, *off;
    };
    CarControl *c = CarTable[0];
    const Case cases[] = {
        {ShowUseHelpMessage, [&](bool on) { camera.HelpLevel = on; }, "HELP ON", "HELP OFF"},
        {ShowAutoBrakeMessage, [&](bool on) { c->AutoBrakeFlag = on; }, "AUTO BRAKE ON", "AUTO BRAKE OFF"},
        {ShowSteeringAssistMessage, [&](bool on) { c->SteeringAssistFlag = on; }, "STEERING ASSIST ON",
         "STEERING ASSIST OFF"},
    };
    for (const Case &k : cases) {
        for (bool on : {true, false}) {
            MessageSlots[0].Priority = 50;  // shown whatever the slot holds
            k.set(on);
            k.show(&camera);
            EXPECT_EQ(Parts(0), on ? k.on : k.off);
            EXPECT_EQ(MessageSlots[0].TimeLeft, MESSAGE_TICKS);
        }
    }
}

}  // namespace

namespace {

// Every change of screen mode reloads the fonts: the old ones are given back.
TEST_F(HudTest, ReloadingTheFontsAgainAndAgainKeepsTheTableFree) {
    for (i32 k = 0; k < 3 * MAXFONTS; ++k) {
        GameConfig.WindowHeight = k & 1 ? 240 : 480;
        ReloadHudFonts();
        ASSERT_TRUE(FontIsOpen(HudFont)) << k;
    }
    // The panel title starts closed, and the race port is switched on.
    InitPBPanel(0xFFFF);
    EXPECT_TRUE(PanelTitleClosed());
}

}  // namespace

namespace {

// The title bar opens and closes on its key only during a replay, at most
// once in five frames; it slides a little faster each frame in small windows
// and jumps at once in large ones, and the message line waits for it.
TEST_F(HudTest, TheReplayTitleBarTogglesOnItsKeyAndSlides) {
    auto press = [](bool down) {
        if (down) HeadlessPressKey(SC_PANEL_TITLE);
        else HeadlessReleaseKey(SC_PANEL_TITLE);
        UpdateKeyTable();
    };
    auto frame = [&](bool key) {
        press(key);
        StepPanelTitle();
        press(false);
    };
    GameConfig.WindowHeight = 240;
    ReloadHudFonts();
    const i16 full = (i16)StringHeight("!\"", HudFonts.Title);
    ASSERT_GT(full, 6);
    ResetPanelTitle();
    PlayBackActive = 0;
    frame(true);
    EXPECT_FALSE(PanelTitleOpen());  // the live race has no title bar
    PlayBackActive = 1;
    frame(true);
    EXPECT_TRUE(PanelTitleOpen());
    EXPECT_EQ(PanelTitleHeight(), 1);
    // Speed 2, 3, then 4 a frame; a press within five frames is not taken.
    std::vector<i16> heights;
    for (i32 k = 0; k < 4; ++k) {
        frame(k == 2);
        heights.push_back(PanelTitleHeight());
    }
    EXPECT_EQ(heights, (std::vector<i16>{3, 6, full < 10 ? full : (i16)10, full < 14 ? full : (i16)14}));
    EXPECT_TRUE(PanelTitleOpen());
    for (i32 k = 0; k < 20; ++k) frame(false);
    EXPECT_EQ(PanelTitleHeight(), full);
    EXPECT_FALSE(PanelTitleClosed());
    // Closing slides back to 0 from speed 1; the message waits till then.
    frame(true);
    EXPECT_FALSE(PanelTitleOpen());
    EXPECT_EQ(PanelTitleHeight(), full - 1);
    EXPECT_FALSE(PanelTitleClosed());
    for (i32 k = 0; k < 20; ++k) frame(false);
    EXPECT_EQ(PanelTitleHeight(), 0);
    EXPECT_TRUE(PanelTitleClosed());
    // A large window outside split screen: at once.
    GameConfig.WindowHeight = 480;
    ReloadHudFonts();
    for (i32 k = 0; k < 5; ++k) frame(false);
    frame(true);
    EXPECT_EQ(PanelTitleHeight(), (i16)StringHeight("!\"", HudFonts.Title));
    SplitScreen = 1;
    for (i32 k = 0; k < 5; ++k) frame(false);
    frame(true);
    EXPECT_EQ(PanelTitleHeight(), (i16)StringHeight("!\"", HudFonts.Title) - 1);
    // The replay ends with the bar open: it closes by itself.
    for (i32 k = 0; k < 5; ++k) frame(false);
    frame(true);
    ASSERT_TRUE(PanelTitleOpen());
    PlayBackActive = 0;
    frame(false);
    EXPECT_FALSE(PanelTitleOpen());
    for (i32 k = 0; k < 20; ++k) frame(false);
    EXPECT_TRUE(PanelTitleClosed());
    SplitScreen = 0;
    ResetPanelTitle();
}

// The title row shows only while the bar is open: the two marks in the
// title font and the four-digit number in the small font, at the layout's
// places.
TEST_F(HudTest, TheReplayTitleRowDrawsOnlyWhileTheBarIsOpen) {
    const u16 window = OpenWindow(320, 240, 8, 0, 0);
    ASSERT_NE(window, 0xFFFF);
    const u16 port = OpenSpritePort(0, 0, 320, 240, window);
    ASSERT_NE(port, 0xFFFF);
    Font4x7 = OpenFont(FONT_4X7, 0xFFFF, 0);
    ASSERT_NE(Font4x7, 0xFFFF);
    auto lit = [&](i32 x0, i32 x1) {
        const RgbImage image = WindowRgb(window);
        i32 n = 0;
        for (i32 y = 0; y < 40; ++y)
            for (i32 x = x0; x < x1; ++x) {
                const size_t at = ((size_t)y * image.width + x) * 3;
                n += image.pixels[at] || image.pixels[at + 1] || image.pixels[at + 2];
            }
        return n;
    };
    auto draw = [&](i32 number) {
        ClearWindow(window);
        SetCurrentSpritePort(port);
        SetTextTransparent();
        DrawReplayTitleRow(number);
    };
    GameConfig.WindowHeight = 240;
    ReloadHudFonts();
    ResetPanelTitle();
    draw(42);
    EXPECT_EQ(lit(0, 320), 0);
    PlayBackActive = 1;
    HeadlessPressKey(SC_PANEL_TITLE);
    UpdateKeyTable();
    StepPanelTitle();
    HeadlessReleaseKey(SC_PANEL_TITLE);
    UpdateKeyTable();
    ASSERT_TRUE(PanelTitleOpen());
    draw(42);
    EXPECT_GT(lit(0, 36), 0);  // the marks
    const i32 number = lit(36, 100);
    EXPECT_GT(number, 0);
    // "0042" and "0043" differ only in the last digit's pixels.
    draw(43);
    EXPECT_GT(lit(36, 100), 0);
    EXPECT_GT(lit(0, 36), 0);
    PlayBackActive = 0;
    ResetPanelTitle();
    CloseFont(Font4x7);
    Font4x7 = 0xFFFF;
    CloseSpritePort(port);
    CloseWindow(window);
}

}  // namespace

namespace {

// The developers' speed recording: a section keeps the car's speed above a
// crawl and says so when it changed; coming from the last section to section 0
// writes the lap's speeds to a new speed file.
TEST_F(HudTest, LastLapSpeedsAreKeptShownAndSavedAtTheLine) {
    strcpy(TrackList[0].DirName, "ring\\");
    strcpy(TrackList[0].FileName, "ring");
    TrackList[0].Flags = TRACK_ENTRY_USED;
    GameConfig.Track = 0;
    ASSERT_EQ(system("mkdir -p ring"), 0);
    UseStraight(4);
    for (u32 i = 0; i < 4; ++i) TrackSections[i].TargetSpeed = 1609;  // 36 mph
    CarControl *c = CarTable[0];
    struct Step {
        i16 section, speed;
        const char *message;  // "" none
        i16 kept;             // the section's word after the step
    };
    const Step steps[] = {
        {1, 446, "", 1609},                      // a crawl keeps nothing
        {1, 2682, "SECT   1.  60 MPH", 2682},
        {1, 2682, "", 2682},                     // unchanged: nothing new
        {1, 3000, "SECT   1.  67 MPH", 3000},
        {2, -3000, "", 1609},                    // backwards is not kept
        {3, 2300, "SECT   3.  51 MPH", 2300},
    };
    for (const Step &k : steps) {
        MessageSlots[0].TimeLeft = 0;
        MessageSlots[0].PartCount = 0;
        c->TrackSection = k.section, c->speed = k.speed;
        ShowLastLapSpeeds(0);
        EXPECT_EQ(Parts(0), k.message) << k.section << " " << k.speed;
        EXPECT_EQ(TrackSections[k.section].TargetSpeed, k.kept) << k.section << " " << k.speed;
    }
    EXPECT_FALSE(Exists("ring/cars.spd"));
    // Over the line: the lap's speeds saved with its time.
    c->LastLapClocks = 6512;
    c->TrackSection = 0, c->speed = 2682;
    MessageSlots[0].PartCount = 0;
    ShowLastLapSpeeds(0);
    EXPECT_EQ(Parts(0), "SAVED SPEED DATA OF LAST LAP");
    EXPECT_EQ(ReadFile("ring/cars.spd"), "; Lap Time 1:05.12\n"
                                         "036 ;@@@@\n"
                                         "067 ;@@@@@@@@\n"
                                         "036 ;@@@@\n"
                                         "051 ;@@@@@@\n");
    EXPECT_EQ(TrackSections[0].TargetSpeed, 2682);  // the new lap starts
    // Section 0 reached from section 1 (backwards) or again saves nothing.
    c->TrackSection = 1;
    ShowLastLapSpeeds(0);
    c->TrackSection = 0;
    ShowLastLapSpeeds(0);
    ShowLastLapSpeeds(0);
    EXPECT_FALSE(Exists("ring/cars0.spd"));
    ShowLastLapSpeeds(99);  // no such car
}

// The needles: in proportion to the word over three quarters of a turn, from
// down-left through straight up at half to down-right, held at the ends;
// twice as long and elsewhere in large windows.
TEST_F(HudTest, TheFaringNeedlesTurnWithTheirWords) {
    struct Case {
        u16 kind;
        i32 word;
        bool large;
        FaringNeedle needle;
    };
    // sin 45 degrees x 16 = 11.3: the diagonal of a 16-pixel needle; a
    // quarter of the sweep (50 mph) is 67.5 degrees left of up.
    const Case cases[] = {
        {FARING_DIAL_SPEED, 0, false, {40, 30, 40 - 11, 30 + 11}},
        {FARING_DIAL_SPEED, -20, false, {40, 30, 40 - 11, 30 + 11}},
        {FARING_DIAL_SPEED, 50, false, {40, 30, 40 - 14, 30 - 6}},
        {FARING_DIAL_SPEED, 100, false, {40, 30, 40, 30 - 16}},
        {FARING_DIAL_SPEED, 200, false, {40, 30, 40 + 11, 30 + 11}},
        {FARING_DIAL_SPEED, 900, false, {40, 30, 40 + 11, 30 + 11}},
        {FARING_DIAL_REVS, 8192, false, {100, 30, 100, 30 - 16}},
        {FARING_DIAL_REVS, 16384, true, {200, 60, 200 + 22, 60 + 22}},
        {FARING_DIAL_SPEED, 100, true, {80, 60, 80, 60 - 32}},
    };
    for (const Case &k : cases) {
        const FaringNeedle n = FaringNeedleEnd(k.kind, k.word, k.large);
        EXPECT_EQ((std::vector<i32>{n.x0, n.y0, n.x1, n.y1}),
                  (std::vector<i32>{k.needle.x0, k.needle.y0, k.needle.x1, k.needle.y1}))
            << k.kind << " " << k.word << " " << k.large;
    }
    // The words: the speed in mph either way, a human car's engine revs.
    i32 speed = 0, revs = 0;
    CarTable[1]->speed = -2682, CarTable[1]->AIRpm = 9000;
    FaringDialWords(1, &speed, &revs);
    EXPECT_EQ(speed, 60);
    EXPECT_EQ(revs, 9000);
    FaringDialWords(40, &speed, &revs);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(revs, 0);
}

// The faring's port at 4x: glyph 156, the speed needle straight up at 100 mph
// and the revs needle at full, each five lines thick.
TEST_F(HudTest, TheFaringDrawsItsGlyphAndTwoNeedles) {
    const u16 window = OpenWindow(160, 64, 8, 0, 0);
    ASSERT_NE(window, 0xFFFF);
    const u16 port = OpenSpritePort(0, 0, 160, 64, window);
    ASSERT_NE(port, 0xFFFF);
    GameConfig.WindowHeight = 240;
    ReloadHudFonts();
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    SetHudColours();
    ASSERT_NE(HudColours.Red, HudColours.Black) << (int)HudColours.Red;
    CarTable[1]->CarType = CAR_AUTO;
    CarTable[1]->speed = 4470;  // 100 mph
    CarTable[1]->AIRpm = 16384;
    Faring.window = window;  // the faring window never opens here: its stand-in
    Faring.port = port;
    ClearWindow(window);
    SetTextTransparent();
    EXPECT_EQ(DrawFaring(1), 0);
    Faring.window = Faring.port = 0xFFFF;
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "faring_dials", Goldens()));
    CloseSpritePort(port);
    CloseWindow(window);
}

}  // namespace
