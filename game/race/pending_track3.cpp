// Stand-ins until the track's effects and start sequence arrive (Track 3):
// thrown parts are only counted, no animation is hit, and the start clock
// stays at 0.
#include "game/race/pending_track3.h"

u32 RaceStartClock;
u32 StandInSpawnCount;

i16 SpawnTempSmallObject(CarControl *, const i32 *, u16, const char *, i16) { return (i16)(StandInSpawnCount++ & 0xFF); }

bool HitAnimationsByCollisionIds(u16, i16, i16) { return false; }
