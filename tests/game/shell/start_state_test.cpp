// The resets the tests start from put back exactly what the program starts
// with: a reset that set what no program start sets would hide the faults a
// player meets (the front end's set-ups counted as read, the file then written
// with zeros).
#include <gtest/gtest.h>
#include <cstring>
#include "game/shell/front_end_state.h"

namespace {

// Taken while the program's statics are set up, before any test runs.
const FrontEndStateRecord FrontEndAtStart = FrontEnd;

TEST(StartStateTest, TheFrontEndsResetIsTheProgramsStart) {
    // As the program starts: no set-up read, for no model and no track.
    for (const EditedSetup &e : FrontEndAtStart.setups) {
        EXPECT_EQ(e.model, -1);
        EXPECT_EQ(e.track, -1);
    }
    EXPECT_EQ(FrontEndAtStart.tracks.trackBeforeChampionship, -1);
    FrontEnd.setups[0].model = 0;
    FrontEnd.setups[1].track = 3;
    FrontEnd.setups[1].setup.StMax = 7;
    FrontEnd.championship.CurrentRound = 2;
    FrontEnd.tracks.trackBeforeChampionship = 1;
    FrontEnd.resultsValid.valid = 1;
    ResetFrontEndState();
    EXPECT_EQ(memcmp(&FrontEnd, &FrontEndAtStart, sizeof FrontEnd), 0);
}

} // namespace
