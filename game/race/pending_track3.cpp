// Stand-ins until the track's animations and start sequence arrive (Track 3):
// no animation is hit, and the start clock is set where the lights go out.
#include "game/race/pending_track3.h"

u32 RaceStartClock;
bool HitAnimationsByCollisionIds(u16, i16, i16) { return false; }
