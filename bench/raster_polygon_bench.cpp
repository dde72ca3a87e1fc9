// Per-polygon throughput of the rasteriser at 1, 2 and 4 bytes per pixel over
// a 640 x 480 target, through the per-polygon routine of the size (edge walk,
// converter and filler), beside memset of the same bytes in the same run:
// one quad covering the target, 1,200 quads of 32 x 8 covering it, and
// 10,000 triangles of 2 to 4 pixels. The texture is 256 x 256, turned 30
// degrees at 0.3 texels per pixel; the keyed one has one texel in four 0.
// Blended polygons are walked by the same edge walker into the blend and
// filter fillers, whose own converters are the method converters'.
#include <benchmark/benchmark.h>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "engine/display2d/bitmap_palette.h"
#include "engine/display2d/draw_state.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "engine/render3d/scan_convert.h"
#include "engine/render3d/scan_kinds.h"
#include "engine/world3d/texture.h"

namespace {

constexpr i32 W = 640, H = 480;

// A scene of polygons with their vertex and coordinate arrays.
struct Scene {
    std::vector<ScreenVertex> vertices;
    std::vector<TCoord> tcoords;
    std::vector<PolygonNode> nodes;
    i64 rows = 0;
};

// Texture position of window pixel (x, y) as fractions of the texture.
void TexelAt(double x, double y, float *u, float *v) {
    const double c = std::cos(M_PI / 6) * 0.3, s = std::sin(M_PI / 6) * 0.3;
    *u = (float)((8 + x * c + (H - y) * s) / 256);
    *v = (float)((8 + x * s + y * c) / 256);
}

// Polygons given as corner lists; TopVertex and Bottom measured as the clip
// stage does. Depths rise to the right for the perspective kind.
Scene MakeScene(const std::vector<std::vector<std::array<float, 2>>> &polygons) {
    Scene scene;
    size_t total = 0;
    for (const auto &p : polygons) total += p.size();
    scene.vertices.reserve(total);
    scene.tcoords.reserve(total);
    for (const auto &p : polygons) {
        PolygonNode node{};
        node.VertexCount = (u16)p.size();
        node.Vertices = scene.vertices.data() + scene.vertices.size();
        node.TCoords = scene.tcoords.data() + scene.tcoords.size();
        node.Shade = 230;
        i32 top = 32767, bottom = -32768;
        for (size_t i = 0; i < p.size(); ++i) {
            ScreenVertex v{};
            v.X = p[i][0], v.Y = p[i][1], v.Z = 200 + p[i][0] * 2;
            v.Intensity = (u8)(40 + ((i32)p[i][0] * 3 + (i32)p[i][1]) % 200);
            TCoord t;
            TexelAt(v.X, v.Y, &t.U, &t.V);
            if ((float)top > v.Y) top = (i32)v.Y, node.TopVertex = (u16)i;
            if ((float)bottom < v.Y) bottom = (i32)v.Y;
            scene.vertices.push_back(v);
            scene.tcoords.push_back(t);
        }
        node.Bottom = (i16)bottom;
        scene.rows += bottom - top;
        scene.nodes.push_back(node);
    }
    return scene;
}

Scene LongScene() {
    return MakeScene({{{0, 0}, {639, 0}, {639, 480}, {0, 480}}});
}

// 20 across and 60 down: 32 columns and 8 rows each.
Scene ShortScene() {
    std::vector<std::vector<std::array<float, 2>>> quads;
    for (i32 by = 0; by < H / 8; ++by)
        for (i32 bx = 0; bx < W / 32; ++bx) {
            float x = bx * 32.0f, y = by * 8.0f;
            quads.push_back({{x, y}, {x + 31, y}, {x + 31, y + 8}, {x, y + 8}});
        }
    return MakeScene(quads);
}

// 100 x 100 triangles two rows high and 2 to 4 pixels in all, apart.
Scene TinyScene() {
    std::vector<std::vector<std::array<float, 2>>> triangles;
    for (i32 row = 0; row < 100; ++row)
        for (i32 column = 0; column < 100; ++column) {
            float x = column * 6.0f + 0.25f, y = row * 4.0f + 0.5f;
            float wide = 2.0f + (float)((row + column) % 2);
            triangles.push_back({{x, y}, {x + wide, y}, {x, y + 2}});
        }
    return MakeScene(triangles);
}

// The blended kind: rows of the edge walker into the translucent filler of
// the size (the filter at one byte).
void BlendedPolygon8(PolygonNode *node, i32) {
    scan::Flat(node, Span8Filter, 20);
}
void BlendedPolygon16(PolygonNode *node, i32) {
    scan::Textured(node, Span16Blend);
}
void BlendedPolygon32(PolygonNode *node, i32) {
    scan::Textured(node, Span32Blend);
}

struct Target {
    std::vector<u8> pixels;
    std::vector<u8> texels;
    Texture texture{};
};

// The drawing state of a 640 x 480 surface of the size, the converters
// registered, and the texture of the kind.
std::unique_ptr<Target> Prepare(u32 bytes, u16 type, bool keyed) {
    auto t = std::make_unique<Target>();
    t->pixels.assign((size_t)W * H * bytes, 0x33);
    ::PortLeft = 0, ::PortTop = 0, ::ClipRight = W - 1, ::ClipBottom = H - 1;
    ::LineBytes = W * bytes;
    ::PixelBytes = bytes;
    ::DrawBuffer = t->pixels.data();
    InstallRasterConverters();
    RegisterPolygonConverter(1, CONVERTERS_PLAIN, TEX_MAPFILTER, BlendedPolygon8);
    RegisterPolygonConverter(2, CONVERTERS_PLAIN, TEX_MAPFILTER, BlendedPolygon16);
    RegisterPolygonConverter(4, CONVERTERS_PLAIN, TEX_MAPFILTER, BlendedPolygon32);
    static u8 rgb[768];
    for (u32 i = 0; i < 768; ++i) rgb[i] = (u8)(i * 37 + i / 3);
    t->texels.resize(256 * 256);
    u32 x = 12345;
    for (u8 &texel : t->texels) {
        x = x * 1103515245 + 12345;
        texel = (u8)(1 + (x >> 16) % 255);
        if (keyed && (x >> 24) % 4 == 0) texel = 0;
    }
    Texture &tex = t->texture;
    tex.Type = type;
    tex.Colour = 100;
    tex.Red = 200, tex.Green = 150, tex.Blue = 60;
    tex.Pixels = tex.PixelsCopy = t->texels.data();
    tex.Width = tex.Height = 256;
    tex.WidthShift = 8;
    tex.Bits = 8;
    tex.Palette = AddBitmapPalette(rgb, 256);
    return t;
}

PolygonRoutineType RoutineOf(u32 bytes) {
    return bytes == 1 ? DrawPolygon8 : bytes == 2 ? DrawPolygon16 : DrawPolygon32;
}

void RunPolygons(benchmark::State &state, u16 type, bool keyed, u32 bytes, const Scene &source) {
    std::unique_ptr<Target> target = Prepare(bytes, type, keyed);
    Scene scene = source;
    // The copy's nodes point into the copy's arrays.
    size_t at = 0;
    for (PolygonNode &node : scene.nodes) {
        node.Vertices = scene.vertices.data() + at;
        node.TCoords = scene.tcoords.data() + at;
        node.Texture = &target->texture;
        at += node.VertexCount;
    }
    PolygonRoutineType draw = RoutineOf(bytes);
    // Pixels drawn: a flat pass counted on a cleared target.
    u16 saved = target->texture.Type;
    target->texture.Type = TEX_FLAT;
    target->texture.Colour = 1;
    target->texture.Red = target->texture.Green = target->texture.Blue = 255;
    std::fill(target->pixels.begin(), target->pixels.end(), 0);
    for (PolygonNode &node : scene.nodes) draw(&node);
    i64 pixels = 0;
    for (size_t i = 0; i < target->pixels.size(); i += bytes) pixels += target->pixels[i] != 0;
    target->texture.Type = saved;
    target->texture.Colour = 100;
    target->texture.Red = 200, target->texture.Green = 150, target->texture.Blue = 60;
    for (auto _ : state) {
        for (PolygonNode &node : scene.nodes) draw(&node);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * pixels * bytes);
    state.counters["pixels/s"] = benchmark::Counter((double)pixels * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["spans/s"] = benchmark::Counter((double)scene.rows * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["polygons/s"] =
        benchmark::Counter((double)scene.nodes.size() * state.iterations(), benchmark::Counter::kIsRate);
}

const int registered = [] {
    static const Scene scenes[3] = {LongScene(), ShortScene(), TinyScene()};
    const char *sizes[3] = {"Long", "Short", "Tiny"};
    struct Kind {
        const char *name;
        u16 type;
        bool keyed;
    };
    static const Kind kinds[] = {{"Flat", TEX_FLAT, false},     {"Gouraud", TEX_GOURAUD, false},
                                 {"Textured", TEX_MAP1, false}, {"Shaded", TEX_MAP1I, false},
                                 {"Keyed", TEX_MAP2, true},     {"Blended", TEX_MAPFILTER, false},
                                 {"Perspective", TEX_MAPP, false}};
    for (u32 bytes : {1u, 2u, 4u}) {
        std::string depth = std::to_string(bytes * 8) + "bit";
        for (const Kind &k : kinds)
            for (i32 s = 0; s < 3; ++s) {
                std::string name = std::string("RasterPolygon/") + k.name + "/" + sizes[s] + "/" + depth;
                const Kind *kind = &k;
                const Scene *scene = &scenes[s];
                benchmark::RegisterBenchmark(name.c_str(), [kind, bytes, scene](benchmark::State &st) {
                    RunPolygons(st, kind->type, kind->keyed, bytes, *scene);
                });
            }
    }
    return 0;
}();

} // namespace
