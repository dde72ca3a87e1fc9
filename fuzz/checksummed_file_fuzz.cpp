// Fuzz target: any bytes as a checksummed file read for a length taken from the
// input; the same data given its right CRC must then read back whole.
// Seeds: *.jfg
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/crc32.h"
#include "fuzz/fuzz_support.h"
#include "game/shell/checksummed_file.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    u32 length = ((u32)data[0] | (u32)data[1] << 8) % 4096;
    const uint8_t *file = data + 2;
    size_t fileSize = size - 2;
    if (!WriteScratchFile("f.bin", file, fileSize)) return 0;
    std::vector<u8> record(length, 0xA5);
    i16 result = LoadChecksummedFile("f.bin", record.data(), length);
    // A failed load must leave the record untouched.
    if (result != 0)
        for (u8 b : record)
            if (b != 0xA5) abort();

    if (fileSize >= 4) {
        std::string good(4, '\0');
        u32 crc = Crc32(file + 4, (u32)(fileSize - 4));
        for (int k = 0; k < 4; ++k) good[k] = (char)(crc >> (8 * k));
        good.append((const char *)file + 4, fileSize - 4);
        if (!WriteScratchFile("g.bin", good.data(), good.size())) return 0;
        std::vector<u8> whole(fileSize - 4 + 1, 0);
        if (LoadChecksummedFile("g.bin", whole.data(), (u32)(fileSize - 4)) != 0) abort();
        if (memcmp(whole.data(), file + 4, fileSize - 4) != 0) abort();
    }
    ResetFuzzEngine();
    return 0;
}
