// The generated menu tree: every line form and keyword of the menu file, the
// seven tabs of the first item, every handler slot but the placeholders, and the
// labelled menus and pages the front end looks up.
#include <initializer_list>
#include <string>
#include "game/shell/d_menu/front_texts.h"
#include "tools/datagen/front_end_files.h"

namespace {

struct MenuWriter {
    std::string out = "MNU generated front end\n; comments and empty lines are skipped\n\n";

    void Keys(unsigned depth, std::initializer_list<const char *> keys) {
        for (const char *k : keys) out += std::string(depth, ' ') + "@" + k + "\n";
    }
    void Item(unsigned depth, const std::string &text, std::initializer_list<const char *> keys = {}) {
        Keys(depth, keys);
        out += std::string(depth, ' ') + "\"" + text + "\"\n";
    }
    // An item with a handler.
    void Slot(unsigned depth, int slot, const std::string &text,
              std::initializer_list<const char *> keys = {}) {
        Keys(depth, keys);
        out += std::string(depth, ' ') + "@FUNCTION=" + std::to_string(slot) + "\n";
        out += std::string(depth, ' ') + "\"" + text + "\"\n";
    }
    void Reference(unsigned depth, const char *label, std::initializer_list<const char *> keys = {}) {
        Keys(depth, keys);
        out += std::string(depth, ' ') + ":" + label + "\n";
    }
    void Text(unsigned depth, int number, std::initializer_list<const char *> keys = {}) {
        Keys(depth, keys);
        out += std::string(depth, ' ') + "T" + std::to_string(number) + "\n";
    }
};

// A results page's title and its three column headings, texts of the front
// end's language file: position, driver and the page's own last column. The
// columns are those the pages draw their rows in.
void PageHeadings(MenuWriter &m, const std::string &label, int title, int last) {
    const std::string labelKey = "LABEL=" + label;
    m.Text(2, title, {labelKey.c_str(), "FONT=9", "XPOS=90", "YPOS=100"});
    m.Text(3, FT_HEAD_POSITION, {"FONT=6", "XPOS=90", "YPOS=125"});
    m.Text(3, FT_HEAD_DRIVER, {"FONT=6", "XPOS=160", "YPOS=125"});
    m.Text(3, last, {"FONT=6", "XPOS=420", "YPOS=125"});
}

} // namespace

// A line is clicked through the controls its drawn text registers: a line
// whose handler acts on a click and offers no '$' choice or '\B' button ends
// in '&', which makes the whole line one control; lines that only show a
// value have none.
std::string GeneratedMenu() {
    MenuWriter m;
    // A keyword before the first item describes nothing.
    m.Keys(0, {"WALLPAPER=9"});
    m.Item(0, "MAIN MENU");

    // The seven tabs.
    m.Item(1, "RACE", {"LABEL=RACEMENU", "WALLPAPER=7", "GAMESETUPMENU"});
    m.Slot(2, 141, "%s", {"NEVERHIGHLIGHT", "FONT=9", "XPOS=200", "YPOS=118"});
    // The game type named once, then chosen by its buttons: the first pair
    // plays, the second competes.
    m.Slot(2, 12, "Game type \\B<%s\\B>", {"DISABLEWHENCHAMPIONSHIPINPROGRESS"});
    m.Slot(2, 85, "^$Arcade $Simulation", {"DISABLEWHENCHAMPIONSHIPINPROGRESS"});
    m.Slot(2, 86, "^$Single race $Championship", {"DISABLEWHENCHAMPIONSHIPINPROGRESS"});
    m.Slot(2, 13, "Difficulty \\B<%s\\B>", {"DISABLEINCHAMPIONSHIP"});
    m.Slot(2, 15, "Laps \\B<%s\\B>", {"DISABLE_WHEN_ACE"});
    m.Slot(2, 84, "Laps in the race %d&");
    m.Slot(2, 14, "Cars \\B<%d\\B>");
    m.Slot(2, 22, "New championship&", {"ENABLE_IF_CHAMP_STARTED"});
    m.Slot(2, 16, "Practice&", {"STARTPRACTICE"});
    m.Slot(2, 17, "Qualify&", {"QUALIFY"});
    m.Slot(2, 18, "Race&", {"STARTRACE"});
    m.Reference(2, "TRACKS");
    m.Item(2, "START&", {"STARTGAME", "DISABLE_WHEN_INGAME"});

    m.Item(1, "GAME", {"LABEL=GAMEMENU", "WALLPAPER=9"});
    m.Slot(2, 73, "Players $One $Two");
    m.Slot(2, 92, "%s");
    m.Slot(2, 32, "Set-up of player %d&", {"DISABLE_IN_ONEPLAYER"});
    m.Slot(2, 31, "Swap cars: driver %d&", {"DISABLE_IN_ONEPLAYER"});
    m.Slot(2, 40, "Name %s&", {"FONT=12"});
    m.Slot(2, 19, "Car 1 driver %s&");
    m.Slot(2, 20, "Car 2 driver %s&");
    m.Item(2, "Drivers", {"LABEL=DRIVERS"});
    for (int i = 0; i < 24; ++i) m.Slot(3, 105 + i, "Driver " + std::to_string(i + 1) + " %s&");
    m.Item(2, "Teams", {"LABEL=TEAMS"});
    for (int i = 0; i < 12; ++i) m.Slot(3, 129 + i, "Team " + std::to_string(i + 1) + " %s&");

    m.Item(1, "REALISM", {"LABEL=REALISM", "WALLPAPER=8"});
    m.Slot(2, 5, "Gravel traps %s&");
    m.Slot(2, 6, "Tyre wear %s&");
    m.Slot(2, 23, "Steering damage %s&");
    m.Slot(2, 24, "Faring damage %s&");
    m.Slot(2, 25, "Fatal damage %s&");
    m.Slot(2, 26, "Radiator damage %s&");
    m.Slot(2, 27, "Wheelies %s&");
    m.Slot(2, 28, "Engine temperature %s&");
    m.Slot(2, 29, "Lose rear wheel %s&");
    m.Slot(2, 30, "All damage %s&");
    m.Slot(2, 103, "Fuel use %s&");
    m.Slot(2, 143, "Spin off road %s&");
    m.Slot(2, 91, "No penalties %s&");
    m.Slot(2, 97, "Fog $On $Off $Track %s");
    m.Slot(2, 3, "Chase mode %s&");
    m.Slot(2, 4, "Bonus mode %s&");

    m.Item(1, "WORKSHOP", {"LABEL=WORKSHOP", "WALLPAPER=6"});
    m.Slot(2, 32, "Player %d&", {"DISABLE_IN_ONEPLAYER"});
    m.Slot(2, 44, "Track set-up \\B<%s\\B>");
    m.Slot(2, 33, "Final drive \\B<%s\\B>");
    for (int g = 0; g < 6; ++g)
        m.Slot(2, 34 + g, "Gear " + std::to_string(g + 1) + " \\B<%d %s %d.%02d\\B>");
    m.Slot(2, 41, "Manual gears %s&");
    m.Slot(2, 42, "^Front tyres $$$$ %s", {"DISABLE_IF_NO_TYRE_WEAR"});
    m.Slot(2, 43, "^Rear tyres $$$$ %s", {"DISABLE_IF_NO_TYRE_WEAR"});
    m.Slot(2, 98, "\\B<\\BR%c\\B> %d (%d) front wing", {"LONGCLICK"});
    m.Slot(2, 99, "\\B<\\BR%c\\B> %d (%d) rear wing", {"LONGCLICK"});
    m.Slot(2, 100, "\\B<\\BR%c\\B> %d front brakes", {"LONGCLICK"});
    m.Slot(2, 142, "\\B<\\BR%c\\B> %d rear brakes", {"LONGCLICK"});
    m.Slot(2, 101, "\\B<\\BR%c\\B> %d steering lock", {"LONGCLICK"});
    m.Slot(2, 102, "\\B<\\BR%c\\B> %d fuel", {"LONGCLICK"});
    m.Item(2, "Engine tuning (locked)", {"DISABLEALWAYS"});

    m.Item(1, "CONTROLS", {"LABEL=CONTROLS", "WALLPAPER=10"});
    m.Slot(2, 52, "Player $1 $2");
    m.Slot(2, 53, "Controller \\B<%s\\B>");
    m.Slot(2, 56, "Steer left %s&");
    m.Slot(2, 57, "Steer right %s&");
    m.Slot(2, 54, "Throttle %s&");
    m.Slot(2, 55, "Brake %s&");
    m.Slot(2, 58, "Gear up %s&");
    m.Slot(2, 59, "Gear down %s&");
    m.Slot(2, 60, "Look back %s&");
    m.Slot(2, 62, "%s");
    m.Slot(2, 61, "");
    m.Slot(2, 63, "");
    // Its page holds both players' controllers and player 1's keys.
    m.Item(2, "Both controllers", {"LABEL=PLAYERONE"});
    m.Slot(3, 9, "Controller 1 \\B<%s\\B>");
    m.Slot(3, 10, "Controller 2 \\B<%s\\B>");
    m.Slot(3, 47, "Steer left %s&");
    m.Slot(3, 48, "Steer right %s&");
    m.Slot(3, 45, "Throttle %s&");
    m.Slot(3, 46, "Brake %s&");
    m.Slot(3, 49, "Gear up %s&");
    m.Slot(3, 50, "Gear down %s&");
    m.Slot(3, 51, "Look back %s&");

    m.Item(1, "DISPLAY", {"LABEL=DISPLAY", "WALLPAPER=11"});
    m.Slot(2, 0, "Resolution \\B<%s\\B>");
    m.Slot(2, 94, "Colours \\B<%s\\B>");
    m.Slot(2, 95, "Own renderer %s&");
    m.Slot(2, 7, "Detail \\B<%s\\B>");
    m.Slot(2, 2, "Optimisation %s&");
    m.Slot(2, 96, "Cars drawn \\B<%s\\B>");

    m.Item(1, "NETWORK", {"LABEL=NETWORK", "WALLPAPER=13", "LOBBYMENU", "FUNCTION=69",
                          "DISABLE_WHEN_INGAME"});
    m.Slot(2, 70, "%s", {"NEVERHIGHLIGHT"});
    m.Slot(2, 71, "%s&");
    m.Slot(2, 72, "%s&");
    m.Slot(2, 64, "Host&", {"DISABLE_IF_NETGAME"});
    m.Slot(2, 67, "Find games&", {"DISABLE_IF_NETGAME"});
    m.Slot(2, 65, "Join&");
    m.Slot(2, 66, "Leave&");
    m.Slot(2, 68, "Start&", {"DISABLE_IF_HOST_CANT_START"});

    // The first screen's own item.
    m.Slot(1, 104, "Quit&");

    // Menus the front end looks up by label, under one item of no text: the
    // first screen lists the first item's children, and these are no choices.
    m.Item(1, "");
    m.Item(2, "TRACKS", {"LABEL=TRACKS", "WALLPAPER=12"});
    m.Slot(3, 88, "%s");
    m.Slot(3, 77, "");
    m.Slot(3, 89, "\\B<&");
    m.Slot(3, 90, "\\B>&");
    m.Slot(3, 93, "Select&");
    m.Slot(3, 8, "Track \\B<%s\\B>");
    m.Slot(3, 81, "Length %s");
    m.Slot(3, 82, "Distance %s");
    m.Slot(3, 83, "Best lap %s");
    m.Item(2, "", {"LABEL=INFOMENU", "XPOS=20", "YPOS=240", "STYLE=1"});
    m.Slot(3, 141, "%s");
    m.Slot(3, 80, "Playing %s");
    m.Item(2, "", {"LABEL=STATUSMENU", "XPOS=20", "YPOS=440", "FONT=18"});
    m.Slot(3, 87, "%s");
    // After a race: its results, the grid and the league, each a page.
    m.Item(2, "RESULTS", {"LABEL=RESULTSMENU", "WALLPAPER=5", "RMENU"});
    m.Slot(3, 76, "Race results&", {"DISABLE_IF_NO_RACE_RESULTS"});
    m.Slot(3, 75, "Grid&", {"DISABLE_IF_NO_GRID_POSITIONS"});
    m.Slot(3, 74, "Championship standings&", {"DISABLE_WHEN_NO_LEAGUE"});
    m.Item(2, "LEAGUE", {"LABEL=LEAGUEMENU", "WALLPAPER=3", "DISABLE_WHEN_NO_LEAGUE"});
    m.Slot(3, 74, "League table&");
    // The pages' titles and column headings, at their places.
    PageHeadings(m, "RESULTSPAGE", FT_RESULTS_TITLE, FT_HEAD_TIME);
    PageHeadings(m, "GRIDPAGE", FT_GRID_TITLE, FT_HEAD_BEST_LAP);
    PageHeadings(m, "LEAGUEPAGE", FT_LEAGUE_TITLE, FT_HEAD_POINTS);
    m.Item(2, "IN RACE", {"LABEL=INGAMEMENU", "WALLPAPER=6"});
    m.Reference(3, "WORKSHOP");
    m.Slot(3, 104, "Quit&");
    m.Item(2, "CREDITS", {"LABEL=CREDITS", "WALLPAPER=14", "CREDITS"});
    return m.out;
}
