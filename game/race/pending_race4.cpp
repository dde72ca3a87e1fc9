// Stand-ins until laps, pits and race state arrive (Race 4).
#include "game/race/pending_race.h"

void ResetCarRaceState(u16) {}

void StartPitStop(u16, i32) {}
