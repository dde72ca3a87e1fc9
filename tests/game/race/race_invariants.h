// What must hold after every frame of a race: the section table counts the
// cars that belong in it, computer cars stay inside the barriers, damage
// words stay in range and every race position is a real one.
#pragma once
#include <cstdio>
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/section_occupancy.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"

// 0 when everything holds; else a description in why.
inline i32 RaceInvariantsBroken(char *why, u32 capacity) {
    i32 entered = 0;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        if (!c->InPitLane && !(c->Flags & CF_CRASH_1100) && c->TrackSection >= 0 && c->TrackSection < NumSections())
            ++entered;
        for (u32 w = 2; w < 6; ++w)
            if (c->PartDamage[w][0] < 0 || c->PartDamage[w][0] > 100)
                return snprintf(why, capacity, "car %d wheel %u damage %d", car, w - 2, c->PartDamage[w][0]);
        if (c->RacePos < 1 || c->RacePos > NumCars)
            return snprintf(why, capacity, "car %d race position %d", car, c->RacePos);
        const bool lane = (c->Flags & CF_STARTED_IN_BOX) || c->InPitLane || (c->Flags2 & CF2_PIT_LANE);
        // A car pushed by another this frame has not ended a move of its own.
        if (c->CarType != CAR_AUTO || lane || (c->RollFlags & 0x40) || c->TrackSection < 0 || c->TrackSection >= NumSections()) continue;
        i16 l, r;
        BarrierDistances(c->TrackSection, &l, &r);
        i32 lo = l + 145, hi = r - 145;
        if (lo > hi) lo = hi = (l + r) / 2;
        if (c->SectionX < lo - 1 || c->SectionX > hi + 1)
            return snprintf(why, capacity, "car %d section %d x %d outside %d..%d", car, c->TrackSection, c->SectionX,
                            lo, hi);
    }
    if (OccupancyTotal() != entered) return snprintf(why, capacity, "occupancy %d of %d", OccupancyTotal(), entered);
    return 0;
}
