// Fuzz target: any bytes as a .bif picture, read from a file, decoded from
// memory in place as the archive reader does, and registered.
// Seeds: pictures/*.bif
#include <cstdint>
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20 || !WriteScratchFile("fuzz.bif", data, size)) return 0;
    LoadBitmap("fuzz.bif", nullptr, nullptr, nullptr, nullptr, 1, 1);
    u8 *block = (u8 *)QMalloc((u32)size + 1, "Memory to unpack to.");
    memcpy(block, data, size);
    // In place: the bitmap takes the block over, or leaves it to us.
    u8 *pixels = MakeBitmapFromMemory("mem.bif", block, (u32)size, nullptr, nullptr, nullptr,
                                      nullptr, 2, nullptr, 0, 1);
    if (pixels != block) QFree(block);
    u8 dest[4096];
    MakeBitmapFromMemory("dest.bif", (u8 *)data, (u32)size, nullptr, nullptr, nullptr, nullptr, 3,
                         dest, sizeof dest, 1);
    for (u16 n = 0; n < 3; ++n) SaveBmp(n, "fuzz.bmp");
    CloseBitmapsByTag(0xFFFF);
    ResetFuzzEngine();
    return 0;
}
