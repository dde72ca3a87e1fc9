// Picture loading per format (file bytes per second) and the palette-converting
// blits of 8-bit pictures onto 16- and 32-bit targets beside a memcpy of the
// destination's bytes.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/display2d/primitives.h"
#include "tools/datagen/picture_files.h"

namespace {

// Builds one synthetic 640 x 480 picture in memory and times two things with it: loading it from
// disk in each file format, and drawing its 8-bit pixels onto wider targets. For loading, the
// picture is encoded once, written to the working directory, then opened and closed on every timed
// pass. For drawing, a target buffer and palette are selected first, and each pass blits the whole
// picture. Plain copies of the same destination size give the figure to compare the blits with.
constexpr u16 PIC_W = 640, PIC_H = 480;

// Soft bands with some noise, so that run-length bodies have runs and literals.
std::vector<u8> Indices(u32 count) {
    std::vector<u8> p(count);
    u32 x = 7;
    for (u32 k = 0; k < count; ++k) {
        // The unsigned product wraps, so every run gets the same noise. About one pixel in eight
        // takes a random byte; the others step up every 24 columns, from 1 at the left to 27 at
        // column 639 (1 + 639 / 24).
        x = x * 1103515245 + 12345;
        u32 column = k % PIC_W;
        p[k] = (x >> 16) % 8 == 0 ? (u8)(x >> 24) : (u8)(1 + column / 24);
    }
    return p;
}

std::vector<u8> Colours() {
    std::vector<u8> rgb(768);
    // 37 is odd, so the bytes pass through all 256 values before repeating; entry 1 is 111, 148,
    // 185.
    for (u32 k = 0; k < 768; ++k) rgb[k] = (u8)(k * 37);
    return rgb;
}

// The last four characters of the name choose the encoder, so a name must have at least four. The
// 16-bit .bif is matched by its full name before the general .bif case, which would otherwise take
// it.
std::string PictureFile(const std::string &name) {
    std::string ext = name.substr(name.size() - 4);
    std::vector<u8> pixels = Indices((u32)PIC_W * PIC_H);
    if (name == "p16.bif") {
        std::vector<u8> wide(pixels.size() * 2);
        for (size_t k = 0; k < pixels.size(); ++k) wide[2 * k] = pixels[k], wide[2 * k + 1] = 0x5A;
        return EncodeBif(MakeBif(16, PIC_W, PIC_H, wide));
    }
    if (ext == ".bif") return EncodeBif(MakeBif(8, PIC_W, PIC_H, pixels, Colours()));
    if (ext == ".raw") return std::string(pixels.begin(), pixels.end());
    if (ext == ".bmp") {
        BmpPicture bmp{PIC_W, PIC_H, 24, 0, true, {}};
        // Each index becomes three different bytes: 10 gives 10, 30, 245.
        for (u8 v : pixels) bmp.pixels.insert(bmp.pixels.end(), {v, (u8)(v * 3), (u8)~v});
        return EncodeBmp(bmp);
    }
    if (ext == ".lbm") return EncodeIff({PIC_W, PIC_H, 8, 1, Colours(), pixels});
    // Every other extension, here .bbm, gets 4-bit pixels, two to a byte with the left one high.
    // Indices above 15 keep only their low four bits: 17 and 18 pack to 0x12.
    std::vector<u8> packed(pixels.size() / 2);
    for (size_t k = 0; k < packed.size(); ++k)
        packed[k] = (u8)((pixels[2 * k] & 15) << 4 | (pixels[2 * k + 1] & 15));
    std::vector<u8> rgb = Colours();
    // Sixteen colours of three bytes each.
    std::vector<u8> sixteen(rgb.begin(), rgb.begin() + 48);
    return EncodeIff({PIC_W, PIC_H, 4, 1, sixteen, packed});
}

// Loads the picture by name and closes it again, so every pass reads the file.
void LoadFormat(benchmark::State &state, const char *name) {
    std::string bytes = PictureFile(name);
    FILE *f = fopen(name, "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        if (f) fclose(f);
        state.SkipWithError("cannot write the picture");
        return;
    }
    // Closing writes out the buffered bytes before the first load reads the file.
    fclose(f);
    // The .bmp reader prints every picture's size; keep that out of the figures.
    fflush(stdout);
    int saved = dup(1);
    FILE *quiet = fopen("/dev/null", "w");
    if (quiet) dup2(fileno(quiet), 1);
    for (auto _ : state) {
        u16 n = LoadBitmap(name, nullptr, nullptr, nullptr, nullptr, 0, 1);
        if (n == NO_HANDLE) {
            // Leaves the loop rather than the function, so stdout is still restored and the file
            // removed.
            state.SkipWithError("the picture did not load");
            break;
        }
        CloseBitmap(n);
    }
    // Must come before descriptor 1 is restored, or text still buffered would reach the real
    // output.
    fflush(stdout);
    if (saved >= 0) dup2(saved, 1), close(saved);
    if (quiet) fclose(quiet);
    state.SetBytesProcessed(state.iterations() * (i64)bytes.size());
    remove(name);
}

void BM_LoadBif8(benchmark::State &s) {
    LoadFormat(s, "p8.bif");
}
void BM_LoadBif16(benchmark::State &s) {
    LoadFormat(s, "p16.bif");
}
void BM_LoadRaw(benchmark::State &s) {
    LoadFormat(s, "p.raw");
}
void BM_LoadBmp(benchmark::State &s) {
    LoadFormat(s, "p.bmp");
}
void BM_LoadLbm(benchmark::State &s) {
    LoadFormat(s, "p.lbm");
}
void BM_LoadBbm(benchmark::State &s) {
    LoadFormat(s, "p.bbm");
}
BENCHMARK(BM_LoadBif8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBif16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBmp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLbm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBbm)->Unit(benchmark::kMicrosecond);

// A 640 x 480 target of 2 or 4 bytes a pixel drawing through a 256-colour palette.
struct WideTarget {
    std::vector<u8> pixels;
    u16 palette;
    explicit WideTarget(u32 bytes) : pixels((size_t)PIC_W * PIC_H * bytes, 0x40) {
        // The corners are inclusive, hence the minus one; the depth comes out as 16 or 32 bits.
        SelectSurface(pixels.data(), 0, 0, PIC_W - 1, PIC_H - 1, (u16)(8 * bytes));
        std::vector<u8> rgb = Colours();
        palette = AddBitmapPalette(rgb.data(), 256);
        SetCurrentBitmapPalette(palette);
    }
    ~WideTarget() { ReleaseBitmapPalette(palette); }
};

void Convert(benchmark::State &state, u32 bytes, u16 mode) {
    std::vector<u8> source = Indices((u32)PIC_W * PIC_H);
    // Puts index 0 in every fourth pixel, since the bands start at 1 and only the noise would give
    // a few zeros.
    if (mode == BLIT_KEYED)
        for (size_t k = 0; k < source.size(); k += 4) source[k] = 0;
    WideTarget t(bytes);
    for (auto _ : state) {
        DrawPrimitives.BlitRect(mode, 0, 0, PIC_W, PIC_H, source.data(), 0, 8);
        benchmark::ClobberMemory();
    }
    // Counts bytes written, not read: 614400 a pass at 16 bits and 1228800 at 32, from the same
    // 307200 source bytes.
    state.SetBytesProcessed(state.iterations() * (i64)t.pixels.size());
}

void Copy(benchmark::State &state, u32 bytes) {
    std::vector<u8> source((size_t)PIC_W * PIC_H * bytes, 0x17), dest(source.size());
    for (auto _ : state) {
        memcpy(dest.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (i64)dest.size());
}

void BM_Memcpy640x480x16(benchmark::State &s) {
    Copy(s, 2);
}
void BM_Blit8To16Copy640x480(benchmark::State &s) {
    Convert(s, 2, BLIT_COPY);
}
void BM_Blit8To16Keyed640x480(benchmark::State &s) {
    Convert(s, 2, BLIT_KEYED);
}
void BM_Memcpy640x480x32(benchmark::State &s) {
    Copy(s, 4);
}
void BM_Blit8To32Copy640x480(benchmark::State &s) {
    Convert(s, 4, BLIT_COPY);
}
void BM_Blit8To32Keyed640x480(benchmark::State &s) {
    Convert(s, 4, BLIT_KEYED);
}
// Each copy is registered just ahead of the blits of its own depth, so their rows stand together
// in the report.
BENCHMARK(BM_Memcpy640x480x16);
BENCHMARK(BM_Blit8To16Copy640x480);
BENCHMARK(BM_Blit8To16Keyed640x480);
BENCHMARK(BM_Memcpy640x480x32);
BENCHMARK(BM_Blit8To32Copy640x480);
BENCHMARK(BM_Blit8To32Keyed640x480);

} // namespace
