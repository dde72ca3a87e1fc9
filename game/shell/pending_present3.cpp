// Stand-ins until the sound effects arrive (Present 3).
#include "game/shell/pending_startup.h"

void InitSfx(u16 soundOn) { NotePendingCall(soundOn ? "InitSfx on" : "InitSfx off"); }
void CloseSfx() { NotePendingCall("CloseSfx"); }
