// Visible boxes and the collision writer over the generated data set: every
// box read with makeCubes becomes an instance of a copy of "ccube" spanning
// its corners; a model that cannot serve makes none; instances written as a
// collision file read back into the same planes.
#include <string>
#include <vector>
#include "engine/world3d/collision.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"
#include "tools/datagen/collision_files.h"

namespace {

class CollisionCubesTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseDataSet());
        ASSERT_EQ(OpenAsGame("config3D.dat"), 0);
        ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
        HeadlessClearConsole();
    }

    // The box numbers a read with makeCubes prints, from 0.
    static std::string Numbers(size_t count) {
        std::string s;
        for (size_t i = 0; i < count; ++i) s += std::to_string(i) + "\n";
        return s;
    }
    static i32 InstancesInUse() { return MaxRObjects - CountFreeRamObjects(); }
};

// Box n (from 1, in file order) is instance and shape "ccube<n>": placed at
// the box's centre (each half truncated), its group the box id, its depth bias
// -2000, its eight points the corners about the centre.
TEST_F(CollisionCubesTest, EachBoxBecomesAnInstanceOfACopyOfTheModel) {
    ASSERT_EQ(ReadRom("3d\\ccube.obs"), 0);
    RomObject *model = FindRomObject("ccube");
    ASSERT_NE(model, nullptr);
    const std::vector<GeneratedBox> boxes = GeneratedBoxes();
    HeadlessClearConsole();
    const u16 h = ReadCollisions("3d\\boxes.cdf", 1);
    ASSERT_EQ(h, 0);
    EXPECT_EQ(Console(), Numbers(boxes.size()));
    EXPECT_EQ(InstancesInUse(), (i32)boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const std::string name = "ccube" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        const GeneratedBox &b = boxes[i];
        RamObject *o = FindRamObject(name.c_str(), CurrentObjectList);
        RomObject *s = FindRomObject(name.c_str());
        ASSERT_NE(o, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(o->Shape, s);
        EXPECT_EQ(o->Group, (u16)b.id);
        EXPECT_EQ((u16)o->DepthBias, 63536);
        EXPECT_EQ(o->Flags & ROF_VISIBLE, ROF_VISIBLE);
        i32 centre[3];
        for (u16 a = 0; a < 3; ++a) centre[a] = b.min[a] / 2 + b.max[a] / 2;
        EXPECT_EQ(o->Position.X, (float)centre[0]);
        EXPECT_EQ(o->Position.Y, (float)centre[1]);
        EXPECT_EQ(o->Position.Z, (float)centre[2]);
        ASSERT_EQ(s->PointCount, 8);
        for (u16 k = 0; k < 8; ++k) {
            i32 c[3];
            BoxCorner(b, k, c);
            EXPECT_EQ(s->Coords[k].X, c[0] - centre[0]) << k;
            EXPECT_EQ(s->Coords[k].Y, c[1] - centre[1]) << k;
            EXPECT_EQ(s->Coords[k].Z, c[2] - centre[2]) << k;
        }
        // The model's facets and textures; its own bounds.
        EXPECT_EQ(s->FacetCount, model->FacetCount);
        EXPECT_EQ(s->Facets[0].Front, FindTexture("Red"));
        EXPECT_NE(s->Coords, model->Coords);
    }
    // The boxes themselves are read as without makeCubes.
    FloatVector a{500, 50, -700}, e{500, 50, -550};
    EXPECT_EQ(TestCollision((i16)h, &a, &e, 0, 0, 0, 0, 15), 1);
}

// A model that is missing, or is no box of eight points, is reported once and
// makes no visible box; the boxes are read all the same.
TEST_F(CollisionCubesTest, WithoutAModelOfEightPointsNoBoxIsMadeVisible) {
    const std::vector<GeneratedBox> boxes = GeneratedBoxes();
    WriteFile("seven.obs", "ccube\n7\n0,0,0\n1,0,0\n1,1,0\n0,1,0\n0,0,1\n1,0,1\n1,1,1\n1\n3\n"
                           "Red\nNULL\n0,1,2\n");
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "seven points" : "none");
        if (present) {
            ASSERT_EQ(ReadRom("seven.obs"), 0);
        }
        HeadlessClearConsole();
        const i32 shapes = CountFreeRomObjects();
        const u16 h = ReadCollisions("3d\\boxes.cdf", 1);
        ASSERT_NE(h, 0xFFFF);
        EXPECT_EQ(Console(), "Error : Cannot find ROM object. \n" + Numbers(boxes.size()));
        EXPECT_EQ(InstancesInUse(), 0);
        EXPECT_EQ(CountFreeRomObjects(), shapes);
        ASSERT_EQ(FreeCollisions(h), 0);
    }
}

// Visible boxes written as a collision file and read again give the same
// boxes, plane for plane; instances of other shapes are passed over.
TEST_F(CollisionCubesTest, WrittenBoxesReadBackIntoTheSamePlanes) {
    ASSERT_EQ(ReadRom("3d\\ccube.obs"), 0);
    ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
    const u16 h = ReadCollisions("3d\\boxes.cdf", 1);
    ASSERT_EQ(h, 0);
    ASSERT_NE(CreateRamObject("ccubeWire", "wire"), nullptr);
    ASSERT_NE(CreateRamObject("ccubeNone", "wire"), nullptr);
    FindRamObject("ccubeNone", CurrentObjectList)->Shape = nullptr;
    ASSERT_NE(CreateRamObject("box", "ccube"), nullptr);
    HeadlessClearConsole();
    ASSERT_EQ(WriteCollisions("cubes.cdf", "ccube"), 0);
    EXPECT_EQ(Console(), "Error : Not a collision box :  ccubeNone\n"
                         "Error : Not a collision box :  ccubeWire\n");
    HeadlessClearConsole();
    const u16 back = ReadCollisions("cubes.cdf", 0);
    ASSERT_EQ(back, 1);
    EXPECT_EQ(Console(), "");
    // The cubes are at the head of the list newest first, so the file gives
    // them newest first, and the new list holds them oldest first.
    std::vector<const CollisionVolume *> read, made;
    for (CollisionListNode *n = CollisionLists[h]; n; n = n->Next)
        made.insert(made.begin(), n->Volume);
    for (CollisionListNode *n = CollisionLists[back]; n; n = n->Next) read.push_back(n->Volume);
    ASSERT_EQ(read.size(), made.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->Id, made[i]->Id) << i;
        EXPECT_EQ(read[i]->SecondId, NO_SECOND_ID) << i;
        for (u16 k = 0; k < COLLISION_FACES; ++k) {
            const CollisionPlane &p = read[i]->Planes[k], &q = made[i]->Planes[k];
            EXPECT_EQ((std::vector<float>{p.A, p.B, p.C, p.D}),
                      (std::vector<float>{q.A, q.B, q.C, q.D}))
                << i << " face " << k;
        }
    }
}

// A box's lines: its names, its group as the id, each point carried by the
// instance's own matrix and position but not by its parent's.
TEST_F(CollisionCubesTest, ABoxIsWrittenThroughItsOwnMatrixOnly) {
    ASSERT_EQ(ReadRom("3d\\ccube.obs"), 0);
    RamObject *parent = CreateRamObject("parent", "ccube");
    parent->Position = FloatVector{10000, 10000, 10000};
    RamObject *box = CreateRamObject("crate", "ccube");
    box->Group = 65535;
    box->Position = FloatVector{100.7f, 0, -200};
    MakeRotationMatrix(0, 1024, 0, &box->Matrix);
    box->Flags |= ROF_ROTATED | ROF_PARENTED;
    box->Parent = parent;
    ASSERT_EQ(WriteCollisions("one.cdf", "cr"), 0);
    std::string want = "; From ram object crate, rom object ccube\n65535\t; Id\n";
    const RomObject *s = box->Shape;
    for (u16 k = 0; k < 8; ++k) {
        FloatVector p{(float)s->Coords[k].X, (float)s->Coords[k].Y, (float)s->Coords[k].Z};
        const Matrix &m = box->Matrix;
        const float x = m.Row[0][0] * p.X + m.Row[0][1] * p.Y + m.Row[0][2] * p.Z + 100.7f;
        const float z = m.Row[2][0] * p.X + m.Row[2][1] * p.Y + m.Row[2][2] * p.Z - 200.0f;
        want += std::to_string((i32)x) + "," + std::to_string(s->Coords[k].Y) + "," +
                std::to_string((i32)z) + "\t; Point " + std::to_string(k) + "\n";
    }
    EXPECT_EQ(ReadFile("one.cdf"), want + "\n");
}

} // namespace
