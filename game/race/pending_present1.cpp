// Stand-in until the cameras follow a crash (Present 1): the crash timer's
// switch of every camera watching a car is only counted.
#include "game/race/pending_present1.h"

u16 StandInCameraSwitches;

void SwitchCamerasWatching(u16, u16) { ++StandInCameraSwitches; }
