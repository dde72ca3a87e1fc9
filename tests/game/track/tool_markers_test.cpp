// The tools' marker objects in the generated circuit's world: the generator's
// arrow shapes, slots made, moved and given a new shape, a missing shape left
// out silently, and the tools that place markers in one frame keeping to
// their own slots.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "engine/core/keys.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/track/tools/marker_objects.h"
#include "game/track/tools/racing_line_editor.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_load.h"
#include "game/presentation/game_views.h"
#include "game/track/tools/camera_editor.h"
#include "platform/host/headless/headless.h"
#include "tests/game/track/track_world_fixture.h"

namespace {

class ToolMarkersTest : public TrackWorldTest {
  protected:
    void SetUp() override {
        TrackWorldTest::SetUp();
        WriteWorld();
        ASSERT_EQ(OpenWorld(), 0);
        ClearMarkerObjects();
        HeadlessClearConsole();
    }
    void TearDown() override {
        ClearMarkerObjects();
        TrackWorldTest::TearDown();
    }
    static const char *ShapeOf(u16 slot) {
        const u16 h = MarkerSlots[slot].Handle;
        if (h == 0xFFFF || !RamObjectHandles[h] || !RamObjectHandles[h]->Shape) return "";
        return RamObjectHandles[h]->Shape->Name;
    }
};

TEST_F(ToolMarkersTest, TheGeneratorMakesEveryArrowTheToolsPlace) {
    for (const char *name : {"ARROWGREY", "ARROWRED", "ARROWREDF", "ARROWGREENF", "ARROW0", "ARROW1", "ARROW2"}) {
        const RomObject *shape = FindRomObject(name);
        ASSERT_NE(shape, nullptr) << name;
    }
}

TEST_F(ToolMarkersTest, ASlotIsMadeOnceMovedAndGivenANewShapeByName) {
    const i32 *c = &TrackSections[20].CentrePoint.X;
    PlaceMarkerObject("ARROWGREY", 2, c[0], c[1], c[2]);
    const u16 first = MarkerSlots[2].Handle;
    ASSERT_NE(first, 0xFFFF);
    EXPECT_STREQ(ShapeOf(2), "ARROWGREY");
    EXPECT_STREQ(MarkerSlots[2].Shape, "ARROWGREY");
    PlaceMarkerObject("ARROWGREY", 2, c[0] + 10, c[1], c[2], 1024);
    EXPECT_EQ(MarkerSlots[2].Handle, first);  // moved, not made again
    PlaceMarkerObject("ARROW1", 2, c[0], c[1], c[2]);
    EXPECT_STREQ(ShapeOf(2), "ARROW1");
    EXPECT_STREQ(MarkerSlots[2].Shape, "ARROW1");
    const i32 free = CountFreeRamObjects();
    PlaceMarkerObject("NOSUCHSHAPE", 4, c[0], c[1], c[2]);
    EXPECT_EQ(MarkerSlots[4].Handle, 0xFFFF);
    EXPECT_EQ(CountFreeRamObjects(), free);
    EXPECT_EQ(Shown(), "");
    EXPECT_FALSE(KeyHit());
    EXPECT_EQ(SetIndicatorAngles(2, 0, 512, 0), 0);
    EXPECT_EQ(SetIndicatorAngles(4, 0, 512, 0), (i16)0xFFFF);
}

TEST_F(ToolMarkersTest, TheRayTheProbeAndTheCameraArrowsKeepTheirSlotsInOneFrame) {
    AllocCameraControls();
    NumCars = 1;
    CarsSetUpFlag = 1;
    ASSERT_NE(AllocCarControl(0, CAR_USER), nullptr);
    ClearCarControl(0, CAR_USER);
    CarControl *car = CarTable[0];
    const SplinePoint &p = TrackSections[30].CentrePoint;
    car->xp = p.X;
    car->yp = p.Y;
    car->zp = p.Z;
    car->TrackSection = 30;
    CameraControls[0]->FollowedCar = 0;
    // A still camera with a fixed range shows its two arrows.
    const i32 at[4] = {p.X + 500, p.Y, p.Z, 0}, focus[4] = {p.X, p.Y, p.Z, 0};
    ASSERT_EQ(AddTrackCamera(30, at, focus), 0);
    const u8 n = (u8)(TrackCameras.Count - 1);
    TrackCameras.Kind[n] = 1;
    TrackCameras.FirstSection[n] = 29;
    TrackCameras.LastSection[n] = 31;
    AssignCameraSections();
    ResetGameViews();
    GameViews[3].Flags |= VF_TRACKCAM;
    CameraControls[0]->View = 3;
    EditedCamera = n;
    ReadToolInput();
    EditorMode = EDITOR_TEST_COLLISION;
    EditSection = 30;
    TestRay = CollisionTestRay{{0, 0, 0}, 6000, 0, 1024, 255, 0};
    RacingLineEditMode(CameraControls[0]);
    ProbeAtCar(0);
    EditTrackCameras(CameraControls[0]);
    EXPECT_STREQ(ShapeOf(MARKER_RAY_START), "ARROWGREY");
    EXPECT_STREQ(ShapeOf(MARKER_RAY_END), "ARROWGREY");
    EXPECT_STREQ(ShapeOf(MARKER_PROBE_END), "ARROWRED");
    EXPECT_STREQ(ShapeOf(MARKER_CAMERA_FIRST), "ARROWGREY");
    EXPECT_STREQ(ShapeOf(MARKER_CAMERA_LAST), "ARROWRED");
    u16 handles[MARKER_SLOTS];
    for (u16 k = 0; k < MARKER_SLOTS; ++k) handles[k] = MarkerSlots[k].Handle;
    // The next frame moves the same instances.
    RacingLineEditMode(CameraControls[0]);
    ProbeAtCar(0);
    EditTrackCameras(CameraControls[0]);
    for (u16 k = 0; k < MARKER_SLOTS; ++k) EXPECT_EQ(MarkerSlots[k].Handle, handles[k]) << k;
    EditorMode = EDITOR_OFF;
    CloseCars();
    NumCars = 0;
    FreeCameraControls();
}

// The collision test ray shows its first hit in red and the last face it
// crosses in bright red further along; a ray that meets nothing shows a
// bright green arrow at its end instead.
TEST_F(ToolMarkersTest, TheTestRayMarksItsFirstAndLastHitsOrItsClearEnd) {
    AllocCameraControls();
    NumCars = 1;
    CarsSetUpFlag = 1;
    ASSERT_NE(AllocCarControl(0, CAR_USER), nullptr);
    ClearCarControl(0, CAR_USER);
    CameraControls[0]->FollowedCar = 0;
    EditorMode = EDITOR_TEST_COLLISION;
    EditSection = 30;
    ReadToolInput();
    auto along = [](u16 slot) {
        const FloatVector &p = RamObjectHandles[MarkerSlots[slot].Handle]->Position;
        const double dx = p.X - TestRay.Start[0], dz = p.Z - TestRay.Start[2];
        return sqrt(dx * dx + dz * dz);
    };
    // Across the track both ways: the barriers on either side are crossed.
    TestRay = CollisionTestRay{{0, 0, 0}, 12000, 0, 1024, 255, 0};
    RacingLineEditMode(CameraControls[0]);
    TestRay.Start[0] -= 6000;
    TestRay.Taken = 1;
    RacingLineEditMode(CameraControls[0]);
    EXPECT_STREQ(ShapeOf(MARKER_RAY_HIT), "ARROWRED");
    EXPECT_STREQ(ShapeOf(MARKER_RAY_FAR), "ARROWREDF");
    const double first = along(MARKER_RAY_HIT), last = along(MARKER_RAY_FAR);
    EXPECT_GT(first, 0.0);
    EXPECT_GT(last, first + 1000.0);
    EXPECT_LT(last, 12000.0);
    // A short ray along the middle of the road meets nothing.
    TestRay.Start[0] += 6000;
    TestRay.Length = 300;
    TestRay.Angle = 0;
    RacingLineEditMode(CameraControls[0]);
    EXPECT_STREQ(ShapeOf(MARKER_RAY_FAR), "ARROWGREENF");
    i32 end[3];
    TestRayEnd(end);
    const FloatVector &p = RamObjectHandles[MarkerSlots[MARKER_RAY_FAR].Handle]->Position;
    EXPECT_EQ((i32)p.X, end[0]);
    EXPECT_EQ((i32)p.Z, end[2]);
    EditorMode = EDITOR_OFF;
    CloseCars();
    NumCars = 0;
    FreeCameraControls();
}

}  // namespace
