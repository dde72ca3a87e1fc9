// Smoke run of the 2D layer: boxes, a shade, pictures, a number and a string as
// sprites of one sprite port, and a line of text drawn with a generated font,
// presented and saved to "snap.raw". On the headless display the presented
// frame is checked against the saved one; in a real window (QEN_HOST=sdl) it
// stays up until Escape. Run it in a directory holding the generated data set.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "engine/core/crc32.h"
#include "engine/core/system.h"
#include "engine/display2d/colour_convert.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/port.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/sprite.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "platform/display.h"
#include "platform/host/headless/headless.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/game_palette.h"
#include "tools/smoke_host.h"

namespace {

// The system, screen mode, window, 2D layer and palette are opened in that order, then sprites are
// put on one port and UpdateWindowPorts draws them. The text line goes straight into the same draw
// buffer afterwards, so it lies over the port's picture. PixelAt reads that buffer back before it
// is saved and then presented. Check counts failures without stopping, so one run reports several;
// only a failed system or window open ends it early.
constexpr u16 WIDTH = 640, HEIGHT = 480;
constexpr i32 TEXT_X = 24, TEXT_Y = 440;
const char LINE[] = "Sprites and text drawn by the 2D layer.";

int failures = 0;

void Check(bool ok, const std::string &what) {
    printf("smoke_sprites: %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

// A file that cannot be opened reads as an empty string. Binary mode keeps the bytes as stored,
// which the size and CRC checks rely on.
std::string Slurp(const char *name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fits 16-bit windows only, as x is stepped by two bytes. Rows are stepped by Pitch, which can
// exceed twice the width. The low byte comes first: bytes 1F F8 give 0xF81F. The window must be
// open and the point inside it.
u16 PixelAt(u16 window, i32 x, i32 y) {
    Window *w = WindowPointer(window);
    const u8 *p = WGetDrawBuffer(w) + (size_t)y * w->Pitch + (size_t)x * 2;
    return (u16)(p[0] | p[1] << 8);
}

// Every sprite kind the game's panels use, at mixed depths and alignments.
void MakeSprites(u16 small, u16 runs) {
    MakeBoxSprite(CreateSprite(40, 60, 20, nullptr, nullptr, nullptr), 300, 200,
                  GamePaletteIndex(GR_GREEN, 8));
    MakeBoxSprite(CreateSprite(200, 160, 15, nullptr, nullptr, nullptr), 360, 220,
                  GamePaletteIndex(GR_RED, 10));
    MakeShadeSprite(CreateSprite(100, 200, 1, nullptr, nullptr, nullptr), 460, 60, -6);
    Sprite *icon = CreateSprite(320, 120, 5, nullptr, nullptr, nullptr);
    Check(MakePictureSprite(icon, "pictures/icons.bbm") == 0, "picture sprite of icons.bbm");
    SetSpriteScale(icon, 1024, 1024);
    SetSpriteAlignment(icon, SA_CENTRE, SA_MIDDLE);
    Sprite *title = CreateSprite(WIDTH - 16, 16, 3, nullptr, nullptr, nullptr);
    MakeStringSprite(title, (void *)"QEN 2D", runs);
    // The position is then the text's top right corner: its right edge stays at x = 640 - 16 = 624
    // whatever the string's width.
    SetSpriteAlignment(title, SA_RIGHT, SA_TOP);
    SetSpriteFlags(title, SPF_TRANSPARENT);
    // The sprite is given this variable's address and is drawn after MakeSprites has returned, so
    // the variable must outlive the call.
    static u16 lap = 7;
    Sprite *number = CreateSprite(380, 300, 2, nullptr, nullptr, nullptr);
    MakeWordSprite(number, &lap, small);
    SetSpriteDigits(number, 3);
    SetSpriteScale(number, 768, 768);
    SetSpriteFlags(number, SPF_TRANSPARENT);
}

} // namespace

int main() {
    HeadlessSetEcho(true);
    // SaveWindow picks another name when the file exists, so a leftover snap.raw would be checked
    // in place of this run's picture.
    std::remove("snap.raw");
    if (OpenSystem(0x18) != 0) {
        fprintf(stderr, "smoke_sprites: OpenSystem failed\n");
        return 1;
    }
    Check(SetScreenMode(WIDTH, HEIGHT, 16) == 0, "SetScreenMode(640, 480, 16)");
    u16 window = OpenWindow(WIDTH, HEIGHT, 16, 0, 0);
    Check(window != NO_HANDLE, "OpenWindow(640, 480, 16)");
    if (window == NO_HANDLE) return 1;
    Check(Open2d("config2d.dat") == 0 && MinimumChar == 32, "Open2d with config2d.dat");
    i16 palette = OpenPalette(nullptr);
    // Made current before loading, and loaded before the background colour is looked up in it
    // below.
    SetCurrentPalette(palette);
    Check(LoadPalette("z/misc/palette.pal") == 0, "the game palette");

    u16 port = OpenSpritePort(0, 0, WIDTH, HEIGHT, window);
    Check(port == 0 && SetCurrentSpritePort(port) == 0, "a whole-window sprite port");
    SpritePortOn();
    // The window is cleared with a 16-bit pixel, not a palette index.
    u8 r = 0, g = 0, b = 0;
    Check(PaletteColour8(GamePaletteIndex(GR_BLUE, 3), &r, &g, &b), "the background colour");
    SetSpritePortClear(RgbToPixel16(r, g, b, 255));
    u16 small = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
    u16 runs = OpenFont(FONT_RUNS8, NO_HANDLE, 0);
    u16 wide = OpenFont(FONT_WIDE16, NO_HANDLE, OF_LOAD_NOW);
    // The chain stops at the first font that fails, leaving the later ones untried.
    Check(SetFont(small) && SetFont(runs) && SetFont(wide), "the three generated fonts load");
    MakeSprites(small, runs);

    // Forgets earlier frames, since exactly one is expected after DumpWindow.
    HeadlessClearFrames();
    Check(UpdateWindowPorts(window) == 0, "UpdateWindowPorts draws the sprite port");
    // Taken once the port has cleared the window, at (2, 478), clear of the text's rows 440 to
    // 449.
    u16 background = PixelAt(window, 2, HEIGHT - 2);
    DrawString(LINE, TEXT_X, TEXT_Y, wide, 1);
    u16 width = StringWidth(LINE, wide);
    // sizeof counts the closing zero, hence the - 1: 39 characters make 273 pixels.
    Check(width == (sizeof LINE - 1) * 7, "the line measures 7 pixels a character");
    u32 inked = 0;
    for (i32 y = TEXT_Y; y < TEXT_Y + 10; ++y)
        for (i32 x = TEXT_X; x < TEXT_X + width; ++x) inked += PixelAt(window, x, y) != background;
    Check(inked > 200, "the line of text is drawn (" + std::to_string(inked) + " pixels)");

    // Saved before presenting, because DumpWindow moves drawing on to the other buffer.
    Check(SaveWindow(window, "snap.raw") == 0, "SaveWindow to snap.raw");
    Check(DumpWindow(window) == 0, "DumpWindow presents the frame");
    std::string snap = Slurp("snap.raw");
    Check(snap.size() == (size_t)WIDTH * HEIGHT * 2, "snap.raw holds the whole frame");
    if (!SmokeOnWindow()) {
        const std::vector<HeadlessFrame> &frames = HeadlessFrames();
        // The size is tested first, so frames[0] is not touched when no frame was recorded.
        Check(frames.size() == 1 && frames[0].crc == Crc32(snap.data(), (u32)snap.size()),
              "the presented frame equals snap.raw");
    }
    SmokeWaitForEscape("smoke_sprites");

    Check(Close2d() == 0, "Close2d");
    Check(CloseWindow(window) == 0, "CloseWindow");
    CloseSystem();
    // Read after CloseSystem, so that lines written while closing are included.
    std::string log = Slurp("error.log");
    Check(log.find("Memory left unfreed") == std::string::npos &&
              log.find("left open") == std::string::npos,
          "no leak reports in error.log");
    Check(log.find("Error : ") == std::string::npos, "no reports in error.log");
    printf("smoke_sprites: %s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
