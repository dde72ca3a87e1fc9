// The 20 ms sound hook smoothing both players' engine layers, beside the mixer
// rendering the same 20 ms of those loops.
#include <benchmark/benchmark.h>
#include <cstring>
#include "engine/core/system.h"
#include "game/presentation/sound_effects.h"
#include "game/race/race_state.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"
#include "bench/no_allocation.h"
#include "tools/datagen/datagen.h"

namespace {

// Sound on with both players' engine layers looping; false without the samples.
bool OpenEngines() {
    static bool written = GenerateDataSet(".");
    if (!written) return false;
    CloseSystem();
    HeadlessSetSoundAvailable(true);
    if (OpenSystem(0x18 | OS_NO_KEYBOARD) != 0) return false;
    strcpy(BasePath, ".\\");
    if (InitSfx(1) != 0) return false;
    GameConfig.Players = 2;
    InGameMenuActive = 0;
    SetSfxRunning(1);
    for (u16 id : {3, 15, 6, 16}) {
        PlaySfx(id, -1);
        SfxEngine[id].Frequency = 8000;
        SfxEngine[id].TargetFrequency = 20000;
        SfxEngine[id].TargetVolume = 100;
    }
    return true;
}

void CloseEngines() {
    InitSfx(0);
    CloseSystem();
    HeadlessSetSoundAvailable(false);
    OpenSystem(0x18 | OS_NO_KEYBOARD);
}

void BM_SfxInterrupt(benchmark::State &state) {
    if (!OpenEngines()) return state.SkipWithError("no sound");
    {
        NoAllocation guard(state);
        i32 k = 0;
        for (auto _ : state) {
            // Keep the targets moving so every call does its whole work.
            SfxEngine[3].TargetFrequency = (k++ & 1) ? 20000 : 6000;
            SfxInterrupt();
        }
    }
    CloseEngines();
}
BENCHMARK(BM_SfxInterrupt);

void BM_SfxMixer20ms(benchmark::State &state) {
    if (!OpenEngines()) return state.SkipWithError("no sound");
    for (auto _ : state) benchmark::DoNotOptimize(HeadlessRenderSound(HEADLESS_SOUND_RATE / 50));
    CloseEngines();
}
BENCHMARK(BM_SfxMixer20ms);

} // namespace
