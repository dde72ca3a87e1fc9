// Point transformation: the near bits, the six variants against the whole
// parent chain, scale exponents, screen-facing shapes, the world-coordinate
// cache and its pool, and the mesh point routines.
#include <cmath>
#include <string>
#include "engine/render3d/transform_points.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/point_transform.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class TransformTest : public FrameTest {
  protected:
    std::string Limits() const override { return FrameTest::Limits() + "MaxCacheCoords 12\n"; }

    void SetUp() override {
        FrameTest::SetUp();
        vp = ViewPortPointer(OpenView());
        vp->Eye = FloatVector4{{100, 1500, -300}, 0};
        MakeRotationMatrix(200, 1000, 50, &vp->ViewMatrix);
    }

    // An instance of a shape whose points the test owns.
    RamObject *Object(std::vector<RomCoord> &points, i8 exponent = 0) {
        RomObject *shape = AllocRomObject();
        RamObject *o = AllocRamObject();
        EXPECT_TRUE(shape && o);
        shape->Coords = points.data();
        shape->PointCount = (u16)points.size();
        shape->ScaleExponent = exponent;
        o->Shape = shape;
        return o;
    }

    static std::vector<RomCoord> Points(u16 n, u32 seed) {
        std::vector<RomCoord> p(n);
        u32 s = seed;
        auto next = [&s] { return s = s * 1664525u + 1013904223u; };
        for (RomCoord &c : p) {
            c.X = (i16)(next() >> 16), c.Y = (i16)(next() >> 16), c.Z = (i16)(next() >> 16);
            c.Brightness = (u8)(next() >> 24), c.Spare = (u8)(next() >> 24);
        }
        return p;
    }

    ViewPort *vp = nullptr;
    std::vector<FloatVector4> world = std::vector<FloatVector4>(64);
    std::vector<ScreenVertex> view = std::vector<ScreenVertex>(64);
};

void Place(RamObject *o, FloatVector position, u16 ax, u16 ay, u16 az, RamObject *parent) {
    o->Position = position;
    MakeRotationMatrix(ax, ay, az, &o->Matrix);
    o->Flags |= ROF_ROTATED;
    if (parent) o->Parent = parent, o->Flags |= ROF_PARENTED;
}

bool Same(const FloatVector &a, const FloatVector &b) {
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

// Bit 0 for points nearer than the near depth, bit 1 for points at or beyond
// it; the view points carry the shape points' two light bytes.
TEST_F(TransformTest, TheNearBitsSayWhereThePointsLie) {
    SetIdentityMatrix(&vp->ViewMatrix);
    vp->Eye = FloatVector4{};
    struct Case {
        std::vector<i16> depths;
        u32 bits;
    };
    const Case cases[] = {{{50, 99, -20}, 1}, {{100, 400}, 2}, {{99, 100}, 3}, {{100}, 2}, {{}, 0}};
    for (const Case &c : cases) {
        std::vector<RomCoord> points;
        for (i16 z : c.depths) points.push_back(RomCoord{{3, 4, z}, (u8)(z & 0xFF), 7});
        RamObject *o = Object(points);
        const u32 bits = TransformRamObjectPoints(o, vp, world.data(), view.data(), 100,
                                                  TransformPointTranslated);
        EXPECT_EQ(bits, c.bits) << c.depths.size();
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(view[i].Z, (float)points[i].Z);
            EXPECT_EQ(view[i].Intensity, points[i].Brightness);
            EXPECT_EQ(view[i].Shine, 7);
        }
    }
}

// Each variant gives the world point of the whole chain (ObjectPointToWorld)
// and its view point: exactly for instances without parents, to rounding for
// the composed matrix of a chain.
TEST_F(TransformTest, EveryVariantAgreesWithTheChainAndTheView) {
    RamObject *grandparent = AllocRamObject(), *parent = AllocRamObject();
    Place(grandparent, {5000, -200, 700}, 300, 2000, 100, nullptr);
    Place(parent, {-40, 90, 1200}, 1024, 0, 3000, grandparent);
    struct Case {
        const char *name;
        PointTransformRoutine variant;
        bool rotated, parented;
        i8 exponent;
    };
    const Case cases[] = {
        {"rotated", TransformPointRotated, true, false, 0},
        {"rotated, scaled down", TransformPointRotatedScaled, true, false, -2},
        {"rotated, scaled up", TransformPointRotatedScaled, true, false, 1},
        {"translated", TransformPointTranslated, false, false, 0},
        {"translated, scaled", TransformPointTranslatedScaled, false, false, -2},
        {"chained", TransformPointChained, true, true, 0},
        {"chained, scaled", TransformPointChainedScaled, true, true, 1},
    };
    for (const Case &c : cases) {
        std::vector<RomCoord> points = Points(40, 7);
        RamObject *o = Object(points, c.exponent);
        o->Position = {-1234.5f, 17, 9000};
        if (c.rotated) Place(o, o->Position, 700, 150, 2222, c.parented ? parent : nullptr);
        BuildGlobalMatrix(o);
        CoordScale = std::ldexp(1.0f, c.exponent);
        ASSERT_EQ(TransformRamObjectPoints(o, vp, world.data(), view.data(), 10, c.variant) & ~3u,
                  0u);
        for (size_t i = 0; i < points.size(); ++i) {
            // The whole-shape transform is the variant's own arithmetic.
            FloatVector w, v;
            EXPECT_EQ(c.variant(vp, &points[i], o, &w, &v), &v);
            EXPECT_TRUE(Same(world[i], w) && Same(view[i], v)) << c.name << " " << i;
            ObjectPointToWorld(&points[i], o, &w);
            WorldToView(vp, &w, &v);
            if (!c.parented) {
                EXPECT_TRUE(Same(world[i], w)) << c.name << " " << i;
                EXPECT_TRUE(Same(view[i], v)) << c.name << " " << i;
                continue;
            }
            const float tolerance = 2e-6f * 40000;
            EXPECT_NEAR(world[i].X, w.X, tolerance) << c.name << " " << i;
            EXPECT_NEAR(world[i].Y, w.Y, tolerance) << c.name << " " << i;
            EXPECT_NEAR(world[i].Z, w.Z, tolerance) << c.name << " " << i;
            EXPECT_NEAR(view[i].Z, v.Z, tolerance) << c.name << " " << i;
        }
        // The world-point routines give the variants' world points.
        auto worldOnly = c.parented  ? WorldPointChainedScaled
                         : c.rotated ? WorldPointRotatedScaled
                                     : WorldPointTranslatedScaled;
        for (size_t i = 0; i < points.size(); ++i) {
            FloatVector w;
            worldOnly(&points[i], o, &w);
            EXPECT_TRUE(Same(world[i], w)) << c.name << " " << i;
        }
    }
}

// Without a scale exponent the chain is the instance's: ChainPointToWorld is
// the layer's chain routine, and ObjectPointToWorld the same.
TEST_F(TransformTest, WithoutAnExponentTheChainIsUnscaled) {
    RamObject *parent = AllocRamObject();
    Place(parent, {10, 20, 30}, 512, 0, 0, nullptr);
    std::vector<RomCoord> points = Points(20, 3);
    RamObject *o = Object(points);
    Place(o, {-7, 8, 9}, 0, 512, 99, parent);
    CoordScale = 8;
    for (const RomCoord &p : points) {
        FloatVector a, b, c;
        ChainPointToWorld(&p, o, &a);
        RamObjectPointToWorld(&p, o, &b);
        ObjectPointToWorld(&p, o, &c);
        EXPECT_TRUE(Same(a, b) && Same(a, c));
    }
    EXPECT_EQ(CoordScale, 1.0f);
}

TEST_F(TransformTest, ScaleExponentsScaleThePointsAboutTheOrigin) {
    std::vector<RomCoord> points = {RomCoord{{400, -800, 1200}, 0, 0}};
    struct Case {
        i8 exponent;
        float scale;
        FloatVector world;
    };
    const Case cases[] = {{-2, 0.25f, {110, -180, 330}}, {1, 2.0f, {810, -1580, 2430}}};
    for (const Case &c : cases) {
        RamObject *o = Object(points, c.exponent);
        o->Position = {10, 20, 30};
        FloatVector w;
        ObjectPointToWorld(&points[0], o, &w);
        EXPECT_EQ(CoordScale, c.scale);
        EXPECT_TRUE(Same(w, c.world)) << (int)c.exponent;
        TransformRamObjectPoints(o, vp, world.data(), view.data(), 1,
                                 TransformPointTranslatedScaled);
        EXPECT_TRUE(Same(world[0], c.world)) << (int)c.exponent;
    }
}

u32 VariantCalls;
FloatVector *CountingVariant(const ViewPort *vp, const ShapePoint *p, const RamObject *o,
                             FloatVector *world, FloatVector *view) {
    ++VariantCalls;
    return TransformPointRotated(vp, p, o, world, view);
}

// A screen-facing shape is laid out in view space about its origin's view
// point; its world points are those view points. It is scaled only when its
// shape has an exponent.
TEST_F(TransformTest, AScreenFacingShapeLiesInViewSpace) {
    std::vector<RomCoord> points = Points(10, 11);
    for (i8 exponent : {0, -1}) {
        RamObject *o = Object(points, exponent);
        Place(o, {300, 40, 5000}, 1000, 1000, 1000, nullptr);
        o->Flags |= ROF_SCREEN_FACING;
        CoordScale = 0.5f;
        FloatVector origin;
        RamObjectOriginToView(o, vp, &origin);
        VariantCalls = 0;
        TransformRamObjectPoints(o, vp, world.data(), view.data(), 1, CountingVariant);
        EXPECT_EQ(VariantCalls, 0u);
        const float s = exponent ? 0.5f : 1.0f;
        for (size_t i = 0; i < points.size(); ++i) {
            const FloatVector want{origin.X + points[i].X * s, origin.Y + points[i].Y * s,
                                   origin.Z + points[i].Z * s};
            EXPECT_TRUE(Same(view[i], want)) << i;
            EXPECT_TRUE(Same(world[i], want)) << i;
        }
    }
}

// A cache just given is filled by the first transform; later ones take the
// world points from it without calling the variant, until it is marked stale.
TEST_F(TransformTest, TheCacheIsFilledOnceThenRead) {
    std::vector<RomCoord> points = Points(8, 5);
    RamObject *o = Object(points);
    Place(o, {1, 2, 3}, 10, 20, 30, nullptr);
    ASSERT_EQ(AllocCacheCoords(o), 0);
    ASSERT_EQ(o->Cache, CacheCoordPool);
    EXPECT_EQ(o->Flags & (ROF_CACHED | ROF_CACHE_STALE), ROF_CACHED | ROF_CACHE_STALE);
    EXPECT_EQ(CacheCoordNext, CacheCoordPool + 8);

    VariantCalls = 0;
    const u32 bits = TransformRamObjectPoints(o, vp, world.data(), view.data(), 1, CountingVariant);
    EXPECT_EQ(VariantCalls, 8u);
    EXPECT_FALSE(o->Flags & ROF_CACHE_STALE);
    for (u16 i = 0; i < 8; ++i) EXPECT_TRUE(Same(o->Cache[i], world[i])) << i;
    const std::vector<ScreenVertex> first(view.begin(), view.begin() + 8);

    // Read from the cache: the object has moved, but only a stale mark shows it.
    o->Position = {9999, 9999, 9999};
    std::fill(world.begin(), world.end(), FloatVector4{{-1, -1, -1}, -1});
    EXPECT_EQ(TransformRamObjectPoints(o, vp, world.data(), view.data(), 1, CountingVariant), bits);
    EXPECT_EQ(VariantCalls, 8u);
    for (u16 i = 0; i < 8; ++i) {
        EXPECT_TRUE(Same(view[i], first[i])) << i;
        EXPECT_EQ(view[i].Intensity, points[i].Brightness);
        EXPECT_EQ(world[i].X, -1.0f);
    }
    // The view still follows the eye.
    vp->Eye.X += 50;
    TransformRamObjectPoints(o, vp, world.data(), view.data(), 1, CountingVariant);
    FloatVector v;
    WorldToView(vp, &o->Cache[0], &v);
    EXPECT_TRUE(Same(view[0], v));

    o->Flags |= ROF_CACHE_STALE;
    TransformRamObjectPoints(o, vp, world.data(), view.data(), 1, CountingVariant);
    EXPECT_EQ(VariantCalls, 16u);
    EXPECT_EQ(o->Cache[0].X, world[0].X);
    EXPECT_NE(view[0].Z, first[0].Z);
}

// With the pool full the instance has no cache and works without one; the
// report is printed at every request.
TEST_F(TransformTest, AFullCachePoolIsReportedAtEveryRequest) {
    std::vector<RomCoord> points = Points(8, 9);
    RamObject *a = Object(points), *b = Object(points);
    ASSERT_EQ(AllocCacheCoords(a), 0);
    HeadlessClearConsole();
    EXPECT_EQ(AllocCacheCoords(b), -1);
    EXPECT_EQ(AllocCacheCoords(b), -1);
    EXPECT_EQ(b->Cache, nullptr);
    EXPECT_EQ(b->Flags & (ROF_CACHED | ROF_CACHE_STALE), 0u);
    const std::string line =
        "No more room for CacheCoords, increase MaxCacheCoords. (Currently 12)\n";
    EXPECT_EQ(Console(), line + line);
    EXPECT_EQ(CacheCoordNext, CacheCoordPool + 8);
    // The instance reader's silent form over the same pool takes what fits.
    HeadlessClearConsole();
    EXPECT_EQ(TakeCacheCoords(4), CacheCoordPool + 8);
    EXPECT_EQ(TakeCacheCoords(1), nullptr);
    EXPECT_EQ(Console(), "");
    VariantCalls = 0;
    TransformRamObjectPoints(b, vp, world.data(), view.data(), 1, CountingVariant);
    EXPECT_EQ(VariantCalls, 8u);
}

TEST_F(TransformTest, CopyRotationMatrixDropsTheTranslation) {
    Matrix m, out;
    MakeRotationMatrix(1, 2, 3, &m);
    for (auto &row : m.Row) row[3] = 77;
    for (auto &row : out.Row) row[3] = 5;
    CopyRotationMatrix(&m, &out);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(out.Row[r][c], m.Row[r][c]);
        EXPECT_EQ(out.Row[r][3], 0.0f);
    }
}

// The mesh routines are the polygon variants for float points: rotation only
// when the instance is rotated.
TEST_F(TransformTest, MeshPointsGoTheWayOfShapePoints) {
    RamObject *parent = AllocRamObject();
    Place(parent, {10, 20, 30}, 512, 0, 0, nullptr);
    std::vector<RomCoord> points = Points(12, 21);
    RamObject *o = Object(points);
    struct Case {
        MeshPointRoutine mesh;
        PointTransformRoutine shape;
        bool rotated, parented;
    };
    const Case cases[] = {
        {TransformMeshPoint, TransformPointRotated, true, false},
        {TransformMeshPoint, TransformPointTranslated, false, false},
        {TransformMeshPointScaled, TransformPointRotatedScaled, true, false},
        {TransformMeshPointScaled, TransformPointTranslatedScaled, false, false},
        {TransformMeshPointChained, TransformPointChained, true, true},
        {TransformMeshPointChainedScaled, TransformPointChainedScaled, true, true},
    };
    CoordScale = 4;
    for (const Case &c : cases) {
        o->Flags = 0;
        o->Parent = nullptr;
        SetIdentityMatrix(&o->Matrix);
        o->Position = {3, -4, 5};
        if (c.rotated) Place(o, o->Position, 99, 999, 9, c.parented ? parent : nullptr);
        BuildGlobalMatrix(o);
        for (const RomCoord &p : points) {
            const FloatVector f{(float)p.X, (float)p.Y, (float)p.Z};
            ScreenVertex mesh{}, shape{};
            FloatVector w;
            EXPECT_EQ(c.mesh(&f, o, vp, &mesh), &mesh);
            c.shape(vp, &p, o, &w, &shape);
            EXPECT_TRUE(Same(mesh, shape));
        }
    }
}

} // namespace
