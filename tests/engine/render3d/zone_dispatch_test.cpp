// From node to converter: the argument each type is handed, lines, wireframes,
// the depth-queue zones (remap, type maps, outlines, nothing), the choice of the
// per-polygon routine by pixel size and render mode, and the clipping of a
// screen polygon against the viewport being drawn.
#include "tests/engine/render3d/frame_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "engine/render3d/clip.h"

namespace {

using namespace frame_test;

// Shade tables a zone draws through: table k moves colour c to c + k.
struct ZoneTables {
    i16 ids[3];
    explicit ZoneTables() {
        for (i16 k = 0; k < 3; ++k) {
            ids[k] = NewShadeTable();
            u8 *t = ShadeTablePointer(ids[k]);
            for (u32 c = 0; c < 256; ++c) t[c] = (u8)(c + 10 * (k + 1));
        }
    }
    ~ZoneTables() {
        for (i16 id : ids) FreeShadeTable(id);
    }
    const u8 *Table(u16 k) const { return ShadeTablePointer(ids[k]); }
};

class ZoneTest : public FrameTest {
  protected:
    // Zones in order of distance, given (distance, level, kind).
    void Zones(ViewPort *vp, std::initializer_list<std::array<i32, 3>> zones) {
        vp->Flags |= VPF_DEPTH_QUEUE;
        vp->ZoneCount = 0;
        for (const auto &z : zones) {
            vp->ZoneDistance[vp->ZoneCount] = z[0];
            vp->ZoneLevel[vp->ZoneCount] = (u16)z[1];
            vp->ZoneKind[vp->ZoneCount] = (u16)z[2];
            ++vp->ZoneCount;
        }
    }
};

TEST_F(ZoneTest, AZoneTakesTheDepthsBeyondItsDistanceAndPastTheNearestAllIsPlain) {
    ZoneTables tables;
    Texture *t = Tex(TEX_FLAT, 7);
    Script s;
    const float depths[] = {6000, 5000, 3001, 3000, 2000, 1000, 6000, 500};
    for (u8 i = 0; i < std::size(depths); ++i) s.polygons.push_back(Quad(i, t, depths[i]));
    // The second 6000 is drawn before the first.
    Instance(s);
    u16 h = OpenView();
    Zones(ViewPortPointer(h),
          {{1000, tables.ids[0], 1}, {3000, tables.ids[1], 1}, {5000, tables.ids[2], 2}});
    ASSERT_EQ(UpdateViewPort(h), 0);
    struct Expected {
        u8 id;
        u16 path;
        const u8 *remap;
        i32 colour;
    };
    const Expected expected[] = {
        {6, CONVERTERS_QUEUED, tables.Table(2), 37}, {0, CONVERTERS_QUEUED, tables.Table(2), 37},
        {1, CONVERTERS_QUEUED, tables.Table(1), 27}, {2, CONVERTERS_QUEUED, tables.Table(1), 27},
        {3, CONVERTERS_QUEUED, tables.Table(0), 17}, {4, CONVERTERS_QUEUED, tables.Table(0), 17},
        {5, CONVERTERS_PLAIN, nullptr, 7},           {7, CONVERTERS_PLAIN, nullptr, 7}};
    ASSERT_EQ(Log.size(), std::size(expected));
    for (size_t i = 0; i < Log.size(); ++i) {
        EXPECT_EQ(Log[i].id, expected[i].id) << i;
        EXPECT_EQ(Log[i].path, expected[i].path) << i;
        EXPECT_EQ(Log[i].arg, expected[i].colour) << i;
        if (expected[i].remap) {
            EXPECT_EQ(Log[i].remap, expected[i].remap) << i;
        }
    }
    EXPECT_EQ(PolygonRoutine, DrawPolygon8);
    EXPECT_TRUE(RenderFlags & RENDER_DEPTH_QUEUE);

    // Without the depth queue the same viewport draws plain, and says so.
    MaskViewPortFlags((u16)~VPF_DEPTH_QUEUE);
    Log.clear();
    ASSERT_EQ(UpdateViewPort(h), 0);
    for (const Drawn &d : Log) EXPECT_EQ(d.path, CONVERTERS_PLAIN);
    EXPECT_FALSE(RenderFlags & RENDER_DEPTH_QUEUE);
    EXPECT_EQ(CurrentRemapTable, nullptr);
}

// One zone at distance 0 holds every polygon: what each kind makes of a
// TEX_FLAT quad, with and without a remap table. Map row 3 sends TEX_FLAT to
// TEX_MAP1.
TEST_F(ZoneTest, EachKindDrawsItsWay) {
    ZoneTables tables;
    struct Case {
        bool table;
        u16 kind;
        bool drawn;
        u16 path = 0, type = 0;
    };
    const Case cases[] = {
        {true, 1, true, CONVERTERS_QUEUED, TEX_FLAT},
        {true, 2, true, CONVERTERS_QUEUED, TEX_FLAT},
        {true, 3, false},
        {true, 4, false},
        {true, 5, false},
        {true, 6, false},
        // The weather's fog: the plain kind with a table keeps the type.
        {true, 7, true, CONVERTERS_QUEUED, TEX_FLAT},
        {false, 7, true, CONVERTERS_PLAIN, TEX_FLAT},
        {false, 3, true, CONVERTERS_PLAIN, TEX_MAP1},
        {false, 0, true, CONVERTERS_PLAIN, TEX_FLAT},
        {false, 9, false},
    };
    Instance(Script{{Quad(1, Tex(TEX_FLAT, 7), 100)}});
    u16 h = OpenView();
    ViewPort *vp = ViewPortPointer(h);
    vp->ZoneMap[3][TEX_FLAT] = TEX_MAP1;
    for (const Case &c : cases) {
        Zones(vp, {{0, c.table ? tables.ids[0] : 0xFFFF, c.kind}});
        Log.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        if (!c.drawn) {
            EXPECT_TRUE(Log.empty()) << c.table << " " << c.kind;
            continue;
        }
        ASSERT_EQ(Log.size(), 1u) << c.table << " " << c.kind;
        EXPECT_EQ(Log[0].path, c.path) << c.table << " " << c.kind;
        EXPECT_EQ(Log[0].type, c.type) << c.table << " " << c.kind;
    }
}

// Kind 0 with a table outlines in the remapped colour; nothing inside is drawn.
TEST_F(ZoneTest, KindZeroOutlinesInTheRemappedColour) {
    ZoneTables tables;
    Instance(Script{{Quad(1, Tex(TEX_FLAT, 7), 100, 10, 10, 20)}});
    u16 h = OpenView();
    Zones(ViewPortPointer(h), {{0, tables.ids[1], 0}});
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Pixel8(10, 10), 27);
    EXPECT_EQ(Pixel8(30, 20), 27);
    EXPECT_EQ(Pixel8(20, 30), 27);
    EXPECT_EQ(Pixel8(20, 20), 0);
}

class DispatchTest : public FrameTest {};

// What each type's converter is handed; wireframes are drawn here.
TEST_F(DispatchTest, EachTypeGetsItsArgument) {
    static u8 shades[16][256];
    static Palette palette{};
    for (u32 k = 0; k < 16; ++k) {
        for (u32 c = 0; c < 256; ++c) shades[k][c] = (u8)(c + 3 * k);
        palette.Remap[k] = shades[k];
    }
    CurrentPalette = &palette;
    Texture *func = Tex(TEX_FUNC);
    func->Filter[0] = 0xF0;
    Scripted lit = Quad(2, Tex(TEX_FLATL, 7), 100);
    lit.shade = 0x80; // level 8
    Scripted sprite = Quad(6, Tex(TEX_MAP2), 100);
    sprite.flags = PLF_SCREEN_FACING;
    Scripted line{9, {Vertex(1, 1, 100), Vertex(5, 5, 100)}, Tex(TEX_MAP1, 44)};
    Instance(Script{{Quad(1, Tex(TEX_FLAT, 7), 100), lit, Quad(3, func, 100),
                     Quad(4, Tex(TEX_MAPV), 100), Quad(5, Tex(TEX_MAPVT), 100), sprite,
                     Quad(7, Tex(TEX_MAPWALLT), 100), Quad(8, Tex(TEX_MAP1), 100), line}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    struct Expected {
        u8 id;
        u16 path, type;
        i32 arg;
    };
    // Equal keys: the last added first.
    const Expected expected[] = {
        {9, LINE, TEX_MAP1, 44},
        {8, CONVERTERS_PLAIN, TEX_MAP1, 8},
        {7, CONVERTERS_PLAIN, TEX_MAPWALLT, 1},
        {6, CONVERTERS_PLAIN, TEX_MAP2, 1},
        {5, CONVERTERS_PLAIN, TEX_MAPVT, 1},
        {4, CONVERTERS_PLAIN, TEX_MAPV, 0},
        {3, CONVERTERS_PLAIN, TEX_FUNC, -16},
        {2, CONVERTERS_PLAIN, TEX_FLATL, 7 + 24},
        {1, CONVERTERS_PLAIN, TEX_FLAT, 7},
    };
    ASSERT_EQ(Log.size(), std::size(expected));
    for (size_t i = 0; i < Log.size(); ++i) {
        EXPECT_EQ(Log[i].id, expected[i].id) << i;
        EXPECT_EQ(Log[i].path, expected[i].path) << i;
        EXPECT_EQ(Log[i].type, expected[i].type) << i;
        EXPECT_EQ(Log[i].arg, expected[i].arg) << i;
    }
}

TEST_F(DispatchTest, UnknownTypesEmptyEntriesAndMissingTexturesDrawNothing) {
    Texture *odd = Tex(TEX_FLAT);
    odd->Type = 40;
    Texture *empty = Tex(TEX_MAPFILTER);
    RegisterPolygonConverter(1, CONVERTERS_PLAIN, TEX_MAPFILTER, nullptr);
    Scripted none = Quad(3, nullptr, 100);
    Scripted noneLine{4, {Vertex(1, 1, 100), Vertex(5, 5, 100)}, nullptr};
    Instance(Script{{Quad(1, odd, 100), Quad(2, empty, 100), none, noneLine}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(Pixel8(10, 10), 0);
}

TEST_F(DispatchTest, WireframesAreOutlinedInTheTextureColour) {
    Instance(Script{{Quad(1, Tex(TEX_WIREFRAME, 99), 100, 50, 60, 10)}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_TRUE(Log.empty());
    for (i32 i = 0; i <= 10; ++i) {
        EXPECT_EQ(Pixel8(50 + i, 60), 99) << i;
        EXPECT_EQ(Pixel8(50 + i, 70), 99) << i;
        EXPECT_EQ(Pixel8(50, 60 + i), 99) << i;
        EXPECT_EQ(Pixel8(60, 60 + i), 99) << i;
    }
    EXPECT_EQ(Pixel8(55, 65), 0);
}

// Render mode, sizes and the routine of the frame. Sizes without routines get
// none, and a walk without a routine draws nothing.
TEST_F(DispatchTest, SizesWithoutRoutinesDrawNothing) {
    Instance(Script{{Quad(1, Tex(TEX_FLAT), 100)}});
    u16 h = OpenView();
    ASSERT_EQ(UpdateViewPort(h), 0);
    ASSERT_EQ(Log.size(), 1u);
    PixelBytes = 3;
    SelectPolygonRenderer(ViewPortPointer(h));
    EXPECT_EQ(PolygonRoutine, nullptr);
    Log.clear();
    EXPECT_EQ(DrawPolygonTree(DepthBuckets[0].Root), 0);
    EXPECT_EQ(ClipAndDrawPolygon(DepthBuckets[0].Root), 0);
    EXPECT_TRUE(Log.empty());
}

std::vector<u8> Routine16;
void Record16(PolygonNode *node) {
    Routine16.push_back(node->Tag);
}
void Record16Queued(PolygonNode *node) {
    Routine16.push_back((u8)(node->Tag + 100));
}

class Dispatch16Test : public FrameTest {
  protected:
    u16 Bits() const override { return 16; }
};

// At two bytes the device takes the polygons unless the engine's rasteriser
// is selected; then the registered 16-bit routines draw them.
TEST_F(Dispatch16Test, TheEnginesRasteriserTakesThe16BitRoutinesOverTheDevicesList) {
    RegisterPolygonRenderers(2, Record16, Record16Queued);
    Routine16.clear();
    Instance(Script{{Quad(1, Tex(TEX_FLAT), 100), Quad(2, Tex(TEX_MAP1), 200)}});
    u16 h = OpenView();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_TRUE(Routine16.empty());
    ASSERT_EQ(NumHardPolygons, 2u);
    EXPECT_EQ(HardPolygonPool[0].Node->Tag, 2);
    EXPECT_EQ(HardPolygonPool[0].Material, TEX_MAP1);
    EXPECT_EQ(HardPolygonPool[1].Material, TEX_FLAT);
    EXPECT_EQ(HardScene.Batches, 1u);

    EXPECT_EQ(SelectSoftwareRender(), 0);
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(Routine16, (std::vector<u8>{2, 1}));
    EXPECT_EQ(NumHardPolygons, 0u);

    ViewPortPointer(h)->Flags |= VPF_DEPTH_QUEUE;
    ViewPortPointer(h)->ZoneCount = 1;
    Routine16.clear();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(Routine16, (std::vector<u8>{102, 101}));
}

// A viewport on a window with a device lists its polygons as they are emitted,
// in that order, and no bucket is used.
TEST_F(Dispatch16Test, ADevicePortListsPolygonsWhenTheyAreEmitted) {
    Instance(Script{{Quad(1, Tex(TEX_FLAT), 100), Quad(2, Tex(TEX_MAP1), 200)}});
    u16 plain = OpenView();
    EXPECT_FALSE(ViewPortPointer(plain)->Flags & VPF_ZBUFFER);
    EXPECT_EQ(ViewPortPointer(plain)->AddPolygon, AddPolygonToTree);
    WindowPointer(window)->Flags |= WF_ZBUFFER;
    u16 h = OpenView(VPF_ZBUFFER);
    ViewPort *vp = ViewPortPointer(h);
    EXPECT_TRUE(vp->Flags & VPF_ZBUFFER);
    EXPECT_EQ(vp->AddPolygon, AddPolygonToList);
    ASSERT_EQ(UpdateViewPort(h), 0);
    ASSERT_EQ(NumHardPolygons, 2u);
    EXPECT_EQ(HardPolygonPool[0].Node->Tag, 1);
    EXPECT_EQ(HardPolygonPool[1].Node->Tag, 2);
    for (const DepthBucket &b : DepthBuckets) EXPECT_EQ(b.Root, nullptr);
    EXPECT_EQ(HardScene.Batches, 1u);
}

ViewPort *ClippedFor;
u16 ClipToNothing(u16, ScreenVertex *, ViewPort *viewport, Texture **) {
    ClippedFor = viewport;
    return 0;
}
u16 ClipRecording(u16 count, ScreenVertex *, ViewPort *viewport, Texture **) {
    ClippedFor = viewport;
    return count;
}

// A screen polygon is clipped against the viewport being drawn, whichever is
// current; one clipped away is never drawn.
TEST_F(DispatchTest, ScreenPolygonsClipAgainstTheViewportBeingDrawn) {
    u16 drawn = OpenView();
    u16 other = OpenView();
    ASSERT_EQ(SetCurrentViewPort(other), 0);
    ASSERT_EQ(BeginViewPortPolygons(drawn), 0);
    SelectPolygonRenderer(ViewPortPointer(drawn));
    ScreenVertex corners[4] = {Vertex(20, 30, 5), Vertex(60, 10, 5), Vertex(70, 50, 5),
                               Vertex(20, 50, 5)};
    Texture *t = Tex(TEX_FLAT);
    ScreenClipHook = ClipRecording;
    EXPECT_EQ(DrawScreenPolygon(4, corners, t, -1), 0);
    EXPECT_EQ(ClippedFor, ViewPortPointer(drawn));
    ASSERT_EQ(Log.size(), 1u);
    const PolygonNode *node = PolygonTreePool;
    EXPECT_EQ(node->TopVertex, 1);
    EXPECT_EQ(node->Bottom, 50);
    EXPECT_EQ(node->Shade, 255);
    EXPECT_EQ(node->ExtraByte, 255);
    EXPECT_EQ(node->Vertices, CoordListNext);
    EXPECT_EQ(node->Vertices[2].X, 70.0f);
    ScreenClipHook = ClipToNothing;
    Log.clear();
    EXPECT_EQ(DrawScreenPolygon(4, corners, t, -1), 0);
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(DrawScreenPolygon(4, corners, nullptr, -1), -1);
    ScreenClipHook = ClipPolygonToScreen;
}

// Outline mode on a guarded surface: every edge pixel inside the port in the
// colour, nothing outside the port or past a row touched; a group's own tree
// is outlined, its node's unfilled fields never read.
TEST(OutlineMode, EdgesInsideThePortOnly) {
    raster_test::Surface s(64, 48, 1);
    s.SetPort(10, 8, 50, 40);
    SelectDrawPrimitives(1);
    const u64 outside = s.OutsideChecksum();
    ScreenVertex square[4] = {Vertex(5, 5, 0), Vertex(40, 5, 0), Vertex(40, 30, 0),
                              Vertex(5, 30, 0)};
    ScreenVertex triangle[3] = {Vertex(20, 12, 0), Vertex(45, 12, 0), Vertex(45, 60, 0)};
    PolygonNode nodes[3]{};
    nodes[0].VertexCount = 4, nodes[0].Vertices = square;
    nodes[1].PolygonFlags = PLF_GROUP, nodes[1].VertexCount = 999;
    nodes[1].Group = &nodes[2];
    nodes[2].VertexCount = 3, nodes[2].Vertices = triangle;
    nodes[0].Farther = &nodes[1];
    EXPECT_EQ(DrawPolygonTreeOutline(&nodes[0], 200), 0);
    EXPECT_TRUE(s.GuardsIntact());
    EXPECT_EQ(s.OutsideChecksum(), outside);
    for (i32 y = 8; y <= 30; ++y) EXPECT_EQ(s.Get(40, y), 200u) << y;
    for (i32 x = 10; x <= 40; ++x) EXPECT_EQ(s.Get(x, 30), 200u) << x;
    for (i32 x = 20; x <= 45; ++x) EXPECT_EQ(s.Get(x, 12), 200u) << x;
    for (i32 y = 12; y <= 40; ++y) EXPECT_EQ(s.Get(45, y), 200u) << y;
    EXPECT_EQ(s.Get(30, 20), 0u);
    EXPECT_EQ(s.Get(11, 9), 0u);
    EXPECT_EQ(DrawPolygonGroupOutline(nullptr, 1), -1);
    EXPECT_EQ(DrawPolygonGroup(nullptr), -1);
}

} // namespace
