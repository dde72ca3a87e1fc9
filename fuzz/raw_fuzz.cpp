// Fuzz target: headerless .raw pictures, whose size alone tells their shape.
// Inputs are stretched to the sizes the reader accepts, so every shape is tried.
// Seeds: pictures/*.raw
#include <cstdint>
#include <vector>
#include "engine/display2d/bitmap.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const u32 SIZES[] = {64000, 128000, 192000, 256000, 307200, 614400};
    if (size == 0) return 0;
    std::vector<u8> bytes(SIZES[data[0] % 6] + (data[0] >= 128 ? size : 0));
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = data[k % size];
    if (!WriteScratchFile("fuzz.raw", bytes.data(), bytes.size())) return 0;
    u16 n = LoadBitmap("fuzz.raw", nullptr, nullptr, nullptr, nullptr, 1, 1);
    if (n != NO_HANDLE) GetBitmapPixelRgb(n, (i32)size % 320, (i32)size % 200);
    CloseBitmapsByTag(0xFFFF);
    ResetFuzzEngine();
    return 0;
}
