// The debris of a lost part, which the race spawns before Track 3's
// animated objects arrive.
#pragma once
#include "engine/core/qtypes.h"

struct CarControl;

// A small temporary object at the point (x, y, z, unused) for the car's part.
i16 SpawnTempSmallObject(CarControl *car, const i32 point[4], i16 part, const char *shapeName, i16 section);

// Every spawn the stand-in was asked for, for the tests.
struct SpawnedSmallObject {
    const CarControl *car;
    i32 point[3];
    i16 part, section;
};
extern SpawnedSmallObject SpawnedSmallObjects[16];
extern u32 SpawnedSmallObjectCount;
