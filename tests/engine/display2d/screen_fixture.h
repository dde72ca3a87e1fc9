// Shared set-up of the screen and window tests: an open system on the headless
// display, serious reports answered, and helpers for palettes and frames.
#pragma once
#include <array>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

class ScreenTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        // Serious reports wait for a key: answer each with space.
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
    }
    void TearDown() override {
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    void Open(u32 flags = 0x18) {
        ASSERT_EQ(OpenSystem(flags), 0);
        HeadlessClearConsole();
    }

    // A palette owning its colours, made current; colour i given by the routine.
    template <typename F> i16 CurrentPaletteOf(F colour) {
        i16 handle = OpenPalette(nullptr);
        EXPECT_GE(handle, 0);
        Palette *p = PalettePointer(handle);
        for (u32 i = 0; i < 256; ++i) colour(i, p->Rgb + 3 * i);
        EXPECT_EQ(SetCurrentPalette(handle), 0);
        return handle;
    }

    static std::string Console() { return HeadlessConsoleText(); }

    // The last frame presented.
    static const HeadlessFrame &LastFrame() { return HeadlessFrames().back(); }

    // Pixel (x, y) of a captured frame.
    static u32 FramePixel(const HeadlessFrame &f, u32 x, u32 y) {
        u32 bytes = (f.bits + 7u) / 8u;
        const u8 *p = f.pixels.data() + ((size_t)y * f.width + x) * bytes;
        u32 v = 0;
        for (u32 b = 0; b < bytes; ++b) v |= (u32)p[b] << (8 * b);
        return v;
    }

    // Writes a pixel of the drawing state's target at (x, y) of the target.
    static void Poke(u32 x, u32 y, u32 value) {
        u8 *p = DrawBuffer + (size_t)y * LineBytes + (size_t)x * PixelBytes;
        for (u32 b = 0; b < PixelBytes; ++b) p[b] = (u8)(value >> (8 * b));
    }
};

// The field of a pixel under a mask, shifted down to bit 0.
inline u32 Component(u32 pixel, u32 mask) {
    if (!mask) return 0;
    u32 shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return (pixel & mask) >> shift;
}
