// Fuzz target: any bytes as a replay file, read as the race's loader reads it:
// the header into a scratch set-up, then the whole file into the buffers of a
// race of six cars (car 0 the user's) and one lap. Aborts when a buffer's
// guard is broken, a handle is left open, or a file taken holds an index
// outside the ring.
// Seeds: replay/seed.pbf
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "fuzz/fuzz_support.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_state.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"

namespace {

constexpr i16 CARS = 6;

void CheckGuard(void *block) {
    if (!block) return;
    const u8 *end = (const u8 *)block + QMallocSize(block) - 4;
    if (memcmp(end, "ABCD", 4) != 0) abort();
}

void CheckGuards() {
    CheckGuard(PB.globals);
    CheckGuard(PB.refreshRace);
    CheckGuard(PB.storeRace);
    for (i16 car = 0; car < CARS; ++car) {
        CheckGuard(PB.store[car]);
        CheckGuard(CarLinks[car].refresh);
        CheckGuard(CarLinks[car].playBackInput);
    }
}

// Every engine handle can be opened again.
void CheckHandles() {
    u16 handles[MAXFILES];
    u16 opened = 0;
    for (; opened < MAXFILES; ++opened) {
        handles[opened] = FileOpen("input.pbf", "rb");
        if (handles[opened] == NO_HANDLE) break;
    }
    for (u16 k = 0; k < opened; ++k) FileClose(handles[k]);
    if (opened != MAXFILES) abort();
}

void CheckIndices() {
    const u32 n = PB.frames;
    if (PB.startFrame >= n || PB.playIndex >= n || PB.recordIndex > n || PB.recordIndex == 0) abort();
    const ReplayMark *marks[2] = {&PB.startMark, &PB.endMark};
    for (const ReplayMark *m : marks)
        for (u32 v : {m->relative, m->frame, m->slot})
            if (v >= n && v != PB_UNSET) abort();
    if (((const UserRefresh *)CarLinks[0].refresh)->Frame >= n) abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    GameConfig.Laps = 1;
    GameConfig.RaceType = 2;
    NumCars = CARS;
    for (i16 car = 0; car < CARS; ++car) {
        if (!AllocCarControl((u16)car, car == 0 ? CAR_USER : CAR_AUTO)) abort();
        CarTable[car]->CarType = car == 0 ? CAR_USER : CAR_AUTO;
    }
    CarsSetUpFlag = 1;
    TrackList[0].Flags = TrackList[1].Flags = TRACK_ENTRY_USED;
    ClearRaceStateBlocks();
    AllocPlayBack();
    if (PB.frames != PlayBackRingFrames(1)) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("input.pbf", data, size)) return 0;
    static GameConfigRecord config;
    ReadPlayBackHeader("input.pbf", &config);
    CheckHandles();
    const i16 loaded = LoadPlayBackFile("input.pbf");
    CheckHandles();
    CheckGuards();
    if (loaded == 0) CheckIndices();
    PlayBackActive = 0;
    ResetFuzzEngine();
    return 0;
}
