// Device textures of engine bitmaps: the device's copy is the picture as
// CopyBitmapToSurface converts it to the texture format, widened, its key
// transparent; pictures of any size up to the device's limit; reloading; a
// pixel written after upload reaching the next frame; a lost texture restored.
#include <cstring>
#include <vector>
#include "engine/core/config.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/render3d/texture_access.h"
#include "platform/display.h"
#include "platform/gl_functions.h"
#include "platform/host/gl_device.h"
#include "tests/engine/render3d/device_fixture.h"

namespace {

using namespace device_test;

class TextureTest : public DeviceTest {
  protected:
    // An 8-bit picture of the size, texels by a rule, with a palette or none.
    u16 Picture(u16 w, u16 h, bool palette, u8 key = 0) {
        const u16 n = NewBitmap(w, h, 8, 0);
        Bitmap *b = BitmapPointer(n);
        for (u32 i = 0; i < (u32)w * h; ++i) b->Pixels[i] = (u8)(i * 7 + i / w);
        if (palette) {
            u8 rgb[768];
            for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i * 5 + 3);
            b->Palette = AddBitmapPalette(rgb, 256);
        }
        b->KeyIndex = key;
        return n;
    }
    // What the device's copy must be: the converted picture widened, alpha
    // from the format (255 without one), 0 on the key.
    static std::vector<u8> Expected(const Bitmap *b) {
        const u32 bytes = ColBits == 32 ? 4 : 2, n = (u32)b->Width * b->Height;
        std::vector<u8> format((size_t)n * bytes), out((size_t)n * 4);
        CopyBitmapToSurface(b, b->Pixels, format.data(), b->Bits, (u16)(bytes * 8), b->Width,
                            b->Height, (u32)b->Width * bytes, b->KeyIndex);
        auto widen = [](u32 p, u32 mask) -> u32 {
            if (!mask) return 255;
            u32 shift = 0, bits = 0;
            while (!(mask >> shift & 1)) ++shift;
            while (mask >> (shift + bits) & 1) ++bits;
            const u32 v = (p & mask) >> shift;
            return bits == 8 ? v : bits == 6 ? (v << 2 | v >> 4) : bits == 5 ? (v << 3 | v >> 2)
                               : bits == 4 ? (v << 4 | v) : (v ? 255 : 0);
        };
        for (u32 i = 0; i < n; ++i) {
            u32 p = 0;
            for (u32 k = 0; k < bytes; ++k) p |= (u32)format[i * bytes + k] << (8 * k);
            const bool wide = bytes == 4;
            out[4 * i] = (u8)widen(p, wide ? 0xFF0000 : ColRMask);
            out[4 * i + 1] = (u8)widen(p, wide ? 0xFF00 : ColGMask);
            out[4 * i + 2] = (u8)widen(p, wide ? 0xFF : ColBMask);
            out[4 * i + 3] = (u8)(wide ? 255 : widen(p, ColAMask));
            if (b->Pixels[i] == b->KeyIndex) out[4 * i + 3] = 0;
        }
        return out;
    }
    std::vector<u8> Read(const Bitmap *b) {
        std::vector<u8> texels((size_t)b->Width * b->Height * 4);
        EXPECT_EQ(WReadDeviceTexture(b->Texture, b->Width, b->Height, texels.data()), 0);
        return texels;
    }
};

// With a palette and without one (the grey ramp of the indices), in each of
// the device's formats.
TEST_F(TextureTest, TheDevicesCopyIsTheConvertedPicture) {
    REQUIRE_DEVICE();
    struct Format {
        i32 bits;
        u32 r, g, b, a;
    };
    const Format formats[] = {{16, 0xF800, 0x7E0, 0x1F, 0},
                              {16, 0x7C00, 0x3E0, 0x1F, 0x8000},
                              {16, 0xF00, 0xF0, 0xF, 0xF000},
                              {32, 0xFF0000, 0xFF00, 0xFF, 0}};
    for (const Format &f : formats)
        for (bool palette : {true, false}) {
            ColBits = f.bits, ColRMask = f.r, ColGMask = f.g, ColBMask = f.b, ColAMask = f.a;
            Bitmap *b = BitmapPointer(Picture(16, 8, palette, 21));
            ASSERT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), 0);
            EXPECT_NE(b->Texture, NO_TEXTURE);
            const std::vector<u8> want = Expected(b);
            EXPECT_EQ(Read(b), want) << f.r << " " << palette;
            u32 keyed = 0;
            for (u32 i = 0; i < 16 * 8; ++i) keyed += b->Pixels[i] == 21 && want[4 * i + 3] == 0;
            EXPECT_GT(keyed, 0u);
        }
}

// The staging buffer grows to the largest picture: 300 x 300 converts whole
// (the sanitizers watch the writes); past the device's limit the picture is
// refused with the surface table's invalid-argument place.
TEST_F(TextureTest, AnySizeUpToTheLimit) {
    REQUIRE_DEVICE();
    for (u16 side : {1, 256, 300, 17}) {
        Bitmap *b = BitmapPointer(Picture(side, side, true));
        ASSERT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), 0) << side;
        EXPECT_EQ(Read(b), Expected(b)) << side;
    }
}

class LimitedTextureTest : public TextureTest {
  protected:
    void BeforeOpen() override {
        HeadlessDevice d{GLDeviceRecord(), {}};
        d.device.Desc.TextureSizeLimit = 256;
        HeadlessSetDevices({d});
    }
};

TEST_F(LimitedTextureTest, PastTheLimitIsRefused) {
    REQUIRE_DEVICE();
    const u16 n = Picture(300, 10, true);
    Bitmap *b = BitmapPointer(n);
    b->Name = "wide";
    HeadlessClearConsole();
    EXPECT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), -1);
    EXPECT_EQ(HeadlessConsoleText(), "Error, Create Surface : 3 (wide)\n");
    EXPECT_EQ(b->Texture, NO_TEXTURE);
}

TEST_F(TextureTest, OnlyEightAndSixteenBitPictures) {
    REQUIRE_DEVICE();
    for (u16 bits : {24, 32}) {
        Bitmap *b = BitmapPointer(NewBitmap(4, 4, bits, 0));
        EXPECT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), -1) << bits;
    }
    Bitmap *b = BitmapPointer(NewBitmap(4, 4, 16, 0));
    EXPECT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), 0);
    // Loading by number goes through the current window's device.
    SetCurrentWindow(window);
    const u16 deep = NewBitmap(4, 4, 24, 0);
    EXPECT_EQ(WLoadBitmap(deep), -1);
    EXPECT_EQ(WLoadBitmap(Picture(4, 4, true)), 0);
    EXPECT_NE(LastTextureHandle, NO_TEXTURE);
}

// Reloading frees each texture and makes it again from the picture.
TEST_F(TextureTest, ReloadingMakesEveryTextureAgain) {
    REQUIRE_DEVICE();
    SetCurrentWindow(window);
    const u16 n = Picture(8, 8, true);
    Texture *t = Tex(TEX_MAP1, 7, "mapped");
    t->Bitmap = (i16)n;
    t->Pixels = BitmapPointer(n)->Pixels;
    ASSERT_EQ(WLoadBitmap(n), 0);
    const u32 uploads = DeviceTextureUploads();
    BitmapPointer(n)->Pixels[0] = 99;
    EXPECT_EQ(ReloadTextures(), 0);
    EXPECT_EQ(DeviceTextureUploads(), uploads + 1);
    EXPECT_NE(BitmapPointer(n)->Texture, NO_TEXTURE);
    EXPECT_EQ(Read(BitmapPointer(n)), Expected(BitmapPointer(n)));
}

// A pixel written into a picture after its upload is on the device when the
// picture is next drawn.
TEST_F(TextureTest, APixelWrittenAfterUploadShowsInTheNextFrame) {
    REQUIRE_DEVICE();
    const u16 n = Picture(8, 8, true);
    Bitmap *b = BitmapPointer(n);
    Texture *t = Tex(TEX_MAP1, 7, "mapped");
    t->Bitmap = (i16)n;
    PolygonSet set;
    set.Add(Fan(4, 100), t, TEX_MAP1);
    ASSERT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 1);
    ASSERT_NE(b->Texture, NO_TEXTURE);
    const u32 uploads = DeviceTextureUploads();
    ASSERT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 1);
    EXPECT_EQ(DeviceTextureUploads(), uploads); // made once
    ASSERT_EQ(SetBitmapPixel(n, 3, 2, 200), 0);
    ASSERT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 1);
    EXPECT_EQ(DeviceTextureUploads(), uploads + 1);
    const std::vector<u8> texels = Read(b);
    const std::vector<u8> want = Expected(b);
    EXPECT_EQ(texels, want);
}

} // namespace

// A texture is restored only when its name no longer holds a texture of the
// context: then it is made again from the picture; a restore that fails leaves
// the bitmap without a texture rather than with the dead name.
TEST_F(TextureTest, OnlyALostTextureIsRestored) {
    REQUIRE_DEVICE();
    Bitmap *b = BitmapPointer(Picture(16, 8, true, 21));
    EXPECT_EQ(WRestoreTexture(b), -1); // none made yet
    ASSERT_EQ(WCreateDeviceTexture(W(), b, &b->Texture), 0);
    const u32 made = b->Texture;
    const u32 uploads = DeviceTextureUploads();
    EXPECT_EQ(WRestoreTexture(b), -1);
    EXPECT_EQ(b->Texture, made);
    EXPECT_EQ(DeviceTextureUploads(), uploads);

    GLuint name = made;
    gl.DeleteTextures(1, &name);
    EXPECT_EQ(WRestoreTexture(b), 0);
    EXPECT_NE(b->Texture, NO_TEXTURE);
    EXPECT_TRUE(gl.IsTexture(b->Texture));
    EXPECT_EQ(DeviceTextureUploads(), uploads + 1);
    EXPECT_EQ(Read(b), Expected(b));
    EXPECT_EQ(WRestoreTexture(b), -1); // whole again

    name = b->Texture;
    gl.DeleteTextures(1, &name);
    HeadlessFailDevice(DEVICE_FAIL_TEXTURE);
    EXPECT_EQ(WRestoreTexture(b), -1);
    HeadlessFailDevice(0);
    EXPECT_EQ(b->Texture, NO_TEXTURE);
}
