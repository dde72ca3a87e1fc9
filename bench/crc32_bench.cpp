// CRC-32 throughput on 1 MB, beside zlib's crc32 on the same buffer.
#include <benchmark/benchmark.h>
#include <vector>
#include <zlib.h>
#include "engine/core/crc32.h"

namespace {

constexpr u32 BUFFER_BYTES = 1 << 20;

const std::vector<u8> &Buffer() {
    // Filled once, on the first call, which both benchmarks make before their timed loops, so they
    // read the same bytes.
    static std::vector<u8> buffer = [] {
        std::vector<u8> b(BUFFER_BYTES);
        u32 x = 1;
        // The product wraps modulo 2^32, and the shift skips the low bits, which repeat after
        // short periods. From x = 1 the first step gives 1103527590, so the first byte is 198.
        for (u8 &v : b) v = (u8)((x = x * 1103515245 + 12345) >> 16);
        return b;
    }();
    return buffer;
}

void BM_Crc32_Engine(benchmark::State &state) {
    const std::vector<u8> &b = Buffer();
    for (auto _ : state) benchmark::DoNotOptimize(Crc32(b.data(), (u32)b.size()));
    // Widened before multiplying, since 4096 iterations already make 2^32 bytes.
    state.SetBytesProcessed((int64_t)state.iterations() * BUFFER_BYTES);
}
BENCHMARK(BM_Crc32_Engine);

void BM_Crc32_Zlib(benchmark::State &state) {
    const std::vector<u8> &b = Buffer();
    // Both must agree, or the comparison is meaningless.
    if (crc32(0, b.data(), (uInt)b.size()) != Crc32(b.data(), (u32)b.size())) {
        state.SkipWithError("zlib and the engine disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0, b.data(), (uInt)b.size()));
    state.SetBytesProcessed((int64_t)state.iterations() * BUFFER_BYTES);
}
BENCHMARK(BM_Crc32_Zlib);

} // namespace
