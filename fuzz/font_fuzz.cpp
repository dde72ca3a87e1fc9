// Fuzz target: any bytes as a font file, loaded, checked, remapped, measured
// and drawn (with the input's own bytes as text) into 8- and 16-bit sprite ports.
// Seeds: fonts/*.fff
#include <cstdint>
#include <cstring>
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr u32 TEXT_BYTES = 48;

struct FontFuzzState {
    u16 ports[2]; // on an 8-bit and a 16-bit window
    u8 identity[256];
};
FontFuzzState S;

u16 PortOnWindow(u16 bits) {
    u16 window = OpenWindow(48, 24, bits, 0, 0);
    u16 port = OpenSpritePort(-4, -4, 40, 30, window);
    SetCurrentSpritePort(port);
    SpritePortOn();
    return port;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Open2d(nullptr);
    S.ports[0] = PortOnWindow(8);
    S.ports[1] = PortOnWindow(16);
    for (u32 v = 0; v < 256; ++v) S.identity[v] = (u8)v;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("fuzz.fff", data, size)) return 0;
    SetCurrentSpritePort(S.ports[size & 1]);
    u16 id = OpenFont("fuzz.fff", NO_HANDLE, 0);
    if (id != NO_HANDLE && SetFont(id)) {
        // The input's last bytes as a string: characters and control codes.
        char text[TEXT_BYTES + 1] = {};
        size_t n = size < TEXT_BYTES ? size : TEXT_BYTES;
        memcpy(text, data + size - n, n);
        RemapFont(id, S.identity);
        StringWidth(text, id);
        StringHeight(text, id);
        DrawString(text, 1, 2, id, 0);
        DrawString(text, 3, 1, id, 1);
        DrawStringScaled(text, 0, 0, id, 1, 300, 700);
        for (u16 glyph = 0; glyph < 4; ++glyph) {
            DrawGlyph(glyph, 5, 5, id, 0, S.identity);
            DrawCharMode((u8)(glyph + 32), 2, 2, id, (u16)(glyph + 5));
        }
        u16 shared = ShareFont(id, NO_HANDLE, S.identity);
        DrawString(text, 2, 2, shared, 1);
        CloseFont(shared);
    }
    if (id != NO_HANDLE) CloseFont(id);
    TextFlags = 0;
    ResetFuzzEngine();
    return 0;
}
