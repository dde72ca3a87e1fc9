// The record tables: takers, counters, walkers and resets, and the mesh pool.
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "engine/world3d/collision.h"
#include "engine/world3d/light.h"
#include "engine/world3d/mesh_ram.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

using TakersTest = World3dTest;

// The third, fourth, sixth and seventh arguments of Open3d size the texture, rom object, ram
// object and light tables. Limits of 3, 2, 4 and 1 make each one small enough to fill completely,
// so the next take meets a table with no free record.
TEST_F(TakersTest, AFullTableAnswersNullWithoutAReport) {
    ASSERT_EQ(Open3d(-1, -1, 3, 2, -1, 4, 1, -1, -1, -1, nullptr), 0);
    // Takers hand out records in index order from a fresh table, so take number i must return
    // entry i.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AllocTexture(), &Textures[i]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(AllocRomObject(), &RomObjects[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AllocRamObject(), &RamObjects[i]);
    EXPECT_EQ(AllocLight(), &Lights[0]);
    // A full table is an ordinary answer, not an error: the caller gets null and has to test for
    // it.
    EXPECT_EQ(AllocTexture(), nullptr);
    EXPECT_EQ(AllocRomObject(), nullptr);
    EXPECT_EQ(AllocRamObject(), nullptr);
    EXPECT_EQ(AllocLight(), nullptr);
    EXPECT_EQ(
        CountFreeTextures() + CountFreeRomObjects() + CountFreeRamObjects() + CountFreeLights(), 0);
    EXPECT_EQ(Console(), "");
}

// A record given back with stale contents is taken clean.
TEST_F(TakersTest, TakersClearWhatTheRecordCarried) {
    ASSERT_EQ(OpenDefaults(), 0);
    Texture &t = Textures[0];
    // The 0x5A fill leaves a nonzero value in every byte, so a field the taker forgets to reset
    // shows up below.
    memset((void *)&t, 0x5A, sizeof t);
    // The flags are written after the fill, because the free bit is what lets the taker pick this
    // record again.
    t.Flags = TXF_FREE;
    ASSERT_EQ(AllocTexture(), &t);
    EXPECT_EQ(t.Name[0], 0);
    EXPECT_EQ(t.Type, 0);
    EXPECT_EQ(t.Flags, 0);
    EXPECT_EQ(t.Pixels, nullptr);
    EXPECT_EQ(t.Linked, nullptr);
    EXPECT_EQ(t.TCoords, nullptr);
    // An empty bitmap handle is -1, not 0, and the default colour below is white, so clearing the
    // record to zero bytes would not be enough.
    EXPECT_EQ(t.Bitmap, -1);
    EXPECT_EQ((std::vector<u8>{t.Red, t.Green, t.Blue}), (std::vector<u8>{255, 255, 255}));

    RamObject &r = RamObjects[0];
    memset((void *)&r, 0x5A, sizeof r);
    // A second bit is set beside the free bit to show that the taker removes only ROF_FREE and
    // leaves the other flags as they were.
    r.Flags = ROF_FREE | ROF_VISIBLE;
    ASSERT_EQ(AllocRamObject(), &r);
    EXPECT_EQ(r.Flags, (u32)ROF_VISIBLE);
    EXPECT_EQ(r.Shape, nullptr);
    for (u16 l = 0; l < DETAIL_LEVELS; ++l) {
        EXPECT_EQ(r.DetailShapes[l], nullptr);
        EXPECT_EQ(r.DetailDistances[l], 0u);
    }
    // The whole field is compared, not just its first byte, so bytes after a terminator count as
    // stale too.
    EXPECT_EQ(std::string(r.ParentName, NAMECHARS), std::string(NAMECHARS, '\0'));
    EXPECT_EQ(r.FBrights, nullptr);
    EXPECT_EQ(r.NBrights, nullptr);
    EXPECT_EQ(r.Cache, nullptr);
    // The frame starts at 255, another field whose cleared value is not zero.
    EXPECT_EQ(r.TextureFrame, 255);

    RomObject &s = RomObjects[0];
    memset((void *)&s, 0x5A, sizeof s);
    s.Flags = SHF_FREE | SHF_LIT;
    ASSERT_EQ(AllocRomObject(), &s);
    EXPECT_EQ(s.Flags, SHF_LIT);
    EXPECT_EQ(s.Name[0], 0);
    EXPECT_EQ(s.Coords, nullptr);
    EXPECT_EQ(s.Facets, nullptr);
    EXPECT_EQ(s.Normals, nullptr);
    EXPECT_EQ(s.Heights, nullptr);
    EXPECT_EQ(s.DepthOffset, 0);
    EXPECT_EQ(s.ScaleExponent, 0);

    Light &l = Lights[0];
    memset((void *)&l, 0x5A, sizeof l);
    l.Flags = LF_FREE | LF_ON;
    ASSERT_EQ(AllocLight(), &l);
    EXPECT_EQ(l.Flags, LF_ON);
    EXPECT_EQ(l.Name[0], 0);
    EXPECT_EQ(l.PositionObject, nullptr);
    EXPECT_EQ(l.TargetObject, nullptr);
}

TEST_F(TakersTest, WalkersVisitOnlyRecordsInUse) {
    ASSERT_EQ(Open3d(-1, -1, 6, 6, -1, -1, -1, -1, -1, -1, nullptr), 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(AllocTexture(), nullptr);
        ASSERT_NE(AllocRomObject(), nullptr);
    }
    // Setting the free bit by hand is enough to give a record back. Of six entries, five were
    // taken and 0 and 2 returned, which leaves 1, 3 and 4 in use and 0, 2 and 5 free.
    for (int i : {0, 2}) {
        Textures[i].Flags |= TXF_FREE;
        RomObjects[i].Flags |= SHF_FREE;
    }
    std::vector<int> forward, backward, shapesForward, shapesBackward;
    // Null starts a walk at either end of the table and null also ends it, so the same call serves
    // as first step and as next step.
    for (Texture *t = NextTexture(nullptr); t; t = NextTexture(t)) forward.push_back(t - Textures);
    for (Texture *t = PrevTexture(nullptr); t; t = PrevTexture(t)) backward.push_back(t - Textures);
    for (RomObject *r = NextRomObject(nullptr); r; r = NextRomObject(r))
        shapesForward.push_back(r - RomObjects);
    for (RomObject *r = PrevRomObject(nullptr); r; r = PrevRomObject(r))
        shapesBackward.push_back(r - RomObjects);
    EXPECT_EQ(forward, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(shapesForward, forward);
    EXPECT_EQ(shapesBackward, backward);
    EXPECT_EQ(CountFreeTextures(), 3);
    EXPECT_EQ(CountFreeRomObjects(), 3);
}

TEST_F(TakersTest, ResetLightsEmptiesTheListsAndRebuildsTheChain) {
    ASSERT_EQ(OpenDefaults(), 0);
    Light *a = AllocLight();
    strcpy(a->Name, "light1");
    // The light is put on list 3 by hand: the head of the free chain is unlinked, pointed at the
    // light and made the only node of that list.
    LightListNode *node = LightListFree;
    LightListFree = node->Next;
    node->Light = a;
    node->Next = nullptr;
    LightLists[3] = node;
    ASSERT_EQ(ResetLights(), 0);
    EXPECT_EQ(LightLists[3], nullptr);
    EXPECT_EQ(CountFreeLights(), MaxLights);
    EXPECT_EQ(a->Name[0], 0);
    // The bound on chain ends the loop even if the nodes form a ring. The count would then be
    // MaxLights + 1 and fail the check after the loop.
    int chain = 0;
    for (LightListNode *n = LightListFree; n && chain <= MaxLights; n = n->Next, ++chain)
        EXPECT_EQ(n, &LightListNodes[chain]);
    EXPECT_EQ(chain, MaxLights);

    a = AllocLight();
    a->PositionObject = &RamObjects[0];
    EXPECT_EQ(ClearLight(a), 0);
    // Clearing leaves LF_FREE as the whole flags word, while a take keeps the other bits.
    EXPECT_EQ(a->Flags, LF_FREE);
    EXPECT_EQ(a->PositionObject, nullptr);
    EXPECT_EQ(ClearLight(nullptr), -1);
}

// Boxes filed under a handle by hand, the way the collision reader files them:
// newest first, each on a node taken from the free chain.
class CollisionTakersTest : public TakersTest {
  protected:
    // Takes the first free volume and pushes it on the front of the handle's list, so the list
    // runs opposite to the order of the calls.
    void File(u16 handle, i16 id) {
        CollisionVolume *v = nullptr;
        for (i32 i = 0; i < MaxCollisionVols && !v; ++i)
            if (CollisionVolumes[i].Flags & CVF_FREE) v = &CollisionVolumes[i];
        ASSERT_NE(v, nullptr);
        // Plain assignment also drops CVF_FREE, so the next call moves on to the following volume.
        v->Flags = CVF_ENABLED;
        v->Id = id;
        CollisionListNode *node = CollisionListFree;
        // The free chain must move on before node->Next is overwritten, or the rest of the chain
        // would be lost.
        CollisionListFree = node->Next;
        node->Volume = v;
        node->Next = CollisionLists[handle];
        CollisionLists[handle] = node;
    }
    static int FreeChainLength() {
        int n = 0;
        // The limit on n keeps a chain that loops back on itself from hanging the test; it then
        // counts one more than MaxCollisionVols.
        for (CollisionListNode *c = CollisionListFree; c && n <= MaxCollisionVols; c = c->Next) ++n;
        return n;
    }
};

TEST_F(CollisionTakersTest, FreeingAHandleGivesEveryBoxBackOnce) {
    ASSERT_EQ(OpenDefaults(), 0);
    // These three boxes take volumes 0 to 2, and the box under handle 7 takes volume 3.
    for (i16 id : {4, 5, 6}) File(2, id);
    File(7, 9);
    ASSERT_EQ(FreeChainLength(), MaxCollisionVols - 4);
    EXPECT_EQ(FreeCollisions(2), 0);
    EXPECT_EQ(CollisionLists[2], nullptr);
    EXPECT_EQ(CollisionTreeRoots[2], nullptr);
    // Three of the four nodes are back; the one still out belongs to handle 7, which must not be
    // touched.
    EXPECT_EQ(FreeChainLength(), MaxCollisionVols - 1);
    for (i32 i = 0; i < 3; ++i) EXPECT_EQ(CollisionVolumes[i].Flags & CVF_FREE, CVF_FREE) << i;
    EXPECT_FALSE(CollisionVolumes[3].Flags & CVF_FREE);
    // A handle with an empty list answers -1, whether it was just freed or never used.
    EXPECT_EQ(FreeCollisions(2), -1);
    EXPECT_EQ((u16)FreeCollisions(10), 0xFFFF);

    ASSERT_EQ(ResetCollisionVolumes(), 0);
    EXPECT_EQ(CollisionLists[7], nullptr);
    EXPECT_EQ(FreeChainLength(), MaxCollisionVols);
    for (i32 i = 0; i < MaxCollisionVols; ++i) {
        ASSERT_EQ(CollisionVolumes[i].Id, 0);
        ASSERT_EQ(CollisionVolumes[i].Flags, CVF_FREE);
    }
}

class MeshRamTest : public TakersTest {
  protected:
    void OpenWithPool() {
        WriteFile("config3D.dat", "MeshNum 2\nMeshX 4\nMeshY 4\n");
        ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
        ASSERT_NE(MeshRam, nullptr);
    }
};

TEST_F(MeshRamTest, ThePoolServesExactlyItsEntries) {
    OpenWithPool();
    // Two grids of 4 by 4 with a factor of 2 make 64 entries, which is 128 bytes at two bytes
    // each; the reported size is 4 more.
    EXPECT_EQ(QMallocSize(MeshRam), 2u * 4 * 4 * 2 * 2 + 4);
    u16 *heights = nullptr;
    EXPECT_EQ(TakeMeshHeights(64, &heights), 0);
    EXPECT_EQ(heights, MeshRam);
    EXPECT_EQ(MeshRamLeft, 0u);
    u16 *info = nullptr;
    // Here -1 does not mean failure. The pool is used up, so the entry comes in a block of its
    // own, which the caller has to free.
    EXPECT_EQ(TakeMeshInfo(1, &info), -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(QMallocSize(info), 2u + 4);
    QFree(info);
    EXPECT_EQ(Console(), "");
}

TEST_F(MeshRamTest, WithoutAPoolEveryGridGetsABlockOfItsOwn) {
    ASSERT_EQ(OpenDefaults(), 0);
    EXPECT_EQ(MeshRam, nullptr);
    EXPECT_EQ(AllocateMeshRam(0, 4, 4), -1);
    EXPECT_EQ(AllocateMeshRam(2, -4, 4), -1);
    EXPECT_EQ(MeshRam, nullptr);
    u16 *heights = nullptr;
    EXPECT_EQ(TakeMeshHeights(10, &heights), -1);
    ASSERT_NE(heights, nullptr);
    EXPECT_EQ(QMallocSize(heights), 20u + 4);
    QFree(heights);
    EXPECT_EQ(FreeMeshRam(), -1);
}

TEST_F(MeshRamTest, ASecondPoolReplacesTheFirstWithAReport) {
    OpenWithPool();
    u64 withPool = QMallocUsage();
    HeadlessClearConsole();
    EXPECT_EQ(AllocateMeshRam(2, 4, 4), 0);
    EXPECT_EQ(Console(),
              "Error : Allocating mesh ram without Freeing it first.  Freeing it now.\n");
    // Unchanged memory use shows that the first pool was really released, and all 64 entries are
    // available again.
    EXPECT_EQ(QMallocUsage(), withPool);
    EXPECT_EQ(MeshRamLeft, 64u);
}

using MeshRamDeathTest = MeshRamTest;

// Two bytes an entry for four thousand million entries passes 32 bits.
TEST_F(MeshRamDeathTest, AnOwnBlockTooLargeToMakeIsReportedWithItsTag) {
    ASSERT_EQ(OpenDefaults(), 0);
    ::Console = 0;
    u16 *info = nullptr;
    // The statement runs in a child process, and the match is made against its standard error, so
    // dup2 sends standard output there.
    EXPECT_EXIT(
        {
            HeadlessSetEcho(true);
            dup2(2, 1);
            TakeMeshInfo(0xFFFFFFFFu, &info);
        },
        ::testing::ExitedWithCode(1), "Error : Error in Malloc : Memory for mesh info.");
}

} // namespace
