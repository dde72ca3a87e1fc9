// Shape preparation: interpolation of grid points, subdivision into a
// breadth-first quadtree, point normals and bounding boxes.
#include <cstdlib>
#include <unistd.h>
#include <vector>
#include "engine/core/config.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/fixed_vector.h"
#include "engine/world3d/float_vector.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

// Exercises the steps that prepare a shape for drawing, building small shapes in the engine's
// global tables and comparing the results with values worked out by hand. The fixture loads the
// default settings, then takes one texture that the built facets share. The table cursors
// FacetNext and RomCoordNext are state common to the tests and the code under test: shapes,
// children, grids and normals are laid down at them, so a test that places data itself must also
// move the cursor. The fatal cases run in a child process first and are then repeated in the
// parent with Warnings at -1, where the same failure is reported by return value and the tables
// must be unchanged.
class ShapePrepTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        front = AllocTexture();
    }

    // A cube of half-side h centred on the origin, each face wound so that its
    // normal points out.
    RomObject *Cube(i16 h) {
        std::vector<RomCoord> p;
        // Bit 0 of the index picks the side in x, bit 1 in y and bit 2 in z, so corner 5 is (h,
        // -h, h). The face lists below rely on this numbering.
        for (int i = 0; i < 8; ++i)
            p.push_back(RomPoint(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h));
        // Each face clockwise as seen from outside, the side the renderer draws.
        std::vector<std::vector<u16>> faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                               {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        RomObject *s = BuildShape(p, faces, front);
        for (u16 f = 0; f < 6; ++f) {
            const Facet &facet = s->Facets[f];
            const RomCoord &a = s->Coords[facet.Points[0]], &b = s->Coords[facet.Points[1]],
                           &c = s->Coords[facet.Points[2]];
            FixedVector p0{a.X, a.Y, a.Z}, p1{b.X, b.Y, b.Z}, p2{c.X, c.Y, c.Z}, n;
            // The points go in last to first; the other order would turn the normal round and fail
            // the check below.
            CalcFixedNormal(&p2, &p1, &p0, &n);
            // Outward: the normal points the way of the face's centre.
            i64 cx = 0, cy = 0, cz = 0;
            // The sum of the four corners is left undivided because only the sign of the dot
            // product matters. For the face at z = -h the x and y sums cancel and cz is -4h, so
            // n.Z has to be negative.
            for (u16 k = 0; k < 4; ++k) {
                cx += s->Coords[facet.Points[k]].X;
                cy += s->Coords[facet.Points[k]].Y;
                cz += s->Coords[facet.Points[k]].Z;
            }
            // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_GT(cx * n.X + cy * n.Y + cz * n.Z, 0) << "face " << f;
        }
        return s;
    }

    Texture *front = nullptr;
};

using ShapePrepDeathTest = ShapePrepTest;

TEST(InterpolateMeshPoint, EndsAreExactAndStepsRoundToTheNearest) {
    struct Case {
        RomCoord a, b;
        u16 level, step;
        RomCoord want;
    };
    // An edge has 2^level steps, counted from a. At level 2, step 1, x is 10 - 40/4 = 0 and
    // brightness 200 - 200/4 = 150. Halves go upwards: 1.5 gives 2 but -1.5 gives -1. The last
    // three cases span 65535, which does not fit in 16 bits, so the difference must be taken in a
    // wider type; their middle, -0.5, gives 0.
    const Case cases[] = {
        {RomPoint(10, -5, 100, 200), RomPoint(-30, 7, 100, 0), 2, 0, RomPoint(10, -5, 100, 200)},
        {RomPoint(10, -5, 100, 200), RomPoint(-30, 7, 100, 0), 2, 4, RomPoint(-30, 7, 100, 0)},
        {RomPoint(10, -5, 100, 200), RomPoint(-30, 7, 100, 0), 2, 1, RomPoint(0, -2, 100, 150)},
        {RomPoint(10, -5, 100, 200), RomPoint(-30, 7, 100, 0), 2, 3, RomPoint(-20, 4, 100, 50)},
        {RomPoint(0, 0, 0, 0), RomPoint(3, -3, 1, 1), 1, 1, RomPoint(2, -1, 1, 1)},
        {RomPoint(-32768, 32767, 0, 255), RomPoint(32767, -32768, 0, 0), 3, 8,
         RomPoint(32767, -32768, 0, 0)},
        {RomPoint(-32768, 32767, 0, 255), RomPoint(32767, -32768, 0, 0), 3, 0,
         RomPoint(-32768, 32767, 0, 255)},
        {RomPoint(-32768, 32767, 0, 255), RomPoint(32767, -32768, 0, 0), 3, 4,
         RomPoint(0, 0, 0, 128)},
    };
    for (const Case &c : cases) {
        // Starting from ones makes a component that is never written show up wherever the case
        // wants another value.
        RomCoord out = RomPoint(1, 1, 1, 1);
        InterpolateMeshPoint(&c.a, &c.b, &out, c.level, c.step);
        EXPECT_EQ(out.X, c.want.X) << c.level << "/" << c.step;
        EXPECT_EQ(out.Y, c.want.Y) << c.level << "/" << c.step;
        EXPECT_EQ(out.Z, c.want.Z) << c.level << "/" << c.step;
        EXPECT_EQ(out.Brightness, c.want.Brightness) << c.level << "/" << c.step;
    }
}

// The facet runs from corner 0 along x to corner 1 and along z to corner 3, so
// a child's column is its place in x and its row its place in z.
TEST_F(ShapePrepTest, EveryLevelTilesTheQuadBreadthFirst) {
    for (u16 level = 1; level <= 3; ++level) {
        // 80 divides evenly by 2, 4 and 8, so cell corners fall on whole units at each level and
        // can be compared exactly.
        const i16 side = 80;
        RomObject *s = BuildShape({RomPoint(0, 0, 0, 0), RomPoint(side, 0, 0, 80),
                                   RomPoint(side, 0, side, 160), RomPoint(0, 0, side, 240)},
                                  {{0, 1, 2, 3}}, front, nullptr);
        Facet *parent = s->Facets;
        parent->Word = 33;
        Texture *back = AllocTexture();
        // Claims the slots right behind the parent, where the children are read below. Without it
        // the next round's shape would be built over them.
        FacetNext += SubdivisionFacets(level);
        // The counter is a running total across calls, so only its growth is compared.
        u32 madeBefore = SubdividedFacetCount;
        ASSERT_EQ(SubdivideFacet(parent, s->Coords, RomCoordNext, level, front, back),
                  SubdivisionPoints(level));
        EXPECT_EQ(SubdividedFacetCount - madeBefore, SubdivisionFacets(level));
        const u16 n = (u16)(1 << level);
        // The grid's corners are the facet's own.
        const RomCoord *grid = RomCoordNext;
        // Points lie row by row, n + 1 to a row, and the corners are listed in the facet's own
        // winding. At level 2, n is 4 and they are 0, 4, 24 and 20.
        const u16 corner[4] = {0, n, (u16)(n * (n + 1) + n), (u16)(n * (n + 1))};
        for (u16 j = 0; j < 4; ++j) {
            EXPECT_EQ(grid[corner[j]].X, s->Coords[j].X);
            EXPECT_EQ(grid[corner[j]].Z, s->Coords[j].Z);
            EXPECT_EQ(grid[corner[j]].Brightness, s->Coords[j].Brightness);
        }
        const Facet *children = parent + 1;
        for (u16 k = 0; k < SubdivisionFacets(level); ++k) {
            const Facet &c = children[k];
            // The tag packs the level into bits 0-1, the row into bits 2-4 and the column into
            // bits 5-7. Three bits are just enough for the eight rows and columns of level 3.
            u16 l = c.Tag & 3, column = c.Tag >> 5, row = (c.Tag >> 2) & 7;
            EXPECT_EQ(c.Flags, FF_CHILD) << k;
            EXPECT_EQ(c.PointCount, 4) << k;
            EXPECT_EQ(c.Front, front);
            EXPECT_EQ(c.Back, back);
            EXPECT_EQ(c.Word, 33);
            // Breadth first: children 0-3 are level 1, 4-19 level 2 and 20-83 level 3.
            EXPECT_EQ(l, k < 4 ? 1 : k < 20 ? 2 : 3) << k;
            // Corner j of the child lies at its cell's corner j.
            const i16 cell = (i16)(side >> l);
            const i16 want[4][2] = {{(i16)(column * cell), (i16)(row * cell)},
                                    {(i16)((column + 1) * cell), (i16)(row * cell)},
                                    {(i16)((column + 1) * cell), (i16)((row + 1) * cell)},
                                    {(i16)(column * cell), (i16)((row + 1) * cell)}};
            for (u16 j = 0; j < 4; ++j) {
                // Child indices count from the shape's own Coords although the new points were
                // written at RomCoordNext, so the grid has to be reachable from that base.
                const RomCoord &p = s->Coords[c.Points[j]];
                EXPECT_EQ(p.X, want[j][0]) << "child " << k << " corner " << j;
                EXPECT_EQ(p.Z, want[j][1]) << "child " << k << " corner " << j;
            }
            // Its quarters follow at 4k + 4, quarter j holding its corner j.
            if (l < level) {
                for (u16 j = 0; j < 4; ++j) {
                    // Child 0 has its quarters at 4-7, child 3 at 16-19 and child 4 at 20-23, so
                    // no links need storing. Going round the cell, quarters 1 and 2 take the
                    // right-hand column and quarters 2 and 3 the lower row.
                    const Facet &q = children[4 * k + 4 + j];
                    EXPECT_EQ(q.Tag & 3, l + 1);
                    EXPECT_EQ(q.Points[j], c.Points[j]) << k << "/" << j;
                    EXPECT_EQ(q.Tag >> 5, 2 * column + (j == 1 || j == 2));
                    EXPECT_EQ((q.Tag >> 2) & 7, 2 * row + (j >= 2));
                }
            }
        }
        // The renderer's cell byte: the point-0 child is the top-left cell, the
        // point-2 child the one diagonally across.
        EXPECT_EQ(children[0].Tag, 0x01);
        // 0x25 is level 1, row 1, column 1.
        EXPECT_EQ(children[2].Tag, 0x25);
        // The grid was read from RomCoordNext after the call, so the cursor must still stand at
        // its start there; only now is it moved past the points, before the next shape is built.
        RomCoordNext += SubdivisionPoints(level);
    }
}

TEST_F(ShapePrepTest, OnlyAQuadIsSubdivided) {
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(8, 0, 0), RomPoint(8, 0, 8),
                               RomPoint(0, 0, 8), RomPoint(0, 8, 0)},
                              {{0, 1, 2}, {0, 1, 2, 3, 4}, {0, 1, 2, 3}}, front);
    // Facet 1 occupies the slot where the first child of facet 0 would go, so a refused call that
    // had already written something would change it.
    Facet after = s->Facets[1];
    EXPECT_EQ(SubdivideFacet(&s->Facets[0], s->Coords, RomCoordNext, 1, front, front), 0);
    // Levels 0 and 4 lie just outside the accepted range of 1 to 3.
    EXPECT_EQ(SubdivideFacet(&s->Facets[2], s->Coords, RomCoordNext, 0, front, front), 0);
    EXPECT_EQ(SubdivideFacet(&s->Facets[2], s->Coords, RomCoordNext, 4, front, front), 0);
    EXPECT_EQ(memcmp(&s->Facets[1], &after, sizeof after), 0);
}

TEST_F(ShapePrepTest, LitCubeCornersShareTheirThreeFacesEqually) {
    RomObject *s = Cube(100);
    RomCoord *next = RomCoordNext;
    ASSERT_EQ(CalcNormals(s), 0);
    EXPECT_EQ(s->Normals, next);
    // Normals come out of the same table as the points, one for each point of the shape.
    EXPECT_EQ(RomCoordNext, next + 8);
    for (u16 i = 0; i < 8; ++i) {
        const RomCoord &n = s->Normals[i];
        // Each corner touches one face per axis, so its three components have equal size and the
        // signs of its position. The result is not of unit length: it is longer than the 4096
        // expected where the sharing facets agree.
        EXPECT_EQ(n.X, s->Coords[i].X > 0 ? 5461 : -5461) << i;
        EXPECT_EQ(n.Y, s->Coords[i].Y > 0 ? 5461 : -5461) << i;
        EXPECT_EQ(n.Z, s->Coords[i].Z > 0 ? 5461 : -5461) << i;
    }
}

// Facet lighting takes its normal from the last of the first three points back
// (the side the renderer draws faces along it); point lighting must agree, or
// a lit shape would be lit from inside.
TEST_F(ShapePrepTest, PointNormalsFaceTheSideFacetLightingFaces) {
    RomObject *s = Cube(100);
    ASSERT_EQ(CalcNormals(s), 0);
    for (u16 f = 0; f < s->FacetCount; ++f) {
        const Facet &facet = s->Facets[f];
        FloatVector p[3], n;
        for (u16 k = 0; k < 3; ++k) {
            const RomCoord &c = s->Coords[facet.Points[k]];
            p[k] = FloatVector{(float)c.X, (float)c.Y, (float)c.Z};
        }
        // Only the sign of the dot product is tested, so the differing lengths of the two normals
        // do not matter. The reversed point order is what sets the side.
        CalcFloatNormal(&p[2], &p[1], &p[0], &n);
        for (u16 k = 0; k < facet.PointCount; ++k) {
            const RomCoord &m = s->Normals[facet.Points[k]];
            EXPECT_GT(n.X * m.X + n.Y * m.Y + n.Z * m.Z, 0.0f) << "face " << f << " corner " << k;
        }
    }
}

TEST_F(ShapePrepTest, PointsOfOneFacetOrNoneLookUp) {
    // A square in two triangles facing up, sharing the diagonal 1-3; points 0
    // and 2 belong to one each, point 4 to none.
    RomObject *s = BuildShape({RomPoint(0, 0, 0), RomPoint(100, 0, 0), RomPoint(100, 0, 100),
                               RomPoint(0, 0, 100), RomPoint(5, 5, 5)},
                              {{1, 0, 3}, {3, 2, 1}}, front);
    ASSERT_EQ(CalcNormals(s), 0);
    // Points 1 and 3 are shared and get the facets' common direction at 4096. The others get a
    // fixed upward 5000, and as the facets face up too, only the length tells the two apart.
    const i16 want[5] = {5000, 4096, 5000, 4096, 5000};
    for (u16 i = 0; i < 5; ++i) {
        EXPECT_EQ(s->Normals[i].X, 0) << i;
        EXPECT_EQ(s->Normals[i].Y, want[i]) << i;
        EXPECT_EQ(s->Normals[i].Z, 0) << i;
    }
}

TEST_F(ShapePrepTest, AFacetSeenOnlyFromBehindFacesTheOtherWay) {
    // The same square twice, wound both ways: the reversed one carries only a
    // back texture, so both agree on the side the square is seen from (+x).
    RomObject *s = BuildShape(
        {RomPoint(0, 0, 0), RomPoint(0, 100, 0), RomPoint(0, 100, 100), RomPoint(0, 0, 100)},
        {{1, 2, 3, 0}}, front);
    // Value-initialised, so Front stays null and the facet counts as visible from its back only.
    // Were its normal not turned, it would cancel the first facet's at each point.
    Facet reversed{};
    const u16 order[4] = {0, 3, 2, 1};
    for (u16 k = 0; k < 4; ++k) reversed.Points[k] = order[k];
    reversed.PointCount = 4;
    reversed.Back = front;
    *FacetNext++ = reversed;
    // The facet was appended directly behind the shape's single one, so raising the count is
    // enough to make it part of the shape.
    s->FacetCount = 2;
    ASSERT_EQ(CalcNormals(s), 0);
    for (u16 i = 0; i < 4; ++i) {
        EXPECT_EQ(s->Normals[i].X, 4096) << i;
        EXPECT_EQ(s->Normals[i].Y, 0) << i;
        EXPECT_EQ(s->Normals[i].Z, 0) << i;
    }
}

TEST_F(ShapePrepTest, FortySevenSharingFacetsAreAllowed) {
    std::vector<RomCoord> p = {RomPoint(0, 0, 0)};
    std::vector<std::vector<u16>> faces;
    for (u16 i = 0; i < 47; ++i) {
        p.push_back(RomPoint((i16)(10 + i), 0, 0));
        p.push_back(RomPoint((i16)(10 + i), 0, 10));
        // Point 0 is in each of the 47 facets, while facet i has points 2i + 1 and 2i + 2 to
        // itself. The whole fan lies in the plane y = 0, so the shared normal comes out as a plain
        // 4096 upwards.
        faces.push_back({(u16)(2 * i + 2), (u16)(2 * i + 1), 0});
    }
    RomObject *s = BuildShape(p, faces, front);
    EXPECT_EQ(CalcNormals(s), 0);
    EXPECT_EQ(s->Normals[0].Y, 4096);
}

TEST_F(ShapePrepDeathTest, TheFortyEighthSharingFacetIsFatal) {
    std::vector<RomCoord> p = {RomPoint(0, 0, 0), RomPoint(10, 0, 0), RomPoint(10, 0, 10)};
    std::vector<std::vector<u16>> faces(48, std::vector<u16>{0, 1, 2});
    // Another named shape is allocated first, so the message is right only if it names the shape
    // that was passed in.
    strcpy(AllocRomObject()->Name, "other");
    RomObject *s = BuildShape(p, faces, front);
    strcpy(s->Name, "fan");
    ::Console = 0;
    // The exit happens in a child process, so the shape and cursors here stay as built. Death
    // tests match against stderr, hence the dup2 that sends the echoed console there.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            CalcNormals(s);
        },
        ::testing::ExitedWithCode(4), "Error : Increase MAXSHARED for  fan\n");
    Warnings = -1;
    RomCoord *next = RomCoordNext;
    EXPECT_EQ(CalcNormals(s), -1);
    EXPECT_EQ(RomCoordNext, next);
    EXPECT_EQ(s->Normals, nullptr);
}

TEST_F(ShapePrepDeathTest, NormalsThatDoNotFitAreFatal) {
    RomObject *s = Cube(50);
    strcpy(s->Name, "box");
    // Leaves seven entries for a shape that needs eight normals.
    RomCoordNext = RomCoords + MaxRomCoords - 7;
    ::Console = 0;
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            CalcNormals(s);
        },
        ::testing::ExitedWithCode(4), "Error : No room for normals. Increase MaxRomCoords.  box\n");
    Warnings = -1;
    EXPECT_EQ(CalcNormals(s), -1);
    EXPECT_EQ(RomCoordNext, RomCoords + MaxRomCoords - 7);
    // Exactly eight entries left is enough: the cursor may end level with the end of the table.
    RomCoordNext = RomCoords + MaxRomCoords - 8;
    EXPECT_EQ(CalcNormals(s), 0);
    EXPECT_EQ(RomCoordNext, RomCoords + MaxRomCoords);
}

TEST_F(ShapePrepTest, OnlyLargePolygonShapesGetAPointBox) {
    // Twelve points and eight facets are small: the box is left as it was.
    std::vector<RomCoord> p;
    // x runs from -50 to 60, y from -11 to 0 and z from 0 to 121, which gives the limits expected
    // below.
    for (i16 i = 0; i < 12; ++i) p.push_back(RomPoint((i16)(i * 10 - 50), (i16)(-i), (i16)(i * i)));
    std::vector<std::vector<u16>> faces(8, std::vector<u16>{0, 1, 2});
    RomObject *small = BuildShape(p, faces, front);
    small->BoundsMin = FloatVector{1, 2, 3};
    // Made-up values that would be overwritten if a box were stored.
    small->BoundsType = 7;
    EXPECT_EQ(CalcRomObjectBounds(small), 0);
    EXPECT_EQ(small->BoundsMin.X, 1);
    EXPECT_EQ(small->BoundsType, 7);
    struct Case {
        u16 points, facets;
    };
    // Each case passes one limit by one while the other stays at its bound, so either alone must
    // be enough. The facets use only points 0 to 2, whose x ends at -30; a maximum of 60 shows
    // that the box is taken over the points, used or not.
    for (Case c : {Case{13, 8}, Case{12, 9}}) {
        std::vector<RomCoord> q = p;
        if (c.points == 13) q.push_back(RomPoint(-300, 40, 7));
        RomObject *s = BuildShape(q, std::vector<std::vector<u16>>(c.facets, {0, 1, 2}), front);
        EXPECT_EQ(CalcRomObjectBounds(s), 1);
        EXPECT_EQ(s->BoundsType, BOUNDS_POINTS);
        EXPECT_EQ(s->BoundsMin.X, c.points == 13 ? -300 : -50);
        EXPECT_EQ(s->BoundsMax.X, 60);
        EXPECT_EQ(s->BoundsMin.Y, -11);
        EXPECT_EQ(s->BoundsMax.Y, c.points == 13 ? 40 : 0);
        EXPECT_EQ(s->BoundsMin.Z, 0);
        EXPECT_EQ(s->BoundsMax.Z, 121);
    }
}

TEST_F(ShapePrepTest, AMeshKeepsItsShiftedHeightRange) {
    // A 3 x 2 window of a wider grid: the values outside it do not count.
    u16 heights[2][5] = {{7, 300, 12, 9999, 0}, {40, 5, 65535 / 4, 0, 9999}};
    RomObject *s = AllocRomObject();
    s->Kind = SHAPE_MESH;
    s->Heights = &heights[0][0];
    s->MeshAcross = 3;
    s->MeshDown = 2;
    s->RowStride = 5;
    EXPECT_EQ(CalcRomObjectBounds(s), 1);
    EXPECT_EQ(s->BoundsType, BOUNDS_MESH);
    // The default shift is 2, so the range is 20 to 65532, the latter still within 16 bits.
    EXPECT_EQ(s->BoundsMin.Y, 5 << 2);
    EXPECT_EQ(s->BoundsMax.Y, (65535 / 4) << 2);
    // The shift is global and enters the box when it is calculated, so the bounds have to be
    // calculated again after a change. It is put back to 2 below.
    ASSERT_EQ(SetMeshHeightShift(0), 0);
    EXPECT_EQ(CalcRomObjectBounds(s), 1);
    EXPECT_EQ(s->BoundsMax.Y, 65535 / 4);
    // A refused shift leaves the one in force as it was.
    EXPECT_EQ(SetMeshHeightShift(16), -1);
    EXPECT_EQ(MeshHeightShift, 0);
    ASSERT_EQ(SetMeshHeightShift(2), 0);
    // No grid at all: the empty range.
    s->MeshAcross = s->MeshDown = 0;
    s->Heights = nullptr;
    // With no cells the null grid must not be read. The call still returns 1, unlike for a small
    // polygon shape, and a minimum above the maximum marks the range as empty.
    EXPECT_EQ(CalcRomObjectBounds(s), 1);
    EXPECT_EQ(s->BoundsMin.Y, 1e20f);
    EXPECT_EQ(s->BoundsMax.Y, -1e20f);
}

} // namespace
