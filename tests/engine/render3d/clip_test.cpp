// The outcode test, the near split, the screen edges, lines and screen
// rectangles, each against a port that does not start at the window's corner.
#include <algorithm>
#include "engine/render3d/raster_dispatch.h"
#include "engine/render3d/raster_frame.h"
#include "tests/engine/render3d/clip_fixture.h"

namespace {

using namespace clip_test;

TEST_F(ClipTest, TheOutcodeTestSortsPolygons) {
    struct Case {
        const char *name;
        std::vector<ScreenVertex> v;
        i16 expected;
    };
    const float z = 100;
    const Case cases[] = {
        {"inside", {Point(20, 30, z), Point(100, 30, z), Point(100, 90, z), Point(20, 90, z)}, 1},
        {"on the box's edges",
         {Point(LEFT, TOP, z), Point(RIGHT, TOP, z), Point(RIGHT, BOTTOM, z)},
         1},
        {"empty", {}, 1},
        {"all left",
         {Point(0, 30, z), Point(9.9f, 30, z), Point(9.9f, 90, z), Point(-50, 90, z)},
         -1},
        {"all above and to either side",
         {Point(0, 0, z), Point(300, 0, z), Point(300, 19, z), Point(0, 19, z)},
         -1},
        {"one beyond left", {Point(5, 30, z), Point(100, 30, z), Point(100, 90, z)}, 0},
        {"one beyond right", {Point(20, 30, z), Point(210, 30, z), Point(100, 90, z)}, 0},
        {"one beyond top", {Point(20, 30, z), Point(100, 19, z), Point(100, 90, z)}, 0},
        {"one beyond bottom", {Point(20, 30, z), Point(100, 30, z), Point(100, 120, z)}, 0},
        {"one nearer than near", {Point(20, 30, z), Point(100, 30, 9), Point(100, 90, z)}, 0},
        {"one beyond far", {Point(20, 30, z), Point(100, 30, 100001), Point(100, 90, z)}, 0},
        {"all nearer", {Point(20, 30, 1), Point(100, 30, 2), Point(100, 90, 3)}, -1},
        {"all beyond far", {Point(20, 30, 2e5f), Point(100, 30, 2e5f), Point(100, 90, 2e5f)}, -1},
        // Every corner outside a different pair of edges: it may cover the port.
        {"surrounding the port",
         {Point(0, 0, z), Point(300, 0, z), Point(300, 200, z), Point(0, 200, z)},
         0},
        // Each vertex beyond its own edge, no two sharing one.
        {"one vertex beyond each edge",
         {Point(0, 70, z), Point(110, 0, z), Point(300, 70, z), Point(110, 200, z)},
         0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipTestPolygon((u16)c.v.size(), c.v.data(), vp->Far, vp->Near), c.expected)
            << c.name;
}

// The clip box is never left of or above the window, however the port hangs
// off it.
TEST_F(ClipTest, APortOffTheWindowClipsAtItsEdge) {
    u16 h = OpenPort(-30, -40, 200, 100);
    ASSERT_EQ(BeginViewPortPolygons(h), 0);
    ScreenVertex v[3 + 4] = {Point(-10, 5, 50), Point(50, 5, 50), Point(50, 40, 50)};
    EXPECT_EQ(ClipTestPolygon(3, v, 1000, 1), 0);
    ASSERT_EQ(ClipPolygonToScreen(3, v, ViewPortPointer(h), nullptr), 4u);
    for (u16 i = 0; i < 4; ++i) EXPECT_GE(v[i].X, 0.0f) << i;
    EXPECT_EQ(v[3].X, 0.0f);
}

TEST(PerspectiveClipFraction, CarriesScreenFractionsIntoSpace) {
    EXPECT_FLOAT_EQ(PerspectiveClipFraction(10, 10, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(PerspectiveClipFraction(10, 30, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(PerspectiveClipFraction(30, 10, 0.5f), 0.75f);
    EXPECT_EQ(PerspectiveClipFraction(0, 0, 0.3f), 0.3f);
    EXPECT_EQ(PerspectiveClipFraction(10, 30, 0.0f), 0.0f);
    EXPECT_EQ(PerspectiveClipFraction(10, 30, 1.0f), 1.0f);
    // The point s of the way in space projects t of the way across the screen,
    // whichever end is nearer.
    for (float za : {1.0f, 7.0f, 250.0f, 9000.0f})
        for (float zb : {1.0f, 30.0f, 4000.0f})
            for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
                const float s = PerspectiveClipFraction(za, zb, t);
                ASSERT_GE(s, 0.0f);
                ASSERT_LE(s, 1.0f);
                const float back = s * zb / ((1 - s) * za + s * zb);
                EXPECT_NEAR(back, t, 2e-4f) << za << " " << zb << " " << t;
            }
}

// A triangle with one vertex behind the near plane becomes a quad whose new
// vertices lie exactly on it; the coordinates of the texture follow them.
TEST_F(ClipTest, ANearSplitTriangleBecomesAQuadOnThePlane) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {0.5f, 1}});
    std::vector<ScreenVertex> v = {Point(0, 0, 50, 200, 10), Point(100, 0, 50, 100, 30),
                                   Point(50, 100, 0, 0, 50), ScreenVertex{}};
    Texture *front = t, *back = nullptr;
    ASSERT_EQ(NearSplitHook(3, v.data(), vp, &front, &back), 4u);
    EXPECT_TRUE(RenderFlags & RENDER_NEAR_CUT);
    // Kept in order, then the crossings of the edges B-C (t = 0.8) and C-A (t = 0.2).
    const float expected[4][3] = {{0, 0, 50}, {100, 0, 50}, {60, 80, 10}, {40, 80, 10}};
    const u8 light[4][2] = {{200, 10}, {100, 30}, {20, 46}, {40, 42}};
    for (u16 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].X, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].Y, expected[i][1]) << i;
        EXPECT_EQ(v[i].Z, expected[i][2]) << i;
        EXPECT_EQ(v[i].Intensity, light[i][0]) << i;
        EXPECT_EQ(v[i].Shine, light[i][1]) << i;
    }
    ASSERT_NE(front, t);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(front->Flags, TXF_TEMPORARY | TXF_TEXTURE_TCOORDS);
    EXPECT_EQ(front->Type, TEX_MAP1);
    EXPECT_EQ(front->PointCount, 4);
    EXPECT_EQ(front->TCoordCount, 5);
    const float uv[5][2] = {{0, 0}, {1, 0}, {0.6f, 0.8f}, {0.4f, 0.8f}, {0, 0}};
    for (u16 i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(front->TCoords[i].U, uv[i][0]) << i;
        EXPECT_FLOAT_EQ(front->TCoords[i].V, uv[i][1]) << i;
    }
    // The texture itself is untouched.
    EXPECT_EQ(t->TCoords[2].V, 1.0f);
    EXPECT_EQ(t->Flags & TXF_TEMPORARY, 0);
}

// Two textures get one temporary each; one texture in both slots, one for
// both; a texture outside the filtered class, none.
TEST_F(ClipTest, EachFilteredTextureOfTheSplitGetsItsCoordinates) {
    Texture *a = Mapped({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Texture *b = Mapped({{1, 1}, {0, 1}, {0, 0}, {1, 0}}, TEX_MAP2);
    Texture *flat = Tex(TEX_FLAT);
    auto quad = [] {
        return std::vector<ScreenVertex>{Point(0, 0, 40), Point(10, 0, 40), Point(10, 10, 0),
                                         Point(0, 10, 0), ScreenVertex{}};
    };
    std::vector<ScreenVertex> v = quad();
    Texture *front = a, *back = b;
    ASSERT_EQ(ClipPolygonNear(4, v.data(), vp, &front, &back), 4u);
    ASSERT_TRUE(front != a && back != b && front != back);
    EXPECT_EQ(front->TCoords[3].V, 0.75f); // a's v from 0 at z 40 to 1 at z 0
    EXPECT_EQ(back->TCoords[3].V, 0.25f);
    EXPECT_EQ(back->Type, TEX_MAP2);
    EXPECT_EQ(Temporaries(), 2);

    v = quad();
    front = back = a;
    ASSERT_EQ(ClipPolygonNear(4, v.data(), vp, &front, &back), 4u);
    EXPECT_NE(front, a);
    EXPECT_EQ(back, front);
    EXPECT_EQ(Temporaries(), 3);

    v = quad();
    front = flat, back = nullptr;
    ASSERT_EQ(ClipPolygonNear(4, v.data(), vp, &front, nullptr), 4u);
    EXPECT_EQ(front, flat);
    EXPECT_EQ(Temporaries(), 3);
}

// A facet's own coordinates are the ones carried, unless the texture insists
// on its own.
TEST_F(ClipTest, TheFacetsOwnCoordinatesAreCarried) {
    Texture *t = Mapped({{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    Facet facet{};
    facet.PointCount = 4;
    facet.Flags = FF_TCOORDS;
    TCoord own[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    facet.TCoords = own;
    PolygonFacet = &facet;
    for (bool insists : {false, true}) {
        t->Flags = insists ? TXF_TEXTURE_TCOORDS : 0;
        std::vector<ScreenVertex> v = {Point(0, 0, 40), Point(10, 0, 40), Point(10, 10, 0),
                                       Point(0, 10, 0), ScreenVertex{}};
        Texture *front = t;
        ASSERT_EQ(ClipPolygonNear(4, v.data(), vp, &front, nullptr), 4u);
        EXPECT_EQ(front->TCoords[1].U, insists ? 0.0f : 1.0f) << insists;
        EXPECT_EQ(front->TCoords[2].V, insists ? 0.0f : 0.75f) << insists;
    }
}

TEST_F(ClipTest, APolygonWhollyOnOneSideOfNearIsLeftOrEmptied) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}});
    std::vector<ScreenVertex> v = {Point(0, 0, 10), Point(10, 0, 50), Point(10, 10, 50),
                                   ScreenVertex{}};
    const std::vector<ScreenVertex> before = v;
    Texture *front = t;
    RenderFlags |= RENDER_NEAR_CUT;
    EXPECT_EQ(ClipPolygonNear(3, v.data(), vp, &front, nullptr), 3u);
    EXPECT_FALSE(RenderFlags & RENDER_NEAR_CUT);
    EXPECT_EQ(memcmp(v.data(), before.data(), 3 * sizeof(ScreenVertex)), 0);
    EXPECT_EQ(front, t);
    std::vector<ScreenVertex> behind = {Point(0, 0, 9.9f), Point(10, 0, -5), Point(10, 10, 0),
                                        ScreenVertex{}};
    EXPECT_EQ(ClipPolygonNear(3, behind.data(), vp, &front, nullptr), 0u);
    EXPECT_EQ(front, t);
    EXPECT_EQ(Temporaries(), 0);
    EXPECT_EQ(FrameTextureScan, nullptr);
}

TEST_F(ClipTest, LinesAreCutAtNear) {
    ScreenVertex line[2] = {Point(0, 0, 50, 200), Point(40, 80, 0, 0)};
    EXPECT_EQ(ClipPolygonNear(2, line, vp, nullptr, nullptr), 2u);
    EXPECT_TRUE(RenderFlags & RENDER_NEAR_CUT);
    EXPECT_EQ(line[0].Z, 50.0f);
    EXPECT_EQ(line[1].Z, 10.0f);
    EXPECT_FLOAT_EQ(line[1].X, 32.0f);
    EXPECT_FLOAT_EQ(line[1].Y, 64.0f);
    EXPECT_EQ(line[1].Intensity, 40);
    ScreenVertex reversed[2] = {Point(40, 80, 0), Point(0, 0, 50)};
    EXPECT_EQ(ClipLineNear(reversed, vp), 2u);
    // The same segment gives the same point from either end.
    EXPECT_EQ(reversed[0].Z, 10.0f);
    EXPECT_FLOAT_EQ(reversed[0].X, 32.0f);
    EXPECT_FLOAT_EQ(reversed[0].Y, 64.0f);
    ScreenVertex hidden[2] = {Point(0, 0, 9), Point(40, 80, 0)};
    EXPECT_EQ(ClipLineNear(hidden, vp), 0u);
    ScreenVertex seen[2] = {Point(0, 0, 10), Point(40, 80, 11)};
    EXPECT_EQ(ClipLineNear(seen, vp), 2u);
    EXPECT_FALSE(RenderFlags & RENDER_NEAR_CUT);
}

// Crossing the left edge: x exactly on it, y and the light bytes linear in the
// screen fraction, depth and coordinates perspective-correct.
TEST_F(ClipTest, ScreenCrossingsInterpolatePerspectiveCorrectly) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The edges 0-1 and 2-3 cross x = 10 halfway, from depth 10 to 30.
    std::vector<ScreenVertex> v = {Point(-80, 30, 30, 0, 255),
                                   Point(100, 30, 10, 200, 55),
                                   Point(100, 90, 10),
                                   Point(-80, 90, 30),
                                   ScreenVertex{},
                                   ScreenVertex{},
                                   ScreenVertex{},
                                   ScreenVertex{}};
    Texture *texture = t;
    ASSERT_EQ(ScreenClipHook(4, v.data(), vp, &texture), 4u);
    // The crossing of 0-1, vertices 1 and 2, the crossing of 2-3.
    EXPECT_EQ(v[0].X, LEFT);
    EXPECT_FLOAT_EQ(v[0].Z, 15.0f);
    EXPECT_EQ(v[0].Y, 30.0f);
    EXPECT_EQ(v[0].Intensity, 100);
    EXPECT_EQ(v[0].Shine, 155);
    EXPECT_EQ(v[3].X, LEFT);
    EXPECT_FLOAT_EQ(v[3].Z, 15.0f);
    ASSERT_NE(texture, t);
    EXPECT_EQ(texture->TCoordCount, 5);
    // Halfway across the screen from depth 30 to 10 is three quarters of the way in space.
    EXPECT_FLOAT_EQ(texture->TCoords[0].U, 0.75f);
    EXPECT_FLOAT_EQ(texture->TCoords[0].V, 0.0f);
    EXPECT_FLOAT_EQ(texture->TCoords[3].U, 0.75f);
    EXPECT_FLOAT_EQ(texture->TCoords[3].V, 1.0f);
    EXPECT_EQ(texture->TCoords[4].U, texture->TCoords[0].U);
}

// A polygon covering the port, every vertex outside a different pair of
// edges, comes out as the area of the clip box's pixels.
TEST_F(ClipTest, APolygonAroundThePortBecomesItsBox) {
    std::vector<ScreenVertex> v = {Point(-100, -100, 50), Point(400, -100, 50), Point(400, 400, 50),
                                   Point(-100, 400, 50)};
    EXPECT_EQ(ClipTestPolygon(4, v.data(), vp->Far, vp->Near), 0);
    v.resize(8);
    const u16 n = ClipPolygonToScreen(4, v.data(), vp, nullptr);
    ASSERT_EQ(n, 4u);
    std::vector<std::pair<float, float>> corners;
    for (u16 i = 0; i < n; ++i) corners.push_back({v[i].X, v[i].Y});
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<float, float>> box = {
        {LEFT, TOP}, {LEFT, BOTTOM + 1}, {RIGHT + 1, TOP}, {RIGHT + 1, BOTTOM + 1}};
    EXPECT_EQ(corners, box);
}

TEST_F(ClipTest, APolygonOutsideThePortIsEmptiedAndOneInsideLeftAlone) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}});
    std::vector<ScreenVertex> outside = {Point(250, 30, 50), Point(300, 30, 50), Point(300, 90, 50),
                                         ScreenVertex{},     ScreenVertex{},     ScreenVertex{},
                                         ScreenVertex{}};
    Texture *texture = t;
    EXPECT_EQ(ClipPolygonToScreen(3, outside.data(), vp, &texture), 0u);
    std::vector<ScreenVertex> inside = {Point(LEFT, TOP, 50), Point(RIGHT, TOP, 50),
                                        Point(RIGHT, BOTTOM, 50)};
    EXPECT_EQ(ClipPolygonToScreen(3, inside.data(), vp, &texture), 3u);
    EXPECT_EQ(inside[1].X, RIGHT);
    EXPECT_EQ(texture, t);
    EXPECT_EQ(Temporaries(), 0);
}

// Two clipped textured polygons in a frame take two records and 30
// coordinates from the top of the pool.
TEST_F(ClipTest, TwoClippedTexturedPolygonsTakeTwoRecordsAndThirtyCoordinates) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Texture *first = t, *second = t;
    for (Texture **slot : {&first, &second}) {
        std::vector<ScreenVertex> v = {Point(0, 30, 50), Point(100, 30, 50), Point(100, 90, 50),
                                       Point(0, 90, 50), ScreenVertex{},     ScreenVertex{},
                                       ScreenVertex{},   ScreenVertex{}};
        ASSERT_EQ(ClipPolygonToScreen(4, v.data(), vp, slot), 4u);
    }
    EXPECT_NE(first, t);
    EXPECT_NE(second, t);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, &Textures[MaxTextures - 1]);
    EXPECT_EQ(second, &Textures[MaxTextures - 2]);
    EXPECT_EQ(FrameTextureScan, second);
    EXPECT_EQ(FrameCoordinatesTaken(), 30);
    // The frame's end gives both back.
    FreeFrameTextures();
    EXPECT_EQ(Temporaries(), 0);
    EXPECT_EQ(FrameCoordinatesTaken(), 0);
}

TEST_F(ClipTest, LinesAreCutToTheBox) {
    struct Case {
        ScreenVertex a, b;
        u16 count;
        float ax, ay, bx, by;
    };
    const Case cases[] = {
        // From (0, 20) to (220, 130): through the left edge at y 25, the bottom at x 198.
        {Point(0, 20, 10), Point(220, 130, 10), 2, LEFT, 25, 198, BOTTOM},
        {Point(50, 50, 10), Point(60, 60, 10), 2, 50, 50, 60, 60},
        {Point(0, 0, 10), Point(300, 10, 10), 0, 0, 0, 0, 0},
        {Point(220, 20, 10), Point(260, 119, 10), 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ScreenVertex line[2] = {c.a, c.b};
        ASSERT_EQ(ClipLineToScreen(2, line, vp), c.count);
        if (!c.count) continue;
        EXPECT_NEAR(line[0].X, c.ax, 1e-3);
        EXPECT_NEAR(line[0].Y, c.ay, 1e-3);
        EXPECT_NEAR(line[1].X, c.bx, 1e-3);
        EXPECT_NEAR(line[1].Y, c.by, 1e-3);
    }
    ScreenVertex shaded[2] = {Point(-90, 50, 10, 0), Point(110, 50, 10, 200)};
    ASSERT_EQ(ClipLineToScreen(2, shaded, vp), 2u);
    EXPECT_EQ(shaded[0].Intensity, 100);
    EXPECT_EQ(ClipLineToScreen(3, shaded, vp), 0u);
}

// A screen rectangle is cut to the box's area; the texels cut off its left
// and top are the tile offsets, modulo the texture's size.
TEST_F(ClipTest, ScreenRectanglesStartTheirTileWhereTheCutLeftIt) {
    Texture *t = Tex(TEX_MAP3);
    t->Width = 16;
    t->Height = 8;
    struct Case {
        float left, top, right, bottom;
        u16 count, extraA, extraB;
        float l, tp, r, b;
    };
    const Case cases[] = {
        {-27, 5, 100, 50, 4, 5, 7, LEFT, TOP, 100, 50},                  // 37 cut: 37 % 16; 15 % 8
        {-22, -12, 300, 300, 4, 0, 0, LEFT, TOP, RIGHT + 1, BOTTOM + 1}, // 32 and 32: whole tiles
        {-6, 12, 100, 50, 4, 0, 0, LEFT, TOP, 100, 50},                  // 16 and 8 cut
        {30, 40, 100, 50, 4, 0, 0, 30, 40, 100, 50},
        {RIGHT + 1, 40, 300, 50, 0, 0, 0, 0, 0, 0, 0},
        {30, BOTTOM + 1, 100, 150, 0, 0, 0, 0, 0, 0, 0},
        {-50, 40, LEFT, 50, 0, 0, 0, 0, 0, 0, 0},
        {30, 0, 100, TOP, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        ScreenVertex v[4] = {Point(c.left, c.top, 50), Point(c.right, c.top, 50),
                             Point(c.right, c.bottom, 50), Point(c.left, c.bottom, 50)};
        PolygonExtraA = PolygonExtraB = 99;
        ASSERT_EQ(ClipScreenRect(4, v, vp, t), c.count) << c.left << " " << c.top;
        if (!c.count) continue;
        EXPECT_EQ(PolygonExtraA, c.extraA) << c.left;
        EXPECT_EQ(PolygonExtraB, c.extraB) << c.top;
        EXPECT_EQ(v[0].X, c.l);
        EXPECT_EQ(v[0].Y, c.tp);
        EXPECT_EQ(v[2].X, c.r);
        EXPECT_EQ(v[2].Y, c.b);
        EXPECT_EQ(v[1].X, c.r);
        EXPECT_EQ(v[3].Y, c.b);
    }
}

PolygonNode *Drawn;
void KeepNode(PolygonNode *node) {
    Drawn = node;
}

// A screen polygon drawn at once is clipped with its texture's coordinates,
// whatever facet was emitted last, and drawn with those its temporary brings.
TEST_F(ClipTest, AScreenPolygonDrawsWithTheCoordinatesOfItsClip) {
    Texture *t = Mapped({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Facet stale{};
    stale.PointCount = 4;
    stale.Flags = FF_TCOORDS;
    TCoord other[5] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
    stale.TCoords = other;
    PolygonFacet = &stale;
    RegisterPolygonRenderers(1, KeepNode, KeepNode);
    SelectPolygonRenderer(vp);
    Drawn = nullptr;
    ScreenVertex corners[4] = {Point(0, 30, 50), Point(100, 30, 50), Point(100, 90, 50),
                               Point(0, 90, 50)};
    EXPECT_EQ(DrawScreenPolygon(4, corners, t, -1), 0);
    ASSERT_NE(Drawn, nullptr);
    ASSERT_NE(Drawn->Texture, t);
    EXPECT_EQ(Drawn->TCoords, Drawn->Texture->TCoords);
    EXPECT_EQ(Drawn->VertexCount, 4);
    EXPECT_FLOAT_EQ(Drawn->TCoords[0].U, 0.1f); // the left edge's crossing at x 10
    EXPECT_EQ(Drawn->Vertices[0].X, LEFT);
    EXPECT_EQ(PolygonFacet, &stale);
}

} // namespace
