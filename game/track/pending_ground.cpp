// Stand-in until "Track 2" brings the ground lookup: no landscape is ever found.
#include "game/track/ground.h"

i32 FindGroundUnder(i32, const i32 *, i16 *, i32, i16, u32 *surfaceOut, u16, i32 *) {
    if (surfaceOut) *surfaceOut = 0;
    return GROUND_NOT_FOUND;
}
