// Fuzz target: any bytes as "info\credits.txt", opened by the credits roll and
// drawn for 300 frames (the frame's ticks taken from the input) through a port
// inside a larger window: nothing may be drawn outside the port.
// Seeds: info/credits.txt
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "fuzz/fuzz_support.h"
#include "game/race/race_state.h"
#include "game/shell/credits.h"
#include "tools/datagen/font_files.h"

namespace {

// The port is 320 by 200 at (8, 8) in a window of 336 by 216, leaving an 8-pixel frame on each
// side to catch stray drawing.
constexpr u16 BORDER = 8, WIDTH = 320, HEIGHT = 200;

struct CreditsFuzzState {
    u16 window;
};
CreditsFuzzState S;

// Looks for a non-zero pixel outside the port, in the platform's draw address when there is one,
// else in the window's own pixels. Both bytes of each 16-bit pixel are tested.
bool BorderIsClear() {
    Window *w = WindowPointer(S.window);
    const u8 *pixels = w->Platform.DrawAddress ? w->Platform.DrawAddress : w->Pixels;
    for (u32 y = 0; y < w->Height; ++y)
        for (u32 x = 0; x < w->Width; ++x) {
            const bool inside = x >= BORDER && x < BORDER + WIDTH && y >= BORDER && y < BORDER + HEIGHT;
            const u8 *p = pixels + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes;
            if (!inside && (p[0] | p[1])) return false;
        }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    Open2d(nullptr);
    std::error_code ec;
    std::filesystem::create_directories("info", ec);
    std::filesystem::create_directories("z/fonts", ec);
    // The font has to be on disk before the first OpenCredits, so it is generated here once for
    // all inputs.
    const std::string font = EncodeFont(GeneratedFont(FONT_WIDE16));
    WriteScratchFile("z/fonts/tsf2.fff", font.data(), font.size());
    S.window = OpenWindow(WIDTH + 2 * BORDER, HEIGHT + 2 * BORDER, 16, 0, 0);
    u16 port = OpenSpritePort(BORDER, BORDER, WIDTH, HEIGHT, S.window);
    SetCurrentSpritePort(port);
    SpritePortOn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!WriteScratchFile("info/credits.txt", data, size)) return 0;
    OpenCredits();
    // The border test takes any non-zero pixel for a stray one, so what an earlier input drew must
    // be gone before the first frame.
    ClearWindow(S.window);
    for (u32 frame = 0; frame < 300; ++frame) {
        // Input bytes are reused in a cycle: with 3 bytes, frame 4 takes byte 1, and a byte of 255
        // gives 2040 ticks. Empty input gets 2 ticks, which also avoids a modulo by zero.
        FrameTicks = size ? (u16)(data[frame % size] * 8) : 2;
        DrawCredits();
    }
    CloseCredits();
    if (!BorderIsClear()) abort();
    ResetFuzzEngine();
    return 0;
}
