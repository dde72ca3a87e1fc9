// The game's texture operations: texels and pictures by name and by handle,
// refused when the texture, handle or texel is not there; type, size, colour
// and flags; a bitmap or a window given as a texture's picture; device
// textures made again after a display change.
#include <cstring>
#include <memory>
#include <vector>
#include "engine/display2d/window.h"
#include "engine/render3d/texture_access.h"
#include "tests/engine/world3d/texture_fixture.h"

namespace {

// Checks the texture operations against a small set of textures read from text before each test.
// Map and Map2 share one 8-bit bitmap, Wide has a 16-bit one and Flat has none, which lets the
// tests tell shared, wide and missing pictures apart. Most tests call an operation and then look
// into the texture record itself; for refusals they also compare a checksum or a byte copy taken
// before. The window tests add windows that have to be closed before the textures go.
const char *const TEXTURES = "Map\nTEX_MAP1\nt64.bif\n4\n0,0\n63,0\n63,63\n0,63\n"
                             "Map2\nTEX_MAP2\nt64.bif\n4\n0,0\n63,0\n63,63\n0,63\n"
                             "Wide\nTEX_MAP1\nt16.bif\n4\n0,0\n31,0\n31,31\n0,31\n"
                             "Flat\nTEX_FLAT\n9\n";

class TextureAccessTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        // A failed assertion here keeps the test body from running, so the tests use the three
        // pointers without checking them.
        ASSERT_EQ(ReadText(TEXTURES), 0);
        map = FindTexture("Map"), wide = FindTexture("Wide"), flat = FindTexture("Flat");
        ASSERT_TRUE(map && wide && flat);
        // The tests pass a literal 0 as the handle of Map and depend on this.
        ASSERT_EQ(GetTextureHandle("Map"), 0);
    }
    // FNV-1a over the picture's bytes.
    static u64 Checksum(const Texture *t) {
        u64 h = 1469598103934665603ull;
        // Counts one byte for each texel, which covers the whole picture of an 8-bit texture with
        // packed rows such as Map, 64 * 64 bytes.
        for (size_t i = 0; i < (size_t)t->Width * t->Height; ++i)
            h = (h ^ t->Pixels[i]) * 1099511628211ull;
        return h;
    }

    Texture *map = nullptr, *wide = nullptr, *flat = nullptr;
};

TEST_F(TextureAccessTest, TexelsAreReachedByNameOrHandleAndOnlyInsideTheTexture) {
    struct Case {
        i32 x, y;
        bool inside;
    } cases[] = {{0, 0, true},   {63, 0, true},  {0, 63, true},  {63, 63, true}, {-1, 0, false},
                 {0, -1, false}, {64, 0, false}, {0, 64, false}, {64, 64, false}};
    // Raised before each of the 18 writes, so the values run from 101 to 118. None repeats, so an
    // old texel cannot pass for a new one, and none is 47, the answer to a refused read.
    u8 value = 100;
    for (const Case &c : cases) {
        for (u16 handle : {(u16)0, TEXTURE_BY_NAME}) {
            SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " handle " << handle);
            const u64 before = Checksum(map);
            ++value;
            EXPECT_EQ(SetTexturePixel("Map", c.x, c.y, value, handle), c.inside ? 0 : -1);
            if (c.inside) {
                EXPECT_EQ(map->Pixels[(size_t)c.y * 64 + c.x], value);
                EXPECT_EQ(GetTexturePixel("Map", c.x, c.y, handle), value);
            } else {
                // Without a check on x, the texel 64,0 would land on index 64, which is 0,1 in the
                // next row; the checksum would show that.
                EXPECT_EQ(Checksum(map), before);
                EXPECT_EQ(GetTexturePixel("Map", c.x, c.y, handle), 47);
            }
        }
    }
}

// Unknown names, handles that hold nothing or lie past the table, and textures
// without pixels: nothing is read or written.
TEST_F(TextureAccessTest, MissingTexturesAreRefusedByEveryPictureOperation) {
    const u64 before = Checksum(map);
    std::vector<u8> source(64 * 64, 1);
    // A handle takes precedence over the name: Map exists, yet with handle 1 it is refused.
    struct Case {
        const char *name;
        u16 handle;
    } cases[] = {
        {"Nope", TEXTURE_BY_NAME}, {nullptr, TEXTURE_BY_NAME}, {"Map", 1}, {"Map", 15}, {"Map", 16},
        {"Map", 0xFFFE},           {"Flat", TEXTURE_BY_NAME}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.name ? c.name : "null") << " handle " << c.handle);
        EXPECT_EQ(SetTexturePixel(c.name, 1, 1, 5, c.handle), -1);
        EXPECT_EQ(GetTexturePixel(c.name, 1, 1, c.handle), 47);
        EXPECT_EQ(FillTexture(c.name, 5, c.handle), -1);
        EXPECT_EQ(CopyToTexture(c.name, source.data(), c.handle), -1);
    }
    // Here the texture is there and the source is missing.
    EXPECT_EQ(CopyToTexture("Map", nullptr, 0), -1);
    EXPECT_EQ(Checksum(map), before);
    EXPECT_EQ(flat->Pixels, nullptr);
}

TEST_F(TextureAccessTest, WholePicturesAreFilledAndCopied) {
    ASSERT_EQ(FillTexture("Map", 5, 0), 0);
    for (i32 i = 0; i < 64 * 64; ++i) ASSERT_EQ(map->Pixels[i], 5) << i;
    std::vector<u8> source(64 * 64);
    // The bytes repeat every 256, so neighbouring rows of 64 differ and a copy shifted by a row
    // would not match.
    for (size_t i = 0; i < source.size(); ++i) source[i] = (u8)(i * 7);
    // The name is written in lower case on purpose: names are found whatever their case.
    ASSERT_EQ(CopyToTexture("map", source.data(), TEXTURE_BY_NAME), 0);
    EXPECT_EQ(memcmp(map->Pixels, source.data(), source.size()), 0);
}

TEST_F(TextureAccessTest, ATypeChangeKeepsTheUseOfABitmap) {
    // The cases run in order and each starts from the type the last one left. A change is accepted
    // between two types with a bitmap or two without, so Map may go from TEX_MAP1 to TEX_MAPP but
    // not to TEX_FLAT; a refused change leaves the type alone.
    struct Case {
        const char *name;
        u16 type;
        i16 result;
        u16 after;
    } cases[] = {
        {"Map", TEX_MAP2, 0, TEX_MAP2},
        {"Map", TEX_MAPP, 0, TEX_MAPP},
        {"Map", TEX_FLAT, -1, TEX_MAPP},
        {"Flat", TEX_GOURAUD, 0, TEX_GOURAUD},
        {"Flat", TEX_MAP1, -1, TEX_GOURAUD},
        {"Flat", TEX_LAST, -1, TEX_GOURAUD},
        {"Flat", 40, -1, TEX_GOURAUD},
        {"Flat", 0xFFFF, -1, TEX_GOURAUD},
        {"Map", TEX_COLOUREDFILTER, -1, TEX_MAPP},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetTextureType(c.name, c.type), c.result) << c.name << " " << c.type;
        EXPECT_EQ(FindTexture(c.name)->Type, c.after) << c.name << " " << c.type;
    }
    EXPECT_EQ(SetTextureType("Nope", TEX_FLAT), -1);
}

TEST_F(TextureAccessTest, SizesColoursAndFlags) {
    u16 w = 0, h = 0, bits = 0;
    ASSERT_EQ(GetTextureSize("Wide", &w, &h, &bits, TEXTURE_BY_NAME), 0);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(bits, 16);
    // With a handle the name is not needed and may be null.
    ASSERT_EQ(GetTextureSize(nullptr, &w, &h, &bits, 0), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(bits, 8);
    // Each of the three results may be left out by passing null.
    EXPECT_EQ(GetTextureSize("Map", nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetTextureSize("Flat", &w, &h, &bits, TEXTURE_BY_NAME), -1);
    EXPECT_EQ(GetTextureSize("Nope", &w, &h, &bits, TEXTURE_BY_NAME), -1);
    EXPECT_EQ(GetTextureSize("Map", &w, &h, &bits, 16), -1);

    EXPECT_EQ(GetTextureColour("Flat"), 9);
    EXPECT_EQ(SetTextureColour("Flat", 0xFFFF), 0);
    // The colour comes back as 65535 and not as -1, so the highest colour stays distinct from the
    // answer for an unknown name.
    EXPECT_EQ(GetTextureColour("Flat"), 0xFFFF);
    EXPECT_EQ(GetTextureColour("Nope"), -1);
    EXPECT_EQ(SetTextureColour("Nope", 1), -1);

    EXPECT_EQ(SetTextureFlags("Flat", 0x0210), 0);
    EXPECT_EQ(GetTextureFlags("Flat"), 0x0210);
    // An unknown name reads as 0, the same as a texture without flags; only setting the flags
    // reports it.
    EXPECT_EQ(GetTextureFlags("Nope"), 0);
    EXPECT_EQ(SetTextureFlags("Nope", 1), -1);
}

// A 48 x 40 picture mostly of colour 12.
u16 MakeOddBitmap() {
    u16 n = NewBitmap(48, 40, 8, 0);
    u8 *p = BitmapPixels(n);
    // Two pixels in three are 12, at least 1280 of 1920, and the rest are spread over 0 to 199, so
    // no other colour comes near it.
    for (u32 i = 0; i < 48 * 40; ++i) p[i] = i % 3 ? 12 : (u8)(i % 200);
    return n;
}

TEST_F(TextureAccessTest, ABitmapBringsItsPictureAndTheCoordinatesAreHeld) {
    const u16 n = MakeOddBitmap();
    ASSERT_NE(n, NO_HANDLE);
    // One coordinate in each of two points lies beyond 1, and the other is in range and has to
    // survive.
    map->TCoords[0] = TCoord{1.5f, 0.25f};
    map->TCoords[2] = TCoord{0.5f, 2.0f};
    ASSERT_EQ(SetTextureBitmap(map, n), 0);
    // The texture points into the bitmap's own memory; the picture is not copied.
    EXPECT_EQ(map->Pixels, BitmapPixels(n));
    EXPECT_EQ(map->PixelsCopy, BitmapPixels(n));
    EXPECT_EQ(map->Width, 48);
    EXPECT_EQ(map->Height, 40);
    EXPECT_EQ(map->Bits, 8);
    // The shift is rounded down for widths that are no power of two: 48 lies between 32 and 64 and
    // gives 5.
    EXPECT_EQ(map->WidthShift, 5);
    EXPECT_EQ(map->Colour, 12);
    EXPECT_EQ(map->Bitmap, (i16)n);
    EXPECT_EQ(map->Palette, (u16)BitmapPaletteNumber(n));
    EXPECT_EQ(map->TCoords[0].U, 1.0f);
    EXPECT_EQ(map->TCoords[0].V, 0.25f);
    EXPECT_EQ(map->TCoords[2].U, 0.5f);
    EXPECT_EQ(map->TCoords[2].V, 1.0f);
    // The entry after the four points repeats the first one as it is after limiting, 1.0 and not
    // 1.5.
    EXPECT_EQ(map->TCoords[4].U, 1.0f);
    EXPECT_EQ(map->TCoords[4].V, 0.25f);
    // Texels now lie 32 apart (the width shift) in the new picture.
    EXPECT_EQ(GetTexturePixel("Map", 47, 39, TEXTURE_BY_NAME), BitmapPixels(n)[39 * 32 + 47]);

    // A block with no entry after its points keeps its points only.
    auto exact = std::make_unique<TCoord[]>(4);
    for (u32 k = 0; k < 4; ++k) exact[k] = TCoord{2.0f, 0.5f};
    flat->TCoords = exact.get();
    flat->PointCount = 4, flat->TCoordCount = 4;
    ASSERT_EQ(SetTextureBitmap(flat, n), 0);
    EXPECT_EQ(exact[3].U, 1.0f);
    // The block belongs to this test, so the texture must let go of it before it is freed.
    flat->TCoords = nullptr, flat->PointCount = 0, flat->TCoordCount = 0;

    const Texture before = *wide;
    EXPECT_EQ(SetTextureBitmap(wide, 9999), -1);
    // A number that was valid a moment ago has to be refused as well once its bitmap is closed.
    ASSERT_EQ(CloseBitmap(n), 0);
    EXPECT_EQ(SetTextureBitmap(wide, n), -1);
    EXPECT_EQ(SetTextureBitmap(nullptr, 0), -1);
    EXPECT_EQ(memcmp((const void *)&before, wide, sizeof before), 0);
}

class TextureWindowTest : public TextureAccessTest {
  protected:
    void TearDown() override {
        // The windows go first, while what the base class set up still stands.
        for (u16 w : windows) CloseWindow(w);
        TextureAccessTest::TearDown();
    }
    u16 Open(u16 width, u16 height, u16 bits) {
        u16 w = OpenWindow(width, height, bits, 0, 0);
        EXPECT_NE(w, NO_HANDLE);
        windows.push_back(w);
        return w;
    }
    std::vector<u16> windows;
};

// The headless surfaces pad each row by 16 bytes: rows of a 240-wide window
// lie 256 bytes apart.
TEST_F(TextureWindowTest, AWindowBecomesThePictureWithCoordinatesRoundIt) {
    const u16 w = Open(240, 128, 8);
    Window *record = WindowPointer(w);
    ASSERT_EQ(record->Pitch, 256);
    // Rows are stepped by the pitch, not the width. A reader stepping by 240 would find 240 at 0,1
    // where 0 ^ 1 = 1 belongs.
    for (u32 y = 0; y < 128; ++y)
        for (u32 x = 0; x < 240; ++x) record->Pixels[y * record->Pitch + x] = (u8)(x ^ y);
    // A block of five entries is used again.
    TCoord *block = map->TCoords;
    const i64 used = TCoordsUsed();
    ASSERT_EQ(SetTextureFromWindow(w, "Map"), 0);
    EXPECT_EQ(map->Pixels, record->Pixels);
    EXPECT_EQ(map->Width, 240);
    EXPECT_EQ(map->Height, 128);
    EXPECT_EQ(map->WidthShift, 8);
    EXPECT_EQ(map->Bits, 8);
    EXPECT_EQ(map->TCoords, block);
    // An unchanged count shows that nothing was taken from the pool.
    EXPECT_EQ(TCoordsUsed(), used);
    EXPECT_EQ(map->PointCount, 4);
    EXPECT_EQ(map->TCoordCount, 5);
    const TCoord corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_EQ(block[k].U, corners[k].U) << k;
        EXPECT_EQ(block[k].V, corners[k].V) << k;
    }
    EXPECT_TRUE(record->Flags & WF_TEXTURE_SOURCE);
    for (i32 y : {0, 1, 77, 127})
        for (i32 x : {0, 5, 239}) EXPECT_EQ(GetTexturePixel("Map", x, y, 0), (u8)(x ^ y));
    // Column 240 exists in memory as row padding but lies outside the picture.
    EXPECT_EQ(GetTexturePixel("Map", 240, 0, 0), 47);

    // Texels of a 16-bit window are its pixels.
    ASSERT_EQ(SetTextureFromWindow(Open(120, 64, 16), "Map2"), 0);
    EXPECT_EQ(FindTexture("Map2")->Bits, 16);
    // A row takes 120 * 2 + 16 = 256 bytes, which is 128 pixels of two bytes, hence a shift of 7.
    EXPECT_EQ(FindTexture("Map2")->WidthShift, 7);
}

// Five coordinates go only into a block of five: a texture without one, or
// with a block of four, takes five from the pool, and none at all leaves the
// texture as it was.
TEST_F(TextureWindowTest, CoordinatesNeedABlockOfFive) {
    const u16 w = Open(48, 64, 8);
    auto four = std::make_unique<TCoord[]>(4);
    map->TCoords = four.get();
    map->TCoordCount = 4;
    const i64 used = TCoordsUsed();
    ASSERT_EQ(SetTextureFromWindow(w, "Map"), 0);
    EXPECT_NE(map->TCoords, four.get());
    // The block of four is replaced, not extended, so all five entries come from the pool.
    EXPECT_EQ(TCoordsUsed(), used + 5);
    EXPECT_EQ(map->TCoords[4].U, 0.0f);

    ASSERT_EQ(SetTextureFromWindow(w, "Flat"), 0);
    EXPECT_EQ(TCoordsUsed(), used + 10);

    // The pool full: nothing happens, and nothing is reported.
    HeadlessClearConsole();
    // Four entries are left, one fewer than needed.
    TCoordNext = TCoordPool + MaxTCoords - 4;
    // Two copies are kept: this one to put the texture back, and the one with the count lowered to
    // 4 to compare with after the refusal.
    const Texture before = *wide;
    wide->TCoordCount = 4;
    const Texture fourEntries = *wide;
    EXPECT_EQ(SetTextureFromWindow(w, "Wide"), -1);
    EXPECT_EQ(memcmp((const void *)&fourEntries, wide, sizeof fourEntries), 0);
    *wide = before;
    EXPECT_EQ(Console(), "");
}

// Windows whose rows are not a power of two of pixels apart would be read
// sheared (640 and 256 wide: 656 and 272 bytes), and 32-bit pixels are no
// texel (60 wide: 256 bytes): such windows are refused like closed ones.
TEST_F(TextureWindowTest, WindowsThatCannotBeReadAsTexturesAreRefused) {
    const u16 closed = Open(64, 64, 8);
    CloseWindow(closed);
    // Already closed, so it must not be closed again in TearDown.
    windows.pop_back();
    struct Case {
        const char *label;
        u16 window;
        const char *name;
    } cases[] = {{"640 wide", Open(640, 480, 8), "Map"}, {"256 wide", Open(256, 64, 8), "Map"},
                 {"32-bit", Open(60, 64, 32), "Map"},    {"closed", closed, "Map"},
                 {"no window", 0xFFFF, "Map"},           {"unknown name", Open(48, 64, 8), "Nope"}};
    const Texture before = *map;
    for (const Case &c : cases) {
        EXPECT_EQ(SetTextureFromWindow(c.window, c.name), -1) << c.label;
        EXPECT_EQ(memcmp((const void *)&before, map, sizeof before), 0) << c.label;
        // Closed and unknown windows have no record; for the others the refusal must not leave
        // them marked as a texture's source.
        if (Window *record = WindowPointer(c.window)) {
            EXPECT_FALSE(record->Flags & WF_TEXTURE_SOURCE) << c.label;
        }
    }
}

TEST_F(TextureAccessTest, ReloadingLoadsEachBitmapOnceAfterFreeingDeviceTextures) {
    Bitmap *shared = BitmapPointer((u16)map->Bitmap);
    ASSERT_EQ(FindTexture("Map2")->Bitmap, map->Bitmap);
    shared->Texture = 5; // as a device would have it
    // The counter keeps running, so only its growth is compared.
    const u32 loads = DeviceBitmapLoads;
    ASSERT_EQ(ReloadTextures(), 0);
    // Three textures have bitmaps, but Map and Map2 share theirs, which leaves two loads.
    EXPECT_EQ(DeviceBitmapLoads - loads, 2u); // t64.bif and t16.bif
    EXPECT_EQ(shared->Texture, NO_TEXTURE);

    ASSERT_EQ(CloseBitmap((u16)wide->Bitmap), 0);
    EXPECT_EQ(ReloadTextures(), -1);
    // A mapped texture with no bitmap fails the reload just like one whose bitmap is closed,
    // whereas Flat, which needs none, did not hinder the successful reload above.
    wide->Bitmap = -1;
    EXPECT_EQ(ReloadTextures(), -1);
    EXPECT_EQ(Console(), "");
}

} // namespace
