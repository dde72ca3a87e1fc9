// Collision boxes: reading both file forms, the planes and the tree, segment
// tests over id ranges and plane masks, the result slots, switching boxes on
// and off, and reads that fail or repeat leaving every record free.
#include <cmath>
#include <string>
#include <vector>
#include "engine/core/error.h"
#include "engine/core/file.h"
#include "engine/world3d/collision.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/collision_files.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// A box of the file: its header line and its eight corners in the generator's
// order, whose faces all point out.
std::vector<std::string> BoxLines(const std::string &header, i32 x0, i32 y0, i32 z0, i32 x1, i32 y1,
                                  i32 z1) {
    GeneratedBox b{0, 0, {x0, y0, z0}, {x1, y1, z1}};
    std::vector<std::string> lines{header};
    for (u16 k = 0; k < 8; ++k) {
        i32 c[3];
        BoxCorner(b, k, c);
        lines.push_back(std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                        std::to_string(c[2]));
    }
    return lines;
}

std::string Text(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    return text;
}

// A row of boxes along x, box i spanning x 20 i .. 20 i + 10 of the cube 0..10.
std::vector<std::string> Row(const std::vector<std::string> &headers) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < headers.size(); ++i) {
        std::vector<std::string> box =
            BoxLines(headers[i], 20 * (i32)i, 0, 0, 20 * (i32)i + 10, 10, 10);
        lines.insert(lines.end(), box.begin(), box.end());
    }
    return lines;
}

class CollisionTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        HeadlessClearConsole();
    }

    u16 Read(const std::string &name, const std::vector<std::string> &lines) {
        WriteFile(name, Text(lines));
        return ReadCollisions(name.c_str(), 0);
    }

    static i32 FreeVolumes() {
        i32 n = 0;
        for (i32 i = 0; i < MaxCollisionVols; ++i) n += CollisionVolumes[i].Flags & CVF_FREE;
        return n;
    }
    static i32 FreeListNodes() {
        i32 n = 0;
        for (CollisionListNode *c = CollisionListFree; c && n <= MaxCollisionVols; c = c->Next) ++n;
        return n;
    }
    static i32 FreeTreeNodes() {
        i32 n = 0;
        for (i32 i = 0; i < MaxBinaryTreeNodes; ++i) n += CollisionTreeNodes[i].Data == nullptr;
        return n;
    }
    static std::vector<i32> FreeCounts() {
        return {FreeVolumes(), FreeListNodes(), FreeTreeNodes()};
    }
    static std::vector<i32> AllFree() {
        return {MaxCollisionVols, MaxCollisionVols, MaxBinaryTreeNodes};
    }

    // The ids of the boxes hit in a slot, in hit order.
    static std::vector<i32> HitIds(i16 slot) {
        std::vector<i32> ids;
        u16 volume, id, second;
        for (i16 n = 0; GetCollisionHit(slot, n, &volume, nullptr, nullptr, nullptr, nullptr) == 0;
             ++n) {
            GetCollisionVolumeIds((i16)volume, &id, &second);
            ids.push_back((i16)id);
        }
        return ids;
    }
    static std::vector<u16> HitVolumes(i16 slot) {
        std::vector<u16> volumes;
        u16 volume;
        for (i16 n = 0; GetCollisionHit(slot, n, &volume, nullptr, nullptr, nullptr, nullptr) == 0;
             ++n)
            volumes.push_back(volume);
        return volumes;
    }
};

FloatVector V(float x, float y, float z) {
    return FloatVector{x, y, z};
}

// Each face's normal points out of the box and its plane passes through the
// face: 0 -z, 1 +x, 2 +z, 3 -x, 4 +y, 5 -y.
void ExpectOutwardPlanes(const CollisionVolume &v, const GeneratedBox &b) {
    const float want[6][4] = {{0, 0, -1, (float)b.min[2]}, {1, 0, 0, (float)-b.max[0]},
                              {0, 0, 1, (float)-b.max[2]}, {-1, 0, 0, (float)b.min[0]},
                              {0, 1, 0, (float)-b.max[1]}, {0, -1, 0, (float)b.min[1]}};
    for (int k = 0; k < 6; ++k) {
        const CollisionPlane &p = v.Planes[k];
        EXPECT_EQ((std::vector<float>{p.A, p.B, p.C, p.D}),
                  (std::vector<float>(want[k], want[k] + 4)))
            << "face " << k << " of box " << b.id;
    }
}

TEST_F(CollisionTest, TheGeneratedBoxesReadAlikeInBothForms) {
    ASSERT_TRUE(WriteCollisionFiles(dir));
    const std::vector<GeneratedBox> boxes = GeneratedBoxes();
    ASSERT_EQ(boxes.size(), 81u);
    u16 plain = ReadCollisions("3d/boxes.cdf", 0);
    u16 tagged = ReadCollisions("3d/boxes_t.cdf", 0);
    ASSERT_EQ(plain, 0);
    ASSERT_EQ(tagged, 1);
    EXPECT_EQ(Console(), "");
    for (u16 h : {plain, tagged}) {
        // The list holds the boxes newest first.
        size_t i = boxes.size();
        for (CollisionListNode *n = CollisionLists[h]; n; n = n->Next) {
            ASSERT_GT(i, 0u);
            const GeneratedBox &b = boxes[--i];
            const CollisionVolume &v = *n->Volume;
            EXPECT_EQ(v.Id, b.id);
            EXPECT_EQ(v.SecondId, b.secondId) << i;
            EXPECT_EQ(v.Flags, CVF_ENABLED);
            ExpectOutwardPlanes(v, b);
        }
        EXPECT_EQ(i, 0u);
    }
    EXPECT_EQ(FreeVolumes(), MaxCollisionVols - 162);
    // The tree holds every box once, in key order.
    std::string keys;
    for (const GeneratedBox &b : boxes) keys += std::to_string(b.id) + "\n";
    for (u16 h : {plain, tagged}) {
        HeadlessClearConsole();
        PrintCollisionTree(CollisionTreeRoots[h]);
        EXPECT_EQ(Console(), keys);
    }
    // Printing leaves the tree as it was.
    HeadlessClearConsole();
    PrintCollisionTree(CollisionTreeRoots[plain]);
    EXPECT_EQ(Console(), keys);
}

// Section 7 has two barriers and an obstacle; a segment across the track there
// enters all three, and boxes of one id come newest first.
TEST_F(CollisionTest, BoxesOfOneIdAreHitInReverseFileOrder) {
    ASSERT_TRUE(WriteCollisionFiles(dir));
    for (const char *name : {"3d/boxes.cdf", "3d/boxes_t.cdf"}) {
        u16 h = ReadCollisions(name, 0);
        ASSERT_NE(h, 0xFFFF) << name;
        FloatVector a = V(7500, 50, -700), b = V(7500, 50, 700);
        const u64 calls = QMallocCalls();
        ASSERT_EQ(TestCollision((i16)h, &a, &b, 6, 8, 39, 2, 15), 3) << name;
        EXPECT_EQ(QMallocCalls(), calls); // a test allocates nothing
        // Volumes 14, 15 and 16 are section 7's boxes in file order.
        EXPECT_EQ(HitVolumes(2), (std::vector<u16>{16, 15, 14})) << name;
        const float distance[3] = {650, 1200, 100};
        for (i16 n = 0; n < 3; ++n) {
            float d;
            FloatVector4 p, r;
            u16 plane;
            ASSERT_EQ(GetCollisionHit(2, n, nullptr, &d, &p, &r, &plane), 0);
            EXPECT_EQ(d, distance[n]);
            EXPECT_EQ(plane, 0);
            EXPECT_EQ((std::vector<float>{p.X, p.Y, p.Z}),
                      (std::vector<float>{7500, 50, -700 + distance[n]}));
            EXPECT_EQ((std::vector<float>{r.X, r.Y, r.Z}), (std::vector<float>{0, 0, -1}));
        }
        ASSERT_EQ(FreeCollisions(h), 0);
    }
}

TEST_F(CollisionTest, ASegmentIntoACubeReportsWhereAndHowItEnters) {
    u16 h = Read("cube.cdf", BoxLines("1", 0, 0, 0, 10, 10, 10));
    ASSERT_EQ(h, 0);
    FloatVector a = V(-5, 5, 5), b = V(5, 5, 5);
    ASSERT_EQ(TestCollision(0, &a, &b, 1, 1, 0, 0, 15), 1);
    u16 volume = 99, plane = 99;
    float distance = 0;
    FloatVector4 point{}, direction{};
    point.W = direction.W = 7;
    ASSERT_EQ(GetCollisionHit(0, 0, &volume, &distance, &point, &direction, &plane), 0);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(distance, 5.0f);
    EXPECT_EQ((std::vector<float>{point.X, point.Y, point.Z}), (std::vector<float>{0, 5, 5}));
    EXPECT_EQ(plane, 3);
    EXPECT_EQ((std::vector<float>{direction.X, direction.Y, direction.Z}),
              (std::vector<float>{-1, 0, 0}));
    FloatVector n;
    ASSERT_EQ(GetCollisionPlaneNormal((i16)volume, (i16)plane, &n), 0);
    EXPECT_EQ((std::vector<float>{n.X, n.Y, n.Z}), (std::vector<float>{-1, 0, 0}));
    // A slanting entry is reflected off the face.
    FloatVector c = V(-5, 0, 5), d = V(5, 10, 5);
    ASSERT_EQ(TestCollision(0, &c, &d, 1, 1, 0, 0, 15), 1);
    ASSERT_EQ(GetCollisionHit(0, 0, nullptr, nullptr, nullptr, &direction, &plane), 0);
    EXPECT_EQ(plane, 3);
    EXPECT_NEAR(direction.X, -std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(direction.Y, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(direction.Z, 0.0f);
}

// Only entries count, through enabled faces at points the other enabled faces
// bound; faces the mask leaves out neither count nor bound.
TEST_F(CollisionTest, OnlyEntriesThroughEnabledFacesCount) {
    ASSERT_EQ(Read("cube.cdf", BoxLines("1", 0, 0, 0, 10, 10, 10)), 0);
    struct Case {
        const char *what;
        FloatVector a, b;
        u16 mask;
        i32 plane; // -1: no hit
        float t;
    };
    const float corner = 0.4f * std::sqrt(200.0f);
    for (const Case &c : std::vector<Case>{
             {"through the near face", V(-5, 5, 5), V(5, 5, 5), 63, 3, 5},
             {"starting inside", V(5, 5, 5), V(15, 5, 5), 63, -1, 0},
             {"stopping short", V(-5, 5, 5), V(-1, 5, 5), 63, -1, 0},
             {"stopping on the face", V(-5, 5, 5), V(0, 5, 5), 63, -1, 0},
             {"down through the top", V(5, 20, 5), V(5, -20, 5), 63, 4, 10},
             {"the top left out", V(5, 20, 5), V(5, -20, 5), 15, -1, 0},
             {"passing over the top", V(-5, 15, 5), V(5, 15, 5), 63, -1, 0},
             {"over a top left out", V(-5, 15, 5), V(5, 15, 5), 15, 3, 5},
             {"across a corner", V(-4, 5, -2), V(6, 5, 8), 63, 3, corner},
             {"face 3 alone", V(-5, 5, 5), V(5, 5, 5), 8, 3, 5},
             {"no faces", V(-5, 5, 5), V(5, 5, 5), 0, -1, 0},
             {"standing still", V(-5, 5, 5), V(-5, 5, 5), 63, -1, 0},
             {"from beyond", V(30, 5, 5), V(-30, 5, 5), 63, 1, 20},
         }) {
        u16 got = TestCollision(0, &c.a, &c.b, 1, 1, 0, 4, c.mask);
        ASSERT_EQ(got, c.plane < 0 ? 0 : 1) << c.what;
        if (c.plane < 0) continue;
        float t;
        u16 plane;
        ASSERT_EQ(GetCollisionHit(4, 0, nullptr, &t, nullptr, nullptr, &plane), 0);
        EXPECT_EQ(plane, c.plane) << c.what;
        EXPECT_NEAR(t, c.t, 1e-4) << c.what;
    }
}

// The form that asks the segment to end inside takes the nearest face crossed
// without asking where on it: from above and to the side, that is the side
// face, though the segment comes in through the top.
TEST_F(CollisionTest, EndingInsideTakesTheNearestFaceCrossed) {
    ASSERT_EQ(Read("cube.cdf", BoxLines("1", 0, 0, 0, 10, 10, 10)), 0);
    const CollisionVolume *cube = &CollisionVolumes[0];
    struct Case {
        FloatVector a, b;
        i16 ends, enters; // plane, or -1 for no hit
    };
    for (const Case &c : std::vector<Case>{{V(-5, 5, 5), V(5, 5, 5), 3, 3},
                                           {V(-5, 20, 5), V(5, 5, 5), 3, 4},
                                           {V(-5, 5, 5), V(15, 5, 5), -1, 3},
                                           {V(5, 5, 5), V(6, 5, 5), -1, -1}}) {
        CollisionHit hit{};
        i16 got = SegmentEndsInVolume(cube, &c.a, &c.b, &hit, 0, 63);
        EXPECT_EQ(got, c.ends < 0 ? 0 : 1);
        if (got) {
            EXPECT_EQ(hit.Plane, c.ends);
        }
        got = SegmentEntersVolume(cube, &c.a, &c.b, &hit, 63);
        EXPECT_EQ(got, c.enters < 0 ? 0 : 1);
        if (got) {
            EXPECT_EQ(hit.Plane, c.enters);
        }
    }
}

// Hits stop at the slot's eight: the test returns at once with the full bit
// set, and the next test that ends under eight clears it.
TEST_F(CollisionTest, TheNinthHitIsNeverStored) {
    ASSERT_EQ(Read("row.cdf", Row(std::vector<std::string>(9, "3"))), 0);
    RenderFlags = RENDER_SOFTWARE;
    FloatVector a = V(-5, 5, 5), b = V(200, 5, 5);
    EXPECT_EQ(TestCollision(0, &a, &b, 3, 3, 0, 1, 15), 8);
    EXPECT_EQ(RenderFlags, (u32)(RENDER_SOFTWARE | RENDER_COLLISION_FULL));
    // Newest first: the file's first box is the one left out.
    EXPECT_EQ(HitVolumes(1), (std::vector<u16>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(GetCollisionHit(1, 8, nullptr, nullptr, nullptr, nullptr, nullptr), 65535);
    // Exactly eight fill the slot too.
    FloatVector c = V(15, 5, 5);
    RenderFlags = 0;
    EXPECT_EQ(TestCollision(0, &c, &b, 3, 3, 0, 1, 15), 8);
    EXPECT_EQ(RenderFlags, (u32)RENDER_COLLISION_FULL);
    // Another slot's test under eight clears the bit.
    FloatVector d = V(50, 5, 5);
    EXPECT_EQ(TestCollision(0, &a, &d, 3, 3, 0, 5, 15), 3);
    EXPECT_EQ(RenderFlags, 0u);
    EXPECT_EQ(HitVolumes(1).size(), 8u);
    // A test begins by emptying its slot.
    EXPECT_EQ(TestCollision(0, &d, &d, 3, 3, 0, 5, 15), 0);
    EXPECT_EQ(GetCollisionHit(5, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 65535);
}

// One box for each id 0..9 in a row: a segment along the row enters them all,
// so the hits show which ids were tested, in order.
TEST_F(CollisionTest, IdRangesRunUpwardAndWrap) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(std::to_string(i));
    ASSERT_EQ(Read("row.cdf", Row(ids)), 0);
    struct Case {
        i16 first, last, wrap;
        std::vector<i32> hits;
    };
    FloatVector a = V(-5, 5, 5), b = V(250, 5, 5);
    for (const Case &c : std::vector<Case>{
             {5, 1, 9, {5, 6, 7, 8, 9, 0, 1}},
             {5, 2, 9, {5, 6, 7, 8, 9, 0, 1, 2}},
             {3, 3, 9, {3}},
             {2, 5, 9, {2, 3, 4, 5}},
             {2, 5, 3, {2, 3, 4, 5}},
             {9, 0, 9, {9, 0}},
             {7, 1, 8, {7, 8, 0, 1}},
             {-3, 1, 9, {0, 1}},
             {12, 11, 15, {0, 1, 2, 3, 4, 5, 6, 7}},
         }) {
        u16 n = TestCollision(0, &a, &b, c.first, c.last, c.wrap, 0, 15);
        EXPECT_EQ(n, c.hits.size()) << c.first << ".." << c.last << " wrap " << c.wrap;
        EXPECT_EQ(HitIds(0), c.hits) << c.first << ".." << c.last << " wrap " << c.wrap;
    }
}

// A wrap id below the last id never leads back to it: the test still ends,
// once every id has had its turn.
TEST_F(CollisionTest, ARangeThatNeverReachesItsEndStillEnds) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(std::to_string(i));
    ASSERT_EQ(Read("row.cdf", Row(ids)), 0);
    FloatVector a = V(155, 5, 5), b = V(250, 5, 5); // boxes 8 and 9 only
    EXPECT_EQ(TestCollision(0, &a, &b, 8, 6, 3, 0, 15), 2);
    EXPECT_EQ(HitIds(0), (std::vector<i32>{8, 9}));
    FloatVector c = V(-5, 5, 5);
    EXPECT_EQ(TestCollision(0, &c, &b, 8, 6, 3, 0, 15), 8);
    EXPECT_EQ(HitIds(0), (std::vector<i32>{8, 9, 0, 1, 2, 3, 0, 1}));
}

TEST_F(CollisionTest, BadHandlesSlotsAndEmptyHandlesAnswerSafely) {
    FloatVector a = V(-5, 5, 5), b = V(5, 5, 5);
    struct Case {
        i16 handle, slot;
        u16 result;
    };
    // Handle 0 holds nothing yet: no tree, no hits.
    for (const Case &c : std::vector<Case>{
             {0, 0, 0}, {9, 7, 0}, {-1, 0, 65535}, {10, 0, 65535}, {0, 8, 65535}, {0, -1, 65535}})
        EXPECT_EQ(TestCollision(c.handle, &a, &b, 0, 100, 0, c.slot, 15), c.result)
            << c.handle << " " << c.slot;
    EXPECT_EQ(EnableCollisionVolumes(0, 1, NO_SECOND_ID), 0);
    EXPECT_EQ(DisableCollisionVolumes(9, 1, NO_SECOND_ID), 0);
    EXPECT_EQ(EnableCollisionVolumes(10, 1, NO_SECOND_ID), -1);
    EXPECT_EQ(DisableCollisionVolumes(-1, 1, NO_SECOND_ID), -1);
    EXPECT_EQ(GetCollisionHit(8, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 65535);
    EXPECT_EQ(GetCollisionHit(-1, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 65535);
    EXPECT_EQ(GetCollisionHit(0, -1, nullptr, nullptr, nullptr, nullptr, nullptr), 65535);
    FloatVector n;
    u16 id, second;
    EXPECT_EQ(GetCollisionPlaneNormal(0, 6, &n), -1);
    EXPECT_EQ(GetCollisionPlaneNormal(0, -1, &n), -1);
    EXPECT_EQ(GetCollisionPlaneNormal(-1, 0, &n), -1);
    EXPECT_EQ(GetCollisionPlaneNormal((i16)MaxCollisionVols, 0, &n), -1);
    EXPECT_EQ(GetCollisionPlaneNormal((i16)(MaxCollisionVols - 1), 5, &n), 0);
    EXPECT_EQ(GetCollisionVolumeIds((i16)MaxCollisionVols, &id, &second), -1);
    EXPECT_EQ(GetCollisionVolumeIds(-1, &id, &second), -1);
    EXPECT_EQ(Console(), "");
}

TEST_F(CollisionTest, HeadersGiveTheIdAndTheSecondId) {
    struct Case {
        const char *header;
        i16 id;
        u16 second;
    };
    const std::vector<Case> cases = {{"12", 12, 65535},
                                     {"12,3", 12, 3},
                                     {"-5", -5, 65535},
                                     {"7,0", 7, 0},
                                     {"300,65534", 300, 65534}};
    std::vector<std::string> lines;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> box =
            BoxLines(cases[i].header, 20 * (i32)i, 0, 0, 20 * (i32)i + 10, 10, 10);
        lines.insert(lines.end(), box.begin(), box.end());
    }
    ASSERT_EQ(Read("ids.cdf", lines), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        u16 id, second;
        ASSERT_EQ(GetCollisionVolumeIds((i16)i, &id, &second), 0);
        EXPECT_EQ((i16)id, cases[i].id) << cases[i].header;
        EXPECT_EQ(second, cases[i].second) << cases[i].header;
        // Found by its id, negative ones included.
        FloatVector a = V(20.0f * i - 5, 5, 5), b = V(20.0f * i + 5, 5, 5);
        EXPECT_EQ(TestCollision(0, &a, &b, cases[i].id, cases[i].id, 0, 0, 15), 1)
            << cases[i].header;
    }
}

TEST_F(CollisionTest, BoxesSwitchByIdAndSecondId) {
    // Three boxes of id 4 (second ids 1, 2, 1) and one of id 5 (second id 1).
    ASSERT_EQ(Read("switch.cdf", Row({"4,1", "4,2", "4,1", "5,1"})), 0);
    FloatVector a = V(-5, 5, 5), b = V(100, 5, 5);
    auto hits = [&]() {
        TestCollision(0, &a, &b, 4, 5, 0, 0, 15);
        return HitVolumes(0);
    };
    EXPECT_EQ(hits(), (std::vector<u16>{2, 1, 0, 3}));
    EXPECT_EQ(DisableCollisionVolumes(0, 4, 1), 2);
    EXPECT_EQ(hits(), (std::vector<u16>{1, 3}));
    EXPECT_EQ(CollisionVolumes[0].Flags, 0);
    EXPECT_EQ(DisableCollisionVolumes(0, 4, 9), 0);
    EXPECT_EQ(DisableCollisionVolumes(0, 6, 1), 0);
    EXPECT_EQ(hits(), (std::vector<u16>{1, 3}));
    // Switching a box on twice counts it twice and changes nothing more.
    EXPECT_EQ(EnableCollisionVolumes(0, 4, 1), 2);
    EXPECT_EQ(EnableCollisionVolumes(0, 4, 1), 2);
    EXPECT_EQ(hits(), (std::vector<u16>{2, 1, 0, 3}));
    EXPECT_EQ(DisableCollisionVolumes(0, 5, 1), 1);
    EXPECT_EQ(hits(), (std::vector<u16>{2, 1, 0}));
}

// A file that ends inside a box gives nothing back and keeps nothing: neither
// the boxes read before nor the one cut short.
TEST_F(CollisionTest, ACutFileKeepsNothing) {
    std::vector<std::string> lines = Row({"1", "2", "3"});
    lines.resize(9 + 9 + 4);
    TaggedText tagged{FILE_TAG_PLAIN, lines};
    ASSERT_TRUE(WriteTaggedText(dir + "/cut_t.cdf", tagged));
    WriteFile("cut.cdf", Text(lines));
    // An included file that is cut fails the read as well.
    WriteFile("outer.cdf", Text(Row({"7"})) + "#include cut.cdf\n");
    for (const char *name : {"cut.cdf", "cut_t.cdf", "outer.cdf"}) {
        HeadlessClearConsole();
        EXPECT_EQ(ReadCollisions(name, 0), 0xFFFF) << name;
        EXPECT_EQ(Console(), "Error : Incomplete structure in Collision file. \n") << name;
        EXPECT_EQ(FreeCounts(), AllFree()) << name;
        EXPECT_EQ(CollisionLists[0], nullptr);
        EXPECT_EQ(CollisionTreeRoots[0], nullptr);
    }
    EXPECT_EQ(Read("whole.cdf", Row({"1"})), 0);
}

// Reading and freeing again and again gives back every box, list node and tree
// node each time, exactly once.
TEST_F(CollisionTest, ReadingAndFreeingRepeatedlyLosesNothing) {
    ASSERT_TRUE(WriteCollisionFiles(dir));
    const u64 before = QMallocUsage();
    for (int cycle = 0; cycle < 100; ++cycle) {
        const char *name = cycle % 2 ? "3d/boxes_t.cdf" : "3d/boxes.cdf";
        u16 h = ReadCollisions(name, 0);
        ASSERT_EQ(h, 0) << cycle;
        ASSERT_EQ(FreeCounts(), (std::vector<i32>{MaxCollisionVols - 81, MaxCollisionVols - 81,
                                                  MaxBinaryTreeNodes - 81}));
        ASSERT_EQ(FreeCollisions(h), 0);
        ASSERT_EQ(FreeCounts(), AllFree()) << cycle;
        ASSERT_EQ(QMallocUsage(), before) << cycle;
    }
    // The tree's own release empties the handle the same way.
    u16 h = ReadCollisions("3d/boxes.cdf", 0);
    EXPECT_EQ(FreeCollisionTree(h), 0);
    EXPECT_EQ(FreeCollisionTree(h), -1);
    EXPECT_EQ(FreeCounts(), AllFree());
    EXPECT_EQ(Console(), "");
}

// With the fatal reports dropped, a read that runs out of boxes keeps nothing;
// one that runs out of tree nodes keeps the boxes, and freeing gives all back.
TEST_F(CollisionTest, RunningOutOfRoomKeepsNothingHalfDone) {
    ASSERT_TRUE(WriteCollisionFiles(dir));
    WriteFile("config3D.dat", "MaxCollisionVols 50\nMaxBinaryTreeNodes 30\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    Warnings = -1;
    EXPECT_EQ(ReadCollisions("3d/boxes.cdf", 0), 0xFFFF);
    EXPECT_EQ(FreeCounts(), AllFree());
    u16 h = Read("forty.cdf", Row(std::vector<std::string>(40, "1")));
    ASSERT_EQ(h, 0);
    EXPECT_EQ(FreeCounts(), (std::vector<i32>{10, 10, 0}));
    FloatVector a = V(-5, 5, 5), b = V(1000, 5, 5);
    EXPECT_EQ(TestCollision(0, &a, &b, 1, 1, 0, 0, 15), 8);
    EXPECT_EQ(FreeCollisions(h), 0);
    EXPECT_EQ(FreeCounts(), AllFree());
}

TEST_F(CollisionTest, FatalMisusesEndTheProgram) {
    WriteFile("one.cdf", Text(Row({"1"})));
    ASSERT_TRUE(WriteCollisionFiles(dir));
    WriteFile("config3D.dat", "MaxCollisionVols 50\n");
    for (int i = 0; i < MAXCOLLISIONHANDLES; ++i) ASSERT_EQ(ReadCollisions("one.cdf", 0), i);
    EXPECT_EXIT(ReadCollisions("one.cdf", 0), ::testing::ExitedWithCode(5), "");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    EXPECT_EXIT(ReadCollisions("3d/boxes.cdf", 0), ::testing::ExitedWithCode(4), "");
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EXIT(ReadCollisions("one.cdf", 0), ::testing::ExitedWithCode(2), "");
}

// "#include" lines bring another file's boxes under the same handle, read
// after the file that names them.
TEST_F(CollisionTest, IncludedFilesFileUnderTheSameHandle) {
    WriteFile("more.cdf", Text(Row({"5"})));
    WriteFile("main.cdf", "#include more.cdf\n" + Text(Row({"4"})));
    ASSERT_EQ(ReadCollisions("main.cdf", 0), 0);
    FloatVector a = V(-5, 5, 5), b = V(5, 5, 5);
    EXPECT_EQ(TestCollision(0, &a, &b, 4, 5, 0, 0, 15), 2);
    EXPECT_EQ(HitIds(0), (std::vector<i32>{4, 5}));
    EXPECT_EQ(FreeVolumes(), MaxCollisionVols - 2);
}

// The hits the tree gives when walked as it stands: for each id of the range,
// the first node of that key down from the root, then the first in each found
// node's right subtree.
std::vector<CollisionHit> TreeWalkHits(u16 handle, const FloatVector &a, const FloatVector &b,
                                       i16 first, i16 last, i16 wrap) {
    std::vector<CollisionHit> hits;
    auto find = [](CollisionTreeNode *n, i32 key) {
        while (n && n->Key != key) n = key < n->Key ? n->Left : n->Right;
        return n;
    };
    i16 id = first;
    for (u32 turn = 0; turn < 65536 && hits.size() < 8; ++turn) {
        for (CollisionTreeNode *n = find(CollisionTreeRoots[handle], id); n && hits.size() < 8;
             n = find(n->Right, id)) {
            CollisionHit hit;
            if ((n->Data->Volume->Flags & CVF_ENABLED) &&
                SegmentEntersVolume(n->Data->Volume, &a, &b, &hit, 15))
                hits.push_back(hit);
        }
        if (id == last) break;
        id = first > last && id == wrap ? 0 : (i16)(id + 1);
    }
    return hits;
}

// Boxes are found through an index of the tree's order: over random segments
// and ranges it gives exactly the hits, in exactly the order, of the tree.
TEST_F(CollisionTest, TheIndexVisitsBoxesInTheTreesOrder) {
    // Ids in a scrambled order with repeats, some boxes switched off, and a
    // pool too small for the whole file, so that part of it is in no tree.
    WriteFile("config3D.dat", "MaxBinaryTreeNodes 120\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    Warnings = -1;
    u64 seed = 77;
    auto next = [&seed](u32 n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return (i32)((seed >> 33) % n);
    };
    std::vector<std::string> lines;
    for (i32 i = 0; i < 150; ++i) {
        i32 x = next(400), z = next(400);
        std::vector<std::string> box =
            BoxLines(std::to_string(next(40) - 5) + "," + std::to_string(next(3)), x, 0, z,
                     x + 10 + next(60), 20, z + 10 + next(60));
        lines.insert(lines.end(), box.begin(), box.end());
    }
    u16 h = Read("scrambled.cdf", lines);
    ASSERT_EQ(h, 0);
    for (i16 id = -5; id < 35; id += 3) DisableCollisionVolumes((i16)h, id, 1);
    for (int trial = 0; trial < 3000; ++trial) {
        FloatVector a = V((float)next(500) - 50, (float)next(30) - 5, (float)next(500) - 50);
        FloatVector b = V((float)next(500) - 50, (float)next(30) - 5, (float)next(500) - 50);
        // Now and then a wrap id that never leads back to the last id.
        i16 first = (i16)(next(41) - 6), last = (i16)next(38);
        i16 wrap = trial % 100 == 0 ? (i16)(next(40) - 2) : (i16)34;
        std::vector<CollisionHit> want = TreeWalkHits(h, a, b, first, last, wrap);
        ASSERT_EQ(TestCollision((i16)h, &a, &b, first, last, wrap, 3, 15), want.size()) << trial;
        for (i16 n = 0; n < (i16)want.size(); ++n) {
            u16 volume, plane;
            float distance;
            ASSERT_EQ(GetCollisionHit(3, n, &volume, &distance, nullptr, nullptr, &plane), 0);
            ASSERT_EQ(volume, want[n].Volume) << trial << " hit " << n;
            ASSERT_EQ(distance, want[n].Distance);
            ASSERT_EQ(plane, want[n].Plane);
        }
    }
    // Freed with the handle: nothing of it stays allocated.
    ASSERT_EQ(FreeCollisions(h), 0);
    ASSERT_EQ(Close3d(0), 0);
    u64 closed = QMallocUsage();
    ASSERT_EQ(OpenDefaults(), 0);
    u64 open = QMallocUsage();
    ASSERT_EQ(Read("scrambled.cdf", lines), 0);
    ASSERT_EQ(Read("two.cdf", Row({"1", "2"})), 1);
    EXPECT_GT(QMallocUsage(), open);
    ASSERT_EQ(FreeCollisions(0), 0);
    ASSERT_EQ(Close3d(0), 0);
    EXPECT_EQ(QMallocUsage(), closed);
}

// A track in section order makes one long chain of a tree. Walking it takes no
// stack of its own depth: a recursion this deep would overflow.
TEST_F(CollisionTest, AChainAsLongAsAnyPoolIsWalkedInKeyOrder) {
    constexpr i32 N = 300000;
    WriteFile("config3D.dat", "MaxBinaryTreeNodes 300000\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    // Node i holds key N - 1 - i and the list node of that key.
    static std::vector<CollisionListNode> data;
    static std::vector<i32> keys;
    data.assign(N, CollisionListNode{});
    keys.clear();
    for (i32 i = 0; i < N; ++i) {
        CollisionTreeNode &n = CollisionTreeNodes[i];
        n.Key = N - 1 - i;
        n.Data = &data[n.Key];
        n.Left = i + 1 < N ? &CollisionTreeNodes[i + 1] : nullptr;
    }
    WalkCollisionTree(&CollisionTreeNodes[0],
                      [](CollisionListNode *d) { keys.push_back((i32)(d - data.data())); });
    ASSERT_EQ(keys.size(), (size_t)N);
    for (i32 k = 0; k < N; ++k) ASSERT_EQ(keys[k], k);
    EXPECT_EQ(FreeTreeNodes(), MaxBinaryTreeNodes);
}

// Keys come out in order from a tree of any shape, and equal keys in the order
// they went in.
TEST_F(CollisionTest, TreesVisitKeysInOrder) {
    std::vector<std::string> headers;
    for (int k : {5, 3, 8, 3, 9, 1, 5, 4, 7, 2, 8, 6}) headers.push_back(std::to_string(k));
    ASSERT_EQ(Read("mixed.cdf", Row(headers)), 0);
    HeadlessClearConsole();
    PrintCollisionTree(CollisionTreeRoots[0]);
    EXPECT_EQ(Console(), "1\n2\n3\n3\n4\n5\n5\n6\n7\n8\n8\n9\n");
    static std::vector<u16> visited;
    visited.clear();
    WalkCollisionTree(CollisionTreeRoots[0], [](CollisionListNode *d) {
        visited.push_back((u16)(d->Volume - CollisionVolumes));
    });
    // Equal keys: 3 from boxes 1 and 3, 5 from 0 and 6, 8 from 2 and 10; the
    // list is newest first, so the later box went in first.
    EXPECT_EQ(visited, (std::vector<u16>{5, 9, 3, 1, 7, 6, 0, 11, 8, 10, 2, 4}));
    CollisionTreeRoots[0] = nullptr;
    EXPECT_EQ(FreeTreeNodes(), MaxBinaryTreeNodes);
}

} // namespace
