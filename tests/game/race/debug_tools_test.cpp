// The developer tools of the race: their way in through the race keys, the
// debug texts, the graph, the viewed-section rows, the menus' tables, the
// camera editor, the collision-mask mode and the sound and speed editors, on
// straights and cars made in memory.
#include <gtest/gtest.h>
#include "game/presentation/racing_line_markers.h"
#include "game/presentation/replay.h"
#include "game/race/ai_decide.h"
#include <algorithm>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/race/car_setup.h"
#include "game/race/controls.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_load.h"
#include "game/race/race_loop.h"
#include "game/shell/units.h"
#include "game/track/road_data.h"
#include "game/track/tools/camera_editor.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/weather.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/instance_draw.h"
#include "engine/render3d/object_draw.h"
#include "game/track/tools/debug_menus.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/debug_tools.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "game/track/tools/view_sections.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_sound.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Puts the shared globals the tools work on into one known state before each test: three cars, a
// straight of 40 sections, and camera control 0 on car 0. The helpers give two kinds of input,
// keys queued for the menus and prompts, and keys held for one frame of the tools.
class DebugToolsTest : public RaceTest {
  protected:
    void SetUp() override {
        // The base set-up comes first, then the camera controls and the cars, because the lines
        // below write through CameraControls[0] and CarTable[0].
        RaceTest::SetUp();
        AllocCameraControls();
        MakeCars(3, 0x1);
        CameraControls[0]->FollowedCar = CameraControls[0]->OwnCar = 0;
        CameraControls[0]->FollowedCarRecord = CarTable[0];
        UseStraight(40);
        // 0xFFFF ends a row of viewed sections, so writing it into the first entry makes the row
        // empty whatever the other entries still hold.
        for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
        // Saves go to the generated circuit's folder, inside the test's own.
        strcpy(TrackList[GameConfig.Track].DirName, "circuit\\");
        strcpy(TrackList[GameConfig.Track].FileName, "circuit");
        // Debug and TrackReady must both be set or the race keys leave the tools alone. Tests of
        // the closed way in clear one of them again.
        GameConfig.Debug = 1;
        GameConfig.Flags = 0;
        TrackReady = 1;
        PlayBackActive = NetworkRace = SplitScreen = 0;
        ResetDebugTools();
        ClearMarkerObjects();
        DebugAllCars = 0;
        DebugDisplay = 0;
        DebugTextA[0] = DebugTextB[0] = 0;
        DiscardKeys();
        memset(MessageSlots, 0, sizeof MessageSlots);
    }
    void TearDown() override {
        // Some tests end with a key still down, such as 78 in the mode 7 test and 13 in the sound
        // editor test. Releasing all 256 scan codes keeps these out of the next test.
        for (u32 s = 0; s < 256; ++s) HeadlessReleaseKey((u8)s);
        TrackReady = 0;
        GameConfig.Debug = 0;
        FreeCameraControls();
        RaceTest::TearDown();
    }
    // A press and release at once leaves the key queued for code that reads keys one by one, such
    // as HandleRaceKeys, the menus and the yes or no questions. Tools that look at held keys need
    // Frame instead.
    static void Type(u8 scan) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
    // The keys held for one tools frame (released after), the mouse as given.
    void Frame(std::initializer_list<u8> held, i16 dx = 0, i16 dy = 0, u16 buttons = 0) {
        for (u8 k : held) HeadlessPressKey(k);
        // The read must come before the three mouse values are set, because ReadToolInput copies
        // the race loop's mouse into ToolKeys and would overwrite them.
        ReadToolInput();
        ToolKeys.Dx = dx;
        ToolKeys.Dy = dy;
        ToolKeys.Buttons = buttons;
    }
    void Release(std::initializer_list<u8> held) {
        for (u8 k : held) HeadlessReleaseKey(k);
        // This second read shows the tools the keys as up, so the same key in a later frame counts
        // as a new press and not as one still held.
        ReadToolInput();
    }
    // Only slot 0 is read. SetUp clears the slots, so an empty string here means that nothing has
    // been announced since.
    std::string Message() const { return MessageSlots[0].Text; }
};

// ---- the way in ----

TEST_F(DebugToolsTest, TheRaceKeysStepModesOnlyWithDebugAndAReadyTrack) {
    struct Case {
        u8 debug, ready;
        bool acts;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const Case &k : cases) {
        GameConfig.Debug = k.debug;
        TrackReady = k.ready;
        // The first case leaves every mode at 1, so each case has to start from zero for the
        // blocked ones to prove that nothing moved.
        ResetDebugTools();
        DebugAllCars = 0;
        DebugDisplay = 0;
        Type(71);  // numeric 7: overlay mode
        Type(73);  // numeric 9: readout
        Type(79);  // numeric 1: editor
        // One call works through all three queued keys, which is why the modes are checked
        // together after it.
        EXPECT_EQ(HandleRaceKeys(), 0);
        EXPECT_EQ(DebugAllCars, k.acts ? 1 : 0) << (int)k.debug << (int)k.ready;
        EXPECT_EQ(ReadoutNumber, k.acts ? 1 : 0);
        EXPECT_EQ(DebugDisplay, k.acts ? 1 : 0);
        EXPECT_EQ(EditorMode, k.acts ? EDITOR_RACING_LINE : EDITOR_OFF);
    }
}

TEST_F(DebugToolsTest, TheModesWrapAndEachChangeShowsItsName) {
    // Overlay modes run from 0 to 10 and readouts from 0 to 14. The last pass of each loop checks
    // the wrap: the 11th step gives 11 % 11 = 0 and the 15th gives 15 % 15 = 0.
    for (i16 n = 1; n <= 11; ++n) {
        ASSERT_TRUE(DebugToolCommand(13));
        EXPECT_EQ(DebugAllCars, n % 11);
    }
    for (u16 n = 1; n <= 15; ++n) {
        ASSERT_TRUE(DebugToolCommand(14));
        EXPECT_EQ(ReadoutNumber, n % 15);
    }
    const char *names[] = {"EDIT RACING LINE MODE", "MOVE SCANNER MODE", "TEST COLLISION MODE", "TRACK EDIT MODE",
                           "EDIT TRACK CAMERAS MODE", "ANIMATION EDIT MODE", "EDITORS OFF"};
    // Seven steps go through the six editors and back to off, so the message follows the mode just
    // entered and the loop ends where it began.
    for (const char *name : names) {
        ASSERT_TRUE(DebugToolCommand(10));
        EXPECT_EQ(Message(), name);
    }
    EXPECT_EQ(EditorMode, EDITOR_OFF);
    DebugAllCars = 5;
    ASSERT_TRUE(DebugToolCommand(13));
    EXPECT_EQ(Message(), "MODE 6");  // a mode without a text of its own shows its number
    EXPECT_FALSE(DebugToolCommand(12));
}

TEST_F(DebugToolsTest, FunctionKeySixOpensTheDebugMenuThroughTheRaceKeys) {
    Type(64);
    // The answer comes when the menu waits for it.
    HeadlessSetStarvedHandler([](const char *) { Type(46); });
    EXPECT_EQ(HandleRaceKeys(), 0);
    EXPECT_EQ(Message(), "CANCELLED");
}

// ---- menus ----

TEST_F(DebugToolsTest, EveryDebugMenuKeyHasItsMessageAndOthersKeepItWaiting) {
    // The order of the cases matters, because the switches carry over from one to the next. Key 17
    // turns the whole-track scan on and then off, key 47 later turns it on again, and key 2 saves
    // the car setup before key 3 loads it.
    struct Case {
        u8 key;
        const char *message;
    } cases[] = {
        {17, "SCAN WHOLE TRACK ON"},    {17, "SCAN WHOLE TRACK OFF"},    {20, "EDIT TRACK SOUND MODE ON"},
        {30, "ADJUST SPEED DATA MODE ON"}, {31, "SCANNER SWITCHED ON"},     {34, "GRAPH MODE ON"},
        {38, "LIMITED RENDER ON"},     {47, "DONE"},                    {19, "DONE"},
        {2, "SAVED CARSETUP.TXT"},     {3, "LOADED CARSETUP.TXT"},      {46, "CANCELLED"},
        {5, "DONE"},                   {6, "DONE"},                     {50, "DONE"},
    };
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        // Keys outside the table (3 among them) are passed over.
        Type(4);
        Type(0x2C);
        Type(k.key);
        // The character set stays up until Esc.
        if (k.key == 5 || k.key == 6) Type(1);
        // The menu returns the scan code it accepted, not the first one typed, so keys 4 and 0x2C
        // ahead of it must have been read and dropped.
        EXPECT_EQ(DebugMenu(), k.key);
        EXPECT_EQ(Message(), k.message) << (int)k.key;
        // An empty queue shows that the menu took the skipped keys too. One left behind would
        // reach whatever reads keys next.
        EXPECT_FALSE(KeyHit());
    }
    // V: viewed-section editing with the whole track on the scanner.
    EXPECT_EQ(DebugAllCars, 8);
    EXPECT_EQ(ToolSwitches.Scanner, 1);
    EXPECT_EQ(ToolSwitches.WholeTrack, 1);
    EXPECT_EQ(ToolSwitches.Graph, 1);
    EXPECT_EQ(ToolSwitches.LimitedRender, 1);
}

TEST_F(DebugToolsTest, TheSpeedEditorSavesAsItIsSwitchedOff) {
    Type(30);
    DebugMenu();
    EXPECT_EQ(ToolSwitches.AdjustSpeed, 1);
    // The same key toggles the switch, and only the change to off writes the file. The rfind at
    // position 0 tests how the message starts, leaving the rest of it open.
    Type(30);
    DebugMenu();
    EXPECT_EQ(ToolSwitches.AdjustSpeed, 0);
    EXPECT_EQ(Message().rfind("SAVED SPEED ", 0), 0u) << Message();
}

TEST_F(DebugToolsTest, TheSaveMenuCancels) {
    // 4 + 40 is scan code 44, which this menu passes over. It goes on waiting until 46 cancels it.
    Type(4 + 40);  // not in the table
    Type(46);
    EXPECT_EQ(SaveFileMenu(), 46);
    EXPECT_EQ(Message(), "CANCELLED");
}

// ---- debug texts ----

TEST_F(DebugToolsTest, DebugTextsTakeOnlyTheCameraCarInAllCarsModeAndDropWhatDoesNotFit) {
    // A text with no car is added in any mode. A text for a car is dropped while DebugAllCars is
    // 0, even for the camera's own car, and in mode 1 it is taken only for the car the camera
    // follows.
    AddDebugText(nullptr, "one ");
    AddDebugText(CarTable[0], "camera car, mode off ");
    EXPECT_STREQ(DebugTextA, "one ");
    DebugAllCars = 1;
    AddDebugText(CarTable[1], "not the camera car ");
    AddDebugText(CarTable[0], "two");
    EXPECT_STREQ(DebugTextA, "one two");
    // A null text empties the buffer instead of adding to it.
    AddDebugText(nullptr, nullptr);
    EXPECT_STREQ(DebugTextA, "");
    // The buffer holds 1024 bytes with the closing zero, so 1023 letters just fit and 1024 do not.
    // A text that is too long is refused whole and not cut, which is why the buffer stays empty
    // after the first try.
    const std::string fits(1023, 'a'), over(1024, 'b');
    AddDebugText(nullptr, over.c_str());
    EXPECT_STREQ(DebugTextA, "");
    AddDebugText(nullptr, fits.c_str());
    EXPECT_EQ(strlen(DebugTextA), 1023u);
    AddDebugText(nullptr, "c");  // would leave no room for the end
    EXPECT_EQ(strlen(DebugTextA), 1023u);
    // The second buffer follows the same rule at twice the size: 2047 letters and the closing zero
    // fill its 2048 bytes.
    const std::string b(2047, 'b');
    AddDebugTextB(nullptr, b.c_str());
    EXPECT_EQ(strlen(DebugTextB), 2047u);
    AddDebugTextB(nullptr, "x");
    EXPECT_EQ(strlen(DebugTextB), 2047u);
}

TEST_F(DebugToolsTest, CopyLineCutsToTheOutputAndGivesTheWholeLength) {
    const std::string longLine = std::string(3000, 'x') + "\nnext";
    char out[16];
    memset(out, '#', sizeof out);
    // The result is the length of the line in the source, 3000, although only seven letters and
    // the closing zero fit in the 8 bytes given. A caller can tell from it that the line was cut.
    EXPECT_EQ(CopyLine(longLine.c_str(), out, 8), 3000u);
    EXPECT_STREQ(out, "xxxxxxx");
    EXPECT_EQ(out[8], '#');  // nothing past the capacity
    EXPECT_EQ(CopyLine("ab\ncd", out, sizeof out), 2u);
    EXPECT_STREQ(out, "ab");
}

// ---- the graph ----

TEST_F(DebugToolsTest, GraphCommandsGoInWholeOrNotAtAll) {
    // A line takes six entries and a point four, and 1025 is the highest count a command may
    // reach. So 1019 + 6 and 1021 + 4 fit, while 1020 + 6 and 1022 + 4 would make 1026 and are
    // refused without adding a part of the command.
    struct Case {
        u32 filled;     // plain values first
        bool line;      // else a point
        i16 result;
        u32 count;
    } cases[] = {
        {1019, true, 0, 1025}, {1020, true, -1, 1020}, {1021, false, 0, 1025}, {1022, false, -1, 1022},
        {0, true, 0, 6},
    };
    for (const Case &k : cases) {
        // GraphBegin sets the count back to zero. The last case shows it: one line after the
        // earlier full lists gives a count of 6.
        GraphBegin(0, 0, 100, 100);
        for (u32 n = 0; n < k.filled; ++n) ASSERT_EQ(GraphAdd(5), 0);
        EXPECT_EQ(k.line ? GraphLine(1, 2, 3, 4, 7) : GraphPoint(1, 2, 7), k.result) << k.filled;
        EXPECT_EQ(DebugGraph.Count, k.count) << k.filled;
        if (k.result < 0) {
            EXPECT_EQ(DebugGraph.MaxX, 0);  // a refused command tracks nothing
        }
    }
    GraphBegin(0, 0, 10, 10);
    for (u32 n = 0; n < GRAPH_ENTRIES; ++n) ASSERT_EQ(GraphAdd(1), 0);
    EXPECT_EQ(GraphAdd(1), -1);
    i32 low = 10, high = 10;
    // The value is compared with the limits even when the list has no room for it, so low becomes
    // 3 although the call reports -1. A refused line or point, in contrast, leaves the limits
    // alone.
    EXPECT_EQ(GraphAddMinMax(3, &low, &high), -1);
    EXPECT_EQ(low, 3);
}

TEST_F(DebugToolsTest, HistorySlotsStayInTheRing) {
    // The slot is half the clock plus the offset, wrapped to 1024 slots. With clock 10 and offset
    // -6 that is 5 - 6 = -1, which wraps to 1023. The extreme clocks and offsets check that the
    // sum never leaves the ring.
    struct Case {
        u32 clock;
        i32 offset;
        u32 slot;
    } cases[] = {{0, 0, 0}, {0, -1, 1023}, {0, -5, 1019}, {10, -6, 1023}, {2048, 1, 1}, {0, -2049, 1023},
                 {0xFFFFFFFF, 0, 1023}, {0, 0x7FFFFFFF, 1023}, {0, -0x7FFFFFFF - 1, 0}};
    for (const Case &k : cases) {
        RaceClock = k.clock;
        EXPECT_EQ(HistorySlot(k.offset), k.slot) << k.clock << " " << k.offset;
    }
    // Clock 200 is slot 100, the one checked below.
    RaceClock = 200;
    ClearHistory();
    AddHistory(2, 40);
    AddHistory(2, 30);  // the larger stays
    EXPECT_EQ(HistoryRing[2][100], 40);
    HistoryRing[2][101] = 9;
    // Clock 198 is slot 99, so slots 100 and 101 now lie ahead of the newest sample. They are set
    // to -1, the mark for no sample, so that older values don't show up as if they were new.
    RaceClock = 198;
    AddHistory(2, 1);  // clears the 50 ahead
    EXPECT_EQ(HistoryRing[2][101], -1);
    EXPECT_EQ(HistoryRing[2][100], -1);
    AddHistory(40, 1);  // no such row
    RaceClock = 0;
}

// ---- viewed sections ----

TEST_F(DebugToolsTest, ViewRowsHoldThirtyOneAndCloseGapsAndIgnoreSectionsOffTheTrack) {
    // A row has 32 entries and the last must stay free for the end mark, which leaves 31 sections.
    // Here entry v holds section v, so later positions are easy to follow.
    for (i16 v = 0; v < 31; ++v) ASSERT_EQ(AddViewSection(5, v), 0);
    const ViewSectionRow full = ViewSectionList[5];
    EXPECT_EQ(full.Sections[31], 0xFFFF);
    // Section 35 exists on the 40-section straight, so only the full row can be the reason for
    // refusing it. The comparison covers the whole row, including the end mark.
    EXPECT_EQ(AddViewSection(5, 35), -1);  // the 32nd
    EXPECT_EQ(memcmp(&full, &ViewSectionList[5], sizeof full), 0);
    // Adding a section already in the row succeeds even when the row is full, because nothing has
    // to be stored.
    EXPECT_EQ(AddViewSection(5, 3), 0);  // already there
    EXPECT_EQ(memcmp(&full, &ViewSectionList[5], sizeof full), 0);
    // Removing the first entry moves the others down by one: section 1 goes to entry 0, section 30
    // to entry 29, and the end mark to entry 30.
    EXPECT_EQ(RemoveViewSection(5, 0), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[0], 1);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 30);
    EXPECT_EQ(ViewSectionList[5].Sections[30], 0xFFFF);
    // The first toggle finds section 30 in entry 29 and takes it out. The second no longer finds
    // it and adds it at the end again.
    EXPECT_EQ(ToggleViewSection(5, 30), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 0xFFFF);
    EXPECT_EQ(ToggleViewSection(5, 30), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 30);
    // Sections outside the track's 40, the table's 1000 included.
    const ViewSectionRow before = ViewSectionList[6];
    // Either argument can be the bad one, the row or the section to be viewed. 40 is the first
    // number past the straight, whose sections are 0 to 39.
    for (i16 bad : {(i16)1000, (i16)40, (i16)-1, (i16)32767}) {
        EXPECT_EQ(AddViewSection(6, bad), -1);
        EXPECT_EQ(AddViewSection(bad, 6), -1);
        EXPECT_EQ(RemoveViewSection(bad, 6), -1);
        EXPECT_EQ(ToggleViewSection(bad, 6), -1);
    }
    EXPECT_EQ(memcmp(&before, &ViewSectionList[6], sizeof before), 0);
}

TEST_F(DebugToolsTest, TheMouseStepsTheEditedSectionAndItsButtonsAddAndRemove) {
    // The row that is edited belongs to the section the car is on, so everything added below lands
    // in row 4.
    CarTable[0]->TrackSection = 4;
    // EditSection carries over from case to case. A move of 1 to the right is ignored, 2 gives one
    // step, and 16 gives two, from 1 to 3. To the left -5 and -9 give one step and -17 gives two.
    struct Case {
        i16 dx;
        u16 buttons;
        i16 section;
    } cases[] = {{1, 1, 0}, {2, 1, 1}, {-5, 1, 0}, {3, 0, 1}, {16, 0, 3}, {-17, 0, 1}, {0, 0, 1}, {-9, 0, 0}};
    EditSection = 0;
    for (const Case &k : cases) {
        Frame({}, k.dx, 0, k.buttons);
        EditViewSections(0);
        EXPECT_EQ(EditSection, k.section) << k.dx << " " << k.buttons;
    }
    EXPECT_EQ(ViewSectionList[4].Sections[0], 0);  // added under button 1
    EXPECT_EQ(ViewSectionList[4].Sections[1], 1);
    EditSection = 1;
    Frame({}, 0, 0, 2);
    EditViewSections(0);
    EXPECT_EQ(ViewSectionList[4].Sections[1], 0xFFFF);
    Frame({}, -2, 0, 0);
    EditViewSections(0);
    EXPECT_EQ(EditSection, 0);
    Frame({}, -1, 0, 0);  // wraps
    EditViewSections(0);
    EXPECT_EQ(EditSection, 39);
}

TEST_F(DebugToolsTest, TheToolsTakeTheFramesMouseAsTheRaceLoopReadIt) {
    RaceMouseDX = 12;
    RaceMouseDY = -3;
    RaceMouseButtons = 2;
    ReadToolInput();
    EXPECT_EQ(ToolKeys.Dx, 12);
    EXPECT_EQ(ToolKeys.Dy, -3);
    EXPECT_EQ(ToolKeys.Buttons, 2);
    // Every later ReadToolInput copies these globals, so they go back to zero before the next
    // test.
    RaceMouseDX = RaceMouseDY = 0;
    RaceMouseButtons = 0;
}

// ---- markers without a world ----

TEST_F(DebugToolsTest, MarkerSlotsOutsideTheTableAndMissingShapesDoNothing) {
    EXPECT_EQ(ClearMarkerObjects(), -1);
    // The table has 16 slots, so 16 is the first number outside it, and (u16)-1 is 65535. The
    // third call names a valid slot but a shape that can't be found, and must leave that slot
    // empty too.
    PlaceMarkerObject("ARROWRED", 16, 0, 0, 0);
    PlaceMarkerObject("ARROWRED", (u16)-1, 0, 0, 0);
    PlaceMarkerObject("NOSUCHSHAPE", 3, 0, 0, 0, 100);
    for (const MarkerSlot &m : MarkerSlots) EXPECT_EQ(m.Handle, 0xFFFF);
    // Slot 3 is valid but empty and slot 16 is outside the table. Both calls answer 0xFFFF, the
    // same value that marks an empty slot.
    EXPECT_EQ(SetIndicatorAngles(3, 1, 2, 3), (i16)0xFFFF);
    EXPECT_EQ(RotateIndicator(16, 1, 2, 3), (i16)0xFFFF);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(KeyHit());
}

// ---- overlay mode 7, the sound and speed editors ----

TEST_F(DebugToolsTest, ModeSevenStepsTheSectionMaskOnlyWhileNoEditorIsOn) {
    // The masks are global and keep their changes between tests, so they are put back to their
    // default first.
    ResetExtraCollisionMasks();
    CarTable[0]->TrackSection = 12;
    DebugAllCars = 7;
    HeadlessPressKey(78);
    // The mask steps when the key goes down, not for as long as it is held, so two frames with key
    // 78 down add only 1.
    RunDebugTools();
    RunDebugTools();  // held, not pressed again
    EXPECT_EQ(ExtraCollisionMask(12), DEFAULT_EXTRA_COLLISION_MASK + 1);
    // The text is in hexadecimal: the default mask of 11 plus 1 is 12, shown as c. It appears once
    // although the tools ran twice.
    EXPECT_STREQ(DebugTextA, "mask=c\n");
    HeadlessReleaseKey(78);
    RunDebugTools();
    DebugTextA[0] = 0;
    // Thirteen steps down from 12 pass zero and give -1, kept as 0xFF. Each step needs a frame
    // with the key up, or the next press would count as held.
    for (int n = 0; n < 13; ++n) {
        HeadlessPressKey(74);
        RunDebugTools();
        HeadlessReleaseKey(74);
        RunDebugTools();
    }
    EXPECT_EQ(ExtraCollisionMask(12), 0xFF);  // below 0 it wraps as a byte
    // With an editor on, key 78 belongs to that editor and the mask must not move. Section 11
    // still has its default, so only the section under the car was ever changed.
    EditorMode = EDITOR_TRACK;
    HeadlessPressKey(78);
    RunDebugTools();
    EXPECT_EQ(ExtraCollisionMask(12), 0xFF);
    EXPECT_EQ(ExtraCollisionMask(11), DEFAULT_EXTRA_COLLISION_MASK);
}

TEST_F(DebugToolsTest, TheSoundEditorTogglesBitsOfTheEditedSection) {
    ToolSwitches.SoundEdit = 1;
    EditSection = 3;
    const u16 before = SectionSoundFlags(3);
    // The step key 78 comes last so that both toggles still fall on section 3. Keys 2 to 13 stand
    // for bits 0 to 11, so key 2 flips 0x001 and key 13 flips 0x800, together 0x801.
    for (u8 scan : {(u8)2, (u8)13, (u8)78}) {
        HeadlessPressKey(scan);
        RunDebugTools();
        HeadlessReleaseKey(scan);
        RunDebugTools();
    }
    EXPECT_EQ(SectionSoundFlags(3), before ^ 0x801);
    EXPECT_EQ(EditSection, 4);
    // The same keys adjust no speed while the sound editor has them.
    const i16 speed = TrackSections[CarTable[0]->TrackSection].TargetSpeed;
    ToolSwitches.AdjustSpeed = 1;
    HeadlessPressKey(13);
    RunDebugTools();
    EXPECT_EQ(TrackSections[CarTable[0]->TrackSection].TargetSpeed, speed);
    // Key 13 is still down from above. Once the sound editor lets go of it, the next frame raises
    // the speed by 44 without a new press.
    ToolSwitches.SoundEdit = 0;
    RunDebugTools();
    EXPECT_EQ(TrackSections[CarTable[0]->TrackSection].TargetSpeed, speed + 44);
}


// ---- the camera editor ----

class CameraEditorTest : public DebugToolsTest {
  protected:
    void SetUp() override {
        DebugToolsTest::SetUp();
        // Cameras added by an earlier test are cleared first, so the two added here get the
        // numbers 0 and 1 that the tests use.
        memset(&TrackCameras, 0, sizeof TrackCameras);
        // Positions are x, height and distance along the track. A section of the straight is 1280
        // long, so 1280 * 5 places camera 0 in section 5 and 1280 * 25 places camera 1 in section
        // 25.
        const i32 a[4] = {100, 50, 1280 * 5, 0}, b[4] = {-100, 60, 1280 * 25, 0}, f[4] = {0, 0, 0, 0};
        ASSERT_EQ(AddTrackCamera(5, a, f), 0);
        ASSERT_EQ(AddTrackCamera(25, b, f), 0);
        // Section 6 is nearer to the camera in section 5, so camera 0 is the one the editor picks
        // up for this car. The small odd values of xp and yp make copied positions easy to
        // recognise.
        CarTable[0]->TrackSection = 6;
        CarTable[0]->xp = 7;
        CarTable[0]->yp = 8;
        CarTable[0]->zp = 1280 * 6;
        ResetGameViews();
        // The editor changes track cameras only in a view with VF_TRACKCAM. View 3 gets the flag
        // and view 0 loses it, so a test can choose the kind of editing by the view alone.
        GameViews[3].Flags |= VF_TRACKCAM;
        GameViews[0].Flags &= ~VF_TRACKCAM;
        CameraControls[0]->View = 3;
        EditorMode = EDITOR_CAMERAS;
    }
    // One frame of the editor with the keys held and the mouse moved.
    void Edit(std::initializer_list<u8> held, i16 dx = 0, i16 dy = 0, u16 buttons = 0) {
        Frame(held, dx, dy, buttons);
        EditTrackCameras(CameraControls[0]);
        Release(held);
    }
};

TEST_F(CameraEditorTest, AddingAsksPlacesTheCameraBesideTheCarAndMakesItCurrent) {
    // The answer to the yes or no question is typed ahead, so it is already waiting when the
    // editor asks. Key 49 says no and key 21 says yes.
    Type(49);
    Edit({30});  // answered no
    EXPECT_EQ(TrackCameras.Count, 2);
    Type(21);
    Edit({30});
    ASSERT_EQ(TrackCameras.Count, 3);
    EXPECT_EQ(Message(), "ADDED CAMERA");
    EXPECT_EQ(EditedCamera, 2);
    EXPECT_EQ(TrackCameras.Home[2], 6);  // the car's section
    // The new camera stands 500 to the side of the car, whose xp is 7, and it looks at the car's
    // own place.
    EXPECT_EQ(TrackCameras.Position[2][0], 507);
    EXPECT_EQ(TrackCameras.Focus[2][2], 1280 * 6);
    EXPECT_EQ(TrackCameras.FirstSection[2], AUTOMATIC_RANGE);
    // The count is set to the limit directly, without filling in the cameras, because only the
    // count decides whether there is room.
    TrackCameras.Count = MAXTRKCAMS;
    Type(21);
    Edit({30});
    EXPECT_EQ(Message(), "FAILED TO ADD CAMERA");
    EXPECT_EQ(TrackCameras.Count, MAXTRKCAMS);
}

TEST_F(CameraEditorTest, WithoutACameraForTheSectionOnlyAddingActs) {
    memset(&TrackCameras, 0, sizeof TrackCameras);
    // After the memset every section would name camera 0, since 0 is a valid camera number. Each
    // one has to be marked as having no camera.
    for (u16 &c : TrackCameras.SectionCamera) c = NO_CAMERA;
    EditedCamera = NO_EDITED_CAMERA;
    const TrackCameraSet before = TrackCameras;
    // These are the keys for stepping, deleting and moving the range. Yes is typed ahead each
    // time, so nothing is held back merely for want of an answer, and the mouse and its buttons
    // are in use as well.
    for (u8 key : {(u8)78, (u8)74, (u8)14, (u8)26, (u8)27}) {
        Type(21);
        Edit({key}, 5, 5, 1);
        Edit({42, 31}, 5, 5, 3);
    }
    EXPECT_EQ(memcmp(&before, &TrackCameras, sizeof before), 0);
    EXPECT_EQ(EditedCamera, NO_EDITED_CAMERA);
    Type(21);
    Edit({30});
    EXPECT_EQ(TrackCameras.Count, 1);
    EXPECT_EQ(EditedCamera, 0);
}

TEST_F(CameraEditorTest, TheEditedCameraPersistsAndIsRetakenAfterADeletePastTheCount) {
    // One command turns on the first editor and three more lead to track editing, the fourth in
    // the order. One further command later reaches the camera editor.
    EditorMode = EDITOR_OFF;
    DebugToolCommand(10);
    for (int k = 0; k < 3; ++k) DebugToolCommand(10);
    ASSERT_EQ(EditorMode, EDITOR_TRACK);
    Frame({});
    TrackEditMode(CameraControls[0]);
    EXPECT_EQ(EditedCamera, 0);  // the car's section's
    Frame({78});
    TrackEditMode(CameraControls[0]);
    Release({78});
    EXPECT_EQ(EditedCamera, 1);
    EXPECT_EQ(Message(), "EDITTING CAMERA 1");
    DebugToolCommand(10);
    ASSERT_EQ(EditorMode, EDITOR_CAMERAS);
    Edit({});
    EXPECT_EQ(EditedCamera, 1);  // not put back to the section's
    // With two cameras, one step up from camera 1 gives 2, which equals the count and becomes 0.
    // The step down from 0 goes back to 1.
    Edit({78});
    EXPECT_EQ(EditedCamera, 0);  // wraps over the count
    Edit({74});
    EXPECT_EQ(EditedCamera, 1);
    Type(21);
    Edit({14});
    EXPECT_EQ(Message(), "DELETED TRACK CAMERA");
    EXPECT_EQ(TrackCameras.Count, 1);
    // Deleting camera 1 leaves a count of 1, so the edited number 1 no longer names a camera. The
    // next frame sees this and takes the camera of the car's section, number 0.
    Edit({});
    EXPECT_EQ(EditedCamera, CarTrackCamera(CarTable[0]));
    EXPECT_EQ(EditedCamera, 0);
}

TEST_F(CameraEditorTest, StillAndPanningSwapWithTheirRangesAndTheBracketsMoveOnlyAFixedRange) {
    EditedCamera = 0;
    Edit({26}, 4, 0, 0);  // automatic: the brackets change nothing
    EXPECT_EQ(TrackCameras.FirstSection[0], AUTOMATIC_RANGE);
    EXPECT_EQ(Message(), "");
    Type(21);
    // Changing to a still camera gives it a fixed range, sections 5 to 7 around the car's section
    // 6, and turns its focus to the car, whose xp is 7.
    Edit({42, 31});
    EXPECT_EQ(Message(), "CAMERA CHANGED TO STILL CAMERA");
    EXPECT_EQ(TrackCameras.Kind[0], 1);
    EXPECT_EQ(TrackCameras.FirstSection[0], 5);
    EXPECT_EQ(TrackCameras.LastSection[0], 7);
    EXPECT_EQ(TrackCameras.Focus[0][0], 7);
    // A mouse move of -3 takes the start of the range back by one section, from 5 to 4. The table
    // from section to camera is brought up to date in the same frame, so section 4 now names
    // camera 0.
    Edit({26}, -3, 0, 0);
    EXPECT_EQ(TrackCameras.FirstSection[0], 4);
    EXPECT_EQ(Message(), "THIS CAMERA ACTIVE FOR SECTS 4 TO 7");
    EXPECT_EQ(TrackCameras.SectionCamera[4], 0);
    Edit({27}, 2, 0, 1);  // the bracket ends the frame: the button moves nothing
    EXPECT_EQ(TrackCameras.LastSection[0], 8);
    EXPECT_EQ(TrackCameras.Position[0][0], 100);
    Type(21);
    Edit({42, 31});
    EXPECT_EQ(Message(), "CAMERA CHANGED TO PANNING CAMERA");
    EXPECT_EQ(TrackCameras.Kind[0], 0);
    EXPECT_EQ(TrackCameras.FirstSection[0], AUTOMATIC_RANGE);
}

TEST_F(CameraEditorTest, TheMouseMovesPositionOrFocusAndZMovesItFaster) {
    EditedCamera = 1;
    // Button 1 moves the camera over the ground: x goes from -100 to -90, and the distance falls
    // by dy, so pushing the mouse away, a negative dy, moves the camera forward.
    Edit({}, 10, 4, 1);
    EXPECT_EQ(TrackCameras.Position[1][0], -90);
    EXPECT_EQ(TrackCameras.Position[1][2], 1280 * 25 - 4);
    // Button 2 changes the height from dy alone, so a sideways move does nothing. With Z held one
    // unit counts 32, and a dy of 2 lowers the camera by 64.
    Edit({44}, 1, 0, 2);
    EXPECT_EQ(TrackCameras.Position[1][1], 60);
    Edit({44}, 0, 2, 2);
    EXPECT_EQ(TrackCameras.Position[1][1], 60 - 64);
    // Key 42 sends the same movement to the focus point, and the position keeps its -90.
    Edit({42}, 3, 0, 1);
    EXPECT_EQ(TrackCameras.Focus[1][0], 3);
    EXPECT_EQ(TrackCameras.Position[1][0], -90);
    // Moved far along the track, its home follows.
    Edit({44}, 0, -400, 1);
    // At 32 a unit the move adds 12800 to 31996 and gives 44796. That is 4 short of 1280 * 35, and
    // the home becomes 35 and not 34, so it goes by the nearest section.
    EXPECT_EQ(TrackCameras.Home[1], 35);
}

TEST_F(CameraEditorTest, OutsideATracksideViewTheMouseEditsTheViewsLookAt) {
    CameraControls[0]->View = 0;
    const TrackCameraSet before = TrackCameras;
    // A full turn is 4096 units, so 1024 is a quarter. At distance zero the turn leaves LookAt at
    // zero, so the editor has to remember the angle itself. The next move of 100 then lands wholly
    // on x.
    Edit({}, 1024, 0, 1);  // a quarter turn
    Edit({}, 100, -30, 2);  // 100 away, 30 up
    EXPECT_EQ(GameViews[0].LookAt[0], 100);
    EXPECT_EQ(GameViews[0].LookAt[1], 30);
    EXPECT_EQ(GameViews[0].LookAt[2], 0);
    EXPECT_EQ(memcmp(&before, &TrackCameras, sizeof before), 0);
}

TEST_F(CameraEditorTest, TrackEditModeLocksTheScannerAndShowsTheHome) {
    Frame({38});
    TrackEditMode(CameraControls[0]);
    Release({38});
    EXPECT_EQ(Message(), "SCANNER LOCK TO CAR MODE ON");
    EXPECT_EQ(ScannerLockToCar, 1);
    // The home shown is that of the edited camera, 5, and not the car's section, which is 6.
    Frame({35});
    TrackEditMode(CameraControls[0]);
    Release({35});
    EXPECT_EQ(Message(), "HOME SECTION 5");
}

// ---- readouts ----

TEST_F(DebugToolsTest, EachReadoutPrintsItsCarsWordsExactly) {
    CarControl *c = CarTable[0];
    c->TrackSection = 7;
    c->SectionX = -120;
    c->SectionDist = 640;
    RainLevel = 230;
    c->cornercode = 3;
    RoadEdges[7] = {-300, 350, -900, 950, 0};
    c->PartDamage[0][0] = 12;
    c->PartDamage[1][0] = 34;
    // The four digit groups differ so that the order shows: each flag word is printed with its low
    // half first, giving 5678 1234 and then 1 abcd.
    c->Flags = 0x12345678;
    c->Flags2 = 0xABCD0001;
    c->WrongWay = 1;
    RaceStarted = 1;
    c->SpeedMph = 87;
    c->TargetSpeed = MphToSpeed(95);
    c->AIRpm = 7000;
    c->steer = -12;
    c->throttle = 4095;
    for (i16 k = 0; k < 4; ++k) c->wheelsurface[k] = (i16)(k + 1);
    TrackSections[7].TargetSpeed = (i16)MphToSpeed(120);
    c->AICornerCount = 2;
    c->AIStraightCount = 4;
    c->RoadGradient = 0x1f;
    c->BikeGradient = 0x200;
    const i16 heights[4] = {1, -2, 3, -4};
    for (i16 k = 0; k < 4; ++k) c->wheelheight[k] = heights[k];
    c->PitStopsPlanned = 2;
    c->PitStopsDone = 1;
    c->LapsToNextStop = 5;
    c->PitStopWait = 30;
    c->PitStopTime = 400;
    // Car 0 in second place has car 1 directly ahead and car 2 directly behind. Readouts 8, 9 and
    // 10 need this order to show its own status and those of its two neighbours.
    c->RacePos = 2;
    CarTable[1]->RacePos = 1;
    CarTable[2]->RacePos = 3;
    strcpy(DebugTextA, "text a");
    strcpy(DebugTextB, "text b");
    // The drivers' status texts of their last decisions.
    strcpy(AICarStates[0].status, "Clear track");
    strcpy(AICarStates[1].status, "Overtake");
    strcpy(AICarStates[2].status, "Give way");
    // The index is the readout number, so a new readout needs its text at the same place here.
    const std::string expected[15] = {
        "text a",
        "text b",
        "Sct7[x-120,d640]/40, Wet=230 CNR3, Rd-300,350,-900,950 BikeDamage 12/34",
        "SFlags 5678 1234    1 abcd WrongWay  Handbrake Off  RaceStarted",
        " 87( 94)mph, RPM 7000, s-12,t4095,b0, DDc0,s0 WhlSfc(1 2 3 4)",  // 95 mph is 94.x in speed units
        "Section Speed " + std::to_string(SpeedToMph(MphToSpeed(120))) + "mph (use +- to modify)",
        "0 poly=64/" + std::to_string(MostPolygonsDrawn()) + " Obj=32",  // the most of any race run before
        " 3,0 Focal0 HH0 Aspect0 SectX-120 D 640 Stopped=0/0",
        "us 0: \"Clear track\"",
        "-  1: \"Overtake\"",
        "+  2: \"Give way\"",
        "Grad Road 1f Bike200 H[1,-2,3,-4]",
        "AI\n\n 0\nCornering 2 Straight Sections 4\n",
        "",  // the memory report, not the car's (the readout display's tests)
        "Pit Strategy\n2 Stops, Done 1, Next In 5 Laps\nwaitinpit 30 PitStopTime 400\n",
    };
    FramesPerSecond = 0;
    PolygonsDrawn = 64, ObjectsDrawn = 32;  // the last frame's
    CameraControls[0]->View = 3;
    char text[READOUT_BYTES];
    for (u16 n = 0; n < 15; ++n) {
        if (n == MEMORY_READOUT) continue;
        FormatReadout(n, CameraControls[0], text, sizeof text);
        EXPECT_EQ(text, expected[n]) << n;
    }
    // A computer car's speed readout.
    CameraControls[0]->FollowedCar = 1;
    // Only FollowedCar was changed, while FollowedCarRecord still points to car 0. The 5 mph in
    // the text shows that the readout finds its car by number.
    CarTable[1]->SpeedMph = 5;
    CarTable[1]->SpinRate = -3;
    CarTable[1]->AICornerCount = 2;
    FormatReadout(4, CameraControls[0], text, sizeof text);
    EXPECT_STREQ(text, "  5(  0)mph, WhlSfc(0 0 0 0) cnt2,spn-3");
    FormatReadout(2, CameraControls[0], text, 8);  // cut to the buffer
    EXPECT_STREQ(text, "Sct0[x0");
    RainLevel = 100;
    RaceStarted = 0;
}

TEST_F(DebugToolsTest, OverlayLinesAndTheirEnabledState) {
    const char *lines[11] = {"Mode 0", "24", "Adjust model offsets", "Adjust camera position using number pad",
                             "Adjust camera look at position using number pad", "Pan around bike using mouse",
                             "Mode 6", "Adjust collision mask for this section", "Add viewed sections mode",
                             "Mode 9", "Adj anim +- \"\""};
    FramesPerSecond = 24;
    char text[128];
    for (i16 mode = 0; mode <= 10; ++mode) {
        FormatOverlayLine(mode, text, sizeof text);
        EXPECT_STREQ(text, lines[mode]);
    }
    // Mode 1 needs the debug display, while an editor can take other modes away: the animation
    // editor disables mode 7 and enables mode 10.
    EXPECT_FALSE(OverlayModeEnabled(1));
    DebugDisplay = 1;
    EXPECT_TRUE(OverlayModeEnabled(1));
    EXPECT_TRUE(OverlayModeEnabled(7));
    EditorMode = EDITOR_ANIMATION;
    EXPECT_FALSE(OverlayModeEnabled(7));
    EXPECT_TRUE(OverlayModeEnabled(10));
    EXPECT_FALSE(OverlayModeEnabled(6));
}

TEST_F(DebugToolsTest, TheSmallReadoutRoutines) {
    char text[4096];
    // Eight characters go on a line, so the first line ends after 33. The 97 characters from 26 to
    // 122 make 12 full lines and leave the z alone on the last, without a line end.
    FormatCharacterSet(26, 122, text, sizeof text);
    const std::string set = text;
    EXPECT_EQ(set.rfind("26 \"\x1a\",27 \"\x1b\",", 0), 0u);
    EXPECT_NE(set.find("33 \"!\"\n34 \"\"\"," ), std::string::npos);
    EXPECT_EQ(std::count(set.begin(), set.end(), '\n'), 12);
    EXPECT_EQ(set.substr(set.size() - 8), "122 \"z\",");

    // A third value of 0 gives 0 even when the second is 0 as well. Otherwise a second value of
    // zero or less gives the largest i32 instead of a division.
    struct Ratio {
        i32 a, b, c, result;
    } ratios[] = {{50, 200, 0, 0}, {50, 0, 10, 0x7FFFFFFF}, {50, 0, 0, 0}, {3, 10, 9, 30}, {7, -5, 3, 0x7FFFFFFF}};
    for (const Ratio &r : ratios) EXPECT_EQ(DebugRatio(r.a, r.b, r.c), r.result) << r.a << " " << r.b << " " << r.c;

    // Each call moves the distance by at most 1 and keeps it from 12 to 64. It grows at rates 13
    // and 100, shrinks at 11, and stays as it is at 12.
    struct Distance {
        i32 rate;
        i16 before, after;
    } distances[] = {{13, 12, 13}, {60, 64, 64}, {11, 13, 12}, {5, 12, 12}, {12, 30, 30}, {100, 63, 64}};
    for (const Distance &d : distances) {
        DrawDistance = d.before;
        AutomaticDrawDistance(d.rate);
        EXPECT_EQ(DrawDistance, d.after) << d.rate << " " << d.before;
    }

    // The number takes the place of the first % and ends the text, so "% of %" becomes just 7. A
    // long result is cut to leave room for the closing zero: 6 bytes hold abc12.
    struct Into {
        const char *text;
        i32 number;
        u32 bytes;
        const char *out;
    } intos[] = {{"LAP %", 5, 16, "LAP 5"},     {"% of %", 7, 16, "7"},     {"none", 3, 16, "none"},
                 {"abc%def", 123456789, 6, "abc12"}, {"%", -40, 2, "-"}, {"", 1, 4, ""}};
    for (const Into &k : intos) {
        char out[32];
        memset(out, '#', sizeof out);
        NumberIntoText(k.text, k.number, out, k.bytes);
        EXPECT_STREQ(out, k.out) << k.text;
        EXPECT_EQ(out[k.bytes], '#') << k.text;  // nothing written past the buffer
    }

    EXPECT_EQ(ByteNot(0), 1);
    EXPECT_EQ(ByteNot(1), 0);
    EXPECT_EQ(ByteNot(0x80), 0);

    EXPECT_EQ(UsedObjectHandles(), 0);
    RamObject fake{};
    // Used handles are counted by their pointers, so the same object in two slots counts twice.
    // Slot 999 checks that the count reaches that far into the table.
    RamObjectHandles[3] = RamObjectHandles[999] = &fake;
    EXPECT_EQ(UsedObjectHandles(), 2);
    // The object lives on this function's stack, so its address must leave the global table before
    // the test returns.
    RamObjectHandles[3] = RamObjectHandles[999] = nullptr;
}

TEST_F(DebugToolsTest, CarStateMemoryAndConsoleLines) {
    // Fields not set below stay zero and are still printed, as RearWing 0 shows. Thirty line ends
    // with none after the last line make 31 lines.
    CarSetup setup{};
    setup.xp = 1;
    setup.yp = 2;
    setup.zp = 3;
    setup.yag = 4;
    setup.FrntWing = 5;
    setup.Gears[5] = 66;
    setup.AutoGear = 9;
    char text[1024];
    FormatCarState(&setup, text, sizeof text);
    const std::string state = text;
    EXPECT_EQ(state.rfind("xp 1\nyp 2\nzp 3\nyag 4\nFrntWing 5\nRearWing 0\nTGrade[0] 0\n", 0), 0u);
    EXPECT_NE(state.find("\nGears[5] 66\nFuel 0\n"), std::string::npos);
    EXPECT_EQ(state.substr(state.size() - 11), "\nAutoGear 9");
    EXPECT_EQ(std::count(state.begin(), state.end(), '\n'), 30);

    FormatMemoryUsage(false, text, sizeof text);
    std::string memory = text;
    const char *labels[] = {"\nCurrent RAM usage :", " ROM Coords.", " Facets.", " Textures.", " ROM Objects.",
                            " RAM Objects.", " Lights.", "\nCurrent RAM used : "};
    size_t at = 0;
    for (const char *label : labels) {
        // Each search starts where the one before it succeeded, so the labels must appear in this
        // order and not just somewhere in the text.
        at = memory.find(label, at);
        EXPECT_NE(at, std::string::npos) << label;
    }
    EXPECT_EQ(memory.find("MaxTCoords"), std::string::npos);
    FormatMemoryUsage(true, text, sizeof text);
    memory = text;
    EXPECT_NE(memory.find("\nMaxTCoords "), std::string::npos);

    CarTable[0]->RacePos = 3;
    CarTable[0]->Lap = 2;
    CarTable[0]->CurrTyres = 1;
    CarTable[0]->TrackSection = 7;
    CarTable[0]->SectionDist = 640;
    FormatCarLine(0, text, sizeof text);
    EXPECT_STREQ(text, "POS 3/3 LAP 2 Tyre1 TS7 AR0 OLF0");
    FormatCarBoxLabel(0, text, sizeof text);
    EXPECT_STREQ(text, "P3 Id  0 D 640");
    FormatAllocatorLine(4, 100, text, sizeof text);
    EXPECT_STREQ(text, "Index 4 uses 100 bytes.\n");
    // There is no car 9 among the three. The buffer is emptied, so the line written before it
    // can't be shown again by mistake.
    FormatCarLine(9, text, sizeof text);
    EXPECT_STREQ(text, "");
}

}  // namespace
