// Opening and closing the cars of a race on the generated data set: records,
// their objects, validity, players and set-ups.
#include <cstring>
#include <gtest/gtest.h>
#include "engine/core/qmalloc.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/game_views.h"
#include "game/race/car_model.h"
#include "game/race/car_objects.h"
#include "game/race/car_offsets.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tests/game/race/race_fixture.h"

namespace {

// Opens cars on the race fixture and reads the result back through the global tables: CarTable for
// records, CarLinks for the player's blocks, and CarModelFrames with RamObjectHandles for the
// objects. OpenEvent does the whole opening in one call; tests that must change settings first
// call OpenCarWorld, then SetEvent, edit GameConfig or the set-ups, and only then call OpenCars.
// Printed messages are checked through Shown, which hands over the text gathered since its last
// call, so the order of those calls matters.
class CarsTest : public RaceTest {};

// What the allocator reports of a block: its bytes and a guard word.
u32 Block(u32 bytes) { return (bytes + 4 + 3) & ~3u; }

// Goes from car and part to a handle and from there to the object. Neither index is checked, and
// the pointer is good only until the object is destroyed.
RamObject *Part(u16 car, u16 part) { return RamObjectHandles[CarModelFrames[car][part]]; }

// Indexed by part, with 0xFFFF for the root that has no parent. Wheels hang on the body, but the
// body and wheel shadows hang on the root, so they don't follow the body's own movement. The
// helmet hangs on the back wing.
const u16 PARENTS[CAR_PARTS] = {0xFFFF,       PART_PARENT,    PART_BODY,      PART_BODY,
                                PART_PARENT,  PART_BACKWING,  PART_BODY,      PART_BODY,
                                PART_BODY,    PART_BODY,      PART_PARENT,    PART_PARENT,
                                PART_PARENT,  PART_PARENT,    PART_FRONTWING, PART_BACKWING};

TEST_F(CarsTest, TwentyFourCarsOpenWithTheirRecordsAndObjects) {
    // Car 23 is the user's car; the other 23 are automatic.
    ASSERT_NO_FATAL_FAILURE(OpenEvent(24, 23));
    EXPECT_EQ(CarsSetUpFlag, 1u);
    for (u16 car = 0; car < 24; ++car) {
        const CarControl *c = CarTable[car];
        ASSERT_NE(c, nullptr) << car;
        // The allocator adds a 4-byte guard and rounds up to a multiple of 4, so a record of 812
        // bytes reports 816.
        EXPECT_EQ(QMallocSize((void *)c), Block(812));
        EXPECT_EQ(c->CarIndex, car);
        EXPECT_EQ(c->CarType, car == 23 ? CAR_USER : CAR_AUTO) << car;
        const CarLinkSet &l = CarLinks[car];
        // Only a user car owns a model, a set-up with its defaults and a steering table. An
        // automatic car has null links, so code must check them before use.
        if (car == 23) {
            EXPECT_EQ(QMallocSize(l.model), Block(652));
            EXPECT_EQ(QMallocSize(l.setup), Block(92));
            EXPECT_EQ(QMallocSize(l.defaults), Block(92));
            EXPECT_EQ(QMallocSize(l.steerTable), Block(STEER_TABLE_BYTES));
            EXPECT_EQ(l.model->Owner, 23u);
        } else {
            EXPECT_EQ(l.model, nullptr);
            EXPECT_EQ(l.setup, nullptr);
            EXPECT_EQ(c->PreferredView, 2);
            EXPECT_EQ(c->CurrTyres, 1);
        }
        EXPECT_EQ(CarFamilies[car], c->FamilyHandle);
        for (u16 part = 0; part < CAR_PARTS; ++part) {
            const RamObject *o = Part(car, part);
            ASSERT_NE(o, nullptr) << car << " " << part;
            // Compares object pointers, so the part must hang on this car's own parent and not on
            // the same part of another car.
            EXPECT_EQ(o->Parent, PARENTS[part] == 0xFFFF ? nullptr : Part(car, PARENTS[part]))
                << car << " part " << part;
            EXPECT_TRUE(o->Flags & 0x4000) << part;
            EXPECT_EQ(o->Group, 1000) << part;
            // The root and the shadows are left out of the texture frame check.
            const bool based = part == PART_BODY || part == PART_FRONTWING ||
                               part == PART_BACKWING || part == PART_HELMET ||
                               (part >= PART_FRONTLEFT && part <= PART_BACKRIGHT);
            if (based) {
                EXPECT_EQ(o->TextureFrame, 0) << part;
            }
        }
        const RamObject *parent = Part(car, PART_PARENT);
        EXPECT_EQ(parent->Position.X, 0);
        EXPECT_EQ(parent->Position.Y, 0);
        // Cars are lined up 400 apart along z, so car 3 starts at 1200.
        EXPECT_EQ(parent->Position.Z, 400.0f * car);
        EXPECT_STREQ(parent->Shape->Name, "ghost");
        const RamObject *wheel = Part(car, PART_BACKRIGHT);
        // The same numbers hold for each car although the cars stand apart, so a part's position
        // is an offset from its parent object and not a place in the world.
        EXPECT_EQ(wheel->Position.X, 101);
        EXPECT_EQ(wheel->Position.Y, 33);
        EXPECT_EQ(wheel->Position.Z, -133);
    }
}

TEST_F(CarsTest, ClosingGivesEveryByteBackTimeAfterTime) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    SetEvent(24, 23);
    // Taken after the world is open, so only what OpenCars itself allocates is measured.
    const u64 baseline = QMallocUsage();
    // The second round shows that opening works again after a close and that nothing piles up.
    for (int round = 0; round < 2; ++round) {
        OpenCars("", 1);
        EXPECT_GT(QMallocUsage(), baseline);
        CloseCars();
        // The count must already match before the objects are destroyed below, so CloseCars alone
        // has to give back the cars' bytes.
        EXPECT_EQ(QMallocUsage(), baseline) << round;
        EXPECT_EQ(CarsSetUpFlag, 0u);
        // Runs over the whole table and not just the 24 cars opened, since a stale entry in any
        // slot could later pass for a car.
        for (u16 car = 0; car < MAX_CARS; ++car) {
            EXPECT_EQ(CarTable[car], nullptr);
            EXPECT_EQ(CarFamilies[car], NO_HANDLE);
        }
        // Clears the remaining objects so that the next round starts without the old cars' parts.
        DestroyAllRamObjects(0xFFFF);
    }
}

TEST_F(CarsTest, ValidityFollowsTheCarNumberTheRecordAndTheSession) {
    // Before the cars are open the answer is 0 for any number, and the early call is reported.
    EXPECT_EQ(CarIsValid(0), 0);
    EXPECT_NE(Shown().find("CarIsValid() called before CarsSetUpFlag\n"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(OpenEvent(6, 5, 0));
    // Drops the text printed while opening, so that the search after the loop sees only what the
    // cases print.
    Shown();
    // Six cars are open and car 5 is the human one. With humanOnly set, another car counts only if
    // it is the chase target and flag 0x10 or 0x40 is on: car 2 passes as target, car 3 does not,
    // and without a flag car 2 fails too.
    struct Case {
        u16 humanOnly;
        u32 flags;
        i16 chase;
        i16 car;
        u16 valid;
    } cases[] = {
        {0, 0, 0, 0, 1},   {0, 0, 0, 5, 1},   {0, 0, 0, 6, 0},   {0, 0, 0, -1, 0},
        {0, 0, 0, 24, 0},  {0, 0, 0, 32767, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 5, 1},
        {1, 0x10, 2, 2, 1}, {1, 0x40, 2, 2, 1}, {1, 0x40, 2, 3, 0}, {1, 0, 2, 2, 0},
    };
    for (const Case &c : cases) {
        HumanCarsOnly = c.humanOnly;
        GameConfig.Flags = c.flags;
        ChaseTargetCar = c.chase;
        EXPECT_EQ(CarIsValid(c.car), c.valid) << c.car << " " << c.humanOnly << " " << c.flags;
    }
    // Invalid numbers such as -1 or 32767 are ordinary questions and must be turned down silently.
    EXPECT_EQ(Shown().find("CarIsValid"), std::string::npos);
    // The session limits are lifted before the racing checks, so that only the finished flag
    // separates car 5 from car 4.
    HumanCarsOnly = 0;
    GameConfig.Flags = 0;
    CarTable[5]->Flags |= CF_FINISHED;
    EXPECT_EQ(CarIsRacing(5), 0);
    EXPECT_EQ(CarIsRacing(4), 1);
    // A record given back is no car, even while the table says the cars are open.
    CloseCars();
    // Set by hand to get past the first check, so the answer has to come from the null record in
    // CarTable.
    CarsSetUpFlag = 1;
    EXPECT_EQ(CarIsValid(0), 0);
    CarsSetUpFlag = 0;
}

TEST_F(CarsTest, AnIllegalModelTypeIsReportedAndBuildsModelZero) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    SetEvent(3, 2);
    // One type above the range and one below it; both must be in place before OpenCars reads them.
    GameConfig.ModelTypes[1] = 16;
    GameConfig.ModelTypes[0] = -3;
    OpenCars("", 1);
    const std::string shown = Shown();
    EXPECT_NE(shown.find("Car 1 has illegal model type 16\n"), std::string::npos);
    EXPECT_NE(shown.find("Car 0 has illegal model type -3\n"), std::string::npos);
    // The stored number is corrected as well, so later lookups by ModelNum stay inside the offset
    // table.
    EXPECT_EQ(CarTable[1]->ModelNum, 0);
    EXPECT_EQ(CarTable[0]->ModelNum, 0);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "owbody");
}

TEST_F(CarsTest, TheMotorbikeIsBuiltFromItsOwnOffsets) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    // -1 matches no car, so the event has no user car.
    SetEvent(2, -1);
    GameConfig.ModelTypes[1] = 1;
    OpenCars("", 1);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "bkbody");
    EXPECT_STREQ(Part(1, PART_FRONTWING)->Shape->Name, "bkfairing");
    // Every model fills all the part slots; the bike has no second front wheel and uses an
    // empty-named shape there, so code may still index the part.
    EXPECT_STREQ(Part(1, PART_FRONTRIGHT)->Shape->Name, "bknone");
    EXPECT_STREQ(Part(0, PART_BODY)->Shape->Name, "owbody");
}

TEST_F(CarsTest, ThePlayersOwnSetUpReachesItsCar) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    // A local player's set-up sits in slot 8, while slot 0 belongs to the first network player.
    SetDefaultCarSetup(&PlayerSetUps[8]);
    PlayerSetUps[8].FrntWing = 4321;
    PlayerSetUps[8].TGrade[0] = 2;
    PlayerSetUps[8].Undescribed[1] = 9;
    SetDefaultCarSetup(&PlayerSetUps[0]);
    // A decoy: if the wrong slot were read, the front wing below would come out as 1111 instead of
    // 4321.
    PlayerSetUps[0].FrntWing = 1111;
    SetEvent(24, 23);
    OpenCars("", 1);
    const CarControl *c = CarTable[23];
    // The player number is 0 even though the set-up slot is 8, so the two must not be used for
    // each other.
    EXPECT_EQ(c->PlayerNum, 0);
    EXPECT_EQ(CarLinks[23].setup->FrntWing, 4321);
    EXPECT_EQ(CarLinks[23].defaults->FrntWing, 4321);
    EXPECT_EQ(CarLinks[23].setup->Undescribed[1], 9);
    // Both the fitted tyres and those for the next stop start from TGrade[0], which was set to 2.
    EXPECT_EQ(c->CurrTyres, 2);
    EXPECT_EQ(c->PitTyres, 2);
    EXPECT_EQ(c->JoyNum, 0);
    EXPECT_EQ(c->AutoRate, 1000);
    EXPECT_EQ(c->wheelcof[3], 16384);
}

TEST_F(CarsTest, TheGearboxChoiceReachesTheCarTheSetUpAndTheModel) {
    // Both settings are run, as a single one could match a default by chance.
    for (u8 manual : {1, 0}) {
        ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
        SetEvent(4, 3);
        GameConfig.ManualGearBox[0] = manual;
        GameConfig.AutoBrake[0] = 1;
        GameConfig.SteeringAssist[0] = 1;
        OpenCars("", 1);
        const CarControl *c = CarTable[3];
        // The config stores manual and the car stores automatic, so the value is inverted; the
        // car, its set-up and its model must all agree.
        EXPECT_EQ(c->AutoGearFlag, manual ? 0 : 1);
        EXPECT_EQ(CarLinks[3].setup->AutoGear, manual ? 0 : 1);
        EXPECT_EQ(CarLinks[3].model->AutoGear, manual ? 0 : 1);
        EXPECT_EQ(c->AutoBrakeFlag, 1);
        EXPECT_EQ(c->SteeringAssistFlag, 1);
        CloseCars();
        // The next round opens the world again, so this one is closed after its cars.
        Close3d(0);
    }
}

TEST_F(CarsTest, PlayersAndTeams) {
    // No cars are opened here: the lookups work from GameConfig, NumCars and NetworkRace alone.
    // Slots from 8 hold the local players' cars and slots from 0 the network players'.
    GameConfig.PlayerCars[8] = 7;
    GameConfig.PlayerCars[9] = 6;
    GameConfig.PlayerCars[2] = 4;
    GameConfig.NetPlayers = 3;
    NumCars = 24;
    GameConfig.Players = 1;
    EXPECT_EQ(CarPlayerNumber(7), 0);
    // Slot 9 already names car 6, but with one player it isn't searched; 0xFFFF means no player.
    EXPECT_EQ(CarPlayerNumber(6), 0xFFFF);
    GameConfig.Players = 2;
    EXPECT_EQ(CarPlayerNumber(6), 1);
    EXPECT_EQ(GetPlayerCar(1), 6);
    GameConfig.Flags = GCF_DEMO_RUN;
    // In a demo run no car belongs to a player, yet the slot lookup with true as its second
    // argument still finds slot 8.
    EXPECT_EQ(CarPlayerNumber(7), 0xFFFF);
    EXPECT_EQ(CarPlayerSlot(7, true), 8);
    GameConfig.Flags = 0;
    NetworkRace = 1;
    // In a network race the first slots are used: car 4 is in slot 2 and so is player 2, while car
    // 7 in local slot 8 is nobody's.
    EXPECT_EQ(CarPlayerNumber(4), 2);
    EXPECT_EQ(CarPlayerNumber(7), 0xFFFF);
    EXPECT_EQ(GetPlayerCar(2), 4);
    // Team mates are 12 cars apart, so cars 1 and 13 share team 1.
    EXPECT_EQ(CarTeamIndex(13), 1);
    EXPECT_EQ(FindTeamMate(1), 13);
    EXPECT_EQ(FindTeamMate(13), 1);
    // With 13 cars the highest index is 12, so car 13 is not in the race and car 1 has no mate.
    NumCars = 13;
    EXPECT_EQ(FindTeamMate(1), -1);
}

TEST_F(CarsTest, DetailDistancesFollowTheLevelOfDetail) {
    ASSERT_NO_FATAL_FAILURE(OpenEvent(1, -1));
    // Each level doubles the distances, from 500 at level 0 to 2000 at level 2, and the fourth is
    // 8 times the first. A camera factor of 624 doubles them again, so level 1 then matches level
    // 2.
    struct Case {
        i16 level;
        i32 factor;
        u32 first, last;
    } cases[] = {{0, NO_CAMERA_DETAIL, 500, 4000},
                 {1, NO_CAMERA_DETAIL, 1000, 8000},
                 {2, NO_CAMERA_DETAIL, 2000, 16000},
                 {1, 624, 2000, 16000}};
    for (const Case &c : cases) {
        GameConfig.LevelOfDetail = c.level;
        SetCarDetailLevels(0, true, c.factor);
        const RamObject *body = Part(0, PART_BODY);
        EXPECT_EQ(body->DetailDistances[0], c.first) << c.level;
        EXPECT_EQ(body->DetailDistances[3], c.last) << c.level;
        EXPECT_STREQ(body->DetailShapes[1]->Name, "owbody1");
    }
    // With detail switched off the full shape is kept out to 100000.
    SetCarDetailLevels(0, false, NO_CAMERA_DETAIL);
    const RamObject *body = Part(0, PART_BODY);
    EXPECT_EQ(body->DetailDistances[0], 100000u);
    EXPECT_STREQ(body->DetailShapes[0]->Name, "owbody");
    EXPECT_EQ(Shown().find("Problem"), std::string::npos);
    // Spoils a name in the loaded table itself, which is where the detail shapes are looked up;
    // the failure is reported and does not end the program.
    strcpy(CarOffsets[0][PART_BODY].Names[2], "nosuch");
    SetCarDetailLevels(0, true, NO_CAMERA_DETAIL);
    EXPECT_NE(Shown().find("Problem setting detail level \"nosuch\"\n"), std::string::npos);
}

TEST_F(CarsTest, CockpitViewsChooseTheCockpitShapes) {
    ASSERT_NO_FATAL_FAILURE(OpenEvent(2, 1));
    // Only the user's car changes to cockpit shapes; car 0 keeps its normal body.
    SetCarRomFramesForFlags(VIEW_COCKPIT, false);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "ckbody");
    EXPECT_STREQ(Part(1, PART_FRONTLEFT)->Shape->Name, "ckwheel0");
    // The plain cockpit view replaces the front wheels only; the back ones need the rear flag as
    // well.
    EXPECT_STREQ(Part(1, PART_BACKLEFT)->Shape->Name, "owwheelr");
    EXPECT_STREQ(Part(0, PART_BODY)->Shape->Name, "owbody");
    SetCarRomFramesForFlags(VIEW_COCKPIT | VIEW_COCKPIT_REAR, false);
    EXPECT_STREQ(Part(1, PART_BACKRIGHT)->Shape->Name, "ckwheel3");
    // Flags of 0 must bring back the normal shapes, both for the body and for the back wheels.
    SetCarRomFramesForFlags(0, false);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "owbody");
    EXPECT_STREQ(Part(1, PART_BACKRIGHT)->Shape->Name, "owwheelr");
    // Read before the bad name is set, so an error from the good switches can't be mistaken for
    // the expected one.
    const std::string shown = Shown();
    EXPECT_EQ(shown.find("Error"), std::string::npos) << shown;
    strcpy(GlobalInfo.CockpitBodyName, "nosuch");
    SetCarRomFramesForFlags(VIEW_COCKPIT, false);
    EXPECT_NE(Shown().find("Error with car body ROM Frame \"nosuch\"\n"), std::string::npos);
}

// The shapes follow the view a camera shows.
TEST_F(CarsTest, ACameraOnACockpitViewChoosesTheCockpitShapes) {
    ASSERT_NO_FATAL_FAILURE(OpenEvent(2, 1));
    CameraControl camera{};
    // The camera holds just a view number; the cockpit flag is looked up in GameViews under it,
    // which is why the test can change the outcome without touching the camera.
    camera.View = 16;
    GameViews[16].Flags = VIEW_COCKPIT;
    SetCarRomFrames(&camera, false);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "ckbody");
    GameViews[16].Flags = 0;
    SetCarRomFrames(&camera, false);
    EXPECT_STREQ(Part(1, PART_BODY)->Shape->Name, "owbody");
    // GameViews is global, so the edited view must not carry over into other tests.
    ResetGameViews();
}

// The car-offset editor moves the part it edits to its adjusted offset, or
// back to where the model's offsets put it; the parent and parts outside the
// car are not moved.
TEST_F(CarsTest, TheEditedPartSitsAtTheAdjustedOffsetOrTheModelsOwn) {
    ASSERT_NO_FATAL_FAILURE(OpenEvent(1, -1));
    const CarPartOffset *offsets = CarOffsets[CarTable[0]->ModelNum];
    AdjustedCarOffset = CarOffsetEdit{PART_FRONTWING, {10, -20, 30}};
    // A first argument of 1 takes the position from AdjustedCarOffset, and 0 takes it from the
    // model's table.
    ASSERT_EQ(SetCarFrameOffset(1, CarModelFrames[0], offsets), 0);
    // The object is moved in place, so this pointer also shows the result of the second call.
    const RamObject *wing = Part(0, PART_FRONTWING);
    EXPECT_EQ(wing->Position.X, 10);
    EXPECT_EQ(wing->Position.Y, -20);
    EXPECT_EQ(wing->Position.Z, 30);
    ASSERT_EQ(SetCarFrameOffset(0, CarModelFrames[0], offsets), 0);
    EXPECT_EQ(wing->Position.X, offsets[PART_FRONTWING].Position[0]);
    EXPECT_EQ(wing->Position.Y, offsets[PART_FRONTWING].Position[1]);
    EXPECT_EQ(wing->Position.Z, offsets[PART_FRONTWING].Position[2]);
    const RamObject *parent = Part(0, PART_PARENT);
    const float parentZ = parent->Position.Z;
    // The root and the number one past the last part are both refused with -1. The cast gives the
    // two entries one type, which the braced list needs.
    for (u16 part : {(u16)PART_PARENT, CAR_PARTS}) {
        AdjustedCarOffset.Part = part;
        EXPECT_EQ(SetCarFrameOffset(1, CarModelFrames[0], offsets), -1) << part;
    }
    // Moving the root would shift the whole car, so a refused call must leave it where it was.
    EXPECT_EQ(parent->Position.Z, parentZ);
    AdjustedCarOffset = CarOffsetEdit{};
}

TEST_F(CarsTest, APartThatCannotBeMadeEndsTheProgramWithItsLabel) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    SetEvent(1, -1);
    // In part order, since the loop uses the part number as the index.
    const char *labels[CAR_PARTS] = {
        "PARENT",     "BODY",        "FRONT WING",         "BACK WING",
        "BODY SHADOW", "HELMET",     "FRONT LEFT",         "FRONT RIGHT",
        "BACK LEFT",  "BACK RIGHT",  "FRONT LEFT SHADOW",  "FRONT RIGHT SHADOW",
        "BACK LEFT SHADOW", "BACK RIGHT SHADOW", "FRONT WING SHADOW", "BACK WING SHADOW"};
    // Starts at 1 because the root is covered separately after the loop.
    for (u16 part = 1; part < CAR_PARTS; ++part) {
        CarPartOffset offsets[CAR_PARTS];
        memcpy(offsets, CarOffsets[0], sizeof offsets);
        ReadCarOffsets();
        memcpy(offsets, CarOffsets[0], sizeof offsets);
        // Only the local copy is spoiled, so one part fails per round and the loaded table stays
        // usable. Parts before it are created normally, and the label proves which one stopped the
        // build.
        strcpy(offsets[part].Names[0], "nosuch");
        u16 frames[CAR_PARTS], family;
        EXPECT_FATAL(CreateCarObjects(offsets, frames, &family), 7,
                     std::string(labels[part]) + ":Could not create \"nosuch\"")
            << part;
    }
    // With no shapes left even a correct table fails, and the root is reported because it is made
    // first.
    FreeAllRomObjects();
    u16 frames[CAR_PARTS], family;
    EXPECT_FATAL(CreateCarObjects(CarOffsets[0], frames, &family), 7,
                 "PARENT:Could not create \"ghost\"");
}

TEST_F(CarsTest, AnInstanceWithoutAHandleIsReported) {
    ASSERT_NO_FATAL_FAILURE(OpenCarWorld());
    RamObject *o = nullptr;
    u16 handle = 0;
    EXPECT_EQ(CreateRamObjectHandle("nosuch", &o, &handle), -1);
    EXPECT_EQ(o, nullptr);
    // A missing shape is a different failure from a missing handle, so the text must not blame the
    // handle.
    EXPECT_EQ(Shown().find("handle"), std::string::npos);
    ASSERT_EQ(CreateRamObjectHandle("ghost", &o, &handle), 0);
    // The handle must lead back to the same object, as the rest of the code finds objects through
    // RamObjectHandles.
    EXPECT_EQ(RamObjectHandles[handle], o);
}

} // namespace
