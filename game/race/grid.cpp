// Start places: grid slots, pit boxes, the spread of a practice, the grid
// slot table and the car list.
#include "game/race/grid.h"
#include "engine/core/error.h"
#include "engine/core/random.h"
#include "engine/world3d/placement.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/race_rules.h"
#include "game/shell/shell_utilities.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/track_place.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/track/temp_objects.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

namespace {

// Turns a start order into places on the track. Distances are measured backwards from the line in
// sections of 1280, turned into a section and a point, and written to the car with the section's
// heading. PlaceCarOnGrid chooses the distance by session mode; GameConfig.Positions holds the
// zero-based slots, so BuildGridTable, and ShufflePlayerGridSlots if wanted, must run before a
// race grid or its marks are placed. The marks use the same slot arithmetic as the cars and
// therefore lie where the cars stand.
constexpr i32 SLOT_SPACING = 640;
constexpr i32 DEFAULT_GRID_WIDTH = 350;
// Multiplied by the car's index, so the cars that start in their boxes are released one after
// another.
constexpr i32 BOX_WAIT_TICKS = 1400;

void SetPlace(CarControl *c, const i32 point[3], u16 heading) {
    c->xp = point[0];
    c->yp = point[1];
    c->zp = point[2];
    c->angleY = (i16)heading;
}

void PlaceInPitBox(u16 car) {
    CarControl *c = CarTable[car];
    const u16 garage = TeamGarageSection(car);
    c->InPitLane = 1;
    // PitLaneBusy passes over cars in mode 6, so a car standing in its box does not hold up the
    // others.
    c->PitMode = 6;
    c->Flags2 |= CF2_PIT_LANE;
    c->SectionDist = 1280;
    c->TrackSection = (i16)garage;
    const PitPointSet &p = PitPoints[car];
    const i32 box[3] = {(i32)p.Box[0], (i32)p.Box[1], (i32)p.Box[2]};
    SetPlace(c, box, TrackSections ? TrackSections[garage].Heading : 0);
}

} // namespace

i16 TrackDistancePoint(i32 distance, i32 lateral, bool centred, i32 out[3]) {
    // Distance 0 is the far end of the last section. With distance 2000 the section is the last
    // but one and the point 1280 - 720 = 560 along it, which is 2000 short of the line.
    const i16 section = WrapSection((i16)(NumSections() - distance / 1280 - 1));
    SectionPoint(section, lateral, centred ? 640 : 1280 - distance % 1280, out);
    return section;
}

void PlaceCarAtTrackDistance(u16 car, i32 distance, i32 lateral, bool centred) {
    CarControl *c = CarTable[car];
    i32 point[3];
    const i16 section = TrackDistancePoint(distance, lateral, centred, point);
    SetPlace(c, point, TrackSections[section].Heading);
    i16 at = section;
    i32 dist = 0, x = 0;
    // The search starts from the nominal section, and its answer is what the car keeps; with a
    // lateral offset the place found need not equal the section and distance asked for.
    TrackPlaceOfPoint(point, &at, &dist, &x);
    c->TrackSection = at;
    c->SectionDist = dist;
    c->SectionX = x;
}

void GridSlotPosition(i32 slot, i32 *distance, i32 *lateral) {
    const i32 stretch = CurrentTrackInformation.StretchGridPercentage;
    // Slot 3 lies 3 * 640 + 320 = 2240 back, or 3360 with a stretch of 150; a stretch of 0 means
    // unstretched.
    i64 d = (i64)slot * SLOT_SPACING + SLOT_SPACING / 2;
    if (stretch) d = d * stretch / 100;
    *distance = (i32)d;
    i32 width = CurrentTrackInformation.GridSpacingWidth ? CurrentTrackInformation.GridSpacingWidth
                                                         : DEFAULT_GRID_WIDTH;
    // Even and odd slots take opposite sides. With PoleOnLeft and the default width slot 0 gets
    // -350 and slot 1 gets 350; without it both signs flip.
    if (!(slot & 1)) width = -width;
    if (!CurrentTrackInformation.PoleOnLeft) width = -width;
    *lateral = width;
}

void PlaceCarOnGrid(u16 car, u16 index) {
    CarControl *c = CarTable[car];
    c->InPitLane = 0;
    // Set as if half a lap had been driven: UpdateCarLaps ignores the line without this flag, and
    // a car starting just behind it has not passed the halfway sections.
    c->HalfLapFlag = 1;
    const bool human = c->CarType == CAR_USER;
    const u16 player = human ? (u16)(c->PlayerNum & 7) : 0;
    switch (GridStartMode) {
    case 0: {
        i32 distance = 0, lateral = 0;
        if (GameConfig.Flags & GCF_PRACTICE) {
            distance = human ? (player + 10) * 1280 : 5120;
        } else if (!(GameConfig.Flags & GCF_CHASE_MODE)) {
            distance = (index + 2) * 1280;
        } else if (!human) {
            distance = 40960;
        } else if (SplitScreen) {
            distance = 2560;
            lateral = player == 0 ? 300 : -300;
        } else {
            distance = (player + 2) * 1280 / 2;
        }
        PlaceCarAtTrackDistance(car, distance, lateral, false);
        break;
    }
    case 1: {
        c->PitStart = 0;
        c->Flags |= CF_OUT_LAP;
        const i16 mate = FindTeamMate((i16)car);
        const bool mateHuman = mate >= 0 && CarTable[mate] && CarTable[mate]->CarType == CAR_USER;
        // Switching parity at 12 means that of the indices i and i + 12 exactly one gets a box
        // turn: 1 but not 13, 12 but not 0. A computer car whose team mate is human goes out on
        // the track instead.
        const bool boxTurn = index < 12 ? (index & 1) : !(index & 1);
        if (human) {
            PlaceInPitBox(car);
        } else if (boxTurn && !mateHuman) {
            PlaceInPitBox(car);
            c->Flags |= CF_STARTED_IN_BOX;
            StartPitStop(car, (i32)index * BOX_WAIT_TICKS);
        } else {
            // Dividing by NumCars + 1 keeps the highest index short of a full lap: with 100
            // sections and 19 cars, index 10 starts 50 sections back.
            const i32 sections = NumSections() * index / (NumCars + 1);
            PlaceCarAtTrackDistance(car, sections * 1280, 0, true);
        }
        break;
    }
    case 2: {
        c->AIFlags |= AIF_ON_GRID;
        const i16 slot = GameConfig.Positions[car];
        c->RacePos = (i16)(slot + 1);
        i32 distance = 0, lateral = 0;
        GridSlotPosition(slot, &distance, &lateral);
        PlaceCarAtTrackDistance(car, distance, lateral, false);
        break;
    }
    default:
        break;
    }
    // Taken after the switch, so it records the final place whichever mode set it.
    c->StartPos[0] = c->xp;
    c->StartPos[1] = c->yp;
    c->StartPos[2] = c->zp;
}

u16 PlayerPitObjects[8] = {NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE,
                           NO_HANDLE, NO_HANDLE, NO_HANDLE, NO_HANDLE};

void PlaceGridObjects() {
    if (!TrackSections || NumSections() <= 0) return;
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
        const i16 slot = CarPlayerSlot(car, false);
        if (slot >= 0) {
            const u16 garage = TeamGarageSection((u16)car);
            const PitPointSet &p = PitPoints[car];
            // The player's pit object keeps its handle, so it is made and
            // turned here rather than placed.
            const u16 handle = CreateTempRamObject((i32)p.Box[0], (i32)p.Box[1], (i32)p.Box[2],
                                                   GlobalInfo.UserPitObject, (u16)(garage + 1), 0);
            if (handle != NO_HANDLE) SetRamObjectAngles(nullptr, 0, TrackSections[garage].Heading, 0, handle);
            // Stored even when creation failed, so that no handle from an earlier call stays in
            // the table.
            PlayerPitObjects[slot & 7] = handle;
        }
        i32 distance = 0, lateral = 0, point[3];
        GridSlotPosition(GameConfig.Positions[car], &distance, &lateral);
        const i16 section = TrackDistancePoint(distance, lateral, false, point);
        PlaceTempRamObject(point[0], point[1], point[2], GlobalInfo.GridObject, (u16)(section + 1),
                           0, TrackSections[section].Heading);
    }
}

void BuildGridTable(i16 count) {
    if (count > 24) count = 24;
    i16 players = 0;
    // The players are counted first because their slots begin at count - players. With four cars
    // of which car 1 is a player, the positions become 0, 3, 1, 2.
    for (i16 car = 0; car < count; ++car) players += CarPlayerSlot(car, false) >= 0;
    i16 computerRank = 0, playerRank = 0;
    for (i16 car = 0; car < count; ++car) {
        if (CarPlayerSlot(car, false) >= 0)
            GameConfig.Positions[car] = (i16)(playerRank++ + count - players);
        else
            GameConfig.Positions[car] = computerRank++;
    }
}

void ShufflePlayerGridSlots() {
    i16 players = NetworkRace ? GameConfig.NetPlayers : GameConfig.Players;
    const i16 vehicles = GameConfig.Vehicles;
    if (players > vehicles) players = vehicles;
    if (players <= 0) return;
    bool used[24] = {};
    for (i16 p = 0; p < players && p < 24; ++p) {
        u32 r;
        // Draws again until the value is unused. Players was cut to Vehicles, so the slots stay on
        // the grid: 20 vehicles and 2 players share slots 18 and 19, the same ones BuildGridTable
        // gives them, and the computer cars' slots stay untouched.
        do r = RandomNumber((u32)players);
        while (used[r]);
        used[r] = true;
        const i16 car = GetPlayerCar(p);
        if (car >= 0 && car < 32) GameConfig.Positions[car] = (i16)(vehicles - players + (i16)r);
    }
}

i16 ReadCarList(const char *text) {
    i16 cars = 0;
    for (const char *p = text; *p && cars < 24; ++p) {
        if (*p >= 'a' && *p <= 'p') {
            GameConfig.ModelTypes[cars++] = (i16)(*p - 'a');
        } else {
            // A bad character takes no car place: "a?c" stores types 0 and 2, reports once and
            // returns 2.
            Error(ERR_MINOR, EC_TABLES, "Ignored illegal car model type %d \"%c\"\n", *p, *p);
        }
    }
    return cars;
}
