// The scene bracket on the device: an empty scene touches nothing (not even
// the context), split-screen ports are drawn each on its own rectangle, and a
// context that cannot be made is reported once, the windows going on without
// their device.
#include <cstring>
#include <unistd.h>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "engine/render3d/render_support.h"
#include "tests/engine/render3d/device_fixture.h"

namespace {

using namespace device_test;

class BracketTest : public DeviceTest {
  protected:
    u16 View(i16 x, i16 y, i16 w, i16 h) {
        const u16 v = OpenViewPort(0, 0, 0, x, y, w, h, w, h, 320, 1, 1000000, 0, 0, 1000, 0,
                                   window, 0, 0, 0);
        EXPECT_NE(v, NO_HANDLE);
        EXPECT_EQ(SetCurrentViewPort(v), 0);
        EXPECT_EQ(ViewPortOn(), 0);
        return v;
    }
    // A flat quad in window coordinates through the viewport's emitter.
    void Emit(u16 view, float x, float y, float size, Texture *t) {
        const ScreenVertex v[4] = {Vertex(x, y, 100), Vertex(x + size, y, 100),
                                   Vertex(x + size, y + size, 100), Vertex(x, y + size, 100)};
        memcpy((void *)CoordListNext, v, sizeof v);
        PolygonVertexCount = 4, PolygonTexture = t, PolygonShade = 255, PolygonTag = 0;
        ViewPortPointer(view)->AddPolygon(0, 0);
        CoordListNext += 4;
    }
    std::vector<u8> Memory() {
        const u8 *m = WGetDrawBuffer(W());
        return std::vector<u8>(m, m + (size_t)W()->Pitch * W()->Height);
    }
    void Fill(u8 value) { memset(WGetDrawBuffer(W()), value, (size_t)W()->Pitch * W()->Height); }
};

using BracketDeathTest = BracketTest;

// Run in a fresh process, where no context has been made yet: a scene with no
// batch makes none and leaves every pixel as it was.
TEST_F(BracketDeathTest, AnEmptySceneMakesNoContext) {
    const u16 v = View(0, 0, 320, 240);
    Fill(0x33);
    EXPECT_EXIT(
        {
            const std::vector<u8> before = Memory();
            const bool fresh = DeviceContextsMade() == 0;
            BeginViewPortPolygons(v);
            DrawViewPortPolygons(v);
            const bool untouched = Memory() == before;
            _exit(fresh && untouched && DeviceContextsMade() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Two ports side by side: each update draws its own polygons into its own
// rectangle and leaves the other's alone.
TEST_F(BracketTest, SplitScreenPortsAreIndependent) {
    REQUIRE_DEVICE();
    Texture *red = Tex(TEX_FLAT, 7, "red");
    red->Red = 250, red->Green = 0, red->Blue = 0;
    Texture *green = Tex(TEX_FLAT, 7, "green");
    green->Red = 0, green->Green = 250, green->Blue = 0;
    const u16 left = View(0, 0, 160, 240), right = View(160, 0, 160, 240);
    Fill(0);
    auto pixel = [&](i32 x, i32 y) {
        const u8 *p = WGetDrawBuffer(W()) + (size_t)y * W()->Pitch + (size_t)x * 2;
        return (u16)(p[0] | p[1] << 8);
    };
    // Each quad reaches over the middle; the port's own rectangle cuts it.
    ASSERT_EQ(BeginViewPortPolygons(left), 0);
    Emit(left, 100, 50, 100, red);
    ASSERT_EQ(DrawViewPortPolygons(left), 0);
    const std::vector<u8> afterLeft = Memory();
    ASSERT_EQ(BeginViewPortPolygons(right), 0);
    Emit(right, 120, 100, 100, green);
    ASSERT_EQ(DrawViewPortPolygons(right), 0);
    EXPECT_EQ(pixel(150, 60), 0xF800);
    EXPECT_EQ(pixel(165, 60), 0);      // the left port's quad stops at its edge
    EXPECT_EQ(pixel(170, 120), 0x07C0); // green: 250 >> 2 in the 6-bit field
    EXPECT_EQ(pixel(150, 140), 0xF800);  // the right port's quad left the left port alone
    for (u32 y = 0; y < 240; ++y)
        EXPECT_EQ(memcmp(&afterLeft[y * W()->Pitch], &Memory()[y * W()->Pitch], 160 * 2), 0) << y;
}

// A context that cannot be made: reported once; the windows lose their
// device and the engine's rasteriser draws them from the next frame on.
TEST_F(BracketTest, AFailedContextLeavesTheWindowsToTheRasteriser) {
    SystemFlags |= SF_CONSOLE;
    HeadlessFailDevice(DEVICE_FAIL_CONTEXT);
    Texture *red = Tex(TEX_FLAT, 7, "red");
    red->Red = 250, red->Green = 0, red->Blue = 0;
    const u16 v = View(0, 0, 320, 240);
    HeadlessClearConsole();
    PolygonSet set;
    set.Add(Fan(4, 100), red, TEX_FLAT);
    EXPECT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 1);
    EXPECT_EQ(Console(), "Failed to create Direct3d Device.\n");
    EXPECT_FALSE(WindowHasDevice(W()));
    EXPECT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 0);
    EXPECT_EQ(Console(), "Failed to create Direct3d Device.\n");
    Fill(0);
    ASSERT_EQ(BeginViewPortPolygons(v), 0);
    Emit(v, 10, 10, 20, red);
    ASSERT_EQ(DrawViewPortPolygons(v), 0);
    const u8 *p = WGetDrawBuffer(W()) + (size_t)20 * W()->Pitch + 20 * 2;
    EXPECT_EQ((u16)(p[0] | p[1] << 8), 0xF800);
    HeadlessFailDevice(0);
}

// A 5-5-5 window: the picture goes up and comes back in its own format, the
// pixels drawn in 5-5-5 and the others bit for bit as they were.
class Window555Test : public BracketTest {
  protected:
    void BeforeWindow() override { SystemFlags |= SF_SHOW_555; }
};

TEST_F(Window555Test, ThePictureKeepsTheWindowsFormat) {
    REQUIRE_DEVICE();
    Texture *red = Tex(TEX_FLAT, 7, "red");
    red->Red = 248, red->Green = 0, red->Blue = 0;
    u8 *m = WGetDrawBuffer(W());
    for (u32 i = 0; i < (u32)W()->Pitch * W()->Height; ++i) m[i] = (u8)(i * 29 + 3);
    for (u32 y = 0; y < W()->Height; ++y) // every pixel a 5-5-5 value: the top bit clear
        for (u32 x = 0; x < W()->Width; ++x) m[y * W()->Pitch + 2 * x + 1] &= 0x7F;
    const std::vector<u8> before = Memory();
    PolygonSet set;
    set.Add({Vertex(10, 10, 100), Vertex(30, 10, 100), Vertex(30, 30, 100), Vertex(10, 30, 100)}, red,
            TEX_FLAT);
    ASSERT_EQ(WDrawHardPolygons(window, set.entries.data(), 1, 0), 1);
    const std::vector<u8> after = Memory();
    u32 changed = 0;
    for (u32 y = 0; y < W()->Height; ++y)
        for (u32 x = 0; x < W()->Width; ++x) {
            const size_t at = (size_t)y * W()->Pitch + 2 * x;
            const u16 v = (u16)(after[at] | after[at + 1] << 8);
            // Rows 10 to 29 and columns 10 to 30, as the rasteriser draws
            // the quad: its rows end short of the last, its spans take it in.
            if (x >= 10 && x <= 30 && y >= 10 && y < 30) {
                EXPECT_EQ(v, 0x7C00) << x << "," << y;
            } else if (memcmp(&after[at], &before[at], 2) != 0) {
                ++changed;
            }
        }
    EXPECT_EQ(changed, 0u);
}

} // namespace
