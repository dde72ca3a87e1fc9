// Fuzz target: any bytes as the circuit's racing line file (its checksum made
// right for inputs of even length, so that their points reach the spline),
// read over the loaded circuit; the racing-line spline is built again through
// its points and sampled along every section, then four computer cars race on
// it for 40 passes. The data set's points and spline are put back after
// every input.
// Seeds: circuit/raceline.bin
#include <cstdint>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/shell/game_settings.h"
#include "game/track/track_data_files.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

namespace {

GameConfigRecord Base;
SplinePoint Kept[MAX_TRACK_SECTIONS];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzTrack(&Base);
    for (i32 s = 0; s < NumSections(); ++s) Kept[s] = TrackSections[s].RacingPoint;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    if (!WriteChecksummedInput("circuit/raceline.bin", data, size)) return FuzzInputDone();
    if (LoadRacingLineFile() == 0 && OpenRacingLineSpline(0) == 0) {
        i32 out[3];
        for (i16 s = 0; s < (i16)NumSections(); ++s)
            for (i32 d = 0; d < SECTION_LENGTH; d += 320) RacingLinePointAt(s, d, out);
        RaceFuzzPasses(Base, 4, 40, 60000);
    }
    for (i32 s = 0; s < NumSections(); ++s) TrackSections[s].RacingPoint = Kept[s];
    OpenRacingLineSpline(0);
    ClearFuzzRecords();
    return FuzzInputDone();
}
