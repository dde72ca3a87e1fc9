// The ground probe the game walks its landscape group with: each triangle of
// a ground facet's fan under the point is a hit at its own plane's height,
// relative to the instance.
#include "engine/world3d/object_groups.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

class GroundFanTest : public InstanceTest {
  protected:
    void SetUp() override {
        InstanceTest::SetUp();
        front = AllocTexture();
        back = AllocTexture();
    }

    // A bent quad 1000 square: over z <= x its first triangle rises as
    // y = 0.1 x, over z >= x its second as y = -0.2 x + 0.3 z. The brightness
    // of its corners is 10, 20, 30 and 60.
    RomObject *Ground(const char *name, u16 facets = 1) {
        RomObject *s = Shape(name, 4, facets);
        const ShapePoint at[4] = {{0, 0, 0}, {1000, 100, 0}, {1000, 100, 1000}, {0, 300, 1000}};
        const u8 bright[4] = {10, 20, 30, 60};
        for (u16 k = 0; k < 4; ++k) s->Coords[k] = RomCoord{at[k], bright[k], 0};
        for (u16 i = 0; i < facets; ++i) {
            Facet &f = s->Facets[i];
            f.PointCount = 4;
            for (u16 k = 0; k < 4; ++k) f.Points[k] = k;
            f.Front = front;
            f.Back = back;
        }
        return s;
    }
    static RamObject *Place(const char *name, RomObject *shape, float x, float y, float z,
                            u16 group = 0) {
        RamObject *o = CreateRamObjectFromRom(name, shape);
        EXPECT_NE(o, nullptr);
        o->Position = FloatVector{x, y, z};
        o->Group = group;
        return o;
    }
    // The game's walk: the "MapSect*" group marked, then probed.
    static u16 Probe(float x, float z, i16 group = 0, i16 groups = 10, i16 most = 20) {
        if (slot == NO_HANDLE) {
            slot = MakeRamObjectGroup("MapSect*");
            EXPECT_NE(slot, NO_HANDLE);
            ForEachRamObjectInGroupSlot((i16)slot, (GroupMemberRoutine)MarkGroundFacets, 1, nullptr,
                                        0);
        }
        static float point[3];
        static i16 words[3];
        point[0] = x, point[1] = 12345.0f, point[2] = z;
        words[0] = group, words[1] = groups, words[2] = most;
        const intptr_t args[4] = {(intptr_t)point, (intptr_t)&words[0], (intptr_t)&words[1],
                                  (intptr_t)&words[2]};
        return ForEachRamObjectInGroupSlot((i16)slot, (GroupMemberRoutine)FindGroundHits, 5, args,
                                           1);
    }

    Texture *front = nullptr, *back = nullptr;
    static inline u16 slot = NO_HANDLE;
    void TearDown() override {
        slot = NO_HANDLE;
        InstanceTest::TearDown();
    }
};

// The instance at (2000, 500, 0) in group 3: its height is not added.
TEST_F(GroundFanTest, EachFanTriangleGivesTheHeightOfItsOwnPlane) {
    RamObject *o = Place("MapSect0", Ground("ground"), 2000, 500, 0, 3);
    struct Case {
        float dx, dz;
        i32 height, brightness; // -1: no hit
    };
    const Case cases[] = {
        {700, 200, 70, 20},  {200, 700, 170, 33}, {999, 1, 99, 20},
        {1200, 500, -1, -1}, {-1, 500, -1, -1},
    };
    for (const Case &c : cases) {
        const u16 found = Probe(2000 + c.dx, c.dz, 3);
        EXPECT_EQ(found, c.height < 0 ? NO_HANDLE : 3) << c.dx << "," << c.dz;
        EXPECT_EQ(GetGroundHitCount(), c.height < 0 ? 0 : 1);
        EXPECT_EQ(GetGroundHitHeight(0), c.height) << c.dx << "," << c.dz;
        EXPECT_EQ(GetGroundHitBrightness(0), c.brightness) << c.dx << "," << c.dz;
        if (c.height >= 0) {
            Texture *f = nullptr, *b = nullptr;
            EXPECT_EQ(GetGroundHitTextures(0, &f, &b), 0);
            EXPECT_EQ(f, front);
            EXPECT_EQ(b, back);
            EXPECT_EQ(GroundHits.Facets[0], 0);
        }
    }
    // The probe by crossings takes the whole facet on its first three points,
    // and adds the instance's height.
    const float point[3] = {2200, 0, 700};
    const i16 words[3] = {3, 10, 20};
    ASSERT_EQ(FindGroundHitsByCrossings(o, (intptr_t)point, (intptr_t)&words[0],
                                        (intptr_t)&words[1], (intptr_t)&words[2]),
              0);
    EXPECT_EQ(GetGroundHitHeight(0), 520);
}

TEST_F(GroundFanTest, AScaledShapeIsProbedAsItIsDrawn) {
    RomObject *big = Ground("big");
    big->ScaleExponent = 1;
    Place("MapSect0", big, 0, 0, 0);
    EXPECT_EQ(Probe(1400, 400), 0);
    EXPECT_EQ(GetGroundHitHeight(0), 140);
    EXPECT_EQ(Probe(2100, 400), NO_HANDLE);
}

// The point must lie within 32768 units of the instance in x and z, and the
// instance's group near enough the probe's, counted round the groups: a
// distance below minus half the count wraps by the count and one more.
TEST_F(GroundFanTest, APointTooFarOrAGroupTooDistantFindsNothing) {
    RomObject *huge = Ground("huge");
    huge->ScaleExponent = 6; // 64000 square
    Place("MapSect0", huge, 0, 0, 0, 5);
    EXPECT_EQ(Probe(32767, 1000, 5), 5);
    EXPECT_EQ(Probe(32768, 1000, 5), NO_HANDLE);
    EXPECT_EQ(Probe(40000, 1000, 5), NO_HANDLE);

    Close3d(0);
    ASSERT_EQ(OpenDefaults(), 0);
    slot = NO_HANDLE;
    struct Case {
        i16 probe, own, count, most;
        bool hit;
    };
    const Case cases[] = {
        {5, 5, 10, 0, true},  {6, 5, 10, 0, false}, {9, 1, 10, 2, true},
        {1, 9, 10, 2, false}, {1, 9, 10, 3, true},  {5, 8, 10, 3, true},
    };
    front = back = nullptr;
    RamObject *o = Place("MapSect0", Ground("ground"), 0, 0, 0);
    for (const Case &c : cases) {
        o->Group = c.own;
        EXPECT_EQ(Probe(700, 200, c.probe, c.count, c.most) != NO_HANDLE, c.hit)
            << c.probe << " " << c.own;
        EXPECT_EQ(GetGroundHitCount(), c.hit ? 1 : 0);
    }
}

// Twenty copies of the bent quad under one point: the list holds sixteen.
TEST_F(GroundFanTest, AProbeRecordsAtMostSixteenHits) {
    Place("MapSect0", Ground("stack", 20), 0, 0, 0);
    EXPECT_EQ(Probe(700, 200), 0);
    ASSERT_EQ(GetGroundHitCount(), (i32)MAXGROUNDHITS);
    for (i16 n = 0; n < (i16)MAXGROUNDHITS; ++n) {
        EXPECT_EQ(GroundHits.Facets[n], n);
        EXPECT_EQ(GetGroundHitHeight(n), 70);
    }
    EXPECT_EQ(GetGroundHitHeight(16), -1);
}

// An upright triangle whose edge runs through the point holds it by the
// crossing rule; it has no height there. The level quad beside it still
// answers.
TEST_F(GroundFanTest, AnUprightTriangleGivesNoHit) {
    RomObject *s = Ground("ground", 2);
    Facet &upright = s->Facets[0];
    upright.PointCount = 3;
    upright.Points[0] = 4, upright.Points[1] = 5, upright.Points[2] = 6;
    s->PointCount = 7;
    RomCoordNext += 3;
    s->Coords[4] = RomCoord{{0, 0, 0}, 0, 0};
    s->Coords[5] = RomCoord{{20, 50, 100}, 0, 0};
    s->Coords[6] = RomCoord{{10, 80, 50}, 0, 0};
    Place("MapSect0", s, 0, 0, 0);
    Probe(900, 900);
    upright.Flags |= FF_GROUND; // marked by hand: marking would pass it over
    EXPECT_EQ(Probe(10, 50), 0);
    ASSERT_EQ(GetGroundHitCount(), 1);
    EXPECT_EQ(GroundHits.Facets[0], 1);
    EXPECT_EQ(GetGroundHitHeight(0), 13); // -0.2 x 10 + 0.3 x 50, over z >= x
}

} // namespace
