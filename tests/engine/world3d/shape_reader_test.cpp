// The shape file reader: the line forms of polygon shapes and meshes, texture
// pairs and coordinates, subdivision, the mended faults of damaged files,
// includes and ROM file ids, and every fatal report.
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/core/config.h"
#include "engine/core/qmalloc.h"
#include "engine/core/system.h"
#include "engine/render3d/object_draw.h"
#include "engine/render3d/shape_prep.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/landscape.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/rom_file_ids.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/tcoord_pool.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/shape_dump.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/tagged_writer.h"

namespace {

// Corner i takes its signs from its bits: bit 0 picks X, bit 1 Y, bit 2 Z, so corner 5 with h 100
// is 100,-100,100. All six faces carry the same front texture and no back texture.
std::string Cube(const char *name, const char *texture, int h = 100) {
    std::string s = std::string(name) + "\n8\n";
    for (int i = 0; i < 8; ++i)
        s += std::to_string(i & 1 ? h : -h) + "," + std::to_string(i & 2 ? h : -h) + "," +
             std::to_string(i & 4 ? h : -h) + "\n";
    s += "6\n";
    // Each face clockwise as seen from outside, the side the renderer draws.
    for (const char *face : {"0,2,3,1", "4,5,7,6", "0,1,5,4", "2,6,7,3", "0,4,6,2", "1,3,7,5"})
        s += std::string("4\n") + texture + "\nNULL\n" + face + "\n";
    return s;
}

// A triangle shape with one facet given by its facet line and what follows it.
std::string Triangle(const char *name, const std::string &facet) {
    // The facet count is fixed at 1, so the text passed in must hold exactly one facet: its count
    // line, the optional lines its flags call for, the textures and the index row. Whatever
    // follows that is read as the next shape or directive.
    return std::string(name) + "\n3\n0,0,0\n100,0,0\n0,0,100\n1\n" + facet;
}

class ShapeReaderTest : public World3dTest {
  protected:
    // The layer has to be open before textures are allocated from it. A failed assertion here also
    // keeps the test body from running on unset texture pointers.
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        SetUpTextures();
    }

    // One texture of each type the reader tells apart. Tests that close and reopen the layer must
    // make their textures again, since the pointers held here belong to the layer that was closed.
    void SetUpTextures() {
        flat = Tex("flat", TEX_FLAT);
        gouraud = Tex("gouraud", TEX_GOURAUD);
        flatl = Tex("flatl", TEX_FLATL);
        shiny = Tex("shiny", TEX_SHINY);
        map = Tex("map", TEX_MAP1);
    }

    // The reader looks textures up by name, so a record with its name and type set is all a shape
    // file needs; no texture data is involved.
    static Texture *Tex(const char *name, u16 type) {
        Texture *t = AllocTexture();
        strcpy(t->Name, name);
        t->Type = type;
        t->Flags = 0;
        return t;
    }

    // The default name matters to some expected reports, which quote the file as t.obs.
    i16 Read(const std::string &text, const char *name = "t.obs") {
        WriteFile(name, text);
        return ReadRom(name);
    }

    // Every shape in use lies inside the tables the cursors have handed out,
    // and every facet names only points of its shape.
    static void ExpectConsistent() {
        // The assertions leave only this helper when they fail, not the calling test, so a caller
        // runs on after a fault found here.
        for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) {
            // A mesh keeps its heights and info in grids and has no points or facets to check.
            if (s->Kind != SHAPE_POLYGON) continue;
            // PointCount does not include normals, so the end of the points may lie below the
            // cursor when a lit shape stored its normals behind them.
            ASSERT_GE(s->Coords, RomCoords) << s->Name;
            ASSERT_LE(s->Coords + s->PointCount, RomCoordNext) << s->Name;
            ASSERT_GE(s->Facets, Facets) << s->Name;
            ASSERT_LE(s->Facets + s->FacetCount, FacetNext) << s->Name;
            for (u16 f = 0; f < s->FacetCount; ++f) {
                const Facet &facet = s->Facets[f];
                ASSERT_LE(facet.PointCount, MAXFACETPOINTS);
                // All the slots are checked, also those past the facet's PointCount. Index 0 is
                // let through even for a shape without points, because unused and rejected slots
                // are set to 0.
                for (u16 k = 0; k < MAXFACETPOINTS; ++k)
                    ASSERT_TRUE(facet.Points[k] < s->PointCount || facet.Points[k] == 0)
                        << s->Name << " facet " << f;
            }
        }
        // Each read has to leave the include stack empty, whether it succeeded or failed, or the
        // next read would find leftovers on it.
        EXPECT_EQ(IncludeStackEntries(), 0);
    }

    // These point into the open layer and stay valid until Close3d.
    Texture *flat, *gouraud, *flatl, *shiny, *map;
};

using ShapeReaderDeathTest = ShapeReaderTest;

// Every optional value is left off, so this pins the defaults: type polygon, depth offset, flags
// and scale 0, point brightness 255, facet word 0, one texture pair. The shape is unlit, so the
// cursors move by exactly 3 points and 1 facet with no room taken for normals.
TEST_F(ShapeReaderTest, AShapeOfTheShortestLines) {
    ASSERT_EQ(Read(Triangle("tri", "3\nflat\nNULL\n0,1,2\n")), 0);
    RomObject *s = FindRomObject("tri");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, SHAPE_POLYGON);
    EXPECT_EQ(s->Draw, &DrawPolygonObject);
    EXPECT_EQ(s->PointCount, 3);
    EXPECT_EQ(s->Coords, RomCoords);
    EXPECT_EQ(s->Coords[1].X, 100);
    EXPECT_EQ(s->Coords[1].Brightness, 255);
    EXPECT_EQ(s->DepthOffset, 0);
    EXPECT_EQ(s->Flags, 0);
    EXPECT_EQ(s->ScaleExponent, 0);
    EXPECT_EQ(s->Normals, nullptr);
    EXPECT_EQ(s->Landscape, NO_LANDSCAPE);
    ASSERT_EQ(s->FacetCount, 1);
    const Facet &f = s->Facets[0];
    EXPECT_EQ(f.PointCount, 3);
    EXPECT_EQ(f.Flags, FF_DRAWN);
    EXPECT_EQ(f.PairCount, 1);
    EXPECT_EQ(f.Word, 0);
    EXPECT_EQ(f.Front, flat);
    EXPECT_EQ(f.Back, nullptr);
    EXPECT_EQ(f.TCoords, nullptr);
    EXPECT_EQ(RomCoordNext, RomCoords + 3);
    EXPECT_EQ(FacetNext, Facets + 1);
    // "NULL" is no texture and no report.
    EXPECT_EQ(Console(), "");
}

// The count line holds point count, depth offset, flags and scale exponent in that order, and
// negative values are kept. The 0 after the name states the polygon type that is otherwise
// assumed. A point's fourth value is its brightness, and leaving it out on one line does not
// affect the others.
TEST_F(ShapeReaderTest, PointCountAndPointLineForms) {
    ASSERT_EQ(Read("a 0\n2,-7,16384,-3\n1,2,3,40\n-4,-5,-6\n1\n2\nflat\nflat\n0,1\n"), 0);
    RomObject *s = FindRomObject("a");
    EXPECT_EQ(s->DepthOffset, -7);
    EXPECT_EQ(s->Flags, 16384);
    EXPECT_EQ(s->ScaleExponent, -3);
    EXPECT_EQ(s->Coords[0].Brightness, 40);
    EXPECT_EQ(s->Coords[1].Z, -6);
    EXPECT_EQ(s->Coords[1].Brightness, 255);
    EXPECT_EQ(Console(), "");
}

// Flag 32768 makes the reader expect one coordinate line for each point, between the points and
// the facet count. Four points take four entries from the pool, with no repeated first entry as
// facet coordinates have.
TEST_F(ShapeReaderTest, PerPointTextureCoordinates) {
    const TCoord *next = TCoordNext;
    ASSERT_EQ(Read("q\n4,0,32768\n0,0,0\n1,0,0\n1,0,1\n0,0,1\n"
                   "0.5,0.25\n1,1\n0.125\n-2,3.5\n1\n4\nmap\nmap\n0,1,2,3\n"),
              0);
    RomObject *s = FindRomObject("q");
    EXPECT_EQ(s->Flags, SHF_POINT_TCOORDS);
    ASSERT_EQ(s->PointTCoords, next);
    EXPECT_EQ(TCoordNext, next + 4);
    // The third line gives only 0.125. A line without both values counts as 0,0 and does not keep
    // the half it has.
    const TCoord want[4] = {{0.5f, 0.25f}, {1, 1}, {0, 0}, {-2, 3.5f}};
    for (u16 i = 0; i < 4; ++i) {
        EXPECT_EQ(s->PointTCoords[i].U, want[i].U) << i;
        EXPECT_EQ(s->PointTCoords[i].V, want[i].V) << i;
    }
}

// The facet line is point count, word, flags and pair count. The word is cut to 16 bits, so 70000
// is stored as 4464, and a pair count of 0 reads as 1. FF_DRAWN is added whatever flags the file
// gives.
TEST_F(ShapeReaderTest, FacetLineForms) {
    struct Case {
        const char *line;
        u16 word, flags, pairs;
    };
    const Case cases[] = {
        {"3", 0, FF_DRAWN, 1},
        {"3,9", 9, FF_DRAWN, 1},
        {"3,9,16416", 9, 16416 | FF_DRAWN, 1},
        {"3,9,0,1", 9, FF_DRAWN, 1},
        {"3,70000,0,0", 70000 & 0xFFFF, FF_DRAWN, 1},
    };
    // All cases use the name f, so the shape is freed at the end of each turn; otherwise the
    // lookup could find the shape of an earlier case.
    for (const Case &c : cases) {
        ASSERT_EQ(Read(Triangle("f", std::string(c.line) + "\nflat\nmap\n2,0,1\n")), 0) << c.line;
        RomObject *s = FindRomObject("f");
        const Facet &f = s->Facets[0];
        EXPECT_EQ(f.Word, c.word) << c.line;
        EXPECT_EQ(f.Flags, c.flags) << c.line;
        EXPECT_EQ(f.PairCount, c.pairs) << c.line;
        EXPECT_EQ(f.Front, flat) << c.line;
        EXPECT_EQ(f.Back, map) << c.line;
        // The row 2,0,1 is stored in file order, which matters because the order of the points
        // decides which side of a facet is its front.
        EXPECT_EQ(f.Points[0], 2);
        EXPECT_EQ(f.Points[2], 1);
        FreeRomObject(s);
    }
    EXPECT_EQ(Console(), "");
}

// The shape's flags are gathered from the types of its textures, with front and back counting
// alike: flatl marks the shape even when it is only on the back. A shiny texture also makes the
// shape lit, and the flat and map types add nothing.
TEST_F(ShapeReaderTest, TextureTypesMarkTheShape) {
    struct Case {
        const char *front, *back;
        u16 flags;
    };
    const Case cases[] = {
        {"flat", "map", 0},
        {"gouraud", "NULL", SHF_LIT},
        {"NULL", "flatl", SHF_FACET_BRIGHTS},
        {"shiny", "flat", SHF_LIT | SHF_SHINY},
        {"flatl", "gouraud", SHF_FACET_BRIGHTS | SHF_LIT},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Read(Triangle("t", std::string("3\n") + c.front + "\n" + c.back + "\n0,1,2\n")),
                  0);
        RomObject *s = FindRomObject("t");
        EXPECT_EQ(s->Flags, c.flags) << c.front << " " << c.back;
        // A lit shape gets its normals.
        EXPECT_EQ(s->Normals != nullptr, (c.flags & SHF_LIT) != 0) << c.front;
        FreeRomObject(s);
    }
}

// An unknown name leaves that side without a texture and the read still succeeds. Only the NULL
// name is accepted silently.
TEST_F(ShapeReaderTest, AMissingTextureIsAMinorReport) {
    ASSERT_EQ(Read(Triangle("t", "3\nnosuch\nFLAT\n0,1,2\n")), 0);
    const Facet &f = FindRomObject("t")->Facets[0];
    EXPECT_EQ(f.Front, nullptr);
    // Texture names are found without regard to case.
    EXPECT_EQ(f.Back, flat);
    EXPECT_EQ(Console(), "Error : No such texture. nosuch\n");
}

// The width line after a two-point facet's count line is optional. The first facet has 3,7 there;
// the second goes straight on to its texture names, so it gets neither the flag nor any widths.
TEST_F(ShapeReaderTest, ALineFacetTakesItsTwoWidthBytes) {
    ASSERT_EQ(Read("l\n2\n0,0,0\n0,100,0\n2\n2\n3,7\nflat\nNULL\n0,1\n2\nmap\nmap\n1,0\n"), 0);
    RomObject *s = FindRomObject("l");
    const Facet &a = s->Facets[0], &b = s->Facets[1];
    EXPECT_EQ(a.Flags, FF_DRAWN | FF_LINE_BYTES);
    EXPECT_EQ(a.LineWidths[0], 3);
    EXPECT_EQ(a.LineWidths[1], 7);
    EXPECT_EQ(a.Front, flat);
    EXPECT_EQ(b.Flags, FF_DRAWN);
    EXPECT_EQ(b.Front, map);
    EXPECT_EQ(b.LineWidths[0], 0);
}

// Three pairs take six pointers, stored front, back, front, back. BackPairs starts one past
// FrontPairs, so both are walked in steps of two: the front of pair 1 is FrontPairs[2] and its
// back is BackPairs[2].
TEST_F(ShapeReaderTest, SeveralPairsGoToTheTexturePointerArray) {
    Texture **cursor = TexturePointerNext;
    ASSERT_EQ(Read(Triangle("p", "3,5,0,3\nflat\nmap\nNULL\ngouraud\nshiny\nflatl\n0,1,2\n")), 0);
    RomObject *s = FindRomObject("p");
    const Facet &f = s->Facets[0];
    EXPECT_EQ(f.Flags, FF_DRAWN | FF_PAIRS);
    EXPECT_EQ(f.PairCount, 3);
    EXPECT_EQ(f.FrontPairs, cursor);
    EXPECT_EQ(f.BackPairs, cursor + 1);
    EXPECT_EQ(TexturePointerNext, cursor + 6);
    Texture *want[6] = {flat, map, nullptr, gouraud, shiny, flatl};
    for (u16 k = 0; k < 6; ++k) EXPECT_EQ(cursor[k], want[k]) << k;
    // The textures of every pair count towards the shape's flags, not just the first pair: gouraud
    // and shiny make it lit, shiny adds its own flag, and flatl adds the facet brightnesses.
    EXPECT_EQ(s->Flags, SHF_LIT | SHF_SHINY | SHF_FACET_BRIGHTS);
}

// Facet flag 8192 announces one coordinate line per point after the index row. The reader stores
// one entry more than there are points, the first one again, so a walk round the edges can read
// entry k + 1 without wrapping.
TEST_F(ShapeReaderTest, FacetTextureCoordinatesRepeatTheFirst) {
    const TCoord *next = TCoordNext;
    ASSERT_EQ(Read("c\n4\n0,0,0\n1,0,0\n1,0,1\n0,0,1\n2\n"
                   "4,0,8192\nNULL\nmap\n0,1,2,3\n0.25,0.5\n1,0\n0.75\n0,1\n"
                   "3,0,8192\nNULL\nNULL\n0,1,2\n0.5,0.5\n0.5,0.5\n0.5,0.5\n"),
              0);
    RomObject *s = FindRomObject("c");
    const Facet &f = s->Facets[0];
    EXPECT_EQ(f.Flags, FF_DRAWN | FF_TCOORDS);
    ASSERT_EQ(f.TCoords, next);
    const TCoord want[5] = {{0.25f, 0.5f}, {1, 0}, {0, 0}, {0, 1}, {0.25f, 0.5f}};
    for (u16 i = 0; i < 5; ++i) {
        EXPECT_EQ(f.TCoords[i].U, want[i].U) << i;
        EXPECT_EQ(f.TCoords[i].V, want[i].V) << i;
    }
    // Without a texture the lines are read but nothing is kept.
    const Facet &g = s->Facets[1];
    ASSERT_EQ(g.TCoords, next + 5);
    for (u16 i = 0; i < 4; ++i) EXPECT_EQ(g.TCoords[i].U, 0) << i;
    // The quad takes 4 + 1 entries and the triangle 3 + 1, so the untextured triangle still uses
    // up its share of the pool.
    EXPECT_EQ(TCoordNext, next + 9);
    EXPECT_EQ(Console(), "");
}

// The read returns -1, but shapes completed before the cut stay usable. The record of the
// unfinished shape must go back to the free list.
TEST_F(ShapeReaderTest, AFileEndingInsideAShapeFailsAndKeepsOnlyWholeShapes) {
    const std::string whole = Triangle("whole", "3\nflat\nflat\n0,1,2\n");
    // The cuts fall, in order, before the second of two facets, among the points, among a facet's
    // coordinate lines, among the rows of a mesh, and right after the name.
    const std::string cut[] = {
        "cut\n4\n0,0,0\n1,0,0\n1,0,1\n0,0,1\n2\n4\nflat\nflat\n0,1,2,3\n",
        "cut\n4\n0,0,0\n",
        "cut\n4\n0,0,0\n1,0,0\n1,0,1\n0,0,1\n1\n4,0,8192\nflat\nflat\n0,1,2,3\n0,0\n",
        "cut 1\n10,10\n2,2\n1,2,3\n",
        "cut\n",
    };
    for (const std::string &tail : cut) {
        // Each turn starts with no shapes and an empty console, so the exact report and the count
        // of free records belong to this tail alone.
        ASSERT_EQ(FreeAllRomObjects(), 0);
        HeadlessClearConsole();
        EXPECT_EQ(Read(whole + tail), -1) << tail;
        EXPECT_EQ(Console(), "Error : Incomplete structure in ROM objects file. \n");
        EXPECT_NE(FindRomObject("whole"), nullptr);
        EXPECT_EQ(FindRomObject("cut"), nullptr) << tail;
        // One record is in use, that of the whole shape. A smaller count would mean the cut shape
        // had kept its record.
        EXPECT_EQ(CountFreeRomObjects(), MaxObjects - 1);
        ExpectConsistent();
    }
}

// Damaged files: each fault on its smallest file, read on as the reader can.
TEST_F(ShapeReaderTest, DamagedCountsAreReportedAndHeldToTheRecord) {
    // The file holds the damaged shape, to which the loop adds a sound one. The numbers are the
    // counts expected in the damaged shape's record, not those written in its file.
    struct Case {
        std::string file;
        std::string console;
        u16 points, facets, facetPoints;
    };
    // The report is made once for each index out of range and quotes the whole row, so a shape
    // without points gives it three times for 0,1,2.
    const std::string NO_POINT = "Error : No such point. 0,1,2\n";
    const Case cases[] = {
        // A facet of more than 14 points keeps 14.
        {"big\n3\n0,0,0\n1,0,0\n0,0,1\n1\n15\nflat\nflat\n0,1,2,0,1,2,0,1,2,0,1,2,0,1,2\n",
         "Error : Error scanning #points in a facet : 15\n", 3, 1, 14},
        {"neg\n3\n0,0,0\n1,0,0\n0,0,1\n1\n-2\nflat\nflat\n0\n",
         "Error : Error scanning #points in a facet : -2\n", 3, 1, 0},
        {"none\n3\n0,0,0\n1,0,0\n0,0,1\n1\nx\nflat\nflat\n0\n",
         "Error : Error scanning #points in a facet : x\n", 3, 1, 0},
        // Counts outside 16 bits are no count at all.
        {"p\n-1\n1\n3\nflat\nflat\n0,1,2\n",
         "Error : Error scanning #points : t.obs\nObject has no points : p\n" + NO_POINT +
             NO_POINT + NO_POINT,
         0, 1, 0},
        {"p\n65536\n1\n3\nflat\nflat\n0,1,2\n",
         "Error : Error scanning #points : t.obs\nObject has no points : p\n" + NO_POINT +
             NO_POINT + NO_POINT,
         0, 1, 0},
        {"f\n1\n0,0,0\n-1\n", "Error : Error scanning #facets : -1\nObject has no facets : f\n", 1,
         0, 0},
        {"f\n1\n0,0,0\n70000\n",
         "Error : Error scanning #facets : 70000\nObject has no facets : f\n", 1, 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FreeAllRomObjects(), 0);
        HeadlessClearConsole();
        // The sound shape behind the damaged one shows that the reader took the right number of
        // lines. If it misjudged the damaged facet's length, it would start the next shape on the
        // wrong line.
        ASSERT_EQ(Read(c.file + Triangle("after", "3\nflat\nflat\n0,1,2\n")), 0) << c.file;
        EXPECT_EQ(Console(), c.console) << c.file;
        // Shapes are walked in the order they were read, so the first is the damaged one.
        RomObject *s = NextRomObject(nullptr);
        EXPECT_EQ(s->PointCount, c.points) << c.file;
        ASSERT_EQ(s->FacetCount, c.facets) << c.file;
        // With a facet count of 0 the shape's facet pointer leads to no facet of its own, and the
        // next shape's facet may lie there.
        if (c.facets) {
            EXPECT_EQ(s->Facets[0].PointCount, c.facetPoints) << c.file;
        }
        // The next shape is read whole.
        RomObject *after = FindRomObject("after");
        ASSERT_NE(after, nullptr) << c.file;
        EXPECT_EQ(after->Facets[0].Points[1], 1);
        ExpectConsistent();
    }
}

// With three points the valid indices are 0 to 2, so the 3 in 2,3,1 is stored as 0. The facet
// keeps its count of 3 and the indices on either side stay in their places.
TEST_F(ShapeReaderTest, IndicesOutsideTheShapeAreNotKept) {
    ASSERT_EQ(Read(Triangle("t", "3\nflat\nflat\n2,3,1\n")), 0);
    const Facet &f = FindRomObject("t")->Facets[0];
    EXPECT_EQ(f.PointCount, 3);
    EXPECT_EQ(f.Points[0], 2);
    EXPECT_EQ(f.Points[1], 0);
    EXPECT_EQ(f.Points[2], 1);
    EXPECT_EQ(Console(), "Error : No such point. 2,3,1\n");

    // A shape without points leaves its facets nothing to draw.
    HeadlessClearConsole();
    // No index can be valid here, not even 0, so the facet's own point count drops to 0 as well.
    ASSERT_EQ(Read("e\n0\n1\n3\nflat\nflat\n0,1,2\n", "e.obs"), 0);
    RomObject *e = FindRomObject("e");
    EXPECT_EQ(e->Facets[0].PointCount, 0);
    for (u16 k = 0; k < MAXFACETPOINTS; ++k) EXPECT_EQ(e->Facets[0].Points[k], 0);
    ExpectConsistent();
}

// The record that will be handed out next is filled with leftovers by hand: 999 could not be an
// index of a three-point shape, and the tag is not zero.
TEST_F(ShapeReaderTest, AShortIndexLineLeavesNoStaleIndices) {
    // The facet record is reused from an earlier read: nothing of it survives.
    for (u16 k = 0; k < MAXFACETPOINTS; ++k) FacetNext->Points[k] = 999;
    FacetNext->Tag = 0x25;
    ASSERT_EQ(Read(Triangle("t", "3\nflat\nflat\n2,1\n")), 0);
    const Facet &f = FindRomObject("t")->Facets[0];
    EXPECT_EQ(f.Points[0], 2);
    EXPECT_EQ(f.Points[1], 1);
    // The row 2,1 fills two slots. The missing third index and all the unused slots behind it must
    // read 0.
    for (u16 k = 2; k < MAXFACETPOINTS; ++k) EXPECT_EQ(f.Points[k], 0) << k;
    EXPECT_EQ(f.Tag, 0);
    EXPECT_EQ(Console(), "Error : Not enough points. 2,1\n");
}

// These bits record what the reader itself has allocated or built. Taken from the file they would
// claim blocks or child facets that do not exist, and freeing the shape would act on them.
TEST_F(ShapeReaderTest, TheReadersOwnBitsAreNotTakenFromTheFile) {
    // Shape: free, owns heights, owns info; facet: several pairs, child,
    // subdivided parent. Other bits stay as read.
    ASSERT_EQ(Read("b\n3,0,17056\n0,0,0\n100,0,0\n0,0,100\n2\n"
                   "3,0,16664\nflat\nflat\n0,1,2\n"
                   "3,0,256,2\nflat\nflat\nmap\nmap\n0,1,2\n"),
              0);
    RomObject *s = FindRomObject("b");
    ASSERT_NE(s, nullptr);
    // 17056 is 16384 + 512 + 128 + 32. Three of these bits are the reader's own and are removed,
    // and 16384 passes through.
    EXPECT_EQ(s->Flags, 17056 & ~(SHF_FREE | SHF_OWNS_HEIGHTS | SHF_OWNS_INFO));
    EXPECT_EQ(s->Facets[0].Flags, (16664 & ~(FF_PAIRS | FF_CHILD | FF_SUBDIVIDED)) | FF_DRAWN);
    EXPECT_EQ(s->Facets[0].Front, flat);
    // The second facet really has two pairs, so the several-pairs flag is present here because of
    // the count on its line, whatever its flags value asked for.
    EXPECT_EQ(s->Facets[1].Flags, FF_PAIRS | FF_DRAWN);
    EXPECT_EQ(s->Facets[1].FrontPairs[2], map);
    // Freeing the shape frees no block it does not own.
    EXPECT_EQ(FreeRomObject(s), 0);
}

// Facet flag 2 asks for subdivision. On a triangle the request is reported and the bit cleared,
// and the facet is kept as an ordinary drawn one; no points or facets are added.
TEST_F(ShapeReaderTest, OnlyAQuadIsSubdivided) {
    ASSERT_EQ(Read(Triangle("t", "3,0,2\nflat\nflat\n0,1,2\n")), 0);
    RomObject *s = FindRomObject("t");
    EXPECT_EQ(s->PointCount, 3);
    EXPECT_EQ(s->FacetCount, 1);
    EXPECT_EQ(s->Facets[0].Flags, FF_DRAWN);
    EXPECT_EQ(s->Flags & SHF_SUBDIVIDED, 0);
    EXPECT_EQ(RomCoordNext, RomCoords + 3);
    EXPECT_EQ(Console(), "Error : Not enough points. 0,1,2\n");
}

// The points subdivision adds come after the point coordinates the file gave:
// each has an entry of its own (0, 0) beside the read ones, so a walk of all
// the points, such as merging them, stays inside the block.
TEST_F(ShapeReaderTest, ASubdividedShapeHasPointCoordinatesForEveryPoint) {
    // The quad's flag 2 adds a grid of 5 by 5 points to the four read ones, so the shape ends with
    // 29 points and needs 29 coordinate entries.
    ASSERT_EQ(Read("s\n4,0,32768\n0,0,0\n80,0,0\n80,0,80\n0,0,80\n"
                   "0.5,1\n2,3\n4,5\n6,7\n1\n4,6,2\nflat\nmap\n0,1,2,3\n"),
              0);
    RomObject *s = FindRomObject("s");
    ASSERT_EQ(s->PointCount, 4 + 25);
    ASSERT_TRUE(s->Flags & SHF_POINT_TCOORDS);
    ASSERT_GE(s->PointTCoords, TCoordPool);
    // The whole run of 29 entries must lie below the pool's cursor, or a later shape could be
    // given entries that this one still uses.
    ASSERT_LE(s->PointTCoords + s->PointCount, TCoordNext);
    const float read[4][2] = {{0.5f, 1}, {2, 3}, {4, 5}, {6, 7}};
    for (u16 i = 0; i < s->PointCount; ++i) {
        EXPECT_EQ(s->PointTCoords[i].U, i < 4 ? read[i][0] : 0.0f) << i;
        EXPECT_EQ(s->PointTCoords[i].V, i < 4 ? read[i][1] : 0.0f) << i;
    }
    // This walks the points together with their coordinates, so it would step outside the block if
    // only the four read entries were there.
    EXPECT_EQ(OptimiseRomObject(s), 0);
    EXPECT_EQ(Console(), "");
}

// Subdividing happens while the shape is being read, so the shape's own counts, the place of its
// later facets and the start of the next shape all shift.
TEST_F(ShapeReaderTest, ASubdividedQuadGrowsItsShape) {
    // The counter runs on across shapes, so only the growth during this read is compared.
    const u32 made = SubdividedFacetCount;
    ASSERT_EQ(Read("s\n5\n0,0,0\n80,0,0\n80,0,80\n0,0,80\n0,80,0\n2\n"
                   "4,6,2\nflat\nmap\n0,1,2,3\n"
                   "3\nmap\nNULL\n0,1,4\n" +
                   Triangle("next", "3\nflat\nflat\n0,1,2\n")),
              0);
    RomObject *s = FindRomObject("s");
    // The new points go behind all five of the shape's points, so the indices of facets still to
    // be read keep their meaning.
    EXPECT_EQ(s->PointCount, 5 + 25);
    EXPECT_EQ(s->FacetCount, 2 + 20);
    EXPECT_EQ(s->Flags, SHF_SUBDIVIDED | SHF_BOUNDS);
    const Facet &parent = s->Facets[0];
    // The parent keeps its request bit 2 but loses FF_DRAWN, and its children, which follow it
    // directly at 1 to 20, take its textures and its word.
    EXPECT_EQ(parent.Flags, 2 | FF_SUBDIVIDED);
    for (u16 k = 1; k <= 20; ++k) {
        EXPECT_EQ(s->Facets[k].Flags, FF_CHILD) << k;
        EXPECT_EQ(s->Facets[k].Front, flat);
        EXPECT_EQ(s->Facets[k].Back, map);
        EXPECT_EQ(s->Facets[k].Word, 6);
    }
    EXPECT_EQ(SubdividedFacetCount - made, 20u);
    // The grid follows the shape's own points; the file's next facet follows
    // the children.
    EXPECT_EQ(s->Coords[5].X, 0);
    EXPECT_EQ(s->Coords[5 + 24].X, 80);
    EXPECT_EQ(s->Coords[5 + 24].Z, 80);
    EXPECT_EQ(s->Facets[21].Flags, FF_DRAWN);
    EXPECT_EQ(s->Facets[21].Points[2], 4);
    RomObject *next = FindRomObject("next");
    // The next shape starts after 5 + 25 points and 2 + 20 facets, so neither shape overlaps the
    // other.
    EXPECT_EQ(next->Coords, s->Coords + 30);
    EXPECT_EQ(next->Facets, s->Facets + 22);
    ExpectConsistent();
    EXPECT_EQ(Console(), "");
}

// After the cell sizes, 3,3 counts cells, not heights: a mesh has one more height than cells each
// way, so four rows of four values follow. Heights are unsigned 16-bit, so 65535 is stored as it
// stands.
TEST_F(ShapeReaderTest, AMeshOfItsOwnTakesFromThePoolOrOwnsItsBlocks) {
    const std::string mesh = "m 1\n100,200\n3,3\n1,2,3,4\n5,6,7,8\n9,10,11,12\n13,14,15,65535\n";
    // Without a pool the mesh owns both blocks, and freeing it gives them back.
    u64 before = QMallocUsage();
    ASSERT_EQ(Read(mesh), 0);
    RomObject *m = FindRomObject("m");
    EXPECT_EQ(m->Kind, SHAPE_MESH);
    EXPECT_EQ(m->Draw, &DrawMeshObject);
    EXPECT_EQ(m->CellSizeX, 100);
    EXPECT_EQ(m->CellSizeZ, 200);
    EXPECT_EQ(m->MeshAcross, 4);
    EXPECT_EQ(m->MeshDown, 4);
    EXPECT_EQ(m->RowStride, 4);
    EXPECT_EQ(m->GridHeight, 4);
    EXPECT_EQ(m->Landscape, NO_LANDSCAPE);
    EXPECT_EQ(m->Flags, SHF_OWNS_HEIGHTS | SHF_OWNS_INFO | SHF_BOUNDS);
    for (u16 i = 0; i < 16; ++i) {
        EXPECT_EQ(m->Heights[i], i == 15 ? 65535 : i + 1) << i;
        // The starting info values alternate between 0xFF01 and 0xFF00 from one grid point to the
        // next.
        EXPECT_EQ(m->Info[i], i % 2 ? 0xFF00 : 0xFF01) << i;
    }
    EXPECT_EQ(m->BoundsType, BOUNDS_MESH);
    // The box holds heights shifted up by two bits, so the lowest height 1 becomes 4 and the
    // highest, 65535, becomes 262140.
    EXPECT_EQ(m->BoundsMin.Y, 1 << 2);
    EXPECT_EQ(m->BoundsMax.Y, 65535 << 2);
    EXPECT_EQ(FreeRomObject(m), 0);
    EXPECT_EQ(QMallocUsage(), before);

    // With a pool the blocks come from it.
    Close3d(0);
    WriteFile("config3D.dat", "MeshNum 1\nMeshX 8\nMeshY 4\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    u16 *pool = MeshRamNext;
    ASSERT_EQ(Read(mesh), 0);
    m = FindRomObject("m");
    EXPECT_EQ(m->Flags, SHF_BOUNDS);
    EXPECT_EQ(m->Heights, pool);
    EXPECT_EQ(m->Info, pool + 16);
    // The mesh takes 16 values for heights and then 16 for info, one run directly behind the
    // other.
    EXPECT_EQ(MeshRamNext, pool + 32);
    u64 pooled = QMallocUsage();
    EXPECT_EQ(FreeRomObject(m), 0);
    // A pooled mesh lacks the two owner flags, so freeing it must not hand its grids to the
    // allocator: they lie inside the pool's block.
    EXPECT_EQ(QMallocUsage(), pooled);
    EXPECT_EQ(Console(), "");

    // Closing the layer gives back the blocks of a mesh still in use.
    Close3d(0);
    // Measured while the layer is closed, so that the second close can be compared like with like.
    const u64 closed = QMallocUsage();
    ASSERT_EQ(OpenDefaults(), 0);
    ASSERT_EQ(Read(mesh), 0);
    ASSERT_EQ(FindRomObject("m")->Flags & SHF_OWNS_HEIGHTS, SHF_OWNS_HEIGHTS);
    Close3d(0);
    EXPECT_EQ(QMallocUsage(), closed);
}

TEST_F(ShapeReaderTest, MeshesLargerThanTheRendererDrawsAreHeldTo64) {
    // The value at row r and column v is first + r + v, so a height that landed in the wrong place
    // shows at once.
    auto Rows = [](int rows, int values, int first) {
        std::string s;
        for (int r = 0; r < rows; ++r) {
            for (int v = 0; v < values; ++v) s += (v ? "," : "") + std::to_string(first + r + v);
            s += "\n";
        }
        return s;
    };
    struct Case {
        const char *size;
        // These are the rows and values the file really holds. They follow the size it states, not
        // the size the mesh is held to.
        int rowsGiven, valuesGiven;
        u16 across, down;
        bool reported;
    };
    // Sizes are in cells, so 63 gives the largest allowed 64 points and makes no report, while 64
    // would give 65 and is held. A negative size is held to no cells, which leaves one point: -5,2
    // becomes 1 across and 3 down.
    const Case cases[] = {
        {"63,63", 64, 64, 64, 64, false},  {"64,10", 11, 65, 64, 11, true},
        {"10,100", 101, 11, 11, 64, true}, {"-5,2", 3, 1, 1, 3, true},
        {"2,-9", 1, 3, 3, 1, true},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(FreeAllRomObjects(), 0);
        HeadlessClearConsole();
        std::string file = std::string("m 1\n10,10\n") + c.size + "\n" +
                           Rows(c.rowsGiven, c.valuesGiven, 1) +
                           Triangle("after", "3\nflat\nflat\n0,1,2\n");
        ASSERT_EQ(Read(file), 0) << c.size;
        RomObject *m = FindRomObject("m");
        EXPECT_EQ(m->MeshAcross, c.across) << c.size;
        EXPECT_EQ(m->MeshDown, c.down) << c.size;
        // The stride follows the held width, not the width in the file, so dropped values leave no
        // gaps between the rows.
        EXPECT_EQ(m->RowStride, c.across) << c.size;
        // The first values of the first rows are kept.
        for (u16 z = 0; z < m->MeshDown; ++z)
            for (u16 x = 0; x < m->MeshAcross; ++x)
                ASSERT_EQ(m->Heights[z * m->RowStride + x], 1 + z + x) << c.size;
        // Comparing the match with the expected flag serves both kinds of case: a held mesh must
        // give exactly this text, and one that fits must not give it.
        EXPECT_EQ(Console() == std::string("Error : Mesh too big :  ") + c.size + "\n", c.reported)
            << Console();
        // Every row was read: the next shape is whole.
        ASSERT_NE(FindRomObject("after"), nullptr) << c.size;
        EXPECT_EQ(FindRomObject("after")->FacetCount, 1);
        FreeRomObject(m);
    }
}

TEST_F(ShapeReaderTest, ALandscapePatchSharesItsLandscapesGrids) {
    // A file that is no landscape gives the patch none: it stays empty.
    WriteFile("hills.lnd", "HILL");
    // Four numbers in place of two make the mesh a patch: cells across and down, then the starting
    // column and row in the landscape, followed by the landscape's file name.
    ASSERT_EQ(Read("p 1\n10,10\n2,1,1,1\nhills.lnd\n"), 0);
    RomObject *p = FindRomObject("p");
    EXPECT_EQ(Console(), "Error : hills.lnd  is not a Landscape file.\n"
                         "Error : Landscape patch does not fit :  hills.lnd\n");
    EXPECT_EQ(p->MeshAcross, 0);
    EXPECT_EQ(p->MeshDown, 0);
    EXPECT_EQ(p->Heights, nullptr);
    EXPECT_EQ(p->Landscape, NO_LANDSCAPE);
    // The failed load must leave its slot empty.
    EXPECT_EQ(Landscapes[0], nullptr);
    FreeRomObject(p);

    // A landscape already loaded is found by its file name, whatever the case.
    u16 heights[5 * 4], info[5 * 4];
    // Each grid value equals its own index, row by row with 5 to a row.
    for (u16 i = 0; i < 20; ++i) heights[i] = info[i] = i;
    Landscape land{};
    land.Heights = heights;
    land.Info = info;
    land.Width = 5;
    land.Height = 4;
    strcpy(land.FileName, "HILLS.LND");
    // Slot 2 rather than 0 makes the index stored in the patch distinguishable from a zeroed
    // field.
    Landscapes[2] = &land;
    // Cleared so that the first case shows the reader itself making the found landscape the
    // current one.
    CurrentLandscape = nullptr;
    struct Case {
        const char *window;
        u16 across, down, at;
    };
    // The grid is 5 by 4. Window 2,1,1,2 is 3 by 2 points from column 1 of row 2, offset 2 * 5 + 1
    // = 11. Window 2,2,3,0 would need columns 3 to 5 and the last is 4, so it is refused whole.
    // Window 0,3,4,0 is a single column that just fits at the edge.
    const Case cases[] = {{"2,1,1,2", 3, 2, 11},
                          {"4,3,0,0", 5, 4, 0},
                          {"2,2,3,0", 0, 0, 0},
                          {"1,1,-1,0", 0, 0, 0},
                          {"0,3,4,0", 1, 4, 4}};
    for (const Case &c : cases) {
        HeadlessClearConsole();
        ASSERT_EQ(Read(std::string("p 1\n10,10\n") + c.window + "\nhills.lnd\n"), 0);
        p = FindRomObject("p");
        EXPECT_EQ(CurrentLandscape, &land);
        EXPECT_EQ(p->MeshAcross, c.across) << c.window;
        EXPECT_EQ(p->MeshDown, c.down) << c.window;
        if (c.across) {
            EXPECT_EQ(Console(), "");
            EXPECT_EQ(p->Landscape, 2);
            // The patch points into the landscape's grid, so it steps from row to row by the
            // landscape's width and not by its own 3 points.
            EXPECT_EQ(p->RowStride, 5);
            EXPECT_EQ(p->GridHeight, 4);
            EXPECT_EQ(p->Heights, heights + c.at) << c.window;
            EXPECT_EQ(p->Info, info + c.at) << c.window;
            // No owner flags are set: the grids belong to the landscape, and here they are arrays
            // on the stack that freeing the patch must not touch.
            EXPECT_EQ(p->Flags, SHF_BOUNDS);
        } else {
            // A window the landscape does not hold whole is reported.
            EXPECT_EQ(Console(), "Error : Landscape patch does not fit :  hills.lnd\n")
                << c.window;
            EXPECT_EQ(p->Landscape, NO_LANDSCAPE) << c.window;
            EXPECT_EQ(p->Heights, nullptr);
        }
        FreeRomObject(p);
    }
    // The landscape is a local variable, so the table must let go of it before the test returns
    // and the layer is closed.
    Landscapes[2] = nullptr;
    CurrentLandscape = nullptr;
}

// The two shapes differ in both respects: the cube is lit and has 8 points, while the second shape
// is unlit and has 13.
TEST_F(ShapeReaderTest, LitShapesGetNormalsAndLargeOnesABox) {
    std::string big = "big\n13\n";
    for (int i = 0; i < 13; ++i) big += std::to_string(i * 10) + ",-5," + std::to_string(-i) + "\n";
    big += "1\n3\nflat\nflat\n0,1,12\n";
    ASSERT_EQ(Read(Cube("cube", "gouraud") + big), 0);
    RomObject *cube = FindRomObject("cube");
    // Eight points are too few for a box here, so SHF_LIT stands alone.
    EXPECT_EQ(cube->Flags, SHF_LIT);
    // Normals are stored in the coordinate table right behind the points, one for each.
    ASSERT_EQ(cube->Normals, cube->Coords + 8);
    for (u16 i = 0; i < 8; ++i) {
        // Each corner belongs to three faces, one facing along each axis, so the three components
        // are equal in size and carry the signs of the corner. This rests on the winding order in
        // Cube: turned round, the normals would point inwards.
        EXPECT_EQ(cube->Normals[i].X, cube->Coords[i].X > 0 ? 5461 : -5461) << i;
        EXPECT_EQ(cube->Normals[i].Y, cube->Coords[i].Y > 0 ? 5461 : -5461) << i;
        EXPECT_EQ(cube->Normals[i].Z, cube->Coords[i].Z > 0 ? 5461 : -5461) << i;
    }
    RomObject *b = FindRomObject("big");
    // The cube used 8 points and 8 normals, so the next shape starts 16 entries on.
    EXPECT_EQ(b->Coords, cube->Coords + 16);
    EXPECT_EQ(b->Flags, SHF_BOUNDS);
    EXPECT_EQ(b->BoundsType, BOUNDS_POINTS);
    // X runs from 0 to 12 * 10 and Z from 0 down to -12.
    EXPECT_EQ(b->BoundsMax.X, 120);
    EXPECT_EQ(b->BoundsMin.Z, -12);
}

// Shape flag 256 asks for the check. Both shapes have the same five points and differ only in one
// index: the bent one uses point 4, which lies 10 above point 2, so its corners no longer share a
// plane. The shape's flag is cleared when its facets prove flat.
TEST_F(ShapeReaderTest, TheFlatnessCheckKeepsItsFlagOnlyForABentFacet) {
    const std::string points = "5,0,256\n0,0,0\n100,0,0\n100,0,100\n0,0,100\n100,10,100\n1\n";
    ASSERT_EQ(Read("flat\n" + points + "4\nflat\nflat\n0,1,2,3\n" + "bent\n" + points +
                   "4\nflat\nflat\n0,1,4,3\n"),
              0);
    EXPECT_EQ(FindRomObject("flat")->Flags & SHF_CHECK_FLAT, 0);
    EXPECT_EQ(FindRomObject("flat")->Facets[0].Flags, FF_DRAWN);
    EXPECT_EQ(FindRomObject("bent")->Flags & SHF_CHECK_FLAT, SHF_CHECK_FLAT);
    EXPECT_EQ(FindRomObject("bent")->Facets[0].Flags, FF_DRAWN | FF_NOT_FLAT);
}

TEST_F(ShapeReaderTest, IncludedFilesShapesCarryTheirFilesIds) {
    WriteFile("a.obs", Triangle("ina", "3\nflat\nflat\n0,1,2\n") + "#include c.obs\n");
    WriteFile("b.obs", Triangle("inb", "3\nflat\nflat\n0,1,2\n"));
    WriteFile("c.obs", Triangle("inc", "3\nflat\nflat\n0,1,2\n"));
    const std::string main =
        "#include a.obs\n" + Triangle("inmain", "3\nflat\nflat\n0,1,2\n") + "#include b.obs\n";
    // The order of shapes shows that a file is read to its end before the files it includes:
    // inmain comes first although the line for a.obs stands above it. The includes of a.obs are
    // then read before b.obs.
    ASSERT_EQ(Read(main, "main.obs"), 0);
    // Read in the order main, a, c, b; ids in the order the names were met.
    std::vector<std::string> order;
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s)) order.push_back(s->Name);
    EXPECT_EQ(order, (std::vector<std::string>{"inmain", "ina", "inc", "inb"}));
    // a.obs and b.obs both get their ids while main.obs is being read, before c.obs is met inside
    // a.obs. So b.obs has the lower id even though c.obs is read earlier.
    EXPECT_EQ(FindRomObject("inmain")->RomFileId, 0);
    EXPECT_EQ(FindRomObject("ina")->RomFileId, 1);
    EXPECT_EQ(FindRomObject("inb")->RomFileId, 2);
    EXPECT_EQ(FindRomObject("inc")->RomFileId, 3);
    EXPECT_EQ(RomFileIds[0].Includes[0], 1);
    EXPECT_EQ(RomFileIds[0].Includes[1], 2);
    // 0xFFFF marks the end of a file's list of includes.
    EXPECT_EQ(RomFileIds[0].Includes[2], 0xFFFF);
    EXPECT_EQ(RomFileIds[1].Includes[0], 3);
    EXPECT_EQ(RomFileIds[1].Includes[1], 0xFFFF);
    // Again: the includes take new entries, the files' shapes the first entry
    // of their name.
    ASSERT_EQ(ReadRom("main.obs"), 0);
    // The second read uses the entry main.obs already has and adds its includes behind the two
    // that are there. Ids 0 to 3 are taken, so a.obs is entered again as 4.
    EXPECT_EQ(RomFileIds[0].Includes[2], 4);
    EXPECT_STREQ(RomFileIds[4].Name, "a.obs");
    const std::map<std::string, u8> ids = {{"inmain", 0}, {"ina", 1}, {"inb", 2}, {"inc", 3}};
    u32 shapes = 0;
    // Both copies of each shape must carry the id from the first read, since a name is looked up
    // from the start of the table.
    for (RomObject *s = NextRomObject(nullptr); s; s = NextRomObject(s), ++shapes)
        EXPECT_EQ(s->RomFileId, ids.at(s->Name)) << s->Name;
    EXPECT_EQ(shapes, 8u);
    // Freeing everything empties the ids and the cursors too.
    EXPECT_EQ(FreeAllRomObjects(), 0);
    EXPECT_EQ(NextRomObject(nullptr), nullptr);
    EXPECT_EQ(RomCoordNext, RomCoords);
    EXPECT_EQ(FacetNext, Facets);
    EXPECT_EQ(TexturePointerNext, TexturePointers);
    // The first id free again is 0, so the table was emptied.
    EXPECT_EQ(FreeRomFileId(), 0);
    EXPECT_EQ(Console(), "");
}

// Each pass through the file makes one more shape t, so the number of records taken equals the
// number of passes. Reaching the limit is reported but does not fail the read, and the shapes made
// so far stay.
TEST_F(ShapeReaderTest, AFileThatIncludesItselfEndsAtTheFileLimit) {
    ASSERT_EQ(Read(Triangle("t", "3\nflat\nflat\n0,1,2\n") + "#include t.obs\n"), 0);
    EXPECT_EQ(MaxObjects - CountFreeRomObjects(), MAXREADFILES);
    EXPECT_EQ(Console(), "Error : Too many include files. t.obs\n");
    ExpectConsistent();
}

// With this flag set the reader works from within the directory of the file it reads, and the
// include names are relative to that. Whatever ends the read, the process must be back in its
// starting directory, or later relative paths would go astray.
TEST_F(ShapeReaderTest, AFailingReadInTheDataDirectoryComesBack) {
    std::filesystem::create_directories(dir + "/data/obs");
    WriteFile("data/obs/main.obs", Triangle("t", "3\nflat\nflat\n0,1,2\n") +
                                       "#include part.obs\n#include missing.obs\n");
    WriteFile("data/obs/part.obs", "p\n1\n");
    SystemFlags |= SF_DATA_DIRECTORY;
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    // The incomplete part ends the read there, in the data directory.
    EXPECT_EQ(ReadRom("data\\obs\\main.obs"), -1);
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, home);
    EXPECT_EQ(Console(), "Error : Incomplete structure in ROM objects file. \n");
    // A file that does not open (with its fatal report dropped).
    Warnings = -1;
    // An empty part holds no unfinished shape, so this time the read gets past it to the file that
    // is missing.
    WriteFile("data/obs/part.obs", "");
    EXPECT_EQ(ReadRom("data\\obs\\main.obs"), -1);
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_STREQ(now, home);
    ExpectConsistent();
    // The flag is global and would otherwise still be set for whatever runs next.
    SystemFlags &= ~SF_DATA_DIRECTORY;
}

// One list of lines is written out both ways, and the shapes read from the two files must give the
// same dump.
TEST_F(ShapeReaderTest, TaggedFilesReadAsPlainOnes) {
    // Text lines stay text; index and height rows are packed, and a facet's
    // coordinates are "%f,%f" lines in both.
    const std::vector<std::string> lines = {
        "quad",       "5,-2,256,1", "0,0,0,10", "80,0,0,20", "80,0,80",       "0,0,80",
        "0,9,0",      "3",          "4,3,1",    "flat",      "map",           "ROW 0,1,2,3",
        "3,0,8192,2", "map",        "NULL",     "flat",      "flat",          "ROW 0,1,4",
        "0.25,0.5",   "1,0",        "0.5,1",    "2",         "NULL",          "flat",
        "ROW 4,0",    "m 1",        "16,32",    "2,1",       "ROW 1,2,65535", "ROW 4,5,6"};
    std::string plain;
    TaggedText tagged{FILE_TAG_KEYED, {}};
    for (const std::string &line : lines) {
        if (line.rfind("ROW ", 0) == 0) {
            plain += line.substr(4) + "\n";
            std::vector<i32> row;
            for (size_t at = 4; at < line.size();) {
                // stoi stops at the comma, so the search for that comma gives the start of the
                // next number. For 4,0 the two turns read 4 and then 0.
                row.push_back(std::stoi(line.substr(at)));
                size_t comma = line.find(',', at);
                at = comma == std::string::npos ? line.size() : comma + 1;
            }
            AddTaggedRow(tagged, row);
        } else {
            plain += line + "\n";
            AddTaggedLine(tagged, line);
        }
    }
    ASSERT_EQ(Read(plain, "p.obs"), 0);
    const std::string fromPlain = shape_dump::Shapes();
    ASSERT_NE(FindRomObject("m"), nullptr);
    // The file gives three facets, and the first has flag 1, which adds four more, so the
    // comparison covers a subdivided shape too.
    ASSERT_EQ(FindRomObject("quad")->FacetCount, 3 + 4);
    // The dump is kept as a string, so the first layer can be closed. The second read then starts
    // from empty tables, as the first one did.
    Close3d(0);
    ASSERT_EQ(OpenDefaults(), 0);
    // The textures went with the closed layer, and without new ones each texture name would be
    // reported as missing.
    SetUpTextures();
    ASSERT_TRUE(WriteTaggedText(dir + "/t.obs", tagged));
    ASSERT_EQ(ReadRom("t.obs"), 0);
    EXPECT_EQ(shape_dump::Shapes(), fromPlain);
    EXPECT_EQ(Console(), "");
}

// For a text row the report quotes the line. A packed row has no readable text, so the report ends
// after its full stop and space.
TEST_F(ShapeReaderTest, ATaggedRowIsReportedWithoutItsBytes) {
    TaggedText tagged{FILE_TAG_PLAIN, {}};
    for (const char *line : {"t", "3", "0,0,0", "100,0,0", "0,0,100", "2", "3", "flat", "NULL"})
        AddTaggedLine(tagged, line);
    // The shape has 3 points, so index 7 is refused and its slot becomes 0, while the 1 behind it
    // stays in slot 2.
    AddTaggedRow(tagged, {0, 7, 1});
    for (const char *line : {"3", "flat", "NULL"}) AddTaggedLine(tagged, line);
    // Two indices for a three-point facet, so the last slot is left at 0.
    AddTaggedRow(tagged, {2, 1});
    ASSERT_TRUE(WriteTaggedText(dir + "/t.obs", tagged));
    ASSERT_EQ(ReadRom("t.obs"), 0);
    const Facet *f = FindRomObject("t")->Facets;
    EXPECT_EQ(f[0].Points[1], 0);
    EXPECT_EQ(f[0].Points[2], 1);
    EXPECT_EQ(f[1].Points[1], 1);
    EXPECT_EQ(f[1].Points[2], 0);
    EXPECT_EQ(Console(), "Error : No such point. \nError : Not enough points. \n");
}

// Every fatal report of the reader ends the program with its code; with
// Warnings -1 the read returns -1 at once with the tables still whole.
TEST_F(ShapeReaderDeathTest, FatalReports) {
    // The limits line replaces a default of the layer and the file is the one that runs into it.
    // The message is a pattern searched for in the output, and the code is the expected exit
    // status.
    struct Case {
        const char *limits; // config3D.dat
        std::string file;
        const char *message;
        int code;
    };
    std::string fan = "fan\n3\n0,0,0\n10,0,0\n10,0,10\n48\n";
    // All 48 facets are lit and use the same three points, so each point is shared by 48 facets,
    // more than the normal calculation has room for.
    for (int i = 0; i < 48; ++i) fan += "3\ngouraud\nNULL\n0,1,2\n";
    // The first shape already holds 3 points and 1 facet, and the limits allow for that. With 20
    // coordinates the quad fits at 3 + 4 = 7, but its 25 grid points would make 32. With 22 facets
    // the count is 1 + 2 = 3 until the 20 children make 23. With 15 coordinates the cube's points
    // reach 11 and its 8 normals would need 19.
    const Case cases[] = {
        {"MaxObjects 1", "a\n", "Error : No more ROM objects. Increase MaxObjects.", 4},
        {"", "abcdefghijkl\n", "Error : ROM object name too long. Reduce it. abcdefghijkl", 4},
        {"", "a 2\n", "Error : Object type not found. a 2", 5},
        {"MaxRomCoords 5", "a\n6\n", "Error : ROM Coords overflow. Increase MaxRomCoords.", 4},
        {"MaxFacets 2", "a\n1\n0,0,0\n3\n", "Error : ROM Facet overflow. Increase MaxFacets.", 4},
        {"MaxTTextures 5", Triangle("a", "3,0,0,3\n"),
         "Error : Texture pointer array overflow. Increase MaxTTextures ", 4},
        {"MaxRomCoords 20", "a\n4\n0,0,0\n8,0,0\n8,0,8\n0,0,8\n1\n4,0,2\nflat\nflat\n0,1,2,3\n",
         "Error : ROM Coords overflow, whilst subdividing. Increase MaxRomCoords.", 4},
        {"MaxFacets 22",
         "a\n4\n0,0,0\n8,0,0\n8,0,8\n0,0,8\n2\n4,0,2\nflat\nflat\n0,1,2,3\n3\nflat\nflat\n0,1,2\n",
         "Error : ROM Facet overflow, whilst subdividing. Increase MaxFacets.", 4},
        {"MaxTCoords 3", "a\n4,0,32768\n0,0,0\n1,0,0\n1,0,1\n0,0,1\n",
         "Error : No more TCoords. Increase MaxTCoords.", 4},
        {"MaxTCoords 3", Triangle("a", "3,0,8192\nflat\nflat\n0,1,2\n"),
         "Error : No more TCoords. Increase MaxTCoords.", 4},
        {"MaxRomCoords 15", Cube("a", "gouraud"),
         "Error : No room for normals. Increase MaxRomCoords.  a\n", 4},
        {"", fan, "Error : Increase MAXSHARED for  fan\n", 4},
        {"", "#include missing.obs\n", "Error : Can't open file. missing.obs", 2},
    };
    for (const Case &c : cases) {
        // The limits are read when the layer opens, so each case needs a layer of its own.
        Close3d(0);
        // The end of the previous turn left this at -1, which would stop the fatal report from
        // ending the child process.
        Warnings = 2;
        WriteFile("config3D.dat", std::string(c.limits) + "\n");
        ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
        // Only the two textures the cases use are made again; the fixture's other texture pointers
        // are not valid in this test.
        flat = Tex("flat", TEX_FLAT);
        gouraud = Tex("gouraud", TEX_GOURAUD);
        ASSERT_EQ(Read(Triangle("first", "3\nflat\nflat\n0,1,2\n"), "first.obs"), 0) << c.message;
        const RomCoord *coords = RomCoordNext;
        const Facet *facets = FacetNext;
        Texture **pointers = TexturePointerNext;
        WriteFile("t.obs", c.file);
        ::Console = 0;
        // The statement runs in a child process, so its exit and whatever it changes leave this
        // process's tables as they were. Only standard error is matched, hence standard output is
        // pointed at it and the console is echoed.
        EXPECT_EXIT(
            {
                HeadlessSetEcho(true);
                dup2(2, 1);
                ReadRom("t.obs");
            },
            ::testing::ExitedWithCode(c.code), c.message)
            << c.message;
        Warnings = -1;
        // The same file again, now in this process, which must survive the failure.
        EXPECT_EQ(ReadRom("t.obs"), -1) << c.message;
        // The first file's shape stays, nothing half read does.
        ASSERT_NE(FindRomObject("first"), nullptr) << c.message;
        EXPECT_EQ(FindRomObject("a"), nullptr) << c.message;
        EXPECT_EQ(FindRomObject("fan"), nullptr) << c.message;
        // A failed read may leave the cursors further on, but never below the end of the first
        // shape, or the next read would write over it. Nor may they pass the end of a table.
        EXPECT_GE(RomCoordNext, coords);
        EXPECT_GE(FacetNext, facets);
        EXPECT_GE(TexturePointerNext, pointers);
        EXPECT_LE(RomCoordNext, RomCoords + MaxRomCoords);
        EXPECT_LE(FacetNext, Facets + MaxFacets);
        EXPECT_LE(TexturePointerNext, TexturePointers + MaxTTextures);
        ExpectConsistent();
    }
}

TEST_F(ShapeReaderDeathTest, ReadingNeedsTheLayerAndFileIdsRunOut) {
    Close3d(0);
    ::Console = 0;
    // The expected text is a pattern, so the brackets of the function name are escaped.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            ReadRom("t.obs");
        },
        ::testing::ExitedWithCode(2), "Error : Need to call Open3d\\(\\) before reading objects.");
    Warnings = -1;
    EXPECT_EQ(ReadRom("t.obs"), -1);

    // Ids are kept from read to read: a file that includes itself takes all of
    // them in one read, and the next file finds none left.
    Warnings = 2;
    ASSERT_EQ(OpenDefaults(), 0);
    WriteFile("self.obs", "#include self.obs\n");
    // The read itself succeeds: the file has no shapes, and running out of passes is not a
    // failure.
    ASSERT_EQ(ReadRom("self.obs"), 0);
    // The file is empty, so the missing id is all that can make this read fail.
    WriteFile("other.obs", "");
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            ReadRom("other.obs");
        },
        ::testing::ExitedWithCode(4), "Error : No more ROM File Ids. Increase MAXROMFILEIDS.");
    Warnings = -1;
    EXPECT_EQ(ReadRom("other.obs"), -1);
    // A read refused for want of an id must leave nothing on the include stack either.
    EXPECT_EQ(IncludeStackEntries(), 0);
}

} // namespace
