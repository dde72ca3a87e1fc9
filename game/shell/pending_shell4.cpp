// Stand-ins until the credits roll arrives (Shell 4).
#include "game/shell/pending_shell.h"

void OpenCredits() {}
void CloseCredits() {}
void DrawCredits() {}
