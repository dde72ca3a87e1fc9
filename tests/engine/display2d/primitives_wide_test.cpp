// The 16- and 32-bit drawing primitives: every blit mode at both depths from
// 8-bit sources through a known bitmap palette, 16-bit sources, clipping and the
// direct 5-6-5 plot, drawn into a 6 x 4 target with guard pixels around it.
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/primitives.h"
#include "engine/display2d/primitives_wide.h"
#include "tests/support/fixture.h"

namespace {

// Draws into a small pixel buffer through DrawPrimitives or PlotRgb16 and compares the result with
// text pictures or single computed values. Depth16 and Depth32 make each depth a type, so one
// templated check can run for both and work out its own expected pixels. SetUp opens the system
// and prepares the palette and remap table for each test. Target must come before a drawing check,
// because it rebuilds the buffer, sets the drawing globals and selects the primitives for the
// depth; a pixel planted by hand has to be written after it.
constexpr i32 W = 6, H = 4, GUARD = 16;
// Cut to 0xA5A5 in a 16-bit target. It differs from both backgrounds, so even a stray
// background-coloured write shows up.
constexpr u32 GUARD_PIXEL = 0xA5A5A5A5;
constexpr u32 BG16 = 0x8C51, BG32 = 0x886644;

using Rows = std::vector<std::string>;

// Palette colour i: components that survive 5-6-5 unchanged.
u32 Rgb(u32 i) {
    // Index 5 gives red 40, green 100, blue 120, or 0x286478. Steps of 8, 4 and 8 keep the bits
    // that 5-6-5 drops at zero.
    return (8 * (i % 32)) << 16 | (4 * (i * 5 % 64)) << 8 | (8 * (i * 3 % 32));
}

// What each target depth makes of colours, written independently of the engine.
struct Depth16 {
    using P = u16;
    static constexpr u32 BYTES = 2;
    static P Bg() { return BG16; }
    static P Colour(u32 i) {
        u32 c = Rgb(i), r = c >> 19 & 31, g = c >> 10 & 63, b = c >> 3 & 31;
        // A palette colour is expected scaled by 255/256 here, so a non-zero component loses one
        // and zero stays zero. Index 5 has components 5, 25, 15 and becomes 4, 24, 14, or 0x230E.
        return (P)((r * 255 >> 8) << 11 | (g * 255 >> 8) << 5 | (b * 255 >> 8));
    }
    // The mask clears bits 15, 10 and 4, where the shift leaves a neighbour's low bit. Background
    // 17, 34, 17 becomes 8, 17, 8, or 0x4228.
    static P Half(P v) { return (P)((v >> 1) & 0x7BEF); }
    // s counts in 256ths and the result rounds down: background 17, 34, 17 at s = 16 becomes 1, 2,
    // 1.
    static P Light(P v, u32 s) {
        return (P)(((v >> 11) * s >> 8) << 11 | (((v >> 5) & 63) * s >> 8) << 5 |
                   ((v & 31) * s >> 8));
    }
    static P From565(u16 v) { return v; }
};
// Has the same member names as Depth16, so either can be passed as D. Palette colours are expected
// at full value here, without the loss of one per component seen at 16 bits.
struct Depth32 {
    using P = u32;
    static constexpr u32 BYTES = 4;
    static P Bg() { return BG32; }
    static P Colour(u32 i) { return Rgb(i); }
    static P Half(P v) { return (v >> 1) & 0x7F7F7F; }
    static P Light(P v, u32 s) {
        return ((v >> 16 & 255) * s >> 8) << 16 | ((v >> 8 & 255) * s >> 8) << 8 |
               ((v & 255) * s >> 8);
    }
    // Moves each field to the top of its byte and leaves the low bits zero, so 0xFFFF becomes
    // 0xF8FCF8 and not full white.
    static P From565(u16 v) {
        return (u32)(v >> 11) << 19 | (u32)(v >> 5 & 63) << 10 | (u32)(v & 31) << 3;
    }
};

class WidePrimitivesTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        std::vector<u8> rgb(768);
        for (u32 i = 0; i < 256; ++i) {
            rgb[3 * i] = (u8)(Rgb(i) >> 16), rgb[3 * i + 1] = (u8)(Rgb(i) >> 8);
            rgb[3 * i + 2] = (u8)Rgb(i);
        }
        palette = AddBitmapPalette(rgb.data(), 256);
        ASSERT_NE(palette, NO_PALETTE);
        SetCurrentBitmapPalette(palette);
        // The cast wraps 255 to 0. Entry 0 gives 1, which lets a remapped zero be told from an
        // untouched or unmapped one.
        for (u32 v = 0; v < 256; ++v) remap[v] = (u8)(v + 1);
    }
    // Clears the globals that point into this fixture, at remap and mem, before the fixture is
    // destroyed.
    void TearDown() override {
        CurrentRemapTable = nullptr;
        DrawBuffer = nullptr;
        QenTest::TearDown();
    }

    // Rebuilds the buffer as 16 guard pixels, 24 background pixels and 16 more guards, then
    // describes it to the primitives. The four bounds are target pixels and inclusive, so the
    // defaults give a port of 6 x 4. Earlier drawing is lost, and DrawBuffer stays valid only
    // until mem is next resized.
    template <class D>
    void Target(i32 left = 0, i32 top = 0, i32 right = W - 1, i32 bottom = H - 1) {
        mem.assign((size_t)(2 * GUARD + W * H) * D::BYTES, 0);
        for (i32 k = 0; k < 2 * GUARD + W * H; ++k)
            Put<D>(k, k < GUARD || k >= GUARD + W * H ? (typename D::P)GUARD_PIXEL : D::Bg());
        PortLeft = left, PortTop = top, ClipRight = right, ClipBottom = bottom;
        PortWidth = right - left + 1, PortHeight = bottom - top + 1;
        PortOffsetX = PortOffsetY = 0;
        // One line is 12 bytes, 6 words or 3 dwords at 16 bits, and twice that at 32.
        LineBytes = W * D::BYTES, LineWords = LineBytes / 2, LineDwords = LineBytes / 4;
        PixelBytes = D::BYTES;
        DrawBuffer = mem.data() + GUARD * D::BYTES;
        SelectDrawPrimitives(D::BYTES);
    }
    // k counts pixels from the start of mem, front guard included. Copying bytes avoids reading
    // the u8 storage through a wider pointer type.
    template <class D> typename D::P Get(i32 k) const {
        typename D::P v;
        memcpy(&v, mem.data() + (size_t)k * D::BYTES, D::BYTES);
        return v;
    }
    template <class D> void Put(i32 k, typename D::P v) {
        memcpy(mem.data() + (size_t)k * D::BYTES, &v, D::BYTES);
    }
    template <class D> typename D::P At(i32 x, i32 y) const { return Get<D>(GUARD + y * W + x); }

    // '.' the background, a digit the colour of that index, 'h' the background
    // halved, 'A'..'J' colour 0..9 averaged with the background.
    template <class D> typename D::P Expected(char c) const {
        if (c == '.') return D::Bg();
        if (c == 'h') return D::Half(D::Bg());
        // Both sides are halved before the addition, so no component can carry into the next. At
        // 16 bits 'B' is 0, 2, 1 plus 8, 17, 8, giving 8, 19, 9.
        if (c >= 'A' && c <= 'J') return D::Half(D::Colour((u32)(c - 'A'))) + D::Half(D::Bg());
        return D::Colour((u32)(c - '0'));
    }
    // Checks the guards first; a damaged one ends this call, since ASSERT returns from the helper.
    // Picture pixels use EXPECT, so one run reports each wrong position.
    template <class D> void ExpectPicture(const Rows &want, const char *what) {
        for (i32 k = 0; k < GUARD; ++k) {
            ASSERT_EQ((u32)Get<D>(k), (u32)(typename D::P)GUARD_PIXEL) << what;
            ASSERT_EQ((u32)Get<D>(GUARD + W * H + k), (u32)(typename D::P)GUARD_PIXEL) << what;
        }
        for (i32 y = 0; y < H; ++y)
            for (i32 x = 0; x < W; ++x)
                EXPECT_EQ((u32)At<D>(x, y), (u32)Expected<D>(want[y][x]))
                    << what << " at " << x << "," << y << " depth " << D::BYTES;
    }

    template <class D> void RunModeTable();

    std::vector<u8> mem;
    u16 palette = NO_PALETTE;
    u8 remap[256];
};

std::vector<u8> Bytes(std::initializer_list<int> v) {
    std::vector<u8> out;
    for (int b : v) out.push_back((u8)b);
    return out;
}

// Draws one 3 x 2 picture per case and compares the whole target. The pictures are shared by both
// depths except where plain runs treat skipped pixels differently.
template <class D> void WidePrimitivesTest::RunModeTable() {
    const std::vector<u8> src = Bytes({1, 2, 0, 3, 0, 4});
    // A positive count is followed by that many pixels, a negative one skips, and 0 ends the row.
    // Row one is 1, 2, skip 1; row two is skip 2, then 4.
    const std::vector<u8> runs = Bytes({2, 1, 2, -1, 0, -2, 1, 4, 0});
    // In the unkeyed run mode, a skip at 16 bits repeats the last pixel drawn, even across rows:
    // 122 then 224. At 32 bits it draws index 0: 120 then 004.
    const bool repeatLast = D::BYTES == 2;
    struct Case {
        const char *what;
        u16 mode;
        i32 x, y;
        const std::vector<u8> *source;
        bool remapped;
        Rows want;
    };
    // A plain copy is trimmed at the clip edge, but a run-coded picture that crosses it is not
    // drawn at all. The remapped keyed case shows the key being tested before the remap: source 0
    // is skipped although it maps to 1.
    const Case cases[] = {
        {"fill", BLIT_FILL, 1, 1, nullptr, false, {"......", ".555..", ".555..", "......"}},
        {"copy", BLIT_COPY, 1, 1, &src, false, {"......", ".120..", ".304..", "......"}},
        {"keyed", BLIT_KEYED, 1, 1, &src, false, {"......", ".12...", ".3.4..", "......"}},
        {"runs",
         BLIT_RUNS,
         2,
         2,
         &runs,
         false,
         {"......", "......", repeatLast ? "..122." : "..120.", repeatLast ? "..224." : "..004."}},
        {"keyed runs",
         BLIT_RUNS_KEYED,
         2,
         2,
         &runs,
         false,
         {"......", "......", "..12..", "....4."}},
        {"darken", BLIT_SHADE, 1, 1, nullptr, false, {"......", ".hhh..", ".hhh..", "......"}},
        {"blend", BLIT_BLEND, 1, 1, &src, false, {"......", ".BC...", ".D.E..", "......"}},
        {"blended runs",
         BLIT_RUNS_BLEND,
         2,
         2,
         &runs,
         false,
         {"......", "......", "..BC..", "....E."}},
        {"copy cut left", BLIT_COPY, -1, 0, &src, false, {"20....", "04....", "......", "......"}},
        {"copy cut right and bottom",
         BLIT_COPY,
         4,
         3,
         &src,
         false,
         {"......", "......", "......", "....12"}},
        {"runs cut", BLIT_RUNS, 4, 2, &runs, false, {"......", "......", "......", "......"}},
        {"keyed runs cut",
         BLIT_RUNS_KEYED,
         -1,
         0,
         &runs,
         false,
         {"......", "......", "......", "......"}},
        {"unknown mode", 13, 1, 1, &src, false, {"......", "......", "......", "......"}},
        {"remapped fill", BLIT_FILL, 0, 0, nullptr, true, {"666...", "666...", "......", "......"}},
        {"remapped copy", BLIT_COPY, 0, 0, &src, true, {"231...", "415...", "......", "......"}},
        {"remapped keyed", BLIT_KEYED, 0, 0, &src, true, {"23....", "4.5...", "......", "......"}},
        {"remapped runs",
         BLIT_RUNS,
         0,
         0,
         &runs,
         true,
         {repeatLast ? "233..." : "231...", repeatLast ? "335..." : "115...", "......", "......"}},
        {"remapped darken",
         BLIT_SHADE,
         0,
         0,
         nullptr,
         true,
         {"hhh...", "hhh...", "......", "......"}},
        {"remap has no blend",
         BLIT_BLEND,
         0,
         0,
         &src,
         true,
         {"......", "......", "......", "......"}},
    };
    for (const Case &c : cases) {
        Target<D>();
        // Set for the plain blits too, which shows that BlitRect ignores it: "copy" expects 120,
        // not 231.
        CurrentRemapTable = remap;
        const u8 *s = c.source ? c.source->data() : nullptr;
        if (c.remapped)
            DrawPrimitives.RemapBlit(c.mode, c.x, c.y, 3, 2, s, 5);
        else
            DrawPrimitives.BlitRect(c.mode, c.x, c.y, 3, 2, s, 5, 8);
        ExpectPicture<D>(c.want, c.what);
    }
    // Without a remap table RemapBlit draws nothing.
    Target<D>();
    CurrentRemapTable = nullptr;
    DrawPrimitives.RemapBlit(BLIT_COPY, 0, 0, 3, 2, src.data(), 5);
    ExpectPicture<D>({"......", "......", "......", "......"}, "no remap table");
}

TEST_F(WidePrimitivesTest, BlitModesAt16Bits) {
    RunModeTable<Depth16>();
}
TEST_F(WidePrimitivesTest, BlitModesAt32Bits) {
    RunModeTable<Depth32>();
}

// White has each low bit set, so a missing mask would show as 0x7FFF or 0x7FFFFF. The 32-bit
// background has only even components and could not reveal that.
TEST_F(WidePrimitivesTest, WhiteIsHalved) {
    Target<Depth16>();
    Put<Depth16>(GUARD, 0xFFFF);
    DrawPrimitives.BlitRect(BLIT_SHADE, 0, 0, 1, 1, nullptr, 0, 8);
    EXPECT_EQ(At<Depth16>(0, 0), 0x7BEF);
    Target<Depth32>();
    Put<Depth32>(GUARD, 0xFFFFFF);
    DrawPrimitives.BlitRect(BLIT_SHADE, 0, 0, 1, 1, nullptr, 0, 8);
    EXPECT_EQ(At<Depth32>(0, 0), 0x7F7F7Fu);
}

TEST_F(WidePrimitivesTest, SixteenBitSourcesAreKeyedOnTheColourKey) {
    const u16 src[4] = {0xF81F, 0x7C1F, 0x1234, 0xFFFF};
    // Each key in turn sits in the top row beside the other, so the value that is not the current
    // key must be drawn as an ordinary colour.
    for (u16 key : {0xF81F, 0x7C1F}) {
        ColourKey = key;
        u16 other = key == 0xF81F ? 0x7C1F : 0xF81F;
        Target<Depth16>();
        DrawPrimitives.BlitRect(BLIT_KEYED, 0, 0, 2, 2, (const u8 *)src, 0, 16);
        EXPECT_EQ(At<Depth16>(key == 0xF81F ? 0 : 1, 0), BG16) << key;
        EXPECT_EQ(At<Depth16>(key == 0xF81F ? 1 : 0, 0), other) << key;
        EXPECT_EQ(At<Depth16>(0, 1), 0x1234);
        EXPECT_EQ(At<Depth16>(1, 1), 0xFFFF);
        Target<Depth32>();
        DrawPrimitives.BlitRect(BLIT_KEYED, 0, 0, 2, 2, (const u8 *)src, 0, 16);
        EXPECT_EQ(At<Depth32>(key == 0xF81F ? 0 : 1, 0), BG32) << key;
        EXPECT_EQ(At<Depth32>(key == 0xF81F ? 1 : 0, 0), Depth32::From565(other)) << key;
        EXPECT_EQ(At<Depth32>(1, 1), 0xF8FCF8u);
        // Copies take every pixel; scaled keyed copies skip the key too.
        Target<Depth16>();
        DrawPrimitives.BlitRect(BLIT_COPY, 0, 0, 2, 2, (const u8 *)src, 0, 16);
        EXPECT_EQ(At<Depth16>(0, 0), 0xF81F);
        EXPECT_EQ(At<Depth16>(1, 0), 0x7C1F);
        Target<Depth16>();
        // Doubling the width gives each source pixel two columns: the left one fills 0 and 1, the
        // right one 2 and 3. A keyed pixel therefore leaves two columns of background.
        DrawPrimitives.ScaleBlit(BLIT_SCALE_KEYED, 0, 0, 4, 2, 2, 2, (const u8 *)src, nullptr, 0,
                                 16);
        EXPECT_EQ(At<Depth16>(key == 0xF81F ? 0 : 2, 0), BG16);
        EXPECT_EQ(At<Depth16>(key == 0xF81F ? 1 : 3, 0), BG16);
        EXPECT_EQ(At<Depth16>(key == 0xF81F ? 2 : 0, 0), other);
        Target<Depth32>();
        DrawPrimitives.ScaleBlit(BLIT_SCALE, 0, 0, 2, 2, 2, 2, (const u8 *)src, nullptr, 0, 16);
        EXPECT_EQ(At<Depth32>(0, 1), Depth32::From565(0x1234));
    }
}

TEST_F(WidePrimitivesTest, ScaledModes) {
    const std::vector<u8> src = Bytes({1, 2, 0, 3});
    // The depth argument is an empty tag; decltype turns it back into the type that Target and
    // ExpectPicture need.
    auto run = [&](auto depth, u16 mode, u32 flags, const Rows &want, const char *what) {
        using D = decltype(depth);
        Target<D>();
        DrawPrimitives.ScaleBlit(mode, 1, 0, 4, 4, 2, 2, src.data(), nullptr, flags, 8);
        ExpectPicture<D>(want, what);
    };
    for (int depth = 0; depth < 2; ++depth) {
        auto go = [&](u16 mode, u32 flags, const Rows &want, const char *what) {
            if (depth == 0)
                run(Depth16{}, mode, flags, want, what);
            else
                run(Depth32{}, mode, flags, want, what);
        };
        go(BLIT_SCALE, 0, {".1122.", ".1122.", ".0033.", ".0033."}, "scale 2x2 to 4x4");
        go(BLIT_SCALE, SCALE_MIRROR, {".2211.", ".2211.", ".3300.", ".3300."}, "mirrored");
        go(BLIT_SCALE_KEYED, 0, {".1122.", ".1122.", "...33.", "...33."}, "keyed");
        go(BLIT_SCALE_KEYED, SCALE_MIRROR, {".2211.", ".2211.", ".33...", ".33..."},
           "keyed mirrored");
        go(BLIT_SCALE_BLEND, SCALE_MIRROR, {".BBCC.", ".BBCC.", "...DD.", "...DD."},
           "blend does not mirror");
        // Repeats the first case after mirrored calls, to show that mirroring does not carry over
        // to a later draw.
        go(BLIT_SCALE, 0, {".1122.", ".1122.", ".0033.", ".0033."}, "scale again");
    }
    // Cut on the right: the sampling keeps its place.
    Target<Depth16>();
    // Columns 3 to 6 are asked for and 6 is cut. The row reads 112, so the step still comes from
    // the full width of 4.
    DrawPrimitives.ScaleBlit(BLIT_SCALE, 3, 0, 4, 4, 2, 2, src.data(), nullptr, 0, 8);
    ExpectPicture<Depth16>({"...112", "...112", "...003", "...003"}, "cut right");
}

// Source bytes act as brightness factors here, not palette indices. Factor 128 takes the 16-bit
// background from 17, 34, 17 to 8, 17, 8.
TEST_F(WidePrimitivesTest, LightMapScalesEachComponent) {
    const u8 src[4] = {16, 0, 255, 128};
    Target<Depth16>();
    DrawPrimitives.ScaleBlit(BLIT_SCALE_REMAP, 0, 0, 2, 2, 2, 2, src, nullptr, SCALE_MIRROR, 8);
    EXPECT_EQ(At<Depth16>(0, 0), Depth16::Light(BG16, 16));
    EXPECT_EQ(At<Depth16>(1, 0), BG16); // value 0 leaves the pixel, and no mirroring
    EXPECT_EQ(At<Depth16>(0, 1), Depth16::Light(BG16, 255));
    EXPECT_EQ(At<Depth16>(1, 1), Depth16::Light(BG16, 128));
    Target<Depth32>();
    DrawPrimitives.ScaleBlit(BLIT_SCALE_REMAP, 0, 0, 2, 2, 2, 2, src, nullptr, 0, 8);
    EXPECT_EQ(At<Depth32>(0, 0), Depth32::Light(BG32, 16));
    EXPECT_EQ(At<Depth32>(1, 0), BG32);
    EXPECT_EQ(At<Depth32>(1, 1), Depth32::Light(BG32, 128));
    // Without the component table there is nothing to scale through.
    u8 *table = ComponentScaleTable;
    ComponentScaleTable = nullptr;
    Target<Depth32>();
    DrawPrimitives.ScaleBlit(BLIT_SCALE_REMAP, 0, 0, 2, 2, 2, 2, src, nullptr, 0, 8);
    EXPECT_EQ(At<Depth32>(0, 0), BG32);
    // Put back so that teardown sees the original pointer. The check above is an EXPECT, so a
    // failure there still reaches this line.
    ComponentScaleTable = table;
}

TEST_F(WidePrimitivesTest, PlanarPaletteStandsInForNoPalette) {
    SetCurrentBitmapPalette(NO_PALETTE);
    EXPECT_EQ(CurrentBitmapPalette, PlanarPalette);
    // Held in 5-6-5, as loaded palettes are while the display takes 5-6-5.
    PlanarPalette[0][200] = 10, PlanarPalette[1][200] = 40, PlanarPalette[2][200] = 20;
    Target<Depth16>();
    const u8 src[1] = {200};
    DrawPrimitives.BlitRect(BLIT_COPY, 0, 0, 1, 1, src, 0, 8);
    // The stored 10, 40, 20 become 9, 39, 19 through the 255/256 scaling.
    EXPECT_EQ(At<Depth16>(0, 0),
              (u16)((10 * 255 >> 8) << 11 | (40 * 255 >> 8) << 5 | (20 * 255 >> 8)));
    Target<Depth32>();
    DrawPrimitives.BlitRect(BLIT_COPY, 0, 0, 1, 1, src, 0, 8);
    // Widened from 5-6-5 without that scaling: 10 * 8, 40 * 4 and 20 * 8.
    EXPECT_EQ(At<Depth32>(0, 0), (u32)(80 << 16 | 160 << 8 | 160));
}

TEST_F(WidePrimitivesTest, PlotRgb16OnlyOnTwoByteTargets) {
    // Plot coordinates count from the port's corner at (1, 1), so (0, 0) lands on target pixel (1,
    // 1) and (3, 1) on (4, 2), the last one inside.
    Target<Depth16>(1, 1, 4, 2);
    PlotRgb16(0, 0, 31, 0, 31);
    PlotRgb16(-1, 0, 1, 1, 1); // left of the clip rectangle
    PlotRgb16(3, 1, 0, 63, 0);
    PlotRgb16(4, 1, 1, 1, 1); // right of it
    EXPECT_EQ(At<Depth16>(1, 1), 0xF81F);
    EXPECT_EQ(At<Depth16>(4, 2), 0x07E0);
    EXPECT_EQ(At<Depth16>(0, 1), BG16);
    EXPECT_EQ(At<Depth16>(5, 2), BG16);
    Target<Depth32>();
    PlotRgb16(0, 0, 31, 63, 31);
    EXPECT_EQ(At<Depth32>(0, 0), BG32);
}

// The argument is bytes per pixel, not bits. Comparing the pointers catches a table entry left
// over from the other depth.
TEST_F(WidePrimitivesTest, TablesHoldTheWideMembers) {
    SelectDrawPrimitives(2);
    EXPECT_EQ(DrawPrimitives.BlitRect, BlitRect16);
    EXPECT_EQ(DrawPrimitives.ScaleBlit, ScaleBlit16);
    EXPECT_EQ(DrawPrimitives.RemapBlit, RemapBlit16);
    SelectDrawPrimitives(4);
    EXPECT_EQ(DrawPrimitives.BlitRect, BlitRect32);
    EXPECT_EQ(DrawPrimitives.ScaleBlit, ScaleBlit32);
    EXPECT_EQ(DrawPrimitives.RemapBlit, RemapBlit32);
}

} // namespace
