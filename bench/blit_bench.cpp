// 8-bit blit throughput over a 640 x 480 area (straight, keyed and scaled copies)
// beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "engine/display2d/draw_state.h"
#include "engine/display2d/primitives.h"

namespace {

constexpr i32 AREA_W = 640, AREA_H = 480;
constexpr i64 AREA_BYTES = (i64)AREA_W * AREA_H;

// A picture whose pixels are about one quarter transparent (0), scattered so
// that the keyed copy cannot lean on long runs.
std::vector<u8> Picture(i32 w, i32 h) {
    std::vector<u8> p((size_t)w * h);
    u32 x = 7;
    for (u8 &v : p) {
        x = x * 1103515245 + 12345;
        v = (x >> 16) % 4 == 0 ? 0 : (u8)(1 + (x >> 20) % 255);
    }
    return p;
}

struct Target {
    std::vector<u8> pixels = std::vector<u8>((size_t)AREA_BYTES, 0x40);
    Target() { SelectSurface(pixels.data(), 0, 0, AREA_W - 1, AREA_H - 1, 8); }
};

void BM_Memcpy640x480(benchmark::State &state) {
    std::vector<u8> source = Picture(AREA_W, AREA_H);
    Target t;
    for (auto _ : state) {
        memcpy(t.pixels.data(), source.data(), (size_t)AREA_BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * AREA_BYTES);
}
BENCHMARK(BM_Memcpy640x480);

void BlitMode(benchmark::State &state, u16 mode) {
    std::vector<u8> source = Picture(AREA_W, AREA_H);
    Target t;
    for (auto _ : state) {
        BlitRect8(mode, 0, 0, AREA_W, AREA_H, source.data(), 0, 8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * AREA_BYTES);
}

void BM_BlitRect8Copy640x480(benchmark::State &state) {
    BlitMode(state, BLIT_COPY);
}
BENCHMARK(BM_BlitRect8Copy640x480);

void BM_BlitRect8Keyed640x480(benchmark::State &state) {
    BlitMode(state, BLIT_KEYED);
}
BENCHMARK(BM_BlitRect8Keyed640x480);

// A sprite-like picture: an opaque disc on a transparent ground.
std::vector<u8> Disc(i32 w, i32 h) {
    std::vector<u8> p = Picture(w, h);
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            i64 dx = 2 * x - w, dy = 2 * y - h;
            u8 &v = p[(size_t)y * w + x];
            v = dx * dx + dy * dy < (i64)h * h ? (u8)(v | 1) : 0;
        }
    return p;
}

// A 320 x 240 picture doubled onto the 640 x 480 area; bytes counted are the
// destination's, as for the copies.
void ScaleMode(benchmark::State &state, u16 mode, const std::vector<u8> &source) {
    Target t;
    for (auto _ : state) {
        ScaleBlit8(mode, 0, 0, AREA_W, AREA_H, AREA_W / 2, AREA_H / 2, source.data(), nullptr, 0,
                   8);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * AREA_BYTES);
}

void BM_ScaleBlit8Copy320x240To640x480(benchmark::State &state) {
    ScaleMode(state, BLIT_SCALE, Picture(AREA_W / 2, AREA_H / 2));
}
BENCHMARK(BM_ScaleBlit8Copy320x240To640x480);

// Keyed scaling holds each sampled row as runs: cheap for sprites, dearest when
// transparent pixels are scattered one by one.
void BM_ScaleBlit8KeyedDisc320x240To640x480(benchmark::State &state) {
    ScaleMode(state, BLIT_SCALE_KEYED, Disc(AREA_W / 2, AREA_H / 2));
}
BENCHMARK(BM_ScaleBlit8KeyedDisc320x240To640x480);

void BM_ScaleBlit8KeyedScattered320x240To640x480(benchmark::State &state) {
    ScaleMode(state, BLIT_SCALE_KEYED, Picture(AREA_W / 2, AREA_H / 2));
}
BENCHMARK(BM_ScaleBlit8KeyedScattered320x240To640x480);

} // namespace
