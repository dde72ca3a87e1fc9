// The depth order against a literal reference: every node of a frame hung by
// a descent from its tree's root, as the list is defined. Frames of seeded
// random emissions (keys over every bucket and far beyond, many equal, rising
// and falling runs, the edges of buckets, background polygons with biases,
// groups filled in turn and interleaved, mesh cells) must give the very trees
// the descent builds and be drawn in their far-to-near order.
#include <algorithm>
#include <cmath>
#include <random>
#include "tests/engine/render3d/frame_fixture.h"
#include "tests/engine/render3d/reference/polygon_walk.h"

namespace {

using namespace frame_test;

// One emission of a frame, run by the instance's draw routine in order.
enum Kind : u8 {
    GROUP,   // a group node at the key
    INTO,    // GroupNode: the group numbered, or none for -1
    POLYGON, // through the viewport's AddPolygon
    CELL,    // a mesh cell into the group numbered
};
struct Step {
    Kind kind;
    float depth; // every vertex's depth; a group's key
    i16 bias = 0;
    u16 flags = 0;
    i32 group = -1;
};

// Depths become whole keys toward zero, held at the ends of 32 bits; a depth
// that is no number counts as 0.
i32 WholeKey(float depth) {
    if (depth != depth) return 0;
    if (depth >= 2147483648.0f) return 2147483647;
    if (depth <= -2147483648.0f) return (i32)0x80000000u;
    return (i32)depth;
}

std::vector<Step> Steps;
std::vector<PolygonNode *> Groups;
Texture *Flat;

i16 EmitSteps(RamObject *, LightListNode *, ViewPort *vp) {
    Groups.clear();
    for (const Step &s : Steps) {
        if (s.kind == GROUP) {
            Groups.push_back(AddPolygonNode(WholeKey(s.depth)));
            continue;
        }
        if (s.kind == INTO) {
            GroupNode = s.group < 0 ? nullptr : Groups[(size_t)s.group];
            continue;
        }
        if (CoordListRoom(4) != 0) return -1;
        ScreenVertex *v = CoordListNext;
        for (u32 i = 0; i < 4; ++i)
            v[i] = Vertex(10.0f + 20.0f * (float)(i & 1), 10.0f + 20.0f * (float)(i >> 1), s.depth);
        if (s.kind == CELL) {
            AddPolygonToGroup(Groups[(size_t)s.group], 4, v, Flat, 255);
        } else {
            PolygonVertexCount = 4;
            PolygonTexture = Flat;
            PolygonShade = 255;
            PolygonTag = 0;
            PolygonFacet = nullptr;
            vp->AddPolygon(s.bias, s.flags);
        }
        CoordListNext += 4;
    }
    return 0;
}

std::vector<u32> Drawn;
void RecordIndex(PolygonNode *node, i32) {
    Drawn.push_back((u32)(node - PolygonTreePool));
}

// The frame as the list defines it, node i being the frame's i-th.
struct Literal {
    float key;
    bool group;
    i32 nearer = -1, farther = -1, own = -1; // own: a group's tree
};

struct Reference {
    std::vector<Literal> nodes;
    i32 roots[DEPTH_BUCKETS];
    u32 counts[DEPTH_BUCKETS] = {};

    static u16 BucketOf(i64 key) { return (u16)(key < 0 ? 0 : std::min<i64>(key >> 14, 15)); }

    // At each node a smaller key goes nearer, a greater or equal one farther.
    void Descend(i32 *root, i32 n) {
        while (*root >= 0) {
            Literal &at = nodes[(size_t)*root];
            root = nodes[(size_t)n].key < at.key ? &at.nearer : &at.farther;
        }
        *root = n;
    }
    i32 Add(i64 key, bool group) {
        nodes.push_back(Literal{(float)key, group});
        return (i32)nodes.size() - 1;
    }

    explicit Reference(const std::vector<Step> &steps) {
        std::fill(std::begin(roots), std::end(roots), -1);
        std::vector<i32> groups;
        i32 into = -1;
        for (const Step &s : steps) {
            const i64 depth = WholeKey(s.depth);
            if (s.kind == GROUP) {
                const i32 n = Add(depth, true);
                Descend(&roots[BucketOf(depth)], n);
                groups.push_back(n);
            } else if (s.kind == INTO) {
                into = s.group < 0 ? -1 : groups[(size_t)s.group];
            } else if (s.kind == CELL) {
                Descend(&nodes[(size_t)groups[(size_t)s.group]].own, Add(depth, false));
            } else {
                // The mean of equal depths is the depth; a background key is
                // the largest key moved by the bias, held at the largest.
                i64 key = depth + s.bias;
                if (s.flags & PLF_BACKGROUND) key = std::min<i64>(2147483647 + (i64)s.bias, 2147483647);
                const i32 n = Add(key, false);
                if (into >= 0) {
                    Descend(&nodes[(size_t)into].own, n);
                } else {
                    Descend(&roots[BucketOf(key)], n);
                    ++counts[BucketOf(key)];
                }
            }
        }
    }

    // Farther side, the node (a group: its own tree), nearer side.
    void FarToNear(i32 n, std::vector<u32> *out) const {
        if (n < 0) return;
        const Literal &l = nodes[(size_t)n];
        FarToNear(l.farther, out);
        if (l.group)
            FarToNear(l.own, out);
        else
            out->push_back((u32)n);
        FarToNear(l.nearer, out);
    }
    std::vector<u32> Order() const {
        std::vector<u32> out;
        for (i32 b = DEPTH_BUCKETS - 1; b >= 0; --b) FarToNear(roots[b], &out);
        return out;
    }

    // The engine's tree has the same nodes, keys and links.
    bool Same(const PolygonNode *a, i32 n) const {
        if (!a || n < 0) return !a && n < 0;
        const Literal &l = nodes[(size_t)n];
        return a - PolygonTreePool == n && a->Depth == l.key && Same(a->Nearer, l.nearer) &&
               Same(a->Farther, l.farther) && (l.group ? Same(a->Group, l.own) : !a->Group);
    }
};

class PolygonSortTest : public FrameTest {
  protected:
    std::string Limits() const override {
        return "MaxPolys 2600\nMaxCoords 10500\nMaxTextures 40\nMaxRObjects 40\n";
    }
    void SetUp() override {
        FrameTest::SetUp();
        Flat = Tex(TEX_FLAT);
        RegisterPolygonConverter(1, CONVERTERS_PLAIN, TEX_FLAT, RecordIndex);
        RomObject *shape = AllocRomObject();
        RamObject *o = AllocRamObject();
        ASSERT_TRUE(shape && o);
        shape->Draw = EmitSteps;
        o->Shape = shape;
        o->Flags |= ROF_VISIBLE;
        Append(o, 0);
        view = OpenView();
    }

    // Draws the steps as a frame and holds its trees and order against the
    // reference.
    void ExpectLiteral(const std::vector<Step> &steps, const char *what, int frame) {
        Steps = steps;
        Drawn.clear();
        ASSERT_EQ(UpdateViewPort(view), 0) << what << frame;
        const Reference r(steps);
        ASSERT_EQ(PolygonTreeNext - PolygonTreePool, (i64)r.nodes.size()) << what << frame;
        for (u16 b = 0; b < DEPTH_BUCKETS; ++b) {
            ASSERT_TRUE(r.Same(DepthBuckets[b].Root, r.roots[b])) << what << frame << " bucket " << b;
            ASSERT_EQ(DepthBuckets[b].Count, r.counts[b]) << what << frame << " bucket " << b;
        }
        ASSERT_EQ(Drawn, r.Order()) << what << frame;
    }

    u16 view = NO_HANDLE;
};

// Keys where buckets meet, where the key slots end and just beyond, in
// rising, falling and repeated runs, and groups at them.
TEST_F(PolygonSortTest, KeysAtEveryEdgeHangAsTheDescentHangsThem) {
    std::vector<float> edges = {-2e9f,  -40000, -32769, -32768, -32767, -1,     0,
                                1,      16383,  16384,  245759, 245760, 262143, 262144,
                                262145, 1e6f,   1.5e9f, INFINITY, -INFINITY, NAN};
    for (i32 b = 1; b < DEPTH_BUCKETS; ++b) edges.push_back((float)(b * DEPTH_BUCKET_SPAN - 1));
    std::vector<Step> steps;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) std::reverse(edges.begin(), edges.end());
        for (float e : edges) steps.push_back(Step{POLYGON, e});
    }
    for (size_t i = 0; i < edges.size(); ++i) steps.push_back(Step{GROUP, edges[i]});
    for (size_t i = 0; i < 3 * edges.size(); ++i)
        steps.push_back(Step{CELL, edges[(i * 7) % edges.size()], 0, 0, (i32)(i % edges.size())});
    ExpectLiteral(steps, "edges", 0);
}

// A pool entry that held a group in one frame holds a group again in the
// next, while the entries its tree used hold bucket polygons: the group's
// tree starts empty, whatever the entry kept.
TEST_F(PolygonSortTest, AGroupsTreeStartsAfreshInEveryFrame) {
    const std::vector<Step> first = {
        {GROUP, 100}, {CELL, 30, 0, 0, 0}, {CELL, 10, 0, 0, 0}, {CELL, 20, 0, 0, 0}};
    const std::vector<Step> second = {{GROUP, 100},     {POLYGON, 5000}, {POLYGON, 6000},
                                      {POLYGON, 5500},  {CELL, 15, 0, 0, 0},
                                      {CELL, 25, 0, 0, 0}};
    ExpectLiteral(first, "frame ", 1);
    ExpectLiteral(second, "frame ", 2);
    ExpectLiteral(first, "frame ", 3);
}

// A group node of the caller's own, outside the frame's pool, takes its cells
// by the descent itself, and is drawn from its root in the same order.
TEST_F(PolygonSortTest, AGroupOutsideThePoolTakesItsCellsByTheDescent) {
    Steps.clear();
    ASSERT_EQ(UpdateViewPort(view), 0);
    PolygonNode group{};
    group.PolygonFlags = PLF_GROUP;
    const float depths[] = {500, 200, 800, 500, 200, 650, 500, 1e9f, -7};
    Reference r({});
    i32 own = -1;
    for (float d : depths) {
        ASSERT_EQ(CoordListRoom(4), 0);
        ScreenVertex *v = CoordListNext;
        for (u32 i = 0; i < 4; ++i)
            v[i] = Vertex(10.0f + 20.0f * (float)(i & 1), 10.0f + 20.0f * (float)(i >> 1), d);
        CoordListNext += 4;
        ASSERT_EQ(AddPolygonToGroup(&group, 4, v, Flat, 255), 1);
        r.Descend(&own, r.Add(WholeKey(d), false));
    }
    EXPECT_TRUE(r.Same(group.Group, own));
    std::vector<u32> expected;
    r.FarToNear(own, &expected);
    Drawn.clear();
    ASSERT_EQ(DrawPolygonGroup(&group), 0);
    EXPECT_EQ(Drawn, expected);
}

// A run of emissions in one manner: equal keys, rising or falling by small
// steps, spread over everything, at the edges, or far beyond the buckets;
// now and then a bias, a background polygon, a new group, a change of the
// group taking polygons, or a mesh cell into some group.
std::vector<Step> RandomFrame(std::mt19937 &random, u32 nodes) {
    std::vector<Step> steps;
    u32 taken = 0, groups = 0;
    float depth = (float)(random() % 20000);
    auto below = [&random](u32 n) { return (u32)(random() % n); };
    while (taken < nodes) {
        const u32 manner = below(6), run = 1 + below(40);
        for (u32 i = 0; i < run && taken < nodes; ++i) {
            switch (manner) {
            case 0:
                break;
            case 1:
                depth += (float)below(60);
                break;
            case 2:
                depth -= (float)below(60);
                break;
            case 3:
                depth = (float)((i32)below(300000) - 40000);
                break;
            case 4:
                depth = (float)((i32)below(19) * DEPTH_BUCKET_SPAN - 32768 + (i32)below(5) - 2);
                break;
            default:
                depth = (float)((i32)below(2) * 2 - 1) * (float)(1 << below(31));
            }
            Step s{POLYGON, depth};
            const u32 roll = below(100);
            if (roll < 10) s.bias = (i16)(random() & 0xFFFF);
            if (roll < 3) s.flags = PLF_BACKGROUND;
            if (roll >= 95 || (roll >= 90 && groups == 0)) {
                s.kind = GROUP;
                ++groups;
            } else if (roll >= 90) {
                s.kind = below(2) ? CELL : INTO;
                s.group = s.kind == INTO && below(3) == 0 ? -1 : (i32)below(groups);
            }
            steps.push_back(s);
            if (s.kind != INTO) ++taken;
        }
    }
    return steps;
}

TEST_F(PolygonSortTest, RandomFramesHangAsTheDescentHangsThem) {
    std::mt19937 random(2024);
    for (int frame = 0; frame < 120; ++frame) {
        const u32 nodes = frame % 10 == 0 ? 2599 : 1 + (u32)(random() % 1500);
        ExpectLiteral(RandomFrame(random, nodes), "frame ", frame);
        if (HasFatalFailure()) return;
    }
}

std::vector<u32> Walked;
void RecordWalked(PolygonNode *node) {
    Walked.push_back((u32)(node - PolygonTreePool));
}

// The buckets as the walk before the sorted draw order visited them.
std::vector<u32> ReferenceOrder() {
    Walked.clear();
    for (i32 b = DEPTH_BUCKETS - 1; b >= 0; --b)
        reference_walk::DrawBucketTree((u16)b, RecordWalked);
    return Walked;
}

// Seeded frames of every manner (equal keys, runs, edges, keys far beyond the
// buckets, background polygons, groups filled in turn and mesh cells) are
// drawn in the order of the walk the engine had before, and so are polygons
// added to a frame after it was drawn once, when it is drawn again.
TEST_F(PolygonSortTest, RandomFramesAreDrawnInThePresentWalksOrder) {
    std::mt19937 random(4711);
    for (int frame = 0; frame < 300; ++frame) {
        const u32 nodes = frame % 25 == 0 ? 2599 : 1 + (u32)(random() % (frame % 3 ? 200 : 2000));
        Steps = RandomFrame(random, nodes);
        Drawn.clear();
        ASSERT_EQ(UpdateViewPort(view), 0) << frame;
        ASSERT_EQ(Drawn, ReferenceOrder()) << "frame " << frame;
        if (frame % 10 != 1) continue;
        // More of the same manner into the frame already drawn.
        const i64 room = MaxPolys - 1 - (PolygonTreeNext - PolygonTreePool);
        if (room < 2) continue;
        Steps = RandomFrame(random, 1 + (u32)(random() % (u32)std::min<i64>(room - 1, 100)));
        EmitSteps(nullptr, nullptr, ViewPortPointer(view));
        GroupNode = nullptr;
        Drawn.clear();
        for (i32 b = DEPTH_BUCKETS - 1; b >= 0; --b) DrawBucketTree((u16)b);
        ASSERT_EQ(Drawn, ReferenceOrder()) << "frame " << frame << " drawn again";
    }
}

} // namespace
