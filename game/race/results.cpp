// The session's results: each car's finishing place, best lap, laps and lap
// times, and after qualifying the grid of the race.
#include <cstring>
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/championship.h"
#include "game/shell/game_settings.h"

RaceResultsRecord RaceResults;

namespace {

constexpr u16 NO_PLACE = 0xFFFF;

u32 BestLapOf(const CarControl *c) { return c->BestLapClocks ? (u32)c->BestLapClocks : NO_BEST_LAP; }

// Places from the finisher list by laps, most first; within a lap group a
// car put out of the race takes the group's last free place.
void PlaceFinishers(u16 *place, u16 cars) {
    u16 next = 0;
    for (i32 laps = NumRaceLaps + 1; laps >= 0; --laps) {
        u16 count = 0;
        for (u16 k = 0; k < RaceVars.FinisherCount; ++k)
            if (Finishers[k].laps == laps) ++count;
        if (!count) continue;
        u16 front = next, back = (u16)(next + count);
        for (u16 k = 0; k < RaceVars.FinisherCount; ++k) {
            const FinisherEntry &f = Finishers[k];
            if (f.laps != laps || f.car >= cars || !CarIsValid((i16)f.car)) continue;
            place[f.car] = (CarTable[f.car]->Flags2 & CF2_OUT_OF_RACE) ? --back : front++;
        }
        next = (u16)(next + count);
    }
    // Cars the list never took (a session left from the menu, a race ended by
    // its winner) follow by race order, then the cars not in the race.
    for (i16 pos = 1; pos <= NumCars; ++pos)
        for (u16 car = 0; car < cars; ++car)
            if (place[car] == NO_PLACE && CarIsValid((i16)car) && CarTable[car]->RacePos == pos)
                place[car] = next++;
    for (u16 car = 0; car < cars; ++car)
        if (place[car] == NO_PLACE && CarIsValid((i16)car)) place[car] = next++;
    for (u16 car = 0; car < cars; ++car)
        if (place[car] == NO_PLACE) place[car] = next++;
}

} // namespace

void GetRaceResults(EventResultRecord *results) {
    const u16 cars = (u16)(GameConfig.Vehicles < 0 ? 0 : GameConfig.Vehicles > 24 ? 24 : GameConfig.Vehicles);
    u32 best[MAX_CARS];
    for (u16 car = 0; car < MAX_CARS; ++car) best[car] = NO_BEST_LAP;
    for (u16 car = 0; car < cars; ++car) {
        if (!CarIsValid((i16)car)) continue;
        const CarControl *c = CarTable[car];
        best[car] = BestLapOf(c);
        if (!results) continue;
        results->flags[car] = 0;
        if (c->PenaltyBits & 0x73) results->flags[car] |= 0x2;
        if (c->Lap > 1) {
            const u32 t = best[car];
            results->bestMinutes[car] = (u8)(t / 6000);
            results->bestSeconds[car] = (u8)(t % 6000 / 100);
            results->bestHundredths[car] = (u8)(t % 6000 % 100);
        } else {
            results->flags[car] |= 0x1;
        }
    }

    u16 place[MAX_CARS];
    for (u16 &p : place) p = NO_PLACE;
    PlaceFinishers(place, cars);

    i32 short_ = 0x7FFFFFFF;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) {
            const i32 missing = NumRaceLaps - CarTable[car]->Lap + 1;
            if (missing < short_) short_ = missing;
        }
    if (short_ < 0 || short_ == 0x7FFFFFFF) short_ = 0;

    u32 *times = &RaceResults.Times[0][0];
    for (u16 car = 0; car < cars; ++car) {
        memcpy(times + car * MAX_LAPS_KEPT, LapTimes[car], sizeof LapTimes[car]);
        RaceResults.FinalPositions[car] = place[car];
        if (results) results->position[car] = place[car];
        i32 laps = 0;
        if ((i16)car < NumCars && CarIsValid((i16)car)) {
            laps = CarTable[car]->Lap - 1;
            if (laps > NumRaceLaps) laps = NumRaceLaps;
            if (laps < 0) laps = 0;
        }
        RaceResults.TotalLaps[car] = (u16)laps;
    }

    if (GridStartMode == 1) {
        for (u16 car = 0; car < cars; ++car)
            if (CarIsValid((i16)car) && (CarTable[car]->PenaltyBits & PEN_RESULTS)) best[car] = NO_BEST_LAP;
        for (u16 car = 0; car < cars; ++car) {
            u16 ahead = 0;
            for (u16 other = 0; other < cars; ++other)
                if (other != car && (best[other] < best[car] || (best[other] == best[car] && other < car)))
                    ++ahead;
            RaceResults.FinalPositions[car] = ahead;
            if (results) results->position[car] = ahead;
            // The grid table maps a car to its slot, as the grid placement reads it.
            GameConfig.Positions[car] = (i16)ahead;
        }
    }
    if (GridStartMode == 2)
        for (u16 car = 0; car < cars; ++car)
            if (CarIsValid((i16)car)) RaceResults.RaceFinishTime[car] = FinishClocks[car] + (u32)short_ * 9000;
}
