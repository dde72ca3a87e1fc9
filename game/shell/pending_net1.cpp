// Stand-ins until the engine network layer arrives (Net 1): this machine is
// local player 0.
#include "game/shell/pending_shell.h"

void ResetPipe(u16) {}
u16 GetLocalPlayer() { return 0; }
