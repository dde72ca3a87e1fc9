// Ten thousand random lists through the batch routine, the decoder and the
// device: vertex counts 2 to 20, materials 0 to 40 (past the type table too),
// fog, outlines, coordinates to +-65535 and not-a-number among them. Every
// stream decodes, nothing is written outside the buffer (the sanitizers
// watch), and the memory outside the port is as it was.
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "engine/core/config.h"
#include "engine/display2d/bitmap.h"
#include "tests/engine/render3d/device_fixture.h"

namespace {

using namespace device_test;

using StormTest = DeviceTest;

// Each list is drawn with freshly drawn global settings inside one open scene. The bytes outside
// the port are then compared with a copy taken before the scene began.
TEST_F(StormTest, RandomListsStayInsideTheBufferAndThePort) {
    REQUIRE_DEVICE();
    // The seed is fixed, so a failing list number can be reached again by rerunning.
    std::mt19937 random(20261212);
    auto below = [&](u32 n) { return (u32)(random() % n); };
    // One value in 40 is not-a-number and one in 40 a whole number from -65535 to 65535. The rest
    // run from -40 to 359.99, so many polygons straddle the port's edges.
    auto coordinate = [&]() -> float {
        const u32 kind = below(40);
        if (kind == 0) return std::nanf("");
        if (kind == 1) return (float)((i32)below(131071) - 65535);
        return (float)below(400) - 40.0f + (float)below(100) / 100.0f;
    };
    std::vector<Texture *> textures;
    // Four mapped textures, 8, 16, 32 and 64 texels wide, then four flat ones without a bitmap.
    for (u16 k = 0; k < 8; ++k) {
        Texture *t = Tex(k < 4 ? TEX_MAP1 : TEX_FLAT, 7, ("storm" + std::to_string(k)).c_str());
        if (k < 4) {
            const u16 n = NewBitmap((u16)(8 << k), 8, 8, 0);
            t->Bitmap = (i16)n;
            t->Flags = (u16)(k * 0x110 | (k & 1 ? 0x8000 : 0));
        }
        t->Filter[0] = (u8)(k * 40);
        textures.push_back(t);
    }
    Window *w = W();
    u8 *memory = WGetDrawBuffer(w);
    // Neighbouring bytes differ, and the pattern repeats only every 256 bytes, so a stray run of
    // one value shows.
    for (u32 i = 0; i < (u32)w->Pitch * w->Height; ++i) memory[i] = (u8)(i * 13);
    const std::vector<u8> before(memory, memory + (size_t)w->Pitch * w->Height);
    const i32 x0 = 40, y0 = 30, x1 = 259, y1 = 189;
    ASSERT_EQ(WBeginDeviceScene(w, x0, y0, x1, y1), 0);
    u32 taken = 0, skipped = 0;
    for (u32 list = 0; list < 10000; ++list) {
        Fogging = (i32)below(2);
        // Start and end are drawn independently, so the fog range may be empty or reversed.
        FogStart = (float)below(2000), FogEnd = (float)below(4000), FogValue = (i32)below(400) - 50;
        ColourKeying = (i32)below(2), Blurring = (i32)below(2), Gouraud = (i32)below(2);
        PolygonSet set;
        const u32 polygons = 1 + below(6);
        for (u32 p = 0; p < polygons; ++p) {
            std::vector<ScreenVertex> v(2 + below(19));
            for (ScreenVertex &s : v) {
                // One depth in 30 comes from the coordinate rule instead, so it may be zero,
                // negative or not-a-number.
                s = Vertex(coordinate(), coordinate(), below(30) ? 1.0f + (float)below(90000) : coordinate());
                s.Intensity = (u8)below(256), s.Shine = (u8)below(256);
            }
            set.Add(v, textures[below((u32)textures.size())], (u16)below(41));
        }
        // The result counts the entries taken, which may be fewer than given, so only that many
        // are examined for Skip below.
        const i32 got = WDrawHardPolygons(window, set.entries.data(), (u32)set.entries.size(),
                                          (u16)below(2));
        ASSERT_GT(got, 0) << list;
        taken += (u32)got;
        for (i32 k = 0; k < got; ++k) skipped += set.entries[(size_t)k].Skip & 1;
        const Decoded d = Decode(w);
        ASSERT_EQ(d.result, 0) << list;
    }
    ASSERT_EQ(WEndDeviceScene(w), 0);
    // Some polygons must be skipped and some not, or the storm would have tested only one path.
    EXPECT_GT(skipped, 0u);
    EXPECT_GT(taken, skipped);
    u32 outside = 0;
    for (i32 y = 0; y < w->Height; ++y)
        for (u32 b = 0; b < w->Pitch; ++b) {
            const i32 x = (i32)(b / w->PixelBytes);
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1 && x < w->Width) continue;
            outside += memory[(size_t)y * w->Pitch + b] != before[(size_t)y * w->Pitch + b];
        }
    EXPECT_EQ(outside, 0u);
}

} // namespace
