// The limits of clipping: the largest facets through the near split and all
// four screen edges in lists of exactly the size they are promised, polygons
// that are not convex, textures with more coordinates than a temporary holds,
// the texture table and the tcoord pool running out, and whole frames of
// clipping that allocate nothing.
#include <unistd.h>
#include <algorithm>
#include <numbers>
#include <string>
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/render_support.h"
#include "tests/engine/render3d/clip_fixture.h"

namespace {

using namespace clip_test;

// A ring of view-space points at depth 100 whose projection lies inside the
// clip box, except the vertices `poke`, which lie 20% beyond it in their
// direction, and the vertex `behind`, put at depth 0 where the near split cuts
// it off between two points that project inside.
std::vector<ScreenVertex> Ring(const ViewPort *vp, u16 n, std::vector<u16> poke, i32 behind) {
    const float left = (float)ClipLeft(), top = (float)ClipTop();
    const float hx = ((float)ClipRight - left) / 2, hy = ((float)ClipBottom - top) / 2;
    const float cx = left + hx, cy = top + hy, z = 100;
    std::vector<ScreenVertex> v(n);
    for (u16 k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        const bool out = std::find(poke.begin(), poke.end(), k) != poke.end();
        const float r = out ? 1.2f : 0.9f;
        const float sx = cx + r * hx * (float)std::cos(a), sy = cy + r * hy * (float)std::sin(a);
        v[k] = Point((sx - (float)vp->Port->CentreX) * z / vp->ScaleX,
                     -(sy - (float)vp->Port->CentreY) * z / vp->ScaleY, z, (u8)(k * 15));
    }
    if (behind >= 0) {
        // The crossings at Near lie halfway between the neighbours' directions.
        const ScreenVertex &p = v[(behind + n - 1) % n], &q = v[(behind + 1) % n];
        const float t = (z - vp->Near) / z, k = -(1 - t) / t / 2;
        v[behind] = Point(k * (p.X + q.X), k * (p.Y + q.Y), 0);
    }
    return v;
}

// Coordinates that are an affine function of the view-space point, so that
// any correctly interpolated vertex can be checked against its position.
TCoord Affine(float x, float y) {
    return TCoord{0.5f + x / 400, 0.5f - y / 300};
}

// The view-space point of a screen vertex.
TCoord AffineOfScreen(const ViewPort *vp, const ScreenVertex &s) {
    const float x = (s.X - (float)vp->Port->CentreX) * s.Z / vp->ScaleX;
    const float y = -(s.Y - (float)vp->Port->CentreY) * s.Z / vp->ScaleY;
    return Affine(x, y);
}

// A 14-point facet with its own coordinates and a filtered texture, straddling
// the near plane and crossing all four edges once projected: the near split
// gives 15 points into a local polygon of exactly 15, the screen clip 19 into
// a list of exactly 15 + 4, and both temporaries carry every coordinate (each
// checked against its vertex's position) within their blocks at the top of
// the pool.
TEST_F(ClipTest, TheLargestFacetFitsEveryListItIsPromised) {
    std::vector<ScreenVertex> local = Ring(vp, 14, {0, 4, 7, 11}, 2);
    local.resize(15);
    std::vector<TCoord> own(15);
    for (u16 k = 0; k < 14; ++k) own[k] = Affine(local[k].X, local[k].Y);
    own[14] = own[0];
    Facet facet{};
    facet.PointCount = 14;
    facet.Flags = FF_TCOORDS;
    facet.TCoords = own.data();
    PolygonFacet = &facet;
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}}, TEX_MAP1);
    Texture *front = t;
    const u16 split = NearSplitHook(14, local.data(), vp, &front, nullptr);
    ASSERT_EQ(split, 15u);
    EXPECT_TRUE(RenderFlags & RENDER_NEAR_CUT);
    ASSERT_NE(front, t);
    EXPECT_EQ(front->TCoordCount, 16);
    EXPECT_EQ(FrameCoordinatesTaken(), 20);
    EXPECT_EQ(front->TCoords + 20, TCoordPool + MaxTCoords);

    std::vector<ScreenVertex> screen(split + 4);
    for (u16 i = 0; i < split; ++i) ProjectPoint(vp, &local[i], &screen[i]);
    EXPECT_EQ(ClipTestPolygon(split, screen.data(), vp->Far, vp->Near), 0);
    PolygonTexture = front;
    const u16 clipped = ScreenClipHook(split, screen.data(), vp, &PolygonTexture);
    ASSERT_EQ(clipped, 19u);
    ASSERT_NE(PolygonTexture, front);
    EXPECT_EQ(PolygonTexture->TCoordCount, 20);
    EXPECT_EQ(FrameCoordinatesTaken(), 20 + 21);
    for (u16 i = 0; i < clipped; ++i) {
        EXPECT_TRUE(screen[i].X >= LEFT && screen[i].X <= RIGHT + 1) << i;
        EXPECT_TRUE(screen[i].Y >= TOP && screen[i].Y <= BOTTOM + 1) << i;
        const TCoord want = AffineOfScreen(vp, screen[i]);
        EXPECT_NEAR(PolygonTexture->TCoords[i].U, want.U, 1e-4) << i;
        EXPECT_NEAR(PolygonTexture->TCoords[i].V, want.V, 1e-4) << i;
    }
    EXPECT_EQ(PolygonTexture->TCoords[19].U, PolygonTexture->TCoords[0].U);
}

// The clip buffers hold 20 points: a near split of 19 and a screen clip of 16
// reach them exactly; larger polygons that would pass them are dropped.
TEST_F(ClipTest, PolygonsBeyondTheClipBuffersAreDropped) {
    std::vector<ScreenVertex> v = Ring(vp, 19, {}, 5);
    v.resize(20);
    Texture *none = nullptr;
    EXPECT_EQ(ClipPolygonNear(19, v.data(), vp, &none, nullptr), 20u);
    v = Ring(vp, 20, {}, 5);
    v.resize(21);
    const std::vector<ScreenVertex> before = v;
    EXPECT_EQ(ClipPolygonNear(20, v.data(), vp, &none, nullptr), 0u);
    EXPECT_EQ(memcmp(v.data(), before.data(), v.size() * sizeof(ScreenVertex)), 0);

    for (u16 n : {16, 17}) {
        std::vector<ScreenVertex> ring =
            Ring(vp, n, {0, (u16)(n / 4), (u16)(n / 2), (u16)(3 * n / 4)}, -1);
        std::vector<ScreenVertex> s(n + 4);
        for (u16 i = 0; i < n; ++i) ProjectPoint(vp, &ring[i], &s[i]);
        EXPECT_EQ(ClipPolygonToScreen(n, s.data(), vp, nullptr), n == 16 ? 20u : 0u) << n;
    }
}

// A pass that would add more than one vertex meets a polygon that is not
// convex: it is dropped. A dent that no edge reaches is clipped as usual.
TEST_F(ClipTest, PolygonsThatAreNotConvexAreDroppedWhereTheyWouldGrow) {
    std::vector<ScreenVertex> prongs = {Point(100, 30, 50), Point(250, 45, 50), Point(150, 60, 50),
                                        Point(250, 75, 50), Point(100, 90, 50)};
    prongs.resize(9);
    EXPECT_EQ(ClipPolygonToScreen(5, prongs.data(), vp, nullptr), 0u);
    std::vector<ScreenVertex> dent = {Point(0, 30, 50), Point(100, 30, 50), Point(60, 60, 50),
                                      Point(100, 90, 50), Point(0, 90, 50)};
    dent.resize(9);
    EXPECT_EQ(ClipPolygonToScreen(5, dent.data(), vp, nullptr), 5u);

    std::vector<ScreenVertex> near = {Point(0, 0, 50), Point(10, 0, 0),   Point(20, 0, 50),
                                      Point(30, 0, 0), Point(40, 10, 50), ScreenVertex{}};
    Texture *none = nullptr;
    EXPECT_EQ(ClipPolygonNear(5, near.data(), vp, &none, nullptr), 0u);
}

// A temporary takes max(15, count + 6) coordinates: as many of the source's
// as fit, the first repeated after them. The first block sits at the very top
// of the pool.
TEST_F(ClipTest, ATemporaryTakesWhatFitsOfALongTexture) {
    std::vector<TCoord> coords(20);
    for (u16 k = 0; k < 20; ++k) coords[k] = TCoord{(float)k, (float)-k};
    Texture *t = Mapped(coords);
    struct Case {
        u16 count, taken, kept;
    };
    const Case cases[] = {{4, 15, 14}, {16, 22, 20}, {9, 15, 14}};
    i64 taken = 0;
    for (const Case &c : cases) {
        Texture *temp = AllocTextureTCoords(t, c.count);
        ASSERT_NE(temp, nullptr) << c.count;
        taken += c.taken;
        EXPECT_EQ(FrameCoordinatesTaken(), taken) << c.count;
        EXPECT_EQ(temp->TCoords, TCoordTop + 1) << c.count;
        EXPECT_EQ(temp->PointCount, c.kept);
        EXPECT_EQ(temp->TCoordCount, c.kept + 1);
        for (u16 k = 0; k < c.kept; ++k) EXPECT_EQ(temp->TCoords[k].U, (float)k);
        EXPECT_EQ(temp->TCoords[c.kept].U, 0.0f);
        EXPECT_EQ(temp->Flags, TXF_TEMPORARY);
        EXPECT_EQ(temp->Type, TEX_MAP1);
    }
    EXPECT_EQ(TCoordTop + 1 + taken, TCoordPool + MaxTCoords);

    // Through a clip: the temporary holds the clipped polygon's coordinates.
    std::vector<ScreenVertex> v = {Point(0, 30, 50), Point(100, 30, 50), Point(100, 90, 50),
                                   Point(0, 90, 50)};
    v.resize(8);
    Texture *slot = t;
    ASSERT_EQ(ClipPolygonToScreen(4, v.data(), vp, &slot), 4u);
    EXPECT_EQ(slot->PointCount, 4);
    EXPECT_EQ(slot->TCoordCount, 5);
}

// A blank temporary for no source, and an unmapped copy without coordinates;
// both go back at the frame's end.
TEST_F(ClipTest, BlankAndUnmappedTemporariesGoBackWithTheFrame) {
    Texture *flat = Tex(TEX_FLAT, 9);
    TCoord stray[2] = {};
    flat->TCoords = stray;
    const i32 free = CountFreeTextures();
    Texture *blank = AllocTextureTCoords(nullptr, 4);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->Flags, TXF_TEMPORARY);
    EXPECT_EQ(blank->Type, TEX_FLAT);
    EXPECT_EQ(blank->TCoords, nullptr);
    Texture *copy = AllocTextureTCoords(flat, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Colour, 9);
    EXPECT_EQ(copy->TCoords, nullptr);
    EXPECT_EQ(FrameCoordinatesTaken(), 0);
    EXPECT_EQ(CountFreeTextures(), free - 2);
    FreeFrameTextures();
    EXPECT_EQ(CountFreeTextures(), free);
}

size_t Occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// With the table full the report comes once a run, and the polygon keeps its
// texture; one that then has more vertices than its texture's coordinates
// cannot be drawn and is dropped.
TEST_F(ClipTest, AFullTextureTableIsReportedOnceAndThePolygonKeepsItsTexture) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}});
    while (AllocTexture()) {
    }
    HeadlessClearConsole();
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<ScreenVertex> v = {Point(0, 30, 50), Point(100, 30, 50), Point(100, 90, 50)};
        v.resize(7);
        Texture *slot = t;
        EXPECT_EQ(ClipPolygonToScreen(3, v.data(), vp, &slot), 4u);
        EXPECT_EQ(slot, t);
        std::vector<ScreenVertex> corners = {Point(0, 50, 50), Point(100, 30, 50),
                                             Point(100, 150, 50)};
        corners.resize(7);
        EXPECT_EQ(ClipPolygonToScreen(3, corners.data(), vp, &slot), 0u);
        std::vector<ScreenVertex> split = {Point(0, 0, 50), Point(10, 0, 50), Point(5, 5, 0),
                                           ScreenVertex{}};
        EXPECT_EQ(ClipPolygonNear(3, split.data(), vp, &slot, nullptr), 4u);
        EXPECT_EQ(slot, t);
    }
    EXPECT_EQ(Occurrences(Console(), "No free textures. Increase MaxTextures."), 1u);
    EXPECT_EQ(FrameTextureScan, nullptr);
}

// Random polygons of 1 to 16 points, convex or not, some with points at
// infinity or not a number, through both clippers in lists of exactly their
// promised size, with a facet's coordinates of exactly its size: the counts
// stay within their bounds, finite polygons end within the near plane and the
// box, and every temporary carries one coordinate per point and its closing
// copy.
TEST_F(ClipTest, AStormOfPolygonsStaysWithinItsLists) {
    u32 seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    auto uniform = [&next](float lo, float hi) {
        return lo + (hi - lo) * (float)next() / 16777216.0f;
    };
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}});
    const float oddities[] = {INFINITY, -INFINITY, NAN};
    for (int i = 0; i < 4000; ++i) {
        if (i % 8 == 0) FreeFrameTextures();
        const u16 n = (u16)(1 + next() % 16);
        std::vector<TCoord> own(n + 1);
        for (TCoord &c : own) c = TCoord{uniform(0, 1), uniform(0, 1)};
        Facet facet{};
        facet.PointCount = (u8)n;
        facet.Flags = FF_TCOORDS;
        facet.TCoords = own.data();
        PolygonFacet = &facet;
        std::vector<ScreenVertex> v(n);
        for (ScreenVertex &p : v)
            p = Point(uniform(-400, 600), uniform(-400, 600), uniform(-50, 300));
        const bool odd = next() % 8 == 0;
        if (odd) (&v[next() % n].X)[next() % 3] = oddities[next() % 3];

        std::vector<ScreenVertex> split(v);
        split.resize(n + 1);
        Texture *front = t;
        const u16 m = ClipPolygonNear(n, split.data(), vp, &front, nullptr);
        ASSERT_LE(m, n == 2 ? 2 : n + 1);
        for (u16 k = 0; k < m; ++k) ASSERT_GE(split[k].Z, vp->Near) << i;
        if (front != t) {
            ASSERT_EQ(front->TCoordCount, m + 1);
        }

        std::vector<ScreenVertex> screen(v);
        screen.resize(n + 4);
        Texture *texture = t;
        const u16 k = n == 2 ? ClipLineToScreen(2, screen.data(), vp)
                             : ClipPolygonToScreen(n, screen.data(), vp, &texture);
        ASSERT_LE(k, n + 4);
        if (texture != t) {
            ASSERT_EQ(texture->TCoordCount, k + 1);
        }
        if (odd) continue;
        for (u16 j = 0; j < k; ++j) {
            ASSERT_TRUE(screen[j].X >= LEFT && screen[j].X <= RIGHT + 1) << i << " " << j;
            ASSERT_TRUE(screen[j].Y >= TOP && screen[j].Y <= BOTTOM + 1) << i << " " << j;
        }
    }
}

#define EXPECT_REPORT_AND_EXIT(statement, code, text)                                              \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            HeadlessSetEcho(true);                                                                 \
            dup2(2, 1);                                                                            \
            statement;                                                                             \
        },                                                                                         \
        ::testing::ExitedWithCode(code), text)

using ClipDeathTest = ClipTest;

// The frame's coordinates meeting the permanent ones is fatal; should the
// report return, no temporary is made and the record is free again.
TEST_F(ClipDeathTest, TemporaryCoordinatesThatWouldMeetThePermanentOnesAreFatal) {
    ::Console = 0;
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TCoordNext = TCoordPool + MaxTCoords - 20;
    ASSERT_NE(AllocTextureTCoords(t, 4), nullptr);
    EXPECT_REPORT_AND_EXIT(AllocTextureTCoords(t, 4), 4,
                           "Trying to allocate 15 tcoords .*No more TCoords. Increase MaxTCoords");
    Warnings = -1;
    const i32 free = CountFreeTextures();
    Texture *const scan = FrameTextureScan;
    EXPECT_EQ(AllocTextureTCoords(t, 4), nullptr);
    EXPECT_EQ(CountFreeTextures(), free);
    EXPECT_EQ(FrameTextureScan, scan);
}

// Frames of an instance whose facets are split at near, screen-clipped as
// rectangles, polygons and lines, all through the hooks as the facet emitter
// calls them: the temporaries reach the rasteriser and are given back every
// frame, and 100 frames allocate nothing, at every pixel size.

struct Emitter {
    Texture *texture = nullptr;
    Texture *tile = nullptr;
    std::vector<TCoord> own;
    Facet facet{};
    std::vector<ScreenVertex> ring;
} E;

i16 EmitClipped(RamObject *, LightListNode *, ViewPort *vp) {
    // A straddling facet: split, projected, tested and clipped.
    ScreenVertex local[15];
    memcpy(local, E.ring.data(), 14 * sizeof(ScreenVertex));
    Texture *front = E.texture;
    PolygonFacet = &E.facet;
    const u16 n = NearSplitHook(14, local, vp, &front, nullptr);
    if (CoordListRoom(n) != 0) return -1;
    for (u16 i = 0; i < n; ++i) ProjectPoint(vp, &local[i], &CoordListNext[i]);
    PolygonTexture = front;
    u16 count = n;
    if (ClipTestPolygon(n, CoordListNext, vp->Far, vp->Near) == 0)
        count = ScreenClipHook(n, CoordListNext, vp, &PolygonTexture);
    PolygonVertexCount = count;
    PolygonShade = 255;
    PolygonTag = 1;
    if (count) vp->AddPolygon(0, RenderFlags & RENDER_NEAR_CUT ? PLF_NEAR_CUT : 0);
    CoordListNext += count;

    // A screen rectangle hanging off the left.
    if (CoordListRoom(4) != 0) return -1;
    ScreenVertex *r = CoordListNext;
    r[0] = Point(-20, 10, 500), r[1] = Point(60, 10, 500), r[2] = Point(60, 50, 500),
    r[3] = Point(-20, 50, 500);
    PolygonFacet = nullptr;
    PolygonTexture = E.tile;
    count = ClipScreenRect(4, r, vp, E.tile);
    count = count ? ScreenClipHook(count, r, vp, &PolygonTexture) : 0;
    PolygonVertexCount = count;
    PolygonTag = 2;
    if (count) vp->AddPolygon(0, 0);
    CoordListNext += count;

    // A line across the port.
    if (CoordListRoom(2) != 0) return -1;
    CoordListNext[0] = Point(-50, 100, 300), CoordListNext[1] = Point(400, 120, 300);
    PolygonTexture = E.tile;
    PolygonTag = 3;
    if ((PolygonVertexCount = ClipLineToScreen(2, CoordListNext, vp))) vp->AddPolygon(0, 0);
    CoordListNext += PolygonVertexCount;
    return 0;
}

// The per-polygon routine: what reaches the rasteriser, and whether the split
// facet arrives with a live temporary whose coordinates reach every vertex.
std::vector<u8> Reached;
void RecordNode(PolygonNode *node) {
    Reached.push_back(node->Tag);
    if (node->Tag != 1) return;
    const Texture *t = node->Texture;
    EXPECT_EQ(t->Flags & (TXF_TEMPORARY | TXF_FREE), TXF_TEMPORARY);
    EXPECT_EQ(node->TCoords, t->TCoords);
    EXPECT_EQ(t->TCoordCount, node->VertexCount + 1);
    EXPECT_TRUE(node->PolygonFlags & PLF_NEAR_CUT);
}

template <u16 BITS> class ClipFrameTest : public FrameTest {
  protected:
    u16 Bits() const override { return BITS; }
    void RunFrames();
};

template <u16 BITS> void ClipFrameTest<BITS>::RunFrames() {
    SelectSoftwareRender();
    RegisterPolygonRenderers(BITS / 8, RecordNode, RecordNode);
    const u16 h = this->OpenView();
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_EQ(SelectPort(vp->PortHandle), 0);
    E.ring = Ring(vp, 14, {0, 4, 7, 11}, 2);
    E.own.resize(15);
    for (u16 k = 0; k < 14; ++k) E.own[k] = Affine(E.ring[k].X, E.ring[k].Y);
    E.own[14] = E.own[0];
    E.facet = Facet{};
    E.facet.PointCount = 14;
    E.facet.Flags = FF_TCOORDS;
    E.facet.TCoords = E.own.data();
    E.texture = this->Tex(TEX_MAP1);
    E.tile = this->Tex(TEX_MAP3);
    E.tile->Width = E.tile->Height = 8;
    Script script;
    RamObject *o = this->Instance(script);
    o->Shape->Draw = EmitClipped;

    const i32 free = CountFreeTextures();
    ASSERT_EQ(UpdateViewPort(h), 0);
    Reached.reserve(16);
    const u64 calls = QMallocCalls();
    for (int frame = 0; frame < 100; ++frame) {
        Reached.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        ASSERT_EQ(Reached, (std::vector<u8>{2, 3, 1})) << frame;
        ASSERT_EQ(CountFreeTextures(), free) << frame;
        ASSERT_EQ(TCoordTop, TCoordPool + MaxTCoords - 1) << frame;
    }
    EXPECT_EQ(QMallocCalls(), calls);
}

using ClipFrame8 = ClipFrameTest<8>;
using ClipFrame16 = ClipFrameTest<16>;
using ClipFrame32 = ClipFrameTest<32>;
TEST_F(ClipFrame8, HundredFramesOfClippingAllocateNothing) {
    RunFrames();
}
TEST_F(ClipFrame16, HundredFramesOfClippingAllocateNothing) {
    RunFrames();
}
TEST_F(ClipFrame32, HundredFramesOfClippingAllocateNothing) {
    RunFrames();
}

} // namespace
