// The front end's state record and its reset.
#include "game/shell/front_end_state.h"
#include <cstring>

FrontEndStateRecord FrontEnd;

void ResetFrontEndState() {
    memset(&FrontEnd, 0, sizeof FrontEnd);
    FrontEnd.tracks.trackBeforeChampionship = -1;
    for (EditedSetup &s : FrontEnd.setups) {
        SetDefaultCarSetup(&s.setup);
        s.model = -1;
        s.track = -1;
    }
}
