// Stand-in until the track's animated objects arrive (Track 3): a lost
// part's debris is only noted.
#include "game/track/pending_track3_debris.h"

SpawnedSmallObject SpawnedSmallObjects[16];
u32 SpawnedSmallObjectCount;

i16 SpawnTempSmallObject(CarControl *car, const i32 point[4], i16 part, const char *, i16 section) {
    if (SpawnedSmallObjectCount < 16)
        SpawnedSmallObjects[SpawnedSmallObjectCount++] =
            SpawnedSmallObject{car, {point[0], point[1], point[2]}, part, section};
    return 0;
}
