// Fuzz target: any bytes as a picture file whose "CMAP" block LoadIffPalette
// looks for, block by block, with palettes held in 8 bits or reduced to 5-6-5,
// then handed to the display as SetPalette does.
// Seeds: pictures/*.lbm pictures/*.bbm
#include <cstdint>
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    SetCurrentPalette(OpenPalette(nullptr));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20 || !WriteScratchFile("fuzz.lbm", data, size)) return 0;
    const u32 held = SystemFlags & SF_RGB565;
    if (size & 1)
        SystemFlags |= SF_RGB565;
    else
        SystemFlags &= ~SF_RGB565;
    if (LoadIffPalette("fuzz.lbm") == 0) SetPalette();
    SystemFlags = (SystemFlags & ~SF_RGB565) | held;
    ResetFuzzEngine();
    return 0;
}
