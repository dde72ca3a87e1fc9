// Whole frames: UpdateViewPort of a scene of about 5,000 facets built in code
// (a 40 x 40 textured ground in 16 pieces, 20 lit cars of 150 facets, a shiny
// sphere and a mesh patch under three lights) while the camera goes round it,
// some cars passing close enough to be cut at the screen's edges and split at
// the near plane. Frames per second and the cost of a frame beside a memset
// of the same frame timed in the same run, at 640 x 480 at 8, 16 and 32 bits
// and at 1920 x 1080 at 32 bits; then the object stage (points transformed,
// lit, clipped and sorted into the polygon list) and the draw stage (the
// list drawn far to near) of the same frames apart, in nanoseconds. The
// frames report their allocations.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "bench/frame_figures.h"
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/window.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/polygon_list.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/shape_prep.h"
#include "engine/render3d/viewport.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/mesh_objects.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tools/datagen/datagen.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsOf(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

constexpr i32 TILES = 40, TILES_PER_PIECE = 10, TILE = 100;
constexpr u32 CARS = 20, CAR_RINGS = 10, CAR_SEGMENTS = 15;
constexpr u32 FRAMES_PER_ROUND = 360;
constexpr float ORBIT = 1800, EYE_HEIGHT = 260;

struct Point3 {
    float x, y, z;
};

// Texels of the mapped textures: 64 x 64 checks of two shades of a ramp.
std::vector<u8> &Texels(u32 which) {
    static std::vector<u8> blocks[2];
    std::vector<u8> &t = blocks[which];
    if (t.empty())
        for (u32 y = 0; y < 64; ++y)
            for (u32 x = 0; x < 64; ++x)
                t.push_back(
                    (u8)(((x / 8 + y / 8) & 1) ? 80 + 16 * which + 4 : 80 + 16 * which + 10));
    return t;
}

Texture *MakeTexture(const char *name, u16 type, u8 colour, i32 texels = -1) {
    Texture *t = AllocTexture();
    strcpy(t->Name, name);
    t->Type = type;
    t->Colour = colour;
    t->Palette = 0xFFFF;
    t->Bitmap = -1;
    if (texels >= 0) {
        t->Pixels = t->PixelsCopy = Texels((u32)texels).data();
        t->Width = t->Height = 64;
        t->WidthShift = 6;
        t->Bits = 8;
        t->PointCount = 4;
        t->TCoordCount = 5;
        t->TCoords = AllocTCoords(5);
        const TCoord corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        memcpy(t->TCoords, corners, sizeof corners);
    }
    if (type == TEX_SHINY) t->Filter[0] = 110, t->Filter[1] = 16;
    return t;
}

// A shape in the tables as the reader leaves one: each facet wound clockwise
// as seen from where `out` points at its centre, normals for a lit texture,
// bounds where the shape is large enough to have them.
RomObject *MakeShape(const char *name, const std::vector<Point3> &points,
                     std::vector<std::vector<u16>> faces, Texture *t,
                     Point3 (*out)(const Point3 &centre)) {
    RomObject *s = AllocRomObject();
    strcpy(s->Name, name);
    s->Kind = SHAPE_POLYGON;
    s->Coords = RomCoordNext;
    for (const Point3 &p : points) {
        RomCoord c{};
        c.X = (i16)std::lround(p.x), c.Y = (i16)std::lround(p.y), c.Z = (i16)std::lround(p.z);
        c.Brightness = 255;
        *RomCoordNext++ = c;
    }
    s->PointCount = (u16)points.size();
    s->Facets = FacetNext;
    for (std::vector<u16> &f : faces) {
        Point3 c{0, 0, 0};
        for (u16 i : f)
            c.x += points[i].x / f.size(), c.y += points[i].y / f.size(),
                c.z += points[i].z / f.size();
        const Point3 &a = points[f[0]], &b = points[f[1]], &d = points[f[2]];
        const Point3 u{d.x - b.x, d.y - b.y, d.z - b.z}, w{a.x - b.x, a.y - b.y, a.z - b.z};
        const Point3 n{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        const Point3 o = out(c);
        if (n.x * o.x + n.y * o.y + n.z * o.z < 0) std::reverse(f.begin() + 1, f.end());
        Facet facet{};
        for (size_t k = 0; k < f.size(); ++k) facet.Points[k] = f[k];
        facet.PointCount = (u8)f.size();
        facet.Front = t;
        facet.Flags = FF_DRAWN;
        *FacetNext++ = facet;
    }
    s->FacetCount = (u16)faces.size();
    const u16 type = TextureTypeFlags(t->Type);
    if (type & TTF_LIT) s->Flags |= SHF_LIT;
    if (type & TTF_FACET_BRIGHTS) s->Flags |= SHF_FACET_BRIGHTS;
    if (type & TTF_SHINY) s->Flags |= SHF_SHINY;
    if (s->Flags & SHF_LIT) CalcNormals(s);
    if (CalcRomObjectBounds(s)) s->Flags |= SHF_BOUNDS;
    s->Draw = DrawPolygonObject;
    return s;
}

Point3 Up(const Point3 &) {
    return {0, 1, 0};
}
Point3 FromOrigin(const Point3 &c) {
    return c;
}

// A piece of ground: 10 x 10 tiles of 100 units from its origin.
RomObject *GroundPiece(Texture *t) {
    std::vector<Point3> points;
    for (i32 z = 0; z <= TILES_PER_PIECE; ++z)
        for (i32 x = 0; x <= TILES_PER_PIECE; ++x)
            points.push_back({(float)(x * TILE), 0, (float)(z * TILE)});
    std::vector<std::vector<u16>> faces;
    const u16 row = TILES_PER_PIECE + 1;
    for (u16 z = 0; z < TILES_PER_PIECE; ++z)
        for (u16 x = 0; x < TILES_PER_PIECE; ++x)
            faces.push_back({(u16)(z * row + x), (u16)(z * row + x + 1),
                             (u16)((z + 1) * row + x + 1), (u16)((z + 1) * row + x)});
    return MakeShape("ground", points, faces, t, Up);
}

// An ellipsoid of rings between two poles: 150 facets for a car.
RomObject *Ellipsoid(const char *name, Texture *t, u32 rings, u32 segments, Point3 radii) {
    std::vector<Point3> points{{0, radii.y, 0}};
    for (u32 r = 1; r < rings; ++r) {
        const double a = M_PI * r / rings;
        for (u32 k = 0; k < segments; ++k) {
            const double b = 2 * M_PI * k / segments;
            points.push_back({(float)(radii.x * std::sin(a) * std::cos(b)),
                              (float)(radii.y * std::cos(a)),
                              (float)(radii.z * std::sin(a) * std::sin(b))});
        }
    }
    points.push_back({0, -radii.y, 0});
    const u16 bottom = (u16)(points.size() - 1);
    auto at = [&](u32 r, u32 k) { return (u16)(1 + (r - 1) * segments + k % segments); };
    std::vector<std::vector<u16>> faces;
    for (u32 k = 0; k < segments; ++k) {
        faces.push_back({0, at(1, k), at(1, k + 1)});
        for (u32 r = 1; r + 1 < rings; ++r)
            faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)});
        faces.push_back({bottom, at(rings - 1, k + 1), at(rings - 1, k)});
    }
    return MakeShape(name, points, faces, t, FromOrigin);
}

RamObject *Place(const char *name, RomObject *shape, Point3 at, u16 turn = 0) {
    RamObject *o = CreateRamObjectFromRom(name, shape);
    o->Position = FloatVector{at.x, at.y, at.z};
    if (turn) {
        MakeRotationMatrix(0, turn, 0, &o->Matrix);
        o->Flags |= ROF_ROTATED;
    }
    return o;
}

void AddLight(Point3 at, u16 flags, i32 reach) {
    Light *l = AllocLight();
    l->Position = FloatVector4{{at.x, at.y, at.z}, 0};
    l->Flags = flags;
    l->Strength = reach;
    LightListNode *node = TakeLightListNode();
    node->Light = l;
    node->Next = LightLists[0];
    LightLists[0] = node;
}

u32 SceneFacets;

// The scene in object list 0 and light list 0.
void BuildScene() {
    CurrentObjectList = 0;
    Texture *ground = MakeTexture("ground", TEX_MAP1, 80, 0);
    Texture *car = MakeTexture("car", TEX_GOURAUD, 24);
    Texture *ball = MakeTexture("ball", TEX_SHINY, 153);
    MakeTexture("meshcol0", TEX_MAP1, 96, 1);
    MakeTexture("meshcol1", TEX_FLAT, 100);
    RomObject *piece = GroundPiece(ground);
    RomObject *carShape = Ellipsoid("car", car, CAR_RINGS, CAR_SEGMENTS, {110, 45, 60});
    RomObject *ballShape = Ellipsoid("ball", ball, 8, 12, {150, 150, 150});
    const i32 half = TILES * TILE / 2;
    for (i32 pz = 0; pz < TILES / TILES_PER_PIECE; ++pz)
        for (i32 px = 0; px < TILES / TILES_PER_PIECE; ++px)
            Place("ground", piece,
                  {(float)(px * TILES_PER_PIECE * TILE - half), 0,
                   (float)(pz * TILES_PER_PIECE * TILE - half)});
    // Eighteen cars round a ring inside the camera's, two on its path.
    for (u32 k = 0; k < CARS; ++k) {
        const double a = 2 * M_PI * k / CARS;
        const float r = k % 10 == 3 ? ORBIT : 1100.0f + 150.0f * (k % 3);
        Place("car", carShape, {(float)(r * std::sin(a)), 46, (float)(r * std::cos(a))},
              (u16)(k * 205));
    }
    Place("ball", ballShape, {0, 150, 0});
    std::vector<u16> heights(16 * 16);
    for (u32 z = 0; z < 16; ++z)
        for (u32 x = 0; x < 16; ++x)
            heights[z * 16 + x] = (u16)(20 + 10 * std::sin(x * 0.7) * std::cos(z * 0.5) + 10);
    const float at[3] = {2100, 0, 800};
    RamObject *mesh = MakeMeshObject(at, 16, 16, 100, 100, heights.data());
    for (u32 i = 0; i < 16 * 16; ++i) mesh->Shape->Info[i] = (u16)(0xC000 | ((i / 5) & 1));
    SceneFacets =
        (u32)(TILES * TILES + CARS * carShape->FacetCount + ballShape->FacetCount + 15 * 15);
    AddLight({0, 200000, 0}, LF_ON, 0);
    AddLight({1500, 600, 0}, LF_ON | LF_REACH, 4000);
    AddLight({-1200, 500, -900}, LF_ON | LF_REACH, 3000);
}

void PlaceCamera(ViewPort *vp, u32 frame) {
    const double a = 2 * M_PI * (frame % FRAMES_PER_ROUND) / FRAMES_PER_ROUND;
    vp->WantedEye =
        FloatVector4{{(float)(ORBIT * std::sin(a)), EYE_HEIGHT, (float)(ORBIT * std::cos(a))}, 0};
    vp->WantedTarget = FloatVector4{{0, 60, 0}, 0};
}

// The system as a run at this depth opens it: 8-bit planes for 32 bits.
void Reopen(u32 flags) {
    Warnings = -1;
    CloseSystem();
    OpenSystem(flags | OS_NO_KEYBOARD);
}

void RunFrame(benchmark::State &state, u16 width, u16 height, u16 bits) {
    static const bool generated = GenerateDataSet(".");
    if (!generated) {
        state.SkipWithError("no data set");
        return;
    }
    if (bits == 32) Reopen(0x10);
    SetCurrentPalette(OpenPalette(nullptr));
    LoadPalette("z/misc/palette.pal");
    if (Open3d(30000, 12000, 3000, 1200, 1512, 2000, -1, 8000, 40000, -1, "config3D.dat") != 0) {
        state.SkipWithError("Open3d failed");
        return;
    }
    const u16 window = OpenWindow(width, height, bits, 0, 0);
    BuildScene();
    const u16 h =
        OpenViewPort(0, (i32)EYE_HEIGHT, (i32)ORBIT, 0, 0, (i16)width, (i16)height, (i16)width,
                     (i16)height, (i16)(width * 5 / 8), 10, 100000, 0, 60, 0, 0, window, 0, 0, 0);
    SetCurrentViewPort(h);
    ViewPortOn();
    if (bits != 8) SelectSoftwareRender();
    ViewPort *vp = ViewPortPointer(h);

    // A round first: every texture and node the frames use is taken once.
    for (u32 k = 0; k < FRAMES_PER_ROUND; k += 7) {
        PlaceCamera(vp, k);
        UpdateViewPort(h);
    }
    FrameFigures figures;
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    u64 polygons = 0;
    u32 frame = 0;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        PlaceCamera(vp, frame++);
        UpdateViewPort(h);
        polygons += (u64)(PolygonTreeNext - PolygonTreePool);
        benchmark::ClobberMemory();
    }
    figures.perFrame = SecondsOf(Clock::now() - start) / (double)state.iterations();
    figures.allocations = QMallocCalls() - calls;
    if (QMallocUsage() != usage) state.SkipWithError("allocated");
    figures.polygons = (double)polygons / (double)state.iterations();
    figures.facets = SceneFacets;

    // The same frames in their two stages.
    figures.staged = FRAMES_PER_ROUND;
    for (u32 k = 0; k < figures.staged; ++k) {
        PlaceCamera(vp, k);
        UpdateCamera(vp);
        BeginViewPortPolygons(h);
        const Clock::time_point t0 = Clock::now();
        DrawObjectList(0, 0, h);
        const Clock::time_point t1 = Clock::now();
        DrawViewPortPolygons(h);
        figures.drawing += SecondsOf(Clock::now() - t1);
        figures.objects += SecondsOf(t1 - t0);
    }
    ReportFrame(state, figures, width, height, bits);

    Warnings = -1;
    CloseViewPort(h);
    Close3d(0);
    CloseWindow(window);
    if (bits == 32) Reopen(0x18);
}

const int registered = [] {
    struct Size {
        u16 width, height, bits;
    };
    for (Size s :
         {Size{640, 480, 8}, Size{640, 480, 16}, Size{640, 480, 32}, Size{1920, 1080, 32}}) {
        const std::string name = "Frame/" + std::to_string(s.width) + "x" +
                                 std::to_string(s.height) + "/" + std::to_string(s.bits) + "bit";
        benchmark::RegisterBenchmark(name.c_str(), [s](benchmark::State &state) {
            RunFrame(state, s.width, s.height, s.bits);
        })->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
