// Fuzz target: a file read line by line with FileReadLine; the first byte picks
// the line limit, configuration or plain mode, and text or binary opening.
// Seeds: config.dat config2d.dat game.cfg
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
    // Limits 1..64 from the low bits, else the engine's usual 256; the buffer is
    // exactly the limit so that any write past it is caught.
    i16 max = (control & 0x40) ? (i16)((control & 0x3F) + 1) : 256;
    u8 flags = (control & 0x80) ? 0 : FRL_CONFIG;
    if (!WriteScratchFile("lines.dat", data + 1, size - 1)) return 0;
    u16 file = FileOpen("lines.dat", (control & 0x20) ? "rb" : "rt");
    if (file == NO_HANDLE) return 0;
    std::vector<char> line((size_t)max);
    // Every line read consumes at least one byte: more lines than bytes is a hang.
    u32 lines = 0;
    while (FileReadLine(file, line.data(), flags, max) == 0)
        if (++lines > size) abort();
    FileClose(file);
    ResetFuzzEngine();
    return 0;
}
