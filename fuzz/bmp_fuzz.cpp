// Fuzz target: any bytes as a .bmp picture, loaded and written back.
// Seeds: pictures/*.bmp
#include <cstdint>
#include "engine/display2d/bitmap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20 || !WriteScratchFile("fuzz.bmp", data, size)) return 0;
    u16 n = LoadBitmap("fuzz.bmp", nullptr, nullptr, nullptr, nullptr, 1, 1);
    if (n != NO_HANDLE) SaveBmp(n, "back.bmp");
    u8 dest[4096];
    LoadBmp("fuzz.bmp", dest, sizeof dest, nullptr, nullptr, nullptr);
    CloseBitmapsByTag(0xFFFF);
    ResetFuzzEngine();
    return 0;
}
