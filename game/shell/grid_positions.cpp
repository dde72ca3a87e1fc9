// The grid of the next race: kept as a stored results record whose finishing
// positions are grid slots, drawn at random when no qualifying made one.
#include <cstring>
#include "engine/core/error.h"
#include "game/race/race_globals.h"
#include "game/shell/front_end_program.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"

namespace {

u16 RandomBelow(u16 n) { return (u16)((u32)GeneralRandom() * n / 32768u); }

// Swaps slots so that car takes slot (the car holding it takes car's old one).
void MoveCarToSlot(u16 slots[24], u16 cars, u16 car, u16 slot) {
    if (car >= cars || slot >= cars) return;
    for (u16 other = 0; other < cars; ++other)
        if (slots[other] == slot) {
            slots[other] = slots[car];
            break;
        }
    slots[car] = slot;
}

// The car a player slot drives (the settings may hold any value: a car that is
// not in the race is left where the draw put it).
u16 CarOfPlayer(u16 player) { return player < 10 ? (u16)GameConfig.PlayerCars[player] : 0xFFFF; }

bool IsLocalPlayerCar(u16 car) {
    if (car == CarOfPlayer(MyCar)) return true;
    return GameConfig.Players > 1 && car == CarOfPlayer(MyCar2);
}

void MakeRandomGrid(RaceResultsRecord *grid, u16 cars) {
    u16 slots[24];
    bool taken[24] = {};
    for (u16 car = 0; car < cars; ++car) {
        u16 slot = RandomBelow(cars);
        while (taken[slot]) slot = (u16)((slot + 1) % cars);
        taken[slot] = true;
        slots[car] = slot;
    }
    if (GameConfig.Multiplayer == 0) {
        if (cars >= 1) MoveCarToSlot(slots, cars, CarOfPlayer(MyCar), (u16)(cars - 1));
        if (GameConfig.Players == 2) {
            if (cars >= 2) MoveCarToSlot(slots, cars, CarOfPlayer(MyCar2), (u16)(cars - 2));
        } else {
            MoveCarToSlot(slots, cars, CarOfPlayer(MyCar2), RandomBelow(3));
        }
    } else {
        const i16 players = GameConfig.NetPlayers;
        for (i16 i = 0; i < players && i < (i16)cars; ++i)
            MoveCarToSlot(slots, cars, CarOfPlayer((u16)i), (u16)(cars - 1 - i));
    }
    u32 *laps = &grid->Times[0][0];
    for (u16 car = 0; car < cars; ++car) {
        const u32 time = ((u32)slots[car] + 180u) * 2500u + RandomBelow(501);
        grid->FinalPositions[car] = slots[car];
        grid->RaceFinishTime[car] = time;
        laps[car * 100] = time / 10;
        grid->TotalLaps[car] = IsLocalPlayerCar(car) ? 0 : 1;
    }
}

} // namespace

void CalcGridPositions(RaceResultsRecord *grid, StoredResultsValidity *tag) {
    // The settings file may hold any number of cars; the grid has 24 slots.
    const u16 cars = SessionCars();
    const bool stored = tag->valid && tag->kind == 1 && tag->track == GameConfig.Track && tag->cars == (i16)cars;
    if (!stored) {
        MakeRandomGrid(grid, cars);
        *tag = StoredResultsValidity{1, GameConfig.Track, (i16)cars, 1};
    }
    bool taken[24] = {};
    for (u16 car = 0; car < cars; ++car) {
        u16 slot = grid->FinalPositions[car];
        if (slot >= cars || taken[slot]) {
            Printf("** CalcGridPositions Error : Bike %d can't be in %d\n", car, slot);
            slot = cars - 1;
            while (taken[slot]) --slot;
        }
        taken[slot] = true;
        GameConfig.Positions[car] = (i16)slot;
    }
}
