// The race's result as console lines, one per position, for runs without a
// picture.
#pragma once
#include "engine/core/qtypes.h"
#include "game/race/car_control.h"

struct ResultLineCar {
    i16 racePos, lap;
    u16 carType;
    u16 pad;
    u32 flags;
    i32 bestLap;
};
struct ResultLineSet {
    i16 count;
    u16 pad;
    ResultLineCar cars[MAX_CARS];
};

// What the lines need, taken while the cars exist.
void TakeResultLines(ResultLineSet *set);
// "%d. Car %d [%d]" then the best lap, "NLT ", "OUT " or "USER ", a line per
// position; the characters written (cut at capacity).
u32 FormatResultLines(const ResultLineSet *set, char *out, u32 capacity);
