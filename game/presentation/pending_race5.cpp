// Stand-ins until crashes arrive (Race 5): a car is crashing while its crash
// timer runs, and its crash overruns once it is older than 1100 ticks.
#include "game/presentation/race_camera.h"
#include "game/race/cars.h"

u16 CarIsCrashing(u16 car) {
    return CarIsValid((i16)car) && (CarTable[car]->Flags & CF_CRASH_TIMER) ? 1 : 0;
}

u16 CarCrashTimeOverrun(u16 car) {
    return CarIsValid((i16)car) && (CarTable[car]->Flags & CF_CRASH_1100) ? 1 : 0;
}
