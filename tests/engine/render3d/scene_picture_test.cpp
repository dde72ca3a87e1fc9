// The generated 3D scene: its files read as described, its solids wound for
// drawing from outside, its first frame at 160 x 120 at each depth against a
// golden picture, and a hundred frames of the camera's round drawn without
// taking memory.
#include <cmath>
#include <string>
#include "engine/core/keys.h"
#include "engine/core/qmalloc.h"
#include "engine/display2d/screen_palette.h"
#include "engine/render3d/render_support.h"
#include "engine/render3d/shape_prep.h"
#include "engine/render3d/viewport_update.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/ram_object.h"
#include "platform/host/headless/headless.h"
#include "tests/engine/render3d/picture_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/datagen/datagen.h"
#include "tools/smoke_scene.h"

namespace {

class ScenePictureTest : public GeneratedPictureTest {
  protected:
    void SetUp() override {
        GeneratedPictureTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(LoadSmokeScene(&objects, &lights));
        EXPECT_EQ(HeadlessConsoleText(), "");
        view = OpenSmokeView(window, WIDTH, HEIGHT, objects, lights);
        ASSERT_NE(view, NO_HANDLE);
        vp = ViewPortPointer(view);
        if (Bits() != 8) SelectSoftwareRender();
    }

    std::string Name(const char *what) const {
        return std::string(what) + "_" + std::to_string(Bits()) + "bit";
    }

    u16 view = NO_HANDLE;
    i16 objects = -1, lights = -1;
    ViewPort *vp = nullptr;
};

// What the first frame must show (looked at 4x for each depth): on black, the
// cube left of the middle turned an eighth, light on its top and upper faces
// and darkening downwards (each corner's normal is shared by three faces, so
// the light runs smoothly over its edges); the post behind, between the two,
// at its third level: three sides of a six-sided magenta prism, darkest at
// the left, brightest at the right towards the lamp; the ball right of the
// middle, blue, lit from above and darker below, at 16 and 32 bits with a
// shine at its top and none on its dark side; beyond them, seen from low, the
// landscape patch up to the horizon: a band of green cells, flat at the left
// and striped grass at the right, with sand and chequered earth cells along
// its far edge.
TEST_P(ScenePictureTest, TheFirstFrameShowsTheScene) {
    PlaceSmokeCamera(vp, 0);
    ASSERT_EQ(UpdateViewPort(view), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), Name("scene")));
}

TEST_P(ScenePictureTest, AHundredFramesOfTheRoundTakeNoMemory) {
    PlaceSmokeCamera(vp, 0);
    ASSERT_EQ(UpdateViewPort(view), 0);
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    for (u32 k = 1; k <= 100; ++k) {
        PlaceSmokeCamera(vp, k * 7);
        ASSERT_EQ(UpdateViewPort(view), 0);
        DumpWindow(window);
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
}

// The files give what the scene is described with; each solid's faces run
// clockwise as seen from outside, so that its facet normals point out.
TEST_P(ScenePictureTest, TheSceneIsAsDescribed) {
    const RomObject *ball = FindRomObject("ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->PointCount, 86);
    EXPECT_EQ(ball->FacetCount, 96);
    EXPECT_EQ(ball->Flags & (SHF_LIT | SHF_SHINY | SHF_BOUNDS), SHF_LIT | SHF_SHINY | SHF_BOUNDS);
    for (const char *name : {"ball", "lod0", "lod1", "lod2", "lod3", "cube"}) {
        const RomObject *s = FindRomObject(name);
        ASSERT_NE(s, nullptr) << name;
        FloatVector middle{0, 0, 0};
        for (u16 i = 0; i < s->PointCount; ++i)
            middle.X += s->Coords[i].X, middle.Y += s->Coords[i].Y, middle.Z += s->Coords[i].Z;
        middle = FloatVector{middle.X / s->PointCount, middle.Y / s->PointCount,
                             middle.Z / s->PointCount};
        for (u16 f = 0; f < s->FacetCount; ++f) {
            const Facet &facet = s->Facets[f];
            FloatVector n, centre{0, 0, 0};
            CalcFacetNormalFloat(s, &facet, &n);
            for (u16 k = 0; k < facet.PointCount; ++k) {
                const RomCoord &p = s->Coords[facet.Points[k]];
                centre.X += p.X, centre.Y += p.Y, centre.Z += p.Z;
            }
            const float out = n.X * (centre.X / facet.PointCount - middle.X) +
                              n.Y * (centre.Y / facet.PointCount - middle.Y) +
                              n.Z * (centre.Z / facet.PointCount - middle.Z);
            EXPECT_GT(out, 0.0f) << name << " facet " << f;
        }
    }
    const RamObject *post = FindRamObject("post", (u16)objects);
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->Flags & ROF_DETAIL_LEVELS);
    for (u32 k = 0; k < SMOKE_DETAIL_LEVELS; ++k) {
        EXPECT_EQ(post->DetailShapes[k], FindRomObject(("lod" + std::to_string(k)).c_str())) << k;
        EXPECT_EQ(post->DetailDistances[k], (u32)SMOKE_DETAIL_SWITCHES[k]) << k;
    }
    const RamObject *patch = FindRamObject("patch", (u16)objects);
    ASSERT_NE(patch, nullptr);
    ASSERT_LT(patch->Shape->Landscape, MAXLANDSCAPES);
    const Landscape *land = Landscapes[patch->Shape->Landscape];
    ASSERT_NE(land, nullptr);
    for (u32 k = 0; k < 4; ++k)
        EXPECT_EQ(land->CellTextures[k], FindTexture(("meshcol" + std::to_string(k)).c_str())) << k;
    EXPECT_EQ(land->CellTextures[4], nullptr);
    EXPECT_NE(FindRamObject("cube", (u16)objects), nullptr);
    EXPECT_NE(FindRamObject("ball", (u16)objects), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScenePictureTest, ::testing::Values(8, 16, 32),
                         [](const ::testing::TestParamInfo<u16> &info) {
                             return std::to_string(info.param) + "bit";
                         });

} // namespace
