// Shapes in the table: lookup by name, freeing with their own blocks, the
// flatness check and the handle slots.
#include <cstring>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/world3d/alloc3d.h"
#include "engine/world3d/shape.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

// Tests a table of named shapes: finding one by name, freeing it with the blocks it owns, marking
// facets whose corners leave one plane, and clearing the handle slots that point at it. Each test
// starts on freshly opened tables and fills them through the helpers, which take a table slot,
// name it and append points and facets to the shared pools. The pools are reached through global
// cursors, so shapes built in one test lie one after another.
class ShapesTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        // A failed ASSERT here makes googletest skip the test body, so no test runs on tables that
        // did not open.
        ASSERT_EQ(OpenDefaults(), 0);
    }

    // The copy is unbounded: the name and its terminator must fit in the slot's Name array.
    RomObject *Named(const char *name) {
        RomObject *s = AllocRomObject();
        strcpy(s->Name, name);
        return s;
    }

    // One facet per outline, over the given points.
    RomObject *Outlines(const std::vector<ShapePoint> &points,
                        const std::vector<std::vector<u16>> &outlines) {
        RomObject *s = Named("flat");
        // Taken before the loop moves the cursor, so it marks the start of this shape's run of
        // points.
        s->Coords = RomCoordNext;
        for (const ShapePoint &p : points) {
            RomCoord c{};
            c.X = p.X;
            c.Y = p.Y;
            c.Z = p.Z;
            *RomCoordNext++ = c;
        }
        s->PointCount = (u16)points.size();
        s->Facets = FacetNext;
        for (const std::vector<u16> &o : outlines) {
            Facet f{};
            // The indices count from the shape's own Coords, not from the start of the pool, so a
            // second shape numbers its points from 0 again.
            for (size_t k = 0; k < o.size(); ++k) f.Points[k] = o[k];
            f.PointCount = (u8)o.size();
            f.Flags = FF_DRAWN;
            *FacetNext++ = f;
        }
        s->FacetCount = (u16)outlines.size();
        return s;
    }
};

TEST_F(ShapesTest, FindingIsByTheWholeNameWithCase) {
    RomObject *a = Named("Wheel");
    RomObject *b = Named("wheel");
    RomObject *c = Named("Wheel");
    EXPECT_EQ(FindRomObject("Wheel"), a);
    EXPECT_EQ(FindRomObject("wheel"), b);
    EXPECT_EQ(FindRomObject("Whee"), nullptr);
    EXPECT_EQ(FindRomObject("WheelWheelWh"), nullptr);
    EXPECT_EQ(FindRomObject(nullptr), nullptr);
    // Two slots carry this name. The lookup gave the earlier one, and once that is freed it must
    // pass over it and reach the later.
    FreeRomObject(a);
    EXPECT_EQ(FindRomObject("Wheel"), c);
    Close3d(0);
    EXPECT_EQ(FindRomObject("Wheel"), nullptr);
}

TEST_F(ShapesTest, FreeingAMeshGivesBackOnlyTheBlocksItOwns) {
    u64 before = QMallocUsage();
    u16 pooled[4] = {};
    RomObject *own = Named("own");
    own->Kind = SHAPE_MESH;
    own->Heights = AllocRecords3d<u16>(16, "Memory for mesh height.");
    // A stack array without its ownership flag: freeing may only clear the pointer, never hand it
    // to the allocator.
    own->Info = pooled;
    own->Flags = SHF_OWNS_HEIGHTS;
    RomObject *both = Named("both");
    both->Kind = SHAPE_MESH;
    both->Heights = AllocRecords3d<u16>(16, "Memory for mesh height.");
    both->Info = AllocRecords3d<u16>(16, "Memory for mesh info.");
    both->Flags = SHF_OWNS_HEIGHTS | SHF_OWNS_INFO;
    // A polygon shape's flags never free anything.
    RomObject *polygon = Named("polygon");
    polygon->Kind = SHAPE_POLYGON;
    polygon->Flags = SHF_OWNS_HEIGHTS | SHF_OWNS_INFO;
    polygon->Heights = pooled;
    polygon->Coords = RomCoords;
    for (RomObject *s : {own, both, polygon}) {
        EXPECT_EQ(FreeRomObject(s), 0);
        // The slot is still read after the free, which resets its fields in place.
        EXPECT_EQ(s->Flags, SHF_FREE);
        EXPECT_EQ(s->Heights, nullptr);
        EXPECT_EQ(s->Info, nullptr);
        EXPECT_EQ(s->Coords, nullptr);
        EXPECT_EQ(s->Draw, nullptr);
    }
    EXPECT_EQ(QMallocUsage(), before);
    EXPECT_EQ(FreeRomObject(nullptr), -1);
}

TEST_F(ShapesTest, OnlyQuadsThatBendAreMarkedNotFlat) {
    // 0: axis-aligned square; 1: the tilted rectangle (0,0,0), (100,0,0),
    // (100,70,70), (0,70,70); 2: a square with one corner lifted by a tenth
    // of its edge; 3: a triangle never counts; 4: a flat hexagon.
    RomObject *s =
        Outlines({{0, 0, 0},
                  {100, 0, 0},
                  {100, 0, 100},
                  {0, 0, 100},
                  {100, 70, 70},
                  {0, 70, 70},
                  {100, 10, 100},
                  {200, 0, 0},
                  {250, 0, 50},
                  {200, 0, 100},
                  {150, 0, 100},
                  {150, 0, 0},
                  {100, 0, 50}},
                 {{0, 1, 2, 3}, {0, 1, 4, 5}, {0, 1, 6, 3}, {0, 6, 3}, {11, 7, 8, 9, 10, 12}});
    s->Facets[0].Flags |= FF_NOT_FLAT; // left over: cleared
    s->Facets[3].Flags |= FF_NOT_FLAT; // a triangle is not looked at
    // The result counts only facet 2. Its corners 0, 1, 3 give the normal (0, -10000, 0), but 0,
    // 1, 6 give (0, -10000, 1000). Facet 3 keeps its earlier mark and is not counted.
    EXPECT_EQ(MarkNonPlanarFacets(s, 65529), 1);
    EXPECT_EQ(s->Facets[0].Flags & FF_NOT_FLAT, 0);
    EXPECT_EQ(s->Facets[1].Flags & FF_NOT_FLAT, 0);
    EXPECT_EQ(s->Facets[2].Flags & FF_NOT_FLAT, FF_NOT_FLAT);
    EXPECT_EQ(s->Facets[3].Flags & FF_NOT_FLAT, FF_NOT_FLAT);
    EXPECT_EQ(s->Facets[4].Flags & FF_NOT_FLAT, 0);
    EXPECT_EQ(s->Flags & SHF_CHECK_FLAT, SHF_CHECK_FLAT);
    // Unmarked, the shape keeps its flags as they were.
    RomObject *flat =
        Outlines({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, {{0, 1, 2, 3}});
    EXPECT_EQ(MarkNonPlanarFacets(flat, 65529), 0);
    EXPECT_EQ(flat->Flags & SHF_CHECK_FLAT, 0);
}

TEST_F(ShapesTest, HandleSlotsAreClearedOneOrByShape) {
    RomObject *a = Named("a");
    RomObject *b = Named("b");
    RomObjectHandles[0] = a;
    RomObjectHandles[7] = b;
    RomObjectHandles[42] = a;
    RomObjectHandles[199] = a;
    // With a slot number the name does not choose: slot 42 holds a, yet it is cleared under the
    // name "b".
    EXPECT_EQ(FreeRomObjectHandle("b", 42), 1);
    EXPECT_EQ(RomObjectHandles[42], nullptr);
    EXPECT_EQ(FreeRomObjectHandle(nullptr, 0xFFFF), -1);
    // 0xFFFF selects by shape instead. Slot 42 is already empty, so 0 and 199 make the two.
    EXPECT_EQ(FreeRomObjectHandle("a", 0xFFFF), 2);
    EXPECT_EQ(RomObjectHandles[0], nullptr);
    EXPECT_EQ(RomObjectHandles[199], nullptr);
    EXPECT_EQ(RomObjectHandles[7], b);
    // The shape still exists but no slot holds it, which gives 0; an unknown name gives -1.
    EXPECT_EQ(FreeRomObjectHandle("a", 0xFFFF), 0);
    // Slots past the table are refused, not written.
    for (u16 h : {200, 201, 1000, 0xFFFE}) EXPECT_EQ(FreeRomObjectHandle("b", h), -1);
    EXPECT_EQ(RomObjectHandles[7], b);
    HeadlessClearConsole();
    EXPECT_EQ(FreeRomObjectHandle("gone", 0xFFFF), -1);
    EXPECT_EQ(Console(), "Rom gone Was NULL!\n");
}

} // namespace
