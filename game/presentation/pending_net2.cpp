// Stand-in until the network game's in-race synchronisation arrives (Net 2):
// a replay step has nothing to tell the other machines.
#include "game/presentation/replay.h"

void NetPlayBackHook() {}
