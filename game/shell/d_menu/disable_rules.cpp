// Which menu items are greyed out: the keyword rules tested in order, each
// clause of a rule in the order written, the first that applies deciding.
#include "game/shell/d_menu/menu_items.h"
#include "game/shell/d_menu/menu_rules.h"
#include "game/shell/front_end_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/network_game.h"

namespace {

// Stored results count only while the number of cars is the one they were stored with: results of
// 24 cars stop matching once Vehicles is set to 20.
bool StoredFor(const StoredResultsValidity &v, i16 kind) {
    return v.valid && v.kind == kind && v.cars == GameConfig.Vehicles;
}

bool Qualified() {
    return (GameConfig.Flags & GCF_QUALIFYING) != 0;
}

} // namespace

i16 DItemIsDisabled(const DMenuItem *item) {
    const u32 f = item->flags;
    if (!f) return 0;
    const i16 type = GameConfig.GameType;
    const i16 round = FrontEnd.championship.CurrentRound;
    if (f & MF_DISABLEALWAYS) return 1;
    if ((f & MF_DISABLE_IF_NO_RACE_RESULTS) && !StoredFor(FrontEnd.resultsValid, 2)) return 1;
    // Game type 1 leaves here with 0, so none of the rules below can grey the item. Types other
    // than 0 and 1 also need a stored grid of kind 1 and then go on to the later rules.
    if (f & MF_DISABLE_IF_NO_GRID_POSITIONS) {
        if (!Qualified() || type == 0) return 1;
        if (type == 1) return 0;
        if (!StoredFor(FrontEnd.gridValid, 1)) return 1;
    }
    if ((f & MF_STARTPRACTICE) && (type == 2 || type == 3) && Qualified()) return 1;
    if (f & MF_QUALIFY) {
        if (Qualified() || type == 0) return 1;
        if (type == 1) return 0;
    }
    if (f & MF_STARTRACE) {
        if (type == 0) return 1;
        if (type == 1) return 0;
    }
    if ((f & MF_DISABLEINCHAMPIONSHIP) && type == 3) return 1;
    // A type 3 game at round 0 already counts as started once the qualifying flag is set. The next
    // rule tests the opposite, so within type 3 exactly one of the two flags greys its item.
    if ((f & MF_ENABLE_IF_CHAMP_STARTED) && (type != 3 || (round < 1 && !Qualified()))) return 1;
    if ((f & MF_DISABLEWHENCHAMPIONSHIPINPROGRESS) && type == 3 && (round > 0 || Qualified()))
        return 1;
    if ((f & MF_DISABLE_WHEN_ACE) && GameConfig.Difficulty == 5) return 1;
    if ((f & MF_DISABLE_WHEN_NO_LEAGUE) && !(type == 3 && round >= 1)) return 1;
    if ((f & MF_DISABLE_WHEN_INGAME) && FrontEnd.inRace) return 1;
    if ((f & MF_DISABLE_IN_ONEPLAYER) && GameConfig.Players == 1) return 1;
    if ((f & MF_DISABLE_IF_NO_TYRE_WEAR) && GameConfig.TyreWear == 0) return 1;
    const i32 status = NetworkGame.status;
    // Statuses 0, 1 and 4 leave the item usable; negative ones, 2, 3 and those from 5 up grey it.
    if ((f & MF_DISABLE_IF_NETGAME) && (status < 0 || (status >= 2 && status != 4))) return 1;
    if ((f & MF_DISABLE_IF_HOST_CANT_START) && status == 2 && NetworkGame.players < 2) return 1;
    return 0;
}
