// The vehicle files, the chimney smoke of a track and the objects placed on
// the grid and at the pit boxes.
#include <cstring>
#include <gtest/gtest.h>
#include "engine/display2d/palette.h"
#include "engine/world3d/effect.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/grid.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/vehicle_files.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/track/track_graphics.h"
#include "game/track/track_records.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/car_files.h"

namespace {

// Checks the vehicle and track objects by loading or placing them through the game's own calls and
// then looking at the global tables: textures, shapes, object lists, effects and cars. Most tests
// first call OpenCarWorld(), wrapped in a check that stops the test if the world did not open; the
// one about reports opens palette and 3D layer itself, to control what is printed before the
// shapes are read. Console text is read through Shown(), and a bare call to it drops earlier
// output so that the next check sees just what followed. State is shared, so cars and smoke are
// closed before a test sets them up again.
class VehicleFilesTest : public RaceTest {};

// Goes through load, repeated load, free and fresh load in that order, since each step checks what
// the one before left in the tables. It ends with the bike class: after the textures and objects
// are freed, reading the bikes must bring their shapes in without bringing back the car's
// "owbody".
TEST_F(VehicleFilesTest, TheClassShapesAndTexturesLoadOnceAndGoAgain) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    for (const std::string &name : GeneratedVehicleShapeNames())
        EXPECT_NE(FindRomObject(name.c_str()), nullptr) << name;
    ASSERT_NE(FindTexture("owred"), nullptr);
    ASSERT_NE(FindTexture("bkblue"), nullptr);
    // The number of free textures is the witness for the second load: had any texture been read
    // again into a new slot, the count would have dropped.
    const i32 free = CountFreeTextures();
    LoadVehicleTextures();  // already in: nothing read twice
    EXPECT_EQ(CountFreeTextures(), free);
    EXPECT_EQ(BikeBitmapGroup, NO_HANDLE);
    FreeVehicleTextures();
    EXPECT_EQ(FindTexture("owred"), nullptr);
    EXPECT_EQ(FindTextureByFileId(VEHICLE_TEXTURE_ID), -1);
    // A fresh load marks where the vehicles' texture coordinates end.
    LoadVehicleTextures();
    // Remembers the position right after the load. Four coordinates are then allocated past it,
    // and RestoreTCoordPos() must come back to exactly this pointer, giving up those four and
    // keeping the vehicles' own, without printing anything.
    TCoord *const loaded = TCoordNext;
    AllocTCoords(4);
    Shown();
    RestoreTCoordPos();
    EXPECT_EQ(TCoordNext, loaded);
    EXPECT_EQ(Shown(), "");
    FreeVehicleTextures();
    FreeAllRomAndRamObjects();
    EXPECT_EQ(FindRomObject("owbody"), nullptr);
    EXPECT_EQ(ReadAllBikeAndRiderTextures(), 0);
    EXPECT_EQ(ReadAllVehicleRomObjects(), 0);
    for (const std::string &name : GeneratedBikeShapeNames())
        EXPECT_NE(FindRomObject(name.c_str()), nullptr) << name;
    EXPECT_EQ(FindRomObject("owbody"), nullptr);
}

// A shape without a facet is a serious report, which waits for a key while the
// loading screen stays up: the parts that show nothing ("ghost", the car's
// parent, and the bike's "bknone") hold a facet that no side draws.
TEST_F(VehicleFilesTest, TheClassShapesReadWithoutAReportAndTheHiddenPartsShowNoSide) {
    // Set up by hand in the order the later steps need: palette, 3D layer, textures, then shapes.
    // The output of these steps is dropped just before the shapes are read, so the search for
    // "Object has no" covers the shape reading alone.
    SetCurrentPalette(OpenPalette(nullptr));
    ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
    ASSERT_EQ(Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 2500, 10000, -1, "config3D.dat"), 0);
    LoadVehicleTextures();
    ASSERT_EQ(ReadAllBikeAndRiderTextures(), 0);
    Shown();
    ASSERT_EQ(ReadVehicleRomObjects(), 0);
    ASSERT_EQ(ReadAllVehicleRomObjects(), 0);
    EXPECT_EQ(Shown().find("Object has no"), std::string::npos);
    // Joins the car and bike names into one list, because both classes are in memory together here
    // and the same facet rule holds for both.
    std::vector<std::string> names = GeneratedVehicleShapeNames();
    for (const std::string &name : GeneratedBikeShapeNames()) names.push_back(name);
    for (const std::string &name : names) {
        const RomObject *shape = FindRomObject(name.c_str());
        ASSERT_NE(shape, nullptr) << name;
        EXPECT_GT(shape->FacetCount, 0) << name;
    }
    for (const char *name : {"ghost", "bknone"}) {
        const RomObject *shape = FindRomObject(name);
        ASSERT_NE(shape, nullptr) << name;
        // A facet with neither a front nor a back gives the renderer nothing to draw from either
        // direction, while it still counts as a facet and so avoids the report.
        for (u32 k = 0; k < shape->FacetCount; ++k) {
            EXPECT_EQ(shape->Facets[k].Front, nullptr) << name;
            EXPECT_EQ(shape->Facets[k].Back, nullptr) << name;
        }
    }
}

// Runs the same scene twice, first with detail on and then with detail off. Five smoke markers are
// one more than the four slots, so the first pass shows the limit and the second shows that no
// marker is touched when detail is off.
TEST_F(VehicleFilesTest, ChimneysBecomeRisingSmokeAtMostFourWithDetail) {
    for (i16 detail : {1, 0}) {
        ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
        GameConfig.LevelOfDetail = detail;
        for (i32 k = 0; k < 5; ++k) {
            RamObject *o = CreateRamObject("CHIMSMOK", "ghost");
            ASSERT_NE(o, nullptr);
            // Position and group differ for each marker, so the checks below can tell which one a
            // smoke came from: marker 4 stands at X 400 in group 14, marker 0 at X 0 in group 10.
            o->Position = FloatVector{(float)(100 * k), 50, 7};
            o->Group = (u16)(10 + k);
        }
        // A near miss in the name: it must still be there after the smoke is opened, since it is a
        // chimney and not a smoke marker.
        ASSERT_NE(CreateRamObject("chimney", "ghost"), nullptr);
        OpenChimneySmoke();
        const u16 *smokes = ChimneySmokes();
        u32 started = 0, left = 0;
        // An unused slot holds NO_HANDLE, so counting the others gives the number of smokes
        // started.
        for (u32 k = 0; k < MAX_CHIMNEY_SMOKES; ++k) started += smokes[k] != NO_HANDLE;
        // Counts the markers still in the object list. A marker turned into smoke leaves the list:
        // with detail, 5 - 4 = 1 remains; without it, all 5 do. Names are compared on their first
        // eight characters, the full length of the marker's name.
        for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n; n = NextObjectListNode(n, 0))
            left += strncmp(n->Object->Name, "CHIMSMOK", 8) == 0;
        EXPECT_EQ(started, detail ? 4u : 0u);
        EXPECT_EQ(left, detail ? 1u : 5u);
        EXPECT_NE(FindRamObject("chimney", CurrentObjectList), nullptr);
        if (detail) {
            // Slot 0 comes from the marker made last, hence group 10 + 4 = 14. The marker's height
            // of 50 becomes the floor of the effect, and the smoke itself starts 40 higher, at 90.
            const Effect &e = Effects[smokes[0]];
            EXPECT_EQ(e.Position.Y, 90);
            EXPECT_EQ(e.FloorY, 50);
            ASSERT_NE(e.Object, nullptr);
            EXPECT_EQ(e.Object->Group, 14);
            MakeCars(1, 0);
            CarTable[0]->xp = 1000;
            CarTable[0]->yp = 20;
            CarTable[0]->zp = -3000;
            // Moves the smoke that is already running and starts no new one: slot 0 is read again
            // and its object must now have the car's X and Z, with its group changed from 14 to
            // 1000.
            MoveChimneySmokeToCar(0);
            ASSERT_NE(Effects[smokes[0]].Object, nullptr);
            EXPECT_EQ(Effects[smokes[0]].Object->Position.X, 1000);
            EXPECT_EQ(Effects[smokes[0]].Object->Position.Z, -3000);
            EXPECT_EQ(Effects[smokes[0]].Object->Group, 1000);
            CloseCars();
        }
        // Runs in both passes, so closing must also work when no smoke was started. The world is
        // then closed because the next pass opens it again.
        CloseChimneySmoke();
        for (u32 k = 0; k < MAX_CHIMNEY_SMOKES; ++k) EXPECT_EQ(ChimneySmokes()[k], NO_HANDLE);
        Close3d(0);
    }
}

// Three cars fill three grid slots in order, car k in position k. The pit paths have to be
// calculated before the objects are placed, because the board is expected at a pit box taken from
// PitPoints.
TEST_F(VehicleFilesTest, APitBoardForEachPlayerAndAMarkForEverySlot) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    UseStraight(40);
    CurrentTrackInformation.GarageSection = 20;
    TrackSections[20].PitHeading = 0;
    SetEvent(3, 2);
    NumCars = 3;
    for (i16 car = 0; car < 3; ++car) GameConfig.Positions[car] = car;
    CalcPitPaths();
    PlaceGridObjects();
    u32 boards = 0, marks = 0;
    for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n; n = NextObjectListNode(n, 0)) {
        const RamObject *o = n->Object;
        if (!strcmp(o->Shape->Name, "pitboard")) {
            ++boards;
            EXPECT_EQ(o->Position.X, (float)(i32)PitPoints[2].Box[0]);
            EXPECT_EQ(o->Position.Z, (float)(i32)PitPoints[2].Box[2]);
            EXPECT_EQ(o->Group, 23);
        }
        if (!strcmp(o->Shape->Name, "gridmark")) {
            ++marks;
            // Marks alternate between the two sides of the track, and Z tells which side. With Z
            // at 960 or 2240 the remainder by 1280 is 960 and the mark belongs at 350; with any
            // other remainder, such as 320, it belongs at -350.
            EXPECT_EQ(o->Position.X, (i32)o->Position.Z % 1280 == 960 ? 350 : -350);
        }
    }
    EXPECT_EQ(boards, 1u);
    EXPECT_EQ(marks, 3u);
    // The board must be reachable through the player's handle too, not just present in the object
    // list.
    EXPECT_NE(PlayerPitObjects[0], NO_HANDLE);
    EXPECT_STREQ(RamObjectHandles[PlayerPitObjects[0]]->Shape->Name, "pitboard");
}

// A failed opening is seen here as a return of 0 together with a console report. The texts are
// searched for rather than compared whole, so other output printed in between does not matter.
TEST_F(VehicleFilesTest, ACarThatCannotBeOpenedEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    EXPECT_EQ(OpenUserCar(3, 0), 0);
    EXPECT_NE(Shown().find("Problem in OpenUserCar()\n"), std::string::npos);
    EXPECT_EQ(OpenAutoCar(3, "", 0), 0);
    MakeCars(1, 1);
    CarTable[0]->PlayerNum = 0;
    GameConfig.PlayerCars[8] = -1;
    StartUserCar(0, 0);
    EXPECT_NE(Shown().find("USER Car index 0 has no player number\n"), std::string::npos);
    EXPECT_EQ(CarTable[0]->JoyNum, 1);  // player 0 is not the slot of MyCar
    CloseCars();
    // An assignment, not an added bit: the demo flag is the only one left set. The cars of the
    // first half are closed beforehand, so the automatic car is prepared on a fresh table.
    GameConfig.Flags = GCF_DEMO_RUN;
    MakeCars(1, 0);
    PrepareAutoCar(0);
    EXPECT_EQ(CarTable[0]->CarType, CAR_AUTO);
    EXPECT_EQ(CarTable[0]->PreferredView, 2);
}

} // namespace
