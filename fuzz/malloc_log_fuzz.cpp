// Fuzz target: any bytes as a "malloc.log" left by an earlier run, searched by
// FindMallocLogLine for the last line of a block's slot, as the allocator does
// when it names a damaged or leaked block. The first bytes pick the slot.
// No seeds: the data set holds no allocation log.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include "engine/core/qmalloc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2 || !WriteScratchFile("malloc.log", data + 2, size - 2)) return 0;
    i32 slot = (i32)(data[0] | data[1] << 8) - 2;
    char line[256];
    for (const char *prefix : {"[Ext", "Allocated.", "Freed.", ""}) {
        memset(line, 0x55, sizeof line);
        if (FindMallocLogLine(prefix, slot, line) == 0 && !memchr(line, 0, sizeof line))
            __builtin_trap(); // a line found must be a text within the buffer
    }
    ResetFuzzEngine();
    return 0;
}
