// Fuzz target: any bytes as a palette file, a ".shd" shade table and a blend table.
// Seeds: z/misc/*.pal z/misc/*.shd
#include <cstdint>
#include "engine/display2d/palette.h"
#include "fuzz/fuzz_support.h"

namespace {

struct PaletteFuzzState {
    i16 shadeId;
};
PaletteFuzzState S;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    SetCurrentPalette(OpenPalette(nullptr));
    S.shadeId = NewShadeTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("fuzz.pal", data, size)) return 0;
    if (!WriteScratchFile("fuzz.shd", data, size)) return 0;
    LoadPalette("fuzz.pal");
    LoadRemapTable("fuzz.pal");
    LoadShadeTable(S.shadeId, "fuzz.shd");
    // The tables just read are used at once, as the drawing code would.
    if (size >= 3) {
        const u8 *shade = ShadeTablePointer(S.shadeId);
        const u8 *blend = CurrentPalette->Blend;
        volatile u8 sink = shade[data[0]] ^ blend[data[1] * 256 + data[2]];
        sink = NearestColourRGB(data[0], data[1], data[2]);
        (void)sink;
    }
    ResetFuzzEngine();
    return 0;
}
