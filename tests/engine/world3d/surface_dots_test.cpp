// Surfaces seen through a viewport (dots on the window at the projections of
// the cell points, nothing without a viewport), and surfaces made over meshes
// the shape reader read: a mesh of its own and a patch of the generated
// landscape, each the same surface as a mesh made in code of the same heights.
#include <cmath>
#include <set>
#include <utility>
#include <vector>
#include "engine/display2d/draw_state.h"
#include "engine/display2d/window.h"
#include "engine/render3d/projection.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/mesh_objects.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/surface.h"
#include "tests/engine/render3d/frame_fixture.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/landscape_files.h"

namespace {

using namespace frame_test;
using Pixel = std::pair<i32, i32>;

class SurfaceDotsTest : public FrameTest {
  protected:
    // A flat 4 x 4 mesh (one cell) whose surface spans x -50..50 and z
    // 700..600 at height -50, in front of the eye.
    u16 Flat(float dx = 0) {
        const float at[3] = {-150 + dx, -50, 800};
        const std::vector<u16> heights(16, 0);
        RamObject *o = MakeMeshObject(at, 4, 4, 100, 100, heights.data());
        EXPECT_NE(o, nullptr);
        snprintf(o->Name, NAMECHARS, "flat%d", (int)dx);
        return MakeSurfaceCoeffs(o->Name, 0, 0);
    }
    // The pixels of colour 15 in the window.
    static std::set<Pixel> Dots() {
        std::set<Pixel> dots;
        for (i32 y = 0; y < HEIGHT; ++y)
            for (i32 x = 0; x < WIDTH; ++x)
                if (DrawBuffer[y * LineBytes + x] == 15) dots.insert({x, y});
        return dots;
    }
    // Where the cell points at fractions 0 and 1/2 each way project.
    static std::set<Pixel> Expected(u16 slot) {
        std::set<Pixel> want;
        for (float u : {0.0f, 0.5f})
            for (float w : {0.0f, 0.5f}) {
                FloatVector p;
                EXPECT_EQ(SurfaceCellPoint((i16)slot, 0, u, w, &p), 0);
                const FloatVector4 world{{p.X, p.Y, p.Z}, 1};
                ScreenVertex s{};
                EXPECT_NE(ProjectToViewPort(&world, &s), nullptr);
                want.insert({(i32)s.X, (i32)s.Y});
            }
        return want;
    }
};

// Each cell point at the steps is a dot of colour 15 where it projects;
// nothing else is drawn.
TEST_F(SurfaceDotsTest, DotsLieWhereTheCellPointsProject) {
    OpenView();
    ASSERT_EQ(SetCurrentWindow(window), 0);
    ASSERT_EQ(ClearWindow(window), 0);
    const u16 a = Flat(), b = Flat(120);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(DrawSurfaceDots((i16)a, 0.5f, 0.5f), 0);
    const std::set<Pixel> first = Expected(a);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(Dots(), first);
    ASSERT_EQ(ClearWindow(window), 0);
    EXPECT_EQ(DrawAllSurfaceDots(0.5f, 0.5f), 0);
    std::set<Pixel> both = first;
    for (const Pixel &p : Expected(b)) both.insert(p);
    EXPECT_EQ(Dots(), both);
}

// Without a viewport nothing is drawn; a bad slot or a step that is not above
// 0 draws nothing either and answers 65535.
TEST_F(SurfaceDotsTest, NothingIsDrawnWithoutAViewportOrForBadArguments) {
    OpenView();
    ASSERT_EQ(SetCurrentWindow(window), 0);
    ASSERT_EQ(ClearWindow(window), 0);
    const u16 slot = Flat();
    EXPECT_EQ(DrawSurfaceDots(7, 0.5f, 0.5f), 65535);
    EXPECT_EQ(DrawSurfaceDots(-1, 0.5f, 0.5f), 65535);
    EXPECT_EQ(DrawSurfaceDots((i16)slot, 0.0f, 0.5f), 65535);
    EXPECT_EQ(DrawSurfaceDots((i16)slot, 0.5f, NAN), 65535);
    EXPECT_TRUE(Dots().empty());
    ViewPort *vp = CurrentViewPort;
    CurrentViewPort = nullptr;
    EXPECT_EQ(DrawSurfaceDots((i16)slot, 0.25f, 0.25f), 0);
    EXPECT_EQ(DrawAllSurfaceDots(0.25f, 0.25f), 0);
    EXPECT_TRUE(Dots().empty());
    const FloatVector4 world{{0, 0, 700}, 1};
    ScreenVertex s{};
    EXPECT_EQ(ProjectToViewPort(&world, &s), nullptr);
    CurrentViewPort = vp;
    ScreenVertex view{}, want{};
    const FloatVector w{0, 0, 700};
    WorldToView(vp, &w, &view);
    ProjectPoint(vp, &view, &want);
    ASSERT_EQ(ProjectToViewPort(&world, &s), &s);
    EXPECT_EQ(s.X, want.X);
    EXPECT_EQ(s.Y, want.Y);
    EXPECT_EQ(s.Z, want.Z);
}

class SurfaceSourcesTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        HeadlessClearConsole();
    }

    static std::vector<float> Block(u16 slot) {
        const Surface &s = Surfaces[slot];
        return std::vector<float>(s.Coefficients,
                                  s.Coefficients + s.CellCount * SURFACE_CELL_FLOATS);
    }
    // A surface over an instance of the shape at the position, and one over a
    // mesh made in code of the same grid; both slots.
    static std::pair<u16, u16> Twins(const char *shape, FloatVector at) {
        RamObject *read = CreateRamObject("read", shape);
        EXPECT_NE(read, nullptr);
        read->Position = at;
        const RomObject *m = read->Shape;
        std::vector<u16> heights;
        for (u16 z = 0; z < m->MeshDown; ++z)
            for (u16 x = 0; x < m->MeshAcross; ++x)
                heights.push_back(m->Heights[z * m->RowStride + x]);
        const float p[3] = {at.X, at.Y, at.Z};
        RamObject *made = MakeMeshObject(p, (i16)m->MeshAcross, (i16)m->MeshDown, (i16)m->CellSizeX,
                                         (i16)m->CellSizeZ, heights.data());
        EXPECT_NE(made, nullptr);
        snprintf(made->Name, NAMECHARS, "made");
        return {MakeSurfaceCoeffs("read", 0, 0), MakeSurfaceCoeffs("made", 0, 0)};
    }
};

// The generated mesh read from its shape file: its one cell passes through
// its inner grid points, as the same mesh made in code does.
TEST_F(SurfaceSourcesTest, AMeshReadFromAShapeFileMakesASurface) {
    ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
    ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
    const auto [read, made] = Twins("ground", FloatVector{1000, 50, 2000});
    ASSERT_EQ(read, 0);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(Surfaces[read].CellCount, 1);
    EXPECT_EQ(Block(read), Block(made));
    // Grid point (1, 1) is where the cell begins: height 15, raised by 2.
    FloatVector p;
    ASSERT_EQ(SurfacePoint((i16)read, 1500, 1500, &p), 0);
    EXPECT_NEAR(p.Y, 50 + (15 << 2), 1e-3);
}

// A patch of the generated landscape: 8 x 8 cells of points make 6 x 6 cells
// of surface, each beginning at its landscape grid point.
TEST_F(SurfaceSourcesTest, ALandscapePatchMakesASurface) {
    ASSERT_EQ(ReadRom("3d\\land.obs"), 0);
    EXPECT_EQ(Console(), "");
    const FloatVector at{-5000, 100, 90000};
    const auto [read, made] = Twins("patch", at);
    ASSERT_EQ(read, 0);
    ASSERT_EQ(made, 1);
    const Surface &s = Surfaces[read];
    EXPECT_EQ(s.CellsAcross, LAND_PATCH_CELLS - 2);
    EXPECT_EQ(s.CellsDown, LAND_PATCH_CELLS - 2);
    EXPECT_EQ(Block(read), Block(made));
    const float cell = LAND_PATCH_CELL_SIZE;
    for (i32 r = 0; r < s.CellsDown; ++r)
        for (i32 c = 0; c < s.CellsAcross; ++c) {
            FloatVector p;
            ASSERT_EQ(SurfacePoint((i16)read, s.X0 + c * cell, s.Z0 - r * cell, &p), 0);
            const i32 h = (i16)LandHeight(LAND_PATCH_X + c + 1, LAND_PATCH_Z + r + 1);
            EXPECT_NEAR(p.Y, at.Y + (float)(h << 2), 0.05f) << c << "," << r;
        }
}

} // namespace
