// The debug text buffers.
#include "game/track/tools/debug_text.h"
#include <cstring>
#include "game/presentation/camera_control.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"

// Text for the race display piles up in two fixed buffers through one shared routine, which first
// checks the car and then the room left.
char DebugTextA[DEBUG_TEXT_A_BYTES];
char DebugTextB[DEBUG_TEXT_B_BYTES];

namespace {

bool TakesCar(const CarControl *car) {
    if (!car) return true;
    if (DebugAllCars <= 0) return false;
    const CameraControl *camera = CameraControls[0];
    // The car number is checked before it indexes CarTable.
    if (!camera || !CarIsValid((i16)camera->FollowedCar)) return false;
    return CarTable[camera->FollowedCar] == car;
}

void Add(char *buffer, u32 capacity, CarControl *car, const char *text) {
    // The car test comes first, so a refused car cannot empty the buffer either.
    if (!TakesCar(car)) return;
    if (!text) {
        buffer[0] = 0;
        return;
    }
    const size_t have = strnlen(buffer, capacity - 1), add = strlen(text);
    // With 1000 of 1024 bytes used, 23 more characters fit with their end byte, and 24 are
    // dropped.
    if (have + add >= capacity) return;
    memcpy(buffer + have, text, add + 1);
}

}  // namespace

void AddDebugText(CarControl *car, const char *text) { Add(DebugTextA, sizeof DebugTextA, car, text); }
void AddDebugTextB(CarControl *car, const char *text) { Add(DebugTextB, sizeof DebugTextB, car, text); }
