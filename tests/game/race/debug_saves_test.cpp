// The save menu's files read back after an edit of each kind, the animation
// writer's round trip, saves that cannot be made (the old file kept, the
// program going on), and the racing-line editor on the generated circuit.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include "engine/core/keys.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/tools/anim_save.h"
#include "game/track/tools/animation_editor.h"
#include "game/track/tools/debug_menus.h"
#include "game/track/tools/debug_text.h"
#include "game/track/tools/racing_line_editor.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_animations.h"
#include "game/track/track_cameras.h"
#include "game/track/track_data_files.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Each test starts from two cars, the generated circuit and cleared tool state, with view 0
// following car 0, so everything the menu and the editors report is read from message slot 0. The
// tests reach the menu and the editors by typing scan codes on the headless keyboard. The
// racing-line and animation editor fixtures build on this one.
class DebugSavesTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        // The camera controls have to exist before view 0 is pointed at car 0 two lines below.
        AllocCameraControls();
        MakeCars(2, 0x1);
        CameraControls[0]->FollowedCar = 0;
        UseGeneratedCircuit();
        GameConfig.Debug = 1;
        TrackReady = 1;
        ResetDebugTools();
        DiscardKeys();
        memset(MessageSlots, 0, sizeof MessageSlots);
        // The generated circuit's own folder, as the track list names it.
        TrackListEntry &entry = TrackList[GameConfig.Track];
        // The doubled backslash is one character in the name. The track list keeps its folder
        // names with a trailing backslash, so the entry is filled in the same form.
        strcpy(entry.DirName, "circuit\\");
        strcpy(entry.FileName, "circuit");
        // Taken only after the entry is filled in, then turned to forward slashes so the tests can
        // open the same files through host paths. It is relative: calls to std::filesystem put dir
        // in front of it.
        trackDir = std::string(TrackDirectory());
        for (char &c : trackDir)
            if (c == '\\') c = '/';
    }
    void TearDown() override {
        // Releases all 256 scan codes, so a key left down by a test that stopped early is not held
        // in the next one. The counter is wider than a byte because a u8 could never reach 256.
        for (u32 s = 0; s < 256; ++s) HeadlessReleaseKey((u8)s);
        // These globals outlive the fixture, so they are put back by hand before the base class
        // tears down.
        NumAnimObjects = 0;
        TrackReady = 0;
        GameConfig.Debug = 0;
        FreeCameraControls();
        RaceTest::TearDown();
    }
    static void Type(u8 scan) {
        HeadlessPressKey(scan);
        HeadlessReleaseKey(scan);
    }
    // Runs the save menu once with its key typed beforehand, since the call does not return to the
    // test until the menu has its answer. The slots are cleared first, so the text returned can
    // only come from this save. The argument is a scan code, not the digit on the key: 2 is the
    // key marked 1, and 7 the key marked 6.
    std::string Save(u8 key) {
        memset(MessageSlots, 0, sizeof MessageSlots);
        Type(key);
        EXPECT_EQ(SaveFileMenu(), key);
        return MessageSlots[0].Text;
    }
    std::string trackDir;
};

// Every block follows the same steps: change a value in memory, save it, spoil the memory copy,
// load, and compare. Without the spoiling step a loader that did nothing would still pass.
TEST_F(DebugSavesTest, EachEditSavedByTheMenuReadsBack) {
    // A camera added.
    memset(&TrackCameras, 0, sizeof TrackCameras);
    const i32 p[4] = {11, 22, 33, 0}, f[4] = {1, 2, 3, 0};
    ASSERT_EQ(AddTrackCamera(4, p, f), 0);
    EXPECT_EQ(Save(2), "SAVED TRACK CAMERAS 0");
    // Wiping the whole table means the count of 1, the position and the home section 4 can only
    // have come from the file.
    memset(&TrackCameras, 0, sizeof TrackCameras);
    ASSERT_EQ(LoadTrackCameras(), 0);
    EXPECT_EQ(TrackCameras.Count, 1);
    EXPECT_EQ(TrackCameras.Position[0][1], 22);
    EXPECT_EQ(TrackCameras.Home[0], 4);

    // A racing point moved.
    TrackSections[9].RacingPoint.X += 77;
    // Copied after the 77 is added, so it holds the edited point. Memory is then moved back by 77
    // and the load has to restore the edit.
    const SplinePoint moved = TrackSections[9].RacingPoint;
    EXPECT_EQ(Save(3), "SAVED RACING LINE 0");
    TrackSections[9].RacingPoint.X -= 77;
    ASSERT_EQ(LoadRacingLineFile(), 0);
    EXPECT_EQ(memcmp(&TrackSections[9].RacingPoint, &moved, sizeof moved), 0);

    // A viewed section added.
    for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
    ViewSectionList[6].Sections[0] = 12;
    ViewSectionList[6].Sections[1] = 0xFFFF;
    EXPECT_EQ(Save(4), "SAVED EXTRA SECTIONS 0");
    // Overwrites the 12 with the same mark the other rows carry in their first slot, so the load
    // has to bring it back.
    ViewSectionList[6].Sections[0] = 0xFFFF;
    ASSERT_EQ(LoadViewSections(), 0);
    EXPECT_EQ(ViewSectionList[6].Sections[0], 12);
    EXPECT_EQ(ViewSectionList[6].Sections[1], 0xFFFF);

    // A mask changed.
    ResetExtraCollisionMasks();
    SetExtraCollisionMask(3, 0x5A);
    EXPECT_EQ(Save(9), "SAVED EXTRA COLLISION FILE 0");
    ResetExtraCollisionMasks();
    ASSERT_EQ(LoadExtraCollisionFile(), 0);
    // Section 3 must return with its own mask, while its neighbour 4 keeps the default. That
    // catches a file read one section out of step as well as one not read at all.
    EXPECT_EQ(ExtraCollisionMask(3), 0x5A);
    EXPECT_EQ(ExtraCollisionMask(4), DEFAULT_EXTRA_COLLISION_MASK);

    // A game view changed.
    GameViews[2].Eye[1] = 123;
    EXPECT_EQ(Save(8), "SAVED GAME VIEWS 0");
    GameViews[2].Eye[1] = 0;
    ASSERT_EQ(LoadGameViews(), 0);
    EXPECT_EQ(GameViews[2].Eye[1], 123);

    // The speed file (a new one beside an old).
    EXPECT_EQ(Save(5).rfind("SAVED SPEED ", 0), 0u);

    // The section file with a centre point moved.
    TrackSections[2].CentrePoint.Z += 5;
    const std::string sct = trackDir + "/" + TrackFileName() + ".sct";
    EXPECT_EQ(Save(20), "SAVED SCT FILE 0\n");
    const std::string saved = ReadFile(sct);
    // Asserted rather than expected, because the comparison below reads saved.size() bytes from
    // both sides and needs the file to be exactly one record per section.
    ASSERT_EQ(saved.size(), (size_t)NumSections() * sizeof(TrackSection));
    // The section file is a plain image of the records in memory, so a change to the layout of
    // TrackSection changes the file too.
    EXPECT_EQ(memcmp(saved.data(), TrackSections, saved.size()), 0);
    // Key 6 writes the same bytes as "NEWSCT.sct", then waits for a key.
    Type(57);
    EXPECT_EQ(Save(7), "SAVED NEWSCT.SCT 0");
    EXPECT_EQ(ReadFile("NEWSCT.sct"), saved);

    // The road and barrier file.
    EXPECT_EQ(Save(32), "SAVED SECTION DATUM FILE");
    const RoadEdgeRow edge = RoadEdges[5];
    // Fills the row with a pattern unlike the saved one, so that equality with the copy shows the
    // row was read from the file.
    memset(&RoadEdges[5], 0x11, sizeof RoadEdges[5]);
    EXPECT_EQ(LoadRoadData(), 0);
    EXPECT_EQ(memcmp(&RoadEdges[5], &edge, sizeof edge), 0);
}

// Saving and loading must agree on how sections are numbered whichever way the track runs. A
// direction applied on one side only would bring the bit back on another section.
TEST_F(DebugSavesTest, ASoundBitSetOnAReversedTrackReadsBackOnTheSameSection) {
    for (u8 reversed : {(u8)0, (u8)1}) {
        CurrentTrackInformation.Reversed = reversed;
        // With every section cleared, the toggle below gives 0 ^ 0x4 = 0x4, and section 3 is the
        // only one with a bit to save.
        for (i16 s = 0; s < NumSections(); ++s) SetSectionSoundFlags(s, 0);
        // As the editor sets it: the section's bits, one toggled.
        SetSectionSoundFlags(3, (u16)(SectionSoundFlags(3) ^ 0x4));
        EXPECT_EQ(Save(31), "SAVED TRACK SOUND 0");
        for (i16 s = 0; s < NumSections(); ++s) SetSectionSoundFlags(s, 0);
        ASSERT_EQ(LoadTrackSound(), 0);
        EXPECT_EQ(SectionSoundFlags(3), 0x4) << (int)reversed;
        // The neighbour must stay clear, which catches a bit that comes back one section late.
        EXPECT_EQ(SectionSoundFlags(4), 0) << (int)reversed;
    }
    // The direction belongs to the shared track information, so it is put back to forward for the
    // tests that follow.
    CurrentTrackInformation.Reversed = 0;
}

// Builds a record whose fields hold recognisable, mostly different values, so that a field written
// or read in the wrong place shows up. The caller's flags say which optional parts the record has.
// Fields not set here are zero from the initialiser, including the first stop's point.
AnimObject Record(u32 flags, i16 priority) {
    AnimObject a{};
    a.flags = flags;
    a.priority = priority;
    a.pointCount = 2;
    a.points[0] = {10, 20, 30, 0};
    a.points[1] = {-40, 50, 60, 0};
    a.stopCount = 2;
    a.stopPoint[1] = 1;
    a.stopTime[0] = 100;
    a.stopTime[1] = 250;
    a.currentPoint = 1;
    a.yAngle = 1024;
    a.objectFrames = 1;
    a.collisionFrames = 1;
    // Object and collision frames share one array: with one of each, entry 0 is the object's frame
    // and entry 1 the collision frame, and the times below run in the same order.
    strcpy(a.frameNames[0], "cone");
    strcpy(a.frameNames[1], "conecoll");
    a.frameTime[0] = 100;
    a.frameTime[1] = 40;
    a.mass = 5;
    a.radius = 6;
    a.height = 7;
    a.topple = 30;
    a.mph = 50;
    a.swing = 20;
    a.period = 200;
    a.collOnCount = 1;
    a.collOnIds[0][0] = 3;
    a.collOnIds[0][1] = 4;
    a.links[0] = 1;
    a.links[7] = -2;
    a.landAngles[2] = 90;
    strcpy(a.replaceName, "prop");
    // The two handles and the section get explicit marks here, because the initialiser would have
    // left them at 0.
    a.shadowHandle = -1;
    a.routeHandle = 0xFFFF;
    a.section = -1;
    return a;
}

// Three records go in and two come out: the full record and its clone are written, and the one
// flagged AF_DONTSAVEOUT is skipped.
TEST_F(DebugSavesTest, TheAnimationFileCarriesTheUserRecordsAndItsComments) {
    const u32 all = AF_HASPOINTS | AF_COLLIDABLE | AF_COLLFRAMES | AF_TURNCOLLON | AF_LINKED | AF_LANDANGLES |
                    AF_REPLACEALL | AF_SHADOW;
    NumAnimObjects = 0;
    AnimObjects[NumAnimObjects++] = Record(all, 3);
    AnimObjects[NumAnimObjects++] = Record(AF_HASPOINTS | AF_DONTSAVEOUT, 4);
    ASSERT_EQ(CloneAnimation(&AnimObjects[0]), 2);
    // Gives the clone a priority of its own, so the two records can be told apart after reading.
    // It also takes a negative number through the text file.
    AnimObjects[2].priority = -9;
    EXPECT_EQ(Save(6), "SAVED ANIMATIONS 2");
    const std::string path = trackDir + "/test.ani";
    const std::string text = ReadFile(path);
    for (const char *line : {"; saved 2 user animations\n", "; mass,radius,height,topple,mph,swing,period\n",
                             "; total points\n", "; total stops\n", "; total object frames\n",
                             "; collision frames\n", "; Track Coll on total\n", ";TColl id\n", " ; links\n",
                             "; Land angles\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.find("DONTSAVEOUT"), std::string::npos);
    // Reading starts again at index 0 and overwrites the table, so the originals are copied first.
    const AnimObject first = AnimObjects[0], clone = AnimObjects[2];
    ASSERT_EQ(ReadAnimationFile(path.c_str(), 0), 2);
    // The clone sat at index 2 but is read back at index 1, because the skipped record leaves no
    // gap in the file.
    for (const auto &[read, original] : {std::pair{AnimObjects[0], first}, std::pair{AnimObjects[1], clone}}) {
        EXPECT_EQ(read.flags, original.flags);
        EXPECT_EQ(read.priority, original.priority);
        EXPECT_EQ(read.currentPoint, 1);
        EXPECT_EQ(read.yAngle, 1024);
        // Compares the whole array and not just the two points in use, so the entries past
        // pointCount have to match as well.
        EXPECT_EQ(memcmp(read.points, original.points, sizeof read.points), 0);
        EXPECT_EQ(read.stopTime[1], 250);
        EXPECT_STREQ(read.frameNames[1], "conecoll");
        EXPECT_EQ(read.frameTime[1], 40);
        EXPECT_EQ(read.collOnIds[0][1], 4);
        EXPECT_EQ(read.links[7], -2);
        EXPECT_EQ(read.landAngles[2], 90);
        EXPECT_STREQ(read.replaceName, "prop");
        EXPECT_EQ(read.mass, 5);
    }
}

// Three obstacles are tried in turn: the temporary file cannot be created, the target cannot be
// replaced, and the folder cannot be reached. In each case the save must return or report -1 and
// leave what was there untouched.
TEST_F(DebugSavesTest, FailedSavesReportAndKeepTheOldFile) {
    NumAnimObjects = 1;
    AnimObjects[0] = Record(AF_HASPOINTS, 1);
    const std::string ani = trackDir + "/test.ani";
    WriteFile(ani, "old\n");
    // The temporary beside it cannot be made.
    std::filesystem::create_directory(dir + "/" + ani + ".tmp");
    // A directory already has the temporary's name, so the new text cannot be written and the old
    // file is never replaced.
    EXPECT_EQ(Save(6), "SAVED ANIMATIONS -1");
    EXPECT_EQ(std::string(MessageSlots[0].Text), "SAVED ANIMATIONS -1");
    EXPECT_EQ(ReadFile(ani), "old\n");
    std::filesystem::remove(dir + "/" + ani + ".tmp");
    // With the obstacle gone the result is the number of records written, here 1. Called directly,
    // the writer leaves its own message; through the menu the slot reads "SAVED ANIMATIONS" and
    // the result.
    EXPECT_EQ(SaveAnimationFile(), 1);
    EXPECT_EQ(std::string(MessageSlots[0].Text), "SAVED ANIMATION FILE");
    // The target a directory.
    std::filesystem::remove(dir + "/" + ani);
    // A file cannot take the place of a directory, so this time the save fails at the target
    // itself.
    std::filesystem::create_directory(dir + "/" + ani);
    EXPECT_EQ(SaveAnimationFile(), -1);
    EXPECT_EQ(std::string(MessageSlots[0].Text), "ERROR CANNOT SAVE ANIMATION FILE");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/" + ani));
    // The track folder's path running through a regular file.
    WriteFile("plain", "x");
    // Every path below "plain/" is now impossible, because plain is a file. This comes last, as
    // the install path stays changed for the rest of the test.
    strcpy(GameCfg.TracksInstallPath, "plain/");
    EXPECT_EQ(SaveAnimationFile(), -1);
    EXPECT_EQ(std::string(MessageSlots[0].Text), "ERROR CANNOT SAVE ANIMATION FILE");
    EXPECT_EQ(Save(20), "SAVED SCT FILE -1\n");
    EXPECT_EQ(ReadFile("plain"), "x");
}

// ---- the racing-line editor ----

class RacingLineEditorTest : public DebugSavesTest {
  protected:
    // The splines are opened after the base set-up, because they are built from the circuit it
    // puts in place. The list of inserted sections starts empty and section 10 is the one edited.
    void SetUp() override {
        DebugSavesTest::SetUp();
        ASSERT_EQ(OpenCentreLineSpline(), 0);
        ASSERT_EQ(OpenRacingLineSpline(0), 0);
        CameraControls[0]->FollowedCar = 0;
        EditorMode = EDITOR_RACING_LINE;
        SpineSectionCount = 0;
        EditSection = 10;
    }
    // Plays one editor frame. The mouse values are written after ReadToolInput, which would
    // otherwise replace them. Reading the input again once the keys are up lets the next call
    // count as a new press, so two calls with the same key step twice.
    void Edit(std::initializer_list<u8> held, i16 dx = 0, i16 dy = 0, u16 buttons = 0) {
        for (u8 k : held) HeadlessPressKey(k);
        ReadToolInput();
        ToolKeys.Dx = dx;
        ToolKeys.Dy = dy;
        ToolKeys.Buttons = buttons;
        RacingLineEditMode(CameraControls[0]);
        for (u8 k : held) HeadlessReleaseKey(k);
        ReadToolInput();
    }
    std::string Message() const { return MessageSlots[0].Text; }
    // The racing point's offset along the centre heading.
    static i64 Along(i16 s) {
        const TrackSection &r = TrackSections[s];
        // A full turn is 4096 heading units, so 1024 is 90 degrees.
        const double h = r.Heading * 2 * M_PI / 4096;
        // Projects the offset from the centre point onto the heading's direction, (-sin h, cos h)
        // in X and Z. At heading 0 this is the Z difference; at 1024 it is minus the X difference.
        // A result of 0 means the racing point lies square across from the centre.
        return std::llround(-(r.RacingPoint.X - r.CentrePoint.X) * std::sin(h) +
                            (r.RacingPoint.Z - r.CentrePoint.Z) * std::cos(h));
    }
};

TEST_F(RacingLineEditorTest, KeysMoveTheCentreAndTheBarriersAndStepTheSection) {
    CarControl *c = CarTable[0];
    c->xp = 1234;
    c->zp = -5678;
    c->angleY = 1024;
    Edit({44});  // Z without Shift: nothing
    // The car's X was chosen to differ from the section's, so an unshifted key that moved the
    // point would be caught here.
    EXPECT_NE(TrackSections[10].CentrePoint.X, 1234);
    Edit({42, 44});
    EXPECT_EQ(TrackSections[10].CentrePoint.X, 1234);
    EXPECT_EQ(TrackSections[10].CentrePoint.Z, -5678);
    i32 at[3];
    CentreLinePointAt(10, 0, at);
    EXPECT_EQ(at[0], 1234);  // the spline reopened through it
    // rfind with position 0 finds the text only at the very start, so this is a test for a prefix;
    // the rest of the message is left open.
    EXPECT_EQ(Message().rfind("CENTRE POINT MOVED TO CAR POS 1234,", 0), 0u) << Message();
    Edit({46});
    // The heading is taken from the car's angle: 1024 of 4096 units is the 90 degrees in the
    // message.
    EXPECT_EQ(TrackSections[10].Heading, 1024);
    EXPECT_EQ(Message(), "CENTRE ANGLE 90 DEGREES");
    Edit({50}, 3, 4);
    EXPECT_EQ(TrackSections[10].CentrePoint.X, 1237);
    // Moving the mouse down lowers Z: -5678 - 4 = -5682, while X grows by the 3 across.
    EXPECT_EQ(TrackSections[10].CentrePoint.Z, -5682);
    const i16 left = RoadEdges[10].LeftBarrier, right = RoadEdges[10].RightBarrier;
    Edit({9}, -20);
    Edit({10}, 15);
    EXPECT_EQ(RoadEdges[10].LeftBarrier, left - 20);
    EXPECT_EQ(RoadEdges[10].RightBarrier, right + 15);
    Edit({78});
    Edit({78});
    Edit({74});
    // Two steps up and one down from section 10: 11, 12, 11.
    EXPECT_EQ(EditSection, 11);
    EXPECT_EQ(Message(), "SCANNER SECTION 11");
    EditSection = 0;
    Edit({74});
    // Stepping down from section 0 wraps to the last section instead of going negative.
    EXPECT_EQ(EditSection, NumSections() - 1);
}

TEST_F(RacingLineEditorTest, AButtonMovesTheRacingPointAcrossTheTrack) {
    const TrackSection before = TrackSections[10];
    Edit({}, 100, 0, 1);
    const TrackSection &after = TrackSections[10];
    const i64 dx = after.RacingPoint.X - before.RacingPoint.X, dz = after.RacingPoint.Z - before.RacingPoint.Z;
    // The tolerance allows for X and Z each being rounded to whole units after the move.
    EXPECT_NEAR(std::sqrt((double)(dx * dx + dz * dz)), 100, 1.5);
    // The offset along the heading must not change, which together with the distance above shows
    // that the move was purely sideways. The old offset is worked out from the saved copy because
    // Along reads the live table.
    EXPECT_NEAR(Along(10) - [&] {
        const double h = before.Heading * 2 * M_PI / 4096;
        return std::llround(-(before.RacingPoint.X - before.CentrePoint.X) * std::sin(h) +
                            (before.RacingPoint.Z - before.CentrePoint.Z) * std::cos(h));
    }(), 0, 1);
    i32 at[3];
    // The spline must already pass through the moved point, so the editor has to rebuild it in the
    // same frame.
    RacingLinePointAt(10, 0, at);
    EXPECT_EQ(at[0], after.RacingPoint.X);
}

TEST_F(RacingLineEditorTest, NormalisingAsksAndPutsEveryRacingPointSquareAcross) {
    // Pushes every third racing point 300 along its section's heading, the very offset that Along
    // measures.
    for (i16 s = 0; s < NumSections(); s += 3) {
        const double h = TrackSections[s].Heading * 2 * M_PI / 4096;
        TrackSections[s].RacingPoint.X += (i32)std::lround(-300 * std::sin(h));
        TrackSections[s].RacingPoint.Z += (i32)std::lround(300 * std::cos(h));
    }
    Edit({49});  // no answer
    EXPECT_GT(std::abs(Along(0)), 100);
    // The answer is typed before the frame, because the editor asks its question within that one
    // call.
    Type(21);
    Edit({49});
    EXPECT_EQ(Message(), "RACING LINE NORMALISED");
    // One unit is allowed because the corrected coordinates are whole numbers.
    for (i16 s = 0; s < NumSections(); ++s) EXPECT_LE(std::abs(Along(s)), 1) << s;
}

TEST_F(RacingLineEditorTest, InsertedSectionsCarryTheLineBetweenThemAndTheListHoldsNine) {
    const TrackSection *t = TrackSections;
    std::vector<TrackSection> before(t, t + NumSections());
    TrackSections[10].RacingPoint.X += 400;
    TrackSections[14].RacingPoint.X += 400;
    EditSection = 10;
    Edit({210});
    EditSection = 14;
    Edit({210});
    EXPECT_EQ(SpineSectionCount, 2);
    // Sections 10 and 14 were moved by hand; those between them move only because the line is
    // carried from one listed section to the next.
    for (i16 s = 11; s <= 13; ++s) EXPECT_NE(TrackSections[s].RacingPoint.X, before[s].RacingPoint.X) << s;
    // Sections outside the span from 10 to 14 must stay the same byte for byte.
    for (i16 s : {(i16)5, (i16)8, (i16)16, (i16)20})
        EXPECT_EQ(memcmp(&TrackSections[s].RacingPoint, &before[s].RacingPoint, sizeof(SplinePoint)), 0) << s;
    for (i16 s = 20; s < 30; ++s) {
        EditSection = s;
        Edit({210});
    }
    EXPECT_EQ(SpineSectionCount, 9);
    // The list held 10 and 14, so seven of the ten new sections fit, 20 to 26, and 27 to 29 are
    // turned away.
    EXPECT_EQ(SpineSections[8], 26);
    EditSection = 14;  // already listed
    Edit({210});
    EXPECT_EQ(SpineSectionCount, 9);
}

TEST_F(RacingLineEditorTest, TheScannerDragsAndScalesWithinItsLimits) {
    EditorMode = EDITOR_MOVE_SCANNER;
    Scanner.Centre[0] = 1000;
    Scanner.Centre[2] = 2000;
    Scanner.Scale = 10;
    Edit({}, 3, -2, 1);
    // The drag is multiplied by the scale: 1000 - 3 * 10 = 970 across, and 2000 + (-2) * 10 = 1980
    // in depth.
    EXPECT_EQ(Scanner.Centre[0], 970);
    EXPECT_EQ(Scanner.Centre[2], 1980);
    EXPECT_EQ(Message(), "SCANNER MOVED BY 3 -2");
    // The cases run on from one another, starting at scale 10: 10 + 5 = 15, then 15 - 100 is held
    // at 1, 1 + 2000 is held at 1024, and 1024 - 24 = 1000. The order of the rows therefore
    // matters.
    struct Case {
        i16 dx;
        i32 scale;
    } cases[] = {{5, 15}, {-100, 1}, {-1, 1}, {2000, 1024}, {1, 1024}, {-24, 1000}};
    for (const Case &k : cases) {
        Edit({}, k.dx, 0, 2);
        EXPECT_EQ(Scanner.Scale, k.scale) << k.dx;
    }
    // Emptied so that the comparison sees only what the next frame writes.
    DebugTextA[0] = 0;
    Edit({});
    EXPECT_STREQ(DebugTextA, "MOVE / SCALE SCANNER\n");
}

TEST_F(RacingLineEditorTest, TheCollisionRayHalvesItsMaskAndTurns) {
    EditorMode = EDITOR_TEST_COLLISION;
    TestRay = CollisionTestRay{{0, 0, 0}, 1000, 0, 0, 255, 0};
    Edit({});
    EXPECT_EQ(TestRay.Start[0], TrackSections[10].CentrePoint.X);
    // Each press halves the mask, dropping the remainder, from 255 down to 0; the press after 0
    // starts again at 255.
    const u8 masks[] = {127, 63, 31, 15, 7, 3, 1, 0, 255};
    for (u8 m : masks) {
        DebugTextA[0] = 0;
        Edit({50});
        EXPECT_EQ(TestRay.Mask, m);
        char text[16];
        snprintf(text, sizeof text, "mask=%x\n", m);
        EXPECT_STREQ(DebugTextA, text);
    }
    Edit({}, 4000, 0, 2);
    Edit({}, 200, 0, 2);
    // The angle wraps at a full turn: 4000 + 200 = 4200, which becomes 104.
    EXPECT_EQ(TestRay.Angle, (4200) % 4096);
    Edit({}, 50, 10, 1);
    EXPECT_EQ(TestRay.Length, 1050);
    // Height falls as the mouse moves down, 0 - 10 = -10, while the same drag lengthens the ray
    // from 1000 to 1050.
    EXPECT_EQ(TestRay.Height, -10);
    const i32 x = TestRay.Start[0];
    Edit({}, 7, 0, 0);
    EXPECT_EQ(TestRay.Start[0], x + 7);
    EditSection = 12;
    Edit({35});
    EXPECT_EQ(TestRay.Start[0], TrackSections[12].CentrePoint.X);
}


// ---- the animation editor ----

class AnimationEditorTest : public DebugSavesTest {
  protected:
    // Two records are enough to show stepping and wrapping. The car stands away from both of their
    // points, so a move to it or from it is visible.
    void SetUp() override {
        DebugSavesTest::SetUp();
        NumAnimObjects = 0;
        AnimObjects[NumAnimObjects++] = Record(AF_HASPOINTS, 1);
        AnimObjects[NumAnimObjects++] = Record(AF_HASPOINTS, 2);
        EditedAnimation = 0;
        CarControl *c = CarTable[0];
        c->xp = 500;
        c->yp = 60;
        c->zp = 700;
    }
    // Plays one editor frame. With yes set, the Y is typed ahead of the held keys so that the
    // editor's question finds it first. Leftover keys are discarded at the end, or they could
    // answer a question in a later frame.
    void Edit(std::initializer_list<u8> held, bool yes = false) {
        if (yes) Type(21);
        for (u8 k : held) HeadlessPressKey(k);
        ReadToolInput();
        AnimationEditMode(CameraControls[0]);
        for (u8 k : held) HeadlessReleaseKey(k);
        ReadToolInput();
        DiscardKeys();
    }
    std::string Message() const { return MessageSlots[0].Text; }
};

TEST_F(AnimationEditorTest, EachChangeIsAskedFirstAndActsOnTheEditedAnimation) {
    Edit({78});
    EXPECT_EQ(EditedAnimation, 1);
    Edit({78});
    EXPECT_EQ(EditedAnimation, 0);  // wraps
    Edit({74});
    EXPECT_EQ(EditedAnimation, 1);
    // A reference to record 1, which stays the edited one to the end, even after it has been
    // cloned.
    AnimObject &a = AnimObjects[1];
    Type(49);
    Edit({34});  // answered no: nothing moves
    EXPECT_EQ(a.points[1].x, -40);
    Edit({34}, true);  // G: the animation to the car
    EXPECT_EQ(a.points[1].x, 500);
    EXPECT_EQ(a.points[1].z, 700);
    // Moves the car away first, so that reaching 500 again proves the car was brought to the
    // animation.
    CarTable[0]->xp = 0;
    Edit({20}, true);  // T: the car to the animation
    EXPECT_EQ(CarTable[0]->xp, 500);
    Edit({38}, true);  // L: every point at the edited one's height
    // Point 1 took the car's height of 60 in the move above, and point 0, which began at 20, now
    // gets the same.
    EXPECT_EQ(a.points[0].y, 60);
    Edit({200});
    EXPECT_EQ(a.points[1].y, 61);
    EXPECT_EQ(Message().rfind("MOVED ANIMATION TO ", 0), 0u) << Message();
    Edit({33}, true);  // F: no ground in memory
    EXPECT_EQ(Message(), "COULD NOT LOCATE GROUND");
    Edit({19});
    EXPECT_EQ(Message().rfind("MOVED TO SOC POS ANGLE ", 0), 0u) << Message();
    Edit({210}, true);
    EXPECT_EQ(a.pointCount, 3);
    EXPECT_EQ(a.points[2].x, 500);
    // The new point brings a stop with it, so the stop count goes from 2 to 3 as well.
    EXPECT_EQ(a.stopCount, 3);
    Edit({46}, true);
    EXPECT_EQ(Message(), "CLONED ANIMATION 2");
    ASSERT_EQ(NumAnimObjects, 3);
    EXPECT_EQ(AnimObjects[2].pointCount, 3);
    Edit({211}, true);
    EXPECT_EQ(Message(), "DELETED!!!");
    // Deleting keeps the record in the table: it is made inactive and flagged to be left out of
    // the saved file, so the indices of the other records do not shift.
    EXPECT_TRUE(a.flags & AF_DONTSAVEOUT);
    EXPECT_FALSE(a.flags & AF_ACTIVE);
    // Only the count is raised to make the table look full, so the clone must be refused. TearDown
    // sets the count back to 0.
    NumAnimObjects = MAX_ANIMS;
    Edit({46}, true);
    EXPECT_EQ(Message(), "ERROR TRYING TO CLONE");
}

}  // namespace
