// The developer tools of the race: their way in through the race keys, the
// debug texts, the graph, the viewed-section rows, the menus' tables, the
// camera editor, the collision-mask mode and the sound and speed editors, on
// straights and cars made in memory.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/pending_present.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_keys.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/tools/debug_menus.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/debug_tools.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/tool_state.h"
#include "game/track/tools/view_sections.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_load.h"
#include "game/track/track_sound.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

class DebugToolsTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        AllocCameraControls();
        MakeCars(3, 0x1);
        CameraControls[0]->FollowedCar = CameraControls[0]->OwnCar = 0;
        CameraControls[0]->FollowedCarRecord = CarTable[0];
        UseStraight(40);
        for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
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
        for (u32 s = 0; s < 256; ++s) HeadlessReleaseKey((u8)s);
        TrackReady = 0;
        GameConfig.Debug = 0;
        FreeCameraControls();
        RaceTest::TearDown();
    }
    static void Type(u8 scan) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
    // The keys held for one tools frame (released after), the mouse as given.
    void Frame(std::initializer_list<u8> held, i16 dx = 0, i16 dy = 0, u16 buttons = 0) {
        for (u8 k : held) HeadlessPressKey(k);
        ReadToolInput();
        ToolKeys.Dx = dx;
        ToolKeys.Dy = dy;
        ToolKeys.Buttons = buttons;
    }
    void Release(std::initializer_list<u8> held) {
        for (u8 k : held) HeadlessReleaseKey(k);
        ReadToolInput();
    }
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
        ResetDebugTools();
        DebugAllCars = 0;
        DebugDisplay = 0;
        Type(71);  // numeric 7: overlay mode
        Type(73);  // numeric 9: readout
        Type(79);  // numeric 1: editor
        EXPECT_EQ(HandleRaceKeys(), 0);
        EXPECT_EQ(DebugAllCars, k.acts ? 1 : 0) << (int)k.debug << (int)k.ready;
        EXPECT_EQ(ReadoutNumber, k.acts ? 1 : 0);
        EXPECT_EQ(DebugDisplay, k.acts ? 1 : 0);
        EXPECT_EQ(EditorMode, k.acts ? EDITOR_RACING_LINE : EDITOR_OFF);
    }
}

TEST_F(DebugToolsTest, TheModesWrapAndEachChangeShowsItsName) {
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
    struct Case {
        u8 key;
        const char *message;
    } cases[] = {
        {17, "SCAN WHOLE TRACK ON"},    {17, "SCAN WHOLE TRACK OFF"},    {20, "EDIT TRACK SOUND MODE ON"},
        {30, "ADJUST SPEED DATA MODE ON"}, {31, "SCANNER SWITCHED ON"},     {34, "GRAPH MODE ON"},
        {38, "LIMITED RENDER ON"},     {47, "DONE"},                    {19, "DONE"},
        {2, "SAVED CARSETUP.TXT"},     {3, "LOADED CARSETUP.TXT"},      {46, "CANCELLED"},
    };
    for (const Case &k : cases) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        // Keys outside the table (3 among them) are passed over.
        Type(4);
        Type(0x2C);
        Type(k.key);
        EXPECT_EQ(DebugMenu(), k.key);
        EXPECT_EQ(Message(), k.message) << (int)k.key;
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
    Type(30);
    DebugMenu();
    EXPECT_EQ(ToolSwitches.AdjustSpeed, 0);
    EXPECT_EQ(Message().rfind("SAVED SPEED ", 0), 0u) << Message();
}

TEST_F(DebugToolsTest, TheSaveMenuCancels) {
    Type(4 + 40);  // not in the table
    Type(46);
    EXPECT_EQ(SaveFileMenu(), 46);
    EXPECT_EQ(Message(), "CANCELLED");
}

// ---- debug texts ----

TEST_F(DebugToolsTest, DebugTextsTakeOnlyTheCameraCarInAllCarsModeAndDropWhatDoesNotFit) {
    AddDebugText(nullptr, "one ");
    AddDebugText(CarTable[0], "camera car, mode off ");
    EXPECT_STREQ(DebugTextA, "one ");
    DebugAllCars = 1;
    AddDebugText(CarTable[1], "not the camera car ");
    AddDebugText(CarTable[0], "two");
    EXPECT_STREQ(DebugTextA, "one two");
    AddDebugText(nullptr, nullptr);
    EXPECT_STREQ(DebugTextA, "");
    const std::string fits(1023, 'a'), over(1024, 'b');
    AddDebugText(nullptr, over.c_str());
    EXPECT_STREQ(DebugTextA, "");
    AddDebugText(nullptr, fits.c_str());
    EXPECT_EQ(strlen(DebugTextA), 1023u);
    AddDebugText(nullptr, "c");  // would leave no room for the end
    EXPECT_EQ(strlen(DebugTextA), 1023u);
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
    EXPECT_EQ(CopyLine(longLine.c_str(), out, 8), 3000u);
    EXPECT_STREQ(out, "xxxxxxx");
    EXPECT_EQ(out[8], '#');  // nothing past the capacity
    EXPECT_EQ(CopyLine("ab\ncd", out, sizeof out), 2u);
    EXPECT_STREQ(out, "ab");
}

// ---- the graph ----

TEST_F(DebugToolsTest, GraphCommandsGoInWholeOrNotAtAll) {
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
    EXPECT_EQ(GraphAddMinMax(3, &low, &high), -1);
    EXPECT_EQ(low, 3);
}

TEST_F(DebugToolsTest, HistorySlotsStayInTheRing) {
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
    RaceClock = 200;
    ClearHistory();
    AddHistory(2, 40);
    AddHistory(2, 30);  // the larger stays
    EXPECT_EQ(HistoryRing[2][100], 40);
    HistoryRing[2][101] = 9;
    RaceClock = 198;
    AddHistory(2, 1);  // clears the 50 ahead
    EXPECT_EQ(HistoryRing[2][101], -1);
    EXPECT_EQ(HistoryRing[2][100], -1);
    AddHistory(40, 1);  // no such row
    RaceClock = 0;
}

// ---- viewed sections ----

TEST_F(DebugToolsTest, ViewRowsHoldThirtyOneAndCloseGapsAndIgnoreSectionsOffTheTrack) {
    for (i16 v = 0; v < 31; ++v) ASSERT_EQ(AddViewSection(5, v), 0);
    const ViewSectionRow full = ViewSectionList[5];
    EXPECT_EQ(full.Sections[31], 0xFFFF);
    EXPECT_EQ(AddViewSection(5, 35), -1);  // the 32nd
    EXPECT_EQ(memcmp(&full, &ViewSectionList[5], sizeof full), 0);
    EXPECT_EQ(AddViewSection(5, 3), 0);  // already there
    EXPECT_EQ(memcmp(&full, &ViewSectionList[5], sizeof full), 0);
    EXPECT_EQ(RemoveViewSection(5, 0), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[0], 1);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 30);
    EXPECT_EQ(ViewSectionList[5].Sections[30], 0xFFFF);
    EXPECT_EQ(ToggleViewSection(5, 30), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 0xFFFF);
    EXPECT_EQ(ToggleViewSection(5, 30), 0);
    EXPECT_EQ(ViewSectionList[5].Sections[29], 30);
    // Sections outside the track's 40, the table's 1000 included.
    const ViewSectionRow before = ViewSectionList[6];
    for (i16 bad : {(i16)1000, (i16)40, (i16)-1, (i16)32767}) {
        EXPECT_EQ(AddViewSection(6, bad), -1);
        EXPECT_EQ(AddViewSection(bad, 6), -1);
        EXPECT_EQ(RemoveViewSection(bad, 6), -1);
        EXPECT_EQ(ToggleViewSection(bad, 6), -1);
    }
    EXPECT_EQ(memcmp(&before, &ViewSectionList[6], sizeof before), 0);
}

TEST_F(DebugToolsTest, TheMouseStepsTheEditedSectionAndItsButtonsAddAndRemove) {
    CarTable[0]->TrackSection = 4;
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

// ---- markers without a world ----

TEST_F(DebugToolsTest, MarkerSlotsOutsideTheTableAndMissingShapesDoNothing) {
    EXPECT_EQ(ClearMarkerObjects(), -1);
    PlaceMarkerObject("ARROWRED", 16, 0, 0, 0);
    PlaceMarkerObject("ARROWRED", (u16)-1, 0, 0, 0);
    PlaceMarkerObject("NOSUCHSHAPE", 3, 0, 0, 0, 100);
    for (const MarkerSlot &m : MarkerSlots) EXPECT_EQ(m.Handle, 0xFFFF);
    EXPECT_EQ(SetIndicatorAngles(3, 1, 2, 3), (i16)0xFFFF);
    EXPECT_EQ(RotateIndicator(16, 1, 2, 3), (i16)0xFFFF);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(KeyHit());
}

// ---- overlay mode 7, the sound and speed editors ----

TEST_F(DebugToolsTest, ModeSevenStepsTheSectionMaskOnlyWhileNoEditorIsOn) {
    ResetExtraCollisionMasks();
    CarTable[0]->TrackSection = 12;
    DebugAllCars = 7;
    HeadlessPressKey(78);
    RunDebugTools();
    RunDebugTools();  // held, not pressed again
    EXPECT_EQ(ExtraCollisionMask(12), DEFAULT_EXTRA_COLLISION_MASK + 1);
    EXPECT_STREQ(DebugTextA, "mask=c\n");
    HeadlessReleaseKey(78);
    RunDebugTools();
    DebugTextA[0] = 0;
    for (int n = 0; n < 13; ++n) {
        HeadlessPressKey(74);
        RunDebugTools();
        HeadlessReleaseKey(74);
        RunDebugTools();
    }
    EXPECT_EQ(ExtraCollisionMask(12), 0xFF);  // below 0 it wraps as a byte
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
    ToolSwitches.SoundEdit = 0;
    RunDebugTools();
    EXPECT_EQ(TrackSections[CarTable[0]->TrackSection].TargetSpeed, speed + 44);
}

}  // namespace
