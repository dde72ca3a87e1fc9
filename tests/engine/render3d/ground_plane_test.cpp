// The textured ground plane at 1, 2 and 4 bytes: rows that miss the ground or
// lie beside the texture are left, rows across its edge get 0 outside it;
// far hits in 64 bits; wide pixels through the floor's own palette; a port
// anywhere in its window, or larger than it; rays through the viewport drawn
// whichever is current.
#include <cmath>
#include <cstring>
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/render3d/ground_plane.h"
#include "engine/world3d/point_transform.h"
#include "tests/engine/render3d/frame_fixture.h"
#include "tools/datagen/picture_files.h"

namespace {

using namespace frame_test;

constexpr i32 TEXTURE = 64;
constexpr u32 CANARY = 0xC3;

// Never 0, so that a 0 on the screen is a pixel outside the texture.
u8 Texel(i32 x, i32 y) {
    return (u8)(1 + (x * 5 + y * 3 + (x / 8) * 17) % 250);
}
// The floor's own colours, unlike any screen palette's.
u8 FloorRed(u32 i) {
    return (u8)(255 - i);
}
u8 FloorGreen(u32 i) {
    return (u8)(i * 3);
}
u8 FloorBlue(u32 i) {
    return (u8)(i ^ 0x5A);
}

// What a row of the floor is, for the tests' own bookkeeping.
enum RowKind { MISSED, BESIDE, CROSSING, INSIDE };

// The fill as the ground routine describes it, in 64 bits, for a port at its
// window's corner: 8-bit texels, or -1 where nothing is written.
struct Reference {
    std::vector<i32> pixels;
    std::vector<RowKind> rows;
};
Reference ReferenceFloor(const ViewPort *vp, i32 width, i32 height) {
    Reference ref{std::vector<i32>((size_t)width * height, -1),
                  std::vector<RowKind>((size_t)height, MISSED)};
    auto inside = [](i64 u, i64 v) {
        return u >= 0 && v >= 0 && (u >> 21) < TEXTURE && (v >> 21) < TEXTURE;
    };
    for (i32 r = height - 1; r >= 0; --r) {
        const i32 k = height - 1 - r;
        FloatVector a, b;
        if (ScreenToGround(vp, 0, r, &a, 0) != 0 || ScreenToGround(vp, width - 1, r, &b, 0) != 0)
            continue;
        const float origin = (float)(TEXTURE * 16);
        const i64 uL = (i64)(origin - a.Z) * 65536, vL = (i64)(origin - a.X) * 65536;
        const i64 uR = (i64)(origin - b.Z) * 65536, vR = (i64)(origin - b.X) * 65536;
        const i64 du = (uR - uL) / width, dv = (vR - vL) / width;
        const bool both = inside(uL, vL) && inside(uR, vR);
        if (!both && ((uL < 0 && uR < 0) || (vL < 0 && vR < 0) ||
                      ((uL >> 21) >= TEXTURE && (uR >> 21) >= TEXTURE) ||
                      ((vL >> 21) >= TEXTURE && (vR >> 21) >= TEXTURE))) {
            ref.rows[k] = BESIDE;
            continue;
        }
        ref.rows[k] = both ? INSIDE : CROSSING;
        i64 u = uL, v = vL;
        for (i32 x = 0; x < width; ++x, u += du, v += dv)
            ref.pixels[(size_t)k * width + x] =
                inside(u, v) ? Texel((i32)(u >> 21), (i32)(v >> 21)) : 0;
    }
    return ref;
}

class FloorTest : public FrameTest, public ::testing::WithParamInterface<u16> {
  protected:
    u16 Bits() const override { return GetParam(); }
    u32 Bytes() const { return Bits() / 8; }

    void SetUp() override {
        FrameTest::SetUp();
        std::vector<u8> texels, colours;
        for (i32 y = 0; y < TEXTURE; ++y)
            for (i32 x = 0; x < TEXTURE; ++x) texels.push_back(Texel(x, y));
        for (u32 i = 0; i < 256; ++i)
            colours.insert(colours.end(), {FloorRed(i), FloorGreen(i), FloorBlue(i)});
        WriteFile("floor.bif", EncodeBif(MakeBif(8, TEXTURE, TEXTURE, texels, colours)));
        WriteFile("floor.tex", "floor\nTEX_FLOOR\nfloor.bif\n0\n");
        ASSERT_EQ(ReadTextures("floor.tex", 1, 1), 0);
        floor = FindTexture("floor");
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(floor->Palette, NO_PALETTE);
        Fill(window);
    }

    // A viewport over a rectangle of a window, one pixel per unit at
    // projection distance 320, drawn over what the window holds.
    u16 View(u16 win, i16 x, i16 y, i16 w, i16 h, const i32 (&eye)[3], const i32 (&target)[3],
             u16 flags = VPF_FLOOR) {
        u16 v = OpenViewPort(eye[0], eye[1], eye[2], x, y, w, h, w, h, 320, 1, 1000000, target[0],
                             target[1], target[2], 0, win, 0, 0, flags);
        EXPECT_NE(v, NO_HANDLE);
        EXPECT_EQ(SetCurrentViewPort(v), 0);
        EXPECT_EQ(ViewPortOn(), 0);
        EXPECT_EQ(ViewPortNoClear(), 0);
        ViewPortPointer(v)->WantedEye = ViewPortPointer(v)->Eye;
        ViewPortPointer(v)->WantedTarget = ViewPortPointer(v)->Target;
        return v;
    }
    u16 Window(u16 width, u16 height) {
        u16 w = OpenWindow(width, height, Bits(), 0, 0);
        EXPECT_NE(w, NO_HANDLE);
        Fill(w);
        return w;
    }

    u8 *At(u16 win, i32 x, i32 y) {
        ::Window *w = WindowPointer(win);
        return WGetDrawBuffer(w) + (size_t)y * w->Pitch + (size_t)x * Bytes();
    }
    u32 Get(u16 win, i32 x, i32 y) {
        u32 v = 0;
        memcpy(&v, At(win, x, y), Bytes());
        return v;
    }
    void Fill(u16 win) {
        ::Window *w = WindowPointer(win);
        for (i32 y = 0; y < w->Height; ++y)
            for (i32 x = 0; x < w->Width; ++x) {
                const u32 v = CANARY * 0x01010101u;
                memcpy(At(win, x, y), &v, Bytes());
            }
    }
    // The screen pixel of an 8-bit floor value: the index itself, or its colour
    // in the floor's palette; 0 stays 0 and -1 (nothing written) the canary.
    u32 Expected(i32 texel) const {
        if (texel < 0) return (u32)(CANARY * 0x0101010101ull & ((1ull << (8 * Bytes())) - 1));
        if (texel == 0 || Bytes() == 1) return (u32)texel;
        const u32 r = FloorRed(texel), g = FloorGreen(texel), b = FloorBlue(texel);
        if (Bytes() == 2) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        return r << 16 | g << 8 | b;
    }
    // Pixels of the window from (x, y) on that differ from the reference.
    i32 Mismatches(u16 win, i32 x, i32 y, const Reference &ref, i32 width, i32 rows) {
        i32 n = 0;
        for (i32 k = 0; k < rows; ++k)
            for (i32 i = 0; i < width; ++i)
                n += Get(win, x + i, y + k) != Expected(ref.pixels[(size_t)k * width + i]);
        return n;
    }
    i32 Untouched(u16 win, i32 y0, i32 y1, i32 width) {
        i32 n = 0;
        for (i32 y = y0; y <= y1; ++y)
            for (i32 x = 0; x < width; ++x) n += Get(win, x, y) == Expected(-1);
        return n;
    }

    Texture *floor = nullptr;
};

// Cameras over the 2048-unit floor: each sees rows that miss the ground,
// rows beside the texture, rows across its edge and rows inside it. The last
// sees the ground from 1000 units up, where far rows meet it 64000 units away.
TEST_P(FloorTest, RowsFollowTheGroundRoutineAtEveryDepth) {
    struct Camera {
        const char *label;
        i32 eye[3], target[3];
    } cameras[] = {
        {"level, to the side", {600, 100, -800}, {600, 100, 1000}},
        {"turned and looking down", {-900, 150, -1400}, {300, -300, 200}},
        {"high", {0, 1000, -2500}, {0, 0, 1500}},
    };
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.label);
        Fill(window);
        u16 v = View(window, 0, 0, WIDTH, HEIGHT, c.eye, c.target);
        ASSERT_EQ(UpdateViewPort(v), 0);
        const Reference ref = ReferenceFloor(ViewPortPointer(v), WIDTH, HEIGHT);
        EXPECT_EQ(Mismatches(window, 0, 0, ref, WIDTH, HEIGHT), 0);
        i32 kinds[4] = {};
        for (RowKind k : ref.rows) ++kinds[k];
        EXPECT_GT(kinds[MISSED], 0);
        EXPECT_GT(kinds[BESIDE], 0);
        EXPECT_GT(kinds[CROSSING], 0);
        EXPECT_GT(kinds[INSIDE], 0);
        ASSERT_EQ(CloseViewPort(v), 0);
    }
}

// A split screen: the lower view's floor is that of the same view alone in a
// window of its size, and the upper half is not written.
TEST_P(FloorTest, ALowerViewIsFlooredInItsOwnRows) {
    const i32 eye[3] = {600, 100, -800}, target[3] = {600, 100, 1000};
    const u16 half = HEIGHT / 2;
    u16 alone = Window(WIDTH, half);
    u16 lower = View(window, 0, half, WIDTH, half, eye, target);
    u16 single = View(alone, 0, 0, WIDTH, half, eye, target);
    ASSERT_EQ(UpdateViewPort(lower), 0);
    ASSERT_EQ(UpdateViewPort(single), 0);
    const Reference ref = ReferenceFloor(ViewPortPointer(single), WIDTH, half);
    ASSERT_EQ(Mismatches(alone, 0, 0, ref, WIDTH, half), 0);
    EXPECT_EQ(Mismatches(window, 0, half, ref, WIDTH, half), 0);
    EXPECT_EQ(Untouched(window, 0, half - 1, WIDTH), WIDTH * half);
}

// A port larger than its window is written only where the window is, as the
// same port's floor would be.
TEST_P(FloorTest, APortLargerThanItsWindowIsCut) {
    const i32 eye[3] = {600, 100, -800}, target[3] = {600, 100, 1000};
    u16 v = View(window, 0, 0, 400, 300, eye, target);
    ASSERT_EQ(UpdateViewPort(v), 0);
    const Reference ref = ReferenceFloor(ViewPortPointer(v), 400, 300);
    i32 n = 0;
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) n += Get(window, x, y) != Expected(ref.pixels[y * 400 + x]);
    EXPECT_EQ(n, 0);
}

// The rays go through the viewport being drawn, whichever is current, and
// with none current.
TEST_P(FloorTest, RaysGoThroughTheViewportDrawn) {
    const i32 eye[3] = {600, 100, -800}, target[3] = {600, 100, 1000};
    const i32 otherEye[3] = {-500, 300, 500}, otherTarget[3] = {0, 0, 0};
    u16 other = Window(WIDTH, HEIGHT);
    u16 v = View(window, 0, 0, WIDTH, HEIGHT, eye, target);
    u16 o = View(other, 0, 0, WIDTH, HEIGHT, otherEye, otherTarget, 0);
    ASSERT_EQ(UpdateViewPort(o), 0);
    ASSERT_EQ(CurrentViewPort, ViewPortPointer(o));
    ASSERT_EQ(UpdateViewPort(v), 0);
    const Reference ref = ReferenceFloor(ViewPortPointer(v), WIDTH, HEIGHT);
    EXPECT_EQ(Mismatches(window, 0, 0, ref, WIDTH, HEIGHT), 0);

    ASSERT_EQ(CloseViewPort(o), 0);
    ASSERT_EQ(CurrentViewPort, nullptr);
    Fill(window);
    ASSERT_EQ(UpdateViewPort(v), 0);
    EXPECT_EQ(Mismatches(window, 0, 0, ref, WIDTH, HEIGHT), 0);
}

// Nothing is drawn without the flag, without a texture named "floor", for a
// floor of 16-bit texels, or at a pixel size without a member.
TEST_P(FloorTest, WithoutAFloorToDrawNothingIsWritten) {
    const i32 eye[3] = {600, 100, -800}, target[3] = {600, 100, 1000};
    u16 plain = View(window, 0, 0, WIDTH, HEIGHT, eye, target, 0);
    ASSERT_EQ(UpdateViewPort(plain), 0);
    EXPECT_EQ(Untouched(window, 0, HEIGHT - 1, WIDTH), WIDTH * HEIGHT);
    ASSERT_EQ(CloseViewPort(plain), 0);

    u16 v = View(window, 0, 0, WIDTH, HEIGHT, eye, target);
    floor->Bits = 16;
    ASSERT_EQ(UpdateViewPort(v), 0);
    EXPECT_EQ(Untouched(window, 0, HEIGHT - 1, WIDTH), WIDTH * HEIGHT);
    floor->Bits = 8;

    strcpy(floor->Name, "Floor2");
    memset(TextureNameCache, 0, sizeof TextureNameCache);
    ASSERT_EQ(UpdateViewPort(v), 0);
    EXPECT_EQ(Untouched(window, 0, HEIGHT - 1, WIDTH), WIDTH * HEIGHT);

    ASSERT_EQ(SelectPort(ViewPortPointer(v)->PortHandle), 0);
    SetRasterViewPort(ViewPortPointer(v));
    const u32 bytes = ::PixelBytes;
    ::PixelBytes = 3;
    DrawGroundPlane(WIDTH, HEIGHT, GetDrawBuffer(), floor->Pixels, 6, 64);
    ::PixelBytes = bytes;
    EXPECT_EQ(Untouched(window, 0, HEIGHT - 1, WIDTH), WIDTH * HEIGHT);
}

INSTANTIATE_TEST_SUITE_P(Depths, FloorTest, ::testing::Values(8, 16, 32),
                         [](const auto &info) { return std::to_string(info.param) + "Bits"; });

} // namespace
