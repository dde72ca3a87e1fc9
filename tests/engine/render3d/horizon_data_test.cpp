// The generated horizon files: read without a report; the ring's quads face a
// viewer inside it; a frame with horizon and floor draws sky, ground and
// floor at each pixel size.
#include <cmath>
#include "engine/core/qmalloc.h"
#include "engine/display2d/palette.h"
#include "engine/render3d/camera.h"
#include "engine/render3d/projection.h"
#include "engine/world3d/point_transform.h"
#include "tests/engine/render3d/frame_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/datagen/horizon_files.h"

namespace {

using namespace frame_test;

class HorizonDataTest : public FrameTest, public ::testing::WithParamInterface<u16> {
  protected:
    u16 Bits() const override { return GetParam(); }
    std::string Limits() const override { return FrameTest::Limits() + "MaxPolys 200\n"; }
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        SystemFlags |= SF_DATA_DIRECTORY;
        HeadlessClearConsole();
        ASSERT_EQ(ReadTextures("3d\\horizon.tex", 1, 1), 0);
        ASSERT_EQ(ReadRom("3d\\horizon.obs"), 0);
        EXPECT_EQ(Console(), "");
    }
    void TearDown() override {
        SystemFlags &= ~SF_DATA_DIRECTORY;
        FrameTest::TearDown();
    }
};

TEST_P(HorizonDataTest, TheTexturesAndTheRingAreAsDescribed) {
    struct Expected {
        const char *name;
        u16 type, width, height;
    } textures[] = {{"sky", TEX_MAP1, 64, 64},
                    {"ground", TEX_MAP1, 64, 64},
                    {"horizon", TEX_MAP4, 64, 32},
                    {"floor", TEX_FLOOR, FLOOR_TEXELS, FLOOR_TEXELS}};
    for (const Expected &e : textures) {
        const Texture *t = FindTexture(e.name);
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->Type, e.type) << e.name;
        EXPECT_EQ(t->Width, e.width) << e.name;
        EXPECT_EQ(t->Height, e.height) << e.name;
        EXPECT_EQ(t->Bits, 8) << e.name;
        EXPECT_NE(t->Pixels, nullptr) << e.name;
    }
    const RomObject *ring = FindRomObject("backdrop");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->PointCount, 4 * HORIZON_RING_QUADS);
    ASSERT_EQ(ring->FacetCount, HORIZON_RING_QUADS);
    // The angle about the centre of a facet's corner, in quads' angles.
    auto turn = [&](u32 f, u32 corner) {
        const RomCoord &p = ring->Coords[ring->Facets[f].Points[corner]];
        return std::atan2((double)p.Z, (double)p.X) * HORIZON_RING_QUADS / (2 * M_PI);
    };
    for (u32 f = 0; f < ring->FacetCount; ++f) {
        EXPECT_EQ(ring->Facets[f].PointCount, 4);
        EXPECT_EQ(ring->Facets[f].Front, FindTexture("horizon"));
        EXPECT_EQ(ring->Facets[f].Back, nullptr);
        // Its left edge (corners 0 and 3) reaches past the right edge (corners
        // 1 and 2) of the quad to its left by the overlap, so that the columns
        // a band leaves at its right are drawn by its neighbour.
        const u32 left = (f + 1) % HORIZON_RING_QUADS;
        for (u32 corner : {0u, 3u}) {
            double past = turn(f, corner) - turn(left, 1);
            past -= HORIZON_RING_QUADS * std::floor(past / HORIZON_RING_QUADS);
            EXPECT_NEAR(past, HORIZON_RING_OVERLAP, 0.001) << f << " " << corner;
        }
    }
}

// Seen from a viewer inside the ring, every quad before it runs clockwise on
// the screen, the side that shows the front texture, from its top-left
// corner: a band spans its first corner's column to its third's and stands on
// its last two corners, and one begun elsewhere is reversed and not drawn.
TEST_P(HorizonDataTest, EveryQuadFacesTheCentre) {
    const RomObject *ring = FindRomObject("backdrop");
    ASSERT_NE(ring, nullptr);
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    u32 seen = 0;
    for (i32 turn = 0; turn < 8; ++turn) {
        const float a = (float)turn * 0.785398f;
        vp->WantedEye = FloatVector4{{300, 500, -200}, 0};
        vp->WantedTarget =
            FloatVector4{{300 + 1000 * std::cos(a), 400, -200 + 1000 * std::sin(a)}, 0};
        UpdateCamera(vp);
        for (u32 f = 0; f < ring->FacetCount; ++f) {
            const Facet &facet = ring->Facets[f];
            ScreenVertex screen[4];
            bool before = true;
            for (u32 i = 0; i < 4; ++i) {
                const RomCoord &p = ring->Coords[facet.Points[i]];
                const FloatVector world{(float)p.X, (float)p.Y, (float)p.Z};
                ScreenVertex view{};
                WorldToView(vp, &world, &view);
                before = before && view.Z > vp->Near;
                ProjectPoint(vp, &view, &screen[i]);
            }
            if (!before) continue;
            ++seen;
            EXPECT_EQ(ScreenWinding(screen), 1) << "turn " << turn << " quad " << f;
            EXPECT_TRUE(screen[0].X < screen[1].X && screen[3].X < screen[2].X &&
                        screen[0].Y < screen[3].Y && screen[1].Y < screen[2].Y)
                << "turn " << turn << " quad " << f;
        }
    }
    EXPECT_GE(seen, 16u);
}

// The race's flags and the smoke scene's: horizon (with bands) or horizon and
// floor; the quads go to their converters and the floor is drawn in the lower
// half, none of it in the upper.
TEST_P(HorizonDataTest, AFrameDrawsSkyGroundAndFloor) {
    for (u16 flags : {(u16)0x0404, (u16)0x0104}) {
        u16 h = OpenViewPort(0, 300, -900, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 320, 1, 1000000, 0,
                             300, 1000, 0, window, 0, 0, flags);
        ASSERT_NE(h, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(h), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        ASSERT_EQ(SetViewPortClear(0), 0);
        Log.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        ViewPort *vp = ViewPortPointer(h);
        EXPECT_NE(vp->HorizonUpper, nullptr) << flags;
        if (Bits() == 16) {
            ASSERT_EQ(NumHardPolygons, 2u) << flags;
            // Cut to the port, each quad carries its coordinates in a
            // temporary copy of its texture.
            const Texture *ground = HardPolygonPool[0].Node->Texture;
            const Texture *sky = HardPolygonPool[1].Node->Texture;
            EXPECT_TRUE(SameTextureName(ground->Name, "ground") &&
                        SameTextureName(sky->Name, "sky"));
            EXPECT_TRUE((ground->Flags & TXF_TEMPORARY) && (sky->Flags & TXF_TEMPORARY));
        } else {
            ASSERT_EQ(Log.size(), 2u) << flags;
            EXPECT_EQ(Log[0].type, TEX_MAP1);
            EXPECT_EQ(Log[1].type, TEX_MAP1);
        }
        ::Window *w = WindowPointer(window);
        const u8 *pixels = WGetDrawBuffer(w);
        u32 upper = 0, lower = 0;
        for (i32 y = 0; y < HEIGHT; ++y)
            for (i32 x = 0; x < WIDTH * (i32)w->PixelBytes; ++x)
                (y < HEIGHT / 2 ? upper : lower) += pixels[(size_t)y * w->Pitch + x] != 0;
        EXPECT_EQ(upper, 0u) << flags;
        if (flags & VPF_FLOOR) {
            EXPECT_GT(lower, (u32)(WIDTH * HEIGHT / 4)) << flags;
        } else {
            EXPECT_EQ(lower, 0u) << flags;
        }
        ASSERT_EQ(CloseViewPort(h), 0);
    }
}

// A hundred frames of sky, ground and floor through the engine's converters,
// with and without bands' tables and on both paths at 2 bytes, take nothing
// from QMalloc.
TEST_P(HorizonDataTest, AHundredFramesAllocateNothing) {
    InstallRasterConverters();
    u16 h = OpenViewPort(0, 300, -900, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 320, 1, 1000000, 0, 300,
                         1000, 0, window, 0, 0, 0x0104);
    ASSERT_NE(h, NO_HANDLE);
    ASSERT_EQ(SetCurrentViewPort(h), 0);
    ASSERT_EQ(ViewPortOn(), 0);
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_EQ(UpdateViewPort(h), 0);
    const u64 calls = QMallocCalls();
    for (int frame = 0; frame < 100; ++frame) {
        vp->Flags = (u16)((vp->Flags & ~(VPF_FLOOR | VPF_RASTER_FLAG10)) |
                          (frame & 1 ? VPF_FLOOR : VPF_RASTER_FLAG10));
        RenderFlags = frame & 2 ? RenderFlags | RENDER_SOFTWARE : RenderFlags & ~RENDER_SOFTWARE;
        vp->WantedEye.X = (float)(frame * 10);
        vp->Roll = (i16)(frame * 7);
        ASSERT_EQ(UpdateViewPort(h), 0);
    }
    EXPECT_EQ(QMallocCalls(), calls);
}

INSTANTIATE_TEST_SUITE_P(Depths, HorizonDataTest, ::testing::Values(8, 16, 32),
                         [](const auto &info) { return std::to_string(info.param) + "Bits"; });

} // namespace
