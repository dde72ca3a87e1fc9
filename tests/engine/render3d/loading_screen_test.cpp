// The loading picture's fade at 8 bits, where each level of the filter
// polygon is one of the palette's brightness tables: 16 presented frames of
// the picture, each through a darker table than the last; the fade without a
// picture presents nothing and darkens what the window holds in turn. And the
// inset of a mapped polygon's texture coordinates.
#include <cstring>
#include "engine/display2d/bitmap.h"
#include "engine/display2d/palette.h"
#include "engine/render3d/loading_screen.h"
#include "engine/render3d/texture_access.h"
#include "tests/engine/render3d/frame_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/game_palette.h"
#include "tools/datagen/smoke_scene_files.h"

namespace {

using namespace frame_test;

class LoadingScreenTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        InstallRasterConverters();
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        for (u32 k = 0; k < 32; ++k) GameRemapTable(k, tables[k]);
        HeadlessClearConsole();
    }

    // Brightness of an 8-bit frame through the game palette.
    static double Brightness(const std::vector<u8> &pixels) {
        const u8 *palette = GamePaletteRgb();
        double sum = 0;
        for (u8 p : pixels) sum += palette[3 * p] + palette[3 * p + 1] + palette[3 * p + 2];
        return sum / (double)pixels.size();
    }

    u8 tables[32][256];
};

TEST_F(LoadingScreenTest, ThePictureIsPresentedSixteenTimesEachDarkerThanTheLast) {
    const u16 handle = OpenView();
    HeadlessClearFrames();
    HeadlessCapturePixels(true);
    EXPECT_EQ(ShowLoadingScreen(handle), 0);
    HeadlessCapturePixels(false);
    const std::vector<HeadlessFrame> &frames = HeadlessFrames();
    ASSERT_EQ(frames.size(), 16u);
    double last = 1e9;
    for (u32 k = 0; k < 16; ++k) {
        const HeadlessFrame &f = frames[k];
        ASSERT_EQ(f.pixels.size(), (size_t)WIDTH * HEIGHT);
        // Level -k: brightness table 15 - k over every pixel of the picture.
        u32 wrong = 0;
        for (u32 y = 0; y < HEIGHT; ++y)
            for (u32 x = 0; x < WIDTH; ++x)
                wrong += f.pixels[(size_t)y * WIDTH + x] != tables[15 - k][LoadingPixel(x, y)];
        EXPECT_EQ(wrong, 0u) << "frame " << k;
        const double b = Brightness(f.pixels);
        EXPECT_LT(b, last) << "frame " << k;
        last = b;
    }
    EXPECT_EQ(FindBitmap("loading.bif"), NO_HANDLE);
    EXPECT_EQ(ShowLoadingScreen(9), -1);
}

TEST_F(LoadingScreenTest, TheFadeAloneDarkensTheWindowInTurnAndPresentsNothing) {
    OpenView();
    u8 *buffer = WGetDrawBuffer(WindowPointer(window));
    const u32 pitch = WindowPointer(window)->Pitch;
    for (u32 y = 0; y < HEIGHT; ++y)
        for (u32 x = 0; x < WIDTH; ++x) buffer[(size_t)y * pitch + x] = LoadingPixel(x, y);
    HeadlessClearFrames();
    EXPECT_EQ(FadeScreen(), 0);
    EXPECT_TRUE(HeadlessFrames().empty());
    u32 wrong = 0;
    for (u32 y = 0; y < HEIGHT; ++y)
        for (u32 x = 0; x < WIDTH; ++x) {
            u8 want = LoadingPixel(x, y);
            for (u32 k = 0; k < 16; ++k) want = tables[15 - k][want];
            wrong += buffer[(size_t)y * pitch + x] != want;
        }
    EXPECT_EQ(wrong, 0u);
}

// Without a current viewport there is nothing to fade.
TEST_F(LoadingScreenTest, WithoutAViewportTheFadeDoesNothing) {
    u8 *buffer = WGetDrawBuffer(WindowPointer(window));
    buffer[0] = 77;
    EXPECT_EQ(FadeScreen(), 0);
    EXPECT_EQ(buffer[0], 77);
}

// A quad over the whole of a 64 x 32 texture, pulled in by 2: a quarter of
// 2 / 64 in u and of 2 / 32 in v, and the first pair repeated after the last.
TEST_F(LoadingScreenTest, AMappedQuadsCoordinatesArePulledIn) {
    Texture *t = Tex(TEX_MAP1);
    t->Width = 64, t->Height = 32;
    TCoord coords[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {9, 9}};
    PolygonNode node{};
    node.Texture = t;
    node.TCoords = coords;
    node.VertexCount = 4;
    EXPECT_EQ(InsetTextureCoordinates(&node, 2.0f), 0);
    const float du = 2 * 0.25f / 64, dv = 2 * 0.25f / 32;
    const TCoord want[5] = {{du, dv}, {1 - du, dv}, {1 - du, 1 - dv}, {du, 1 - dv}, {du, dv}};
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(coords[k].U, want[k].U) << k;
        EXPECT_FLOAT_EQ(coords[k].V, want[k].V) << k;
    }
    // An unmapped polygon keeps its coordinates; a pull past the middle stops
    // there.
    t->Type = TEX_FLAT;
    EXPECT_EQ(InsetTextureCoordinates(&node, 1000.0f), 0);
    EXPECT_FLOAT_EQ(coords[0].U, du);
    t->Type = TEX_MAP1;
    EXPECT_EQ(InsetTextureCoordinates(&node, 1000.0f), 0);
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(coords[k].U, 0.5f) << k;
        EXPECT_FLOAT_EQ(coords[k].V, 0.5f) << k;
    }
}

} // namespace
