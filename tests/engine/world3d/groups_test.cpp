// Groups of instances by name pattern, the walk over a group's members, the
// marking of ground facets and the ground probe by crossings, on shapes and
// instances made by hand.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "engine/world3d/matrix.h"
#include "engine/world3d/object_groups.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

struct Point {
    i16 x, y, z;
    u8 bright;
};

class GroupsTest : public InstanceTest {
  protected:
    // A shape of the given points and facets (each a list of point indices),
    // every facet with the two textures given.
    static RomObject *Made(const char *name, const std::vector<Point> &points,
                           const std::vector<std::vector<u16>> &facets, Texture *front = nullptr,
                           Texture *back = nullptr) {
        RomObject *s = Shape(name, (u16)points.size(), (u16)facets.size());
        for (size_t i = 0; i < points.size(); ++i) {
            RomCoord &c = s->Coords[i];
            c = RomCoord{};
            c.X = points[i].x;
            c.Y = points[i].y;
            c.Z = points[i].z;
            c.Brightness = points[i].bright;
        }
        for (size_t i = 0; i < facets.size(); ++i) {
            Facet &f = s->Facets[i];
            f = Facet{};
            f.PointCount = (u8)facets[i].size();
            for (size_t k = 0; k < facets[i].size(); ++k) f.Points[k] = facets[i][k];
            f.Front = front;
            f.Back = back;
            f.Flags = FF_DRAWN;
        }
        return s;
    }
    static RamObject *Placed(const char *name, RomObject *shape, FloatVector at, u16 group) {
        RamObject *o = CreateRamObjectFromRom(name, shape);
        EXPECT_NE(o, nullptr);
        o->Position = at;
        o->Group = group;
        return o;
    }
    // A level square of side 100 about the origin at height y.
    static std::vector<Point> Square(i16 y, i16 half = 50) {
        return {{(i16)-half, y, (i16)-half, 10},
                {half, y, (i16)-half, 20},
                {half, y, half, 30},
                {(i16)-half, y, half, 40}};
    }

    // The probe as the game's ground lookup calls it through the group walk.
    static i16 Probe(RamObject *o, float x, float y, float z, i16 group, i16 count, i16 most) {
        const float point[3] = {x, y, z};
        return FindGroundHitsByCrossings(o, (intptr_t)point, (intptr_t)&group, (intptr_t)&count,
                                         (intptr_t)&most);
    }
};

// "MapSect*" gathers the matching instances of the current list in list order;
// eight groups at most; nothing matching is no group.
TEST_F(GroupsTest, GroupsGatherMatchingInstancesInListOrder) {
    RomObject *piece = Shape("piece");
    for (i32 i = 0; i < 120; ++i) {
        char name[NAMECHARS];
        snprintf(name, sizeof name, "MapSect%03d", i);
        CreateRamObjectFromRom(name, piece);
        if (i % 10 == 0) CreateRamObjectFromRom("Tree", piece);
    }
    CreateRamObjectFromRom("mapsect", piece);
    std::vector<RamObject *> want;
    for (ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
        if (std::string(n->Object->Name).rfind("MapSect", 0) == 0) want.push_back(n->Object);
    ASSERT_EQ(MakeRamObjectGroup("MapSect*"), 0);
    const RamObjectGroup &g = RamObjectGroups[0];
    ASSERT_EQ(g.Count, 120);
    EXPECT_EQ(std::vector<RamObject *>(g.Members, g.Members + g.Count), want);
    EXPECT_EQ(g.Flags & GRPF_FREE, 0);
    for (u16 slot = 1; slot < 8; ++slot) ASSERT_EQ(MakeRamObjectGroup("Tree*"), slot);
    EXPECT_EQ(RamObjectGroups[7].Count, 12);
    EXPECT_EQ(MakeRamObjectGroup("Tree*"), 65535);
    ASSERT_EQ(FreeRamObjectGroup(3), 0);
    EXPECT_EQ(MakeRamObjectGroup("Nothing*"), 65535);
    EXPECT_EQ(MakeRamObjectGroup("MapSect00?"), 3);
    EXPECT_EQ(RamObjectGroups[3].Count, 10);
    ASSERT_EQ(FreeRamObjectGroup(4), 0);
    CurrentObjectList = 5;
    EXPECT_EQ(MakeRamObjectGroup("*"), 65535);
}

// The walk calls the routine for each member with the member and the words
// its argument count asks for; asked to stop at a zero it answers the first
// such member's group number, else 65535.
std::vector<std::vector<intptr_t>> calls;
i16 One(RamObject *o) {
    calls.push_back({o->Group});
    return (i16)(o->Group == 7 ? 0 : 1);
}
i16 Three(RamObject *o, intptr_t a, intptr_t b) {
    calls.push_back({o->Group, a, b});
    return (i16)(o->Group - a);
}
i16 Five(RamObject *o, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
    calls.push_back({o->Group, a, b, c, d});
    return 0;
}

TEST_F(GroupsTest, TheWalkCallsEachMemberWithItsWords) {
    RomObject *piece = Shape("piece");
    for (u16 g : {5, 7, 9, 7}) Placed("p", piece, FloatVector{}, g);
    ASSERT_EQ(MakeRamObjectGroup("p*"), 0);
    const intptr_t words[4] = {9, -2, 300, (intptr_t)&calls};
    calls.clear();
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)One, 1, nullptr, 0), 65535);
    EXPECT_EQ(calls, (std::vector<std::vector<intptr_t>>{{7}, {9}, {7}, {5}}));
    calls.clear();
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)One, 1, nullptr, 1), 7);
    EXPECT_EQ(calls.size(), 1u);
    calls.clear();
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)Three, 3, words, 1), 9);
    EXPECT_EQ(calls, (std::vector<std::vector<intptr_t>>{{7, 9, -2}, {9, 9, -2}}));
    calls.clear();
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)Five, 5, words, 2), 65535);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3], (std::vector<intptr_t>{5, 9, -2, 300, (intptr_t)&calls}));
    // Nothing is called for a slot that is bad, free or a count out of range.
    calls.clear();
    EXPECT_EQ(ForEachRamObjectInGroupSlot(8, (GroupMemberRoutine)One, 1, nullptr, 1), 65535);
    EXPECT_EQ(ForEachRamObjectInGroupSlot(1, (GroupMemberRoutine)One, 1, nullptr, 1), 65535);
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)One, 0, words, 1), 65535);
    EXPECT_EQ(ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)Five, 6, words, 1), 65535);
    EXPECT_TRUE(calls.empty());
}

// A facet is ground when, carried by the instance's own matrix, its normal's
// y is larger than both its x and its z; equal does not count.
TEST_F(GroupsTest, GroundFacetsAreMoreLevelThanSteep) {
    struct Case {
        const char *what;
        std::vector<Point> points;
        bool ground;
    };
    const Case cases[] = {
        {"level", Square(0), true},
        {"upright", {{0, 0, 0, 0}, {0, 100, 0, 0}, {0, 100, 100, 0}}, false},
        {"y as steep as x", {{0, 0, 0, 0}, {0, 0, 100, 0}, {100, 100, 0, 0}}, false},
        {"y as steep as z", {{0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 100, 0}}, false},
        {"a gentle slope", {{0, 0, 0, 0}, {100, 50, 0, 0}, {100, 50, 100, 0}}, true},
        {"a line", {{0, 0, 0, 0}, {100, 0, 0, 0}}, false},
    };
    for (const Case &c : cases) {
        std::vector<u16> facet;
        for (u16 k = 0; k < c.points.size(); ++k) facet.push_back(k);
        RamObject *o = Placed("o", Made(c.what, c.points, {facet}), FloatVector{5000, 7, -3}, 0);
        EXPECT_EQ(MarkGroundFacets(o), 0);
        EXPECT_EQ((o->Shape->Facets[0].Flags & FF_GROUND) != 0, c.ground) << c.what;
    }
    // Upright in the shape, level once the instance is turned a quarter about x.
    RamObject *turned = Placed(
        "turned", Made("wall", {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 100, 0, 0}}, {{0, 1, 2}}),
        FloatVector{}, 0);
    MakeRotationMatrix(1024, 0, 0, &turned->Matrix);
    turned->Flags |= ROF_ROTATED;
    MarkGroundFacets(turned);
    EXPECT_NE(turned->Shape->Facets[0].Flags & FF_GROUND, 0);
}

// A point over a ground facet: the height of the facet's plane there plus the
// instance's height, the facet's average brightness, its textures and index.
TEST_F(GroupsTest, AProbeFindsTheFacetUnderThePoint) {
    Texture front{}, back{};
    RomObject *s = Made("ground",
                        {{-50, 100, -50, 10},
                         {50, 100, -50, 20},
                         {50, 100, 50, 30},
                         {-50, 100, 50, 40},
                         {-50, 0, 60, 0},
                         {50, 50, 60, 0},
                         {50, 50, 160, 0},
                         {-50, 0, 160, 0}},
                        {{0, 1, 2, 3}, {4, 5, 6, 7}}, &front, &back);
    RamObject *o = Placed("piece", s, FloatVector{1000, 5, 2000}, 3);
    MarkGroundFacets(o);
    ASSERT_EQ(Probe(o, 1010.9f, -99, 1990, 3, 10, 0), 0);
    EXPECT_EQ(GetGroundHitCount(), 1);
    EXPECT_EQ(GetGroundHitHeight(0), 105);
    EXPECT_EQ(GetGroundHitBrightness(0), 25);
    Texture *f = nullptr, *b = nullptr;
    EXPECT_EQ(GetGroundHitTextures(0, &f, &b), 0);
    EXPECT_EQ(f, &front);
    EXPECT_EQ(b, &back);
    EXPECT_EQ(GroundHits.Facets[0], 0);
    // The slope rises by one in two along x: 21 along, 35.5 up from its
    // middle, truncated.
    ASSERT_EQ(Probe(o, 1021, 0, 2100, 3, 10, 0), 0);
    EXPECT_EQ(GetGroundHitHeight(0), 5 + 35);
    EXPECT_EQ(GroundHits.Facets[0], 1);
    // Between the facets, and beyond the reach of 16 bits: no hit at all.
    for (float z : {2055.0f, 2000.0f + 40000.0f}) {
        EXPECT_EQ(Probe(o, 1000, 0, z, 3, 10, 0), -1) << z;
        EXPECT_EQ(GetGroundHitCount(), 0);
        EXPECT_EQ(GetGroundHitHeight(0), -1);
        EXPECT_EQ(GetGroundHitBrightness(0), -1);
        EXPECT_EQ(GetGroundHitTextures(0, &f, &b), -1);
    }
    EXPECT_EQ(GetGroundHitHeight(-1), -1);
}

// The probe's group must lie within the greatest distance of the instance's,
// counting round groupCount groups as the formula has it.
TEST_F(GroupsTest, AProbeReachesOnlyNearbyGroups) {
    RamObject *o = Placed("piece", Made("ground", Square(0), {{0, 1, 2, 3}}), FloatVector{}, 0);
    MarkGroundFacets(o);
    struct Case {
        u16 own;
        i16 probe;
        bool hit;
    };
    const Case cases[] = {{3, 5, true},  {3, 6, false}, {3, 1, true}, {0, 9, true},
                          {0, 8, true},  {0, 7, false}, {9, 0, true}, {9, 1, false},
                          {10, 0, true}, {5, 10, false}};
    for (const Case &c : cases) {
        o->Group = c.own;
        EXPECT_EQ(Probe(o, 0, 0, 0, c.probe, 10, 2) == 0, c.hit) << c.own << " " << c.probe;
    }
}

// The shape's scale stretches the outline and the height alike.
TEST_F(GroupsTest, TheShapesScaleStretchesOutlineAndHeight) {
    RomObject *s = Made("big", Square(30), {{0, 1, 2, 3}});
    s->ScaleExponent = 1;
    RamObject *o = Placed("piece", s, FloatVector{0, 1, 0}, 0);
    MarkGroundFacets(o);
    ASSERT_EQ(Probe(o, 80, 0, -90, 0, 1, 0), 0);
    EXPECT_EQ(GetGroundHitHeight(0), 61);
    s->ScaleExponent = -1;
    EXPECT_EQ(Probe(o, 30, 0, 0, 0, 1, 0), -1);
    ASSERT_EQ(Probe(o, 20, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(GetGroundHitHeight(0), 16);
}

// A probe records at most 16 hits.
TEST_F(GroupsTest, AProbeRecordsSixteenHitsAtMost) {
    std::vector<Point> points;
    std::vector<std::vector<u16>> facets;
    for (u16 i = 0; i < 17; ++i) {
        for (const Point &p : Square((i16)(10 * i))) points.push_back(p);
        facets.push_back({(u16)(4 * i), (u16)(4 * i + 1), (u16)(4 * i + 2), (u16)(4 * i + 3)});
    }
    RamObject *o = Placed("stack", Made("stack", points, facets), FloatVector{}, 0);
    MarkGroundFacets(o);
    ASSERT_EQ(Probe(o, 0, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(GetGroundHitCount(), 16);
    EXPECT_EQ(GetGroundHitHeight(15), 150);
    EXPECT_EQ(GetGroundHitHeight(16), -1);
}

// A ground facet whose first corner stands upright has a plane with no height
// over any point: it is passed over, not given a height out of a division by
// zero.
TEST_F(GroupsTest, AFacetWithAnUprightPlaneGivesNoHit) {
    RomObject *s = Made(
        "odd", {{0, 0, 0, 0}, {0, 50, 0, 0}, {0, 100, 100, 0}, {100, 0, 100, 0}, {100, 0, 0, 0}},
        {{0, 1, 2, 3, 4}});
    s->Facets[0].Flags |= FF_GROUND;
    RamObject *o = Placed("piece", s, FloatVector{}, 0);
    EXPECT_EQ(Probe(o, 50, 0, 50, 0, 1, 0), -1);
    EXPECT_EQ(GetGroundHitCount(), 0);
}

// The game's lookup: the walk with the probe, stopping at the first piece
// with a hit, answers that piece's group.
TEST_F(GroupsTest, TheWalkWithTheProbeFindsThePieceUnderAPoint) {
    RomObject *s = Made("ground", Square(0), {{0, 1, 2, 3}});
    for (u16 i = 0; i < 5; ++i) {
        char name[NAMECHARS];
        snprintf(name, sizeof name, "MapSect%u", i);
        MarkGroundFacets(Placed(name, s, FloatVector{100.0f * i, 10.0f * i, 0}, i));
    }
    ASSERT_EQ(MakeRamObjectGroup("MapSect*"), 0);
    const float point[3] = {310, 0, 0};
    i16 group = 3, count = 5, most = 1;
    const intptr_t words[4] = {(intptr_t)point, (intptr_t)&group, (intptr_t)&count,
                               (intptr_t)&most};
    EXPECT_EQ(
        ForEachRamObjectInGroupSlot(0, (GroupMemberRoutine)FindGroundHitsByCrossings, 5, words, 1),
        3);
    EXPECT_EQ(GetGroundHitHeight(0), 30);
}

} // namespace
