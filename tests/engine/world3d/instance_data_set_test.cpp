// Instances of the generated data set's shapes: brights as each shape asks,
// detail levels over real shapes, the mesh's grid, facets found by texture, and
// everything given back.
#include "engine/render3d/viewport.h"
#include "engine/world3d/family.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_fixture.h"
#include "tools/datagen/shape_files.h"

namespace {

class InstanceDataSetTest : public InstanceTest {
  protected:
    i16 Open() override { return 0; }
    void SetUp() override {
        InstanceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures("3d/scene.tex", 1, 0), 0);
        ASSERT_EQ(ReadRom("3d/scene.obs"), 0);
        HeadlessClearConsole();
    }
    // The length of the run at a brights pointer, 0 for none.
    static u8 Run(const u8 *run) { return run ? BrightsFlags[(run - BrightsPool) / 32] : 0; }
};

TEST_F(InstanceDataSetTest, EachShapeGivesItsInstanceTheBrightsItKeeps) {
    struct Case {
        const char *shape;
        u8 facetRun, pointRun;
    };
    // cube: lit, 8 points; pyramid: lit and per facet; panel: 1 + 20 facets
    // and 4 + 25 points, neither kept.
    const Case cases[] = {{"cube", 0, 1},  {"panel", 0, 0}, {"sign", 0, 0}, {"pyramid", 1, 1},
                          {"decal", 0, 0}, {"tile", 0, 0},  {"wire", 0, 0}, {"ground", 0, 0},
                          {"wheel", 0, 0}};
    ASSERT_EQ(std::size(cases), GeneratedShapeNames().size());
    for (const Case &c : cases) {
        RamObject *o = CreateRamObject(c.shape, c.shape);
        ASSERT_NE(o, nullptr) << c.shape;
        EXPECT_EQ(o->Shape, FindRomObject(c.shape));
        EXPECT_EQ(Run(o->FBrights), c.facetRun) << c.shape;
        EXPECT_EQ(Run(o->NBrights), c.pointRun) << c.shape;
    }
    // Detail levels: the largest lit shape decides the point run.
    ASSERT_EQ(SetRamObjectDetailLevel("wire", 0, "pyramid", 1000, NO_HANDLE), 0);
    ASSERT_EQ(SetRamObjectDetailLevel("wire", 1, "cube", 2000, NO_HANDLE), 0);
    const RamObject *wire = FindRamObject("wire", 0);
    EXPECT_EQ(Run(wire->FBrights), 1);
    EXPECT_EQ(Run(wire->NBrights), 1);
    EXPECT_EQ(wire->Shape, FindRomObject("wire"));
    EXPECT_EQ(Console(), "");
    DestroyAllRamObjects(NO_HANDLE);
    ExpectAllFree();
}

TEST_F(InstanceDataSetTest, TheMeshInstancesGridIsTheShapesOwn) {
    RamObject *ground = CreateRamObject("ground", "ground");
    const u16 h = GetRamObjectHandle("ground");
    u16 across, down;
    EXPECT_EQ(GetRamObjectHeights(nullptr, &across, &down, h), ground->Shape->Heights);
    EXPECT_EQ(across, 4);
    EXPECT_EQ(down, 4);
    // Information words start alternating.
    EXPECT_EQ(GetMeshInfo(h, 0, 0), 0xFF01);
    EXPECT_EQ(GetMeshInfo(h, 1, 0), 0xFF00);
    EXPECT_EQ(GetMeshInfo(h, 3, 3), 0xFF00);
    EXPECT_EQ(SetMeshInfo(h, 3, 3, 0x0042), 0);
    EXPECT_EQ(ground->Shape->Info[15], 0x0042);
    EXPECT_EQ(GetMeshInfo(h, 4, 0), 0xFFFF);
    EXPECT_EQ(GetMeshInfo(h, 0, 4), 0xFFFF);
    // A polygon shape's words are its texture coordinates.
    SetRomObject("ground", "decal", NO_HANDLE);
    EXPECT_EQ(SetMeshInfo(h, 0, 0, 1), -1);
}

TEST_F(InstanceDataSetTest, FacetsAreFoundByTheirTexturesNames) {
    for (const std::string &name : GeneratedShapeNames())
        CreateRamObject(name.c_str(), name.c_str());
    ViewPort record{};
    CurrentViewPort = &record;
    struct Case {
        const char *texture;
        u16 facet;
    };
    // The list runs from the last made, the cube last; the last match wins.
    // The pyramid's Chrome is its facet 1; Checker is worn by the tile, the
    // sign's first pair and last by the panel's 20 subdivided children after
    // their parent; Sign is the sign's third pair, never frame 0.
    const Case cases[] = {{"Chrome", 1}, {"checker", 20}, {"Sign", 999}, {"Glass", 2}};
    for (const Case &c : cases) {
        u16 facet = 999;
        EXPECT_EQ(FindFacetWithTexture(c.texture, &facet), 0);
        EXPECT_EQ(facet, c.facet) << c.texture;
    }
    CurrentViewPort = nullptr;
}

TEST_F(InstanceDataSetTest, ACarOfRealShapesIsOneFamily) {
    CreateRamObject("body", "pyramid");
    for (const char *wheel : {"wheel", "wheel", "wheel", "wheel"}) {
        RamObject *w = CreateRamObject(wheel, "cube");
        ASSERT_EQ(AdoptRamObject("body", w->Name, NO_HANDLE, NO_HANDLE), 0);
    }
    const i16 h = CreateFamily("wheel2");
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetFamily(h)->ChildCount, 4);
    EXPECT_STREQ(GetFamily(h)->Object->Name, "body");
    ASSERT_EQ(AndFamilyFlags(h, -2), 0);
    for (ObjectListNode *n = NextObjectListNode(nullptr, ROF_VISIBLE); n;
         n = NextObjectListNode(n, ROF_VISIBLE))
        ADD_FAILURE() << n->Object->Name << " still visible";
    EXPECT_EQ(DestroyFamily(h), 0);
    DestroyAllRamObjects(NO_HANDLE);
    ExpectAllFree();
}

} // namespace
