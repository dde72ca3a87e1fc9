// The game program: the platform entry running the game's main routine. Run it
// in a data directory (qen_datagen DIR). Its own options, taken out before the
// game sees the command line:
//   --race-frames N   each race ends after N frames in which the world stepped.
//   --front-end       the front end runs: menus, races and results until a quit.
//   --script FILE     (headless host) key and mouse input at given moments.
// On the headless host a key wait with nothing to read (the outro's) gets Enter,
// and frames are shown on its virtual clock at most one per 20 ms, as a window
// shows them: a race takes the time it takes in a window, so a key script's
// moments land in it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

// The SDL host's pace: at most one frame per 20 ms.
constexpr u32 FRAME_PACE_MICROSECONDS = 20000;

struct ProgramState {
    u32 raceFrames; // 0: no limit
    u32 stepped;    // in the race running now
    const char *script;
};
ProgramState P;

// The limit is each race's: a front end runs several races in one run.
void RaceFrameCountStart() { P.stepped = 0; }

i32 RaceFrameLimit(bool stepped) {
    if (stepped) ++P.stepped;
    return P.stepped >= P.raceFrames ? 1 : 0;
}

void PressEnter(const char *what) {
    printf("qen_game: nothing to read for the %s wait; Enter pressed\n", what);
    fflush(stdout);
    HeadlessPressKey(SC_ENTER);
}

} // namespace

int main(int argc, char **argv) {
    std::string commandLine;
    for (int k = 1; k < argc; ++k) {
        if (!strcmp(argv[k], "--race-frames") && k + 1 < argc) {
            char *end = nullptr;
            unsigned long frames = strtoul(argv[++k], &end, 10);
            if (!end || *end || frames == 0 || frames > 0xFFFFFFFFul) {
                fprintf(stderr, "qen_game: --race-frames takes a count from 1\n");
                return 2;
            }
            P.raceFrames = (u32)frames;
            RaceLoopHook = RaceFrameLimit;
            RaceLoopStartHook = RaceFrameCountStart;
            continue;
        }
        if (!strcmp(argv[k], "--front-end")) {
            GameRunsFrontEnd = 1;
            continue;
        }
        if (!strcmp(argv[k], "--script") && k + 1 < argc) {
            P.script = argv[++k];
            continue;
        }
        // Our own options begin "--"; the game's switches ("/c8") go on.
        if (!strncmp(argv[k], "--", 2)) {
            fprintf(stderr, "qen_game: unknown option %s (or its value is missing)\n", argv[k]);
            return 2;
        }
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[k];
    }
    if (strcmp(CurrentHost()->name, "headless") == 0) {
        HeadlessSetEcho(true);
        HeadlessSetStarvedHandler(PressEnter);
        HeadlessPaceFrames(FRAME_PACE_MICROSECONDS);
        if (P.script) {
            std::vector<HeadlessScriptEvent> events;
            if (HeadlessReadScript(P.script, &events, nullptr) < 0) return 2;
            HeadlessScriptInput(events);
        }
    } else if (P.script) {
        fprintf(stderr, "qen_game: --script drives the headless host only; ignored\n");
    }
    GameMainRoutine = GameMain;
    return WinMain(commandLine.c_str());
}
