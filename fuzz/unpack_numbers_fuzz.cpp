// Fuzz target: packed number lines through UnpackNumbers; the first byte picks
// the capacity of the result array, sized exactly so overruns are caught.
// No seeds: the data set holds no packed number lines yet.
#include <cstdint>
#include <cstdlib>
#include <vector>
#include "engine/core/file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    u32 capacity = data[0];
    std::vector<u32> values(capacity ? capacity : 1);
    // The line is copied so that a read past its end leaves the input's buffer.
    std::vector<u8> line(data + 1, data + size);
    i16 n = UnpackNumbers(line.data(), (u32)line.size(), values.data(), capacity);
    if (n < 0 || (u32)n > capacity || (!line.empty() && n > line[0])) abort();
    return 0;
}
