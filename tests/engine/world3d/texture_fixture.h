// Shared set-up of the texture tests: an open 3D layer, small bitmaps written by
// the test, and helpers to read a texture file written from a text.
#pragma once
#include <string>
#include <vector>
#include "engine/core/file.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/picture_files.h"

class TextureTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(Open3d(-1, -1, MaxTexturesForTest(), -1, -1, -1, -1, -1, -1, -1, nullptr), 0);
        // 64 x 64, 8 bits: mostly colour 6, so that is its main index.
        std::vector<u8> pixels(64 * 64, 6);
        for (u32 k = 0; k < 100; ++k) pixels[k] = 9;
        std::vector<u8> colours(768);
        for (u32 i = 0; i < 768; ++i) colours[i] = (u8)i;
        WriteFile("t64.bif", EncodeBif(MakeBif(8, 64, 64, pixels, colours)));
        // 32 x 32, 5-6-5: every pixel red 0x10 << 3, green 0x20 << 2, blue 0x08 << 3.
        std::vector<u8> wide;
        for (u32 k = 0; k < 32 * 32; ++k) {
            u16 p = 0x10 << 11 | 0x20 << 5 | 0x08;
            wide.push_back((u8)p);
            wide.push_back((u8)(p >> 8));
        }
        WriteFile("t16.bif", EncodeBif(MakeBif(16, 32, 32, wide)));
        // 48 x 40: a power of two neither way.
        WriteFile("odd.bif", EncodeBif(MakeBif(8, 48, 40, std::vector<u8>(48 * 40, 3))));
        HeadlessClearConsole();
    }
    virtual i32 MaxTexturesForTest() { return -1; }

    // Writes the text as the file and reads it with file id 3.
    i16 ReadText(const std::string &text, const char *name = "t.tex", u16 fileId = 3) {
        WriteFile(name, text);
        return ReadTextures(name, fileId, 0);
    }
    static u32 TexturesInUse() {
        u32 n = 0;
        for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) ++n;
        return n;
    }
    static i64 TCoordsUsed() { return TCoordNext - TCoordPool; }
    // A palette of 8-bit components whose colour i is (i, 255 - i, i / 2), made
    // current.
    static void UsePalette() {
        SystemFlags &= ~SF_RGB565;
        static u8 colours[768];
        for (u32 i = 0; i < 256; ++i) {
            colours[3 * i] = (u8)i;
            colours[3 * i + 1] = (u8)(255 - i);
            colours[3 * i + 2] = (u8)(i / 2);
        }
        SetCurrentPalette(OpenPalette(colours));
    }
};
