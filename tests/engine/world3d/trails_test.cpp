// Trails: the ring of points, making and ending trails through their
// handles, and drawing the ribbon into a real viewport's polygon list.
#include <algorithm>
#include <array>
#include <set>
#include "tests/engine/world3d/effect_fixture.h"

namespace effect_test {
namespace {

// Drives the trail calls through their handles and checks each result where it shows: in the
// return value, in the ring of the shape behind the handle, or in the polygons a drawn frame
// leaves. Points are numbered, and a point's depth follows from its number, so the Left.Z of a
// ring slot tells which point the slot holds and a quad's corners can be worked out apart from the
// drawing code. The point pool, the handle table and the current list are shared state, so tests
// that loop over cases end their trail or restore the pools before the next round. Count() taken
// before and after a call shows whether anything was kept.
constexpr u16 NONE = 0xFFFF; // no texture: a gap from this point to the next

class TrailsTest : public EffectTest {
  protected:
    // Point k of a straight ribbon 100 wide, 100 below the eye, running away
    // from it from depth 1000 in steps of 100.
    static float Depth(i32 k) { return 1000.0f + 100.0f * (float)k; }
    // The fourth float of each edge is set to zero so that whole four-float points are handed
    // over.
    static void Edges(i32 k, float left[4], float right[4], float x = 0.0f) {
        const float z = Depth(k);
        left[0] = x - 50.0f, left[1] = -100.0f, left[2] = z, left[3] = 0.0f;
        right[0] = x + 50.0f, right[1] = -100.0f, right[2] = z, right[3] = 0.0f;
    }
    // Points first .. first + count - 1 in one call.
    static i16 Add(i16 trail, i32 first, i32 count, u16 texture) {
        // Vectors of four-float arrays lie in one block, which the casts below rely on to pass
        // them as rows. A count of 0 gives empty vectors and still makes the call; one test needs
        // that.
        std::vector<std::array<float, 4>> left((size_t)count), right((size_t)count);
        for (i32 k = 0; k < count; ++k)
            Edges(first + k, left[(size_t)k].data(), right[(size_t)k].data());
        return AddTrailPoint(trail, reinterpret_cast<const float(*)[4]>(left.data()),
                             reinterpret_cast<const float(*)[4]>(right.data()), texture,
                             (i16)count);
    }
    // Reads the handle's entry unchecked, so it may be used only while the trail lives:
    // DestroyTrail leaves the entry null.
    static RomObject *ShapeOf(i16 trail) { return RamObjectHandles[trail]->Shape; }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failure the test goes on with the bad handle.
    i16 Make(i16 segments = 32) {
        const i16 t = CreateTrail(segments);
        EXPECT_GE(t, 0);
        return t;
    }

    // Where the corners of the quad from point k to point k + 1 land.
    std::vector<std::pair<float, float>> QuadCorners(i32 k) const {
        const float a = Depth(k), b = Depth(k + 1);
        // The corners run round the quad: near left, near right, far right, far left. ExpectQuad
        // compares by index, so a drawing that started at another corner would fail.
        return {{ScreenX(-50, a), ScreenY(-100, a)},
                {ScreenX(50, a), ScreenY(-100, a)},
                {ScreenX(50, b), ScreenY(-100, b)},
                {ScreenX(-50, b), ScreenY(-100, b)}};
    }
    void ExpectQuad(const Added &a, i32 k, Texture *texture) const {
        // Guards the indexing below. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(a.vertices.size(), 4u);
        const auto corners = QuadCorners(k);
        for (size_t c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(a.vertices[c].X, corners[c].first) << k << " " << c;
            EXPECT_FLOAT_EQ(a.vertices[c].Y, corners[c].second) << k << " " << c;
            EXPECT_EQ(a.vertices[c].Intensity, 255);
        }
        // Z stays the depth in the world, unlike X and Y, which are screen positions. Vertex 0
        // belongs to point k and vertex 2 to point k + 1.
        EXPECT_EQ(a.vertices[0].Z, Depth(k));
        EXPECT_EQ(a.vertices[2].Z, Depth(k + 1));
        EXPECT_EQ(a.texture, texture);
        EXPECT_EQ(a.shade, 255);
        EXPECT_EQ(a.tag, 0);
        EXPECT_EQ(a.extraByte, 0);
        EXPECT_EQ(a.bias, -2000);
        EXPECT_EQ(a.flags, 0);
    }
};

TEST_F(TrailsTest, ARingOf32SegmentsHolds33PointsAndThe34thReplacesTheFirst) {
    const i16 t = Make(32);
    RomObject *s = ShapeOf(t);
    EXPECT_EQ(s->Kind, SHAPE_TRAIL);
    // 32 quads in a row need 33 points, so the ring has one slot more than the trail has segments.
    EXPECT_EQ(s->RingSize, 33);
    EXPECT_STREQ(s->Name, "_QENTRROM");
    const RamObject *o = RamObjectHandles[t];
    EXPECT_EQ(o->Flags, ROF_MADE_IN_CODE | ROF_VISIBLE);
    EXPECT_EQ(InList(o, 0), 1);
    for (i32 k = 0; k < 33; ++k) ASSERT_EQ(Add(t, k, 1, 0), 0);
    EXPECT_EQ(s->RingUsed, 33);
    EXPECT_EQ(s->RingStart, 0);
    ASSERT_EQ(Add(t, 33, 1, 0), 0);
    EXPECT_EQ(s->RingUsed, 33);
    EXPECT_EQ(s->RingStart, 1);
    // Point 33 lands in slot 33 mod 33 = 0, over point 0, and the oldest point left is point 1 in
    // slot 1.
    EXPECT_EQ(s->TrailRing[0].Left.Z, Depth(33));
    EXPECT_EQ(s->TrailRing[1].Left.Z, Depth(1));

    // Drawn from the oldest: 32 quads from point 1 to point 33.
    Frame();
    ASSERT_EQ(Polygons.size(), 32u);
    // Quad q starts at point q + 1. The last one joins point 32 in slot 32 to point 33 in slot 0,
    // so it also proves that drawing crosses the ring's end.
    for (i32 q = 0; q < 32; ++q) ExpectQuad(Polygons[(size_t)q], q + 1, smoke);

    // Two at once wrap the start on round the ring.
    ASSERT_EQ(Add(t, 34, 32, 0), 0);
    // The start moves on by 32 from slot 1, and 33 wraps to 0. The newest point, 65, goes to slot
    // 65 mod 33 = 32.
    EXPECT_EQ(s->RingStart, 0);
    EXPECT_EQ(s->TrailRing[32].Left.Z, Depth(65));
}

// Each quad takes the texture of its first point; a point without one ends
// a stretch of ribbon.
TEST_F(TrailsTest, QuadsJoinEachPointWithATextureToTheNext) {
    struct Case {
        std::vector<u16> textures; // handles, point by point
        std::vector<i32> quads;    // the first point of each quad drawn
    };
    // In {1, NONE, 0} the quad from point 0 still reaches point 1, as only the first point's
    // texture counts; point 1 starts none and point 2 has no successor. Handle 16 behaves like
    // NONE.
    const Case cases[] = {
        {{0}, {}},           {{0, 1}, {0}},       {{NONE, 0}, {}},
        {{1, NONE, 0}, {0}}, {{NONE, 1, 0}, {1}}, {{0, 1, 0, NONE}, {0, 1, 2}},
        {{0, 16, 0}, {0}},
    };
    for (const Case &c : cases) {
        const i16 t = Make(8);
        for (size_t k = 0; k < c.textures.size(); ++k)
            ASSERT_EQ(Add(t, (i32)k, 1, c.textures[k]), 0);
        Frame();
        ASSERT_EQ(Polygons.size(), c.quads.size()) << c.textures.size();
        for (size_t q = 0; q < c.quads.size(); ++q) {
            const i32 k = c.quads[q];
            ExpectQuad(Polygons[q], k, c.textures[(size_t)k] == 0 ? smoke : spark);
        }
        // Frame would draw this trail again in the next round and spoil the count of polygons.
        ASSERT_EQ(DestroyTrail(t), 0);
    }
}

TEST_F(TrailsTest, TheNewestPointIsReplacedInPlace) {
    float left[4], right[4];
    // Point 100 has depth 11000, beyond the deepest point added here (point 39 at 4900), so a
    // match on depth marks the replaced slot without doubt.
    Edges(100, left, right);
    struct Case {
        i32 added; // points in all
        u16 newest;
    };
    // The newest slot is (added - 1) mod 33: 34 points give 33 mod 33 = 0, and 40 give 39 mod 33 =
    // 6.
    for (const Case &c :
         {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{33, 32}, Case{34, 0}, Case{40, 6}}) {
        const i16 t = Make(32);
        RomObject *s = ShapeOf(t);
        ASSERT_EQ(Add(t, 0, c.added, 0), 0);
        const u16 start = s->RingStart;
        if (c.added == 0) {
            // An empty ring has no newest point. The call must fail and must not add one instead.
            EXPECT_EQ(UpdateTrailPoint(t, left, right, 1), -1);
            EXPECT_EQ(s->RingUsed, 0);
            ASSERT_EQ(DestroyTrail(t), 0);
            continue;
        }
        ASSERT_EQ(UpdateTrailPoint(t, left, right, 1), 0) << c.added;
        EXPECT_EQ(s->RingStart, start);
        // Going over the whole used ring shows that the neighbours kept their depth and texture,
        // not just that the newest slot changed.
        for (u16 k = 0; k < s->RingUsed; ++k) {
            const bool newest = k == c.newest;
            EXPECT_EQ(s->TrailRing[k].Left.Z == Depth(100), newest) << c.added << " " << k;
            EXPECT_EQ(s->TrailRing[k].Texture, newest ? spark : smoke) << c.added << " " << k;
        }
        ASSERT_EQ(DestroyTrail(t), 0);
    }
}

TEST_F(TrailsTest, PointRunsAreTakenFirstFitInOnePiece) {
    EXPECT_EQ(AllocTrailPoints(0), nullptr);
    EXPECT_EQ(AllocTrailPoints(-3), nullptr);
    EXPECT_EQ(AllocTrailPoints(MaxTrails + 1), nullptr);
    TrailPoint *a = AllocTrailPoints(100);
    ASSERT_EQ(a, Trails);
    EXPECT_EQ(a[5].Flags, 0);
    ASSERT_EQ(AllocTrailPoints(100), Trails + 100);
    // Frees the first run by marking its points directly, which leaves a hole of 100 at the front
    // of the pool.
    for (i32 k = 0; k < 100; ++k) a[k].Flags = TRF_FREE;
    // 101 points do not fit the hole of 100, so the run starts after the second one, at 200, and
    // ends at 301.
    EXPECT_EQ(AllocTrailPoints(101), Trails + 200);
    EXPECT_EQ(AllocTrailPoints(MaxTrails - 301), Trails + 301);
    // The rest of the pool is now taken and only the hole is left: one point too small for 101,
    // exactly right for 100.
    EXPECT_EQ(AllocTrailPoints(101), nullptr);
    EXPECT_EQ(AllocTrailPoints(100), Trails);
}

// The game's sixteen tyre tracks: sixteen handles, each reaching a trail of
// its own, also once a slot is used again.
TEST_F(TrailsTest, SixteenTrailsAreSixteenInstancesAlsoWhenASlotIsUsedAgain) {
    std::vector<i16> trails;
    for (i32 k = 0; k < 16; ++k) trails.push_back(Make(32));
    EXPECT_EQ(FreeTrailPoints(), MaxTrails - 16 * 33);
    // Trail k gets k + 2 points, at most 17 of 33, so the differing RingUsed values show if two
    // handles reach the same ring.
    for (i32 k = 0; k < 16; ++k) ASSERT_EQ(Add(trails[(size_t)k], 0, k + 2, 0), 0);
    // A set drops equal addresses, so a size of 16 means that no two handles share an instance or
    // a ring.
    auto distinct = [&] {
        std::set<const RamObject *> instances;
        std::set<const TrailPoint *> rings;
        for (i16 t : trails) {
            instances.insert(RamObjectHandles[t]);
            rings.insert(ShapeOf(t)->TrailRing);
        }
        return instances.size() == 16 && rings.size() == 16;
    };
    EXPECT_TRUE(distinct());
    for (i32 k = 0; k < 16; ++k) EXPECT_EQ(ShapeOf(trails[(size_t)k])->RingUsed, k + 2);

    ASSERT_EQ(DestroyTrail(trails[5]), 0);
    EXPECT_EQ(RamObjectHandles[trails[5]], nullptr);
    const i16 again = Make(32);
    EXPECT_EQ(again, trails[5]);
    EXPECT_TRUE(distinct());
    // The trail that had this handle before held 7 points; none of them may show in the new one.
    EXPECT_EQ(ShapeOf(again)->RingUsed, 0);
    for (i32 k = 0; k < 16; ++k)
        if (k != 5) {
            EXPECT_EQ(ShapeOf(trails[(size_t)k])->RingUsed, k + 2);
        }
}

// Without a list node, a record or a current list the trail gives back its
// shape and points, silently; without points it says so.
TEST_F(TrailsTest, ATrailThatCannotBeMadeGivesBackWhatItTook) {
    enum Lack { NODES, RECORDS, LIST, SHAPES, POINTS };
    for (Lack lack : {NODES, RECORDS, LIST, SHAPES, POINTS}) {
        std::vector<ObjectListNode *> nodes;
        std::vector<RamObject *> records;
        std::vector<RomObject *> shapes;
        if (lack == NODES)
            while (ObjectListNode *n = TakeObjectListNode()) nodes.push_back(n);
        if (lack == RECORDS)
            while (RamObject *o = AllocRamObject()) records.push_back(o);
        if (lack == LIST) CurrentObjectList = MAXOBJECTLISTS;
        if (lack == SHAPES)
            while (RomObject *s = AllocRomObject()) shapes.push_back(s);
        // MaxTrails segments need MaxTrails + 1 points, one more than the pool has.
        const i32 segments = lack == POINTS ? MaxTrails : 32;
        // Counted after the pool has been drained, so that the comparison covers only what
        // CreateTrail took and gave back.
        const Census before = Count();
        HeadlessClearConsole();
        EXPECT_EQ(CreateTrail((i16)segments), NO_TRAIL) << lack;
        EXPECT_EQ(Count(), before) << lack;
        EXPECT_EQ(Console(), lack == POINTS ? "Error allocating trails...\n" : "") << lack;
        for (ObjectListNode *n : nodes) ReturnObjectListNode(n);
        // These records were allocated but never put in a list, so marking them free is enough.
        // The next case needs full pools and list 0 again.
        for (RamObject *o : records) o->Flags = ROF_FREE;
        for (RomObject *s : shapes) FreeRomObject(s);
        CurrentObjectList = 0;
    }
}

TEST_F(TrailsTest, ATrailEndsItsInstanceInItsOwnListWhicheverListIsCurrent) {
    const Census before = Count();
    const i16 t = Make();
    // Kept because the handle's entry is null after DestroyTrail, while the record itself is still
    // looked at.
    RamObject *instance = RamObjectHandles[t];
    ASSERT_EQ(Add(t, 0, 3, 0), 0);
    CurrentObjectList = 3;
    EXPECT_EQ(DestroyTrail(t), 0);
    EXPECT_EQ(InList(instance, 0), 0);
    EXPECT_TRUE(instance->Flags & ROF_FREE);
    EXPECT_EQ(RamObjectHandles[t], nullptr);
    EXPECT_EQ(Count(), before);
}

// Handles outside the table, empty, or reaching what is not a trail.
TEST_F(TrailsTest, OnlyATrailsHandleReachesATrail) {
    const i16 t = Make();
    ASSERT_EQ(Add(t, 0, 2, 0), 0);
    RomObject *box = AllocRomObject();
    strncpy(box->Name, "box", NAMECHARS - 1);
    ASSERT_NE(CreateRamObjectFromRom("box", box), nullptr);
    const i16 boxHandle = (i16)GetRamObjectHandle("box");
    ASSERT_GE(boxHandle, 0);
    const Census before = Count();
    float left[4], right[4];
    Edges(0, left, right);
    const float lefts[1][4] = {{0, 0, 0, 0}}, rights[1][4] = {{0, 0, 0, 0}};
    // In order: below the table, just past its end, an entry not in use, and a live instance whose
    // shape is no trail.
    for (i16 bad : {(i16)-1, (i16)MAXRAMOBJECTHANDLES, (i16)(t + 2), boxHandle}) {
        EXPECT_EQ(DestroyTrail(bad), -1) << bad;
        EXPECT_EQ(AddTrailPoint(bad, lefts, rights, 0, 1), -1) << bad;
        EXPECT_EQ(UpdateTrailPoint(bad, left, right, 0), -1) << bad;
    }
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(ShapeOf(t)->RingUsed, 2);
    // The box must survive DestroyTrail on its handle, with its kind and its place in the table
    // unchanged.
    EXPECT_EQ(box->Kind, SHAPE_POLYGON);
    EXPECT_FALSE(box->Flags & SHF_FREE);
    // Texture handles past the table are no texture.
    for (u16 tex : {(u16)16, (u16)1000, NONE}) {
        // The update succeeds even though the handle names no texture; the point is kept, and
        // simply starts no quad.
        ASSERT_EQ(UpdateTrailPoint(t, left, right, tex), 0);
        EXPECT_EQ(ShapeOf(t)->TrailRing[1].Texture, nullptr) << tex;
    }
}

TEST_F(TrailsTest, FreeingThePoolEndsTheLiveTrailsFirst) {
    const Census before = Count();
    const i16 a = Make(), b = Make();
    RamObject *ia = RamObjectHandles[a], *ib = RamObjectHandles[b];
    FreeTrails();
    EXPECT_EQ(Trails, nullptr);
    EXPECT_TRUE(ia->Flags & ROF_FREE);
    EXPECT_TRUE(ib->Flags & ROF_FREE);
    EXPECT_EQ(ObjectLists[0], nullptr);
    EXPECT_EQ(FreeShapes(), before.shapes);
    EXPECT_EQ(CreateTrail(32), NO_TRAIL);
    // A second call with the pool already gone must do no harm.
    FreeTrails();

    ASSERT_EQ(OpenTrails(), 0);
    EXPECT_EQ(Count(), before);
    Make();
    // An equal number of allocation calls proves that the pool was reused, and the equal census
    // that the trail made just before was ended.
    const u64 calls = QMallocCalls();
    ASSERT_EQ(OpenTrails(), 0); // the pool there: emptied, not made again
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(Count(), before);
    // Leaves a live trail for the close to deal with.
    Make();
    // The layer's close ends it too.
    EXPECT_EQ(Close3d(0), 0);
    EXPECT_EQ(Trails, nullptr);
    EXPECT_EQ(OpenTrails(), -1);
    EXPECT_EQ(Trails, nullptr);
}

TEST_F(TrailsTest, AFullHandleTableIsFatalAndKeepsNoTrail) {
    RomObject *box = AllocRomObject();
    strncpy(box->Name, "box", NAMECHARS - 1);
    ASSERT_NE(CreateRamObjectFromRom("box", box), nullptr);
    // Each call hands out a further handle, even for the same instance, so one box fills the
    // table.
    for (u16 k = 0; k < MAXRAMOBJECTHANDLES; ++k) ASSERT_EQ(GetRamObjectHandle("box"), k);
    // The exit happens in a child process, so this process keeps its tables as they were and can
    // try the same call again below.
    EXPECT_EXIT(Fatal([] { CreateTrail(32); }), ::testing::ExitedWithCode(4),
                "Error : No more RAM object handles. Increase MAXRAMOBJECTHANDLES.");
    const Census before = Count();
    // With this setting the report no longer ends the program, and CreateTrail has to return and
    // undo its work.
    Warnings = -1;
    EXPECT_EQ(CreateTrail(32), NO_TRAIL);
    EXPECT_EQ(Count(), before);
}

// A quad wholly inside goes in as it is; one crossing the port's edge is cut
// to it; one outside, reaching nearer than Near (10) or behind the eye is
// left out. At Near itself it is cut to the port's bottom.
TEST_F(TrailsTest, QuadsAreTestedAgainstThePortAndNear) {
    enum Outcome { WHOLE, CUT, LEFT_OUT };
    struct Case {
        float x;      // of the ribbon's middle
        float z0, z1; // of its two points
        Outcome outcome;
    };
    // At depth 10 an edge 100 below the eye lies ten times its depth down, far out of the port,
    // yet the quad is cut. At 9.9 the whole quad goes, although its other end at 1000 would be in
    // view: nothing is cut against Near.
    const Case cases[] = {
        {0, 1000, 1100, WHOLE}, {-600, 1000, 1100, CUT},   {-2000, 1000, 1100, LEFT_OUT},
        {0, 10, 1000, CUT},     {0, 9.9f, 1000, LEFT_OUT}, {0, -1000, -500, LEFT_OUT},
    };
    for (const Case &c : cases) {
        const i16 t = Make(4);
        const float lefts[2][4] = {{c.x - 50, -100, c.z0, 0}, {c.x - 50, -100, c.z1, 0}};
        const float rights[2][4] = {{c.x + 50, -100, c.z0, 0}, {c.x + 50, -100, c.z1, 0}};
        ASSERT_EQ(AddTrailPoint(t, lefts, rights, 0, 2), 0);
        Frame();
        ASSERT_EQ(Polygons.size(), c.outcome == LEFT_OUT ? 0u : 1u) << c.x << " " << c.z0;
        if (c.outcome == WHOLE) {
            const std::vector<ScreenVertex> &v = Polygons[0].vertices;
            ASSERT_EQ(v.size(), 4u);
            EXPECT_FLOAT_EQ(v[0].X, ScreenX(c.x - 50, c.z0));
            EXPECT_FLOAT_EQ(v[2].Y, ScreenY(-100, c.z1));
        }
        if (c.outcome == CUT) {
            const std::vector<ScreenVertex> &v = Polygons[0].vertices;
            // Cutting can change the number of corners, so only the least a polygon needs is asked
            // for.
            EXPECT_GE(v.size(), 3u);
            bool onEdge = false;
            for (const ScreenVertex &p : v) {
                EXPECT_GE(p.X, 0.0f);
                EXPECT_LE(p.X, (float)WIDTH);
                EXPECT_GE(p.Y, 0.0f);
                EXPECT_LE(p.Y, (float)HEIGHT);
                // The top edge is not tested because the two cut cases leave the port at the side
                // and at the bottom. The exact comparison expects cut corners to lie on the edge
                // itself.
                onEdge |= p.X == 0.0f || p.X == (float)WIDTH || p.Y == (float)HEIGHT;
            }
            EXPECT_TRUE(onEdge) << c.x << " " << c.z0;
        }
        ASSERT_EQ(DestroyTrail(t), 0);
    }
}

// The game's sixteen trails, full, drawn for a hundred frames.
class FullTrailsTest : public TrailsTest {
  protected:
    // 528 is 16 rings of 33 points, with none to spare. The 16 * 32 = 512 quads with 2048 corners
    // stay below the other two limits.
    std::string Limits() const override { return "MaxTrails 528\nMaxPolys 1000\nMaxCoords 4000\n"; }
};

TEST_F(FullTrailsTest, FramesAllocateNothing) {
    for (i32 k = 0; k < 16; ++k) {
        const i16 t = Make(32);
        // 40 points overfill the ring of 33, so each trail is drawn from a start inside the ring
        // and across its end.
        ASSERT_EQ(Add(t, 0, 40, 0), 0);
    }
    // Read after the trails are made, so that only the frames are measured. The number of calls
    // also catches memory taken and given back within a frame, which the usage alone would not
    // show.
    const u64 calls = QMallocCalls(), usage = QMallocUsage();
    for (i32 frame = 0; frame < 100; ++frame) {
        Frame();
        ASSERT_EQ(Polygons.size(), 16u * 32u);
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(QMallocUsage(), usage);
}

} // namespace
} // namespace effect_test
