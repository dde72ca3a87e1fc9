// Fuzz target: any text as "config2d.dat" through Read2dSettings; the settings
// read (the fallback glyph and the lowest character) then steer text measured
// and drawn with a generated font.
// Seeds: config2d.dat
#include <cstdint>
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/font_files.h"

namespace {

struct Config2dFuzzState {
    u16 font;
};
Config2dFuzzState S;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Open2d(nullptr);
    std::string font = EncodeFont(GeneratedFont(FONT_SMALL8));
    WriteScratchFile("small8.fff", font.data(), font.size());
    u16 window = OpenWindow(64, 16, 8, 0, 0);
    SetCurrentSpritePort(OpenSpritePort(0, 0, 64, 16, window));
    SpritePortOn();
    S.font = OpenFont("small8.fff", NO_HANDLE, OF_LOAD_NOW);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("config2d.dat", data, size)) return 0;
    Reset2dSettings();
    Read2dSettings("config2d.dat");
    // Characters below, inside and above the font's, and control codes.
    static const char text[] = "Lap 3\x01\x7f\x80\xff\x09\x01 ~\x1f";
    StringWidth(text, S.font);
    StringHeight(text, S.font);
    DrawString(text, 1, 1, S.font, 1);
    DrawChar(0xC8, 2, 2, S.font, 0);
    TextFlags = 0;
    ResetFuzzEngine();
    return 0;
}
