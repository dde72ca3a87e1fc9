// Fuzz target: any text as the generated circuit's "cars.spd" and then as its
// "extracol.dat"; each reader succeeds or fails with -1, no mask beyond the
// circuit is touched, and nothing may be left loaded.
// Seeds: circuit/cars.spd circuit/extracol.dat
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "engine/core/qmalloc.h"
#include "engine/world3d/spline.h"
#include "fuzz/fuzz_support.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_settings.h"
#include "game/track/track_data_files.h"
#include "game/track/track_files.h"
#include "game/track/track_list.h"
#include "tools/datagen/circuit.h"

namespace {

CircuitModel Model;

bool NothingLoaded() {
    if (TrackSections) return false;
    for (Spline *s : Splines)
        if (s) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Model = MakeCircuit(CIRCUIT_DATA_SET_M);
    std::error_code ec;
    std::filesystem::create_directories("circuit", ec);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    memset(TrackList, 0, sizeof TrackList);
    memset(&GameCfg, 0, sizeof GameCfg);
    memset(&GameConfig, 0, sizeof GameConfig);
    strcpy(TrackList[0].DirName, "circuit\\");
    strcpy(TrackList[0].FileName, "circuit");
    TrackList[0].Flags = TRACK_ENTRY_USED;
    CurrentTrackInfo = Model.info;
    u32 bytes = (u32)(Model.sections.size() * sizeof(TrackSection));
    TrackSections = (TrackSection *)QMalloc(bytes, "Space for track section data.");
    if (!TrackSections) abort();
    memcpy(TrackSections, Model.sections.data(), bytes);

    if (!WriteScratchFile("circuit/cars.spd", data, size)) return 0;
    i32 result = LoadSpeedFile();
    if (result != 0 && result != -1) abort();
    if (!WriteScratchFile("circuit/extracol.dat", data, size)) return 0;
    ResetExtraCollisionMasks();
    result = LoadExtraCollisionFile();
    if (result != 0 && result != -1) abort();
    // Beyond the circuit's sections the masks are never touched.
    for (u32 i = (u32)Model.N; i < MAX_TRACK_SECTIONS; ++i)
        if (ExtraCollisionMasks[i] != DEFAULT_EXTRA_COLLISION_MASK) abort();

    ReleaseTrackSections();
    if (!NothingLoaded()) abort();
    ResetFuzzEngine();
    return 0;
}
