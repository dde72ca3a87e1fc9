// The order a frame draws its polygons in: buckets far to near, trees in key
// order with the first of equal keys last, groups in place, background first,
// texture chains by height; and the bucket trees against a literal descent.
#include <random>
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;
using PolygonOrderTest = FrameTest;

bool InTree(const PolygonNode *n, u8 tag) {
    return n && (n->Tag == tag || InTree(n->Nearer, tag) || InTree(n->Farther, tag));
}

// The keys' bucket, and their drawing order within one frame: larger keys first.
TEST_F(PolygonOrderTest, KeysFallIntoTheirBucketsAndAreDrawnFarToNear) {
    struct Case {
        i32 depth;
        u16 bucket;
    };
    const Case cases[] = {{-5, 0}, {0, 0}, {16383, 0}, {16384, 1}, {10000000, 15}};
    Texture *t = Tex(TEX_FLAT);
    Script s;
    u8 id = 1;
    for (const Case &c : cases) s.polygons.push_back(Quad(id++, t, (float)c.depth));
    Instance(s);
    u16 h = OpenView();
    ASSERT_EQ(UpdateViewPort(h), 0);
    id = 1;
    for (const Case &c : cases) {
        EXPECT_EQ(DepthBucketOf(c.depth), c.bucket) << c.depth;
        EXPECT_TRUE(InTree(DepthBuckets[c.bucket].Root, id++)) << c.depth;
    }
    EXPECT_EQ(DepthBuckets[0].Count, 3u);
    EXPECT_EQ(DepthBuckets[1].Count, 1u);
    EXPECT_EQ(DepthBuckets[15].Count, 1u);
    // Equal keys -5 and 0 are not: 0 is farther. 16383 before 0 before -5.
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{5, 4, 3, 2, 1}));
}

TEST_F(PolygonOrderTest, OfEqualKeysTheFirstAddedIsDrawnLast) {
    Texture *t = Tex(TEX_FLAT);
    Instance(Script{{Quad(1, t, 500), Quad(2, t, 500), Quad(3, t, 700), Quad(4, t, 500)}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{3, 4, 2, 1}));
}

// The bias moves the key, not the depths the polygon keeps; a background
// polygon comes before everything, whatever its bias.
TEST_F(PolygonOrderTest, BiasMovesTheKeyAndBackgroundComesFirst) {
    Texture *t = Tex(TEX_FLAT);
    Scripted near = Quad(1, t, 100);
    near.bias = 2000; // key 2100: behind the 2000 one
    Scripted back = Quad(2, t, 50);
    back.flags = PLF_BACKGROUND;
    back.bias = -32768;
    Instance(Script{{Quad(3, t, 10000000), near, Quad(4, t, 2000), back}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{2, 3, 1, 4}));
    const PolygonNode *first = PolygonTreePool + 1;
    EXPECT_EQ(first->Tag, 1);
    EXPECT_EQ(first->Depth, 2100.0f);
    EXPECT_EQ(first->MidDepth, 100.0f);
}

// A grouped object stands in its bucket as one node at the group's key; its
// own polygons are sorted inside it and drawn there, and the bucket counts only
// what was added to it directly.
TEST_F(PolygonOrderTest, AGroupIsDrawnInPlaceSortedInside) {
    Texture *t = Tex(TEX_FLAT);
    Instance(Script{{Quad(1, t, 100), Quad(2, t, 9000)}});
    Script grouped{{Quad(10, t, 50), Quad(11, t, 90000), Quad(12, t, 3000)}, true, 5000};
    Instance(grouped);
    Instance(Script{{Quad(3, t, 4000)}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{2, 11, 12, 10, 3, 1}));
    EXPECT_EQ(DepthBuckets[0].Count, 3u);
    for (u16 b = 1; b < DEPTH_BUCKETS; ++b) EXPECT_EQ(DepthBuckets[b].Root, nullptr) << b;
}

// The next object's polygons are sorted into the buckets, not into the group
// the object before it left behind (where 19000 would sort before 100).
TEST_F(PolygonOrderTest, AGroupDoesNotTakeTheNextObjectsPolygons) {
    Texture *t = Tex(TEX_FLAT);
    Instance(Script{{Quad(10, t, 100)}, true, 20000});
    Instance(Script{{Quad(1, t, 19000)}});
    u16 h = OpenView();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{10, 1}));
    EXPECT_EQ(DepthBuckets[1].Count, 1u);
    EXPECT_EQ(GroupNode, nullptr);
    // The next frame starts without it too.
    Log.clear();
    ASSERT_EQ(UpdateViewPort(h), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{10, 1}));
}

// Instances that cannot draw are passed over, visible or not.
TEST_F(PolygonOrderTest, InstancesWithoutShapeOrDrawRoutineAreSkipped) {
    Texture *t = Tex(TEX_FLAT);
    Instance(Script{{Quad(1, t, 100)}});
    RamObject *noRoutine = Instance(Script{{Quad(2, t, 100)}});
    noRoutine->Shape->Draw = nullptr;
    RamObject *noShape = Instance(Script{{Quad(3, t, 100)}});
    noShape->Shape = nullptr;
    RamObject *hidden = Instance(Script{{Quad(4, t, 100)}});
    hidden->Flags &= ~ROF_VISIBLE;
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{1}));
}

// Switch heights 64 and 16 along a chain of three.
TEST_F(PolygonOrderTest, AChainChoosesItsTextureByHeight) {
    Texture *first = Tex(TEX_FLAT, 1), *second = Tex(TEX_FLAT, 2), *third = Tex(TEX_FLAT, 3);
    first->Flags |= TXF_LINKED, first->Linked = second, first->LinkValue = 64;
    second->Flags |= TXF_LINKED, second->Linked = third, second->LinkValue = 16;
    struct Case {
        float height;
        u16 colour;
    };
    const Case cases[] = {{100, 1}, {64, 1}, {40, 2}, {16, 2}, {10, 3}};
    Script s;
    for (u8 id = 0; id < std::size(cases); ++id)
        s.polygons.push_back(Quad(id, first, 100.0f + id, 0, 0, cases[id].height));
    Instance(s);
    SelectSoftwareRender();
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    ASSERT_EQ(Log.size(), std::size(cases));
    for (const Drawn &d : Log) EXPECT_EQ(d.arg, cases[d.id].colour) << cases[d.id].height;
}

// Without the engine's rasteriser the height is not measured: every chain runs
// to its end, but the rows are, for an 8-bit frame draws the tree anyway.
TEST_F(PolygonOrderTest, WithoutTheEnginesRasteriserChainsRunToTheEndAndRowsAreMeasured) {
    Texture *first = Tex(TEX_FLAT, 1), *second = Tex(TEX_FLAT, 2);
    first->Flags |= TXF_LINKED, first->Linked = second, first->LinkValue = 64;
    // The top vertex is the third.
    Scripted q{1,
               {Vertex(100, 100, 100), Vertex(0, 100, 100), Vertex(0, 0, 100), Vertex(100, 0, 100)},
               first};
    Instance(Script{{q}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].arg, 2);
    EXPECT_EQ(PolygonTreePool[0].TopVertex, 2);
    EXPECT_EQ(PolygonTreePool[0].Bottom, 100);
}

TEST_F(PolygonOrderTest, ASelfLinkedChainEnds) {
    Texture *loop = Tex(TEX_FLAT, 9);
    loop->Flags |= TXF_LINKED, loop->Linked = loop, loop->LinkValue = 1000;
    Instance(Script{{Quad(1, loop, 100)}});
    SelectSoftwareRender();
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    ASSERT_EQ(Log.size(), 1u);
    EXPECT_EQ(Log[0].arg, 9);
}

// Filtered mapped textures beyond 1000 get the distance levels.
TEST_F(PolygonOrderTest, DistanceLevelsFollowTheKey) {
    Texture *t = Tex(TEX_MAP1);
    t->Flags |= TXF_DISTANCE_LEVELS;
    Texture *flat = Tex(TEX_FLAT);
    flat->Flags |= TXF_DISTANCE_LEVELS;
    struct Case {
        Texture *texture;
        float depth;
        u16 levels;
    };
    const Case cases[] = {{t, 1000, 0},
                          {t, 1001, PLF_DISTANCE1},
                          {t, 2500, PLF_DISTANCE1},
                          {t, 2501, PLF_DISTANCE2},
                          {flat, 5000, 0}};
    Script s;
    u8 id = 0;
    for (const Case &c : cases) s.polygons.push_back(Quad(id++, c.texture, c.depth));
    Instance(s);
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    for (u8 i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PolygonTreePool[i].PolygonFlags & (PLF_DISTANCE1 | PLF_DISTANCE2),
                  cases[i].levels)
            << cases[i].depth;
}

// Keys far beyond an int: the depths are held at the ends of the range.
TEST_F(PolygonOrderTest, HugeAndMissingDepthsSortAtTheEnds) {
    Texture *t = Tex(TEX_FLAT);
    Scripted nan = Quad(3, t, 0);
    for (ScreenVertex &v : nan.vertices) v.Z = std::nanf("");
    Instance(Script{{Quad(1, t, 1e30f), Quad(2, t, -1e30f), nan}});
    ASSERT_EQ(UpdateViewPort(OpenView()), 0);
    EXPECT_EQ(DrawnIds(), (std::vector<u8>{1, 3, 2}));
}

// The tree by a descent from the root for every node, as the list is defined.
PolygonNode *LiteralTree(std::vector<PolygonNode> &nodes, const std::vector<float> &keys) {
    PolygonNode *root = nullptr;
    for (size_t i = 0; i < keys.size(); ++i) {
        nodes[i] = PolygonNode{};
        nodes[i].Depth = keys[i];
        PolygonNode **at = &root;
        while (*at) at = keys[i] < (*at)->Depth ? &(*at)->Nearer : &(*at)->Farther;
        *at = &nodes[i];
    }
    return root;
}

// Farther side, node, nearer side.
void FarToNear(const PolygonNode *n, std::vector<u8> *order) {
    if (!n) return;
    FarToNear(n->Farther, order);
    order->push_back(n->Tag);
    FarToNear(n->Nearer, order);
}

std::vector<u8> Walked;
void RecordWalk(PolygonNode *node) {
    Walked.push_back(node->Tag);
}

bool SameShape(const PolygonNode *a, const PolygonNode *b) {
    if (!a || !b) return a == b;
    return a->Tag == b->Tag && a->Depth == b->Depth && SameShape(a->Nearer, b->Nearer) &&
           SameShape(a->Farther, b->Farther);
}

// Random frames of keys (runs ascending, descending, repeated and random) in
// one bucket: the bucket's tree has the literal descent's shape, the walk
// visits it far to near and leaves every link as it was.
TEST_F(PolygonOrderTest, BucketTreesMatchTheLiteralDescent) {
    std::mt19937 random(17);
    for (int frame = 0; frame < 200; ++frame) {
        ResetFrameLists();
        std::vector<float> keys;
        i32 key = (i32)(random() % 16384);
        const u32 n = 1 + random() % 60;
        for (u32 i = 0; i < n; ++i) {
            switch (random() % 4) {
            case 0:
                key += (i32)(random() % 50);
                break;
            case 1:
                key -= (i32)(random() % 50);
                break;
            case 2:
                break;
            default:
                key = (i32)(random() % 16384);
            }
            key = key < 0 ? 0 : key > 16383 ? 16383 : key;
            keys.push_back((float)key);
        }
        for (u32 i = 0; i < n; ++i) {
            PolygonNode *node = AddPolygonNode((i32)keys[i]);
            ASSERT_NE(node, nullptr);
            node->Tag = (u8)i;
        }
        std::vector<PolygonNode> literal(n);
        PolygonNode *root = LiteralTree(literal, keys);
        for (u32 i = 0; i < n; ++i) literal[i].Tag = (u8)i;
        ASSERT_TRUE(SameShape(DepthBuckets[0].Root, root)) << "frame " << frame;
        for (u32 i = 0; i < n; ++i) PolygonTreePool[i].PolygonFlags = 0;
        std::vector<u8> expected;
        FarToNear(root, &expected);
        Walked.clear();
        PolygonRoutine = RecordWalk;
        DrawPolygonTree(DepthBuckets[0].Root);
        ASSERT_EQ(Walked, expected) << "frame " << frame;
        ASSERT_TRUE(SameShape(DepthBuckets[0].Root, root)) << "frame " << frame;
    }
}

} // namespace
