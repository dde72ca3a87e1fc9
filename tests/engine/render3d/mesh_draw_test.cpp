// Meshes drawn cell by cell: only whole cells that face the camera, each with
// the texture its information word names in the landscape's table or the
// default one; heights as the two routines read them; and the class of a
// shape's bounds against the view on each side of its boundaries.
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>
#include "engine/render3d/camera.h"
#include "engine/render3d/mesh_draw.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/projection.h"
#include "engine/render3d/shape_prep.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/landscape.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class MeshDrawTest : public FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        handle = OpenView();
        vp = ViewPortPointer(handle);
        UpdateCamera(vp);
    }
    void TearDown() override {
        for (Landscape *&l : Landscapes) l = nullptr;
        FrameTest::TearDown();
    }

    // A mesh of across x down points, cells of 200 x 200, heights 0 and every
    // information word given by info(column, row).
    template <class F> RamObject *Mesh(u16 across, u16 down, FloatVector at, F info) {
        RomObject *s = AllocRomObject();
        s->Kind = SHAPE_MESH;
        s->MeshAcross = across;
        s->MeshDown = down;
        s->RowStride = across;
        s->GridHeight = down;
        s->CellSizeX = s->CellSizeZ = 200;
        s->Landscape = NO_LANDSCAPE;
        heights.emplace_back((size_t)across * down, 0);
        infos.emplace_back((size_t)across * down, 0);
        for (u16 r = 0; r < down; ++r)
            for (u16 c = 0; c < across; ++c) infos.back()[(size_t)r * across + c] = info(c, r);
        s->Heights = heights.back().data();
        s->Info = infos.back().data();
        s->Draw = DrawMeshObject;
        RamObject *o = AllocRamObject();
        o->Shape = s;
        o->Flags |= ROF_VISIBLE;
        o->Position = at;
        return o;
    }

    // A frame's lists emptied and the viewport's port selected, as an update
    // does before its objects are drawn.
    void BeginFrame() {
        ResetFrameLists();
        ForgetDefaultMeshTextures();
        SelectPort(vp->PortHandle);
    }

    // The polygons of the group the mesh made: (texture, vertex count).
    std::vector<std::pair<Texture *, u16>> Cells() {
        std::vector<std::pair<Texture *, u16>> out;
        if (PolygonTreeNext == PolygonTreePool) return out;
        std::vector<PolygonNode *> stack{PolygonTreePool[0].Group};
        while (!stack.empty()) {
            PolygonNode *n = stack.back();
            stack.pop_back();
            if (!n) continue;
            out.push_back({n->Texture, n->VertexCount});
            stack.push_back(n->Nearer);
            stack.push_back(n->Farther);
        }
        return out;
    }

    u16 handle = NO_HANDLE;
    ViewPort *vp = nullptr;
    std::vector<std::vector<u16>> heights, infos;
};

using MeshDrawDeathTest = MeshDrawTest;

// Three cells in a row below the eye, the first reaching past the port's
// left edge: it is left out whole. A flat texture's cell is two triangles,
// a mapped one's a quad.
TEST_F(MeshDrawTest, OnlyWholeCellsInsideTheViewAreDrawn) {
    Texture *t[3] = {Tex(TEX_FLAT, 1, "meshcol0"), Tex(TEX_FLAT, 2, "meshcol1"),
                     Tex(TEX_MAP1, 3, "meshcol2")};
    RamObject *o = Mesh(4, 2, FloatVector{-700, -100, 1200}, [](u16 c, u16) { return (u16)c; });
    BeginFrame();
    EXPECT_EQ(DrawMeshPolygons(o, nullptr, vp), 0);
    std::multiset<std::pair<Texture *, u16>> cells;
    for (auto &c : Cells()) cells.insert(c);
    EXPECT_EQ(cells, (std::multiset<std::pair<Texture *, u16>>{{t[1], 3}, {t[1], 3}, {t[2], 4}}));
    // The group sorts at the depth of the grid's middle, at ground level.
    EXPECT_EQ(PolygonTreePool[0].Depth, 1200.0f);
}

// The same grid above the eye is seen from below: its cells turn the other
// way on the screen and none is drawn.
TEST_F(MeshDrawTest, CellsSeenFromBelowAreNotDrawn) {
    Tex(TEX_FLAT, 1, "meshcol0");
    Tex(TEX_MAP1, 3, "meshcol1");
    RamObject *o = Mesh(3, 2, FloatVector{-200, 100, 1200}, [](u16 c, u16) { return (u16)c; });
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    EXPECT_TRUE(Cells().empty());
}

// Cell numbers past the textures there are, and numbers whose texture is
// missing from the table, leave their cells out; the rest draw.
TEST_F(MeshDrawTest, ACellWithoutATextureIsLeftOut) {
    Texture *one = Tex(TEX_MAP1, 3, "meshcol1");
    RamObject *o = Mesh(4, 2, FloatVector{-300, -100, 1200}, [](u16 c, u16) {
        return (u16)(c == 1 ? 1 : c == 0 ? 7 : 0x1200);
    });
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    const auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].first, one);
}

// Landscape 0xFFFF: the default table ("meshcol" numbers); a patch (0..3):
// its landscape's own table, whatever textures of those names exist.
TEST_F(MeshDrawTest, APatchTakesItsLandscapesTexturesAndOtherMeshesTheDefaultOnes) {
    Texture *byName = Tex(TEX_MAP1, 3, "MeshCol5");
    Texture *own = Tex(TEX_MAP1, 4, "grass");
    static Landscape land{};
    land.CellTextures[5] = own;
    Landscapes[2] = &land;
    RamObject *o = Mesh(2, 2, FloatVector{-100, -100, 1200}, [](u16, u16) { return (u16)0x4005; });
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    auto cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].first, byName);
    EXPECT_EQ(DefaultMeshTextures[5], byName);

    o->Shape->Landscape = 2;
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].first, own);

    // Without its landscape a patch draws nothing; a number past the four
    // landscapes is no patch's.
    Landscapes[2] = nullptr;
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    EXPECT_TRUE(Cells().empty());
    o->Shape->Landscape = MAXLANDSCAPES;
    BeginFrame();
    DrawMeshPolygons(o, nullptr, vp);
    cells = Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].first, byName);
}

// The default table is read again in every update: a texture freed between
// updates is not drawn from it.
TEST_F(MeshDrawTest, TheDefaultTableIsFilledAgainEachUpdate) {
    Texture *t = Tex(TEX_MAP1, 3, "meshcol0");
    RamObject *o = Mesh(2, 2, FloatVector{-100, -100, 1200}, [](u16, u16) { return (u16)0; });
    Append(o, 0);
    EXPECT_EQ(UpdateViewPort(handle), 0);
    EXPECT_EQ(DefaultMeshTextures[0], t);
    FreeTexture(t);
    EXPECT_EQ(UpdateViewPort(handle), 0);
    EXPECT_EQ(DefaultMeshTextures[0], nullptr);
    EXPECT_TRUE(Cells().empty());
}

// Heights are the grid's words shifted by the mesh height shift, unsigned
// for the usual routine and signed for the 16-bit one; each point's light is
// the high byte of its information word.
TEST_F(MeshDrawTest, HeightsAndLightsAreReadAsEachRoutineReadsThem) {
    Tex(TEX_MAP1, 3, "meshcol0");
    struct Case {
        u16 height;
        i16 (*draw)(RamObject *, LightListNode *, ViewPort *);
        float y;
    } cases[] = {{10, DrawMeshPolygons, -100 + 40},
                 {10, DrawMeshPolygons16, -100 + 40},
                 {0xFFF0, DrawMeshPolygons, -100 + 0xFFF0 * 4.0f},
                 {0xFFF0, DrawMeshPolygons16, -100 - 64}};
    for (const Case &c : cases) {
        RamObject *o = Mesh(2, 2, FloatVector{-100, -100, 1200},
                            [](u16 col, u16 row) { return (u16)((col + 2 * row + 1) << 12); });
        o->Shape->Heights[0] = c.height;
        BeginFrame();
        c.draw(o, nullptr, vp);
        // The far left point: row 0, column 0.
        ScreenVertex *first = SparePoints0[0].Z == 1200 ? &SparePoints0[0] : &SparePoints1[0];
        const float want = -c.y * vp->ScaleY / 1200 + (float)vp->Port->CentreY;
        EXPECT_FLOAT_EQ(first->Y, want) << c.height;
        EXPECT_EQ(first->Intensity, 0x10) << c.height;
    }
}

TEST_F(MeshDrawDeathTest, AMeshWiderThanThePointListsIsFatal) {
    Tex(TEX_MAP1, 3, "meshcol0");
    RamObject *o =
        Mesh((u16)(MaxPoints + 1), 2, FloatVector{0, -100, 1200}, [](u16, u16) { return (u16)0; });
    strcpy(o->Shape->Name, "wide");
    BeginFrame();
    ::Console = 0;
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            DrawMeshPolygons(o, nullptr, vp);
        },
        ::testing::ExitedWithCode(4),
        "Error : ViewPortCoords/ScreenCoords/WorldCoords list overflow. Increase MaxPoints.  "
        "wide\n");
}

// The bounds of a shape against the view. The view: eye at the origin looking
// along z, 320 x 240 pixels, centre (160, 120), 320 pixels per unit of x / z,
// Near 1, Far 1000000. A point on the port's edge is inside; a depth equal to
// Near counts as nearer, one equal to Far as within.
TEST_F(MeshDrawTest, BoxesAreClassedOnEachSideOfTheirBoundaries) {
    struct Case {
        const char *what;
        FloatVector min, max;
        i16 want;
    } cases[] = {
        {"inside", {-10, -10, 1000}, {10, 10, 1100}, BOX_INSIDE},
        {"a corner on the right edge", {0, 0, 320}, {159, 10, 320}, BOX_INSIDE},
        {"a corner past it", {0, 0, 320}, {159.5f, 10, 320}, BOX_CLIP},
        {"a corner on the bottom edge", {0, -119, 320}, {10, 0, 320}, BOX_INSIDE},
        {"a corner on the left edge", {-160, 0, 320}, {0, 10, 320}, BOX_INSIDE},
        {"a corner past it", {-160.5f, 0, 320}, {0, 10, 320}, BOX_CLIP},
        {"wholly left", {-900, 0, 320}, {-170, 10, 320}, BOX_OUTSIDE},
        {"wholly above", {0, 130, 320}, {10, 300, 320}, BOX_OUTSIDE},
        {"at Near", {-10, -10, 1}, {10, 10, 100}, BOX_NEARER},
        {"just beyond Near", {-0.1f, -0.1f, 1.01f}, {0.1f, 0.1f, 100}, BOX_INSIDE},
        {"wholly at or nearer than Near", {-10, -10, -50}, {10, 10, 1}, BOX_OUTSIDE},
        {"reaching Far", {-10, -10, 1000}, {10, 10, 1000000}, BOX_INSIDE},
        {"past Far", {-10, -10, 1000}, {10, 10, 1000100}, BOX_NEARER},
        {"past the port and reaching Far", {-10, -10, 320}, {170, 10, 1000000}, BOX_NEARER},
        {"past the port, short of Far", {-10, -10, 320}, {170, 10, 999000}, BOX_CLIP},
        {"wholly beyond Far", {-10, -10, 1000001}, {10, 10, 1100000}, BOX_OUTSIDE},
    };
    for (const Case &c : cases) {
        RomObject *s = AllocRomObject();
        s->Kind = SHAPE_POLYGON;
        s->BoundsType = BOUNDS_POINTS;
        s->BoundsMin = c.min;
        s->BoundsMax = c.max;
        RamObject *o = AllocRamObject();
        o->Shape = s;
        BeginFrame();
        EXPECT_EQ(GenerateMesh(o, vp), c.want) << c.what;
    }
}

// A corner at or behind Near has no screen place of its own: projection
// holds it at Near, not where its edges cross into the view. With the
// projection's centre 160 columns left of the port, a thin box turned to run
// from (0.1, 0, -1000) behind the eye to (40, 0, 100) shows at depth 50, at
// column 84, though each of its corners projects to the left of the port.
TEST_F(MeshDrawTest, ABoxReachingBehindTheEyeIsNotJudgedByWhereItsCornersProject) {
    ASSERT_EQ(SetViewPortCentre(-320, 0), 0);
    UpdateCamera(vp);
    ASSERT_EQ(vp->Port->CentreX, -160);
    const FloatVector from{0.1f, 0, -1000}, to{40, 0, 100};
    const float dx = to.X - from.X, dz = to.Z - from.Z, length = std::sqrt(dx * dx + dz * dz);
    const float sine = dx / length, cosine = dz / length;
    RomObject *s = AllocRomObject();
    s->Kind = SHAPE_POLYGON;
    s->BoundsType = BOUNDS_POINTS;
    s->BoundsMin = FloatVector{-0.2f, -1, 0};
    s->BoundsMax = FloatVector{0.2f, 1, length};
    RamObject *o = AllocRamObject();
    o->Shape = s;
    o->Position = from;
    o->Flags |= ROF_ROTATED;
    o->Matrix = Matrix{{{cosine, 0, sine, 0}, {0, 1, 0, 0}, {-sine, 0, cosine, 0}}};
    BeginFrame();
    for (u32 i = 0; i < 8; ++i) {
        const FloatVector p{i & 1 ? 0.2f : -0.2f, i & 2 ? 1.0f : -1.0f, i & 4 ? length : 0.0f};
        ScreenVertex view{}, screen{};
        TransformMeshPoint(&p, o, vp, &view);
        ProjectPoint(vp, &view, &screen);
        EXPECT_LT(screen.X, 0) << i;
    }
    ScreenVertex middle{}, screen{};
    middle.X = from.X + dx * 1050 / 1100, middle.Z = 50;
    ProjectPoint(vp, &middle, &screen);
    EXPECT_GT(screen.X, 80);
    EXPECT_LT(screen.X, 319);
    EXPECT_EQ(GenerateMesh(o, vp), BOX_NEARER);
}

TEST_F(MeshDrawTest, MeshBoxesAreClassedAndOnlyVisibleOnesDrawn) {
    Texture *t = Tex(TEX_MAP1, 3, "meshcol0");
    struct Case {
        const char *what;
        FloatVector at;
        i16 want;
    } cases[] = {{"ahead", {-100, -100, 1200}, GRID_VISIBLE},
                 {"wholly right", {2000, -100, 1200}, GRID_OUTSIDE},
                 {"behind", {-100, -100, -10}, GRID_OUTSIDE},
                 {"across the near plane", {-100, -100, 100}, GRID_NEARER}};
    for (const Case &c : cases) {
        RamObject *o = Mesh(2, 2, c.at, [](u16, u16) { return (u16)0; });
        o->Shape->Heights[0] = 25;
        ASSERT_EQ(CalcRomObjectBounds(o->Shape), 1);
        o->Shape->Flags |= SHF_BOUNDS;
        BeginFrame();
        EXPECT_EQ(GenerateMesh(o, vp), c.want) << c.what;
        BeginFrame();
        EXPECT_EQ(DrawMeshObject(o, nullptr, vp), c.want == GRID_OUTSIDE ? -1 : 0) << c.what;
        const auto cells = Cells();
        ASSERT_EQ(cells.size(), c.want == GRID_VISIBLE ? 1u : 0u) << c.what;
        if (c.want == GRID_VISIBLE) {
            EXPECT_EQ(cells[0].first, t);
        }
    }
}

// A scaled instance's box is scaled, and a parented one's carried up its
// chain, as its points would be.
TEST_F(MeshDrawTest, TheBoxFollowsTheInstancesScaleAndParents) {
    RomObject *s = AllocRomObject();
    s->Kind = SHAPE_POLYGON;
    s->BoundsType = BOUNDS_POINTS;
    s->BoundsMin = FloatVector{-10, -10, -10};
    s->BoundsMax = FloatVector{100, 10, 10};
    RamObject *o = AllocRamObject();
    o->Shape = s;
    o->Position = FloatVector{0, 0, 320};
    BeginFrame();
    EXPECT_EQ(GenerateMesh(o, vp), BOX_INSIDE);
    s->ScaleExponent = 1;
    EXPECT_EQ(GenerateMesh(o, vp), BOX_CLIP);
    EXPECT_EQ(CoordScale, 2.0f);
    s->ScaleExponent = 0;
    RamObject *parent = AllocRamObject();
    parent->Position = FloatVector{100, 0, 0};
    o->Parent = parent;
    o->Flags |= ROF_PARENTED;
    o->Position = FloatVector{0, 0, 320};
    EXPECT_EQ(GenerateMesh(o, vp), BOX_CLIP);
}

} // namespace
