// Fuzz target: any bytes as the circuit's sound map (its checksum made right
// for inputs of even length, so that its flags are taken), read over the
// loaded circuit; every section's flags are then read back and named as the
// scanner names them. The data set's map is read again after every input.
// Seeds: circuit/sound.dat
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_track.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"

namespace {
std::vector<u8> Original;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static GameConfigRecord base;
    OpenFuzzTrack(&base);
    FILE *f = fopen((std::string(FuzzDataDir()) + "/circuit/sound.dat").c_str(), "rb");
    if (!f) abort();
    u8 buffer[65536];
    const size_t n = fread(buffer, 1, sizeof buffer, f);
    fclose(f);
    Original.assign(buffer, buffer + n);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnterFuzzData();
    if (!WriteChecksummedInput("circuit/sound.dat", data, size)) return FuzzInputDone();
    LoadTrackSound();
    char names[512];
    for (i16 s = -2; s < (i16)NumSections() + 2; ++s) {
        memset(names, 0x55, sizeof names);
        SoundFlagNames(SectionSoundFlags(s), names);
        if (!memchr(names, 0, sizeof names)) abort();
    }
    WriteDataFile("circuit/sound.dat", Original.data(), Original.size());
    LoadTrackSound();
    ClearFuzzRecords();
    return FuzzInputDone();
}
