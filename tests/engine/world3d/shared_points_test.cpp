// Points shapes share in the world, found through the current list's
// instances and moved together; and the flatness test of one facet.
#include "engine/world3d/effect.h"
#include "engine/world3d/trail.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

class SharedPointsTest : public InstanceTest {
  protected:
    // A box of half-side h: corner i has x from bit 0, y from bit 1, z from
    // bit 2.
    static RomObject *Box(const char *name, i16 h) {
        RomObject *s = Shape(name, 8, 0);
        for (u16 i = 0; i < 8; ++i)
            s->Coords[i] = RomCoord{
                {(i16)(i & 1 ? h : -h), (i16)(i & 2 ? h : -h), (i16)(i & 4 ? h : -h)}, 255, 0};
        return s;
    }
    static RamObject *Place(const char *name, RomObject *shape, float x, float y = 0, float z = 0) {
        RamObject *o = CreateRamObjectFromRom(name, shape);
        EXPECT_NE(o, nullptr);
        o->Position = FloatVector{x, y, z};
        return o;
    }
    struct Entry {
        const RomObject *shape;
        u16 point;
        i16 tag;
        bool operator==(const Entry &) const = default;
    };
    static std::vector<Entry> Entries(const SharedPoint *list, i32 count) {
        std::vector<Entry> entries;
        for (i32 k = 0; k < count; ++k)
            entries.push_back(Entry{list[k].Shape, list[k].Point, list[k].Tag});
        EXPECT_EQ(list[count].Shape, nullptr);
        return entries;
    }
};

TEST_F(SharedPointsTest, AShapeWithoutAnInstanceListsItsOwnPoints) {
    RomObject *box = Box("box", 100);
    SharedPoint list[10];
    const i32 n = FindSharedPoints(box, list, 10);
    ASSERT_EQ(n, 8);
    std::vector<Entry> want;
    for (u16 k = 0; k < 8; ++k) want.push_back(Entry{box, k, (i16)k});
    EXPECT_EQ(Entries(list, n), want);
}

// A box at the origin and one of half the size, drawn at twice its points'
// size (scale exponent 1), carried by a parent to x = 200: the right face of
// the first is the left face of the second. The first instance of the
// reference in list order is the newest.
TEST_F(SharedPointsTest, TwoAbuttingBoxesShareTheirTouchingFace) {
    RomObject *box = Box("box", 100), *half = Box("half", 50);
    half->ScaleExponent = 1;
    RamObject *parent = Place("parent", Box("pivot", 1), 150);
    RamObject *right = Place("right", half, 50);
    right->Parent = parent;
    right->Flags |= ROF_PARENTED;
    Place("old", box, 5000);
    Place("left", box, 0);
    SharedPoint list[40];
    const i32 n = FindSharedPoints(box, list, 40);
    std::vector<Entry> want;
    for (u16 k = 0; k < 8; ++k) {
        want.push_back(Entry{box, k, (i16)k}); // the reference's own point
        if (k & 1) want.push_back(Entry{half, (u16)(k & ~1), (i16)k});
    }
    EXPECT_EQ(Entries(list, n), want);

    // The shared corner (100, 100, 100) moved up 10 and then set, in both
    // shapes.
    EXPECT_EQ(MoveTaggedPoints(list, 7, 0, 10, 0), 2);
    EXPECT_EQ(box->Coords[7].Y, 110);
    EXPECT_EQ(half->Coords[6].Y, 60);
    EXPECT_EQ(box->Coords[5].Y, -100);
    EXPECT_EQ(SetTaggedPoints(list, 7, 1, 2, 3), 2);
    EXPECT_EQ(box->Coords[7].X, 1);
    EXPECT_EQ(half->Coords[6].Z, 3);
    // Offsets wrap at 16 bits: 0xFFFF takes one off.
    EXPECT_EQ(MoveTaggedPoints(list, 0, 0xFFFF, 0, 0), 1);
    EXPECT_EQ(box->Coords[0].X, -101);
    EXPECT_EQ(MoveTaggedPoints(list, 9, 1, 1, 1), 0);
}

// The list holds capacity entries, its terminator among them; nothing past it
// is written.
TEST_F(SharedPointsTest, TheListIsFilledNoFurtherThanItsCapacity) {
    RomObject *box = Box("box", 100);
    Place("a", box, 0);
    Place("b", box, 0);
    for (i32 capacity : {0, 1, 5, 17, 40}) {
        SharedPoint list[41];
        for (SharedPoint &e : list) e = SharedPoint{box, 999, 99};
        const i32 n = FindSharedPoints(box, list, capacity);
        EXPECT_EQ(n, capacity == 0 ? 0 : std::min(capacity - 1, 16)) << capacity;
        if (capacity > 0) {
            EXPECT_EQ(list[n].Shape, nullptr) << capacity;
        }
        for (i32 k = capacity; k < 41; ++k) EXPECT_EQ(list[k].Point, 999) << capacity << " " << k;
    }
}

// Effects and trails have no points of their own.
TEST_F(SharedPointsTest, ShapesWithoutPointsAreLeftOut) {
    ASSERT_EQ(Close3d(0), 0);
    WriteFile("config3D.dat", "MaxParticles 64\nMaxTrails 66\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    RomObject *box = Box("box", 100);
    Place("box", box, 0);
    EffectParamBlock p{};
    ResetEffectParams(&p);
    const u16 effect = CreateEffect(&p);
    ASSERT_NE(effect, NO_EFFECT);
    ASSERT_GE(CreateTrail(32), 0);
    SharedPoint list[40];
    EXPECT_EQ(FindSharedPoints(box, list, 40), 8);
    EXPECT_EQ(FindSharedPoints(Effects[effect].Shape, list, 40), 0);
    EXPECT_EQ(list[0].Shape, nullptr);
    EXPECT_EQ(FindSharedPoints(nullptr, list, 40), 0);
}

TEST_F(SharedPointsTest, AFacetIsNonPlanarWhenItsCornersDisagree) {
    RomObject *s = Shape("quad", 6, 0);
    const ShapePoint at[6] = {{0, 0, 0},   {100, 0, 0},  {100, 0, 100},
                              {0, 0, 100}, {0, 40, 100}, {50, 0, 50}};
    for (u16 k = 0; k < 6; ++k) s->Coords[k] = RomCoord{at[k], 255, 0};
    struct Case {
        std::vector<u16> points;
        i32 threshold;
        i16 bent;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 65000, 0}, {{0, 1, 2, 4}, 65000, 1},    {{0, 1, 2, 4}, 30000, 0},
        {{0, 1, 4}, 65536, 0},    {{0, 1, 2, 5, 3}, 65000, 0},
    };
    for (const Case &c : cases) {
        Facet f{};
        f.PointCount = (u8)c.points.size();
        for (size_t k = 0; k < c.points.size(); ++k) f.Points[k] = c.points[k];
        EXPECT_EQ(FacetIsNonPlanar(&f, s->Coords, c.threshold), c.bent) << c.points.size();
    }
    EXPECT_EQ(FacetIsNonPlanar(nullptr, s->Coords, 1), 0);
}

} // namespace
