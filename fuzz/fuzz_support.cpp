// What every fuzz target shares: the engine opened once, quiet, in the
// directory the fuzzer runs in, and scratch files written from the input.
#include "fuzz/fuzz_support.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"

namespace {

constexpr u32 LOG_BITS = SF_ERROR_LOG | SF_MALLOC_LOG | SF_FILE_LOG;

// Starved waits one input may cause before it counts as a wait that never ends
// (each is thousands of empty reads).
constexpr u32 STARVED_WAITS_PER_INPUT = 100;

struct FuzzState {
    u32 starvedWaits = 0;
};
FuzzState F;

// An input may raise the report level and ask a question ("Ignore further minor
// errors?"); the console answers each wait with its end of input, as it would
// for a player with no keyboard. The host counts those answers from input to
// input and would abort as if the wait were stuck; only a wait that goes on
// reading within one input is.
void AnswerAtEndOfInput(const char *what) {
    if (++F.starvedWaits < STARVED_WAITS_PER_INPUT) return;
    fprintf(stderr, "fuzz: a wait on the %s never ends\n", what);
    abort();
}

void Quiet() {
    Warnings = -1;
    SystemFlags &= ~LOG_BITS;
    MallocLog = FileLog = ErrorLog = 0;
}

} // namespace

void OpenFuzzEngine() {
    // A settings file left by an earlier run must not steer the open.
    remove("config.dat");
    if (OpenSystem(0x18 | OS_NO_KEYBOARD | OS_NO_TIMER) != 0) {
        fprintf(stderr, "fuzz: OpenSystem failed\n");
        abort();
    }
    Quiet();
    HeadlessClearConsole();
    HeadlessSetStarvedHandler(AnswerAtEndOfInput);
}

void QuietFuzzReports() { Quiet(); }

void ResetFuzzEngine() {
    SetDefaults();
    Quiet();
    ClearFuzzRecords();
    F.starvedWaits = 0;
}

void ClearFuzzRecords() {
    HeadlessClearConsole();
    HeadlessClearFrames();
}

bool WriteScratchFile(const char *name, const void *bytes, size_t count) {
    FILE *f = fopen(name, "wb");
    if (!f) return false;
    bool ok = fwrite(bytes, 1, count, f) == count;
    return fclose(f) == 0 && ok;
}

namespace {
// The data sets' folders made by this process, removed when it ends: left in
// memory-backed storage they would hold on to memory run after run.
struct MadeDirs {
    char path[4][64];
    u32 count;
};
MadeDirs Made;

void RemoveMadeDirs() {
    for (u32 i = 0; i < Made.count; ++i) {
        std::error_code ec;
        std::filesystem::remove_all(Made.path[i], ec);
    }
}
} // namespace

bool MakeFuzzDataDir(const char *stem, char *dir, size_t size) {
    for (const char *parent : {"/dev/shm", "/tmp"}) {
        if (snprintf(dir, size, "%s/%s.XXXXXX", parent, stem) >= (int)size) return false;
        if (!mkdtemp(dir)) continue;
        if (Made.count < 4 && strlen(dir) < sizeof Made.path[0]) {
            if (Made.count == 0) atexit(RemoveMadeDirs);
            strcpy(Made.path[Made.count++], dir);
        }
        return true;
    }
    return false;
}
