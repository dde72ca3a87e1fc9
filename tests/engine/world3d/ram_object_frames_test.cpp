// Instance services shared with the renderer: the twelve frame slots and the
// texture frame byte by name or handle, baked brights back into the shape,
// and the matrix made orthonormal again after 32 turns.
#include <cmath>
#include <cstring>
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

class RamObjectFramesTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
    }
    // A named instance in a list, linked by hand.
    RamObject *Named(const char *name, u16 list = 0) {
        RamObject *o = AllocRamObject();
        EXPECT_NE(o, nullptr);
        strcpy(o->Name, name);
        ObjectListNode *node = ObjectListFree;
        ObjectListFree = node->Next;
        *node = ObjectListNode{o, ObjectLists[list], nullptr};
        if (ObjectLists[list]) ObjectLists[list]->Prev = node;
        ObjectLists[list] = node;
        return o;
    }
};

TEST_F(RamObjectFramesTest, FrameSlotsByNameAndByHandle) {
    RamObject *car = Named("car");
    RamObject *bus = Named("bus", 1);
    RamObjectHandles[3] = bus;
    for (u16 slot = 0; slot < ANIM_FRAME_SLOTS; ++slot)
        EXPECT_EQ(SetRamObjectAnimFrame("car", slot, (u8)(slot * 20), NO_HANDLE), 0) << slot;
    for (u16 slot = 0; slot < ANIM_FRAME_SLOTS; ++slot)
        EXPECT_EQ(GetRamObjectAnimFrame("car", slot, NO_HANDLE), (i8)(slot * 20)) << slot;
    EXPECT_EQ(GetRamObjectAnimFrame("car", 11, NO_HANDLE), (i8)220);
    EXPECT_EQ(SetRamObjectAnimFrame("car", 12, 1, NO_HANDLE), -1);
    EXPECT_EQ(GetRamObjectAnimFrame("car", 12, NO_HANDLE), 0);
    EXPECT_EQ(car->TextureFrame, NO_TEXTURE_FRAME);
    EXPECT_EQ(GetRamObjectFrame("car", NO_HANDLE), 255);
    EXPECT_EQ(SetRamObjectFrame("car", 4, NO_HANDLE), 0);
    EXPECT_EQ(car->TextureFrame, 4);
    // A handle selects from the table whatever the name; bus is not in the
    // current list by name.
    EXPECT_EQ(SetRamObjectFrame("car", 9, 3), 0);
    EXPECT_EQ(bus->TextureFrame, 9);
    EXPECT_EQ(GetRamObjectFrame("bus", NO_HANDLE), 0);
    EXPECT_EQ(SetRamObjectAnimFrame(nullptr, 5, 200, 3), 0);
    EXPECT_EQ(bus->ParentName[5], (char)200);
    // Not found: a missing name, a handle past the table, an empty entry, a
    // freed record.
    struct Miss {
        const char *name;
        u16 handle;
    };
    RamObjectHandles[4] = Named("gone");
    RamObjectHandles[4]->Flags |= ROF_FREE;
    for (const Miss &m :
         {Miss{"van", NO_HANDLE}, Miss{"car", 1000}, Miss{"car", 5}, Miss{"car", 4}}) {
        EXPECT_EQ(GetRamObjectAnimFrame(m.name, 0, m.handle), 0) << m.handle;
        EXPECT_EQ(SetRamObjectAnimFrame(m.name, 0, 1, m.handle), -1) << m.handle;
        EXPECT_EQ(GetRamObjectFrame(m.name, m.handle), 0) << m.handle;
        EXPECT_EQ(SetRamObjectFrame(m.name, 1, m.handle), -1) << m.handle;
    }
    EXPECT_EQ(FindRamObject("car", 10), nullptr);
    CurrentObjectList = 1;
    EXPECT_EQ(FindRamObject("bus", 1), bus);
    EXPECT_EQ(GetRamObjectFrame("bus", NO_HANDLE), 9);
}

TEST_F(RamObjectFramesTest, BakedBrightsGoBackIntoALitShape) {
    RamObject *lamp = Named("lamp");
    RomObject shape{};
    RomCoord coords[3]{};
    u8 brights[3] = {10, 20, 30};
    shape.PointCount = 3;
    shape.Coords = coords;
    lamp->Shape = &shape;
    lamp->NBrights = brights;
    EXPECT_EQ(RestoreRomBrights("lamp"), -1);
    EXPECT_EQ(coords[1].Brightness, 0);
    shape.Flags = SHF_LIT;
    EXPECT_EQ(RestoreRomBrights("lamp"), 0);
    EXPECT_EQ(coords[0].Brightness, 10);
    EXPECT_EQ(coords[2].Brightness, 30);
    EXPECT_EQ(RestoreRomBrights("post"), -1);
    lamp->NBrights = nullptr;
    EXPECT_EQ(RestoreRomBrights("lamp"), -1);
}

// After 31 turns the matrix is left alone; the 32nd makes its rows
// orthonormal and starts the count again. A cached object's cache is marked
// stale by every call.
TEST_F(RamObjectFramesTest, TheMatrixIsMadeOrthonormalAfter32Turns) {
    RamObject *o = Named("spin");
    FloatVector4 cache[1];
    Matrix drifted{};
    SetIdentityMatrix(&drifted);
    drifted.Row[0][0] = 1.01f, drifted.Row[0][1] = 0.02f, drifted.Row[2][2] = 0.98f;
    o->Matrix = drifted;
    o->RotationCount = 31;
    o->Flags |= ROF_CACHED;
    EXPECT_EQ(OrthonormaliseMatrix(o), o->Flags);
    EXPECT_FALSE(o->Flags & ROF_CACHE_STALE); // no cache block
    o->Cache = cache;
    EXPECT_TRUE(OrthonormaliseMatrix(o) & ROF_CACHE_STALE);
    EXPECT_EQ(memcmp(&o->Matrix, &drifted, sizeof drifted), 0);
    EXPECT_EQ(o->RotationCount, 31);
    o->RotationCount = 32;
    OrthonormaliseMatrix(o);
    EXPECT_EQ(o->RotationCount, 0);
    for (u32 a = 0; a < 3; ++a)
        for (u32 b = 0; b < 3; ++b) {
            float dot = 0;
            for (u32 j = 0; j < 3; ++j) dot += o->Matrix.Row[a][j] * o->Matrix.Row[b][j];
            EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f) << a << " " << b;
        }
    EXPECT_NEAR(o->Matrix.Row[2][2], 1.0f, 1e-6f);
    EXPECT_EQ(OrthonormaliseMatrix(nullptr), 0u);
}

} // namespace
