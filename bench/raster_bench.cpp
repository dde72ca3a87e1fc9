// Span filler throughput at 1, 2 and 4 bytes per pixel over a 640 x 480
// target, beside memset of the same bytes: long spans (every row of the
// target whole) and short spans (1,200 blocks of 32 x 8). The texture is
// 256 x 256, turned 30 degrees; the keyed one has one texel in four 0.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/render3d/raster_state.h"
#include "engine/render3d/span_fillers.h"

namespace {

constexpr i32 W = 640, H = 480;

// One span as a converter would hand it over.
struct Span {
    i32 y, left, right; // row, 20.12 edges
    i32 u1, v1, u2, v2; // 16.16 texels at both edges
    i32 i1, i2;         // intensities 0..255 at both edges
};

std::vector<u8> Texture(bool keyed) {
    std::vector<u8> t(256 * 256);
    u32 x = 12345;
    for (size_t i = 0; i < t.size(); ++i) {
        x = x * 1103515245 + 12345;
        t[i] = (u8)(1 + (x >> 16) % 255);
        if (keyed && (x >> 24) % 4 == 0) t[i] = 0;
    }
    return t;
}

// Texture position of screen pixel (x, y): 0.3 texels per pixel, turned 30
// degrees, so that the whole target falls inside the texture.
void TexelAt(double x, double y, i32 *u, i32 *v) {
    const double c = std::cos(M_PI / 6) * 0.3, s = std::sin(M_PI / 6) * 0.3;
    *u = (i32)((8 + x * c + (H - y) * s) * 65536);
    *v = (i32)((8 + x * s + y * c) * 65536);
}

Span MakeSpan(i32 y, i32 x0, i32 x1) {
    Span s{};
    s.y = y;
    s.left = x0 << 12;
    s.right = (x1 << 12) | 0x800;
    TexelAt(x0, y, &s.u1, &s.v1);
    TexelAt(x1 + 1, y, &s.u2, &s.v2);
    s.i1 = 40 + (y * 7) % 60;
    s.i2 = 220 - (x0 * 3) % 50;
    return s;
}

std::vector<Span> LongSpans() {
    std::vector<Span> spans;
    for (i32 y = 0; y < H; ++y) spans.push_back(MakeSpan(y, 0, W - 1));
    return spans;
}

// 1,200 blocks of 32 x 8 pixels: 20 across, 60 down, covering the target.
std::vector<Span> ShortSpans() {
    std::vector<Span> spans;
    for (i32 by = 0; by < H / 8; ++by)
        for (i32 bx = 0; bx < W / 32; ++bx)
            for (i32 r = 0; r < 8; ++r) spans.push_back(MakeSpan(by * 8 + r, bx * 32, bx * 32 + 31));
    return spans;
}

// The fillers of one kind at one pixel size, called with a span.
using Draw = std::function<void(const Span &)>;

Draw KindAt(const std::string &kind, u32 bytes) {
    SpanColourRoutine flat[] = {Span8Flat, Span16Flat, nullptr, Span32Flat};
    SpanShadeRoutine gouraud[] = {Span8Gouraud, Span16Gouraud, nullptr, Span32Gouraud};
    SpanTextureRoutine texture[] = {Span8Texture, Span16Texture, nullptr, Span32Texture};
    SpanTextureRoutine keyed[] = {Span8KeyedTexture, Span16KeyedTexture, nullptr, Span32KeyedTexture};
    SpanShadedRoutine shaded[] = {Span8ShadedTexture, Span16ShadedTexture, nullptr, Span32ShadedTexture};
    u32 k = bytes - 1;
    if (kind == "Flat") {
        SpanColourRoutine f = flat[k];
        return [f](const Span &) { f(0x5A5A5A5A); };
    }
    if (kind == "Gouraud") {
        SpanShadeRoutine f = gouraud[k];
        return [f](const Span &s) { f(s.i1, s.i2); };
    }
    if (kind == "Textured" || kind == "Keyed") {
        SpanTextureRoutine f = kind == "Keyed" ? keyed[k] : texture[k];
        return [f](const Span &s) { f(s.u1, s.v1, s.u2, s.v2); };
    }
    if (kind == "Shaded") {
        SpanShadedRoutine f = shaded[k];
        return [f](const Span &s) { f(s.u1, s.v1, s.u2, s.v2, s.i1 * 255 << 8, s.i2 * 255 << 8); };
    }
    if (kind == "Perspective") {
        SpanPerspectiveRoutine f = bytes == 1 ? Span8Perspective : bytes == 2 ? Span16Perspective : Span32Perspective;
        return [f](const Span &s) { f(s.u1, s.v1, s.u2, s.v2, 200, 1200); };
    }
    // Blended: what each size's translucent kind does to what is there.
    if (bytes == 1) return [](const Span &) { Span8Filter(20); };
    SpanTextureRoutine f = bytes == 2 ? Span16Blend : Span32Blend;
    return [f](const Span &s) { f(s.u1, s.v1, s.u2, s.v2); };
}

void SetUpState(u32 bytes, const std::vector<u8> &texels) {
    // Planes per size: the colour tables are kept per planes address.
    static u8 planesOf[5][3][256];
    u8 (*planes)[256] = planesOf[bytes];
    for (u32 i = 0; i < 256; ++i) {
        planes[0][i] = (u8)(bytes == 2 ? i >> 3 : i);
        planes[1][i] = (u8)(bytes == 2 ? (255 - i) >> 2 : 255 - i);
        planes[2][i] = (u8)(bytes == 2 ? (i * 3 & 255) >> 3 : i * 3);
    }
    Raster = RasterState{};
    Raster.PortLeft = 0, Raster.PortTop = 0, Raster.ClipRight = W - 1, Raster.ClipBottom = H - 1;
    Raster.LineBytes = W * bytes;
    Raster.Texels = texels.data();
    Raster.RowShift = 8;
    Raster.TextureWidth = Raster.TextureHeight = 256;
    LoadRasterTexturePalette(planes);
    Raster.Colour = 100;
    Raster.Red = 200, Raster.Green = 150, Raster.Blue = 60;
    Raster.Intensity = 180;
    LoadRasterPaletteTables(CurrentPalette);
}

void RunSpans(benchmark::State &state, const std::string &kind, u32 bytes, bool longSpans) {
    std::vector<u8> pixels((size_t)W * H * bytes, 0x33);
    std::vector<u8> texels = Texture(kind == "Keyed");
    SetUpState(bytes, texels);
    std::vector<Span> spans = longSpans ? LongSpans() : ShortSpans();
    Draw draw = KindAt(kind, bytes);
    // Row addresses are taken once: the loop measures the fillers.
    std::vector<u8 *> rows;
    for (const Span &s : spans) rows.push_back(pixels.data() + (size_t)s.y * W * bytes);
    i64 pixelCount = 0;
    for (const Span &s : spans) pixelCount += ((s.right >> 12) - (s.left >> 12) + 1);
    for (auto _ : state) {
        for (size_t i = 0; i < spans.size(); ++i) {
            Raster.RasterRow = rows[i];
            Raster.LeftX = spans[i].left;
            Raster.RightX = spans[i].right;
            draw(spans[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixelCount * bytes);
    state.counters["pixels/s"] = benchmark::Counter((double)pixelCount * state.iterations(),
                                                    benchmark::Counter::kIsRate);
    state.counters["spans/s"] = benchmark::Counter((double)spans.size() * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}

void RunMemset(benchmark::State &state, u32 bytes) {
    std::vector<u8> pixels((size_t)W * H * bytes, 0x33);
    for (auto _ : state) {
        memset(pixels.data(), 0x5A, pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (i64)pixels.size());
    state.counters["pixels/s"] = benchmark::Counter((double)W * H * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

const int registered = [] {
    for (u32 bytes : {1u, 2u, 4u}) {
        std::string depth = std::to_string(bytes * 8) + "bit";
        benchmark::RegisterBenchmark(("Memset/" + depth).c_str(),
                                     [bytes](benchmark::State &s) { RunMemset(s, bytes); });
        for (const char *kind : {"Flat", "Gouraud", "Textured", "Shaded", "Keyed", "Blended", "Perspective"})
            for (bool longSpans : {true, false}) {
                std::string name = std::string("Raster/") + kind + "/" + (longSpans ? "Long" : "Short") + "/" + depth;
                std::string k = kind;
                benchmark::RegisterBenchmark(name.c_str(), [k, bytes, longSpans](benchmark::State &s) {
                    RunSpans(s, k, bytes, longSpans);
                });
            }
    }
    return 0;
}();

} // namespace
