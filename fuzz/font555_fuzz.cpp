// Fuzz target: any bytes as a font loaded while the display is 5-5-5, so its
// 16-bit glyphs are turned to 5-5-5 as it loads; ConvertFont555 is then asked
// again of the loaded data (and of data no font holds, which it must refuse)
// before the font is measured and drawn into a 16-bit sprite port.
// Seeds: fonts/*.fff
#include <cstdint>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Open2d(nullptr);
    u16 window = OpenWindow(48, 24, 16, 0, 0);
    SetCurrentSpritePort(OpenSpritePort(-2, -2, 44, 28, window));
    SpritePortOn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("fuzz.fff", data, size)) return 0;
    SystemFlags |= SF_SHOW_555;
    u16 id = OpenFont("fuzz.fff", NO_HANDLE, 0);
    if (u8 *loaded = id != NO_HANDLE ? SetFont(id) : nullptr) {
        ConvertFont555(loaded);
        std::vector<u8> copy(data, data + size);
        copy.push_back(0);
        ConvertFont555(copy.data());
        char text[5] = {' ', 'A', '0', (char)(size ? data[0] : 0), 0};
        StringWidth(text, id);
        DrawString(text, 1, 1, id, (u16)(size & 1));
        DrawStringScaled(text, 0, 0, id, 1, 384, 200);
    }
    if (id != NO_HANDLE) CloseFont(id);
    SystemFlags &= ~SF_SHOW_555;
    TextFlags = 0;
    ResetFuzzEngine();
    return 0;
}
