// Fuzz target: any bytes as the circuit's view-section file (its checksum made
// right for inputs of even length, so that its rows reach the world), read
// over the loaded circuit; each section's row then shows the object groups of
// the sections it names, as the race view does, and all are hidden again.
// Seeds: circuit/viewsect.dat
#include <cstdint>
#include "engine/world3d/placement.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/presentation/car_drawing.h"
#include "game/shell/game_settings.h"
#include "game/track/track_data_files.h"
#include "game/track/track_records.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static GameConfigRecord base;
    OpenFuzzTrack(&base);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    if (!WriteChecksummedInput("circuit/viewsect.dat", data, size)) return FuzzInputDone();
    LoadViewSections();
    for (u16 s = 0; s < MAX_TRACK_SECTIONS + 2; ++s) ShowViewedSections(s);
    HideAllRamObjects();
    LoadViewSections();
    ClearFuzzRecords();
    return FuzzInputDone();
}
