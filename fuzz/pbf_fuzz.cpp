// Fuzz target: a replay file read and played as the race loader reads and
// plays it. The input is a whole file when it begins "DATA"; otherwise it
// changes a recording the target makes when it starts (a 1-lap race of three
// cars on the generated circuit, two computer cars and the player's, driven
// by a key script, weather on, saved 160 frames after the start), each change a little-endian u32 offset
// into the recording (taken modulo its size), a length byte and that many
// bytes written there. The header is read into the race's set-up; a file the
// reader takes is played for up to 60 passes over the circuit, which is
// loaded once for the process. Aborts when a buffer's guard is broken, a
// handle is left open, or a file taken holds an index outside the ring; the
// sanitizers catch the rest.
// Seeds: replay/*.pbf replay/*.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/file.h"
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "fuzz/fuzz_support.h"
#include "game/presentation/replay.h"
#include "game/presentation/replay_state.h"
#include "game/race/cars.h"
#include "game/race/command_switches.h"
#include "game/race/race_globals.h"
#include "game/race/race_load.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/datagen.h"

namespace {

constexpr i32 RECORD_FRAMES = 160, PLAY_PASSES = 60;

GameConfigRecord Base;
std::vector<u8> Recording;
char DataDir[64];
char FuzzDir[4096];
char InputName[4200];
i32 Passes, Limit;
bool Saving;

void CheckGuard(void *block) {
    if (!block) return;
    const u8 *end = (const u8 *)block + QMallocSize(block) - 4;
    if (memcmp(end, "ABCD", 4) != 0) abort();
}

void CheckGuards() {
    CheckGuard(PB.globals);
    CheckGuard(PB.refreshRace);
    CheckGuard(PB.storeRace);
    for (i16 car = 0; car < NumCars && car < (i16)MAX_CARS; ++car) {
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
        handles[opened] = FileOpen(InputName, "rb");
        if (handles[opened] == NO_HANDLE) break;
    }
    for (u16 k = 0; k < opened; ++k) FileClose(handles[k]);
    if (opened != MAXFILES) abort();
}

void CheckIndices() {
    const u32 n = PB.frames;
    if (PB.startFrame >= n || PB.recordIndex > n || PB.recordIndex == 0) abort();
    const ReplayMark *marks[2] = {&PB.startMark, &PB.endMark};
    for (const ReplayMark *m : marks)
        for (u32 v : {m->relative, m->frame, m->slot})
            if (v >= n && v != PB_UNSET) abort();
}

i32 Hook(bool) {
    ++Passes;
    if (!Saving) {
        CheckGuards();
        if (Passes == 1 && PlayBackActive) CheckIndices();
    }
    if (Saving && PlayBackRecordIndex() >= (u32)RECORD_FRAMES) {
        const char *name = SavePlayBackFile();
        if (!name[0]) abort();
        char path[SHELL_NAME_BYTES];
        snprintf(path, sizeof path, "%s/%s", DataDir, name);
        for (char *p = path; *p; ++p)
            if (*p == '\\') *p = '/';
        FILE *f = fopen(path, "rb");
        if (!f) abort();
        u8 buffer[65536];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, f)) > 0;) Recording.insert(Recording.end(), buffer, buffer + got);
        fclose(f);
        remove(path);
        return 1;
    }
    if (Passes >= Limit) return 1;
    HeadlessAdvance(100000);
    return 0;
}

// The throttle held, the steering swung: a recording with the car moving.
void Drive() {
    std::vector<HeadlessScriptEvent> script;
    const u32 now = (u32)(HeadlessNow() / 1000);
    auto key = [&](u32 ms, u32 kind, u8 scan) {
        HeadlessScriptEvent e;
        e.ms = now + ms;
        e.kind = kind;
        e.scan = scan;
        script.push_back(e);
    };
    key(0, HEADLESS_SCRIPT_KEY_DOWN, 30);
    for (u32 k = 0; k < 8; ++k) {
        const u8 scan = k & 1 ? 51 : 52;
        key(4000 + k * 1500, HEADLESS_SCRIPT_KEY_DOWN, scan);
        key(4600 + k * 1500, HEADLESS_SCRIPT_KEY_UP, scan);
    }
    HeadlessScriptInput(script);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("QEN_HOST", "headless", 1);
    if (!getcwd(FuzzDir, sizeof FuzzDir) || !MakeFuzzDataDir("qenpbffuzz", DataDir, sizeof DataDir) ||
        !GenerateDataSet(DataDir) || chdir(DataDir) != 0)
        abort();
    snprintf(InputName, sizeof InputName, "%s/input.pbf", FuzzDir);
    HeadlessSetStarvedHandler([](const char *) {
        HeadlessPressKey(SC_SPACE);
        HeadlessReleaseKey(SC_SPACE);
    });
    // Reports stay on: a replay that ended the program would be found.
    OpenGame();
    ReadTrackList();
    GameConfig.Flags &= ~(GCF_DEMO_RUN | GCF_NO_VALID_RESULTS);
    ParseCommandSwitches("/c3", &GameConfig, 1);
    ParseCommandSwitches("/L1", &GameConfig, 1);
    GameConfig.RaceType = 2;
    GameConfig.Weather = 1;
    GameConfig.NoReplayAfterRace = 1;
    Base = GameConfig;
    SetRaceDefaults();
    if (OpenRaceTrack(&GameConfig, 0) != 0) abort();
    // The recording every input changes.
    RaceLoopHook = Hook;
    RaceDrawFrames = 0;
    Saving = true;
    Limit = 100000;
    Drive();
    RaceOnTrack(&GameConfig, nullptr, nullptr, false);
    Saving = false;
    HeadlessClearScript();
    if (Recording.empty()) abort();
    ReplayMode = 1;
    if (chdir(FuzzDir) != 0) abort();
    ClearFuzzRecords();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<u8> file;
    if (size >= 4 && !memcmp(data, "DATA", 4)) {
        file.assign(data, data + size);
    } else {
        file = Recording;
        for (size_t at = 0; at + 5 <= size;) {
            u32 offset;
            memcpy(&offset, data + at, 4);
            const size_t length = data[at + 4];
            at += 5;
            for (size_t k = 0; k < length && at < size; ++k, ++at) file[(offset + k) % file.size()] = data[at];
        }
    }
    if (!WriteScratchFile(InputName, file.data(), file.size())) return 0;
    if (chdir(DataDir) != 0) abort();
    GameConfig = Base;
    // The set-up from the header, as the replay list's runner takes it; one
    // for another track than the one loaded is not played here.
    const i16 header = ReadPlayBackHeader(InputName, &GameConfig);
    CheckHandles();
    if (header == 0 && GameConfig.Track == Base.Track) {
        Passes = 0;
        Limit = PLAY_PASSES;
        RaceLoopHook = Hook;
        RaceDrawFrames = 0;
        ReplayMode = 1;
        RaceOnTrack(&GameConfig, nullptr, InputName, false);
        RaceLoopHook = nullptr;
        CheckHandles();
    }
    if (chdir(FuzzDir) != 0) abort();
    PlayBackActive = 0;
    ClearFuzzRecords();
    return 0;
}
