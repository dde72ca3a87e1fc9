// Fuzz target: any text as "game.cfg", through the game's key reader and the
// front end's path reader.
// Seeds: game.cfg
#include <cstdint>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "game/shell/game_cfg.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("game.cfg", data, size)) return 0;
    SetGameCfgDefaults(&GameCfg);
    ParseGameConfig("game.cfg");
    ReadGamePaths("game.cfg");
    strcpy(BasePath, ".\\");
    ResetFuzzEngine();
    return 0;
}
