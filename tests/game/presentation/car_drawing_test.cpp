// The cars a camera shows: nearest first within its aim, by the two render
// limits, with the parts their damage leaves; and the detail option's zones.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/display2d/window.h"
#include "engine/display2d/port.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/ram_object.h"
#include "game/presentation/car_drawing.h"
#include "game/presentation/game_views.h"
#include "game/presentation/pending_present.h"
#include "game/presentation/race_camera.h"
#include "game/race/car_objects.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/message_texts.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_fixture.h"

namespace {

class CarDrawingTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ResetGameViews();
        UseStraight(100);
        ASSERT_NO_FATAL_FAILURE(OpenEvent(8, -1));
        for (i16 car = 0; car < 8; ++car) {
            CarControl *c = CarTable[car];
            c->TrackSection = 20;
            c->xp = 0, c->yp = 0, c->zp = 1280 * 20;
            c->Flags = 0;
        }
        memset(&camera, 0, sizeof camera);
        camera.ViewPort = NO_HANDLE;
        camera.FollowedCar = 0;
        camera.FollowedCarRecord = CarTable[0];
        camera.View = 1;
        camera.Eye[2] = 1280 * 20 - 500;
        camera.AimHeading = 0;  // looking along +z
        GameConfig.MaxRenderVehicles = 0;
        GameConfig.LimitRenderVehicles = 24;
        for (u8 &l : listed) l = 1;
    }
    bool Shown(u16 car, u16 position) {
        const u16 h = CarModelFrames[car][position - 1];
        return h != NO_HANDLE && RamObjectHandles[h] && (RamObjectHandles[h]->Flags & ROF_VISIBLE);
    }
    std::vector<u16> ShownPositions(u16 car) {
        std::vector<u16> out;
        for (u16 p = 1; p <= 16; ++p)
            if (Shown(car, p)) out.push_back(p);
        return out;
    }
    CameraControl camera;
    u8 listed[24];
};

TEST_F(CarDrawingTest, TheFollowedCarComesFirstThenTheNearestAndTheLowerNumberOnATie) {
    const i32 ahead[8] = {2000, 300, 900, 300, -600, 700, 5000, 100};
    for (i16 car = 0; car < 8; ++car) CarTable[car]->zp = 1280 * 20 + ahead[car];
    ShowAndHideCars(&camera, listed);
    // Car 4 stands behind the eye, beyond 90 degrees of the aim.
    const u16 ranks[8] = {0, 2, 5, 3, 0xFFFF, 4, 6, 1};
    for (u16 car = 0; car < 8; ++car) EXPECT_EQ(CarDrawRank[car], ranks[car]) << car;
    EXPECT_TRUE(ShownPositions(4).empty());
    GameConfig.MaxRenderVehicles = 3;
    ShowAndHideCars(&camera, listed);
    for (u16 car = 0; car < 8; ++car)
        EXPECT_EQ(!ShownPositions(car).empty(), car == 0 || car == 7 || car == 1) << car;
    // An unlisted car is hidden however near.
    listed[7] = 0;
    ShowAndHideCars(&camera, listed);
    EXPECT_TRUE(ShownPositions(7).empty());
}

TEST_F(CarDrawingTest, CarsRankedAtOrBeyondTheLimitKeepOnlyTheirFirstTwoParts) {
    GameConfig.LimitRenderVehicles = 2;
    for (i16 car = 0; car < 8; ++car) CarTable[car]->zp = 1280 * 20 + 100 * car;
    ShowAndHideCars(&camera, listed);
    EXPECT_EQ(ShownPositions(0).size(), 16u);
    EXPECT_EQ(ShownPositions(1).size(), 16u);
    EXPECT_EQ(ShownPositions(2), (std::vector<u16>{1, 2}));
    GameConfig.LimitRenderVehicles = 4;
    ShowAndHideCars(&camera, listed);
    for (u16 car = 0; car < 4; ++car) EXPECT_EQ(ShownPositions(car).size(), 16u) << car;
    EXPECT_EQ(ShownPositions(4), (std::vector<u16>{1, 2}));
}

TEST_F(CarDrawingTest, LostPartsAndCrashesHideTheirPositions) {
    struct Case {
        const char *what;
        void (*damage)(CarControl *, CameraControl *);
        std::vector<u16> hidden;
    };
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
        ResetGameViews();
        CarControl *c = CarTable[0];
        memset(c->PartDamage, 0, sizeof c->PartDamage);
        c->Flags = 0;
        k.damage(c, &camera);
        DrawCarModel(0, &camera, 0);
        std::vector<u16> hidden;
        for (u16 p = 1; p <= 16; ++p)
            if (!Shown(0, p)) hidden.push_back(p);
        EXPECT_EQ(hidden, k.hidden) << k.what;
    }
}

TEST_F(CarDrawingTest, ATrackCameraDrawsEveryCarInTheWindowWhole) {
    GameViews[17].Flags = VF_TRACKCAM;
    camera.View = 17;
    camera.SectionWindow[0] = 5, camera.SectionWindow[1] = -5;
    GameConfig.LimitRenderVehicles = 1;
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
    CameraControls[0] = &camera;
    camera.SectionWindow[0] = 3, camera.SectionWindow[1] = -4;
    const i16 sections[8] = {1, 98, 97, 4, 5, 50, 0, 96};
    for (i16 car = 0; car < 8; ++car) CarTable[car]->TrackSection = sections[car];
    CarTable[2]->Flags |= CF_CRASH_1100;  // out of view: never listed
    SelectViewSections(&camera);
    const bool inWindow[8] = {true, true, false, true, false, false, true, false};
    for (u16 car = 0; car < 8; ++car)
        EXPECT_EQ((CarTable[car]->Flags & CF_IN_WINDOW) != 0, inWindow[car]) << car;
    EXPECT_EQ(camera.CameraSection, 1);
    EXPECT_EQ(camera.WindowChanged, 0);
    CameraControls[0] = nullptr;
}

class DetailTest : public CarDrawingTest {
  protected:
    void SetUp() override {
        CarDrawingTest::SetUp();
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
        FreeCameraControls();
        CloseWindow(RaceWindow);
        RaceWindow = NO_HANDLE;
        CarDrawingTest::TearDown();
    }
    std::vector<i32> Zones() {
        const ViewPort *v = ViewPortPointer(CameraControls[0]->ViewPort);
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
        CameraControls[0]->Flags &= ~CCF_RESCALE;
        const u32 before = CameraControls[0]->Flags & CCF_DETAIL_5;
        ApplyDetailLevel();
        EXPECT_EQ(Zones(), k.zones) << k.option;
        EXPECT_EQ(GameConfig.OptimisationMode, k.option);
        const u32 after = CameraControls[0]->Flags & CCF_DETAIL_5;
        EXPECT_EQ(after != 0, k.option == 5) << k.option;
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
    GameConfig.UseQenRender = 1;
    ApplyDetailLevel();
    EXPECT_EQ(Zones(), (std::vector<i32>{0, 6, 2000, 5}));
    EXPECT_EQ(Map(6, 20), 5);
    EXPECT_EQ(Map(6, 22), 26);
    EXPECT_EQ(Map(5, 26), 15);
}

TEST_F(DetailTest, PlacingAViewSetsItsCentreAndMatrixModeFromTheCamera) {
    CameraControl *camera = CameraControls[0];
    struct Case {
        u16 split;
        i16 centreOffset;
        u32 flags;
        i16 y;
        bool matrix;
    };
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
    for (Case k : {Case{0, 1}, Case{4, 5}, Case{5, 0}, Case{9, 0}, Case{-2, 0}}) {
        GameConfig.OptimisationMode = k.from;
        MessageSlots[0] = {};
        CycleDetailMode();
        EXPECT_EQ(GameConfig.OptimisationMode, k.to) << k.from;
        char expected[80];
        snprintf(expected, sizeof expected, "%s %d", GameText(339), k.to);
        EXPECT_STREQ(MessageSlots[0].Text, expected);
    }
}

}  // namespace
