// The race's result as console lines.
#include "game/race/result_lines.h"
#include <cstdio>
#include "game/race/cars.h"
#include "game/race/race_globals.h"

// Copies each car's standing into a plain set and later turns that set into text, so the
// formatting does not touch CarTable and can run once the cars are gone. A car that is not valid
// keeps its index with place -1, and since the text is built by looking for places from 1 up, it
// gets no line.
void TakeResultLines(ResultLineSet *set) {
    set->count = 0;
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
        ResultLineCar &r = set->cars[car];
        r = ResultLineCar{};
        r.racePos = -1;
        if (CarIsValid(car)) {
            const CarControl *c = CarTable[car];
            r.racePos = c->RacePos;
            r.lap = c->Lap;
            r.carType = c->CarType;
            r.flags = c->Flags;
            r.bestLap = c->BestLapClocks;
        }
        set->count = (i16)(car + 1);
    }
}

u32 FormatResultLines(const ResultLineSet *set, char *out, u32 capacity) {
    u32 used = 0;
    const auto put = [&](const char *format, auto... args) {
        if (used >= capacity) return;
        const int n = snprintf(out + used, capacity - used, format, args...);
        // snprintf returns the length it wanted, not what fitted: with capacity 10, used 8 and n 5
        // the result is 9, the terminator's index.
        if (n > 0) used = used + (u32)n < capacity ? used + (u32)n : capacity - 1;
    };
    if (capacity) out[0] = 0;
    for (i16 pos = 1; pos <= set->count; ++pos) {
        for (i16 car = 0; car < set->count; ++car) {
            const ResultLineCar &r = set->cars[car];
            if (r.racePos != pos) continue;
            put("%d. Car %d [%d]", pos, car, r.lap);
            if (r.carType == CAR_USER)
                put("USER ");
            else if (r.flags & CF_RETIRED)
                put("OUT ");
            else if (r.bestLap <= 0 || r.bestLap == 0x7FFFFFFF)
                put("NLT ");
            else
                put("%2d:%02d:%02d ", r.bestLap / 6000, r.bestLap / 100 % 60, r.bestLap % 100);
            put("\n");
            break;
        }
    }
    return used;
}
