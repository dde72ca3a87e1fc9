// The disable rules: each keyword against the states that switch it, a rule's
// clauses in their order, and the first rule that decides.
#include <cstring>
#include <functional>
#include "game/shell/d_menu/menu_rules.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/network_game.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

// Drives DItemIsDisabled() from a table: each case gives a set of menu flags, a function that
// changes the global game state, and the answer expected. The test puts the globals back to one
// fixed starting state, runs the case's function on top of it, and asks about a blank menu item
// that carries just those flags. Cases therefore state only what differs from that start, and they
// do not depend on their order.
struct RuleCase {
    const char *name;
    // May hold several keywords at once. Such pairs show whether the first rule ends the decision
    // or lets the next one have its say.
    u32 flags;
    // Run after the starting state is set, so whatever it writes wins over the defaults.
    std::function<void()> state;
    i16 disabled;
};

// Sets the qualifying bit but never clears it. With qualified false it relies on the flags having
// been zeroed before the case, which the test does each time.
void Type(i16 type, bool qualified) {
    GameConfig.GameType = type;
    if (qualified) GameConfig.Flags |= GCF_QUALIFYING;
}

// Where a keyword is paired with MF_DISABLE_IN_ONEPLAYER and Players is 1, the second rule would
// disable the item by itself. An expected 0 thus proves that the first rule decided and stopped;
// an expected 1 proves that it passed the decision on. MF_QUALIFY shows both: type 1 gives 0, type
// 2 gives 1.
std::vector<RuleCase> Cases() {
    // For cases where the starting state is already the one wanted: two players, tyre wear on,
    // game type 2, no race running and no network game.
    auto none = [] {};
    // Stored results count only if their third number equals the cars now set, 8 at the start: {2,
    // 0, 8, 1} enables the item, {2, 0, 12, 1} does not. The last number must be 1, and the first
    // must be 2 for race results, while the stored grid uses 1. A championship counts as begun
    // when the type is 3 and either the round is above 0 or qualifying is done.
    return {
        {"no flags", 0, [] { FrontEnd.inRace = 1; }, 0},
        {"always", MF_DISABLEALWAYS, none, 1},
        {"results none", MF_DISABLE_IF_NO_RACE_RESULTS, none, 1},
        {"results race", MF_DISABLE_IF_NO_RACE_RESULTS, [] { FrontEnd.resultsValid = {2, 0, 8, 1}; }, 0},
        {"results other cars", MF_DISABLE_IF_NO_RACE_RESULTS, [] { FrontEnd.resultsValid = {2, 0, 12, 1}; }, 1},
        {"results qualifying", MF_DISABLE_IF_NO_RACE_RESULTS, [] { FrontEnd.resultsValid = {1, 0, 8, 1}; }, 1},
        {"results invalid", MF_DISABLE_IF_NO_RACE_RESULTS, [] { FrontEnd.resultsValid = {2, 0, 8, 0}; }, 1},
        {"grid unqualified", MF_DISABLE_IF_NO_GRID_POSITIONS, [] { Type(1, false); }, 1},
        {"grid type 0", MF_DISABLE_IF_NO_GRID_POSITIONS, [] { Type(0, true); }, 1},
        // Type 1 decides at once, even over a later rule that would disable.
        {"grid type 1", MF_DISABLE_IF_NO_GRID_POSITIONS | MF_DISABLE_IN_ONEPLAYER,
         [] { Type(1, true); GameConfig.Players = 1; }, 0},
        {"grid type 2 none", MF_DISABLE_IF_NO_GRID_POSITIONS, [] { Type(2, true); }, 1},
        {"grid type 2 stored", MF_DISABLE_IF_NO_GRID_POSITIONS,
         [] { Type(2, true); FrontEnd.gridValid = {1, 0, 8, 1}; }, 0},
        {"practice type 2 qualified", MF_STARTPRACTICE, [] { Type(2, true); }, 1},
        {"practice type 3 qualified", MF_STARTPRACTICE, [] { Type(3, true); }, 1},
        {"practice type 1 qualified", MF_STARTPRACTICE, [] { Type(1, true); }, 0},
        {"practice type 2", MF_STARTPRACTICE, [] { Type(2, false); }, 0},
        {"qualify qualified", MF_QUALIFY, [] { Type(1, true); }, 1},
        {"qualify type 0", MF_QUALIFY, [] { Type(0, false); }, 1},
        {"qualify type 1 decides", MF_QUALIFY | MF_DISABLE_IN_ONEPLAYER,
         [] { Type(1, false); GameConfig.Players = 1; }, 0},
        {"qualify type 2 goes on", MF_QUALIFY | MF_DISABLE_IN_ONEPLAYER,
         [] { Type(2, false); GameConfig.Players = 1; }, 1},
        {"race type 0", MF_STARTRACE, [] { Type(0, false); }, 1},
        {"race type 1 decides", MF_STARTRACE | MF_DISABLE_IN_ONEPLAYER,
         [] { Type(1, false); GameConfig.Players = 1; }, 0},
        {"race type 2 goes on", MF_STARTRACE | MF_DISABLE_IN_ONEPLAYER,
         [] { Type(2, false); GameConfig.Players = 1; }, 1},
        {"in championship", MF_DISABLEINCHAMPIONSHIP, [] { Type(3, false); }, 1},
        {"not in championship", MF_DISABLEINCHAMPIONSHIP, [] { Type(2, false); }, 0},
        {"champ started not 3", MF_ENABLE_IF_CHAMP_STARTED, [] { Type(2, true); }, 1},
        {"champ round 0", MF_ENABLE_IF_CHAMP_STARTED, [] { Type(3, false); }, 1},
        {"champ round 0 qualified", MF_ENABLE_IF_CHAMP_STARTED, [] { Type(3, true); }, 0},
        {"champ round 1", MF_ENABLE_IF_CHAMP_STARTED,
         [] { Type(3, false); FrontEnd.championship.CurrentRound = 1; }, 0},
        {"in progress round 1", MF_DISABLEWHENCHAMPIONSHIPINPROGRESS,
         [] { Type(3, false); FrontEnd.championship.CurrentRound = 1; }, 1},
        {"in progress qualified", MF_DISABLEWHENCHAMPIONSHIPINPROGRESS, [] { Type(3, true); }, 1},
        {"in progress not begun", MF_DISABLEWHENCHAMPIONSHIPINPROGRESS, [] { Type(3, false); }, 0},
        {"in progress type 2", MF_DISABLEWHENCHAMPIONSHIPINPROGRESS,
         [] { Type(2, true); FrontEnd.championship.CurrentRound = 2; }, 0},
        {"ace", MF_DISABLE_WHEN_ACE, [] { GameConfig.Difficulty = 5; }, 1},
        {"expert", MF_DISABLE_WHEN_ACE, [] { GameConfig.Difficulty = 4; }, 0},
        {"no league", MF_DISABLE_WHEN_NO_LEAGUE, [] { Type(3, false); }, 1},
        {"league", MF_DISABLE_WHEN_NO_LEAGUE, [] { Type(3, false); FrontEnd.championship.CurrentRound = 1; }, 0},
        {"league not 3", MF_DISABLE_WHEN_NO_LEAGUE,
         [] { Type(2, false); FrontEnd.championship.CurrentRound = 1; }, 1},
        {"in game", MF_DISABLE_WHEN_INGAME, [] { FrontEnd.inRace = 1; }, 1},
        {"not in game", MF_DISABLE_WHEN_INGAME, none, 0},
        {"one player", MF_DISABLE_IN_ONEPLAYER, [] { GameConfig.Players = 1; }, 1},
        {"two players", MF_DISABLE_IN_ONEPLAYER, none, 0},
        {"no tyre wear", MF_DISABLE_IF_NO_TYRE_WEAR, [] { GameConfig.TyreWear = 0; }, 1},
        {"tyre wear", MF_DISABLE_IF_NO_TYRE_WEAR, none, 0},
        {"net negative", MF_DISABLE_IF_NETGAME, [] { NetworkGame.status = -1; }, 1},
        {"net connected", MF_DISABLE_IF_NETGAME, [] { NetworkGame.status = 1; }, 0},
        {"net hosting", MF_DISABLE_IF_NETGAME, [] { NetworkGame.status = 2; }, 1},
        {"net enquired", MF_DISABLE_IF_NETGAME, [] { NetworkGame.status = 4; }, 0},
        {"net started", MF_DISABLE_IF_NETGAME, [] { NetworkGame.status = 6; }, 1},
        {"host alone", MF_DISABLE_IF_HOST_CANT_START, [] { NetworkGame.status = 2; NetworkGame.players = 1; }, 1},
        {"host with two", MF_DISABLE_IF_HOST_CANT_START,
         [] { NetworkGame.status = 2; NetworkGame.players = 2; }, 0},
        {"joined alone", MF_DISABLE_IF_HOST_CANT_START, [] { NetworkGame.status = 3; NetworkGame.players = 1; }, 0},
        {"other keywords only", MF_LONGCLICK | MF_STARTGAME | MF_HANDLER, none, 0},
    };
}

using DisableRulesTest = ShellTest;

// The three records the rules read are cleared for each case, since a state function writes
// straight to the globals and would otherwise leak into the next one.
TEST_F(DisableRulesTest, EachRuleAgainstTheStatesThatSwitchIt) {
    for (const RuleCase &c : Cases()) {
        ResetFrontEndState();
        memset(&GameConfig, 0, sizeof GameConfig);
        memset(&NetworkGame, 0, sizeof NetworkGame);
        // These defaults keep unrelated rules quiet: with all zeroes, tyre wear would be off and
        // its rule would disable the item in the case that expects it enabled.
        GameConfig.Vehicles = 8;
        GameConfig.Players = 2;
        GameConfig.TyreWear = 1;
        GameConfig.GameType = 2;
        c.state();
        // The rest of the item is zero, so the answer can come from the flags and the global state
        // alone.
        DMenuItem item{};
        item.flags = c.flags;
        // A failed case prints its name and the loop goes on, so one run shows every case that is
        // wrong.
        EXPECT_EQ(DItemIsDisabled(&item), c.disabled) << c.name;
    }
    // The network record outlives this test. Clearing it here keeps a status from reaching later
    // tests, whichever case the table ends with.
    memset(&NetworkGame, 0, sizeof NetworkGame);
}

} // namespace
