// Seeded storms of spans and columns through every filler at every pixel size:
// ends far outside the surface, textures of odd widths, 8- and 16-bit texels,
// extreme shines and depths, all within what the converters hand over. Under
// the sanitizers nothing may be written outside the port or read outside a
// texture, and no filler may allocate.
#include <random>
#include "engine/core/qmalloc.h"
#include "engine/display2d/primitives.h"
#include "engine/render3d/noise.h"
#include "engine/render3d/span_fillers.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

// Runs ten thousand random passes over one surface for each pixel size, then judges the result as
// a whole; a separate test checks the value noise. A pass picks a texture, sets the shared Raster
// state and a row or column of the port, and hands random ends to the fillers for that pixel size.
// The pixels of single spans are not compared: the verdict comes after the loop from the guards, a
// checksum, the allocation count and a twin surface left undrawn.
struct Storm : RasterTest {
    // The seed differs for each pixel size but is fixed between runs, so a failing storm can be
    // run again. Adding, removing or reordering a draw changes every pass after it.
    std::mt19937 rng{0x5EED0000u + GetParam()};
    // Both bounds are included, so Range(0, n - 1) picks an index into n entries.
    i32 Range(i32 low, i32 high) { return std::uniform_int_distribution<i32>(low, high)(rng); }
};

TEST_P(Storm, TenThousandSeededSpansStayInsideThePort) {
    const u32 bytes = Bytes();
    // A new surface takes the clip state for itself: make both before the port.
    Surface before(48, 40, bytes), s(48, 40, bytes);
    // Both surfaces get the same pattern, so any pixel that differs at the end was changed by a
    // filler.
    before.FillWith([](i32 x, i32 y) { return (u32)(x * 977 + y * 131) * 0x01010101u; });
    s.FillWith([](i32 x, i32 y) { return (u32)(x * 977 + y * 131) * 0x01010101u; });
    s.SetPort(5, 3, 40, 33);
    // Taken once the port is set and before anything is drawn, since the port decides what counts
    // as outside.
    u64 outside = s.OutsideChecksum();
    static u8 remap[256];
    // The factor 5 is odd, so this is a permutation of the 256 colours, and no colour maps to
    // itself: i * 5 + 1 = i would need 4 * i + 1 to be a multiple of 256.
    for (u32 i = 0; i < 256; ++i) remap[i] = (u8)(i * 5 + 1);

    std::vector<std::unique_ptr<Texels>> textures;
    for (i32 i = 0; i < 12; ++i) {
        u32 shift = (u32)Range(0, 8);
        // The width may fall short of the row step: shift 5 allows any width from 1 to 32, so a
        // row can end in texels that are not part of the picture.
        i32 width = Range(1, 1 << shift), height = Range(1, 40);
        textures.push_back(std::make_unique<Texels>(width, height, shift, i % 3 == 2 ? 2 : 1));
        u32 salt = (u32)i;
        // About one texel in five is forced to 0. With salt 0, x = 5, y = 0 gives 155 % 5 = 0 and
        // so texel 0, while x = 1 gives 31 % 5 = 1 and texel 7.
        textures.back()->FillWith([salt](i32 x, i32 y) { return (u32)((x * 31 + y * 17 + salt) % 5 ? x * 7 + y : 0); });
    }

    // Edges up to three surfaces away, in 20.12.
    auto edge = [&](i32 size) { return Range(-3 * size * 4096, 4 * size * 4096); };
    // Read after the surfaces and textures exist, so that only allocations made during the passes
    // can change it.
    u64 calls = QMallocCalls();
    for (i32 n = 0; n < 10000; ++n) {
        const Texels &t = *textures[(size_t)Range(0, (i32)textures.size() - 1)];
        t.Use();
        bool wide = t.texelBytes == 2;
        // Texture coordinates are 16.16, and these are the last ones inside: a width of 20 gives
        // 1310719, whose whole part is 19.
        i32 uMax = (t.width << 16) - 1, vMax = (t.height << 16) - 1;
        i32 u1 = Range(0, uMax), u2 = Range(0, uMax), v1 = Range(0, vMax), v2 = Range(0, vMax);
        i32 y = Range(3, 33);
        // The two ends are drawn independently, so they may be reversed, equal or both on one side
        // of the port. Fillers called in pairs below share this one setup.
        s.SpanRow(y, edge(48), edge(48));
        Raster.Colour = (u32)Range(0, 255);
        Raster.Red = (u32)Range(0, 255), Raster.Green = (u32)Range(0, 255), Raster.Blue = (u32)Range(0, 255);
        Raster.Intensity = (u32)Range(0, 255);
        Raster.ShineBase = 128 + Range(-128, 127);
        Raster.ShineStrength = (u32)Range(200, 255);
        CurrentRemapTable = n % 2 ? remap : nullptr;
        i32 i1 = Range(0, 255), i2 = Range(0, 255);
        i32 s1 = Range(0, 255 * 255) << 8, s2 = Range(0, 255 * 255) << 8;
        // Depths start at 1, so zero is never handed to a perspective filler here.
        i32 z1 = Range(1, 32767), z2 = Range(1, 32767);
        // Column ends follow the same rule as the edges: the surface is 40 rows high, so they run
        // from -120 to 160.
        i32 r1 = Range(-120, 160), r2 = Range(-120, 160);
        // Sixteen kinds share the passes evenly, 625 each; kinds without a case of their own fall
        // to the default of their pixel size.
        i32 kind = n % 16;
        switch (bytes) {
        case 1:
            // This leaves the outer switch, so a pass that drew a 16-bit texture fills nothing at
            // this pixel size.
            if (wide) break;
            switch (kind) {
            case 0: Span8Flat((u32)i1); Span8Filter((u32)i2 & 31); break;
            case 1: Span8Gouraud(i1, i2); Span8GouraudQueued(i2, i1); break;
            case 2: Span8Func(i1, i2); break;
            case 3: Span8Texture(u1, v1, u2, v2); Span8TextureQueued(u2, v2, u1, v1); break;
            case 4: Span8Texture2(u1, v1, u2, v2); break;
            case 5: Span8Texture4(u1, v1, u2, v2); break;
            case 6: Span8Texture8(u1, v1, u2, v2); Span8TextureQueuedB(u1, v1, u2, v2); break;
            case 7: Span8LitTexture(u1, v1, u2, v2); break;
            case 8: Span8KeyedTexture(u1, v1, u2, v2); Span8KeyedTextureQueued(u1, v1, u2, v2); break;
            case 9: Span8ShadedTexture(u1, v1, u2, v2, s1, s2); Span8ShadedTextureQueued(u1, v1, u2, v2, s1, s2); break;
            case 10: Span8Perspective(u1, v1, u2, v2, z1, z2); break;
            // The tile copies get their row through RasterRow and their start in whole pixels,
            // hence the shift by 12: -144 to 192 for a surface 48 wide.
            case 11: Raster.RasterRow = s.Row(y); Span8TileCopy(edge(48) >> 12, Range(-5, 200), Range(0, t.height - 1), Range(-50, 500)); break;
            // The queued form is given no negative values after its start, unlike the direct one
            // above.
            case 12: Raster.RasterRow = s.Row(y); Span8TileCopyQueued(edge(48) >> 12, Range(0, 200), Range(0, t.height - 1), Range(0, 50)); break;
            case 13: s.ColumnAt(Range(5, 40)); Column8Texture(r1, r2, u1, v1, u2, v2); break;
            case 14: s.ColumnAt(Range(5, 40)); Column8KeyedTexture(r1, r2, u1, v1, u2, v2); break;
            default: s.ColumnAt(Range(5, 40)); Column8TextureQueued(r1, r2, u1, v1, u2, v2); break;
            }
            break;
        case 2:
            switch (kind) {
            case 0: Span16Flat((u32)Range(0, 65535)); Span16Filter((u32)i2); break;
            case 1: Span16Gouraud(i1, i2); break;
            case 2: Span16Shiny(i1, i2, Range(0, 255), Range(0, 255)); break;
            case 3: wide ? Span16Texture16(u1, v1, u2, v2) : Span16Texture(u1, v1, u2, v2); break;
            case 4: if (!wide) Span16LitTexture(u1, v1, u2, v2); break;
            case 5: if (!wide) Span16KeyedTexture(u1, v1, u2, v2); break;
            case 6: wide ? Span16ShadedTexture16(u1, v1, u2, v2, s1, s2) : Span16ShadedTexture(u1, v1, u2, v2, s1, s2); break;
            case 7: wide ? Span16Perspective16(u1, v1, u2, v2, z1, z2) : Span16Perspective(u1, v1, u2, v2, z1, z2); break;
            // The first depth reaches from below zero to 540 million, far past the integer depths,
            // while the second keeps their range.
            case 8: if (!wide) Span16PerspectiveFloat(u1, v1, u2, v2, (float)Range(-100, 540000000), (float)z2); break;
            case 9: wide ? Span16Blend16(u1, v1, u2, v2) : Span16Blend(u1, v1, u2, v2); break;
            case 10: wide ? Span16Blend16Texels(u1, v1, u2, v2) : Span16Light(u1, v1, u2, v2); break;
            case 11: if (!wide) { Raster.RasterRow = s.Row(y); Span16TileCopy(edge(48) >> 12, Range(-5, 200), Range(0, t.height - 1), Range(-50, 500)); } break;
            case 12: s.ColumnAt(Range(5, 40)); wide ? Column16Texture16(r1, r2, u1, v1, u2, v2) : Column16Texture(r1, r2, u1, v1, u2, v2); break;
            default: if (!wide) { s.ColumnAt(Range(5, 40)); Column16KeyedTexture(r1, r2, u1, v1, u2, v2); } break;
            }
            break;
        default:
            if (wide) break;
            switch (kind) {
            // The filter amount is signed but passed as u32, so -1 arrives as 0xFFFFFFFF.
            case 0: Span32Flat((u32)Range(0, 0xFFFFFF)); Span32Filter((u32)Range(-15, 16)); break;
            case 1: Span32Gouraud(i1, i2); break;
            case 2: Span32Shiny(i1, i2, Range(0, 255), Range(0, 255)); break;
            case 3: Span32Texture(u1, v1, u2, v2); break;
            case 4: Span32LitTexture(u1, v1, u2, v2); break;
            case 5: Span32KeyedTexture(u1, v1, u2, v2); break;
            case 6: Span32ShadedTexture(u1, v1, u2, v2, s1, s2); break;
            case 7: Span32Perspective(u1, v1, u2, v2, z1, z2); break;
            case 8: Span32Blend(u1, v1, u2, v2); break;
            case 9: Span32Light(u1, v1, u2, v2); break;
            case 10: Raster.RasterRow = s.Row(y); Span32TileCopy(edge(48) >> 12, Range(-5, 200), Range(0, t.height - 1), Range(-50, 500)); break;
            case 11: s.ColumnAt(Range(5, 40)); Column32Texture(r1, r2, u1, v1, u2, v2); break;
            default: s.ColumnAt(Range(5, 40)); Column32KeyedTexture(r1, r2, u1, v1, u2, v2); break;
            }
            break;
        }
    }
    // The table is global and would otherwise stay set for the tests that follow.
    CurrentRemapTable = nullptr;
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_TRUE(s.GuardsIntact());
    EXPECT_EQ(s.OutsideChecksum(), outside);
    // Fillers that drew nothing would pass the checks above. The port holds 36 * 31 = 1116 pixels,
    // and more than 1004 of them must have changed.
    EXPECT_GT(s.Differences(before), 36 * 31 * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Depths, Storm, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

// Value noise at grid points gives the grid's bytes, wraps every 16 units,
// and between two points lies on the line joining them.
TEST(Noise, GridPointsGiveTheGridBytes) {
    const u8 *grid = NoiseGrid();
    for (i32 y = 0; y < 16; ++y)
        for (i32 x = 0; x < 16; ++x) {
            EXPECT_EQ(ValueNoise(x << 12, y << 12), grid[y * 16 + x]);
            // Wrapping must hold below zero too: y = 3 becomes -29, which is again row 3 of 16.
            EXPECT_EQ(ValueNoise((x + 16) << 12, (y - 32) << 12), grid[y * 16 + x]);
        }
    // Column 15 is followed by column 0 of the same row, so this pair tests the line across the
    // seam. Halfway between 10 and 21 the result is 63488 >> 12 = 15, rounded down.
    i32 a = grid[3 * 16 + 15], b = grid[3 * 16 + 0];
    EXPECT_EQ(ValueNoise((15 << 12) + 2048, 3 << 12), (a * 2048 + b * 2048) >> 12);
    EXPECT_EQ(NoiseGrid(), grid);
}

} // namespace
