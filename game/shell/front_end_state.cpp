// The front end's state record and its reset.
#include "game/shell/front_end_state.h"

FrontEndStateRecord FrontEnd;

void ResetFrontEndState() { FrontEnd = FrontEndStateRecord{}; }
