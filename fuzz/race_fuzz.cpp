// Fuzz target: a 96-byte slice mapped onto the settings a race reads (cars,
// laps, race kind, difficulty, grid places, model types, seed, the fault
// switches, three flags) and a tick schedule; a race of 300 passes runs on the
// generated circuit, which is loaded once for the process while the cars are
// opened again for every input. The run aborts when the section table's count differs
// from the cars that belong in it, a computer car outside the pit lane ends a
// move outside its barriers, a wheel's damage leaves 0..100 or a race
// position leaves 1..the car count.
// Seeds: seeds/race.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include "engine/core/keys.h"
#include "fuzz/fuzz_support.h"
#include "game/race/race_rules.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_invariants.h"
#include "tools/datagen/datagen.h"

namespace {

GameConfigRecord Base;
// The generated data set's folder: the game reads it from the working folder,
// the fuzzer its corpus from its own.
char DataDir[64];
char FuzzDir[4096];
u32 Ticks[8];
i32 Passes;

i32 Hook(bool stepped) {
    char why[160];
    if (stepped && RaceInvariantsBroken(why, sizeof why)) {
        fprintf(stderr, "race_fuzz: %s\n", why);
        abort();
    }
    if (++Passes >= 300) return 1;
    HeadlessAdvance((u64)Ticks[Passes % 8] * 10000);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("QEN_HOST", "headless", 1);
    if (!getcwd(FuzzDir, sizeof FuzzDir) || !MakeFuzzDataDir("qenracefuzz", DataDir, sizeof DataDir) ||
        !GenerateDataSet(DataDir) || chdir(DataDir) != 0)
        abort();
    HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    OpenGame();
    ReadTrackList();
    Base = GameConfig;
    Base.Flags |= GCF_DEMO_RUN;
    Base.Flags &= ~(GCF_NO_VALID_RESULTS | 0x8u | 0x10u | 0x40u);
    // The track as a full load opens it; every input races new cars over it.
    GameConfig = Base;
    SetRaceDefaults();
    if (OpenRaceTrack(&GameConfig, 0) != 0) abort();
    if (chdir(FuzzDir) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    u8 b[96] = {};
    memcpy(b, data, size < sizeof b ? size : sizeof b);
    GameConfig = Base;
    GameConfig.Vehicles = (i16)(1 + b[0] % 24);
    GameConfig.Laps = (i16)(1 + b[1] % 5);
    GameConfig.RaceType = (i16)(b[2] % 3);
    GameConfig.Difficulty = (i16)(i8)b[3];
    for (u32 k = 0; k < 24; ++k) GameConfig.Positions[k] = (i16)(b[4 + k] % GameConfig.Vehicles);
    // Model types among the two the data set's cars have shapes for; a car
    // without shapes is a fatal report of the loader, not the race's.
    for (u32 k = 0; k < 16; ++k) GameConfig.ModelTypes[k] = (i16)(b[28 + k] & 1 ? Base.ModelTypes[1] : Base.ModelTypes[0]);
    memcpy(&GameConfig.RandomSeed, b + 44, 4);
    GameConfig.RFlagDamageFatal = b[48] & 1;
    GameConfig.RFlagSpinOffRoad = (b[48] >> 1) & 1;
    GameConfig.RFlagLoseRearWheel = (b[48] >> 2) & 1;
    GameConfig.Flags |= (b[49] & 1 ? 0x8u : 0) | (b[49] & 2 ? 0x10u : 0) | (b[49] & 4 ? 0x40u : 0);
    for (u32 k = 0; k < 8; ++k) Ticks[k] = 1 + b[50 + k] % 25;
    Passes = 0;
    RaceLoopHook = Hook;
    RaceDrawFrames = 0;
    if (chdir(DataDir) != 0) abort();
    RaceOnTrack(&GameConfig, nullptr, nullptr, false);
    RaceLoopHook = nullptr;
    if (chdir(FuzzDir) != 0) abort();
    ClearFuzzRecords();
    return 0;
}
