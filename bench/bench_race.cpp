// The race set-up the race benchmarks share.
#include "bench/bench_race.h"
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "game/race/command_switches.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {

std::function<void()> InRace;

i32 RunInRace(bool) {
    InRace();
    return 1;
}

} // namespace

bool WithBenchRace(const std::function<void()> &body, bool draw) {
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    Warnings = -1;
    CloseSystem();
    OpenGame();
    ReadTrackList();
    GameConfig.Flags |= GCF_DEMO_RUN;
    ParseCommandSwitches("/c24", &GameConfig, 1);
    InRace = body;
    RaceLoopHook = RunInRace;
    if (!draw) RaceDrawFrames = 0;
    RunGame(&GameConfig, nullptr, nullptr);
    RaceLoopHook = nullptr;
    RaceDrawFrames = 1;
    InRace = nullptr;
    CloseGame();
    OpenSystem(0x18 | OS_NO_KEYBOARD);
    Warnings = 2;
    return true;
}
