// The LZHUF coder against zlib (inflate, deflate at level 6) on the same 4 MB of
// picture-like data, with the packed sizes of both.
#include <benchmark/benchmark.h>
#include <vector>
#include <zlib.h>
#include "engine/core/lzhuf.h"

namespace {

// Times PackBuffer and UnpackBuffer on one generated 16-bit picture, then the same work done by
// zlib. PictureData builds the picture once and the benchmarks share it read-only; the two that
// unpack first make their input with Packed or Deflated, outside the timed loop. Throughput is
// counted in unpacked bytes throughout, so the rates compare directly.
constexpr u32 WIDTH = 2048, HEIGHT = 1024; // 16-bit pixels: 4 MB

// 5-6-5 pixels: smooth gradients in each channel with a little noise, as in a
// rendered texture.
const std::vector<u8> &PictureData() {
    static std::vector<u8> data;
    // An empty vector means not built yet; later calls hand out the same pixels by reference.
    if (!data.empty()) return data;
    data.resize(WIDTH * HEIGHT * 2);
    u32 seed = 12345;
    for (u32 y = 0; y < HEIGHT; y++) {
        for (u32 x = 0; x < WIDTH; x++) {
            // Unsigned overflow wraps, so the fixed seed gives the same picture in every run.
            seed = seed * 1664525u + 1013904223u;
            i32 noise = (i32)(seed >> 29) - 4; // -4..3
            i32 r = (i32)(x * 256 / WIDTH) + noise;
            // Green climbs diagonally and wraps: at x + y = 2048 the ramp reaches 256 and starts
            // again from 0. Halving rounds towards zero, so its noise is -2..1.
            i32 g = (i32)((x + y) * 128 / HEIGHT) % 256 + noise / 2;
            i32 b = (i32)(y * 256 / HEIGHT);
            r = r < 0 ? 0 : r > 255 ? 255 : r;
            g = g < 0 ? 0 : g > 255 ? 255 : g;
            // Red 255, green 128 and blue 64 become 31, 32 and 8, packed as 0xFC08 and stored low
            // byte first: 08, then FC.
            u16 p = (u16)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            data[(y * WIDTH + x) * 2] = (u8)p;
            data[(y * WIDTH + x) * 2 + 1] = (u8)(p >> 8);
        }
    }
    return data;
}

std::vector<u8> Packed() {
    const std::vector<u8> &in = PictureData();
    std::vector<u8> out(in.size() * 2 + 64);
    u32 n = PackBuffer(in.data(), out.data(), (u32)in.size(), (u32)out.size());
    // 0xFFFFFFFF is taken as failure and becomes an empty vector.
    out.resize(n == 0xFFFFFFFFu ? 0 : n);
    return out;
}

std::vector<u8> Deflated() {
    const std::vector<u8> &in = PictureData();
    uLongf n = compressBound(in.size());
    std::vector<u8> out(n);
    if (compress2(out.data(), &n, in.data(), in.size(), 6) != Z_OK) return {};
    out.resize(n);
    return out;
}

void BM_PackBuffer(benchmark::State &state) {
    const std::vector<u8> &in = PictureData();
    std::vector<u8> out(in.size() * 2 + 64);
    u32 n = 0;
    for (auto _ : state) {
        n = PackBuffer(in.data(), out.data(), (u32)in.size(), (u32)out.size());
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
    state.counters["packed_bytes"] = n;
    state.counters["input_bytes"] = (double)in.size();
}
BENCHMARK(BM_PackBuffer)->Unit(benchmark::kMillisecond);

void BM_UnpackBuffer(benchmark::State &state) {
    const std::vector<u8> &in = PictureData();
    std::vector<u8> packed = Packed();
    std::vector<u8> out(in.size());
    for (auto _ : state) {
        i32 rc = UnpackBuffer(packed.data(), out.data(), (u32)out.size(), (u32)packed.size());
        if (rc != 0 || out != in) {
            // SkipWithError does not leave a range-for loop by itself, hence the break.
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
    state.counters["packed_bytes"] = (double)packed.size();
}
BENCHMARK(BM_UnpackBuffer)->Unit(benchmark::kMillisecond);

void BM_ZlibDeflate6(benchmark::State &state) {
    const std::vector<u8> &in = PictureData();
    std::vector<u8> out(compressBound(in.size()));
    uLongf n = 0;
    for (auto _ : state) {
        // compress2 reads n as the capacity and overwrites it with the packed size, so the
        // capacity is restored for each pass.
        n = out.size();
        compress2(out.data(), &n, in.data(), in.size(), 6);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
    state.counters["packed_bytes"] = (double)n;
}
BENCHMARK(BM_ZlibDeflate6)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State &state) {
    const std::vector<u8> &in = PictureData();
    std::vector<u8> packed = Deflated();
    std::vector<u8> out(in.size());
    for (auto _ : state) {
        uLongf n = out.size();
        // zlib verifies the stream's own checksum, so Z_OK with the full length stands in for
        // comparing the bytes.
        if (uncompress(out.data(), &n, packed.data(), packed.size()) != Z_OK || n != in.size()) {
            state.SkipWithError("inflate failed");
            break;
        }
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.size());
    state.counters["packed_bytes"] = (double)packed.size();
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

} // namespace
