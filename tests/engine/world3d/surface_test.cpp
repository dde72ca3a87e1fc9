// Curved surfaces: making them from mesh instances (shapes and instances filled
// in by hand here), evaluating, recomputing, writing and reading both file
// forms, and the files and grids that cannot make a surface.
#include <cmath>
#include <string>
#include <vector>
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/surface.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/surface_files.h"

namespace {

class SurfaceTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        HeadlessClearConsole();
        closedUsage = QMallocUsage();
    }

    // A mesh shape of its own heights and an instance of it at the position,
    // appended to the current object list.
    RamObject *Mesh(const char *name, FloatVector at, i32 across, i32 down, i32 cw, i32 cd,
                    std::vector<u16> heights) {
        grids.push_back(std::move(heights));
        RomObject *shape = AllocRomObject();
        shape->Kind = SHAPE_MESH;
        shape->MeshAcross = (u16)across;
        shape->MeshDown = (u16)down;
        shape->RowStride = (u16)across;
        shape->GridHeight = (u16)down;
        shape->Heights = grids.back().data();
        shape->CellSizeX = (u16)cw;
        shape->CellSizeZ = (u16)cd;
        shape->Landscape = NO_LANDSCAPE;
        RamObject *r = AllocRamObject();
        snprintf(r->Name, NAMECHARS, "%s", name);
        r->Shape = shape;
        r->Position = at;
        r->Flags = ROF_VISIBLE;
        ObjectListNode *node = ObjectListFree;
        ObjectListFree = node->Next;
        if (ObjectListFree) ObjectListFree->Prev = nullptr;
        node->Object = r;
        node->Next = nullptr;
        node->Prev = nullptr;
        ObjectListNode **end = &ObjectLists[CurrentObjectList];
        while (*end) {
            node->Prev = *end;
            end = &(*end)->Next;
        }
        *end = node;
        return r;
    }
    RamObject *Flat(const char *name, i32 across, i32 down, u16 height) {
        return Mesh(name, FloatVector{500, 20, 800}, across, down, 100, 50,
                    std::vector<u16>((size_t)(across * down), height));
    }
    // The ramp of the generated files, as a mesh.
    RamObject *Ramp(const char *name) {
        std::vector<u16> heights;
        for (i32 z = 0; z < RAMP_POINTS_DOWN; ++z)
            for (i32 x = 0; x < RAMP_POINTS_ACROSS; ++x)
                heights.push_back((u16)(RAMP_HEIGHT_STEP * x));
        return Mesh(name, FloatVector{RAMP_POSITION[0], RAMP_POSITION[1], RAMP_POSITION[2]},
                    RAMP_POINTS_ACROSS, RAMP_POINTS_DOWN, RAMP_CELL_WIDTH, RAMP_CELL_DEPTH,
                    heights);
    }

    static std::vector<float> Block(u16 slot) {
        const Surface &s = Surfaces[slot];
        return std::vector<float>(s.Coefficients,
                                  s.Coefficients + s.CellCount * SURFACE_CELL_FLOATS);
    }
    static std::vector<float> Shape(u16 slot) {
        const Surface &s = Surfaces[slot];
        return {
            (float)s.CellCount, (float)s.CellsAcross, (float)s.CellsDown, s.X0, s.Z0, s.X1, s.Z1,
            (float)s.CellWidth, (float)s.CellDepth};
    }
    static FloatVector At(u16 slot, float x, float z) {
        FloatVector p{-1, -1, -1};
        EXPECT_EQ(SurfacePoint((i16)slot, x, z, &p), 0) << x << "," << z;
        return p;
    }

    std::vector<std::vector<u16>> grids;
    u64 closedUsage = 0;
};

TEST_F(SurfaceTest, TenByTenPointsMakeSevenBySevenCells) {
    RamObject *r = Flat("flat", 10, 10, 7);
    ASSERT_EQ(MakeSurfaceCoeffs("flat", 0, 0), 0);
    const Surface &s = Surfaces[0];
    EXPECT_EQ(s.Flags, 0);
    EXPECT_EQ(s.Object, r);
    EXPECT_EQ(Shape(0), (std::vector<float>{49, 7, 7, 600, 750, 1300, 400, 100, 50}));
    // Wrapping across x adds the three cells that run back to the grid's
    // start, beyond the bounds, which stay as they were.
    ASSERT_EQ(MakeSurfaceCoeffs("flat", 1, 0), 1);
    EXPECT_EQ(Surfaces[1].Flags, SURF_WRAP_X);
    EXPECT_EQ(Shape(1), (std::vector<float>{70, 10, 7, 600, 750, 1300, 400, 100, 50}));
    ASSERT_EQ(MakeSurfaceCoeffs("flat", 0, 1), 2);
    EXPECT_EQ(Surfaces[2].Flags, SURF_WRAP_Z);
    EXPECT_EQ(Shape(2), (std::vector<float>{70, 7, 10, 600, 750, 1300, 400, 100, 50}));
    // Any number asks for a wrap: the cells follow the bits kept.
    ASSERT_EQ(MakeSurfaceCoeffs("flat", 5, -1), 3);
    EXPECT_EQ(Surfaces[3].Flags, SURF_WRAP_X | SURF_WRAP_Z);
    EXPECT_EQ(Shape(3), (std::vector<float>{100, 10, 10, 600, 750, 1300, 400, 100, 50}));
    // The wrap cells run through the grid's first columns again: the last cell
    // of a row ends where the row's first cell begins.
    FloatVector end, start;
    ASSERT_EQ(SurfaceCellPoint(1, 9, 1.0f, 0.0f, &end), 0);
    ASSERT_EQ(SurfaceCellPoint(1, 0, 0.0f, 0.0f, &start), 0);
    EXPECT_NEAR(end.X, start.X, 1e-3);
    EXPECT_NEAR(end.Z, start.Z, 1e-3);
    EXPECT_EQ(Console(), "");
}

// On a flat mesh every point lies at the instance's height plus the grid's,
// the grid's heights being signed words raised by the height shift.
TEST_F(SurfaceTest, AFlatMeshGivesOneHeightEverywhere) {
    struct Case {
        u16 height;
        float y;
    };
    for (const Case &c : std::vector<Case>{{7, 48}, {0, 20}, {0xFFFD, 8}, {0x8000, 20 - 131072}}) {
        CloseSurfaces();
        Flat("flat", 10, 10, c.height);
        ASSERT_EQ(MakeSurfaceCoeffs("flat", 0, 0), 0);
        for (float x = 600; x < 1300; x += 37.5f)
            for (float z = 750; z > 400; z -= 23.25f) {
                FloatVector p = At(0, x, z);
                ASSERT_EQ(p.Y, c.y) << c.height << " at " << x << "," << z;
                ASSERT_NEAR(p.X, x, 1e-3);
                ASSERT_NEAR(p.Z, z, 1e-3);
            }
        ReleaseObjectListNodes(CurrentObjectList);
    }
}

TEST_F(SurfaceTest, TheStartIsInsideAndTheEndOutside) {
    Flat("flat", 10, 10, 7);
    ASSERT_EQ(MakeSurfaceCoeffs("flat", 1, 1), 0);
    struct Case {
        float x, z;
        i16 result;
    };
    for (const Case &c : std::vector<Case>{{600, 750, 0},
                                           {1299.9f, 400.1f, 0},
                                           {1300, 600, -1},
                                           {700, 400, -1},
                                           {599.99f, 600, -1},
                                           {700, 750.01f, -1},
                                           {NAN, 600, -1},
                                           {700, INFINITY, -1}}) {
        FloatVector p{1, 2, 3};
        EXPECT_EQ(SurfacePoint(0, c.x, c.z, &p), c.result) << c.x << "," << c.z;
    }
    for (i16 slot : {-1, 1, 8}) {
        FloatVector p;
        EXPECT_EQ(SurfacePoint(slot, 700, 600, &p), -1);
        EXPECT_EQ(SurfaceCellPoint(slot, 0, 0, 0, &p), -1);
        EXPECT_EQ(RecalcSurfaceCoeffs(slot), 65535);
    }
    FloatVector p;
    EXPECT_EQ(SurfaceCellPoint(0, -1, 0, 0, &p), -1);
    EXPECT_EQ(SurfaceCellPoint(0, 100, 0, 0, &p), -1);
    ASSERT_EQ(SurfaceCellPoint(0, 99, 0, 0, &p), 0);
}

// The generated ramp, read as text and tagged, is the surface its mesh makes,
// and its points lie on the plane exactly.
TEST_F(SurfaceTest, TheRampFilesAreTheRampMeshsSurface) {
    ASSERT_TRUE(WriteSurfaceFiles(dir));
    ASSERT_EQ(ReadSurfaceFile("3d/ramp.srf"), 0);
    ASSERT_EQ(ReadSurfaceFile("3d/ramp.bbf"), 0);
    Ramp("ramp");
    ASSERT_EQ(MakeSurfaceCoeffs("ramp", 0, 0), 2);
    EXPECT_EQ(Console(), "");
    const std::vector<float> shape = {
        6, 3, 2, RAMP_X0, RAMP_Z0, RAMP_X1, RAMP_Z1, RAMP_CELL_WIDTH, RAMP_CELL_DEPTH};
    for (u16 slot : {0, 1, 2}) {
        EXPECT_EQ(Shape(slot), shape) << slot;
        EXPECT_EQ(Block(slot), Block(0)) << slot;
        for (float fu : {0.0f, 0.25f, 0.5f, 0.875f})
            for (float fw : {0.0f, 0.5f, 0.75f})
                for (i32 cell = 0; cell < 6; ++cell) {
                    float x = RAMP_X0 + RAMP_CELL_WIDTH * ((float)(cell % 3) + fu);
                    float z = RAMP_Z0 - RAMP_CELL_DEPTH * ((float)(cell / 3) + fw);
                    FloatVector p = At(slot, x, z);
                    EXPECT_EQ(p.X, x);
                    EXPECT_EQ(p.Y, RAMP_H0 + RAMP_SLOPE * x) << slot << " " << x << "," << z;
                    EXPECT_EQ(p.Z, z);
                }
    }
    // Read surfaces have no instance and no wraps, so nothing to recompute.
    for (u16 slot : {0, 1}) {
        EXPECT_EQ(Surfaces[slot].Flags, 0);
        EXPECT_EQ(Surfaces[slot].Object, nullptr);
        EXPECT_EQ(RecalcSurfaceCoeffs((i16)slot), 65535);
    }
}

TEST_F(SurfaceTest, WrittenSurfacesReadBackAlike) {
    std::vector<u16> heights;
    for (i32 i = 0; i < 8 * 6; ++i) heights.push_back((u16)((i * 37) % 23 - 11));
    Mesh("hills", FloatVector{-300.5f, 12.25f, 40}, 8, 6, 64, 48, heights);
    Ramp("ramp");
    ASSERT_EQ(MakeSurfaceCoeffs("hills", 1, 0), 0);
    ASSERT_EQ(MakeSurfaceCoeffs("ramp", 0, 0), 1);
    ASSERT_EQ(MakeSurfaceCoeffs("hills", 0, 1), 2);
    ASSERT_EQ(WriteSurfaceFile("out.srf"), 0);
    ASSERT_EQ(ReadSurfaceFile("out.srf"), 0);
    for (u16 slot : {0, 1, 2}) {
        const u16 back = (u16)(slot + 3);
        ASSERT_FALSE(Surfaces[back].Flags & SURF_FREE);
        EXPECT_EQ(Shape(back), Shape(slot));
        std::vector<float> a = Block(slot), b = Block(back);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(b[i], a[i], 1e-6 + 1e-7 * std::fabs(a[i])) << slot << " " << i;
    }
    EXPECT_EQ(Surfaces[6].Flags, SURF_FREE);
    // The text is the system's own: one group per surface in slot order.
    std::string text = ReadFile("out.srf");
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
              "24\n8,3\n-236.500000,-8.000000,83.500000,-152.000000\n");
}

TEST_F(SurfaceTest, RecalculationFollowsTheInstance) {
    RamObject *r = Ramp("ramp");
    ASSERT_EQ(MakeSurfaceCoeffs("ramp", 0, 1), 0);
    r->Position = FloatVector{-50, 7, 11};
    for (u16 &h : grids[0]) h = (u16)(h * 3 + 1);
    ASSERT_EQ(RecalcSurfaceCoeffs(0), 0);
    ASSERT_EQ(MakeSurfaceCoeffs("ramp", 0, 1), 1);
    EXPECT_EQ(Shape(0), Shape(1));
    EXPECT_EQ(Block(0), Block(1));
    EXPECT_EQ(Surfaces[0].X0, -50.0f + RAMP_CELL_WIDTH);
    // An instance whose grid no longer makes those cells is not recomputed.
    r->Shape->MeshAcross = 5;
    EXPECT_EQ(RecalcSurfaceCoeffs(0), 65535);
    r->Shape->MeshAcross = RAMP_POINTS_ACROSS;
    r->Shape->Kind = SHAPE_POLYGON;
    EXPECT_EQ(RecalcSurfaceCoeffs(0), 65535);
}

// A landscape patch is a window on a larger grid: its rows lie the grid's
// width apart, and its surface is that of a mesh of the window's heights.
TEST_F(SurfaceTest, APatchReadsItsRowsAtTheGridsStride) {
    constexpr i32 W = 12, H = 8, X = 3, Z = 2, A = 6, D = 5;
    std::vector<u16> land, window;
    for (i32 z = 0; z < H; ++z)
        for (i32 x = 0; x < W; ++x) land.push_back((u16)((x * 7 + z * 13) % 29));
    for (i32 z = 0; z < D; ++z)
        for (i32 x = 0; x < A; ++x) window.push_back(land[(size_t)((Z + z) * W + X + x)]);
    Mesh("own", FloatVector{0, 0, 0}, A, D, 32, 32, window);
    RamObject *patch = Mesh("patch", FloatVector{0, 0, 0}, A, D, 32, 32, {});
    grids.back() = land;
    patch->Shape->Heights = grids.back().data() + Z * W + X;
    patch->Shape->RowStride = W;
    patch->Shape->GridHeight = H;
    patch->Shape->Landscape = 0;
    ASSERT_EQ(MakeSurfaceCoeffs("own", 1, 0), 0);
    ASSERT_EQ(MakeSurfaceCoeffs("patch", 1, 0), 1);
    EXPECT_EQ(Block(0), Block(1));
    // A stride shorter than a row cannot be a grid.
    patch->Shape->RowStride = A - 1;
    EXPECT_EQ(MakeSurfaceCoeffs("patch", 0, 0), 65535);
}

TEST_F(SurfaceTest, GridsWithoutCellsMakeNoSurface) {
    struct Case {
        i32 across, down;
        i16 wrapX, wrapZ;
        u16 result;
    };
    for (const Case &c : std::vector<Case>{{3, 10, 0, 0, 65535},
                                           {10, 3, 0, 0, 65535},
                                           {3, 10, 1, 0, 0},
                                           {1, 1, 1, 1, 0},
                                           {0, 10, 1, 1, 65535},
                                           {4, 4, 0, 0, 0}}) {
        CloseSurfaces();
        ReleaseObjectListNodes(CurrentObjectList);
        Flat("g", c.across, c.down, 1);
        EXPECT_EQ(MakeSurfaceCoeffs("g", c.wrapX, c.wrapZ), c.result)
            << c.across << "x" << c.down << " wrap " << c.wrapX << c.wrapZ;
    }
    RamObject *poly = Flat("poly", 10, 10, 1);
    poly->Shape->Kind = SHAPE_POLYGON;
    EXPECT_EQ(MakeSurfaceCoeffs("poly", 0, 0), 65535);
    EXPECT_EQ(MakeSurfaceCoeffs("nothing", 0, 0), 65535);
    EXPECT_EQ(MakeSurfaceCoeffs(nullptr, 0, 0), 65535);
    CloseSurfaces();
    Flat("eight", 10, 10, 1);
    for (u16 i = 0; i < MAXSURFACES; ++i) ASSERT_EQ(MakeSurfaceCoeffs("eight", 0, 0), i);
    EXPECT_EQ(MakeSurfaceCoeffs("eight", 0, 0), 65535);
    EXPECT_EQ(Console(), "");
}

// Groups whose numbers cannot make a surface are passed over with a report;
// the groups around them are read.
TEST_F(SurfaceTest, BadGroupsArePassedOver) {
    ASSERT_TRUE(WriteSurfaceFiles(dir));
    const std::string ramp = ReadFile("3d/ramp.srf");
    struct Case {
        const char *what;
        std::string group;
    };
    for (const Case &c : std::vector<Case>{
             {"no cells", "0\n0,0\n0,0,10,-10\n10,10\n"},
             {"negative count", "-6\n-3,2\n0,0,10,-10\n10,10\n"},
             {"count and cells disagree", "6\n3,3\n0,0,10,-10\n10,10\n"},
             {"cells and count both negative", "6\n-3,-2\n0,0,10,-10\n10,10\n"},
             {"count too large", "40000\n200,200\n0,0,10,-10\n10,10\n"},
             {"cells of no width", "1\n1,1\n0,0,10,-10\n0,10\n"},
             {"cells of no depth", "1\n1,1\n0,0,10,-10\n10,0\n" + std::string(12, '\n')},
         }) {
        CloseSurfaces();
        HeadlessClearConsole();
        WriteFile("bad.srf", ramp + c.group + std::string(24, '\n') + "1.5,2,3,4\n" + ramp);
        ASSERT_EQ(ReadSurfaceFile("bad.srf"), 0) << c.what;
        EXPECT_EQ(Console(), "Error : Bad surface in file :  bad.srf\n") << c.what;
        EXPECT_FALSE(Surfaces[0].Flags & SURF_FREE);
        EXPECT_FALSE(Surfaces[1].Flags & SURF_FREE) << c.what;
        EXPECT_TRUE(Surfaces[2].Flags & SURF_FREE) << c.what;
        EXPECT_EQ(Block(1), Block(0));
    }
    // A group that ends before its cell sizes is passed over; one that ends
    // among its coefficients keeps zeros where nothing was read.
    for (const std::string &cut : {std::string("6\n"), std::string("6\n3,2\n0,0,10,-10\n")}) {
        CloseSurfaces();
        HeadlessClearConsole();
        WriteFile("cut.srf", ramp + cut);
        ASSERT_EQ(ReadSurfaceFile("cut.srf"), 0);
        EXPECT_EQ(Console(), "Error : Bad surface in file :  cut.srf\n");
        EXPECT_TRUE(Surfaces[1].Flags & SURF_FREE);
    }
    CloseSurfaces();
    HeadlessClearConsole();
    const size_t cellLines = ramp.size() - 1; // without the last newline
    std::string half = ramp.substr(0, ramp.rfind('\n', cellLines - 1) + 1);
    WriteFile("half.srf", half);
    ASSERT_EQ(ReadSurfaceFile("half.srf"), 0);
    EXPECT_EQ(Console(), "");
    std::vector<float> whole;
    {
        ASSERT_EQ(ReadSurfaceFile("3d/ramp.srf"), 0);
        whole = Block(1);
    }
    std::vector<float> kept = Block(0);
    // Only the last line, the last cell's z coefficients of b = 0..3 at a = 3, is zero.
    for (size_t i = 0; i < kept.size(); ++i) {
        bool last =
            i >= 5 * SURFACE_CELL_FLOATS && (i % 3) == 2 && (i - 5 * SURFACE_CELL_FLOATS) / 12 == 3;
        EXPECT_EQ(kept[i], last ? 0.0f : whole[i]) << i;
    }
    CloseSurfaces();
    EXPECT_EQ(QMallocUsage(), closedUsage);
}

// A surface whose bounds reach past its cells answers only over its cells.
TEST_F(SurfaceTest, PointsOutsideTheCellsAreRefused) {
    std::string lines;
    for (int i = 0; i < 24; ++i) lines += "0,0,0,1\n";
    WriteFile("wide.srf", "2\n2,1\n0,0,1000,-1000\n100,100\n" + lines);
    ASSERT_EQ(ReadSurfaceFile("wide.srf"), 0);
    FloatVector p;
    // Every power of u counts once: u + u^2 + u^3 + 1 at u = 0.5.
    EXPECT_EQ(SurfacePoint(0, 150, -50, &p), 0);
    EXPECT_EQ(p.Y, 1.875f);
    EXPECT_EQ(SurfacePoint(0, 250, -50, &p), -1);
    EXPECT_EQ(SurfacePoint(0, 50, -150, &p), -1);
    WriteFile("far.srf",
              "1\n1,1\n-3e38,3e38,3e38,-3e38\n-2147483647,1\n" + lines.substr(0, 12 * 8));
    ASSERT_EQ(ReadSurfaceFile("far.srf"), 0);
    EXPECT_EQ(SurfacePoint(1, 1e30f, 0, &p), -1);
    EXPECT_EQ(SurfacePoint(1, -1e38f, -1e38f, &p), -1);
    EXPECT_EQ(SurfacePoint(1, -3e38f, 3e38f, &p), 0);
}

TEST_F(SurfaceTest, FindSurfacePointTriesTheSlotsInOrder) {
    ASSERT_TRUE(WriteSurfaceFiles(dir));
    Mesh("low", FloatVector{RAMP_POSITION[0], -1000, RAMP_POSITION[2]}, 6, 5, RAMP_CELL_WIDTH,
         RAMP_CELL_DEPTH, std::vector<u16>(30, 0));
    ASSERT_EQ(MakeSurfaceCoeffs("low", 0, 0), 0);
    ASSERT_EQ(ReadSurfaceFile("3d/ramp.srf"), 0);
    FloatVector p{RAMP_X0 + 10, 999, RAMP_Z0 - 10};
    ASSERT_EQ(FindSurfacePoint(&p), 0);
    EXPECT_EQ(p.Y, -1000.0f);
    CloseSurfaces();
    ASSERT_EQ(ReadSurfaceFile("3d/ramp.srf"), 0);
    ASSERT_EQ(FindSurfacePoint(&p), 0);
    EXPECT_EQ(p.Y, RAMP_H0 + RAMP_SLOPE * p.X);
    FloatVector away{0, 5, 0};
    EXPECT_EQ(FindSurfacePoint(&away), -1);
    EXPECT_EQ((std::vector<float>{away.X, away.Y, away.Z}), (std::vector<float>{0, 5, 0}));
}

TEST_F(SurfaceTest, ReadingWithoutAFreeSlot) {
    ASSERT_TRUE(WriteSurfaceFiles(dir));
    for (int i = 0; i < MAXSURFACES; ++i) ASSERT_EQ(ReadSurfaceFile("3d/ramp.bbf"), 0);
    EXPECT_EXIT(ReadSurfaceFile("3d/ramp.srf"), ::testing::ExitedWithCode(7), "");
    Warnings = -1;
    EXPECT_EQ(ReadSurfaceFile("3d/ramp.srf"), -1);
    CloseSurfaces();
    EXPECT_EQ(QMallocUsage(), closedUsage);
    for (const Surface &s : Surfaces) EXPECT_EQ(s.Flags, SURF_FREE);
}

// Closing the layer gives every surface's block back.
TEST_F(SurfaceTest, CloseGivesTheBlocksBack) {
    ASSERT_EQ(Close3d(0), 0);
    const u64 closed = QMallocUsage();
    ASSERT_EQ(OpenDefaults(), 0);
    ASSERT_TRUE(WriteSurfaceFiles(dir));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(ReadSurfaceFile("3d/ramp.srf"), 0);
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EQ(QMallocUsage(), closed);
}

} // namespace
