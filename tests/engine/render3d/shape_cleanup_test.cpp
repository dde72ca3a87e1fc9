// Shape clean-up: duplicate points merged with their normals and coordinates,
// empty facets dropped, facets split into fans with the corners' texture
// coordinates, neighbours joined, and the name sum of the caches.
#include <unistd.h>
#include <cstring>
#include <vector>
#include "engine/core/config.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

class ShapeCleanupTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        flat = AllocTexture();
        strcpy(flat->Name, "flat");
        flat->Type = TEX_FLAT;
    }

    // A mapped texture whose coordinates are (k / 10, k / 20) for corner k.
    Texture *Mapped(const char *name, u8 corners) {
        Texture *t = AllocTexture();
        strcpy(t->Name, name);
        t->Type = TEX_MAP1;
        t->Width = t->Height = 64;
        t->PointCount = corners;
        t->TCoordCount = (u8)(corners + 1);
        t->TCoords = AllocTCoords((i16)(corners + 1));
        for (u8 k = 0; k <= corners; ++k)
            t->TCoords[k] = TCoord{(k % corners) / 10.0f, (k % corners) / 20.0f};
        return t;
    }

    std::vector<u16> PointsOf(const Facet &f) {
        return std::vector<u16>(f.Points, f.Points + f.PointCount);
    }

    Texture *flat = nullptr;
};

using ShapeCleanupDeathTest = ShapeCleanupTest;

// A cube given as six separate faces of four points each: every corner three
// times. Each point has a normal and a coordinate pair of its own, so that it
// shows which point's survive.
TEST_F(ShapeCleanupTest, ACubeOfTwentyFourPointsKeepsEightWithTheirNormalsAndCoordinates) {
    // The second face repeats two corners of the first, so the points kept
    // are not simply the first eight.
    static const std::vector<u16> corners[6] = {{0, 2, 3, 1}, {0, 1, 5, 4}, {4, 5, 7, 6},
                                                {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    auto corner = [](u16 c) {
        return RomPoint(c & 1 ? 50 : -50, c & 2 ? 50 : -50, c & 4 ? 50 : -50);
    };
    std::vector<RomCoord> points;
    std::vector<std::vector<u16>> faces;
    for (const std::vector<u16> &face : corners) {
        std::vector<u16> f;
        for (u16 c : face) {
            f.push_back((u16)points.size());
            points.push_back(corner(c));
        }
        faces.push_back(f);
    }
    RomObject *s = BuildShape(points, faces, flat);
    s->Flags |= SHF_POINT_TCOORDS;
    s->PointTCoords = AllocTCoords(24);
    s->Normals = RomCoordNext;
    RomCoordNext += 24;
    for (u16 i = 0; i < 24; ++i) {
        s->Normals[i] = RomPoint((i16)(1000 + i), 0, 0);
        s->PointTCoords[i] = TCoord{(float)i, 0};
    }

    EXPECT_EQ(OptimiseRomObject(s), 0);
    ASSERT_EQ(s->PointCount, 8);
    ASSERT_EQ(s->FacetCount, 6);
    // The first appearance of each corner stands for it: its place among the
    // 24, in order of first appearance.
    std::vector<u16> first;
    for (u16 i = 0; i < 24; ++i) {
        bool seen = false;
        for (u16 j = 0; j < i; ++j)
            seen = seen || (points[j].X == points[i].X && points[j].Y == points[i].Y &&
                            points[j].Z == points[i].Z);
        if (!seen) first.push_back(i);
    }
    ASSERT_EQ(first.size(), 8u);
    for (u16 k = 0; k < 8; ++k) {
        EXPECT_EQ(s->Coords[k].X, points[first[k]].X);
        EXPECT_EQ(s->Coords[k].Z, points[first[k]].Z);
        EXPECT_EQ(s->Normals[k].X, 1000 + first[k]) << k;
        EXPECT_EQ(s->PointTCoords[k].U, (float)first[k]) << k;
    }
    for (u16 f = 0; f < 6; ++f)
        for (u16 k = 0; k < 4; ++k) {
            const RomCoord &p = s->Coords[s->Facets[f].Points[k]];
            const RomCoord want = corner(corners[f][k]);
            EXPECT_TRUE(p.X == want.X && p.Y == want.Y && p.Z == want.Z) << f << "/" << k;
        }
}

// A facet without textures goes, and with it the point only it used; a point
// equal in place but not in shade stays apart; a facet of texture pairs is
// kept whatever its fields hold.
TEST_F(ShapeCleanupTest, FacetsWithoutTexturesAndTheirPointsGo) {
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(10, 0, 10),
                               RomPoint(0, 0, 0, 7), RomPoint(99, 99, 99)},
                              {{0, 1, 2}, {1, 2, 4}, {3, 1, 2}, {0, 2, 1}}, flat);
    s->Facets[1].Front = nullptr;
    s->Facets[3].Front = nullptr;
    s->Facets[3].Flags |= FF_PAIRS;
    OptimiseRomObject(s);
    ASSERT_EQ(s->FacetCount, 3);
    ASSERT_EQ(s->PointCount, 4);
    EXPECT_EQ(PointsOf(s->Facets[0]), (std::vector<u16>{0, 1, 2}));
    EXPECT_EQ(PointsOf(s->Facets[1]), (std::vector<u16>{3, 1, 2}));
    EXPECT_EQ(PointsOf(s->Facets[2]), (std::vector<u16>{0, 2, 1}));
    EXPECT_EQ(s->Coords[3].Brightness, 7);
}

TEST_F(ShapeCleanupTest, APentagonBecomesThreeTrianglesSharingItsFirstPoint) {
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(15, 0, 10),
                               RomPoint(5, 0, 15), RomPoint(-5, 0, 10), RomPoint(0, 9, 0)},
                              {{5, 0, 1}, {0, 1, 2, 3, 4}}, flat);
    s->Facets[1].Word = 33;
    s->Facets[1].Tag = 9;
    s->Facets[1].Flags |= FF_NOT_FLAT;
    Facet *before = s->Facets, *next = FacetNext;
    ASSERT_EQ(TriangulateRomObject(s), 4);
    EXPECT_EQ(s->Facets, next);
    EXPECT_EQ(FacetNext, next + 4);
    EXPECT_EQ(s->FacetCount, 4);
    EXPECT_EQ(PointsOf(s->Facets[0]), PointsOf(before[0]));
    const std::vector<u16> fans[3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
    for (u16 k = 0; k < 3; ++k) {
        const Facet &t = s->Facets[1 + k];
        EXPECT_EQ(PointsOf(t), fans[k]);
        EXPECT_EQ(t.Word, 33);
        EXPECT_EQ(t.Tag, 0);
        EXPECT_EQ(t.Split, 1);
        EXPECT_EQ(t.Flags, FF_DRAWN | FF_NOT_FLAT);
        EXPECT_EQ(t.Front, flat);
    }
    // Once split, nothing is split again.
    EXPECT_EQ(TriangulateRomObject(s), 0);
    EXPECT_EQ(FacetNext, next + 4);
}

// Each triangle's mapped texture carries its own three corners' coordinates;
// triangles of equal corners share one texture, named after the old one. A
// facet's own coordinates are taken anew per triangle, the first repeated.
TEST_F(ShapeCleanupTest, TrianglesTakeTheirCornersCoordinates) {
    Texture *quad = Mapped("quadtex", 4);
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(10, 0, 10),
                               RomPoint(0, 0, 10), RomPoint(20, 0, 0), RomPoint(20, 0, 10)},
                              {{0, 1, 2, 3}, {1, 4, 5, 2}}, quad);
    Facet &own = s->Facets[1];
    own.Flags |= FF_TCOORDS;
    own.TCoords = AllocTCoords(5);
    for (u16 k = 0; k < 5; ++k) own.TCoords[k] = TCoord{(float)(k % 4), 0.5f};
    const i32 textures = CountFreeTextures();
    TCoord *coords = TCoordNext;
    ASSERT_EQ(TriangulateRomObject(s), 4);
    // Two textures of three corners each, and two triangles' own coordinates.
    EXPECT_EQ(CountFreeTextures(), textures - 2);
    EXPECT_EQ(TCoordNext, coords + 16);
    EXPECT_EQ(s->Facets[2].Front, s->Facets[0].Front);
    EXPECT_EQ(s->Facets[3].Front, s->Facets[1].Front);
    EXPECT_STREQ(s->Facets[0].Front->Name, "quadtex0");
    EXPECT_STREQ(s->Facets[1].Front->Name, "quadtex1");
    EXPECT_EQ(FindTexture("quadtex1"), s->Facets[1].Front);
    const u16 corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (u16 f = 0; f < 2; ++f) {
        const Texture *t = s->Facets[f].Front;
        EXPECT_EQ(t->PointCount, 3);
        EXPECT_EQ(t->Type, TEX_MAP1);
        for (u16 k = 0; k < 4; ++k) {
            const u16 c = corners[f][k % 3];
            EXPECT_EQ(t->TCoords[k].U, c / 10.0f) << f << "/" << k;
            EXPECT_EQ(t->TCoords[k].V, c / 20.0f) << f << "/" << k;
        }
    }
    for (u16 f = 2; f < 4; ++f) {
        const Facet &t = s->Facets[f];
        ASSERT_TRUE(t.Flags & FF_TCOORDS);
        ASSERT_NE(t.TCoords, own.TCoords);
        for (u16 k = 0; k < 4; ++k) EXPECT_EQ(t.TCoords[k].U, (float)corners[f - 2][k % 3]) << f;
    }
}

TEST_F(ShapeCleanupTest, AShapeOfTrianglesAndLinesIsLeftAsItIs) {
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(10, 0, 10)},
                              {{0, 1, 2}, {0, 1}}, flat);
    Facet *facets = s->Facets, *next = FacetNext;
    EXPECT_EQ(TriangulateRomObject(s), 0);
    EXPECT_EQ(s->Facets, facets);
    EXPECT_EQ(FacetNext, next);
    EXPECT_EQ(s->FacetCount, 2);
}

// The new list must fit after the facets in use before anything is written.
TEST_F(ShapeCleanupDeathTest, SplittingBeyondTheFacetTableIsFatal) {
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(15, 0, 10),
                               RomPoint(5, 0, 15), RomPoint(-5, 0, 10)},
                              {{0, 1, 2, 3, 4}}, flat);
    FacetNext = Facets + MaxFacets - 2;
    ::Console = 0;
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            TriangulateRomObject(s);
        },
        ::testing::ExitedWithCode(4), "Error : ROM Facet overflow. Increase MaxFacets. \n");
    Warnings = -1;
    Facet *facets = s->Facets;
    const Facet guard = FacetNext[1];
    EXPECT_EQ(TriangulateRomObject(s), 0);
    EXPECT_EQ(s->Facets, facets);
    EXPECT_EQ(s->FacetCount, 1);
    EXPECT_EQ(FacetNext, Facets + MaxFacets - 2);
    EXPECT_EQ(memcmp(&FacetNext[1], &guard, sizeof guard), 0);
}

// Two squares side by side in one plane, wound alike: the first takes the
// rectangle round both, without the two points that now lie straight between
// their neighbours; the second is merged and no longer drawn.
TEST_F(ShapeCleanupTest, TwoCoplanarSquaresBecomeOneRectangle) {
    RomObject *s =
        BuildShape({RomPoint(0, 0, 0), RomPoint(0, 0, 10), RomPoint(10, 0, 10), RomPoint(10, 0, 0),
                    RomPoint(20, 0, 10), RomPoint(20, 0, 0), RomPoint(10, 5, 0)},
                   {{0, 1, 2, 3}, {3, 2, 4, 5}, {3, 6, 2}}, flat);
    EXPECT_EQ(MergeFacets(s, &s->Facets[0], &s->Facets[1], 0.99f), 0);
    EXPECT_EQ(PointsOf(s->Facets[0]), (std::vector<u16>{0, 1, 4, 5}));
    EXPECT_TRUE(s->Facets[1].Flags & FF_MERGED);
    EXPECT_FALSE(s->Facets[1].Flags & FF_DRAWN);
    EXPECT_EQ(Console(), "");
    // Standing up from the plane: refused by its normal.
    EXPECT_EQ(MergeFacets(s, &s->Facets[0], &s->Facets[2], 0.5f), -1);
    EXPECT_EQ(s->Facets[0].PointCount, 4);
}

TEST_F(ShapeCleanupTest, FacetsThatCannotBeJoinedSaySoUnlessTheyShareNothing) {
    // Meeting at one corner only.
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(0, 0, 10), RomPoint(10, 0, 10),
                               RomPoint(10, 0, 20), RomPoint(20, 0, 20), RomPoint(50, 0, 50),
                               RomPoint(50, 0, 60), RomPoint(60, 0, 60)},
                              {{0, 1, 2}, {2, 3, 4}, {5, 6, 7}}, flat);
    EXPECT_EQ(MergeFacets(s, &s->Facets[0], &s->Facets[1], 0.0f), -1);
    EXPECT_EQ(Console(), "3,3!!!\n");
    HeadlessClearConsole();
    EXPECT_EQ(MergeFacets(s, &s->Facets[0], &s->Facets[2], 0.0f), -1);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(s->Facets[0].PointCount, 3);
    EXPECT_FALSE(s->Facets[1].Flags & FF_MERGED);
}

// Each face of a cube wound for drawing from outside has the outward unit
// normal.
TEST_F(ShapeCleanupTest, AFacetsNormalPointsToItsDrawnSide) {
    std::vector<RomCoord> p;
    for (int i = 0; i < 8; ++i)
        p.push_back(RomPoint(i & 1 ? 30 : -30, i & 2 ? 30 : -30, i & 4 ? 30 : -30));
    RomObject *s = BuildShape(
        p, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}},
        flat);
    const FloatVector want[6] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                 {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    for (u16 f = 0; f < 6; ++f) {
        FloatVector n;
        CalcFacetNormalFloat(s, &s->Facets[f], &n);
        EXPECT_NEAR(n.X, want[f].X, 1e-6) << f;
        EXPECT_NEAR(n.Y, want[f].Y, 1e-6) << f;
        EXPECT_NEAR(n.Z, want[f].Z, 1e-6) << f;
    }
}

TEST(NameByteSum, IsTheSumOfTheBytes) {
    EXPECT_EQ(NameByteSum(""), 0u);
    EXPECT_EQ(NameByteSum("abc"), 294u);
    EXPECT_EQ(NameByteSum("\xff\xff"), 510u);
    EXPECT_EQ(NameByteSum(nullptr), 0u);
}

} // namespace
