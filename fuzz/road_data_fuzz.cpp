// Fuzz target: any bytes as the circuit's road data file (its checksum made
// right for inputs of even length, so that their rows reach the race), read
// over the loaded circuit, then a race of four computer cars over those road
// edges and barriers for 40 passes. The rows the data set holds are put back
// after every input.
// Seeds: circuit/road.dat
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/race/race_load.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/road_data.h"
#include "game/track/track_records.h"
#include "platform/host/headless/headless.h"

namespace {

GameConfigRecord Base;
RoadEdgeRow Kept[MAX_TRACK_SECTIONS];
i32 Passes;

i32 Hook(bool) {
    if (++Passes >= 40) return 1;
    HeadlessAdvance(60000);
    return 0;
}

} // namespace

namespace {
int Done() {
    LeaveFuzzData();
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzTrack(&Base);
    memcpy(Kept, RoadEdges, sizeof Kept);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    std::vector<u8> bytes(data, data + size);
    if (size % 2 == 0) FixChecksum(bytes.data(), bytes.size());
    if (!WriteDataFile("circuit/road.dat", bytes.data(), bytes.size())) return Done();
    LoadRoadData();
    for (i16 s = -2; s < (i16)NumSections() + 2; ++s) {
        i16 l, r;
        RoadEdgeDistances(s, &l, &r);
        BarrierDistances(s, &l, &r);
    }
    GameConfig = Base;
    GameConfig.Vehicles = 4;
    GameConfig.Laps = 1;
    GameConfig.RaceType = 2;
    Passes = 0;
    RaceLoopHook = Hook;
    RaceDrawFrames = 0;
    RaceOnTrack(&GameConfig, nullptr, nullptr, false);
    RaceLoopHook = nullptr;
    memcpy(RoadEdges, Kept, sizeof Kept);
    ClearFuzzRecords();
    return Done();
}
