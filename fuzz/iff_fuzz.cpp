// Fuzz target: any bytes as an IFF picture (.lbm and .bbm), decoded from memory,
// from files, run by run into a buffer and into a headerless file.
// Seeds: pictures/*.lbm pictures/*.bbm
#include <cstdint>
#include "engine/core/file.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/iff_picture.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20 || !WriteScratchFile("fuzz.lbm", data, size)) return 0;
    WriteScratchFile("fuzz.bbm", data, size);
    LoadBitmap("fuzz.lbm", nullptr, nullptr, nullptr, nullptr, 1, 1);
    LoadBitmap("fuzz.bbm", nullptr, nullptr, nullptr, nullptr, 1, 1);
    u8 dest[4096];
    MakeBitmapFromMemory("mem.lbm", (u8 *)data, (u32)size, nullptr, nullptr, nullptr, nullptr, 2,
                         dest, sizeof dest, 1);
    DecodeIffRuns(data, (u32)size, nullptr, nullptr, nullptr, dest, sizeof dest, NO_HANDLE);
    if (u8 *runs = UnpackIffToRaw("fuzz.lbm", nullptr, nullptr, nullptr, "fuzz.raw")) QFree(runs);
    volatile u32 count = BitmapPixelCount("fuzz.bbm", data, (u32)size, 0);
    (void)count;
    CloseBitmapsByTag(0xFFFF);
    ResetFuzzEngine();
    return 0;
}
