// What the fuzz targets over a track share: the data set, the game and its
// circuit opened once.
#include "fuzz/fuzz_track.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/crc32.h"
#include "engine/core/keys.h"
#include "fuzz/fuzz_support.h"
#include "game/race/race_load.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {

struct TrackState {
    char data[64];
    char run[4096];
    i32 passes, limit;
    u64 step;
};
TrackState T = {"", "", 0, 0, 0};

// Race loop hook: counts a pass and returns 1 to stop once the limit is reached, else moves the
// headless clock on one step. With a limit of 3 the clock advances twice and the third call stops
// the race.
i32 StopAfterPasses(bool) {
    if (++T.passes >= T.limit) return 1;
    HeadlessAdvance(T.step);
    return 0;
}

} // namespace

void OpenFuzzTrack(GameConfigRecord *base) {
    setenv("QEN_HOST", "headless", 1);
    // The fuzzer's folder is recorded before the chdir, since LeaveFuzzData needs it to get back.
    if (!getcwd(T.run, sizeof T.run) || !MakeFuzzDataDir("qenfuzztrack", T.data, sizeof T.data) ||
        !GenerateDataSet(T.data) || chdir(T.data) != 0)
        abort();
    // A wait that runs out of input is answered with a tap of the space key, so that no prompt
    // holds up the run.
    HeadlessSetStarvedHandler([](const char *) {
        HeadlessPressKey(SC_SPACE);
        HeadlessReleaseKey(SC_SPACE);
    });
    OpenGame();
    QuietFuzzReports();
    ReadTrackList();
    // The flags are changed before the copy to base, so each race started from base carries them.
    GameConfig.Flags |= GCF_DEMO_RUN;
    GameConfig.Flags &= ~GCF_NO_VALID_RESULTS;
    *base = GameConfig;
    SetRaceDefaults();
    if (OpenRaceTrack(&GameConfig, 0) != 0) abort();
    ClearFuzzRecords();
    LeaveFuzzData();
}

void EnterFuzzData() {
    if (chdir(T.data) != 0) abort();
}

void LeaveFuzzData() {
    if (chdir(T.run) != 0) abort();
}

const char *FuzzDataDir() { return T.data; }
const char *FuzzRunDir() { return T.run; }

bool WriteDataFile(const char *name, const void *bytes, size_t count) {
    const std::string path = std::string(T.data) + "/" + name;
    return WriteScratchFile(path.c_str(), bytes, count);
}

// The CRC goes into the first four bytes in the machine's own byte order; data shorter than that
// is left alone.
void FixChecksum(u8 *bytes, size_t count) {
    if (count < 4) return;
    const u32 crc = Crc32(bytes + 4, (u32)(count - 4));
    memcpy(bytes, &crc, 4);
}

bool WriteChecksummedInput(const char *name, const u8 *data, size_t size) {
    std::vector<u8> bytes(data, data + size);
    // Odd lengths keep the checksum they came with, so a reader's handling of a wrong one is
    // exercised too.
    if (size % 2 == 0) FixChecksum(bytes.data(), bytes.size());
    return WriteDataFile(name, bytes.data(), bytes.size());
}

void RaceFuzzPasses(const GameConfigRecord &base, i16 cars, i32 passes, u64 step) {
    // Copying all of base drops whatever an earlier race or input did to the settings.
    GameConfig = base;
    GameConfig.Vehicles = cars;
    GameConfig.Laps = 1;
    GameConfig.RaceType = 2;
    // The count, limit and step must be set before the hook can run, as it works from them alone.
    T.passes = 0;
    T.limit = passes;
    T.step = step;
    RaceLoopHook = StopAfterPasses;
    RaceDrawFrames = 0;
    RaceOnTrack(&GameConfig, nullptr, nullptr, false);
    // Cleared so that a later race is not stopped by this one's limit.
    RaceLoopHook = nullptr;
}

int FuzzInputDone() {
    LeaveFuzzData();
    return 0;
}
