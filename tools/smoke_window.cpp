// Smoke run of a screen mode, a window and its presenting: a gradient drawn at
// the window's line length, two flips, two screen dumps. On the headless display
// the presented frames are checked; in a real window (QEN_HOST=sdl) the gradient
// stays up until Escape or closing the window. Run it in a directory holding the
// generated "config.dat".
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/crc32.h"
#include "engine/core/file.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/screen_mode.h"
#include "engine/display2d/window.h"
#include "platform/host/headless/headless.h"
#include "tools/smoke_host.h"

namespace {

// One gradient is made twice: packed in memory as the expected picture, and drawn into the window
// at its real line length. Each DumpWindow swaps the draw buffer, so the gradient is drawn before
// both flips and ends up in both buffers. Presented frames are compared by CRC, the saved files
// byte for byte. Check counts failures and lets the run go on; only a failed system open or an
// unexpected window handle ends it early.
constexpr u16 WIDTH = 640, HEIGHT = 480;
constexpr u32 DUMP_BYTES = WIDTH * HEIGHT * 2;

int failures = 0;

void Check(bool ok, const std::string &what) {
    printf("smoke_window: %s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

// A 5-6-5 gradient: red across, green down, blue along the diagonal.
u16 Gradient(u32 x, u32 y) {
    // Dividing by the last column and row brings red to exactly 31 and green to 63 at the far
    // edges, so no field spills into the next. Blue repeats every 32 pixels. At (320, 240) the
    // fields are 15, 31 and 16, giving 0x7BF0.
    u32 r = x * 31 / (WIDTH - 1), g = y * 63 / (HEIGHT - 1), b = (x + y) & 31;
    return (u16)(r << 11 | g << 5 | b);
}

// Rows follow each other without padding, low byte first, which is the layout the saved files are
// held to.
std::vector<u8> PackedGradient() {
    std::vector<u8> bytes;
    for (u32 y = 0; y < HEIGHT; ++y)
        for (u32 x = 0; x < WIDTH; ++x) {
            u16 p = Gradient(x, y);
            bytes.push_back((u8)p);
            bytes.push_back((u8)(p >> 8));
        }
    return bytes;
}

void DrawGradient() {
    for (u32 y = 0; y < HEIGHT; ++y) {
        // Rows start LineBytes apart, not 1280: with lines of 1344 bytes, row 2 would begin at
        // byte 2688 instead of 2560. Padding after the last pixel is left untouched.
        u8 *line = DrawBuffer + (size_t)y * LineBytes;
        for (u32 x = 0; x < WIDTH; ++x) {
            u16 p = Gradient(x, y);
            line[x * 2] = (u8)p;
            line[x * 2 + 1] = (u8)(p >> 8);
        }
    }
}

std::string Slurp(const char *name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int main() {
    HeadlessSetEcho(true);
    // Both names must be free, or SaveWindow would write under other names and old files would be
    // compared.
    std::remove("snap.raw");
    std::remove("snap0.raw");
    if (OpenSystem(0x18) != 0) {
        fprintf(stderr, "smoke_window: OpenSystem failed\n");
        return 1;
    }
    Check(SetScreenMode(WIDTH, HEIGHT, 16) == 0, "SetScreenMode(640, 480, 16)");
    // In 5-6-5 this is red 31, green 0, blue 31; the same colour in 5-5-5 would be 0x7C1F.
    Check(ColourKey == 0xF81F, "colour key 0xF81F in a 5-6-5 mode");
    u16 window = OpenWindow(WIDTH, HEIGHT, 16, 0, 0);
    Check(window == 0, "OpenWindow(640, 480, 16) is window 0 and current");
    // The pitch check below reads Windows[0], so another handle cannot go on.
    if (window != 0) return 1;
    // Only the headless display pads its lines, to show code that ignores the pitch.
    Check(LineBytes == Windows[0]->Pitch && (LineBytes > WIDTH * 2u || SmokeOnWindow()),
          "drawing at the surface's padded line length " + std::to_string(LineBytes));

    std::vector<u8> gradient = PackedGradient();
    u32 crc = Crc32(gradient.data(), (u32)gradient.size());
    HeadlessClearFrames();
    // Kept to tell the two buffers apart by address after each flip.
    u8 *first = DrawBuffer;
    DrawGradient();
    Check(DumpWindow(window) == 0, "first DumpWindow");
    u8 *second = DrawBuffer;
    Check(second != first, "DrawBuffer moved to the other buffer after the first flip");
    // The other buffer has not received the gradient yet, so it is drawn again.
    DrawGradient();
    Check(DumpWindow(window) == 0, "second DumpWindow");
    Check(DrawBuffer == first, "DrawBuffer back on the first buffer after the second flip");
    if (!SmokeOnWindow()) {
        const std::vector<HeadlessFrame> &frames = HeadlessFrames();
        Check(frames.size() == 2 && frames[0].flipped && frames[1].flipped, "two flips recorded");
        Check(frames.size() == 2 && frames[0].buffer != frames[1].buffer,
              "the flips showed the two buffers in turn");
        for (size_t i = 0; i < frames.size(); ++i)
            Check(frames[i].crc == crc, "frame " + std::to_string(i) + " shows the gradient");
    }
    SmokeWaitForEscape("smoke_window");

    // Nothing needs redrawing here: after two flips either buffer holds the gradient.
    Check(SaveWindow(window, "snap.raw") == 0, "SaveWindow to snap.raw");
    Check(SaveWindow(window, "snap.raw") == 0, "SaveWindow again, to snap0.raw");
    const std::string expect(gradient.begin(), gradient.end());
    for (const char *name : {"snap.raw", "snap0.raw"}) {
        std::string dump = Slurp(name);
        Check(dump.size() == DUMP_BYTES, std::string(name) + " holds " +
                                             std::to_string(dump.size()) +
                                             " bytes (614400 wanted)");
        Check(dump == expect, std::string(name) + " equals the gradient");
    }

    Check(CloseWindow(window) == 0, "CloseWindow");
    CloseSystem();
    std::string log = Slurp("error.log");
    Check(log.find("Memory left unfreed") == std::string::npos &&
              log.find("left open") == std::string::npos,
          "no leak reports in error.log");
    Check(log.find("Closing down - done..\n") != std::string::npos,
          "error.log has the close-down lines");
    // Counted after CloseSystem, when the window's surfaces should be gone too.
    if (!SmokeOnWindow()) Check(HeadlessSurfaceCount() == 0, "every surface released");
    printf("smoke_window: %s\n", failures ? "FAILED" : "all checks passed");
    return failures ? 1 : 0;
}
