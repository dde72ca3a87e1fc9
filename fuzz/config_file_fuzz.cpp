// Fuzz target: any text as "config.dat" through ReadSystemConfig.
// Seeds: config.dat
#include <cstdint>
#include "engine/core/config.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("config.dat", data, size)) return 0;
    ReadSystemConfig("config.dat");
    ResetFuzzEngine();
    return 0;
}
