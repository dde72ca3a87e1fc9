// Stand-in until the computer drivers arrive (Race 5).
#include "game/race/pending_race.h"

void PrepareDriverData(u16) {}
