// The race's messages: slots taken by priority, parts refused when too many or
// too long, the layout of the line and its rows, and what each posting
// routine shows at which priority.
#include <gtest/gtest.h>
#include <cctype>
#include <vector>
#include <cstring>
#include <string>
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/messages.h"
#include "game/presentation/lap_time_text.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/split_times.h"
#include "game/presentation/track_files.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/time_format.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/font_files.h"

namespace {

// Gives each test a known start: zeroed slots, an open 2D layer, one font that is also the HUD
// font, a 21-pixel message line, one camera and four cars. The tests then post through the
// routines and read MessageSlots directly. All of this except the font handle and the camera is
// global state, so what is set up here has to be undone in TearDown or by the test that changes
// more.
class MessagesTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        memset(MessageSlots, 0, sizeof MessageSlots);
        ASSERT_EQ(Open2d("config2d.dat"), 0);
        font = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
        // A fatal failure in SetUp makes the test body be skipped, so no test measures or places
        // text with a font that did not open.
        ASSERT_NE(font, NO_HANDLE);
        HudFont = font;
        MessageLineHeight = 21;
        memset(&camera, 0, sizeof camera);
        camera.ViewPortRect[0] = 10, camera.ViewPortRect[1] = 20;
        camera.ViewPortRect[2] = 300, camera.ViewPortRect[3] = 200;
        CameraControls[0] = &camera;
        MakeCars(4, 0);
        Shown();
    }
    void TearDown() override {
        FreeGameText();
        // The camera is a member of the fixture and goes away with it, so the global pointer to it
        // must be cleared before then.
        CameraControls[0] = nullptr;
        Close2d();
        HudFont = 0xFFFF;
        memset(MessageSlots, 0, sizeof MessageSlots);
        RaceTest::TearDown();
    }
    // The texts of a slot's parts joined.
    static std::string Parts(u16 slot) {
        // The parts are joined with nothing between them, so an expected text must hold the very
        // spaces the posting routine puts into its parts. Positions and rows are lost here and are
        // checked separately.
        std::string all;
        for (u16 p = 0; p < MessageSlots[slot].PartCount; ++p) all += MessageSlots[slot].Texts[p];
        return all;
    }
    u16 font = NO_HANDLE;
    CameraControl camera;
};

TEST_F(MessagesTest, AHigherPriorityShowingKeepsTheSlotUntilItsTimeRunsOut) {
    ShowRetiredMessage(1);
    EXPECT_EQ(MessageSlots[1].Priority, 16);
    ShowPenaltyMessage(1);  // 15 while 16 shows
    EXPECT_EQ(MessageSlots[1].Priority, 16);
    ShowPitCallMessage(1);
    EXPECT_EQ(MessageSlots[1].Priority, 19);
    EXPECT_EQ(Parts(1), GameText(261));
    // The time is set to zero by hand. The slot still holds priority 19, yet the next message of
    // priority 3 gets in, which shows that a priority counts only while time is left.
    MessageSlots[1].TimeLeft = 0;  // the 500 ticks have passed
    ShowCarNameMessage(1);
    EXPECT_EQ(MessageSlots[1].Priority, 3);
    EXPECT_EQ(MessageSlots[1].TimeLeft, 500);
    // Equal priority replaces; a plain message ignores priority altogether.
    EXPECT_EQ(ClaimMessage(1, 3), 0);
    // ClaimMessage answers 0 when the slot is granted and 1 when it is refused. With 3 showing,
    // another 3 is granted and a 2 is not.
    EXPECT_EQ(ClaimMessage(1, 2), 1);
    // Set by hand so that two things can be seen: the plain message replaces the text but leaves
    // the 30 in place, and that 30 then refuses the message of priority 29.
    MessageSlots[1].Priority = 30;
    ShowMessage(1, "plain");
    EXPECT_EQ(Parts(1), "PLAIN");
    EXPECT_EQ(MessageSlots[1].Priority, 30);
    ShowPriorityMessage(1, "lower", 29);
    EXPECT_EQ(Parts(1), "PLAIN");
}

TEST_F(MessagesTest, PartsAreRefusedWhenTooLongOrTooManyAndTheMessageIsKept) {
    StartMessage(0, 500);
    // The longest text accepted has 63 characters; the 64 of the next one are refused.
    const std::string longest(63, 'a');
    EXPECT_EQ(AddMessagePart(0, 0, 0, longest.c_str(), font), 1);
    EXPECT_EQ(MessageSlots[0].Texts[0], std::string(63, 'A'));
    const std::string over(64, 'b');
    EXPECT_EQ(AddMessagePart(0, 0, 0, over.c_str(), font), 0);
    // The report quotes the refused text in its own small letters, although accepted parts are
    // stored in capitals.
    EXPECT_NE(Shown().find("Message too long \"" + over + "\" AddMessagePart\n"), std::string::npos);
    EXPECT_EQ(MessageSlots[0].PartCount, 1);
    // Fifteen more parts join the first to fill all sixteen. Each carries its own index as text,
    // so the last check can tell that part 15 was not overwritten by the refused seventeenth.
    for (int p = 1; p < 16; ++p) EXPECT_EQ(AddMessagePart(0, 0, 0, std::to_string(p).c_str(), font), 1);
    EXPECT_EQ(AddMessagePart(0, 0, 0, "x", font), 0);
    EXPECT_NE(Shown().find("Too many parts for message AddMessagePart()\n"), std::string::npos);
    EXPECT_EQ(MessageSlots[0].PartCount, 16);
    EXPECT_STREQ(MessageSlots[0].Texts[15], "15");
}

// An x of -1 asks for centring. Each centred part added to a row moves the ones already there,
// because the group is centred as a whole, while a part with a fixed x on another row neither
// moves nor takes up width.
TEST_F(MessagesTest, CentredPartsOfARowLieSideBySideCentredInTheLine) {
    StartMessage(2, 500);
    EXPECT_EQ(MessageSlots[2].X, 10);
    EXPECT_EQ(MessageSlots[2].Width, 300);
    EXPECT_EQ(MessageSlots[2].Height, 21);
    EXPECT_EQ(MessageSlots[2].Y, 20 + 200 - 21);  // the bottom of camera 1's view
    AddMessagePart(2, -1, -1, "ab", font);
    AddMessagePart(2, 7, -3, "top", font);  // another row: not counted
    AddMessagePart(2, -1, -1, "cde", font);
    AddMessagePart(2, -1, -1, "f", font);
    // Measured in capitals, since that is how the parts are stored and drawn; the widths of the
    // small letters could differ.
    const i32 w1 = StringWidth("AB", font), w2 = StringWidth("CDE", font), w3 = StringWidth("F", font);
    // With a width of zero the parts would share one position and the checks below would prove
    // nothing about their order.
    ASSERT_GT(w1, 0);
    const MessageSlot &m = MessageSlots[2];
    // Half of what the parts leave free. If they were 20, 30 and 10 wide, 240 would remain, so
    // they would start at 120, 140 and 170.
    const i32 left = (300 - (w1 + w2 + w3)) / 2;
    EXPECT_EQ(m.XPositions[0], left);
    EXPECT_EQ(m.XPositions[2], left + w1);
    EXPECT_EQ(m.XPositions[3], left + w1 + w2);
    EXPECT_EQ(m.XPositions[1], 7);
}

TEST_F(MessagesTest, RowsSitInTheMiddleAtTheBottomOrAtTheTopUnlessTheScreenIsSplit) {
    const i32 h = StringHeight("X", font);
    struct Case {
        i16 y;
        u16 split;
        i32 top;
    };
    // Negative rows are requests: -1 for the middle, -2 for one pixel above the bottom edge and -3
    // for one pixel below the top. For a font 7 high in the 21-pixel line they give 7, 13 and 1.
    // With a split screen the three all fall back to the middle. A row of zero or more is taken as
    // the position itself.
    for (Case k : {Case{-1, 0, (21 - h) / 2}, Case{-2, 0, 21 - h - 1}, Case{-3, 0, 1},
                   Case{-1, 1, (21 - h) / 2}, Case{-2, 1, (21 - h) / 2}, Case{-3, 1, (21 - h) / 2},
                   Case{4, 0, 4}}) {
        SplitScreen = k.split;
        // Starting anew empties the slot's parts, so each case is again part 0.
        StartMessage(0, 500);
        AddMessagePart(0, 0, k.y, "X", font);
        EXPECT_EQ(MessageSlots[0].YPositions[0], k.top) << k.y << " split " << k.split;
    }
    // A font taller than the line puts the part above it.
    MessageLineHeight = 2;
    SplitScreen = 0;
    StartMessage(0, 500);
    AddMessagePart(0, 0, -1, "X", font);
    // The middle is (2 - h) / 2, which C++ rounds toward zero, so it is negative only for a font
    // at least 4 high; a height of 10 gives -4.
    EXPECT_LT(MessageSlots[0].YPositions[0], 0);
}

// Texts are turned into capitals on their way into the slot. That must happen in the slot's copy,
// because callers pass string literals, and writing to one is undefined behaviour.
TEST_F(MessagesTest, TheCallersTextIsLeftAsGiven) {
    static const char literal[] = "demo ending";  // read-only storage
    ShowMessage(0, literal);
    EXPECT_STREQ(MessageSlots[0].Text, "DEMO ENDING");
    char own[] = "mixed Case";
    StartMessage(0, 500);
    AddMessagePart(0, 0, 0, own, font);
    EXPECT_STREQ(own, "mixed Case");
    // One character too long, so it takes the refusal path, where the text must reach the report
    // unchanged as well.
    const std::string over(64, 'q');
    AddMessagePart(0, 0, 0, over.c_str(), font);
    EXPECT_NE(Shown().find(over), std::string::npos);  // reported as given
}

TEST_F(MessagesTest, ACarNumberOutsideTheSlotsPostsNothing) {
    // 24 is the first number past the slots, 25 the next, and 0xFFFF the largest a u16 can hold.
    for (u16 car : {24, 25, 0xFFFF}) {
        ShowMessage(car, "x");
        ShowPriorityMessage(car, "x", 50);
        StartMessage(car, 500);
        EXPECT_EQ(AddMessagePart(car, 0, 0, "x", font), 0);
        // Refused even at a priority of 50, so a routine that asks first posts nothing for such a
        // car.
        EXPECT_EQ(ClaimMessage(car, 50), 1);
        EXPECT_FALSE(MessageIsShowing(car));
    }
    // Looks at the whole table, so a message that strayed into another car's slot would be noticed
    // too.
    for (const MessageSlot &m : MessageSlots) EXPECT_EQ(m.TimeLeft, 0);
}

TEST_F(MessagesTest, WithoutACameraTheLineIsEmptyAndNothingIsDrawn) {
    CameraControls[0] = nullptr;
    ShowMessage(0, "hello");
    // The message still takes the slot and its time runs; only the area for drawing it is empty.
    EXPECT_TRUE(MessageIsShowing(0));
    EXPECT_EQ(MessageSlots[0].Width, 0);
    EXPECT_EQ(MessageSlots[0].Height, 0);
    DrawMessageSlot(0, 0xFFFF);  // no port, no camera: nothing to draw into
}

TEST_F(MessagesTest, EachPostingRoutineShowsItsTextsAtItsPriority) {
    // Times count hundredths of a second: 8345 is 83.45 seconds, shown as 1:23.45.
    CarTable[1]->BestLapClocks = 8345;
    char time[16];
    FormatTime(time, 8345);
    // Each name has a field of 32 bytes, so car 1 starts at 32 and car 2 at 64. The names are
    // given in small letters and expected in capitals, as the slot stores them.
    strcpy(GameConfig.RiderNamesA + 32, "bo");
    strcpy(GameConfig.RiderNamesA + 64, "al");
    const std::string name = "BO";
    // One row per routine: what to call, the priority it must leave, its joined text, and the row
    // request of its first part, -1 for the middle or -3 for the top.
    struct Case {
        void (*post)(u16);
        i16 priority;
        std::string texts;
        i16 row;
    };
    const Case cases[] = {
        {ShowCarNameMessage, 3, name, -1},
        {ShowTrackBestLapMessage, 6, std::string(GameText(316)) + name + " " + time, -3},
        {ShowCarFinishedMessage, 9, name + " " + GameText(258), -1},
        {ShowTimedLapMessage, 10, GameText(336), -1},
        {ShowSessionOverMessage, 11, name + " " + GameText(260), -1},
        {ShowWinnerMessage, 12, name + " " + GameText(263), -1},
        {ShowCarOutMessage, 14, GameText(257), -1},
        {ShowPenaltyMessage, 15, name + " " + GameText(255), -1},
        {ShowRetiredMessage, 16, name + " " + GameText(256), -1},
        {ShowFuelWarning, 16, name + "  " + GameText(321), -1},
        {ShowDemoRestartMessage, 17, "ECTS DEMO RACE RESTARTING", -1},
        {ShowPitCallMessage, 19, GameText(261), -1},
        {ShowScreenSavedMessage, 0, GameText(322), -1},
    };
    CarTable[1]->Flags = 0;
    for (const Case &k : cases) {
        // Cleared for each case, since a message still showing from the one before could refuse
        // the next by its priority.
        memset(MessageSlots, 0, sizeof MessageSlots);
        k.post(1);
        EXPECT_TRUE(MessageIsShowing(1)) << k.texts;
        EXPECT_EQ(MessageSlots[1].Priority, k.priority) << k.texts;
        EXPECT_EQ(Parts(1), k.texts);
        EXPECT_EQ(MessageSlots[1].YRequests[0], k.row) << k.texts;
    }
    // The name of the car ahead or behind, in the watcher's slot.
    memset(MessageSlots, 0, sizeof MessageSlots);
    // The first number is the car whose slot is used, the second the car that is named.
    ShowCarAheadName(0, 1);
    EXPECT_EQ(Parts(0), "<" + name + ">");
    EXPECT_EQ(MessageSlots[0].Priority, 3);
    // Posted to every car.
    memset(MessageSlots, 0, sizeof MessageSlots);
    ShowOtherCarOutMessage(1);
    // Only this second post is checked: whatever the first one left in the slots, the demo ending
    // at 18 has taken all four.
    ShowDemoEndingMessage(2);
    for (u16 car = 0; car < 4; ++car) {
        EXPECT_EQ(MessageSlots[car].Priority, 18) << car;
        EXPECT_EQ(Parts(car), "AL DEMO ENDING");
    }
    ShowLapTimeMessage(1);  // 5 is below the demo ending's 18
    EXPECT_EQ(MessageSlots[3].Priority, 18);
    memset(MessageSlots, 0, sizeof MessageSlots);
    ShowWinnerMessage(1);
    for (u16 car = 0; car < 4; ++car) {
        EXPECT_EQ(MessageSlots[car].Priority, 12) << car;
        EXPECT_EQ(Parts(car), name + " " + GameText(263)) << car;
    }
    ShowLapTimeMessage(1);  // nor over the winner's 12
    EXPECT_EQ(MessageSlots[3].Priority, 12);
    // Without this the winner's 12 would still refuse the lap time, as was just shown.
    memset(MessageSlots, 0, sizeof MessageSlots);
    ShowLapTimeMessage(1);
    for (u16 car = 0; car < 4; ++car)
        EXPECT_EQ(Parts(car), std::string(GameText(262)) + name + " " + time) << car;
    // The qualifying clock formats the countdown it is given and sets 0.
    memset(MessageSlots, 0, sizeof MessageSlots);
    // A priority other than 0 is put in first, so that the 0 found afterwards must have been
    // written by the routine. No time is left in the slot, so the 9 does not block it.
    MessageSlots[2].Priority = 9;
    ShowQualifyingClockMessage(2, 6000);
    char expected[64];
    // The letters name the kinds of the values that follow: s for the clock's text, d for the
    // number of cars.
    FormatGameText(expected, sizeof expected, 253, "sd", "1:00.00", (int)CountCarsRacingOnTrack());
    EXPECT_EQ(Parts(2), expected);
    EXPECT_EQ(MessageSlots[2].Priority, 0);
    EXPECT_EQ(MessageSlots[2].YRequests[0], -3);
}

// Cars 1 and 13 share a team; car 2 has no team mate among 13 cars. The call
// goes to the called car and its racing team mate; when the car goes in,
// only the team mate is told, with the call's text and priority.
TEST_F(MessagesTest, ThePitCallReachesARacingTeamMateAndGoingInTellsOnlyIt) {
    MakeCars(13, 0);
    struct Case {
        void (*post)(u16);
        u16 car, mate;
        u32 mateFlags;
        bool carShown, mateShown;
    };
    const Case cases[] = {
        {ShowPitCallMessage, 1, 13, 0, true, true},
        {ShowPitCallMessage, 1, 13, CF_FINISHED, true, false},
        {ShowTeamMatePitMessage, 1, 13, 0, false, true},
        {ShowTeamMatePitMessage, 13, 1, 0, false, true},
        {ShowTeamMatePitMessage, 1, 13, CF_FINISHED, false, false},
        {ShowPitCallMessage, 2, 14, 0, true, false},
        {ShowTeamMatePitMessage, 2, 14, 0, false, false},
    };
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        // Flags set for one case, such as CF_FINISHED, must not carry over into the next.
        for (i16 car = 0; car < 13; ++car) CarTable[car]->Flags = 0;
        if (k.mate < 13) CarTable[k.mate]->Flags = k.mateFlags;
        k.post(k.car);
        const std::string what = std::to_string(k.car) + " flags " + std::to_string(k.mateFlags);
        EXPECT_EQ(MessageIsShowing(k.car), k.carShown) << what;
        if (k.carShown) {
            EXPECT_EQ(Parts(k.car), GameText(261)) << what;
            EXPECT_EQ(MessageSlots[k.car].Priority, 19) << what;
        }
        if (k.mate < 13) {
            EXPECT_EQ(MessageIsShowing(k.mate), k.mateShown) << what;
            if (k.mateShown) {
                EXPECT_EQ(Parts(k.mate), GameText(261)) << what;
                EXPECT_EQ(MessageSlots[k.mate].Priority, 19) << what;
            }
        }
        // Goes through the whole table, so a call sent to every car instead of the pair would fail
        // here.
        for (u16 other = 0; other < MESSAGE_SLOTS; ++other) {
            if (other != k.car && other != k.mate) {
                EXPECT_FALSE(MessageIsShowing(other)) << what << " " << other;
            }
        }
    }
}

TEST_F(MessagesTest, APenaltyCountsFifteenHundredTicks) {
    StartPenaltyCountdown(2);
    EXPECT_EQ(PendingPenaltyTimer[2], 1500);
    StartPenaltyCountdown(MAX_CARS);  // outside the table: nothing
}

TEST_F(MessagesTest, PitTyresCycleThroughTheKindsAndAutomaticTyres) {
    CarControl *c = CarTable[1];
    c->ChangeTyreFlag = 1;
    c->AutoTyreFlag = 1;
    GameConfig.Difficulty = 2;
    struct Step {
        u16 automatic;
        u8 tyres;
        u32 text;
    };
    c->PitTyres = 0;
    // Starting from automatic, the first press turns it off and offers kind 0, the next three go
    // up to kind 3, and the fifth returns to automatic with the kind back at 0. The text is 265
    // plus the kind, or 264 for automatic.
    for (Step k : {Step{0, 0, 265}, Step{0, 1, 266}, Step{0, 2, 267}, Step{0, 3, 268}, Step{1, 0, 264}}) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        CyclePitTyres(1);
        EXPECT_EQ(c->AutoTyreFlag, k.automatic);
        EXPECT_EQ(c->PitTyres, k.tyres);
        EXPECT_EQ(Parts(1), GameText(k.text));
        EXPECT_EQ(MessageSlots[1].Priority, 21);
    }
    // At difficulty 0 the choice is closed. The loop ended on automatic, so an accepted press
    // would have turned the flag to 0; it stays 1 and nothing is posted.
    GameConfig.Difficulty = 0;
    memset(MessageSlots, 0, sizeof MessageSlots);
    CyclePitTyres(1);
    EXPECT_EQ(c->AutoTyreFlag, 1);
    EXPECT_FALSE(MessageIsShowing(1));
}

TEST_F(MessagesTest, DisplayNamesComeFromThePlayersOrTheDriversAndAreEmptyOutsideThem) {
    strcpy(GameConfig.RiderNamesA + 3 * 32, "RIDER THREE");
    EXPECT_STREQ(PlayerDisplayName(3), "RIDER THREE");
    // The field is filled without a terminator and car 3's name follows directly, so a copy that
    // looked for the end of the string would run on into RIDER THREE.
    memset(GameConfig.RiderNamesA + 2 * 32, 'Z', 32);  // a full field: cut at 32
    EXPECT_EQ(std::string(PlayerDisplayName(2)), std::string(32, 'Z'));
    // Tying this player entry to car 3 makes HumanPlayerName1 win over the name in the car's own
    // field.
    GameConfig.PlayerCars[8] = 3;
    strcpy(GameConfig.HumanPlayerName1, "HUMAN");
    EXPECT_STREQ(PlayerDisplayName(3), "HUMAN");
    GameConfig.PlayerCars[8] = -1;
    EXPECT_STREQ(PlayerDisplayName(24), "");
    EXPECT_STREQ(PlayerDisplayName(0xFFFF), "");
}

TEST_F(MessagesTest, ACarPastTheNameTablesHasNoNameWhateverLiesBeyondThem) {
    // Every byte of the settings written, so a name read past the tables would
    // show: the cars just beyond them and far beyond are nameless.
    const GameConfigRecord kept = GameConfig;
    memset(&GameConfig, 'X', sizeof GameConfig);
    for (u16 car : {24, 25, 40, 0x7FFF, 0xFFFF}) EXPECT_STREQ(PlayerDisplayName(car), "") << car;
    // Car 23 is the last with a name. Its full field is cut at 32 characters.
    EXPECT_EQ(std::string(PlayerDisplayName(23)), std::string(32, 'X'));
    GameConfig = kept;
}

TEST_F(MessagesTest, ARaceSplitShowsTheGapToTheCarAheadAndToTheCarBehind) {
    strcpy(GameConfig.RiderNamesA + 0, "lead");
    strcpy(GameConfig.RiderNamesA + 32, "next");
    // In mode 2 splits compare cars with each other by the race clock; the session tests below use
    // modes 0 and 1.
    GridStartMode = 2;
    CarTable[0]->RacePos = 1, CarTable[1]->RacePos = 2;
    // Position 0 stands for not yet settled, which the check on car 2 further down relies on.
    CarTable[2]->RacePos = 0, CarTable[3]->RacePos = 0;
    struct Case {
        i16 aheadLap;
        std::string own, other;
    };
    char gap[16], back[16];
    // The same 250 ticks seen from both sides: the car behind reads them as negative, the car
    // ahead as positive.
    FormatLapTime(-250, gap, true);
    FormatLapTime(250, back, true);
    char twoLaps[64], twoLapsBack[64];
    FormatGameText(twoLaps, sizeof twoLaps, 281, "d", 2);
    FormatGameText(twoLapsBack, sizeof twoLapsBack, 279, "d", 2);
    // The car behind is on lap 3. With the leader on the same lap the gap is a time, one lap ahead
    // gives a fixed text, and two laps ahead gives a text with the number filled in.
    const Case cases[] = {{3, gap, back}, {4, GameText(280), GameText(278)}, {5, twoLaps, twoLapsBack}};
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        CarTable[0]->Lap = k.aheadLap, CarTable[1]->Lap = 3;
        RaceClock = 1000;
        // The leader has to pass first, because the car behind is compared with the time stored
        // here: 1250 - 1000 = 250.
        ShowSplitTime(0, 2);  // the leader stores its time and posts nothing
        EXPECT_FALSE(MessageIsShowing(0));
        RaceClock = 1250;
        ShowSplitTime(1, 2);
        EXPECT_EQ(Parts(1), std::string(GameText(269)) + "LEAD " + k.own);
        EXPECT_EQ(MessageSlots[1].Priority, 1);
        EXPECT_EQ(Parts(0), std::string(GameText(270)) + "NEXT " + k.other);
        EXPECT_EQ(MessageSlots[0].Priority, 2);
    }
    // With positions not yet settled the car counts as the leader.
    memset(MessageSlots, 0, sizeof MessageSlots);
    ShowSplitTime(2, 1);
    EXPECT_EQ(CarSplitTimes[2][1], 1250u);
    for (u16 car = 0; car < 4; ++car) EXPECT_FALSE(MessageIsShowing(car)) << car;
    // Split screen: one message, in the car's own slot.
    SplitScreen = 1;
    // The last case left the leader on lap 5; on equal laps the gap is a time again.
    CarTable[0]->Lap = 3;
    ShowSplitTime(0, 3);
    RaceClock = 1400;
    ShowSplitTime(1, 3);
    char unsignedGap[16];
    // Car 0 passed at 1250 and car 1 at 1400, so the gap is 150, shown with no sign and no name.
    FormatLapTime(150, unsignedGap, false);
    EXPECT_EQ(Parts(1), std::string(GameText(269)) + unsignedGap);
    EXPECT_FALSE(MessageIsShowing(0));
    // The fixture's TearDown touches neither of these globals, so they are put back here for later
    // tests.
    SplitScreen = 0;
    memset(CarSplitTimes, 0, sizeof CarSplitTimes);
}

// The session splits' texts: caption 271, then each caption with its signed
// difference.
std::string SessionParts(std::initializer_list<std::pair<u32, i32>> differences) {
    // An empty list gives the caption alone, which is what a car with nothing to compare with must
    // show.
    std::string all = GameText(271);
    char time[16];
    for (const auto &d : differences) {
        FormatLapTime(d.second, time, true);
        all += std::string(GameText(d.first)) + time;
    }
    return all;
}

// Adds a blank timing history to the message fixture: no splits, no best laps, no fastest car and
// no track records. A difference can then come only from times that the test itself has entered.
class SessionSplitTest : public MessagesTest {
  protected:
    void SetUp() override {
        // The base has to come first, as it makes the cars whose best laps are reset below.
        MessagesTest::SetUp();
        memset(CarSplitTimes, 0, sizeof CarSplitTimes);
        memset(CarBestSplits, 0, sizeof CarBestSplits);
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        for (u16 car = 0; car < 4; ++car) CarTable[car]->BestLapClocks = (i32)NO_BEST_LAP;
        RaceVars.OverallBestCar = 0xFFFF;
        GameConfig.Track = 0;
    }
    void TearDown() override {
        memset(CarSplitTimes, 0, sizeof CarSplitTimes);
        memset(CarBestSplits, 0, sizeof CarBestSplits);
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        GridStartMode = 2;
        MessagesTest::TearDown();
    }
};

TEST_F(SessionSplitTest, QualifyingComparesWithTheFastestCarsSplitsAndTheCarsOwn) {
    GridStartMode = 1;
    RaceVars.OverallBestCar = 0;
    // At point 1 the session's fastest car had 2000 and car 1's own best lap had 2300. Passing at
    // 2100 is therefore 100 slower than the one and 200 faster than the other.
    CarTable[0]->BestLapClocks = 9000, CarBestSplits[0][1] = 2000;
    CarTable[1]->BestLapClocks = 9500, CarBestSplits[1][1] = 2300;
    CarTable[1]->LapClocks = 2100;
    ShowSplitTime(1, 1);
    // Outside a race the time stored comes from the car's lap clock, not from the race clock.
    EXPECT_EQ(CarSplitTimes[1][1], 2100u);
    EXPECT_EQ(Parts(1), SessionParts({{272, 100}, {274, -200}}));
    EXPECT_EQ(MessageSlots[1].Priority, 1);
    // The fastest car's own splits are the session's: shown once.
    CarTable[0]->LapClocks = 1950;
    // 1950 - 2000 = -50, under caption 272 only; caption 274 would repeat the same figure.
    ShowSplitTime(0, 1);
    EXPECT_EQ(Parts(0), SessionParts({{272, -50}}));
    // No fastest lap and no best lap of its own: the caption alone.
    RaceVars.OverallBestCar = 0xFFFF;
    CarTable[2]->LapClocks = 2500;
    ShowSplitTime(2, 1);
    EXPECT_EQ(Parts(2), SessionParts({}));
    // A message of higher priority keeps the slot.
    ShowRetiredMessage(3);
    ShowSplitTime(3, 1);
    EXPECT_EQ(MessageSlots[3].Priority, 16);
}

TEST_F(SessionSplitTest, PracticeComparesWithTheOwnBestAndThePreviousLapOnceLapsAreDone) {
    GridStartMode = 0;
    CarTable[1]->BestLapClocks = 9500;
    // Entry 0 holds the time of the full lap, the others the times at the points on the way.
    CarBestSplits[1][0] = 9500, CarBestSplits[1][2] = 4600;
    // At point 2 the lap clock is compared: 4700 - 4600 = 100 to the best and 4700 - 4650 = 50 to
    // the lap before. At point 0 the lap just finished is used instead: 9600 - 9500 = 100 and 9600
    // - 9700 = -100. The previous lap appears from lap 2 at point 2 but only from lap 3 at the
    // line.
    struct Case {
        i16 lap, point;
        i32 lapClock, lastLap;
        u32 previous;
        std::string shown;
    } cases[] = {
        {1, 2, 4700, 0, 4650, SessionParts({{274, 100}})},
        {2, 2, 4700, 0, 4650, SessionParts({{274, 100}, {275, 50}})},
        {2, 0, 0, 9600, 9700, SessionParts({{274, 100}})},
        {3, 0, 0, 9600, 9700, SessionParts({{274, 100}, {275, -100}})},
    };
    for (const Case &k : cases) {
        CarTable[1]->Lap = k.lap;
        CarTable[1]->LapClocks = k.lapClock;
        CarTable[1]->LastLapClocks = k.lastLap;
        // Must be entered before the call, which reads the earlier lap's time here and then stores
        // the new one in its place.
        CarSplitTimes[1][k.point] = k.previous;
        // The slots are not cleared between cases; a split of equal priority simply replaces the
        // one before.
        ShowSplitTime(1, k.point);
        EXPECT_EQ(Parts(1), k.shown) << k.lap << " " << k.point;
    }
}

TEST_F(SessionSplitTest, ALapEqualToTheBestBecomesTheBestSplitsAndAUserCarsFasterLapTheRecord) {
    const u32 splits[4] = {0, 2000, 4000, 6000};
    struct Case {
        i16 gridMode, lap;
        u16 carType;
        u32 record;
    } cases[] = {
        {1, 1, CAR_USER, 8000},   // qualifying: at once
        {0, 1, CAR_USER, 0},      // practice: not on the first lap
        {0, 2, CAR_USER, 8000},
        {1, 1, CAR_AUTO, 0},      // a computer car's lap is no record
    };
    for (const Case &k : cases) {
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        memset(CarBestSplits, 0, sizeof CarBestSplits);
        GridStartMode = k.gridMode;
        CarControl *c = CarTable[0];
        c->CarType = k.carType;
        c->Lap = k.lap;
        // Equal last and best times are how the routine sees that the lap just finished is the
        // car's best.
        c->LastLapClocks = c->BestLapClocks = 8000;
        memcpy(CarSplitTimes[0], splits, sizeof splits);
        ShowSplitTime(0, 0);
        // The points are copied as they are, but entry 0 becomes the lap time, 8000, in place of
        // the 0 in the splits.
        const u32 best[4] = {8000, 2000, 4000, 6000};
        EXPECT_EQ(memcmp(CarBestSplits[0], best, sizeof best), 0) << k.gridMode << " " << k.lap;
        EXPECT_EQ(TrackBestLaps[0].LapClocks, k.record) << k.gridMode << " " << k.lap;
    }
    // A slower lap than the track's record leaves it; a lap that is not the
    // car's best leaves the best splits.
    GridStartMode = 1;
    // The last case left a computer car, whose laps never count as records; the checks below need
    // a user car so that only the times decide.
    CarTable[0]->CarType = CAR_USER;
    CarTable[0]->LastLapClocks = 8500;
    ShowSplitTime(0, 0);
    EXPECT_EQ(CarBestSplits[0][0], 8000u);
    EXPECT_EQ(TrackBestLaps[0].LapClocks, 0u);
    // Now there is a record to beat. The lap of 7500 is the car's best, so its best splits change,
    // but 7000 stands. A zeroed entry, as in the cases above, counts as no record and is filled by
    // the first lap that qualifies.
    TrackBestLaps[0].Used = 1, TrackBestLaps[0].LapClocks = 7000;
    CarTable[0]->LastLapClocks = CarTable[0]->BestLapClocks = 7500;
    ShowSplitTime(0, 0);
    EXPECT_EQ(TrackBestLaps[0].LapClocks, 7000u);
    EXPECT_EQ(CarBestSplits[0][0], 7500u);
}

// With the generated texts each message reads whole: its words, the car's
// name where it names one and its values, no text number and no format left,
// and no two events worded alike.
TEST_F(MessagesTest, WithTheGameTextsEachMessageReadsWholeWithItsValues) {
    // The language is chosen before the texts are read; TearDown frees them again.
    ChooseLanguage("ENGLISH");
    ReadGameText();
    strcpy(GameConfig.RiderNamesA + 32, "bo");
    CarTable[1]->BestLapClocks = 8345;
    CarTable[1]->Flags = 0;
    // False if a word starts with T and a digit, as in "BO T258", or if a percent sign remains. A
    // T inside a word is let through. The loop tests k + 1 against the size because size() - 1
    // would wrap around on an empty line.
    auto whole = [](const std::string &line) {
        for (size_t k = 0; k + 1 < line.size(); ++k)
            if (line[k] == 'T' && (k == 0 || line[k - 1] == ' ') && isdigit((unsigned char)line[k + 1])) return false;
        return line.find('%') == std::string::npos;
    };
    struct Case {
        void (*post)(u16);
        const char *value;  // shown besides the name, or null
    };
    const Case cases[] = {{ShowCarFinishedMessage, nullptr}, {ShowSessionOverMessage, nullptr},
                          {ShowWinnerMessage, nullptr},      {ShowPenaltyMessage, nullptr},
                          {ShowRetiredMessage, nullptr},     {ShowFuelWarning, nullptr},
                          {ShowLapTimeMessage, "1:23.45"},   {ShowTrackBestLapMessage, "1:23.45"}};
    // Collects each message without its name and value, so that two events differing only in those
    // would count as worded alike.
    std::vector<std::string> lines;
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        k.post(1);
        const std::string line = Parts(1);
        EXPECT_TRUE(whole(line)) << line;
        const size_t name = line.find("BO");
        ASSERT_NE(name, std::string::npos) << line;
        // Words of the event's own beside the name and the value.
        std::string words = line.substr(0, name) + line.substr(name + 2);
        if (k.value) {
            EXPECT_NE(words.find(k.value), std::string::npos) << line;
            // Taken out so that the next check looks for words of the event itself; a line of only
            // name and time must fail.
            words.erase(words.find(k.value), strlen(k.value));
        }
        EXPECT_NE(words.find_first_not_of(" "), std::string::npos) << line;
        lines.push_back(words);
    }
    // These four are not required to name the car, so their whole line is kept for the comparison.
    for (void (*post)(u16) : {ShowTimedLapMessage, ShowCarOutMessage, ShowPitCallMessage, ShowScreenSavedMessage}) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        post(1);
        EXPECT_TRUE(whole(Parts(1))) << Parts(1);
        EXPECT_NE(Parts(1).find_first_not_of(" "), std::string::npos);
        lines.push_back(Parts(1));
    }
    // Every pair once: the twelve lines make 66 comparisons.
    for (size_t a = 0; a < lines.size(); ++a)
        for (size_t b = a + 1; b < lines.size(); ++b) EXPECT_NE(lines[a], lines[b]) << a << " " << b;
    // The qualifying clock: the time left and the cars out.
    memset(MessageSlots, 0, sizeof MessageSlots);
    ShowQualifyingClockMessage(2, 6000);
    EXPECT_TRUE(whole(Parts(2))) << Parts(2);
    EXPECT_NE(Parts(2).find("1:00.00"), std::string::npos) << Parts(2);
    EXPECT_NE(Parts(2).find(std::to_string(CountCarsRacingOnTrack())), std::string::npos) << Parts(2);
}

} // namespace
