// The game program: the platform entry running the game's main routine. Run it
// in a data directory (qen_datagen DIR). Its own options, taken out before the
// game sees the command line:
//   --race-frames N   the race ends after N frames in which the world stepped.
// On the headless host a key wait with nothing to read (the outro's) gets Enter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"

namespace {

struct ProgramState {
    u32 raceFrames; // 0: no limit
    u32 stepped;
};
ProgramState P;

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
            continue;
        }
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[k];
    }
    if (strcmp(CurrentHost()->name, "headless") == 0) {
        HeadlessSetEcho(true);
        HeadlessSetStarvedHandler(PressEnter);
    }
    GameMainRoutine = GameMain;
    return WinMain(commandLine.c_str());
}
