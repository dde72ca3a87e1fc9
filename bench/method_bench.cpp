// The method converters a race draws every frame, over a 640 x 480 target at
// 1, 2 and 4 bytes per pixel through the per-polygon routine of the size,
// beside memset of the same bytes in the same run (Memset/<depth>): a horizon
// band across the whole width, 240 rows high, at single columns, aligned
// groups of four and the four-column loop; a column-filled quad and a wall
// covering the target; a tiled backdrop covering it. Horizon tables bend as
// a real horizon's do; the texture is 256 x 256.
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "bench/no_allocation.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/scan_convert.h"
#include "engine/world3d/texture.h"

namespace {

constexpr i32 W = 640, H = 480;
constexpr u32 ENTRIES = HORIZON_TABLE_BYTES / 4;

struct Target {
    std::vector<u8> pixels, texels;
    std::vector<u32> upper, lower;
    std::vector<ScreenVertex> vertices;
    std::vector<TCoord> tcoords;
    Texture texture{};
    PolygonNode node{};
};

std::unique_ptr<Target> Prepare(u32 bytes, u16 type) {
    auto t = std::make_unique<Target>();
    t->pixels.assign((size_t)W * H * bytes, 0x33);
    ::PortLeft = 0, ::PortTop = 0, ::ClipRight = W - 1, ::ClipBottom = H - 1;
    ::LineBytes = W * bytes;
    ::PixelBytes = bytes;
    ::DrawBuffer = t->pixels.data();
    InstallRasterConverters();
    static u8 rgb[768];
    for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i * 37 + i / 3);
    t->texels.resize(256 * 256);
    u32 x = 12345;
    for (u8 &texel : t->texels) {
        x = x * 1103515245 + 12345;
        texel = (u8)(1 + (x >> 16) % 255);
    }
    // A horizon's tables for the width: steps of 1.0 at the middle to 0.67
    // at the edges, a lift of 30 rows at the middle to none at the edges.
    t->upper.resize(ENTRIES), t->lower.resize(ENTRIES);
    for (u32 i = 0; i < ENTRIES; ++i) {
        double a = std::fabs((double)i - W / 2) / (W / 2), c = std::cos(a * M_PI / 2);
        t->upper[i] = (u32)(65536 / (1 + 0.5 * (1 - c)));
        t->lower[i] = (u32)(30 * c);
    }
    RasterHorizon1 = t->upper.data();
    RasterHorizon2 = t->lower.data();
    Texture &tex = t->texture;
    tex.Type = type;
    tex.Colour = 100;
    tex.Pixels = tex.PixelsCopy = t->texels.data();
    tex.Width = tex.Height = 256;
    tex.WidthShift = 8;
    tex.Bits = 8;
    tex.Palette = AddBitmapPalette(rgb, 256);
    // One quad over the target, near at the left and far at the right.
    const float corners[4][4] = {
        {0, 0, 0, 0}, {W - 1, 0, 1, 0}, {W - 1, H - 1, 1, 1}, {0, H - 1, 0, 1}};
    for (const auto &c : corners) {
        ScreenVertex v{};
        v.X = c[0], v.Y = c[1], v.Z = 100 + c[0] * 4;
        t->vertices.push_back(v);
        t->tcoords.push_back(TCoord{c[2], c[3]});
    }
    if (type == TEX_MAP4) {
        // The band: its top at row 120, standing on row 360.
        t->vertices[0].Y = t->vertices[1].Y = 120;
        t->vertices[2].Y = t->vertices[3].Y = 360;
    }
    PolygonNode &n = t->node;
    n.VertexCount = 4;
    n.Vertices = t->vertices.data();
    n.TCoords = t->tcoords.data();
    n.Texture = &tex;
    n.Shade = 255;
    n.TopVertex = 0;
    n.Bottom = (i16)t->vertices[2].Y;
    return t;
}

void RunMethod(benchmark::State &state, u16 type, u32 mode, bool fourColumns, u32 bytes) {
    std::unique_ptr<Target> t = Prepare(bytes, type);
    RasterHorizonMode = mode;
    RasterViewFlag10 = fourColumns ? 1 : 0;
    PolygonRoutineType draw = bytes == 1   ? DrawPolygon8
                              : bytes == 2 ? DrawPolygon16
                                           : DrawPolygon32;
    // Pixels drawn: those changed from a cleared target.
    std::fill(t->pixels.begin(), t->pixels.end(), 0);
    draw(&t->node);
    i64 pixels = 0;
    for (size_t i = 0; i < t->pixels.size(); i += bytes) {
        u32 v = 0;
        for (u32 k = 0; k < bytes; ++k) v |= t->pixels[i + k];
        pixels += v != 0;
    }
    {
        NoAllocation guard(state);
        for (auto _ : state) {
            draw(&t->node);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * pixels * bytes);
    state.counters["pixels/s"] =
        benchmark::Counter((double)pixels * state.iterations(), benchmark::Counter::kIsRate);
    RasterHorizon1 = RasterHorizon2 = nullptr;
    RasterHorizonMode = 0;
    RasterViewFlag10 = 0;
}

const int registered = [] {
    struct Kind {
        const char *name;
        u16 type;
        u32 mode;
        bool four;
    };
    static const Kind kinds[] = {
        {"Band/Single", TEX_MAP4, 2, false},     {"Band/Groups", TEX_MAP4, 0, false},
        {"Band/FourColumns", TEX_MAP4, 0, true}, {"Columns", TEX_MAPV, 0, false},
        {"Wall", TEX_MAPWALL, 0, false},         {"Tiled", TEX_MAP3, 0, false}};
    for (u32 bytes : {1u, 2u, 4u}) {
        std::string depth = std::to_string(bytes * 8) + "bit";
        for (const Kind &k : kinds) {
            const Kind *kind = &k;
            benchmark::RegisterBenchmark((std::string("Method/") + k.name + "/" + depth).c_str(),
                                         [kind, bytes](benchmark::State &s) {
                                             RunMethod(s, kind->type, kind->mode, kind->four,
                                                       bytes);
                                         });
        }
    }
    return 0;
}();

} // namespace
