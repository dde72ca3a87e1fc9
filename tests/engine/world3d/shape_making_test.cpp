// Shapes made in code over the generated shapes: points and facets moved to
// the top of their tables with room after them, copies into new storage with
// room to spare, copies into a named shape that must have room for them.
#include <cstring>
#include <string>
#include <vector>
#include "engine/world3d/shape.h"
#include "engine/world3d/shape_making.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

class ShapeMakingTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
        ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
        HeadlessClearConsole();
    }

    static std::vector<RomCoord> Points(const RomCoord *p, u16 n) {
        return std::vector<RomCoord>(p, p + n);
    }
    static bool Same(const std::vector<RomCoord> &a, const std::vector<RomCoord> &b) {
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(RomCoord)) == 0;
    }
    // Everything of a facet but where its pairs and coordinates are kept.
    static std::string FacetText(const Facet &f) {
        std::string s = std::to_string(f.PointCount) + " " + std::to_string(f.Word) + " " +
                        std::to_string(f.Flags) + " " + std::to_string(f.PairCount) + " :";
        for (u16 k = 0; k < MAXFACETPOINTS; ++k) s += " " + std::to_string(f.Points[k]);
        auto name = [](const Texture *t) { return std::string(t ? t->Name : "-"); };
        if (f.Flags & FF_PAIRS)
            for (u16 k = 0; k < 2 * f.PairCount; ++k) s += " " + name(f.FrontPairs[k]);
        else
            s += " " + name(f.Front) + " " + name(f.Back);
        for (u16 k = 0; f.TCoords && k <= f.PointCount; ++k)
            s += " " + std::to_string(f.TCoords[k].U) + "," + std::to_string(f.TCoords[k].V);
        return s;
    }
    static std::vector<std::string> FacetTexts(const RomObject *s) {
        std::vector<std::string> out;
        for (u16 i = 0; i < s->FacetCount; ++i) out.push_back(FacetText(s->Facets[i]));
        return out;
    }

    // A square whose four points carry coordinates (i, 10 i) of their own.
    RomObject *PointMapped(const char *name) {
        WriteFile("mapped.obs", std::string(name) +
                                    "\n4,0,32768\n0,0,0\n64,0,0\n64,0,64\n0,0,64\n"
                                    "0,0\n1,10\n2,20\n3,30\n1\n4\nRed\nNULL\n0,1,2,3\n");
        if (ReadRom("mapped.obs") != 0) return nullptr;
        return FindRomObject(name);
    }
    // The point coordinates of the shape's points as "u,v" texts.
    static std::vector<std::string> PointTCoordTexts(const RomObject *s, u16 count) {
        std::vector<std::string> out;
        for (u16 i = 0; i < count; ++i)
            out.push_back(std::to_string((int)s->PointTCoords[i].U) + "," +
                          std::to_string((int)s->PointTCoords[i].V));
        return out;
    }
    static bool InPool(const TCoord *block, u32 count) {
        return block >= TCoordPool && block + count <= TCoordNext;
    }
};

// Points moved up keep their values and the shape follows them; the room
// after them is zero; a table too full is a minor report and nothing moves.
TEST_F(ShapeMakingTest, PointsAndFacetsMoveToTheTopWithRoomAfterThem) {
    RomObject *pyramid = FindRomObject("pyramid");
    const std::vector<RomCoord> points = Points(pyramid->Coords, pyramid->PointCount);
    const std::vector<std::string> facets = FacetTexts(pyramid);
    RomCoord *top = RomCoordNext;
    EXPECT_EQ(AddRomCoords(pyramid, 0), 5);
    EXPECT_EQ(pyramid->Coords, top);
    EXPECT_EQ(RomCoordNext, top + 5);
    EXPECT_TRUE(Same(Points(pyramid->Coords, 5), points));
    EXPECT_EQ(AddRomCoords(pyramid, 3), 8);
    EXPECT_EQ(pyramid->Coords, top + 5);
    EXPECT_EQ(RomCoordNext, top + 13);
    EXPECT_TRUE(Same(Points(pyramid->Coords, 5), points));
    EXPECT_TRUE(Same(Points(pyramid->Coords + 5, 3), std::vector<RomCoord>(3, RomCoord{})));
    EXPECT_EQ(pyramid->PointCount, 5);

    Facet *facetTop = FacetNext;
    EXPECT_EQ(AddRomFacets(pyramid, 2), 7);
    EXPECT_EQ(pyramid->Facets, facetTop);
    EXPECT_EQ(FacetNext, facetTop + 7);
    EXPECT_EQ(FacetTexts(pyramid), facets);
    EXPECT_EQ(FacetText(pyramid->Facets[6]), FacetText(Facet{}));
    EXPECT_EQ(Console(), "");

    const i64 coordsLeft = MaxRomCoords - (RomCoordNext - RomCoords);
    RomCoord *before = pyramid->Coords;
    EXPECT_EQ(AddRomCoords(pyramid, (u16)(coordsLeft - 4)), 0xFFFF);
    EXPECT_EQ(Console(), "Error : ROM Coords overflow. Increase MaxRomCoords. \n");
    EXPECT_EQ(pyramid->Coords, before);
    EXPECT_EQ(AddRomCoords(pyramid, (u16)(coordsLeft - 5)), coordsLeft);
    HeadlessClearConsole();
    const i64 facetsLeft = MaxFacets - (FacetNext - Facets);
    EXPECT_EQ(AddRomFacets(pyramid, (u16)(facetsLeft - 4)), -1);
    EXPECT_EQ(Console(), "Error : ROM Facets overflow. Increase MaxFacets. \n");
    EXPECT_EQ(pyramid->Facets, facetTop);
}

// A copy with more room than the source: the source's counts, points, facets,
// pairs in entries of its own and coordinates of its own, zeroed room after
// its points and facets, normals of its own after the point room.
TEST_F(ShapeMakingTest, ACopyWithRoomToSpareHasTheSourcesShapeAndFreeRoomAfterIt) {
    struct Case {
        const char *source;
        const char *name;
        const char *copyName;
    };
    const Case cases[] = {
        {"sign", "board", "board"}, {"tile", nullptr, "tile0"}, {"cube", "box", "box"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        RomObject *s = FindRomObject(c.source);
        RomCoord *coords = RomCoordNext;
        Facet *facets = FacetNext;
        Texture **pointers = TexturePointerNext;
        TCoord *tcoords = TCoordNext;
        RomObject *copy = CopyRomObject(c.name, s, s->PointCount + 6, s->FacetCount + 2, nullptr);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Console(), "");
        EXPECT_STREQ(copy->Name, c.copyName);
        EXPECT_EQ(copy->PointCount, s->PointCount);
        EXPECT_EQ(copy->FacetCount, s->FacetCount);
        EXPECT_EQ(copy->Flags, s->Flags);
        EXPECT_EQ(copy->Coords, coords);
        EXPECT_EQ(copy->Facets, facets);
        EXPECT_TRUE(Same(Points(copy->Coords, s->PointCount), Points(s->Coords, s->PointCount)));
        EXPECT_TRUE(Same(Points(copy->Coords + s->PointCount, 6), std::vector<RomCoord>(6)));
        EXPECT_EQ(FacetTexts(copy), FacetTexts(s));
        EXPECT_EQ(FacetText(copy->Facets[s->FacetCount + 1]), FacetText(Facet{}));
        if (s->Normals) {
            EXPECT_EQ(copy->Normals, coords + s->PointCount + 6);
            EXPECT_TRUE(
                Same(Points(copy->Normals, s->PointCount), Points(s->Normals, s->PointCount)));
            EXPECT_EQ(RomCoordNext, coords + 2 * (s->PointCount + 6));
        } else {
            EXPECT_EQ(copy->Normals, nullptr);
            EXPECT_EQ(RomCoordNext, coords + s->PointCount + 6);
        }
        EXPECT_EQ(FacetNext, facets + s->FacetCount + 2);
        const Facet &f = copy->Facets[0];
        if (f.Flags & FF_PAIRS) {
            EXPECT_EQ(f.FrontPairs, pointers);
            EXPECT_EQ(f.BackPairs, pointers + 1);
            EXPECT_EQ(TexturePointerNext, pointers + 2 * f.PairCount);
        }
        if (f.Flags & FF_TCOORDS) {
            EXPECT_EQ(f.TCoords, tcoords);
            EXPECT_EQ(TCoordNext, tcoords + f.PointCount + 1);
        }
        EXPECT_EQ(LastCopiedRomSource, s);
        EXPECT_EQ(LastCopiedRomObject, copy);
    }
}

// The name given names the source only when no shape is given; copies of one
// name are told apart by a number after at most 8 of its characters.
TEST_F(ShapeMakingTest, CopiesAreNamedUniquely) {
    RomObject *wire = FindRomObject("wire");
    EXPECT_STREQ(CopyRomObject("wire", nullptr, SOURCE_POINTS, SOURCE_FACETS, nullptr)->Name,
                 "wire0");
    EXPECT_STREQ(CopyRomObject(nullptr, wire, SOURCE_POINTS, SOURCE_FACETS, nullptr)->Name,
                 "wire1");
    // A name taken has the number appended, not counted on.
    EXPECT_STREQ(CopyRomObject("wire0", wire, SOURCE_POINTS, SOURCE_FACETS, nullptr)->Name,
                 "wire00");
    EXPECT_STREQ(CopyRomObject("longer_name", wire, -1, 0xFFFF, nullptr)->Name, "longer_name");
    EXPECT_STREQ(CopyRomObject("longer_name", wire, -1, 0xFFFF, nullptr)->Name, "longer_n0");
    EXPECT_STREQ(CopyRomObject("longer_name_still", wire, -1, 0xFFFF, nullptr)->Name, "longer_n1");
    // A room below the source's counts is the source's counts.
    RomCoord *coords = RomCoordNext;
    RomObject *tight = CopyRomObject("tight", wire, 1, 0, nullptr);
    ASSERT_NE(tight, nullptr);
    EXPECT_EQ(tight->PointCount, 2);
    EXPECT_EQ(RomCoordNext, coords + 2);
    EXPECT_EQ(Console(), "");
}

// A copy into a named shape keeps the target's name and storage and takes
// everything else of the source.
TEST_F(ShapeMakingTest, ACopyIntoAShapeWithRoomKeepsItsNameAndStorage) {
    RomObject *sign = FindRomObject("sign");
    RomObject *wire = FindRomObject("wire");
    RomObject *room = CopyRomObject("room", sign, 10, 3, nullptr);
    RomCoord *coords = room->Coords;
    Facet *facets = room->Facets;
    ASSERT_EQ(CopyRomObject(nullptr, wire, -1, 0xFFFF, "room"), room);
    EXPECT_STREQ(room->Name, "room");
    EXPECT_EQ(room->Coords, coords);
    EXPECT_EQ(room->Facets, facets);
    EXPECT_EQ(room->PointCount, 2);
    EXPECT_TRUE(Same(Points(room->Coords, 2), Points(wire->Coords, 2)));
    EXPECT_EQ(FacetTexts(room), FacetTexts(wire));
    EXPECT_EQ(room->Facets[0].LineWidths[1], 7);
    EXPECT_EQ(room->Flags, wire->Flags);
    EXPECT_EQ(LastCopiedRomObject, room);
    // Into itself: nothing changes.
    const std::vector<std::string> own = FacetTexts(sign);
    ASSERT_EQ(CopyRomObject(nullptr, sign, -1, 0xFFFF, "sign"), sign);
    EXPECT_EQ(FacetTexts(sign), own);
    EXPECT_EQ(Console(), "");
}

// A target short of any kind of room the source needs is refused and left
// as it was.
TEST_F(ShapeMakingTest, ATargetTooSmallIsRefusedAndLeftAlone) {
    struct Case {
        const char *source;
        const char *target;
    };
    // wire: 2 points, 1 facet; tile: 4 points, 1 facet with coordinates;
    // sign: 4 points, 1 facet of 3 pairs; decal: 4 points, 1 facet of 1 pair;
    // pyramid: 5 points, 5 facets, normals; cube: 8 points, 6 facets, normals.
    const Case cases[] = {
        {"tile", "wire"},    // points
        {"pyramid", "tile"}, // facets, normals
        {"sign", "decal"},   // pairs
        {"tile", "decal"},   // facet coordinates
        {"cube", "wheel"},   // normals
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " into " + c.target);
        RomObject *target = FindRomObject(c.target);
        const RomObject before = *target;
        const std::vector<std::string> facets = FacetTexts(target);
        HeadlessClearConsole();
        EXPECT_EQ(CopyRomObject(c.source, nullptr, -1, 0xFFFF, c.target), nullptr);
        EXPECT_EQ(Console(),
                  std::string("Error : Target ROM object too small :  ") + c.target + "\n");
        EXPECT_EQ(memcmp(&before, target, sizeof before), 0);
        EXPECT_EQ(FacetTexts(target), facets);
    }
    HeadlessClearConsole();
    EXPECT_EQ(CopyRomObject("wire", nullptr, -1, 0xFFFF, "nosuch"), nullptr);
    EXPECT_EQ(Console(), "Error : Cannot find ROM object. \n");
}

// No source, or a mesh, gives no copy.
TEST_F(ShapeMakingTest, OnlyPolygonShapesThatExistAreCopied) {
    EXPECT_EQ(CopyRomObject("nosuch", nullptr, -1, 0xFFFF, nullptr), nullptr);
    EXPECT_EQ(Console(), "Error : Cannot find ROM object. \n");
    HeadlessClearConsole();
    const i32 free = CountFreeRomObjects();
    EXPECT_EQ(CopyRomObject("ground", nullptr, -1, 0xFFFF, nullptr), nullptr);
    EXPECT_EQ(CountFreeRomObjects(), free);
    EXPECT_EQ(Console(), "");
}

// Running out of shapes or of any table's room ends the program; with the
// report let through nothing is kept.
TEST_F(ShapeMakingTest, RunningOutOfRoomIsFatalAndKeepsNothing) {
    RomObject *tile = FindRomObject("tile");
    struct Case {
        const char *what;
        i32 points;
        u16 facets;
        const char *report;
    };
    const i64 coordsLeft = MaxRomCoords - (RomCoordNext - RomCoords);
    const i64 facetsLeft = MaxFacets - (FacetNext - Facets);
    const Case cases[] = {
        {"points", (i32)coordsLeft + 1, 0xFFFF, "ROM Coords overflow. Increase MaxRomCoords."},
        {"facets", -1, (u16)(facetsLeft + 1), "ROM Facet overflow. Increase MaxFacets."},
    };
    for (const Case &c : cases) {
        EXPECT_EXIT(CopyRomObject(nullptr, tile, c.points, c.facets, nullptr),
                    ::testing::ExitedWithCode(4), "")
            << c.what;
        const i32 warnings = Warnings;
        Warnings = -1;
        const i32 free = CountFreeRomObjects();
        RomCoord *coords = RomCoordNext;
        Facet *facets = FacetNext;
        TCoord *tcoords = TCoordNext;
        EXPECT_EQ(CopyRomObject(nullptr, tile, c.points, c.facets, nullptr), nullptr) << c.what;
        EXPECT_EQ(CountFreeRomObjects(), free);
        EXPECT_EQ(RomCoordNext, coords);
        EXPECT_EQ(FacetNext, facets);
        EXPECT_EQ(TCoordNext, tcoords);
        Warnings = warnings;
    }
    // Normals need a second room of points.
    RomObject *cube = FindRomObject("cube");
    Warnings = -1;
    const i32 free = CountFreeRomObjects();
    EXPECT_EQ(CopyRomObject(nullptr, cube, (i32)(coordsLeft / 2 + 1), 0xFFFF, nullptr), nullptr);
    EXPECT_EQ(CountFreeRomObjects(), free);
    ASSERT_NE(CopyRomObject(nullptr, cube, (i32)(coordsLeft / 2), 0xFFFF, nullptr), nullptr);
}

} // namespace

// Point coordinates follow the points: room added to a shape and a copy's
// room each get an entry of their own (0, 0), a copy never shares the
// source's block, and a target without a block of its own is too small.
TEST_F(ShapeMakingTest, PointCoordinatesHaveAnEntryForEveryPointOfTheRoom) {
    const std::vector<std::string> read = {"0,0", "1,10", "2,20", "3,30"};
    RomObject *source = PointMapped("mapped");
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Flags & SHF_POINT_TCOORDS);
    ASSERT_EQ(PointTCoordTexts(source, 4), read);

    RomObject *copy = CopyRomObject("wide", source, 10, SOURCE_FACETS, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->PointTCoords, source->PointTCoords);
    EXPECT_TRUE(InPool(copy->PointTCoords, 10));
    std::vector<std::string> room = read;
    room.resize(10, "0,0");
    EXPECT_EQ(PointTCoordTexts(copy, 10), room);
    copy->PointTCoords[0] = TCoord{9, 90};
    EXPECT_EQ(PointTCoordTexts(source, 4), read);

    RomObject *grown = PointMapped("grown");
    ASSERT_EQ(AddRomCoords(grown, 3), 7);
    EXPECT_TRUE(InPool(grown->PointTCoords, 7));
    room.resize(7);
    EXPECT_EQ(PointTCoordTexts(grown, 7), room);

    // Into a shape with a block of its own: the entries are copied into it.
    TCoord *own = grown->PointTCoords;
    ASSERT_EQ(CopyRomObject(nullptr, source, SOURCE_POINTS, SOURCE_FACETS, "grown"), grown);
    EXPECT_EQ(grown->PointTCoords, own);
    EXPECT_EQ(PointTCoordTexts(grown, 4), read);
    // Into one without: refused, as for any room the source needs.
    RomObject *pyramid = FindRomObject("pyramid");
    const u16 flags = pyramid->Flags;
    EXPECT_EQ(CopyRomObject(nullptr, source, SOURCE_POINTS, SOURCE_FACETS, "pyramid"), nullptr);
    EXPECT_EQ(Console(), "Error : Target ROM object too small :  pyramid\n");
    EXPECT_EQ(pyramid->Flags, flags);
}
