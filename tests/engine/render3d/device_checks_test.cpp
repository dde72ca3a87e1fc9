// The device's developer checks: the fixed triangles and a node's fan go
// through the command buffer and land in the window; the 4-4-4-4 texture
// check reports its result; the test fill covers exactly its rectangle, cut
// to the window.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>
#include "engine/core/system.h"
#include "engine/render3d/hard_polygon.h"
#include "tests/engine/render3d/device_fixture.h"

namespace {

using namespace device_test;

// Reads the two bytes low byte first and steps rows by Pitch, which may exceed the visible width.
// There is no bounds check: x and y must lie inside the window.
u16 PixelAt(Window *w, i32 x, i32 y) {
    const u8 *p = WGetDrawBuffer(w) + (size_t)y * w->Pitch + (size_t)x * 2;
    return (u16)(p[0] | p[1] << 8);
}

void Clear(Window *w, u8 value) {
    memset(WGetDrawBuffer(w), value, (size_t)w->Pitch * w->Height);
}

// The 5-6-5 pixel's components on one scale.
struct Rgb {
    u32 r, g, b;
};
// The 5-bit fields are multiplied by 8 and the 6-bit green by 4, so full white 0xFFFF gives 248,
// 252, 248 and the three can be compared with each other.
Rgb Components(u16 p) {
    return {(u32)(p >> 11) * 8, (u32)(p >> 5 & 63) * 4, (u32)(p & 31) * 8};
}

class DeviceChecksTest : public DeviceTest {};

TEST_F(DeviceChecksTest, TheFixedTrianglesLandInTheWindow) {
    Clear(W(), 0);
    ASSERT_EQ(WDrawTestTriangle(W()), 0);
    // Decodes the commands that the draw left in the window's buffer, so it has to come before
    // another draw replaces them.
    const Decoded d = Decode(W());
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.vertices.size(), 3u);
    EXPECT_EQ(d.vertices[1].sx, 120.0f);
    EXPECT_EQ(d.vertices[2].sy, 120.0f);
    EXPECT_EQ(d.Triangles(), std::vector<ExecuteTriangle>(
                                 {ExecuteTriangle{0, 1, 2, TRIANGLE_START | TRIANGLE_EDGES}}));
    u32 white = 0, other = 0;
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) {
            const u16 p = PixelAt(W(), x, y);
            // Counting both kinds over the whole window shows that the triangle has the right area
            // and that no pixel has a blended or shaded colour.
            white += p == 0xFFFF;
            other += p != 0xFFFF && p != 0;
        }
    // Half of a 100 x 100 square, give or take its edges.
    EXPECT_NEAR((double)white, 5000.0, 200.0);
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(PixelAt(W(), 30, 30), 0xFFFF);
    for (auto [x, y] : {std::pair{10, 10}, {110, 110}, {200, 50}, {50, 200}})
        EXPECT_EQ(PixelAt(W(), x, y), 0) << x << "," << y;

    // The second keeps the triangle and shades it from a red, a green and a
    // blue corner.
    Clear(W(), 0);
    ASSERT_EQ(WDrawTestTriangle2(W(), 0), 0);
    // The samples sit a few pixels inside each corner, where that corner's colour outweighs the
    // other two together. Exact values are not compared, since the shading already mixes in some
    // of the others.
    const Rgb nearRed = Components(PixelAt(W(), 23, 23));
    const Rgb nearGreen = Components(PixelAt(W(), 114, 22));
    const Rgb nearBlue = Components(PixelAt(W(), 22, 114));
    EXPECT_GT(nearRed.r, nearRed.g + nearRed.b);
    EXPECT_GT(nearGreen.g, nearGreen.r + nearGreen.b);
    EXPECT_GT(nearBlue.b, nearBlue.r + nearBlue.g);
    EXPECT_EQ(PixelAt(W(), 110, 110), 0);
}

// A regular polygon of ten points: a fan from its first point, at depth 100,
// its corners white, red, green, blue, yellow, magenta, cyan, grey, white, red.
TEST_F(DeviceChecksTest, ANodeIsDrawnAsAFanInTheEightColours) {
    std::vector<ScreenVertex> points;
    for (u32 i = 0; i < 10; ++i) {
        const double a = 2.0 * M_PI * i / 10;
        // The depth of 7 given here must not reach the device: the checks below expect the fixed
        // depth 100, which makes rhw 1/100 = 0.01.
        points.push_back(Vertex((float)(160 + 60 * std::cos(a)), (float)(120 + 60 * std::sin(a)), 7));
    }
    PolygonNode node{};
    node.VertexCount = 10;
    node.Vertices = points.data();
    Clear(W(), 0);
    ASSERT_EQ(WDrawTestPolygon(W(), &node), 0);
    const Decoded d = Decode(W());
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.vertices.size(), 10u);
    const u32 colours[10] = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                             0xFF00FF, 0x00FFFF, 0x808080, 0xFFFFFF, 0xFF0000};
    // The eight colours start over after grey, so points 8 and 9 are white and red again. The mask
    // leaves the top byte of the colour out of the comparison.
    for (u32 i = 0; i < 10; ++i) {
        EXPECT_EQ(d.vertices[i].colour & 0xFFFFFF, colours[i]) << i;
        EXPECT_EQ(d.vertices[i].sx, points[i].X) << i;
        EXPECT_FLOAT_EQ(d.vertices[i].sz, 100.0f * 0.000005f);
        EXPECT_FLOAT_EQ(d.vertices[i].rhw, 0.01f);
    }
    const std::vector<ExecuteTriangle> t = d.Triangles();
    ASSERT_EQ(t.size(), 8u);
    // Ten points make 10 - 2 = 8 triangles, all sharing point 0: the first is 0, 1, 2 and the last
    // 0, 8, 9. Only the first carries the start flag.
    for (u16 i = 0; i < 8; ++i)
        EXPECT_TRUE(t[i] == (ExecuteTriangle{0, (u16)(i + 1), (u16)(i + 2),
                                             i ? TRIANGLE_EVEN : TRIANGLE_START}))
            << i;
    // The centre is covered, while the other two points are 100 and 140 pixels away from it, well
    // past the radius of 60.
    EXPECT_NE(PixelAt(W(), 160, 120), 0);
    EXPECT_EQ(PixelAt(W(), 160, 20), 0);
    EXPECT_EQ(PixelAt(W(), 300, 120), 0);
}

TEST_F(DeviceChecksTest, NodesThatCannotBeDrawnAreRefused) {
    std::vector<ScreenVertex> two = {Vertex(10, 10, 5), Vertex(50, 10, 5)};
    std::vector<ScreenVertex> bad = {Vertex(10, 10, 5), Vertex(NAN, 10, 5), Vertex(10, 50, 5)};
    std::vector<ScreenVertex> many(257, Vertex(10, 10, 5));
    // A valid triangle, used with a null window, so that the missing window is the only reason
    // left to refuse it.
    std::vector<ScreenVertex> good = {Vertex(10, 10, 5), Vertex(50, 10, 5), Vertex(10, 50, 5)};
    struct Case {
        const char *what;
        std::vector<ScreenVertex> *points;
        bool device;
    } cases[] = {{"no node", nullptr, true},     {"a line", &two, true},
                 {"not a number", &bad, true},   {"too many points", &many, true},
                 {"no device", &good, false}};
    for (const Case &c : cases) {
        PolygonNode node{};
        if (c.points) {
            node.VertexCount = (u16)c.points->size();
            node.Vertices = c.points->data();
        }
        Clear(W(), 0);
        EXPECT_EQ(WDrawTestPolygon(c.device ? W() : nullptr, c.points ? &node : nullptr), -1)
            << c.what;
        // This pixel lies inside the triangle of the good points, and has to stay black after each
        // refusal.
        EXPECT_EQ(PixelAt(W(), 15, 15), 0) << c.what;
    }
}

TEST_F(DeviceChecksTest, TheTextureCheckReportsItsResult) {
    EXPECT_EQ(WTestTextureSurface(), 0);
    EXPECT_EQ(Console(), "\nCreateSurface returned : 0\n\n");
    // Without a context there is no texture to make.
    SystemFlags |= SF_CONSOLE;
    HeadlessFailDevice(DEVICE_FAIL_CONTEXT);
    HeadlessClearConsole();
    EXPECT_EQ(WTestTextureSurface(), -1);
    // Ends the forced failure, so that contexts can be made again after this test.
    HeadlessFailDevice(0);
    EXPECT_EQ(Console(), "Failed to create Direct3d Device.\n\nCreateSurface returned : -1\n\n");
}

// The fill needs no device: a 16-bit window of either kind.
class FillTest : public FrameTest {
  protected:
    // The expected rows below are built with two bytes to a pixel, so the window has to be 16-bit.
    u16 Bits() const override { return 16; }
};

TEST_F(FillTest, TheTestFillCoversItsRectangleCutToTheWindow) {
    Window *w = WindowPointer(window);
    SetCurrentWindow(window);
    // A start at -5 with width 10 ends at 5, so columns 0 to 4 are filled. Zero and negative sizes
    // fill nothing yet still return 0. In the last case x + width would wrap to -12 in 32 bits,
    // and nothing may be filled.
    struct Case {
        i32 x, y, width, height;
        i32 x0, y0, x1, y1; // what is filled, right and bottom out
    } cases[] = {
        {10, 20, 30, 5, 10, 20, 40, 25},
        {-5, -6, 10, 10, 0, 0, 5, 4},
        {310, 230, 50, 50, 310, 230, 320, 240},
        {5, 5, 0, 10, 0, 0, 0, 0},
        {5, 5, -3, 10, 0, 0, 0, 0},
        {INT_MAX - 10, 0, INT_MAX, 4, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Clear(w, 0x11);
        EXPECT_EQ(WFillTestRect(0, c.x, c.y, c.width, c.height), 0) << c.x;
        std::vector<u8> row(WIDTH * 2);
        u32 wrong = 0;
        for (i32 y = 0; y < HEIGHT; ++y) {
            for (i32 x = 0; x < WIDTH; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                row[2 * x] = row[2 * x + 1] = in ? 0xFF : 0x11;
            }
            // Compares whole visible rows, so a pixel filled outside the rectangle counts as much
            // as one missed inside it. Padding past WIDTH is not looked at.
            wrong += memcmp(WGetDrawBuffer(w) + (size_t)y * w->Pitch, row.data(), row.size()) != 0;
        }
        EXPECT_EQ(wrong, 0u) << c.x << "," << c.y;
    }
    // The fill draws into the current window and fails without one. The pointer is put back
    // afterwards, so the rest of the run finds it unchanged.
    Window *current = CurrentWindow;
    CurrentWindow = nullptr;
    EXPECT_EQ(WFillTestRect(0, 0, 0, 10, 10), -1);
    CurrentWindow = current;
}

} // namespace
