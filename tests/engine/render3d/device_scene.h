// One scene of screen polygons drawn by the device and by the engine's
// rasteriser into a port smaller than its window: flat, lit, Gouraud, keyed
// and textured quads, a tilted perspective floor and overlapping quads.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "engine/core/config.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/bitmap_palette.h"
#include "engine/render3d/render_support.h"
#include "tests/engine/render3d/device_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/png/png.h"
#include "tools/smoke_scene.h"

namespace device_test {



constexpr i16 PX0 = 8, PY0 = 6, PX1 = 311, PY1 = 233;

struct Quad {
    std::vector<ScreenVertex> v;
    Texture *t;
    u8 shade;
};

template <u16 BITS, i32 Z> class SceneTest : public DeviceTest {
  protected:
    u16 Bits() const override { return BITS; }
    void BeforeWindow() override { ZBuffer = Z; }

    // An 8-bit bitmap with a palette of ramps, its texels drawn by a rule.
    Texture *Mapped(u16 type, const char *name, u8 (*texel)(u32 x, u32 y)) {
        static u8 rgb[768];
        for (u32 i = 0; i < 256; ++i)
            rgb[3 * i] = (u8)(i * 7), rgb[3 * i + 1] = (u8)(255 - i), rgb[3 * i + 2] = (u8)(i * 3 + 40);
        const u16 palette = AddBitmapPalette(rgb, 256);
        const u16 n = NewBitmap(32, 32, 8, 0);
        Bitmap *b = BitmapPointer(n);
        for (u32 y = 0; y < 32; ++y)
            for (u32 x = 0; x < 32; ++x) b->Pixels[y * 32 + x] = texel(x, y);
        b->Palette = palette;
        b->KeyIndex = 0;
        Texture *t = Tex(type, 7, name);
        t->Pixels = t->PixelsCopy = b->Pixels;
        t->Width = t->Height = 32;
        t->WidthShift = 5;
        t->Bits = 8;
        t->Palette = palette;
        t->Bitmap = (i16)n;
        coords.push_back(std::vector<TCoord>{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
        t->TCoords = coords.back().data();
        return t;
    }

    static std::vector<ScreenVertex> Rect(float x, float y, float w, float h, float z, u8 left = 255,
                                          u8 right = 255) {
        std::vector<ScreenVertex> v = {Vertex(x, y, z), Vertex(x + w, y, z), Vertex(x + w, y + h, z),
                                       Vertex(x, y + h, z)};
        v[0].Intensity = v[3].Intensity = left;
        v[1].Intensity = v[2].Intensity = right;
        return v;
    }

    std::vector<Quad> Scene() {
        Texture *red = Tex(TEX_FLAT, 7, "red");
        red->Red = 200, red->Green = 30, red->Blue = 40;
        Texture *blue = Tex(TEX_FLAT, 7, "blue");
        blue->Red = 20, blue->Green = 60, blue->Blue = 220;
        Texture *lit = Tex(TEX_FLATL, 7, "lit");
        lit->Red = 240, lit->Green = 200, lit->Blue = 40;
        Texture *smooth = Tex(TEX_GOURAUD, 7, "smooth");
        smooth->Red = 60, smooth->Green = 240, smooth->Blue = 120;
        Texture *checker = Mapped(TEX_MAP1, "checker", [](u32 x, u32 y) {
            return (u8)(((x / 4 + y / 4) & 1) ? 40 : 200);
        });
        Texture *keyed = Mapped(TEX_MAP2, "keyed", [](u32 x, u32 y) {
            return (u8)((x / 8 + y / 8) & 1 ? 0 : 120 + x);
        });
        Texture *floor = Mapped(TEX_MAPP, "floor", [](u32 x, u32 y) {
            return (u8)(((x / 16) ^ (y / 16)) & 1 ? 90 : 170);
        });
        std::vector<Quad> q;
        q.push_back({Rect(20, 20, 60, 40, 900), red, 255});
        q.push_back({Rect(50, 40, 60, 40, 800), blue, 255}); // overlaps red, nearer
        q.push_back({Rect(130, 20, 50, 40, 700), lit, 150});
        q.push_back({Rect(200, 20, 80, 40, 700, 40, 250), smooth, 255});
        q.push_back({Rect(20, 100, 64, 64, 600), checker, 255});
        q.push_back({Rect(110, 100, 64, 64, 500), keyed, 255});
        // A floor below the eye running away from it, x 60..200 at y 100, z
        // 2000 to 500, seen 320 pixels from the eye with the centre at
        // (160, 120).
        auto at = [](float x, float y, float z) {
            return Vertex(160 + x * 320 / z, 120 + y * 320 / z, z);
        };
        // Its sides are kept off whole pixels: along a sloping side the
        // device's columns may part from the rasteriser's by one, and only
        // there do they differ.
        std::vector<ScreenVertex> f = {at(60.7f, 100, 2000), at(200.7f, 100, 2000),
                                       at(200.7f, 100, 500), at(60.7f, 100, 500)};
        q.push_back({f, floor, 255});
        return q;
    }

    RgbImage Draw(const std::vector<Quad> &quads, bool device) {
        if (device)
            SelectHardwareRender();
        else
            SelectSoftwareRender();
        Window *w = W();
        u8 *m = WGetDrawBuffer(w);
        // A background whose colour changes slowly, so that a pixel's
        // neighbours resemble it; the lines' padding of a known value.
        memset(m, 0x5A, (size_t)w->Pitch * w->Height);
        for (u32 y = 0; y < w->Height; ++y)
            for (u32 x = 0; x < w->Width; ++x) {
                const u32 r = 40 + x / 2, g = 60 + y / 2, b = 90;
                u8 *p = m + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes;
                if (w->PixelBytes == 2) {
                    const u16 v = (u16)((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                    p[0] = (u8)v, p[1] = (u8)(v >> 8);
                } else {
                    p[0] = (u8)b, p[1] = (u8)g, p[2] = (u8)r, p[3] = 0;
                }
            }
        background.assign(m, m + (size_t)w->Pitch * w->Height);
        EXPECT_EQ(BeginViewPortPolygons(view), 0);
        for (const Quad &q : quads) {
            const u32 n = (u32)q.v.size();
            memcpy((void *)CoordListNext, q.v.data(), n * sizeof(ScreenVertex));
            PolygonVertexCount = n, PolygonTexture = q.t, PolygonShade = q.shade, PolygonTag = 0;
            ViewPortPointer(view)->AddPolygon(0, 0);
            CoordListNext += n;
        }
        EXPECT_EQ(DrawViewPortPolygons(view), 0);
        drawn.assign(m, m + (size_t)w->Pitch * w->Height);
        return WindowRgb(window);
    }

    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Perspective = 1;
        Gouraud = 1;
        ColourKeying = 1;
        SelectiveColourKeying = 1;
        Fogging = 0;
        view = OpenViewPort(0, 0, 0, PX0, PY0, PX1 - PX0 + 1, PY1 - PY0 + 1, 320, 240, 320, 1,
                            1000000, 0, 0, 1000, 0, window, 0, 0, 0);
        ASSERT_NE(view, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(view), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        // Without a Z buffer the list is filled far to near through the depth
        // queue: one zone beyond 650 draws the Gouraud type flat there. (With
        // one, polygons reach the list as they are emitted, past the zones.)
        if (!Z) {
            ViewPort *vp = ViewPortPointer(view);
            vp->Flags |= VPF_DEPTH_QUEUE;
            vp->ZoneCount = 1;
            vp->ZoneDistance[0] = 650;
            vp->ZoneKind[0] = 2;
            vp->ZoneMap[2][TEX_GOURAUD] = TEX_FLAT;
        }
    }

    void Check() {
        REQUIRE_DEVICE();
        EXPECT_EQ((W()->Flags & WF_ZBUFFER) != 0, Z != 0);
        const std::vector<Quad> quads = Scene();
        const RgbImage soft = Draw(quads, false);
        const std::vector<u8> softBytes = drawn;
        const RgbImage device = Draw(quads, true);
        const PictureMatch m = ComparePictures(device, soft, BITS);
        printf("%s: %.4f in place, %u unmatched\n", GoldenName().c_str(), m.inPlace, m.unmatched);
        EXPECT_EQ(m.unmatched, 0u);
        EXPECT_GE(m.inPlace, 0.98);
        const Window *w = W();
        const u32 bytes = w->PixelBytes;
        auto inside = [&](i32 x, i32 y) {
            for (const Quad &q : quads) {
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (const ScreenVertex &v : q.v)
                    x0 = std::min(x0, v.X), y0 = std::min(y0, v.Y), x1 = std::max(x1, v.X),
                    y1 = std::max(y1, v.Y);
                if (x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1) return true;
            }
            return false;
        };
        u32 changedOutside = 0;
        for (i32 y = 0; y < w->Height; ++y)
            for (i32 x = 0; x < w->Width; ++x) {
                if (inside(x, y) && x >= PX0 && x <= PX1 && y >= PY0 && y <= PY1) continue;
                const size_t at = (size_t)y * w->Pitch + (size_t)x * bytes;
                if (memcmp(&drawn[at], &background[at], bytes) != 0) ++changedOutside;
            }
        EXPECT_EQ(changedOutside, 0u);
        // Pixels the two draw alike: the overlap's interior, exactly the
        // nearer quad's colour; and the whole checker, its right column (a
        // rasteriser's row ends inside it) and every texel column in place.
        struct Box {
            i32 x0, y0, x1, y1; // x1 and y1 not included
        };
        for (const Box &b : {Box{55, 45, 78, 58}, Box{20, 100, 85, 164}})
            for (i32 y = b.y0; y < b.y1; ++y)
                for (i32 x = b.x0; x < b.x1; ++x) {
                    const size_t at = (size_t)y * w->Pitch + (size_t)x * bytes;
                    ASSERT_EQ(memcmp(&drawn[at], &softBytes[at], bytes), 0) << x << "," << y;
                }
        EXPECT_TRUE(raster_test::MatchesGolden(device, GoldenName()));
    }
    static std::string GoldenName() {
        return "device_quads_" + std::to_string(BITS) + (Z ? "z" : "");
    }

    u16 view = NO_HANDLE;
    std::vector<u8> background, drawn;
    std::deque<std::vector<TCoord>> coords;
};

} // namespace device_test
