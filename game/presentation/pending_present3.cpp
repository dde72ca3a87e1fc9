// Stand-ins until replays and sounds arrive (Present 3): no replay is ever
// active, nothing is recorded and nothing sounds.
#include "game/presentation/pending_present.h"


void UpdateCarSounds() {}
void UpdatePassBySounds(CameraControl *) {}
