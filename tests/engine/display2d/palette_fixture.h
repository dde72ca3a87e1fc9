// Shared set-up of the palette tests: an open system, palettes built in code.
#pragma once
#include <array>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

using Colours = std::array<u8, 768>;
using Table = std::vector<u8>;

class PaletteTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        // Serious reports wait for a key: answer each with space.
        HeadlessSetStarvedHandler([](const char *) { HeadlessPressKey(SC_SPACE); });
        HeadlessClearConsole();
    }
    void TearDown() override {
        QenTest::TearDown();
        HeadlessSetStarvedHandler(nullptr);
    }

    // Colours held with 8 bits per component (no 5-6-5 reduction).
    static void FullColours() { SystemFlags &= ~SF_RGB565; }

    // 256 greys: colour c is (c, c, c), so scaled and averaged colours are
    // colours of the palette themselves.
    static Colours Greys() {
        Colours c;
        for (u32 i = 0; i < 768; ++i) c[i] = (u8)(i / 3);
        return c;
    }

    // 256 different colours that are valid 5-6-5 components.
    static Colours Reduced() {
        Colours c;
        for (u32 i = 0; i < 256; ++i) {
            c[3 * i] = (u8)(i & 31);
            c[3 * i + 1] = (u8)((i >> 5) * 9);
            c[3 * i + 2] = (u8)((i * 7) & 31);
        }
        return c;
    }

    // Opens a palette owning a copy of the colours and makes it current.
    i16 OpenCurrent(const Colours &colours) {
        i16 handle = OpenPalette(nullptr);
        EXPECT_GE(handle, 0);
        Palette *p = PalettePointer(handle);
        std::copy(colours.begin(), colours.end(), p->Rgb);
        EXPECT_EQ(SetCurrentPalette(handle), 0);
        return handle;
    }

    static Table Copy(const u8 *table, u32 size = 256) { return Table(table, table + size); }
    static Table Identity() {
        Table t(256);
        for (u32 c = 0; c < 256; ++c) t[c] = (u8)c;
        return t;
    }
    static std::string ConsoleText() { return HeadlessConsoleText(); }
};
