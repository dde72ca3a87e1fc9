// A polygon object drawn through the whole frame at one byte per pixel: a
// textured facet of the most points a facet has, larger than the port, cut
// on all four sides and drawn with the coordinates its clip gave it.
#include <cmath>
#include <numbers>
#include <vector>
#include "engine/render3d/camera.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/viewport_update.h"
#include "tests/engine/render3d/frame_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"

namespace {

using namespace frame_test;

constexpr u16 PICTURE_WIDTH = 96, PICTURE_HEIGHT = 72;

// 32 x 32: squares of 4 in colours 40 and 160, a one-texel border in 230, a
// disc of radius 5 in colour 120 at the middle.
u32 Texel(i32 x, i32 y) {
    if (x == 0 || y == 0 || x == 31 || y == 31) return 230;
    if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 25) return 120;
    return ((x / 4 + y / 4) % 2) ? 40 : 160;
}

class PolygonObjectPicture : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        InstallRasterConverters();
        picture = OpenWindow(PICTURE_WIDTH, PICTURE_HEIGHT, 8, 0, 0);
        ASSERT_NE(picture, NO_HANDLE);
    }

    u16 picture = NO_HANDLE;
};

// What must show (looked at 4x): the window's frame in colour 0 round the
// port, which is cleared to colour 20; inside it the facet, cut by all four
// edges of the port, its uncut edges running between the port's corners,
// which stay clear; the checkerboard of 4-texel squares continuous up to
// every cut; the grey disc in the middle; nothing of the border, which lies
// beyond the cuts.
TEST_F(PolygonObjectPicture, AFourteenSidedFacetCutOnAllSides) {
    raster_test::TestTexture texture(TEX_MAP1, 32, 32);
    texture.FillWith(Texel);
    // 14 corners of radius 55 at depth 100 (44 pixels: past every edge of
    // the port, short of its corners), running clockwise on the screen; each
    // carries the coordinates of a circle inside the texture.
    constexpr u16 N = MAXFACETPOINTS;
    std::vector<RomCoord> points(N);
    std::vector<TCoord> coords(N + 1);
    for (u16 k = 0; k < N; ++k) {
        const double a = 0.3 - 2 * std::numbers::pi * k / N;
        points[k] = RomCoord{
            {(i16)std::lround(55 * std::cos(a)), (i16)std::lround(55 * std::sin(a)), 0}, 255, 0};
        coords[k] = TCoord{(float)(0.5 + 0.45 * std::cos(a)), (float)(0.5 - 0.45 * std::sin(a))};
    }
    coords[N] = coords[0];
    texture->PointCount = N;
    texture->TCoordCount = N + 1;
    texture->TCoords = coords.data();
    Facet facet{};
    for (u16 k = 0; k < N; ++k) facet.Points[k] = k;
    facet.PointCount = N;
    facet.Front = texture.get();
    facet.Flags = FF_DRAWN;

    RomObject *shape = AllocRomObject();
    shape->Coords = points.data();
    shape->PointCount = N;
    shape->Facets = &facet;
    shape->FacetCount = 1;
    shape->Draw = DrawPolygonObject;
    RamObject *o = AllocRamObject();
    o->Shape = shape;
    o->Flags |= ROF_VISIBLE;
    o->Position = FloatVector{0, 0, 100};
    Append(o, 0);

    // The port: 80 x 60 at (8, 6); 80 pixels from the eye to the screen, so
    // at depth 100 a unit is 0.8 pixels.
    const u16 h = OpenViewPort(0, 0, 0, 8, 6, 80, 60, 80, 60, 80, 1, 1000000, 0, 0, 1000, 0,
                               picture, 0, 0, 0);
    ASSERT_NE(h, NO_HANDLE);
    ASSERT_EQ(SetCurrentViewPort(h), 0);
    ASSERT_EQ(ViewPortOn(), 0);
    ASSERT_EQ(SetViewPortClear(20), 0);
    ASSERT_EQ(UpdateViewPort(h), 0);

    Window *w = WindowPointer(picture);
    RgbImage image;
    image.width = PICTURE_WIDTH, image.height = PICTURE_HEIGHT;
    image.pixels.resize((size_t)PICTURE_WIDTH * PICTURE_HEIGHT * 3);
    const u8 *pixels = WGetDrawBuffer(w);
    u32 facetPixels = 0;
    for (u32 y = 0; y < PICTURE_HEIGHT; ++y)
        for (u32 x = 0; x < PICTURE_WIDTH; ++x) {
            const u8 p = pixels[(size_t)y * w->Pitch + x];
            facetPixels += p == 40 || p == 160;
            u8 *out = &image.pixels[((size_t)y * PICTURE_WIDTH + x) * 3];
            out[0] = raster_test::TestRed(p), out[1] = raster_test::TestGreen(p),
            out[2] = raster_test::TestBlue(p);
        }
    // Every row and column of the port's edges holds some of the facet.
    for (u32 x = 8; x < 88; x += 79) {
        u32 n = 0;
        for (u32 y = 6; y < 66; ++y) n += pixels[(size_t)y * w->Pitch + x] != 20;
        EXPECT_GT(n, 0u) << "column " << x;
    }
    for (u32 y = 6; y < 66; y += 59) {
        u32 n = 0;
        for (u32 x = 8; x < 88; ++x) n += pixels[(size_t)y * w->Pitch + x] != 20;
        EXPECT_GT(n, 0u) << "row " << y;
    }
    EXPECT_EQ(pixels[(size_t)6 * w->Pitch + 8], 20);
    EXPECT_EQ(pixels[(size_t)65 * w->Pitch + 87], 20);
    EXPECT_GT(facetPixels, 2000u);
    EXPECT_TRUE(raster_test::MatchesGolden(image, "polygon14_8bit"));
}

} // namespace
