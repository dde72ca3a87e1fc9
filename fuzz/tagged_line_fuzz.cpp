// Fuzz target: a tagged data file (either kind of tag, then the input) read
// with ReadTaggedLine; the first byte picks the tag and the line limit.
// No seeds: the data set holds no tagged files yet.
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
    u8 control = data[0];
    u32 tag = (control & 1) ? FILE_TAG_KEYED : FILE_TAG_PLAIN;
    i16 max = (control & 2) ? (i16)((control >> 2) + 1) : 256;
    std::vector<u8> bytes = {(u8)tag, (u8)(tag >> 8), (u8)(tag >> 16), (u8)(tag >> 24)};
    bytes.insert(bytes.end(), data + 1, data + size);
    if (!WriteScratchFile("tagged.dat", bytes.data(), bytes.size())) return 0;
    u16 file = FileOpen("tagged.dat", "rb");
    if (file == NO_HANDLE) return 0;
    std::vector<char> line((size_t)max);
    // Every line read consumes its two-byte length at least: more lines than
    // bytes is a hang.
    u32 lines = 0;
    if (IsTaggedFile(file))
        while (ReadTaggedLine(file, line.data(), max) == 0)
            if (++lines > size) abort();
    FileClose(file);
    ResetFuzzEngine();
    return 0;
}
