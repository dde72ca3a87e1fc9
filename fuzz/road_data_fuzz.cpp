// Fuzz target: any bytes as the circuit's road data file (its checksum made
// right for inputs of even length, so that their rows reach the race), read
// over the loaded circuit, then a race of four computer cars over those road
// edges and barriers for 40 passes. The rows the data set holds are put back
// after every input.
// Seeds: circuit/road.dat
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"

namespace {

GameConfigRecord Base;
RoadEdgeRow Kept[MAX_TRACK_SECTIONS];

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzTrack(&Base);
    memcpy(Kept, RoadEdges, sizeof Kept);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    if (!WriteChecksummedInput("circuit/road.dat", data, size)) return FuzzInputDone();
    LoadRoadData();
    for (i16 s = -2; s < (i16)NumSections() + 2; ++s) {
        i16 l, r;
        RoadEdgeDistances(s, &l, &r);
        BarrierDistances(s, &l, &r);
    }
    RaceFuzzPasses(Base, 4, 40, 60000);
    memcpy(RoadEdges, Kept, sizeof Kept);
    ClearFuzzRecords();
    return FuzzInputDone();
}
