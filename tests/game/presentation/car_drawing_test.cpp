// The cars a camera shows: nearest first within its aim, by the two render
// limits, with the parts their damage leaves; and the detail option's zones.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "engine/display2d/window.h"
#include "engine/display2d/port.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/presentation/mirror.h"
#include "game/presentation/race_camera.h"
#include "game/race/car_objects.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/track_data_files.h"
#include "game/track/track_records.h"
#include "game/track/tools/tool_state.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Puts eight cars on a straight of 100 sections before a hand-built camera, runs the car selection
// or the model drawing, and reads the result back from the visibility flags of the cars' part
// objects. The cars share section 20 until a test moves them, and car 0 is the one followed. A
// derived fixture further down adds a window and a camera with its own viewport and mirror, for
// the tests of detail zones, mirror switches and view placing. Much of the state is global, so
// several tests put back by hand what they changed.
class CarDrawingTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ResetGameViews();
        UseStraight(100);
        // A fatal assertion inside a helper leaves just that helper. The wrapper makes SetUp stop
        // as well, so the loop below does not touch car records after a failed opening.
        ASSERT_NO_FATAL_FAILURE(OpenEvent(8, -1));
        for (i16 car = 0; car < 8; ++car) {
            CarControl *c = CarTable[car];
            c->TrackSection = 20;
            // With 1280 units to a section, section 20 lies at z = 25600. The section number and
            // the position are separate inputs to the selection, so both are set here, and a test
            // may later move one without the other.
            c->xp = 0, c->yp = 0, c->zp = 1280 * 20;
            c->Flags = 0;
        }
        // The member has no initialiser, so its fields start with indeterminate values; the memset
        // gives the fields not named below a known zero.
        memset(&camera, 0, sizeof camera);
        camera.ViewPort = NO_HANDLE;
        camera.FollowedCar = 0;
        camera.FollowedCarRecord = CarTable[0];
        camera.View = 1;
        // The eye sits at z = 25100, 500 behind the cars. A car moved back by 600 therefore ends
        // up 100 behind the eye, while one moved forward by 300 is 800 away.
        camera.Eye[2] = 1280 * 20 - 500;
        camera.AimHeading = 0;  // looking along +z
        // Zero here means no cap on the number of cars shown. The limit of 24 lies above the ranks
        // eight cars can get, so no car loses parts until a test lowers it.
        GameConfig.MaxRenderVehicles = 0;
        GameConfig.LimitRenderVehicles = 24;
        for (u8 &l : listed) l = 1;
    }
    // Positions count from 1 and the frame table from 0, hence the subtraction. The handle is
    // checked before it is used as an index, and the object before its flags are read, so a part
    // without an object counts as hidden.
    bool Shown(u16 car, u16 position) {
        const u16 h = CarModelFrames[car][position - 1];
        return h != NO_HANDLE && RamObjectHandles[h] && (RamObjectHandles[h]->Flags & ROF_VISIBLE);
    }
    // The positions come out in ascending order, so a test can compare the result with a plainly
    // written list.
    std::vector<u16> ShownPositions(u16 car) {
        std::vector<u16> out;
        for (u16 p = 1; p <= 16; ++p)
            if (Shown(car, p)) out.push_back(p);
        return out;
    }
    CameraControl camera;
    // One byte per car number, where 1 lets the car take part in the selection and 0 hides it. The
    // set-up lists them all.
    u8 listed[24];
};

// Adding the 500 between eye and start gives the distances: car 7 is at 600, cars 1 and 3 at 800,
// car 5 at 1200, car 2 at 1400 and car 6 at 5500. Car 0 takes rank 0 although it is 2500 away,
// because it is followed.
TEST_F(CarDrawingTest, TheFollowedCarComesFirstThenTheNearestAndTheLowerNumberOnATie) {
    const i32 ahead[8] = {2000, 300, 900, 300, -600, 700, 5000, 100};
    for (i16 car = 0; car < 8; ++car) CarTable[car]->zp = 1280 * 20 + ahead[car];
    ShowAndHideCars(&camera, listed);
    // Car 4 stands behind the eye, beyond 90 degrees of the aim.
    const u16 ranks[8] = {0, 2, 5, 3, 0xFFFF, 4, 6, 1};
    // Rank 0xFFFF marks a car left out of the order. Car 4 gets it for standing behind the eye,
    // and uses up no place: the others are ranked 0 to 6 without a gap.
    for (u16 car = 0; car < 8; ++car) EXPECT_EQ(CarDrawRank[car], ranks[car]) << car;
    EXPECT_TRUE(ShownPositions(4).empty());
    // Three places go to ranks 0, 1 and 2, which are cars 0, 7 and 1. The cut falls between the
    // two cars tied at 800, so the tie rule decides that car 1 is shown and car 3 is not.
    GameConfig.MaxRenderVehicles = 3;
    ShowAndHideCars(&camera, listed);
    for (u16 car = 0; car < 8; ++car)
        EXPECT_EQ(!ShownPositions(car).empty(), car == 0 || car == 7 || car == 1) << car;
    // An unlisted car is hidden however near.
    listed[7] = 0;
    // Car 7 was visible after the previous pass, so this checks that a new pass takes away
    // visibility already given and does not merely decline to give it.
    ShowAndHideCars(&camera, listed);
    EXPECT_TRUE(ShownPositions(7).empty());
}

// Cars stand 100 apart in number order, so each car's rank equals its number and the limit can be
// read straight off as a car number.
TEST_F(CarDrawingTest, CarsRankedAtOrBeyondTheLimitKeepOnlyTheirFirstTwoParts) {
    GameConfig.LimitRenderVehicles = 2;
    for (i16 car = 0; car < 8; ++car) CarTable[car]->zp = 1280 * 20 + 100 * car;
    ShowAndHideCars(&camera, listed);
    EXPECT_EQ(ShownPositions(0).size(), 16u);
    EXPECT_EQ(ShownPositions(1).size(), 16u);
    EXPECT_EQ(ShownPositions(2), (std::vector<u16>{1, 2}));
    // Raising the limit from 2 to 4 must give cars 2 and 3 back the fourteen parts the first pass
    // hid. Car 4, whose rank equals the limit, is already reduced.
    GameConfig.LimitRenderVehicles = 4;
    ShowAndHideCars(&camera, listed);
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(ShownPositions(car).size(), 16u) << car;
    EXPECT_EQ(ShownPositions(4), (std::vector<u16>{1, 2}));
}

TEST_F(CarDrawingTest, LostPartsAndCrashesHideTheirPositions) {
    struct Case {
        const char *what;
        // A lambda without captures converts to a plain function pointer, which is why the car and
        // the camera are passed in instead of captured.
        void (*damage)(CarControl *, CameraControl *);
        std::vector<u16> hidden;
    };
    // A damage of 100 in the first column loses the part. For wheels, PartDamage row r hides
    // positions r + 5 and r + 9, so row 2 hides 7 and 11; for wings it hides r + 3 and r + 15, so
    // row 0 hides 3 and 15.
    const Case cases[] = {
        {"faring view", [](CarControl *, CameraControl *k) { GameViews[1].Flags |= VF_SHOW_FARING; k->View = 1; },
         {6, 9, 10, 13, 14, 16}},
        {"front left wheel", [](CarControl *c, CameraControl *) { c->PartDamage[2][0] = 100; }, {7, 11}},
        {"front right wheel", [](CarControl *c, CameraControl *) { c->PartDamage[3][0] = 100; }, {8, 12}},
        {"rear left wheel", [](CarControl *c, CameraControl *) { c->PartDamage[4][0] = 100; }, {9, 13}},
        {"rear right wheel", [](CarControl *c, CameraControl *) { c->PartDamage[5][0] = 100; }, {10, 14}},
        {"front wing", [](CarControl *c, CameraControl *) { c->PartDamage[0][0] = 100; }, {3, 15}},
        {"rear wing", [](CarControl *c, CameraControl *) { c->PartDamage[1][0] = 100; }, {4, 16}},
        {"crash overrun", [](CarControl *c, CameraControl *) { c->Flags |= CF_CRASH_TIMER, c->CrashTimer = 1100; },
         {5, 11, 12, 13, 14, 15, 16}},
    };
    for (const Case &k : cases) {
        // The first row sets a flag in the global view table. Without this reset its six hidden
        // positions would show up in the later rows too, just as leftover damage would without the
        // memset below.
        ResetGameViews();
        CarControl *c = CarTable[0];
        memset(c->PartDamage, 0, sizeof c->PartDamage);
        c->Flags = 0;
        k.damage(c, &camera);
        // The model is drawn directly, so neither the ranking of cars nor the listed array takes
        // part and a hidden position can come just from the row's damage or view.
        DrawCarModel(0, &camera, 0);
        std::vector<u16> hidden;
        for (u16 p = 1; p <= 16; ++p)
            if (!Shown(0, p)) hidden.push_back(p);
        // The whole list is compared, so a row also fails when damage hides a part it should leave
        // alone.
        EXPECT_EQ(hidden, k.hidden) << k.what;
    }
}

TEST_F(CarDrawingTest, ATrackCameraDrawsEveryCarInTheWindowWhole) {
    GameViews[17].Flags = VF_TRACKCAM;
    camera.View = 17;
    // Five sections either way of the followed car's section 20 gives a window of 15 to 25.
    camera.SectionWindow[0] = 5, camera.SectionWindow[1] = -5;
    // A limit of 1 would strip a car of rank 1 or more down to two parts. The cars come out whole
    // because a track camera gives them rank 0.
    GameConfig.LimitRenderVehicles = 1;
    // The section alone changes while the position stays at that of section 20, so car 6 can be
    // hidden by its section number only. Car 5 below is the reverse: a far position with a section
    // inside the window.
    CarTable[6]->TrackSection = 60;
    CarTable[5]->zp = 0;  // behind the eye: a track camera still shows it
    SelectViewSections(&camera);
    for (u16 car = 0; car < 8; ++car) {
        if (car == 6) {
            EXPECT_TRUE(ShownPositions(car).empty());
            continue;
        }
        EXPECT_EQ(CarDrawRank[car], 0) << car;
        EXPECT_EQ(ShownPositions(car).size(), 16u) << car;
    }
}

TEST_F(CarDrawingTest, TheInWindowFlagIsCameraOnesAndTheWindowWrapsAtTheStartLine) {
    // The in-window flag is written for the camera registered in slot 0, so the hand-built camera
    // has to stand there before the selection runs.
    CameraControls[0] = &camera;
    camera.SectionWindow[0] = 3, camera.SectionWindow[1] = -4;
    // The window around section 1 runs from 1 - 4 to 1 + 3, which wraps to 97, 98, 99 and 0 to 4.
    // Sections 96 and 5 lie just outside. Car 2 at 97 lies inside, but its crash flag keeps it
    // out.
    const i16 sections[8] = {1, 98, 97, 4, 5, 50, 0, 96};
    for (i16 car = 0; car < 8; ++car) CarTable[car]->TrackSection = sections[car];
    CarTable[2]->Flags |= CF_CRASH_1100;  // out of view: never listed
    SelectViewSections(&camera);
    const bool inWindow[8] = {true, true, false, true, false, false, true, false};
    for (u16 car = 0; car < 8; ++car)
        EXPECT_EQ((CarTable[car]->Flags & CF_IN_WINDOW) != 0, inWindow[car]) << car;
    // The camera takes its section from the followed car, here car 0 in section 1.
    EXPECT_EQ(camera.CameraSection, 1);
    EXPECT_EQ(camera.WindowChanged, 0);
    // The camera is a member of this test's fixture and goes away with it, so the global pointer
    // must not outlive the test.
    CameraControls[0] = nullptr;
}

// The groups a selection shows: the window's sections (wrapping at the start
// line), with the section's view row joining them when LevelOfDetail is not 0;
// the debug menu's limited render shows the row alone. Group n + 1 is section n.
TEST_F(CarDrawingTest, TheWindowAndTheViewRowChooseTheGroupsShown) {
    // The pieces need some valid shape and nothing more, so they borrow that of car 0's first
    // part.
    RomObject *shape = RamObjectHandles[CarModelFrames[0][0]]->Shape;
    RamObject *piece[100];
    for (u16 k = 0; k < 100; ++k) {
        char name[16];
        snprintf(name, sizeof name, "piece%d", k);
        piece[k] = CreateRamObjectFromRom(name, shape);
        ASSERT_NE(piece[k], nullptr);
        piece[k]->Group = (u16)(k + 1);
    }
    struct Case {
        const char *label;
        i16 section;
        i16 levelOfDetail;
        u8 limited;
        std::vector<u16> shown;  // sections
    };
    // For section 20 the window is 20 - 4 to 20 + 3, so 16 to 23. Rows run one after another on
    // the same pieces, so "row alone" also proves that sections 16 to 23, shown just before, are
    // hidden again.
    const Case cases[] = {
        {"window", 20, 0, 0, {16, 17, 18, 19, 20, 21, 22, 23}},
        {"window and row", 20, 1, 0, {16, 17, 18, 19, 20, 21, 22, 23, 50, 60}},
        {"row alone", 20, 0, 1, {50, 60}},
        {"row alone at any detail", 20, 2, 1, {50, 60}},
        {"across the start line", 1, 0, 0, {0, 1, 2, 3, 4, 97, 98, 99}},
        {"an empty row", 1, 0, 1, {}},
    };
    const i16 levelOfDetail = GameConfig.LevelOfDetail;
    // 0xFFFF ends a row's list, so writing it into the first entry empties the row. Section 20
    // alone is then given a row, of sections 50 and 60.
    for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
    ViewSectionList[20] = ViewSectionRow{{50, 60, 0xFFFF}};
    camera.SectionWindow[0] = 3, camera.SectionWindow[1] = -4;
    for (const Case &c : cases) {
        // Moving the followed car moves the window and picks the view row, since both go by its
        // section.
        CarTable[0]->TrackSection = c.section;
        GameConfig.LevelOfDetail = c.levelOfDetail;
        ToolSwitches.LimitedRender = c.limited;
        SelectViewSections(&camera);
        std::vector<u16> shown;
        for (u16 k = 0; k < 100; ++k)
            if (piece[k]->Flags & ROF_VISIBLE) shown.push_back(k);
        EXPECT_EQ(shown, c.shown) << c.label;
        EXPECT_TRUE(Shown(0, 1)) << c.label;  // the followed car whatever the groups
    }
    // The tool switch, the detail level and the view rows are globals, so they are put back or
    // emptied before the next test runs.
    ToolSwitches.LimitedRender = 0;
    GameConfig.LevelOfDetail = levelOfDetail;
    for (ViewSectionRow &row : ViewSectionList) row.Sections[0] = 0xFFFF;
}

// Adds a 320 x 240 window and camera 1 with its viewport and mirror. Tests then use
// CameraControls[0], not the hand-built camera of the base fixture, which has no viewport.
class DetailTest : public CarDrawingTest {
  protected:
    void SetUp() override {
        CarDrawingTest::SetUp();
        // The view size is set before the camera is initialised because the rectangles of the
        // camera's mirror follow from it.
        RaceViewWidth = 320, RaceViewHeight = 240;
        RaceWindow = OpenWindow(320, 240, 8, 0, 0);
        ASSERT_NE(RaceWindow, NO_HANDLE);
        PlaceholderObjectList = CurrentObjectList;
        TrackLightList = 0;
        AllocCameraControls();
        InitCamera(CameraControls[0], 1, 0, 1, 0);
        ASSERT_NE(CameraControls[0]->ViewPort, NO_HANDLE);
    }
    void TearDown() override {
        // Cameras go first, as their viewports were opened while this window was the race window.
        // A test may already have freed them, which a second call allows.
        FreeCameraControls();
        CloseWindow(RaceWindow);
        RaceWindow = NO_HANDLE;
        CarDrawingTest::TearDown();
    }
    std::vector<i32> Zones() { return ZonesOf(CameraControls[0]->ViewPort); }
    // Flattens the zones into distance, kind, distance, kind, so {1000, 5, 3000, 4} stands for two
    // zones. The pointer is not checked, so the handle must belong to an open viewport.
    static std::vector<i32> ZonesOf(u16 viewport) {
        const ViewPort *v = ViewPortPointer(viewport);
        std::vector<i32> out;
        for (u16 z = 0; z < v->ZoneCount; ++z) {
            out.push_back(v->ZoneDistance[z]);
            out.push_back(v->ZoneKind[z]);
        }
        return out;
    }
    u16 Map(u16 kind, u16 type) {
        const ViewPort *v = ViewPortPointer(CameraControls[0]->ViewPort);
        return v->ZoneMap[kind][type];
    }
};

TEST_F(DetailTest, EachOptionSetsItsZonesAndOnlyOptionFiveMarksTheCameras) {
    struct Case {
        i16 option;
        std::vector<i32> zones;
    };
    // Options 9 and -3 have no zones of their own and fall back to this list, the same as option
    // 0.
    const std::vector<i32> base = {1000, 5, 3000, 4};
    const Case cases[] = {
        {0, base},
        {1, {1000, 5, 2000, 6, 3000, 4}},
        {2, {-2000, 6, 1000, 5, 3000, 4}},
        {3, {-2000, 6, 1000, 5, 3000, 4}},
        {4, {-2000, 6, 1000, 5, 3000, 4}},
        {5, {-2000, 6}},
        {9, base},
        {-3, base},
    };
    for (const Case &k : cases) {
        GameConfig.OptimisationMode = k.option;
        GameConfig.UseQenRender = 0;
        // Cleared before each row so that a rescale request seen afterwards was raised by this
        // row's call.
        CameraControls[0]->Flags &= ~CCF_RESCALE;
        const u32 before = CameraControls[0]->Flags & CCF_DETAIL_5;
        ApplyDetailLevel();
        EXPECT_EQ(Zones(), k.zones) << k.option;
        // An option out of range is left in the settings as it was; the fallback affects the zones
        // alone.
        EXPECT_EQ(GameConfig.OptimisationMode, k.option);
        const u32 after = CameraControls[0]->Flags & CCF_DETAIL_5;
        EXPECT_EQ(after != 0, k.option == 5) << k.option;
        // A rescale is asked for only when the option 5 mark changes. Going from row 4 to 5 sets
        // the mark and from 5 to 9 clears it, so both ask; going from 1 to 2 does not.
        EXPECT_EQ((CameraControls[0]->Flags & CCF_RESCALE) != 0, before != after) << k.option;
    }
    GameConfig.OptimisationMode = 5;
    ApplyDetailLevel();
    EXPECT_EQ(Map(6, 26), 0);
    EXPECT_EQ(Map(6, 5), 0);
    GameConfig.OptimisationMode = 3;
    ApplyDetailLevel();
    EXPECT_EQ(Map(6, 15), 5);
    EXPECT_EQ(Map(4, 17), 4);
    // The option is still 3, yet its zones give way to the fixed pair: the hardware renderer's
    // set-up takes precedence over the option.
    GameConfig.UseQenRender = 1;
    ApplyDetailLevel();
    EXPECT_EQ(Zones(), (std::vector<i32>{0, 6, 2000, 5}));
    EXPECT_EQ(Map(6, 20), 5);
    EXPECT_EQ(Map(6, 22), 26);
    EXPECT_EQ(Map(5, 26), 15);
}

// The option's zones go to camera 1's viewport and its mirror's when open,
// and in split screen to camera 2's and its mirror's; the fixed set-up of the
// hardware renderer goes to the cameras' own viewports only.
TEST_F(DetailTest, MirrorViewportsTakeTheirCamerasZones) {
    // Each camera opens its mirror with its own viewport.
    InitCamera(CameraControls[1], 2, 1, 1, 0);
    // The handles are copied because the test later closes these viewports and clears the global
    // entries.
    const u16 mirror[2] = {MirrorViewPorts[0], MirrorViewPorts[1]};
    for (u16 m : mirror) {
        ASSERT_NE(m, NO_HANDLE);
        ASSERT_NE(ViewPortPointer(m), nullptr);
    }
    const std::vector<i32> none, three = {-2000, 6, 1000, 5, 3000, 4}, five = {-2000, 6}, qen = {0, 6, 2000, 5};
    struct Case {
        const char *label;
        u16 split, qenRender;
        i16 option;
        std::vector<i32> camera1, mirror1, camera2, mirror2;
    };
    // The order of rows matters. The hardware renderer leaves the mirrors untouched, so they still
    // hold the zones of option 5 from the row before, although the option is now 3. Camera 2 has
    // no zones in the first row because split screen is off.
    const Case cases[] = {
        {"one player", 0, 0, 3, three, three, none, none},
        {"split screen", 1, 0, 5, five, five, five, five},
        {"hardware renderer", 1, 1, 3, qen, five, qen, five},
    };
    for (const Case &c : cases) {
        SplitScreen = c.split;
        GameConfig.UseQenRender = c.qenRender;
        GameConfig.OptimisationMode = c.option;
        ApplyDetailLevel();
        EXPECT_EQ(ZonesOf(CameraControls[0]->ViewPort), c.camera1) << c.label;
        EXPECT_EQ(ZonesOf(mirror[0]), c.mirror1) << c.label;
        EXPECT_EQ(ZonesOf(CameraControls[1]->ViewPort), c.camera2) << c.label;
        EXPECT_EQ(ZonesOf(mirror[1]), c.mirror2) << c.label;
    }
    // A mirror closed behind the handle's back is passed over.
    CloseViewPort(mirror[1]);
    GameConfig.UseQenRender = 0;
    GameConfig.OptimisationMode = 0;
    ApplyDetailLevel();
    // Mirror 2 was closed while its global entry kept the old handle. Camera 1's mirror and camera
    // 2's own viewport must still get their zones, so the dead handle does not end the work early.
    EXPECT_EQ(ZonesOf(mirror[0]), (std::vector<i32>{1000, 5, 3000, 4}));
    EXPECT_EQ(ZonesOf(CameraControls[1]->ViewPort), (std::vector<i32>{1000, 5, 3000, 4}));
    CloseViewPort(mirror[0]);
    // Both viewports are closed by now, so the entries are cleared before the tear-down frees the
    // cameras.
    MirrorViewPorts[0] = MirrorViewPorts[1] = NO_HANDLE;
    SplitScreen = 0;
}

// Each camera's mirror opens with it: switched off, mirrored left-right, a
// strip at the top middle of the camera's view; setting the camera again
// moves the same mirror, and freeing the cameras closes it.
TEST_F(DetailTest, EachCameraOpensItsMirrorOffAndMirroredAtTheTopOfItsView) {
    auto port = [](u16 viewport) { return PortPointer(ViewPortPointer(viewport)->PortHandle); };
    const u16 mirror = MirrorViewPorts[0];
    ASSERT_NE(mirror, NO_HANDLE);
    ASSERT_NE(mirror, CameraControls[0]->ViewPort);
    EXPECT_EQ(MirrorViewPorts[1], NO_HANDLE);  // no second camera yet
    const Port *p = port(mirror);
    // Masking with both flags checks two things at once: the mirror flag is set and the on flag is
    // clear.
    EXPECT_EQ(p->Flags & (PF_ON | PF_MIRROR), PF_MIRROR);
    // The corners are inclusive: x from 107 to 212 is 106 wide, leaving 107 on either side of 320,
    // and y from 10 to 49 is 40 high.
    auto rect = [&](u16 viewport) {
        const Port *q = port(viewport);
        return std::vector<i16>{q->X0, q->Y0, q->X1, q->Y1};
    };
    // 320 x 240: 106 x 40 from (107, 10).
    EXPECT_EQ(rect(mirror), (std::vector<i16>{107, 10, 212, 49}));
    // Camera 2 of a split screen: the lower half's strip.
    SplitScreen = 1;
    InitCamera(CameraControls[0], 1, 0, 1, 1);
    InitCamera(CameraControls[1], 2, 1, 1, 0);
    EXPECT_EQ(MirrorViewPorts[0], mirror);
    // With half the height to work in, the strip's top and height halve: 5 to 24 is 20 high, while
    // x stays as before. Camera 2's strip below is the same one moved down by 120.
    EXPECT_EQ(rect(mirror), (std::vector<i16>{107, 5, 212, 24}));
    ASSERT_NE(MirrorViewPorts[1], NO_HANDLE);
    EXPECT_EQ(rect(MirrorViewPorts[1]), (std::vector<i16>{107, 125, 212, 144}));
    // Opening camera 2 again keeps its one mirror.
    const u16 second = MirrorViewPorts[1];
    InitCamera(CameraControls[1], 2, 1, 1, 0);
    EXPECT_EQ(MirrorViewPorts[1], second);
    SplitScreen = 0;
    FreeCameraControls();
    EXPECT_EQ(MirrorViewPorts[0], NO_HANDLE);
    EXPECT_EQ(MirrorViewPorts[1], NO_HANDLE);
    // Clearing the entries is not enough; the viewports themselves must be gone, which the handles
    // saved earlier make it possible to check.
    EXPECT_EQ(ViewPortPointer(mirror), nullptr);
    EXPECT_EQ(ViewPortPointer(second), nullptr);
    FreeCameraControls();  // twice is harmless
}

// The mirror's switches: on and off for the car's camera; the update shows
// the viewport only in mode 1 with a MIRROR view, the sprite mirror only in
// mode 0; the horizon toggle bends every open mirror's horizon.
TEST_F(DetailTest, TheMirrorSwitchesModeAndHorizon) {
    const u16 mirror = MirrorViewPorts[0];
    ASSERT_NE(mirror, NO_HANDLE);
    auto on = [&] { return (GetPortFlags(ViewPortPointer(mirror)->PortHandle) & PF_ON) != 0; };
    // The second argument means off, not on: false switches the mirror on and true switches it
    // off.
    SwitchMirror(0, false);
    EXPECT_TRUE(on());
    SwitchMirror(0, true);
    EXPECT_FALSE(on());
    // The mirror is off at this point, so a call that wrongly reached it would show. Neither car
    // 5, which has no camera, nor the out-of-range 99 may change anything.
    SwitchMirror(5, false);  // a car no camera follows
    SwitchMirror(99, false);
    EXPECT_FALSE(on());
    // The current viewport stays the camera's.
    SetCurrentViewPort(CameraControls[0]->ViewPort);
    SwitchMirror(0, false);
    EXPECT_EQ(CurrentViewPortNumber, CameraControls[0]->ViewPort);
    // Searches the view table for the first view with the mirror flag and the first without, so
    // the test does not depend on how views are numbered.
    u16 withMirror = 0xFFFF, without = 0xFFFF;
    for (u16 view = 0; view < 22; ++view) {
        if ((ViewFlags(view) & VF_MIRROR) && withMirror == 0xFFFF) withMirror = view;
        if (!(ViewFlags(view) & VF_MIRROR) && without == 0xFFFF) without = view;
    }
    ASSERT_NE(withMirror, 0xFFFF);
    ASSERT_NE(without, 0xFFFF);
    struct Case {
        u16 mode, view;
        bool viewport, sprites;
    };
    for (Case k : {Case{1, withMirror, true, false}, Case{1, without, false, false},
                   Case{0, withMirror, false, true}, Case{0, without, false, false}}) {
        MirrorMode = k.mode;
        CameraControls[0]->View = k.view;
        // As the argument means off, passing the expected state puts the mirror in the opposite
        // one. UpdateMirror then has to change it, and a call that did nothing would fail.
        SwitchMirror(0, k.viewport);  // from the other state
        // Discards messages from earlier rows, so the search below sees this row's alone. The
        // qualified name is needed because the fixture's own Shown, with two parameters, hides the
        // base one.
        RaceTest::Shown();
        UpdateMirror(0);
        EXPECT_EQ(on(), k.viewport) << k.mode << " " << k.view;
        // Without its sprite port a shown sprite mirror says so.
        EXPECT_EQ(RaceTest::Shown().find("No mirror sprite port\n") != std::string::npos, k.sprites) << k.mode << " " << k.view;
    }
    MirrorMode = 0;
    ToggleMirrorMode();
    EXPECT_EQ(MirrorMode, 1);
    ToggleMirrorMode();
    EXPECT_EQ(MirrorMode, 0);
    // Flat by default; curved 24576 above; flat again.
    EXPECT_EQ(ViewPortPointer(mirror)->HorizonTop, 0);
    ToggleMirrorHorizon();
    EXPECT_EQ(MirrorHorizonMode, 1);
    EXPECT_EQ(ViewPortPointer(mirror)->HorizonTop, 24576);
    EXPECT_EQ(ViewPortPointer(mirror)->HorizonBottom, 0);
    ToggleMirrorHorizon();
    EXPECT_EQ(MirrorHorizonMode, 0);
    EXPECT_EQ(ViewPortPointer(mirror)->HorizonTop, 0);
}

TEST_F(DetailTest, PlacingAViewSetsItsCentreAndMatrixModeFromTheCamera) {
    // Hides the fixture's member of the same name: placing needs a camera with an open viewport.
    CameraControl *camera = CameraControls[0];
    struct Case {
        u16 split;
        i16 centreOffset;
        u32 flags;
        i16 y;
        bool matrix;
    };
    // The offset is -41 percent of the height plus CentreOffset: 240 gives -98 after truncation
    // toward zero, split screen halves that to -49, and an offset of 11 makes it -30 percent, or
    // -72.
    for (Case k : {Case{0, 0, 0, -41 * 240 / 100, false}, Case{1, 0, CCF_MATRIX_MODE, -41 * 240 / 100 / 2, true},
                   Case{0, 11, CCF_MATRIX_MODE, -30 * 240 / 100, true}}) {
        SplitScreen = k.split;
        camera->CentreOffset = k.centreOffset;
        camera->Flags = k.flags;
        PlaceViewCamera(camera);
        const ViewPort *v = ViewPortPointer(camera->ViewPort);
        EXPECT_EQ(v->Port->CentreOffsetY, k.y) << k.split << " " << k.centreOffset;
        EXPECT_EQ(v->Port->CentreOffsetX, 0);
        EXPECT_EQ((v->Flags & VPF_MATRIX_MODE) != 0, k.matrix);
    }
    SplitScreen = 0;
}

TEST_F(DetailTest, CyclingWrapsAfterFiveAndFromAnyValueWithoutARow) {
    struct Case {
        i16 from, to;
    };
    // Values without a row go to 0 instead of being counted on: 9 does not become 10, nor -2
    // become -1.
    for (Case k : {Case{0, 1}, Case{4, 5}, Case{5, 0}, Case{9, 0}, Case{-2, 0}}) {
        GameConfig.OptimisationMode = k.from;
        // Emptied so that a message left by the previous row cannot satisfy the text check.
        MessageSlots[0] = {};
        CycleDetailMode();
        EXPECT_EQ(GameConfig.OptimisationMode, k.to) << k.from;
        char expected[80];
        snprintf(expected, sizeof expected, "%s %d", GameText(339), k.to);
        EXPECT_STREQ(MessageSlots[0].Text, expected);
    }
}

}  // namespace
