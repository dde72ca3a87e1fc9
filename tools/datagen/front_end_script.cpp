// The front end's headless key scripts. "frontend.script": Esc through the
// title slides, the race tab and its START item clicked, the throttle (A,
// preset 3's) held through the race, Enter on the results page, then Esc and Y
// to leave. "championship.script": the same start with the championship's
// button chosen first, then both rounds of the generated track list, each
// race's results and league pages, the final place's picture, and the leave.
#include <string>
#include "tools/datagen/datagen.h"

namespace {

// The generated menu's layout: the first tab's box from (215, 65); in the race
// screen's column from (200, 140), one row every 14 pixels, the choice button
// of the championship (third row, its second button) and START (thirteenth).
constexpr int TAB_X = 221, TAB_Y = 71;
constexpr int CHAMPIONSHIP_X = 334, CHAMPIONSHIP_Y = 172;
constexpr int START_X = 217, START_Y = 313;
// The pointer starts in the middle of the 640 x 480 screen, at every opening
// of the menus.
constexpr int MOUSE_X = 320, MOUSE_Y = 240;
constexpr int SC_ESCAPE = 1, SC_A = 30, SC_Y = 21, SC_ENTER = 28, SC_SPACE = 57;
// Past the end of a race of 600 frames, loading included.
constexpr int RACE_MS = 25000;
// Past the end of a race of 5000 frames (the generated lap for the leading
// computer cars, start and loading included), so that a championship run with
// as many frames stores each round's laps and lap times.
constexpr int CHAMPIONSHIP_RACE_MS = 110000;

struct ScriptWriter {
    std::string out;
    int x = MOUSE_X, y = MOUSE_Y;
    void Line(int ms, const std::string &event) { out += std::to_string(ms) + " " + event + "\n"; }
    void Comment(const char *text) { out += std::string("# ") + text + "\n"; }
    void Key(int ms, int scan) {
        Line(ms, "key " + std::to_string(scan));
        Line(ms + 50, "up " + std::to_string(scan));
    }
    void Click(int ms, int toX, int toY) {
        Line(ms, "mouse " + std::to_string(toX - x) + " " + std::to_string(toY - y) + " 0");
        Line(ms + 20, "mouse 0 0 1");
        Line(ms + 80, "mouse 0 0 0");
        x = toX;
        y = toY;
    }
    // The menus open again after a race, the pointer in the middle.
    void MenusOpened() { x = MOUSE_X, y = MOUSE_Y; }
    // A race from its START at ms with the throttle held to its end (length
    // ms later); the moment after it.
    int Race(int ms, int length = RACE_MS) {
        Click(ms, START_X, START_Y);
        Comment("The throttle held through the race.");
        Line(ms + 500, "key " + std::to_string(SC_A));
        Line(ms + length, "up " + std::to_string(SC_A));
        MenusOpened();
        return ms + length + 1000;
    }
    void Leave(int ms) {
        Comment("Leave the game.");
        Key(ms, SC_ESCAPE);
        Key(ms + 500, SC_Y);
    }
};

std::string FrontEndScript() {
    ScriptWriter w;
    w.out = "# The whole game headless: qen_game --front-end --script frontend.script\n";
    w.Comment("Esc through the title slides.");
    for (int ms : {1000, 2000, 3000}) w.Key(ms, SC_ESCAPE);
    w.Comment("The race tab, then its START item.");
    w.Click(4000, TAB_X, TAB_Y);
    const int after = w.Race(4500);
    w.Comment("The results page.");
    w.Key(after, SC_ENTER);
    w.Leave(after + 1000);
    return w.out;
}

std::string ChampionshipScript() {
    ScriptWriter w;
    w.out = "# A championship of two rounds headless:\n"
            "# qen_game --front-end --script championship.script\n";
    w.Comment("Esc through the title slides.");
    for (int ms : {1000, 2000, 3000}) w.Key(ms, SC_ESCAPE);
    w.Comment("The race tab, its championship button, then START: round 1.");
    w.Click(4000, TAB_X, TAB_Y);
    w.Click(4500, CHAMPIONSHIP_X, CHAMPIONSHIP_Y);
    int ms = w.Race(5000, CHAMPIONSHIP_RACE_MS);
    w.Comment("Round 1's results, then the league table.");
    w.Key(ms, SC_ENTER);
    w.Key(ms + 1000, SC_ENTER);
    w.Comment("Back on the race tab, START: round 2 on the second track.");
    w.Click(ms + 2000, TAB_X, TAB_Y);
    ms = w.Race(ms + 2500, CHAMPIONSHIP_RACE_MS);
    w.Comment("Round 2's results, the final league table, the picture of the place.");
    w.Key(ms, SC_ENTER);
    w.Key(ms + 1000, SC_ENTER);
    w.Key(ms + 2000, SC_SPACE);
    w.Leave(ms + 3000);
    return w.out;
}

bool WriteFrontEndScripts(const std::string &directory) {
    return WriteText(directory + "/frontend.script", FrontEndScript()) &&
           WriteText(directory + "/championship.script", ChampionshipScript());
}

DataGenerator reg("front-end scripts", WriteFrontEndScripts);

} // namespace
