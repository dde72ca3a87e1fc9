// Shared set-up of the sprite and font tests: the system, a window of a chosen
// depth with the 2D layer open and a full-window sprite port current and on,
// and helpers to read the window and write small fonts.
#pragma once
#include <string>
#include <vector>
#include "engine/core/error.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/port.h"
#include "engine/display2d/sprite.h"
#include "engine/display2d/sprite_port.h"
#include "platform/display.h"
#include "tests/engine/display2d/screen_fixture.h"
#include "tools/datagen/config2d.h"
#include "tools/datagen/font_files.h"

class Layer2dTest : public ScreenTest {
  protected:
    // System flags for a window depth: 5-6-5 pixels for 8 and 16 bits, 8-bit
    // components for 32.
    static u32 FlagsFor(u16 bits) { return bits == 32 ? 0x10 : 0x18; }

    // System, window, layer (with the generated "config2d.dat") and a
    // full-window sprite port, current and on, cleared to colour 0.
    void OpenLayer(u16 width, u16 height, u16 bits) {
        Open(FlagsFor(bits));
        ASSERT_TRUE(WriteConfig2dDat(dir));
        window = OpenWindow(width, height, bits, 0, 0);
        ASSERT_NE(window, NO_HANDLE);
        ASSERT_EQ(Open2d("config2d.dat"), 0);
        spritePort = OpenSpritePort(0, 0, width, height, window);
        ASSERT_NE(spritePort, NO_HANDLE);
        ASSERT_EQ(SetCurrentSpritePort(spritePort), 0);
        ASSERT_EQ(SpritePortOn(), 0);
        HeadlessClearConsole();
    }

    // Closes the layer and the system; true when nothing was left unfreed.
    bool CloseAll() {
        Close2d();
        CloseSystem();
        return Console().find("unfreed") == std::string::npos;
    }

    // Pixel (x, y) of the window's drawing buffer.
    u32 Pixel(i32 x, i32 y) const {
        Window *w = WindowPointer(window);
        const u8 *p = WGetDrawBuffer(w) + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes;
        u32 v = 0;
        for (u32 b = 0; b < w->PixelBytes; ++b) v |= (u32)p[b] << (8 * b);
        return v;
    }

    // A rectangle of the window as rows of characters through a legend of
    // pixel values (the first entry of a value counts); any other value shows
    // as '?'.
    std::vector<std::string> Grid(i32 x0, i32 y0, i32 width, i32 height,
                                  const std::vector<std::pair<u32, char>> &legend) const {
        std::vector<std::string> rows;
        for (i32 y = y0; y < y0 + height; ++y) {
            std::string r;
            for (i32 x = x0; x < x0 + width; ++x) {
                u32 v = Pixel(x, y);
                char c = '?';
                for (auto it = legend.rbegin(); it != legend.rend(); ++it)
                    if (it->first == v) c = it->second;
                r += c;
            }
            rows.push_back(r);
        }
        return rows;
    }

    std::string WriteFont(const std::string &name, const FontDescription &font) {
        return WriteFile(name, EncodeFont(font));
    }

    static u32 MinorCount() { return (u32)MinorErrors(); }

    u16 window = NO_HANDLE;
    u16 spritePort = NO_HANDLE;
};
