// Car records: allocation, opening and closing, validity and players.
#include "game/race/ai_drive.h"
#include "game/race/cars.h"
#include "engine/world3d/ram_object.h"
#include <cstring>
#include "engine/core/error.h"
#include "engine/core/qmalloc.h"
#include "engine/core/trig.h"
#include "engine/world3d/family.h"
#include "game/race/car_model.h"
#include "game/race/car_objects.h"
#include "game/race/car_offsets.h"
#include "game/race/car_setup.h"
#include "game/race/model.h"
#include "game/race/model_files.h"
#include "game/presentation/game_views.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/shell/game_settings.h"

// Owns the per-car records and the blocks linked to them, and decides which cars are human,
// computer-driven or valid. OpenCars loads the shared tables, swaps out models without shapes,
// then for each car asks CarPlayerSlot who drives it and takes the user or the automatic path.
// CarTable, CarLinks and CarFamilies share the car number as index. CarsSetUpFlag is raised only
// once every car is open, and CloseCars gives everything back and lowers it.
CarControl *CarTable[MAX_CARS];
CarLinkSet CarLinks[MAX_CARS];
u16 CarFamilies[MAX_CARS] = {NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE,
                             NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE,
                             NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE,
                             NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE};
u32 CarsSetUpFlag;

namespace {

void FreeBlock(void *block) {
    if (block) QFree(block);
}

// Works on a half-built car too, because FreeBlock skips null links; AllocCarControl relies on
// that when one of its allocations fails. Clearing every pointer makes a second call harmless.
void FreeCar(u16 car) {
    CarLinkSet &l = CarLinks[car];
    FreeBlock(l.steerTable);
    FreeBlock(l.gripTable);
    FreeBlock(l.model);
    FreeBlock(l.setup);
    FreeBlock(l.defaults);
    FreeBlock(CarTable[car]);
    CarTable[car] = nullptr;
    l.steerTable = nullptr;
    l.gripTable = nullptr;
    l.model = nullptr;
    l.setup = l.defaults = nullptr;
    // The camera is not the car's to free, but a link kept past the record
    // would let a later race's camera, made at the same address, pass for it.
    l.camera = nullptr;
}

// The MAX_CARS test keeps the index inside CarTable even if NumCars is larger.
bool ValidCarNumber(i16 car) { return car >= 0 && car < NumCars && car < (i16)MAX_CARS; }

} // namespace

// Any earlier record of this car is freed first, so pointers taken from CarTable or CarLinks
// before the call are dead afterwards. For other kinds than CAR_USER the model and set-up links
// stay null, which is how later code tells that a car has no model.
CarControl *AllocCarControl(u16 car, u16 kind) {
    if (car >= MAX_CARS) return nullptr;
    FreeCar(car);
    CarTable[car] = (CarControl *)QMalloc(sizeof(CarControl), "Space for CarControl");
    if (!CarTable[car]) return nullptr;
    if (kind == CAR_USER) {
        CarLinkSet &l = CarLinks[car];
        l.model = (CarModel *)QMalloc(sizeof(CarModel), "Space for MODEL cdat");
        l.setup = (CarSetup *)QMalloc(sizeof(CarSetup), "Space for MODEL setup");
        l.defaults = (CarSetup *)QMalloc(sizeof(CarSetup), "Space for MODEL defaults");
        l.steerTable = (u8 *)QMalloc(STEER_TABLE_BYTES, "SteerTbl for Model");
        l.gripTable = (i32 *)QMalloc(GRIP_TABLE_BYTES, "Grip table for Model");
        if (!l.model || !l.setup || !l.defaults || !l.steerTable || !l.gripTable) {
            FreeCar(car);
            return nullptr;
        }
        // ClearCarControl does not touch this table, so it gets its zeros here.
        memset(l.steerTable, 0, STEER_TABLE_BYTES);
    }
    return CarTable[car];
}

void ClearCarControl(u16 car, u16 kind) {
    if (car >= MAX_CARS || !CarTable[car]) return;
    memset(CarTable[car], 0, sizeof(CarControl));
    CarLinkSet &l = CarLinks[car];
    // A cleared car has no camera until one is set up with it.
    l.camera = nullptr;
    // The tables for steering and grip keep their contents; only the record, model and set-ups are
    // wiped.
    if (kind == CAR_USER && l.model && l.setup && l.defaults) {
        memset(l.setup, 0, sizeof(CarSetup));
        memset(l.defaults, 0, sizeof(CarSetup));
        memset(l.model, 0, sizeof(CarModel));
        l.model->Owner = car;
    }
}

// In a network race the slots searched are the first eight, up to NetPlayers. Otherwise only
// MyCar's slot and, with more than one player, MyCar2's slot are compared.
i16 CarPlayerSlot(i16 car, bool direct) {
    // In a demo run OpenCars therefore sees no players and opens every car as an automatic one.
    if (!direct && (GameConfig.Flags & GCF_DEMO_RUN)) return -1;
    if (NetworkRace) {
        for (i16 p = 0; p < GameConfig.NetPlayers && p < 8; ++p)
            if (GameConfig.PlayerCars[p] == car) return p;
        return -1;
    }
    if (GameConfig.PlayerCars[MyCar] == car) return (i16)MyCar;
    if (GameConfig.Players > 1 && GameConfig.PlayerCars[MyCar2] == car) return (i16)MyCar2;
    return -1;
}

// Local slots 8 and 9 become players 0 and 1, while network slots 0 to 7 stay as they are.
u16 CarPlayerNumber(i16 car) {
    i16 slot = CarPlayerSlot(car, false);
    return slot < 0 ? NO_HANDLE : (u16)(slot & 7);
}

// The inverse direction: local player 0 looks in slot 8, network player 0 in slot 0.
i16 GetPlayerCar(i16 player) {
    i16 slot = (i16)(player + (NetworkRace ? 0 : 8));
    if (slot < 0 || slot >= (i16)PLAYER_SLOTS) return -1;
    return GameConfig.PlayerCars[slot];
}

i16 CarTeamIndex(i16 car) { return (i16)(car % 12); }

// Team mates are 12 apart: car 3 pairs with 15. With 20 cars, car 9 would pair with 21, which is
// not in the race, so the result is -1.
i16 FindTeamMate(i16 car) {
    i16 mate = car < 12 ? (i16)(car + 12) : (i16)(car - 12);
    return mate >= 0 && mate < NumCars ? mate : -1;
}

u16 CarModelType(i16 car) {
    if (car < 0 || car >= (i16)MAX_CARS) return 0;
    i16 model = GameConfig.ModelTypes[car];
    return model >= 0 && model < (i16)CAR_MODELS ? (u16)model : 0;
}

namespace {

// A car whose model has no shapes could not be made (a fatal report): it is
// reported and takes the first model that has them.
void KeepModelsWithShapes() {
    // Stays -1 when no model has shapes; the types are then left alone, as there is nothing to
    // swap in.
    i16 usable = -1;
    for (i16 model = 0; model < (i16)CAR_MODELS && usable < 0; ++model)
        if (CarModelHasShapes(model)) usable = model;
    if (usable < 0) return;
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
        // An illegal type is reported where the car is made and drives model 0.
        const i16 model = (i16)CarModelType(car);
        if (CarModelHasShapes(model)) continue;
        Error(ERR_MINOR, EC_TABLES, "Car %d model %d has no shapes: model %d drives\n", car, model, usable);
        // Written back to the configuration, so later CarModelType calls for this car return the
        // replacement.
        GameConfig.ModelTypes[car] = usable;
    }
}

} // namespace

// With allocate 0 the record and model of an earlier AllocCarControl are reused, and their absence
// is the reported failure.
i16 OpenUserCar(u16 car, u16 allocate) {
    if (allocate) AllocCarControl(car, CAR_USER);
    CarControl *c = car < MAX_CARS ? CarTable[car] : nullptr;
    if (!c || !CarLinks[car].model) {
        Error(ERR_MINOR, EC_TABLES, "Problem in OpenUserCar()\n");
        return 0;
    }
    // Clearing zeroes the defaults as well, so it has to come before the player's set-up is copied
    // in. A car without a slot keeps all-zero defaults.
    ClearCarControl(car, CAR_USER);
    i16 slot = CarPlayerSlot((i16)car, true);
    c->PlayerNum = slot < 0 ? 0 : (u16)(slot & 7);
    // The player's own set-up: the slot the event loaded it into.
    if (slot >= 0) CopyCarSetup(&PlayerSetUps[slot], CarLinks[car].defaults);
    // The working set-up starts as a copy, so changes to it leave the defaults intact.
    CopyCarSetup(CarLinks[car].defaults, CarLinks[car].setup);
    c->CurrTyres = CarLinks[car].setup->TGrade[0];
    c->PitTyres = c->CurrTyres;
    c->SteerStraight = 0;
    c->OldPerc = 0;
    return 1;
}

i16 OpenAutoCar(u16 car, const char *, u16 allocate) {
    if (allocate) AllocCarControl(car, CAR_AUTO);
    if (car >= MAX_CARS || !CarTable[car]) return 0;
    ClearCarControl(car, CAR_AUTO);
    return 1;
}

// Needs an existing record, as CarTable[car] is used unchecked; OpenCars calls it only after
// OpenAutoCar has succeeded.
i16 PrepareAutoCar(u16 car) {
    CarControl *c = CarTable[car];
    c->CarType = CAR_AUTO;
    c->PreferredView = 2;
    if (GameConfig.Flags & GCF_DEMO_RUN) c->PreferredView = NextViewWithFlags(2, 0x804000);
    c->TargetSpeed = 0;
    c->CurrTyres = c->PitTyres = 1;
    PrepareDriverData(car);
    return 0;
}

// Expects an opened user car with its position and angles already in the record, since it copies
// them into the model and the set-up. InitCarModel is given that set-up afterwards, so this must
// run before it.
void StartUserCar(u16 car, u16 view) {
    CarControl *c = CarTable[car];
    CarLinkSet &l = CarLinks[car];
    c->CarType = CAR_USER;
    c->PreferredView = NextViewWithFlags(view, 0xC000);
    ResetCarRaceState(car);
    i16 slot = CarPlayerSlot((i16)car, true);
    if (slot < 0) {
        Error(ERR_MINOR, EC_TABLES, "USER Car index %d has no player number\n", car);
        // Slot 0 only lets the control assignment below continue after the report.
        slot = 0;
    }
    if (NetworkRace) {
        if (slot == (i16)MyCar) c->JoyNum = 0;
    } else {
        // Locally the first player reads control set 0 and the second set 1.
        c->JoyNum = slot == (i16)MyCar ? 0 : 1;
    }
    l.model->xag = c->angleX;
    l.model->yag = c->angleY;
    l.model->zag = c->angleZ;
    c->AutoRate = c->DefaultAutoRate = 1000;
    c->PitTyres = c->CurrTyres;
    c->HelpHoldCount = c->HelpNum = 0;
    c->AutoTyreFlag = 1;
    c->TargetSpeed = 0;
    c->ReverseFlag = 0;
    c->FuelDangerFlag = c->TyreDangerFlag = c->DamageDangerFlag = 0;
    l.setup->xp = c->xp;
    l.setup->yp = c->yp;
    l.setup->zp = c->zp;
    l.setup->yag = c->angleY;
    // Sine and cosine of the heading are cached, so they must match angleY from the start.
    c->sin = Sin(c->angleY);
    c->cos = Cos(c->angleY);
    for (i16 &cof : c->wheelcof) cof = 16384;
}

// The offsets and tables are loaded and the model types repaired before the first BindCar. An
// early return leaves CarsSetUpFlag as it was, so after a failed first opening CarIsValid still
// refuses every car.
void OpenCars(const char *carNames, u16 allocate) {
    ReadCarOffsets();
    LoadAccDccTables();
    KeepModelsWithShapes();
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
        i16 slot = CarPlayerSlot(car, false);
        if (slot < 0) {
            if (!OpenAutoCar((u16)car, carNames, allocate)) {
                Error(ERR_FATAL, EC_TABLES, "Problem with AUTO car setup");
                return;
            }
            BindCar((u16)car);
            PrepareAutoCar((u16)car);
            continue;
        }
        if (!OpenUserCar((u16)car, allocate)) {
            Error(ERR_FATAL, EC_TABLES, "Problem with USER car setup");
            return;
        }
        BindCar((u16)car);
        CarControl *c = CarTable[car];
        CarLinkSet &l = CarLinks[car];
        u16 player = (u16)(slot & 7);
        StartUserCar((u16)car, GameConfig.CameraView[player]);
        // Driving aids are switched off in a network race, whatever the player chose.
        c->AutoBrakeFlag = NetworkRace ? 0 : GameConfig.AutoBrake[player];
        c->SteeringAssistFlag = NetworkRace ? 0 : GameConfig.SteeringAssist[player];
        // The player's gearbox choice, kept by the per-frame copy of the flag
        // and saved back after the race.
        u8 automatic = GameConfig.ManualGearBox[player] ? 0 : 1;
        // Has to be in the set-up before InitCarModel is passed it; the record's own flag is what
        // ResolveGearShift later copies into the model.
        l.setup->AutoGear = automatic;
        c->AutoGearFlag = automatic;
        InitCarModel(l.model, l.setup);
        ApplyGearMode((u16)car);
        FinishCarModel(c, l.model);
    }
    for (i16 car = NumCars < 0 ? 0 : NumCars; car < (i16)MAX_CARS; ++car) CarFamilies[car] = NO_HANDLE;
    CarsSetUpFlag = 1;
}

void CloseCars() {
    for (u16 car = 0; car < MAX_CARS; ++car) {
        FreeCar(car);
        // The handle is reset right after, so closing twice does not destroy a family twice.
        if (CarFamilies[car] != NO_HANDLE) DestroyFamily((i16)CarFamilies[car]);
        CarFamilies[car] = NO_HANDLE;
        // The parts' instances go too, children before the parent: a race
        // over a track that stays open makes its own. The next race must not
        // find their handles.
        const u16 *frames = CarModelFrames[car];
        // Passes over NO_HANDLE-style values beyond the handle table and entries whose object is
        // already gone.
        auto destroy = [](u16 h) {
            if (h < MAXRAMOBJECTHANDLES && RamObjectHandles[h]) DestroyRamObject(nullptr, (i16)h);
        };
        for (u16 part = PART_PARENT + 1; part < CAR_PARTS; ++part) destroy(frames[part]);
        destroy(frames[PART_PARENT]);
        for (u16 &frame : CarModelFrames[car]) frame = NO_HANDLE;
    }
    CarsSetUpFlag = 0;
}

u16 CarIsValid(i16 car) {
    if (!CarsSetUpFlag) {
        Error(ERR_MINOR, EC_TABLES, "CarIsValid() called before CarsSetUpFlag\n");
        return 0;
    }
    if (!ValidCarNumber(car) || !CarTable[car]) return 0;
    // The chased car counts as valid even when HumanCarsOnly would rule it out, so this test must
    // stay ahead of that one.
    if ((GameConfig.Flags & (GCF_PRACTICE | GCF_CHASE_MODE)) && car == ChaseTargetCar) return 1;
    if (!HumanCarsOnly) return 1;
    return CarTable[car]->CarType == CAR_USER;
}

// The validity test comes first because it also guarantees the record that the flag is read from.
u16 CarIsRacing(i16 car) { return CarIsValid(car) && !(CarTable[car]->Flags & CF_FINISHED); }
