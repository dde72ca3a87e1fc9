// Fuzz target: the input as the exchange records of 2 to 8 players (its first
// two bytes choose the count and the local player), bounded and merged as
// every machine does after the pre-race exchange. Aborts unless the merged
// settings are within the bounds the race relies on.
// Seeds: net/record0.bin
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "game/shell/network_game.h"
#include "game/track/track_list.h"

namespace {

NetPlayerRecord Records[NETWORK_GAME_PLAYERS];

// Every name (drivers, players, teams: one run of 32-byte texts) and the
// track's name end inside their fields.
void CheckTexts(const GameConfigRecord &c) {
    const u8 *bytes = (const u8 *)&c;
    for (u32 k = 0; k < 24 + 8 + 12; ++k)
        if (bytes[offsetof(GameConfigRecord, RiderNamesA) + k * 32 + 31] != 0) abort();
    if (c.TrackName[sizeof c.TrackName - 1] != 0) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    TrackList[0].Flags = TRACK_ENTRY_USED;
    TrackList[1].Flags = TRACK_ENTRY_USED;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || size > sizeof Records + 2) return 0;
    const i16 players = (i16)(2 + data[0] % 7);
    const i16 local = (i16)(data[1] % players);
    data += 2;
    size -= 2;
    // The records repeat the input: every player's record comes off the wire.
    u8 *out = (u8 *)Records;
    for (size_t i = 0; i < sizeof Records; ++i) out[i] = size ? data[i % size] : 0;
    GameConfigRecord merged;
    memset(&merged, 0, sizeof merged);
    MergeNetPlayerConfigs(&merged, Records, players, local);
    if (merged.Vehicles < players || merged.Vehicles > 24) abort();
    if (merged.Track < 0 || merged.Track > 1) abort();
    if (merged.Laps < 1 || merged.Laps > 666) abort();
    for (i16 car : merged.PlayerCars)
        if (car < 0 || car >= 32) abort();
    for (u8 view : merged.CameraView)
        if (view >= 22) abort();
    CheckTexts(merged);
    for (i16 i = 0; i < players; ++i)
        if (merged.PlayerCars[i] != i) abort();
    return 0;
}
