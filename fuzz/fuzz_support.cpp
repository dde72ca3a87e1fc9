// What every fuzz target shares: the engine opened once, quiet, in the
// directory the fuzzer runs in, and scratch files written from the input.
#include "fuzz/fuzz_support.h"
#include <cstdio>
#include <cstdlib>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"

namespace {

constexpr u32 LOG_BITS = SF_ERROR_LOG | SF_MALLOC_LOG | SF_FILE_LOG;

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
}

void ResetFuzzEngine() {
    SetDefaults();
    Quiet();
    HeadlessClearConsole();
}

bool WriteScratchFile(const char *name, const void *bytes, size_t count) {
    FILE *f = fopen(name, "wb");
    if (!f) return false;
    bool ok = fwrite(bytes, 1, count, f) == count;
    return fclose(f) == 0 && ok;
}
