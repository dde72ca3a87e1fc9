// Polygon objects through their draw routine: rejection at Far, detail levels
// by depth and by size on screen, the scale of the shape, the group node of a
// grouped object (a child's at its world centre), the draw request and the
// emitted bit, a detail-level object with a world cache, the point lists'
// limit, and lighting baked into a shape.
#include <unistd.h>
#include <cstring>
#include "engine/render3d/object_draw.h"
#include "engine/render3d/transform_points.h"
#include "engine/world3d/ram_object.h"
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

// A square of half-side h about the origin in the plane z = 0, clockwise on
// the screen of a viewer looking along z: its front faces the viewer.
void Square(Model &m, i16 h, Texture *front, i16 z = 0) {
    const u16 first = (u16)m.points.size();
    m.points.push_back(P((i16)-h, h, z));
    m.points.push_back(P(h, h, z));
    m.points.push_back(P(h, (i16)-h, z));
    m.points.push_back(P((i16)-h, (i16)-h, z));
    m.facets.push_back(
        Poly({first, (u16)(first + 1), (u16)(first + 2), (u16)(first + 3)}, front, nullptr));
}

class PolygonObjectTest : public InstanceDrawTest {
  protected:
    // An instance of a square of half-side 20 at the depth, drawn as the
    // object walk draws it: the frame's lists emptied, no group.
    i16 DrawAt(RamObject *o, float depth) {
        o->Position = FloatVector{0, 0, depth};
        return Frame(o);
    }
    i16 Frame(RamObject *o, LightListNode *lights = nullptr) {
        ResetFrameLists();
        Polygons.clear();
        GroupNode = nullptr;
        return DrawPolygonObject(o, lights, vp);
    }
    RamObject *SquareObject(Texture *t, i16 h = 20) {
        Model &m = NewModel();
        Square(m, h, t);
        return Place(m);
    }
    // The textures handed over, in order.
    std::vector<Texture *> Drawn() {
        std::vector<Texture *> out;
        for (const Handed &p : Polygons) out.push_back(p.texture);
        return out;
    }
};

using PolygonObjectDeathTest = PolygonObjectTest;

TEST_F(PolygonObjectTest, AnObjectAtFarIsDrawnAndOneJustBeyondIsNot) {
    Texture *t = Tex(TEX_FLAT);
    RamObject *o = SquareObject(t);
    vp->Far = 5000;
    EXPECT_EQ(DrawAt(o, 5000), 0);
    EXPECT_EQ(Drawn(), std::vector<Texture *>{t});
    EXPECT_EQ(DrawAt(o, 5000.5f), -1);
    EXPECT_TRUE(Polygons.empty());
}

// Switch values 100, 400, 1600, 6400: the first level whose value the
// centre's depth does not pass; beyond the last nothing, and an empty slot
// draws nothing either.
TEST_F(PolygonObjectTest, LevelsFollowTheDepthOfTheCentre) {
    Texture *t[4] = {Tex(TEX_FLAT, 1, "l0"), Tex(TEX_FLAT, 2, "l1"), Tex(TEX_FLAT, 3, "l2"),
                     Tex(TEX_FLAT, 4, "l3")};
    RamObject *o = SquareObject(t[0]);
    for (u16 k = 0; k < 4; ++k) {
        o->DetailShapes[k] = SquareObject(t[k])->Shape;
        o->DetailDistances[k] = 100u << (2 * k);
    }
    o->Flags |= ROF_DETAIL_LEVELS;
    struct Case {
        float depth;
        i32 level; // -1: not drawn
    } cases[] = {{20, 0},  {100, 0},  {101, 1},  {400, 1},
                 {401, 2}, {1600, 2}, {6400, 3}, {6400.5f, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(DrawAt(o, c.depth), c.level >= 0 ? 0 : -1) << c.depth;
        EXPECT_EQ(Drawn(),
                  c.level >= 0 ? std::vector<Texture *>{t[c.level]} : std::vector<Texture *>{})
            << c.depth;
        if (c.level >= 0) {
            EXPECT_EQ(o->Shape, o->DetailShapes[c.level]) << c.depth;
        }
    }
    o->DetailShapes[1] = nullptr;
    EXPECT_EQ(DrawAt(o, 300), -1);
    EXPECT_TRUE(Polygons.empty());
}

// By size: each level's shape measured in turn (its bounds' larger side in
// whole pixels) until one is at least its switch value. Squares of 40 units
// measure 40 pixels at depth 320, 80 at 160, 10 at 1280 and 2 at 5000;
// switch values 60, 30, 10, 0.
TEST_F(PolygonObjectTest, LevelsFollowTheSizeOnScreen) {
    Texture *t[4] = {Tex(TEX_FLAT, 1, "s0"), Tex(TEX_FLAT, 2, "s1"), Tex(TEX_FLAT, 3, "s2"),
                     Tex(TEX_FLAT, 4, "s3")};
    RamObject *o = SquareObject(t[0]);
    const u32 switches[4] = {60, 30, 10, 0};
    for (u16 k = 0; k < 4; ++k) {
        RomObject *s = SquareObject(t[k])->Shape;
        s->BoundsType = BOUNDS_POINTS;
        s->BoundsMin = FloatVector{-20, -20, 0};
        s->BoundsMax = FloatVector{20, 20, 0};
        s->Flags |= SHF_BOUNDS;
        o->DetailShapes[k] = s;
        o->DetailDistances[k] = switches[k];
    }
    o->Flags |= ROF_DETAIL_LEVELS | ROF_DETAIL_BY_SIZE;
    struct Case {
        float depth;
        Texture *want;
    } cases[] = {{160, t[0]}, {320, t[1]}, {1280, t[2]}, {5000, t[3]}};
    for (const Case &c : cases) {
        EXPECT_EQ(DrawAt(o, c.depth), 0) << c.depth;
        EXPECT_EQ(Drawn(), std::vector<Texture *>{c.want}) << c.depth;
    }
    // A shape that cannot be measured measures 0: only a switch value of 0
    // takes it; past the last level nothing is drawn.
    o->DetailShapes[2]->Flags &= ~SHF_BOUNDS;
    EXPECT_EQ(DrawAt(o, 1280), 0);
    EXPECT_EQ(Drawn(), std::vector<Texture *>{t[3]});
    o->DetailDistances[3] = 11;
    EXPECT_EQ(DrawAt(o, 1280), -1);
    EXPECT_TRUE(Polygons.empty());
}

// Scale exponent -2 draws the shape at a quarter of its size, +1 at twice.
TEST_F(PolygonObjectTest, TheShapesScaleExponentScalesItsPoints) {
    RamObject *o = SquareObject(Tex(TEX_FLAT), 40);
    struct Case {
        i8 exponent;
        float left, right;
    } cases[] = {{0, 120, 200}, {-2, 150, 170}, {1, 80, 240}};
    for (const Case &c : cases) {
        o->Shape->ScaleExponent = c.exponent;
        ASSERT_EQ(DrawAt(o, 320), 0);
        ASSERT_EQ(Polygons.size(), 1u);
        EXPECT_FLOAT_EQ(Polygons[0].points[0].X, c.left) << (int)c.exponent;
        EXPECT_FLOAT_EQ(Polygons[0].points[1].X, c.right) << (int)c.exponent;
    }
}

// An object sorted as one unit stands in the buckets as one group node at the
// depth of its centre moved by the shape's depth offset. A child's centre is
// where its parents carry it, not its own position, which is relative to
// them.
TEST_F(PolygonObjectTest, AGroupedObjectsNodeLiesAtItsWorldCentre) {
    RamObject *o = SquareObject(Tex(TEX_FLAT));
    o->Shape->DepthOffset = 50;
    o->Flags |= ROF_GROUPED_SORT;
    ASSERT_EQ(DrawAt(o, 700), 0);
    ASSERT_EQ(PolygonTreeNext - PolygonTreePool, 1);
    EXPECT_EQ(PolygonTreePool[0].PolygonFlags, PLF_GROUP);
    EXPECT_EQ(PolygonTreePool[0].Depth, 750.0f);

    // The parent at depth 1000, turned a quarter about y: the child's offset
    // (0, 0, 200) is carried to (200, 0, 0) from it.
    RamObject *parent = AllocRamObject();
    parent->Position = FloatVector{-100, 0, 1000};
    parent->Matrix = Matrix{{{0, 0, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}}};
    parent->Flags |= ROF_ROTATED;
    o->Parent = parent;
    o->Flags |= ROF_PARENTED;
    o->Position = FloatVector{0, 0, 200};
    ASSERT_EQ(Frame(o), 0);
    EXPECT_EQ(PolygonTreePool[0].Depth, 1050.0f);
    ASSERT_EQ(Polygons.size(), 1u);
    EXPECT_FLOAT_EQ(Polygons[0].points[0].Z, 1020.0f);
}

// A request (0x200) is taken back by the next draw that reaches the emitter,
// and stays while the object is rejected; 0x800 tells whether that draw
// emitted anything. Flag 0x400 (brights frozen) is never touched.
TEST_F(PolygonObjectTest, ARequestIsAnsweredByTheDrawThatReachesTheEmitter) {
    Texture *t = Tex(TEX_FLAT);
    RamObject *seen = SquareObject(t);
    Model &m = NewModel();
    Square(m, 20, t);
    std::swap(m.facets[0].Front, m.facets[0].Back); // shows its back only
    RamObject *away = Place(m);
    vp->Far = 5000;
    struct Case {
        RamObject *o;
        float depth;
        u32 before, after;
    } cases[] = {
        {seen, 300, ROF_DRAW_REQUEST, ROF_EMITTED},
        {seen, 300, ROF_DRAW_REQUEST | ROF_BRIGHTS_FROZEN, ROF_EMITTED | ROF_BRIGHTS_FROZEN},
        {away, 300, ROF_DRAW_REQUEST | ROF_EMITTED, 0},
        {seen, 6000, ROF_DRAW_REQUEST | ROF_EMITTED, ROF_DRAW_REQUEST},
        {seen, 300, 0, ROF_EMITTED},
    };
    const u32 mask = ROF_DRAW_REQUEST | ROF_BRIGHTS_FROZEN | ROF_EMITTED;
    for (const Case &c : cases) {
        c.o->Flags = (c.o->Flags & ~mask) | c.before;
        DrawAt(c.o, c.depth);
        EXPECT_EQ(c.o->Flags & mask, c.after) << c.depth << " " << (c.o == away);
    }
}

// A detail-level object's cache was made for one of its shapes: drawing
// another level through it would read and write past it. Such an object
// transforms its points every time and leaves the cache, and the next
// object's, as they were.
TEST_F(PolygonObjectTest, ADetailLevelObjectLeavesItsWorldCacheAlone) {
    Texture *t = Tex(TEX_FLAT);
    Model &small = NewModel();
    Square(small, 20, t);
    Model &big = NewModel();
    Square(big, 40, t);
    Square(big, 30, t, 10);
    RamObject *o = Place(small);
    RomObject *bigShape = Place(big)->Shape;
    o->DetailShapes[0] = o->Shape;
    o->DetailShapes[1] = bigShape;
    o->DetailDistances[0] = 500;
    o->DetailDistances[1] = 100000;
    o->Flags |= ROF_DETAIL_LEVELS;
    ASSERT_EQ(AllocCacheCoords(o), 0);
    RamObject *next = SquareObject(t);
    ASSERT_EQ(AllocCacheCoords(next), 0);
    ASSERT_EQ(next->Cache, o->Cache + 4);
    for (u32 i = 0; i < 4; ++i) next->Cache[i] = FloatVector4{{1, 2, 3}, 4};

    ASSERT_EQ(DrawAt(o, 300), 0);
    ASSERT_EQ(DrawAt(o, 640), 0);
    ASSERT_EQ(Polygons.size(), 2u);
    // The big square's corners at depth 640: (+-40) x 320 / 640 from the centre.
    EXPECT_FLOAT_EQ(Polygons[0].points[0].X, 140);
    EXPECT_FLOAT_EQ(Polygons[0].points[1].X, 180);
    EXPECT_FLOAT_EQ(Polygons[1].points[0].Z, 650);
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(next->Cache[i].X, 1) << i;
        EXPECT_EQ(next->Cache[i].W, 4) << i;
    }
    // An object without levels still draws through its cache.
    next->Position = FloatVector{0, 0, 320};
    ASSERT_EQ(Frame(next), 0);
    EXPECT_FALSE(next->Flags & ROF_CACHE_STALE);
    EXPECT_EQ(next->Cache[0].Z, 320);
}

TEST_F(PolygonObjectDeathTest, AShapeLargerThanThePointListsIsFatal) {
    Model &m = NewModel();
    for (i32 i = 0; i <= MaxPoints; ++i) m.points.push_back(P(0, 0, (i16)i));
    m.facets.push_back(Poly({0, 1, 2}, Tex(TEX_FLAT), nullptr));
    RamObject *o = Place(m);
    strcpy(o->Shape->Name, "heap");
    o->Position = FloatVector{0, 0, 300};
    ::Console = 0;
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            Frame(o);
        },
        ::testing::ExitedWithCode(4),
        "Error : ViewPortCoords/ScreenCoords/WorldCoords list overflow. Increase MaxPoints.  "
        "heap\n");
}

// The light of a scene kept in an unlit shape's points: the normals made for
// it are given back, so the ROM coordinate cursor is where it was. A cube's
// corners are lit on the side that faces the light.
TEST_F(PolygonObjectTest, BakedLightingIsKeptInThePointsAndTheNormalsAreGivenBack) {
    Texture *t = Tex(TEX_FLAT);
    Model &m = NewModel();
    for (u16 i = 0; i < 8; ++i) {
        m.points.push_back(P(i & 1 ? 20 : -20, i & 2 ? 20 : -20, i & 4 ? 20 : -20));
        m.points.back().Brightness = 255;
    }
    for (const std::vector<u16> &face : std::vector<std::vector<u16>>{
             {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
        m.facets.push_back(Poly(face, t, nullptr));
    RamObject *o = Place(m);
    o->Position = FloatVector{0, 0, 300};
    RomObject *shape = o->Shape;
    RomCoord *cursor = RomCoordNext;
    struct Case {
        float lightZ;
        u16 lit; // the corners facing the light: z bit
    } cases[] = {{0, 0}, {1000, 4}};
    for (const Case &c : cases) {
        for (RomCoord &p : m.points) p.Brightness = 255;
        EXPECT_EQ(BakeObjectLighting(o, LightAt(0, 0, c.lightZ), vp), 0);
        EXPECT_EQ(RomCoordNext, cursor);
        EXPECT_EQ(shape->Normals, nullptr);
        for (u16 i = 0; i < 8; ++i) {
            if ((i & 4) == c.lit) {
                EXPECT_GT(m.points[i].Brightness, AmbientLight + 100) << c.lightZ << " " << i;
            } else {
                EXPECT_EQ(m.points[i].Brightness, AmbientLight) << c.lightZ << " " << i;
            }
        }
    }
    // A lit shape is lit every frame; there is nothing to bake.
    shape->Flags |= SHF_LIT;
    m.points[0].Brightness = 9;
    EXPECT_EQ(BakeObjectLighting(o, LightAt(0, 0, 0), vp), -1);
    EXPECT_EQ(m.points[0].Brightness, 9);
    EXPECT_EQ(RomCoordNext, cursor);
}

} // namespace
