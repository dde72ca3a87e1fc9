// Stand-in until the car movement arrives (Race 2).
#include "game/race/pending_race.h"

void SetDriverSteerFrames(u16) {}
