// Screen rays through the current viewport (each pixel's world point projects
// back onto the pixel's centre, in look-at and matrix mode, rolled or not),
// the view matrix in and out, clearing part of the port, projecting an
// instance, and rays against the facets of hand-made shapes.
#include <cmath>
#include <cstring>
#include <vector>
#include "engine/render3d/camera.h"
#include "engine/render3d/projection.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/point_transform.h"
#include "engine/world3d/screen_rays.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

class RaysTest : public FrameTest {
  protected:
    // Port 8, 4 to 327, 243 of a 320 x 240 window is cut by the window's
    // edges but keeps its own size and centre.
    ViewPort *OpenPort(float nearDistance = 5) {
        const u16 h = OpenViewPort(100, 200, -300, 8, 4, 320, 240, 160, 100, 250, (i32)nearDistance,
                                   100000, 400, -50, 900, 0, window, 0, 0, 0);
        EXPECT_NE(h, NO_HANDLE);
        EXPECT_EQ(SetCurrentViewPort(h), 0);
        return CurrentViewPort;
    }
};

TEST_F(RaysTest, EveryPixelsWorldPointProjectsBackOntoThePixelsCentre) {
    ViewPort *vp = OpenPort(1000);
    ASSERT_NE(vp, nullptr);
    struct Camera {
        const char *label;
        bool matrixMode;
        i16 roll;
        u16 angles[3];
    };
    const Camera cameras[] = {
        {"look-at", false, 0, {0, 0, 0}},
        {"look-at rolled", false, 300, {0, 0, 0}},
        {"look-at rolled back", false, -1500, {0, 0, 0}},
        {"matrix", true, 0, {200, 1000, 300}},
        {"matrix rolled", true, 0, {3900, 2500, 1200}},
    };
    const i32 pixels[][2] = {{0, 0}, {167, 123}, {168, 124}, {319, 239}, {40, 200}, {-20, 500}};
    for (const Camera &c : cameras) {
        vp->Roll = c.roll;
        vp->Flags =
            c.matrixMode ? (u16)(vp->Flags | VPF_MATRIX_MODE) : (u16)(vp->Flags & ~VPF_MATRIX_MODE);
        if (c.matrixMode)
            MakeRotationMatrix(c.angles[0], c.angles[1], c.angles[2], &vp->ViewMatrix);
        UpdateCamera(vp);
        for (const auto &p : pixels) {
            FloatVector world;
            ASSERT_EQ(ScreenToWorldPoint(p[0], p[1], &world), 0);
            ScreenVertex view{}, screen{};
            WorldToView(vp, &world, &view);
            EXPECT_NEAR(view.Z, vp->Near, 1e-3) << c.label;
            ProjectPoint(vp, &view, &screen);
            EXPECT_NEAR(screen.X, p[0] + 0.5f, 1e-3) << c.label << " " << p[0] << "," << p[1];
            EXPECT_NEAR(screen.Y, p[1] + 0.5f, 1e-3) << c.label << " " << p[0] << "," << p[1];
        }
    }
}

// Integers truncated toward zero at every step; the view's rotation is left
// out, so a turned camera gives the same points.
TEST_F(RaysTest, TheFlatPointIsTheTruncatedEyePlusTheNearOffsetUnderThePixel) {
    ViewPort *vp = OpenPort(100);
    ASSERT_NE(vp, nullptr);
    vp->WantedEye = FloatVector4{{100.7f, -200.7f, 300.2f}, 0};
    UpdateCamera(vp);
    ASSERT_EQ(vp->Port->CentreX, 168);
    ASSERT_EQ(vp->Port->CentreY, 124);
    // ScaleX = 250 x 320 / 160 = 500, ScaleY = 250 x 240 / 100 = 600.
    struct Case {
        i32 sx, sy;
        i32 out[3];
    };
    const Case cases[] = {
        {168, 124, {100, -200, 400}},
        {168 + 64, 124 - 36, {112, -194, 400}},
        {168 - 33, 124 + 7, {94, -201, 400}},
        {168 + 4, 124 + 5, {100, -200, 400}},
        {0, 0, {67, -180, 400}},
    };
    for (const Case &c : cases) {
        i32 out[3] = {-1, -1, -1};
        ASSERT_EQ(ScreenToWorldFlat(c.sx, c.sy, out), 0);
        for (u32 k = 0; k < 3; ++k) EXPECT_EQ(out[k], c.out[k]) << c.sx << "," << c.sy << " " << k;
    }
    vp->Roll = 900;
    UpdateCamera(vp);
    i32 turned[3];
    ASSERT_EQ(ScreenToWorldFlat(0, 0, turned), 0);
    EXPECT_EQ(turned[0], 67);
    EXPECT_EQ(turned[1], -180);
}

TEST_F(RaysTest, TheViewMatrixGoesOutAndComesBackWhole) {
    ViewPort *vp = OpenPort();
    ASSERT_NE(vp, nullptr);
    Matrix m;
    ASSERT_EQ(GetViewMatrix(&m), 0);
    EXPECT_EQ(memcmp(&m, &vp->ViewMatrix, sizeof m), 0);
    Matrix set;
    for (u32 r = 0; r < 3; ++r)
        for (u32 j = 0; j < 4; ++j) set.Row[r][j] = (float)(r * 4 + j) * 0.25f - 1.0f;
    ASSERT_EQ(SetViewMatrix(&set), 0);
    EXPECT_EQ(memcmp(&vp->ViewMatrix, &set, sizeof set), 0);
    Matrix back;
    ASSERT_EQ(GetViewMatrix(&back), 0);
    EXPECT_EQ(memcmp(&back, &set, sizeof set), 0);
    // A matrix without an inverse turns no pixel into a ray.
    FloatVector world{};
    EXPECT_EQ(ScreenToWorldPoint(10, 10, &world), -1);
    SetIdentityMatrix(&set);
    ASSERT_EQ(SetViewMatrix(&set), 0);
    ASSERT_EQ(ScreenToWorldPoint(168, 124, &world), 0);
    EXPECT_FLOAT_EQ(world.X, 100 + 0.5f * 160 * 5 / (320 * 250.0f));
    EXPECT_FLOAT_EQ(world.Z, -300 + 5.0f);
}

TEST_F(RaysTest, ClearingPartOfThePortClearsThatRectangleOnly) {
    OpenPort();
    ASSERT_EQ(SetViewPortClear(5), 0);
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) Pixel8(x, y) = 9;
    ASSERT_EQ(ClearViewPortArea(10, 20, 29, 24), 0);
    u32 cleared = 0;
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) {
            const bool inside = x >= 10 && x <= 29 && y >= 20 && y <= 24;
            EXPECT_EQ(Pixel8(x, y), inside ? 5 : 9) << x << "," << y;
            cleared += inside;
        }
    EXPECT_EQ(cleared, 100u);
    // Cut to the window.
    ASSERT_EQ(ClearViewPortArea(-5, 230, 400, 300), 0);
    EXPECT_EQ(Pixel8(0, 239), 5);
    EXPECT_EQ(Pixel8(319, 230), 5);
    EXPECT_EQ(Pixel8(319, 229), 9);
}

TEST_F(RaysTest, AnInstanceProjectsItsWorldOriginUnlessBeyondTheFarDistance) {
    const u16 h = OpenViewPort(0, 0, 0, 0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, 320, 1, 5000, 0, 0,
                               1000, 0, window, 0, 0, 0);
    ASSERT_EQ(SetCurrentViewPort(h), 0);
    RamObject *parent = Instance(Script{});
    strcpy(parent->Name, "parent");
    parent->Position = FloatVector{100, 50, 1000};
    RamObject *child = Instance(Script{});
    strcpy(child->Name, "child");
    child->Position = FloatVector{-200, 0, 1000};
    child->Parent = parent;
    child->Flags |= ROF_PARENTED;
    RamObject *far = Instance(Script{});
    strcpy(far->Name, "far");
    far->Position = FloatVector{0, 0, 5001};
    ScreenVertex s{};
    ASSERT_EQ(ProjectRamObject("parent", &s), 0);
    // ScaleX = ScaleY = 320; centre 160, 120.
    EXPECT_FLOAT_EQ(s.X, 160 + 100 * 320 / 1000.0f);
    EXPECT_FLOAT_EQ(s.Y, 120 - 50 * 320 / 1000.0f);
    EXPECT_EQ(s.Z, 1000.0f);
    ASSERT_EQ(ProjectRamObject("child", &s), 0);
    EXPECT_FLOAT_EQ(s.X, 160 - 100 * 320 / 2000.0f);
    EXPECT_EQ(s.Z, 2000.0f);
    EXPECT_EQ(ProjectRamObject("far", &s), -1);
    far->Position.Z = 5000;
    EXPECT_EQ(ProjectRamObject("far", &s), 0);
    EXPECT_EQ(ProjectRamObject("none", &s), -1);
}

TEST_F(RaysTest, WithoutACurrentViewportEachRoutineRefuses) {
    OpenPort();
    CurrentViewPort = nullptr;
    i32 flat[3];
    FloatVector world;
    Matrix m;
    ScreenVertex s;
    RamObject *o = Instance(Script{});
    strcpy(o->Name, "thing");
    EXPECT_EQ(ScreenToWorldFlat(0, 0, flat), -1);
    EXPECT_EQ(ScreenToWorldPoint(0, 0, &world), -1);
    EXPECT_EQ(GetViewMatrix(&m), -1);
    EXPECT_EQ(SetViewMatrix(&m), -1);
    EXPECT_EQ(ClearViewPortArea(0, 0, 10, 10), -1);
    EXPECT_EQ(ProjectRamObject("thing", &s), -1);
}

// Shapes made by hand in the layer's tables, and rays against them.
class RayHitTest : public FrameTest {
  protected:
    // Corner i of a cube of half-side h: bit 0 gives x, bit 1 y, bit 2 z. Each
    // face is wound so that seen from outside its first three points turn the
    // way the renderer draws a front: the facet normal points out. Facet 0 is
    // the face at -z, facet 1 at +z, then -y, +y, -x, +x.
    RomObject *Cube(i16 h, bool twoSided) {
        std::vector<ShapePoint> points;
        for (i32 i = 0; i < 8; ++i)
            points.push_back({(i16)(i & 1 ? h : -h), (i16)(i & 2 ? h : -h), (i16)(i & 4 ? h : -h)});
        const std::vector<std::vector<u16>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        return Shape("cube", points, faces, twoSided);
    }

    RomObject *Shape(const char *name, const std::vector<ShapePoint> &points,
                     const std::vector<std::vector<u16>> &faces, bool twoSided) {
        RomObject *s = AllocRomObject();
        strcpy(s->Name, name);
        s->Coords = RomCoordNext;
        s->PointCount = (u16)points.size();
        for (const ShapePoint &p : points) {
            RomCoord c{};
            c.X = p.X, c.Y = p.Y, c.Z = p.Z;
            *RomCoordNext++ = c;
        }
        s->Facets = FacetNext;
        s->FacetCount = (u16)faces.size();
        for (const std::vector<u16> &face : faces) {
            Facet f{};
            for (u16 p : face) f.Points[f.PointCount++] = p;
            f.Front = &front;
            f.Back = twoSided ? &back : nullptr;
            *FacetNext++ = f;
        }
        return s;
    }

    RamObject *Placed(RomObject *shape, FloatVector position = {0, 0, 0}) {
        RamObject *o = AllocRamObject();
        o->Shape = shape;
        o->Flags = ROF_VISIBLE;
        o->Position = position;
        SetIdentityMatrix(&o->Matrix);
        return o;
    }

    static Ray From(float x, float y, float z, float dx, float dy, float dz, float word = 0) {
        return Ray{{{x, y, z}, word}, {dx, dy, dz}};
    }

    Texture front{}, back{};
    RayHit hits[16];
};

TEST_F(RayHitTest, AFacetIsHitOnlyOnASideThatHasATexture) {
    RamObject *one = Placed(Cube(100, false), {0, 0, 1000});
    Ray in = From(0, 0, 0, 0, 0, 1, 7.5f);
    // In through the -z face's front; out through the +z face's back, which
    // has no texture.
    ASSERT_EQ(RayHitsRamObject(&in, one, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 900.0f);
    EXPECT_EQ(hits[0].Point.Z, 900.0f);
    EXPECT_EQ(hits[0].Word, 7.5f);
    EXPECT_EQ(hits[0].Texture, &front);
    // From inside, every face is seen from its back.
    Ray inside = From(0, 0, 1000, 0, 0, 1);
    EXPECT_EQ(RayHitsRamObject(&inside, one, hits, 16), 0u);
    RamObject *two = Placed(Cube(100, true), {0, 0, 1000});
    ASSERT_EQ(RayHitsRamObject(&inside, two, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 100.0f);
    EXPECT_EQ(hits[0].Texture, &back);
}

// Facet order: the far face, facet 1, comes after the near one here; from the
// other side the far face comes first.
TEST_F(RayHitTest, HitsComeInFacetOrderUpToTheCapacity) {
    RamObject *cube = Placed(Cube(100, true), {0, 0, 1000});
    Ray forward = From(10, 20, 0, 0, 0, 3);
    ASSERT_EQ(RayHitsRamObject(&forward, cube, hits, 16), 2u);
    EXPECT_EQ(forward.Direction.Z, 1.0f); // normalised in place
    EXPECT_EQ(hits[0].Distance, 900.0f);
    EXPECT_EQ(hits[0].Texture, &front);
    EXPECT_EQ(hits[1].Distance, 1100.0f);
    EXPECT_EQ(hits[1].Texture, &back);
    EXPECT_EQ(hits[1].Point.X, 10.0f);
    EXPECT_EQ(hits[1].Point.Y, 20.0f);
    Ray backward = From(10, 20, 2000, 0, 0, -1);
    ASSERT_EQ(RayHitsRamObject(&backward, cube, hits, 16), 2u);
    EXPECT_EQ(hits[0].Distance, 1100.0f);
    EXPECT_EQ(hits[1].Distance, 900.0f);
    hits[1].Distance = -1;
    ASSERT_EQ(RayHitsRamObject(&backward, cube, hits, 1), 1u);
    EXPECT_EQ(hits[0].Distance, 1100.0f);
    EXPECT_EQ(hits[1].Distance, -1.0f);
    EXPECT_EQ(RayHitsRamObject(&backward, cube, hits, 0), 0u);
}

TEST_F(RayHitTest, RaysThatMissOrStartBeyondOrAreTurnedAwayGiveNothing) {
    RamObject *cube = Placed(Cube(100, true), {0, 0, 1000});
    struct Case {
        const char *label;
        Ray ray;
        u32 hits;
    };
    const Case cases[] = {
        {"beside", From(101, 0, 0, 0, 0, 1), 0},
        {"on the edge's far side", From(0, -100.5f, 0, 0, 0, 1), 0},
        {"past it", From(0, 0, 1200, 0, 0, 1), 0},
        {"away", From(0, 0, 0, 0, 0, -1), 0},
        {"no direction", From(0, 0, 0, 0, 0, 0), 0},
        {"slanted through two faces", From(-300, 0, 800, 1, 0, 1), 2},
    };
    for (const Case &c : cases) {
        Ray ray = c.ray;
        EXPECT_EQ(RayHitsRamObject(&ray, cube, hits, 16), c.hits) << c.label;
    }
    // Screen-facing instances are never hit.
    cube->Flags |= ROF_SCREEN_FACING;
    Ray ray = From(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 0u);
}

TEST_F(RayHitTest, TheShapesScaleRotationAndParentsPlaceItsFacets) {
    RomObject *shape = Cube(100, true);
    RamObject *cube = Placed(shape, {0, 0, 1000});
    Ray ray = From(0, 0, 1000, 1, 0, 0);
    ASSERT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 100.0f);
    shape->ScaleExponent = 1;
    ASSERT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 200.0f);
    shape->ScaleExponent = -2;
    ASSERT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 25.0f);
    shape->ScaleExponent = 0;

    // Stretched into a box by a matrix: applied only when rotated.
    MakeRotationMatrix(0, 0, 0, &cube->Matrix);
    cube->Matrix.Row[0][0] = 3;
    ASSERT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 100.0f);
    cube->Flags |= ROF_ROTATED;
    ASSERT_EQ(RayHitsRamObject(&ray, cube, hits, 16), 1u);
    EXPECT_EQ(hits[0].Distance, 300.0f);

    // A child is placed through its parent: turned a quarter about Y and moved.
    RamObject *parent = Placed(nullptr, {0, 0, 5000});
    MakeRotationMatrix(0, 1024, 0, &parent->Matrix);
    parent->Flags |= ROF_ROTATED;
    cube->Parent = parent;
    cube->Flags |= ROF_PARENTED;
    const Matrix kept = CurrentMatrix;
    // The child's x of 3 x 100 lies along the world's z; its origin, 1000
    // along the parent's z, lies at world x -1000, z 5000.
    Ray across = From(-1000, 0, 0, 0, 0, 1);
    ASSERT_EQ(RayHitsRamObject(&across, cube, hits, 16), 2u);
    EXPECT_NEAR(hits[0].Distance, 4700.0f, 1e-3);
    EXPECT_NEAR(hits[1].Distance, 5300.0f, 1e-3);
    EXPECT_EQ(memcmp(&kept, &CurrentMatrix, sizeof kept), 0);
}

// The level is chosen by the origin's world z against each switch distance,
// and stays the instance's shape afterwards.
TEST_F(RayHitTest, ADetailLevelBecomesTheShapeTested) {
    RomObject *small = Cube(50, true), *big = Cube(200, true);
    RamObject *o = Placed(small, {0, 0, 1000});
    o->Flags |= ROF_DETAIL_LEVELS;
    o->DetailShapes[0] = nullptr;
    o->DetailShapes[1] = big;
    o->DetailShapes[2] = small;
    const u32 distances[DETAIL_LEVELS] = {500, 1000, 3000, 9000};
    memcpy(o->DetailDistances, distances, sizeof distances);
    Ray ray = From(0, 0, 0, 0, 0, 1);
    ASSERT_EQ(RayHitsRamObject(&ray, o, hits, 16), 2u);
    EXPECT_EQ(o->Shape, big);
    EXPECT_EQ(hits[0].Distance, 800.0f);
    o->Position.Z = 2000;
    ASSERT_EQ(RayHitsRamObject(&ray, o, hits, 16), 2u);
    EXPECT_EQ(o->Shape, small);
    EXPECT_EQ(hits[0].Distance, 1950.0f);
    // Level 0 has no shape; beyond every distance nothing is chosen.
    o->Position.Z = 100;
    EXPECT_EQ(RayHitsRamObject(&ray, o, hits, 16), 0u);
    EXPECT_EQ(o->Shape, small);
    o->Position.Z = 9001;
    EXPECT_EQ(RayHitsRamObject(&ray, o, hits, 16), 0u);
    EXPECT_EQ(o->Shape, small);
}

TEST_F(RayHitTest, APairedFacetIsHitWithItsFirstPair) {
    Texture other{};
    Texture *pairs[4] = {&other, &back, &front, &front};
    RamObject *o = Placed(Cube(100, false), {0, 0, 1000});
    Facet &near = o->Shape->Facets[0];
    near.Flags |= FF_PAIRS;
    near.FrontPairs = &pairs[0];
    near.BackPairs = &pairs[1];
    near.PairCount = 2;
    Ray in = From(0, 0, 0, 0, 0, 1);
    ASSERT_EQ(RayHitsRamObject(&in, o, hits, 16), 1u);
    EXPECT_EQ(hits[0].Texture, &other);
    Ray out = From(0, 0, 950, 0, 0, -1);
    ASSERT_EQ(RayHitsRamObject(&out, o, hits, 16), 1u);
    EXPECT_EQ(hits[0].Texture, &back);
}

// Each facet's points are carried into the world as it is tested: a shape far
// bigger than a spare point list is tested whole.
TEST_F(RayHitTest, AShapeOfTwoThousandPointsIsTestedWhole) {
    std::vector<ShapePoint> points;
    std::vector<std::vector<u16>> faces;
    for (i16 i = 0; i < 500; ++i) {
        const i16 z = (i16)(i * 10);
        const u16 base = (u16)points.size();
        for (ShapePoint p : {ShapePoint{-50, -50, z}, ShapePoint{-50, 50, z}, ShapePoint{50, 50, z},
                             ShapePoint{50, -50, z}})
            points.push_back(p);
        faces.push_back({base, (u16)(base + 1), (u16)(base + 2), (u16)(base + 3)});
    }
    RamObject *o = Placed(Shape("layers", points, faces, true));
    ASSERT_EQ(o->Shape->PointCount, 2000);
    std::vector<RayHit> all(500);
    Ray ray = From(0, 0, -1, 0, 0, 1);
    ASSERT_EQ(RayHitsRamObject(&ray, o, all.data(), (u32)all.size()), 500u);
    EXPECT_EQ(all[499].Distance, 4991.0f);
    EXPECT_EQ(all[0].Texture, &front);
}

} // namespace
