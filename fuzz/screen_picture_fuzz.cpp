// Fuzz target: any bytes as a 16-bit picture file read straight into a window
// by LoadScreenPicture, into windows smaller and larger than the pictures
// (and an 8-bit one, which it must refuse).
// Seeds: pictures/*.bif
#include <cstdint>
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"

namespace {

struct ScreenPictureFuzzState {
    u16 windows[3];
};
ScreenPictureFuzzState S;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    S.windows[0] = OpenWindow(24, 16, 16, 0, 0);
    S.windows[1] = OpenWindow(130, 70, 16, 0, 0);
    S.windows[2] = OpenWindow(24, 16, 8, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20 || !WriteScratchFile("fuzz.bif", data, size)) return 0;
    for (u16 window : S.windows) LoadScreenPicture("fuzz.bif", window);
    ResetFuzzEngine();
    return 0;
}
