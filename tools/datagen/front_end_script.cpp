// "frontend.script": a headless session of the whole game on the generated
// menu: Esc through the title slides, the race tab and its START item clicked,
// the throttle (A, preset 3's) held through the race, Enter on the results page,
// then Esc and Y to leave.
#include <string>
#include "tools/datagen/datagen.h"

namespace {

// The generated menu's layout: the first tab's box from (215, 65) and START,
// the race screen's last child, in the column from (200, 140).
constexpr int TAB_X = 221, TAB_Y = 71, START_X = 217, START_Y = 341;
// The pointer starts in the middle of the 640 x 480 screen.
constexpr int MOUSE_X = 320, MOUSE_Y = 240;
constexpr int SC_ESCAPE = 1, SC_A = 30, SC_Y = 21, SC_ENTER = 28;
// Past the end of a race of 600 frames.
constexpr int RACE_END_MS = 60000;

struct ScriptWriter {
    std::string out;
    int x = MOUSE_X, y = MOUSE_Y;
    void Line(int ms, const std::string &event) { out += std::to_string(ms) + " " + event + "\n"; }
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
};

std::string FrontEndScript() {
    ScriptWriter w;
    w.out = "# The whole game headless: qen_game --front-end --script frontend.script\n";
    w.out += "# Esc through the title slides.\n";
    for (int ms : {1000, 2000, 3000}) w.Key(ms, SC_ESCAPE);
    w.out += "# The race tab, then its START item.\n";
    w.Click(4000, TAB_X, TAB_Y);
    w.Click(4500, START_X, START_Y);
    w.out += "# The throttle held through the race.\n";
    w.Line(5000, "key " + std::to_string(SC_A));
    w.Line(RACE_END_MS, "up " + std::to_string(SC_A));
    w.out += "# The results page, then leave.\n";
    w.Key(RACE_END_MS + 1000, SC_ENTER);
    w.Key(RACE_END_MS + 2000, SC_ESCAPE);
    w.Key(RACE_END_MS + 2500, SC_Y);
    return w.out;
}

bool WriteFrontEndScript(const std::string &directory) {
    return WriteText(directory + "/frontend.script", FrontEndScript());
}

DataGenerator reg("frontend.script", WriteFrontEndScript);

} // namespace
