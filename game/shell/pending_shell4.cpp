// Stand-ins until the credits roll and the results and league screens arrive
// (Shell 4).
#include "game/shell/pending_shell.h"

void OpenCredits() {}
void CloseCredits() {}
void DrawCredits() {}
void DDisplayResults(i16) {}
void DDisplayLeague() {}
