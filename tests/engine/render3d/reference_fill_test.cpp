// Seeded polygons drawn through the converters the dispatch picks and through
// the reference copy of the edge walker and fillers (reference/): every pixel
// the same, at every pixel size, for the texture kinds at every texel width
// and for Gouraud. The fast paths may change speed, never a pixel.
#include <random>
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/engine/render3d/reference/fillers.h"
#include "tests/engine/render3d/reference/scan_kinds.h"

using namespace raster_test;

namespace {

class ReferenceFill : public PolygonTest {
  protected:
    std::mt19937 rng{0xF111u + GetParam()};
    i32 Range(i32 low, i32 high) { return std::uniform_int_distribution<i32>(low, high)(rng); }
    float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng); }
};

// The filler the reference hands a textured node's rows to.
SpanTextureRoutine ReferenceTextureFiller(u32 bytes, const PolygonNode *node) {
    static const SpanTextureRoutine widths[4] = {reference_span::Span8Texture, reference_span::Span8Texture2,
                                                 reference_span::Span8Texture4, reference_span::Span8Texture8};
    if (bytes == 1) return widths[node->PolygonFlags & 3];
    if (bytes == 2) return reference_scan::WideTexels(node) ? reference_span::Span16Texture16 : reference_span::Span16Texture;
    return reference_span::Span32Texture;
}

SpanShadeRoutine ReferenceGouraudFiller(u32 bytes) {
    return bytes == 1 ? reference_span::Span8Gouraud : bytes == 2 ? reference_span::Span16Gouraud
                                                                   : reference_span::Span32Gouraud;
}

// The port's pixels, row after row, each pixel's bytes as they lie in memory.
std::vector<u8> Pixels(const Surface &s) {
    const size_t row = (size_t)s.Width() * s.Bytes();
    std::vector<u8> all(row * (size_t)s.Height());
    for (i32 y = 0; y < s.Height(); ++y)
        memcpy(&all[(size_t)y * row], s.Origin() + (size_t)y * s.LineBytes(), row);
    return all;
}

TEST_P(ReferenceFill, TenThousandSeededPolygonsMatchTheReferencePixelForPixel) {
    const u32 bytes = Bytes();
    // Widths of one texel, odd and power-of-two; at two bytes also screen-format texels.
    std::vector<std::unique_ptr<TestTexture>> textures;
    const i32 sizes[][2] = {{1, 1}, {37, 19}, {64, 32}, {256, 64}, {8, 200}};
    for (auto [w, h] : sizes)
        for (u32 texelBytes = 1; texelBytes <= (bytes == 2 ? 2u : 1u); ++texelBytes) {
            auto t = MakeTexture(TEX_MAP1, w, h, texelBytes);
            t->FillWith([](i32 x, i32 y) { return (u32)(x * 29 + y * 71 + x * y) % 251 + 1; });
            textures.push_back(std::move(t));
        }
    auto gouraud = MakeTexture(TEX_INTERP, 8, 8);

    Surface s(80, 60, bytes);
    i32 drawn = 0;
    for (i32 n = 0; n < 10000; ++n) {
        bool shaded = n % 4 == 3;
        TestTexture *t = shaded ? gouraud.get() : textures[(size_t)Range(0, (i32)textures.size() - 1)].get();
        if (shaded) t->SetColour((u8)Range(0, 255));
        TestPolygon p(t, (u8)Range(0, 255), (u16)Range(0, 3));
        // Mostly small polygons, like ground tiles and car facets; some far past the port.
        i32 reach = n % 8 == 0 ? 200 : 30;
        float cx = Real(-10, 90), cy = Real(-10, 70);
        for (i32 k = Range(3, 6); k > 0; --k)
            p.Vertex(cx + Real((float)-reach, (float)reach), cy + Real((float)-reach, (float)reach), Real(-0.1f, 1.1f),
                     Real(-0.1f, 1.1f), (u8)Range(0, 255));
        i32 left = Range(-5, 40), top = Range(-5, 30);
        s.SetPort(left, top, Range(left, 79), Range(top, 59));

        s.Clear(0);
        p.Draw();
        std::vector<u8> fast = Pixels(s);
        s.Clear(0);
        // The dispatch's draw left the polygon's colours and tables in the
        // rasteriser state; the reference takes them from there.
        PolygonNode *node = p.Node();
        if (shaded)
            reference_scan::Gouraud(node, ReferenceGouraudFiller(bytes));
        else
            reference_scan::Textured(node, ReferenceTextureFiller(bytes, node));
        std::vector<u8> reference = Pixels(s);
        ASSERT_EQ(fast, reference) << "polygon " << n;
        drawn += fast != std::vector<u8>(fast.size(), 0);
        ASSERT_TRUE(s.GuardsIntact());
    }
    // Many polygons miss their random port; a quarter must draw, or the storm
    // compares nothing.
    EXPECT_GT(drawn, 2500);
}

INSTANTIATE_TEST_SUITE_P(Depths, ReferenceFill, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

} // namespace
