// Clipped polygons drawn by the rasteriser at one byte per pixel: a card of
// polygons split at the near plane and cut to the port matches its golden.
#include <numbers>
#include "engine/display2d/port.h"
#include "engine/render3d/clip.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/viewport.h"
#include "engine/world3d/tcoord_pool.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

// The card's texture: 64 x 64, a checkerboard of 8 x 8 squares in colours 40
// and 160, a one-texel border in 230 and a disc of radius 10 in colour 0.
u32 CardTexel(i32 x, i32 y) {
    if (x == 0 || y == 0 || x == 63 || y == 63) return 230;
    if ((x - 32) * (x - 32) + (y - 32) * (y - 32) < 100) return 0;
    return ((x / 8 + y / 8) % 2) ? 40 : 160;
}

class ClipPicture : public PolygonTest {
  protected:
    void SetUp() override {
        PolygonTest::SetUp();
        // The layer's open installs the converters again and its own shiny
        // table; the per-polygon routine is chosen afresh.
        ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, nullptr), 0);
        PolygonRoutine = PlainRoutine(Bytes());
        ResetFrameTCoords();
    }
    void TearDown() override {
        if (SystemFlags & SF_3D_OPEN) Close3d(0);
        ShinyTable = nullptr;
        PolygonTest::TearDown();
    }
    std::unique_ptr<TestTexture> Card(u16 type) {
        std::unique_ptr<TestTexture> t = MakeTexture(type, 64, 64);
        t->FillWith(CardTexel);
        return t;
    }
    // Draws a screen polygon after the screen clip, with the coordinates its
    // texture ends up with.
    void ClipAndDraw(std::vector<ScreenVertex> v, Texture *texture, const TCoord *coords) {
        const u16 n = (u16)v.size();
        v.resize(n + 4);
        Texture *t = texture;
        const u16 count = ClipPolygonToScreen(n, v.data(), nullptr, &t);
        if (!count) return;
        PolygonNode node{};
        node.VertexCount = count;
        node.Vertices = v.data();
        node.Texture = t;
        node.Shade = 255;
        node.TCoords = t != texture ? t->TCoords : const_cast<TCoord *>(coords);
        node.MidDepth = 100;
        i32 top = 32767, bottom = -32768;
        for (u16 i = 0; i < count; ++i) {
            if ((float)top > v[i].Y) top = (i32)v[i].Y, node.TopVertex = i;
            if ((float)bottom < v[i].Y) bottom = (i32)v[i].Y;
        }
        node.Bottom = (i16)bottom;
        PolygonRoutine(&node);
    }
};

// A polygon cut by the clipper covers the rows and columns the scan
// converter covers when it cuts the polygon itself, the port's last row and
// column included; a rectangle, whose edges leave no rounding to the edge
// walker, the very same pixels.
TEST_P(ClipPicture, ACutPolygonCoversWhatTheConverterWould) {
    std::unique_ptr<TestTexture> flat = Card(TEX_FLAT);
    flat->SetColour(77);
    struct Case {
        float corners[4][2];
        bool exact;
    };
    const Case cases[] = {
        {{{10, 20}, {140, 20}, {140, 100}, {10, 100}}, true},        // past the right and bottom
        {{{-9, -7}, {60, -7}, {60, 40}, {-9, 40}}, true},            // past the left and top
        {{{-20, 40}, {60, -15}, {150, 50}, {70, 130}}, false},       // beyond every edge
        {{{30.5f, 60}, {90, 40}, {119.5f, 91.5f}, {60, 95}}, false}, // ending in the last row
    };
    for (const Case &c : cases) {
        std::vector<ScreenVertex> v(4);
        for (u16 i = 0; i < 4; ++i)
            v[i].X = c.corners[i][0], v[i].Y = c.corners[i][1], v[i].Z = 100;
        Surface byConverter(128, 96, 1), byClipper(128, 96, 1);
        byConverter.SetPort(4, 3, 123, 91);
        TestPolygon p(flat.get());
        for (const ScreenVertex &corner : v) p.Vertex(corner.X, corner.Y);
        p.Draw();
        byClipper.SetPort(4, 3, 123, 91);
        ClipAndDraw(v, flat->get(), nullptr);
        auto covered = [](const Surface &s, bool rows) {
            std::vector<bool> any(rows ? 96 : 128, false);
            for (i32 y = 0; y < 96; ++y)
                for (i32 x = 0; x < 128; ++x)
                    if (s.Get(x, y) == 77) any[rows ? y : x] = true;
            return any;
        };
        const float first = c.corners[0][0];
        EXPECT_EQ(covered(byClipper, true), covered(byConverter, true)) << first;
        EXPECT_EQ(covered(byClipper, false), covered(byConverter, false)) << first;
        if (c.exact) {
            EXPECT_EQ(byClipper.Differences(byConverter), 0) << first;
        }
        EXPECT_TRUE(byClipper.GuardsIntact() && byConverter.GuardsIntact());
    }
}

// A 128 x 96 card, port from (4, 3) to (123, 91) (outside it colour 250, the
// port's background colour 0), seen from a viewport whose near plane is at 5,
// both polygons TEX_MAPP with the texture of the other cards:
// left, a floor quad 60 wide below the eye from depth -20 (behind the eye) to
// 400, the texture once across: split at the near plane, it recedes as a
// perspective checkerboard to a point left of the centre, the border column
// (bright green) along its right side, cut by the port's left and bottom
// edges, its squares growing steadily towards the bottom with no seam;
// right, a 14-point ring leaning towards the eye, its lowest points behind
// it, the texture spread over its box: the checkerboard curves with the
// ring, the border along its left side and the disc (blue, as the
// background) in its middle, cut by the port's right and bottom edges.
TEST_P(ClipPicture, ClipCard) {
    Surface card(128, 96, 1);
    card.FillWith([](i32, i32) { return 250u; });
    card.SetPort(4, 3, 123, 91);
    for (i32 y = 3; y <= 91; ++y)
        for (i32 x = 4; x <= 123; ++x) card.Set(x, y, 0);
    Port port{};
    port.CentreX = 64, port.CentreY = 40;
    ViewPort vp{};
    vp.Near = 5;
    vp.Far = 100000;
    vp.ScaleX = vp.ScaleY = 64;
    vp.Port = &port;

    auto draw = [&](std::vector<ScreenVertex> view, std::vector<TCoord> coords, u16 type) {
        std::unique_ptr<TestTexture> t = Card(type);
        const u16 n = (u16)view.size();
        coords.push_back(coords[0]);
        Texture *front = t->get();
        front->TCoords = coords.data();
        front->TCoordCount = (u8)(n + 1);
        front->PointCount = (u8)n;
        view.resize(n + 1);
        const u16 split = ClipPolygonNear(n, view.data(), &vp, &front, nullptr);
        ASSERT_GT(split, 0u);
        EXPECT_NE(front, t->get()); // split: a temporary carries the coordinates
        std::vector<ScreenVertex> screen(split);
        for (u16 i = 0; i < split; ++i) ProjectPoint(&vp, &view[i], &screen[i]);
        ClipAndDraw(screen, front, front->TCoords);
    };
    auto point = [](float x, float y, float z) {
        ScreenVertex p{};
        p.X = x, p.Y = y, p.Z = z;
        return p;
    };
    draw({point(-70, -10, 400), point(-10, -10, 400), point(-10, -10, -20), point(-70, -10, -20)},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, TEX_MAPP);

    std::vector<ScreenVertex> ring(14);
    std::vector<TCoord> coords(14);
    for (u16 k = 0; k < 14; ++k) {
        const double a = 2 * std::numbers::pi * (k + 0.5) / 14;
        const float x = (float)(8 * std::cos(a)), y = (float)(8 * std::sin(a));
        ring[k] = point(10 + x, y, 14 + 1.5f * y);
        coords[k] = TCoord{(x + 8) / 16, (8 - y) / 16};
    }
    draw(ring, coords, TEX_MAPP);

    EXPECT_TRUE(card.GuardsIntact());
    EXPECT_TRUE(MatchesGolden(card.Rgb(), "clip_card_8bit"));
}

INSTANTIATE_TEST_SUITE_P(OneByte, ClipPicture, ::testing::Values(1u));

} // namespace
