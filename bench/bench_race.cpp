// The race set-up the race benchmarks share.
#include "bench/bench_race.h"
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "game/race/command_switches.h"
#include "game/race/controls.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {

// Holds the caller's callback while RunGame is running, so that RunInRace can reach it without
// captures; it is empty at all other times.
std::function<bool(bool)> Pass;

// Turns the callback's answer into the hook's: 1 ends the race, 0 lets the loop go on.
i32 RunInRace(bool stepped) { return Pass(stepped) ? 1 : 0; }

} // namespace

bool WithBenchRacePasses(const BenchRace &race, const std::function<bool(bool stepped)> &pass) {
    // Generated once per process; a failure is remembered too, so later calls return false at
    // once.
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    // The front end's waits for a key are answered by a key pressed and let go.
    HeadlessSetStarvedHandler([](const char *) {
        HeadlessPressKey(SC_SPACE);
        HeadlessReleaseKey(SC_SPACE);
    });
    Warnings = -1;
    CloseSystem();
    if (race.sound) HeadlessSetSoundAvailable(true);
    OpenGame();
    ReadTrackList();
    if (race.demo)
        GameConfig.Flags |= GCF_DEMO_RUN;
    else
        GameConfig.Flags &= ~GCF_DEMO_RUN;
    ParseCommandSwitches(race.switches, &GameConfig, 1);
    // Applied after the switches are parsed, so a value given in the record wins over them. Zero
    // laps or players, or a negative race type, keeps what the switches set.
    if (race.laps) GameConfig.Laps = race.laps;
    if (race.raceType >= 0) GameConfig.RaceType = race.raceType;
    if (race.players) GameConfig.Players = race.players;
    // The players' bindings and set-ups as the race event makes them.
    SetDefaultControls();
    ApplyControlSettings();
    LoadPlayerCarSetups();
    Pass = pass;
    RaceLoopHook = RunInRace;
    if (!race.draw) RaceDrawFrames = 0;
    RunGame(&GameConfig, nullptr, nullptr);
    // Unhooked before Pass is emptied, because calling an empty std::function throws.
    RaceLoopHook = nullptr;
    RaceDrawFrames = 1;
    Pass = nullptr;
    CloseGame();
    if (race.sound) HeadlessSetSoundAvailable(false);
    OpenSystem(0x18 | OS_NO_KEYBOARD);
    Warnings = 2;
    return true;
}

bool WithBenchRace(const BenchRace &race, const std::function<void()> &body) {
    // Answering true on the first pass ends the race there, so body runs once.
    return WithBenchRacePasses(race, [&](bool) {
        body();
        return true;
    });
}

bool WithBenchRace(const std::function<void()> &body, bool draw) {
    BenchRace race;
    race.draw = draw;
    return WithBenchRace(race, body);
}
