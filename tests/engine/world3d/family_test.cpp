// Families: built from any member of a car's tree, worked on as one, put back
// where they were; the limits of children, handles and nodes.
#include <cmath>
#include "engine/core/qmalloc.h"
#include "engine/world3d/family.h"
#include "engine/world3d/placement.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

// Builds small parent-and-child trees of instances and checks what the family calls make of them.
// The tests follow one path: link instances, call CreateFamily for a handle, act on the tree
// through that handle, then look at the instances, the node pool and the console text. Nodes and
// handles come from tables shared by all families, so many checks count free nodes before and
// after a call. Expected handle numbers rely on a test starting with no handle in use.
class FamilyTest : public InstanceTest {
  protected:
    void SetUp() override {
        InstanceTest::SetUp();
        box = Shape("box");
    }
    // A body carrying so many parts named part0, part1, ..., made after it.
    RamObject *Car(const char *body, int parts, const char *part = "part") {
        RamObject *b = CreateRamObjectFromRom(body, box);
        for (int i = 0; i < parts; ++i) {
            char name[NAMECHARS];
            snprintf(name, sizeof name, "%s%d", part, i);
            RamObject *p = CreateRamObjectFromRom(name, box);
            // Adoption goes by name, so two cars in one test need different part prefixes, or the
            // second would name parts of the first.
            EXPECT_EQ(AdoptRamObject(body, p->Name, NO_HANDLE, NO_HANDLE), 0);
        }
        return b;
    }
    // Counts by walking the whole pool, so it must not be called between CloseFamilies and
    // InitFamilies, when FamilyPool is null.
    static i32 FreeFamilyNodes() {
        i32 n = 0;
        for (u16 i = 0; i < FAMILY_NODES; ++i) n += (FamilyPool[i].Flags & FAMF_FREE) != 0;
        return n;
    }
    // The tree as text: name(children...).
    static std::string Tree(const Family *node) {
        // A dash stands for a root with no instance, which is what an unknown name gives.
        std::string s = node->Object ? node->Object->Name : "-";
        if (!node->ChildCount) return s;
        s += "(";
        // Recurses in stored child order, with a space before all but the first child, so the text
        // checks order as well as shape.
        for (i16 k = 0; k < node->ChildCount; ++k) s += (k ? " " : "") + Tree(node->Children[k]);
        return s + ")";
    }
    RomObject *box = nullptr;
};

TEST_F(FamilyTest, AnyMemberGivesTheWholeTreeFromItsTop) {
    Car("body", 4, "wheel");
    CreateRamObjectFromRom("driver", box);
    AdoptRamObject("body", "driver", NO_HANDLE, NO_HANDLE);
    CreateRamObjectFromRom("helmet", box);
    AdoptRamObject("driver", "helmet", NO_HANDLE, NO_HANDLE);
    CreateRamObjectFromRom("stranger", box);
    // Children come in list order: the newest first.
    const std::string tree = "body(driver(helmet) wheel3 wheel2 wheel1 wheel0)";
    // The three declarators are evaluated left to right, which is why the handles can be expected
    // as 0, 1 and 2.
    const i16 fromBody = CreateFamily("body"), fromWheel = CreateFamily("wheel2"),
              fromHelmet = CreateFamily("helmet");
    EXPECT_EQ(std::vector<i16>({fromBody, fromWheel, fromHelmet}), (std::vector<i16>{0, 1, 2}));
    for (i16 h : {fromBody, fromWheel, fromHelmet}) EXPECT_EQ(Tree(GetFamily(h)), tree) << h;
    EXPECT_EQ(GetFamily(fromBody)->ChildCount, 5);
    // Families share no nodes, even over the same tree: body, driver, helmet and four wheels make
    // 7 nodes, taken three times. The unrelated stranger adds none.
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES - 3 * 7);
    EXPECT_EQ(Console(), "");

    // Not found: a handle with an empty root.
    const i16 none = CreateFamily("ghost");
    ASSERT_EQ(none, 3);
    EXPECT_EQ(GetFamily(none)->Object, nullptr);
    EXPECT_EQ(GetFamily(none)->ChildCount, 0);
    // An empty family is still a valid handle, so operations on it succeed with 0 and simply find
    // no member to change.
    EXPECT_EQ(OrFamilyFlags(none, 0x200), 0);
    EXPECT_EQ(RestoreFamily(none), 0);
}

// An instance pointer is the instance itself, even where its name is shared.
TEST_F(FamilyTest, AnInstancePointerBuildsFromThatInstance) {
    RamObject *first = AllocRamObject(), *second = AllocRamObject();
    for (RamObject *o : {first, second}) {
        strcpy(o->Name, "post");
        AppendToObjectList(o, 0);
    }
    RamObject *sign = CreateRamObjectFromRom("sign", box);
    // Linked by hand because adoption takes names, and the name "post" cannot say which of the two
    // is meant.
    sign->Parent = second;
    sign->Flags |= ROF_PARENTED;
    const i16 byName = CreateFamily("post"), byPointer = CreateFamily(second);
    EXPECT_EQ(Tree(GetFamily(byName)), "post");
    EXPECT_EQ(GetFamily(byName)->Object, first);
    EXPECT_EQ(Tree(GetFamily(byPointer)), "post(sign)");
    EXPECT_EQ(GetFamily(byPointer)->Object, second);
    EXPECT_EQ(GetFamily(CreateFamily((RamObject *)nullptr))->Object, nullptr);
}

TEST_F(FamilyTest, MemberOperationsReachEveryMemberStillInUse) {
    RamObject *body = Car("body", 3);
    const i16 h = CreateFamily("part1");
    // An unrelated bit, set to show that the AND and OR below change only the bits they are asked
    // to.
    body->Flags |= 0x4000;
    // As a mask, -2 has every bit set but the lowest, so this clears ROF_VISIBLE and keeps the
    // rest.
    ASSERT_EQ(AndFamilyFlags(h, -2), 0);
    ASSERT_EQ(OrFamilyFlags(h, 0x200), 0);
    ASSERT_EQ(SetFamilyGroup(h, 77), 0);
    // 65535 is 0xFFFF, which reads back as -1 in a signed 16-bit value.
    ASSERT_EQ(SetFamilyDepthBias(h, 65535), 0);
    for (const char *name : {"body", "part0", "part1", "part2"}) {
        const RamObject *o = FindRamObject(name, 0);
        EXPECT_EQ(o->Flags & (ROF_VISIBLE | 0x200 | ROF_MADE_IN_CODE), 0x200u | ROF_MADE_IN_CODE)
            << name;
        EXPECT_EQ(o->Group, 77) << name;
        EXPECT_EQ(o->DepthBias, -1) << name;
    }
    EXPECT_EQ(body->Flags & 0x4000, 0x4000u);
    // A member destroyed meanwhile is skipped; its record taken again by
    // another instance is not touched.
    DestroyRamObject("part2", -1);
    RamObject *newcomer = CreateRamObjectFromRom("newcomer", box);
    ASSERT_EQ(SetFamilyGroup(h, 5), 0);
    EXPECT_EQ(newcomer->Group, 0);
    EXPECT_EQ(body->Group, 5);
    // -1 and 32 lie outside the handle range, while 9 is inside it but holds no family. Destroying
    // such a handle counts as success, unlike the other operations.
    for (i16 bad : {-1, 32, 9}) {
        EXPECT_EQ(OrFamilyFlags(bad, 1), -1) << bad;
        EXPECT_EQ(AndFamilyFlags(bad, 1), -1) << bad;
        EXPECT_EQ(SetFamilyGroup(bad, 1), -1) << bad;
        EXPECT_EQ(SetFamilyDepthBias(bad, 1), -1) << bad;
        EXPECT_EQ(RestoreFamily(bad), -1) << bad;
        EXPECT_EQ(DestroyFamily(bad), 0) << bad;
    }
}

TEST_F(FamilyTest, RestoringPutsMembersBackTruncatedUnderTheirParents) {
    RamObject *body = Car("body", 2, "wheel");
    RamObject *wheel0 = FindRamObject("wheel0", 0), *wheel1 = FindRamObject("wheel1", 0);
    // Fractions are dropped toward zero, not rounded down: 10.75 comes back as 10 and -3.5 as -3.
    // The 1e9 shows that a large whole coordinate survives.
    body->Position = FloatVector{10.75f, -3.5f, 1e9f};
    wheel0->Position = FloatVector{-0.9f, 2.0f, 99.99f};
    const i16 h = CreateFamily("body");
    // The family was made before these changes, so it holds the earlier places and links for
    // RestoreFamily to return to.
    body->Position = FloatVector{0, 0, 0};
    MoveRamObject("wheel0", 5, 5, 5, NO_HANDLE);
    OrphanRamObject("wheel1", NO_HANDLE);
    // A turned member whose count has reached 32 is made orthonormal again.
    for (int k = 0; k < 31; ++k) RotateRamObject("wheel0", 11, 0, 0, NO_HANDLE);
    // Set directly so that the count is exactly 32 when the restore looks at it, whatever the
    // turns above left there.
    wheel0->RotationCount = 32;
    wheel0->Flags |= ROF_CACHED;
    FloatVector4 cache[4];
    wheel0->Cache = cache;
    ASSERT_EQ(RestoreFamily(h), 0);
    EXPECT_EQ(std::vector<float>({body->Position.X, body->Position.Y, body->Position.Z}),
              (std::vector<float>{10.0f, -3.0f, 1e9f}));
    EXPECT_EQ(std::vector<float>({wheel0->Position.X, wheel0->Position.Y, wheel0->Position.Z}),
              (std::vector<float>{-0.0f, 2.0f, 99.0f}));
    EXPECT_EQ(wheel1->Parent, body);
    EXPECT_EQ(wheel1->Flags & (ROF_PARENTED | ROF_ADOPTED | ROF_DETACHED),
              (u32)(ROF_PARENTED | ROF_ADOPTED));
    EXPECT_EQ(wheel0->RotationCount, 0);
    // A cached instance that has been moved back must have its cache marked stale, or the old
    // contents would still pass as current.
    EXPECT_TRUE(wheel0->Flags & ROF_CACHE_STALE);
    // A member gone is skipped, its children still put back.
    RamObject *hub = CreateRamObjectFromRom("hub", box);
    AdoptRamObject("wheel0", "hub", NO_HANDLE, NO_HANDLE);
    const i16 h2 = CreateFamily("hub");
    ASSERT_EQ(Tree(GetFamily(h2)), "body(wheel1 wheel0(hub))");
    DestroyRamObject("wheel0", -1);
    hub->Position = FloatVector{1, 1, 1};
    ASSERT_EQ(RestoreFamily(h2), 0);
    EXPECT_EQ(hub->Position.X, 0.0f);
    // The hub's recorded parent was wheel0, now gone, so it gets its position back but no parent;
    // it is not handed up to body.
    EXPECT_EQ(hub->Parent, nullptr);
    EXPECT_EQ(wheel1->Parent, body);
}

TEST_F(FamilyTest, PrintFamilyIndentsEachGeneration) {
    Car("body", 2, "wheel");
    CreateRamObjectFromRom("hub", box);
    AdoptRamObject("wheel0", "hub", NO_HANDLE, NO_HANDLE);
    // The second argument is the starting depth: 1 gives the root one tab, and each generation
    // below adds another. The printed count covers direct children only.
    ASSERT_EQ(PrintFamily(GetFamily(CreateFamily("body")), 1), 0);
    EXPECT_EQ(Console(), "\tObject : body. Children : 2\n"
                         "\t\tObject : wheel1. Children : 0\n"
                         "\t\tObject : wheel0. Children : 1\n"
                         "\t\t\tObject : hub. Children : 0\n");
    EXPECT_EQ(PrintFamily(nullptr, 0), -1);
}

TEST_F(FamilyTest, DestroyingGivesEveryNodeBack) {
    Car("body", 5);
    const i16 a = CreateFamily("body"), b = CreateFamily("part3");
    // One body and five parts make 6 nodes, held once for each of the two families.
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES - 12);
    EXPECT_EQ(DestroyFamily(a), 0);
    EXPECT_EQ(GetFamily(a), nullptr);
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES - 6);
    // Destroying the same handle twice is harmless and frees nothing more; the handle is then
    // given out again by the next CreateFamily.
    EXPECT_EQ(DestroyFamily(a), 0);
    EXPECT_EQ(CreateFamily("part0"), a);
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES - 12);
    // Closing the layer gives the pool back; InitFamilies makes it again.
    const u64 open = QMallocUsage();
    ASSERT_EQ(CloseFamilies(), 0);
    EXPECT_EQ(FamilyPool, nullptr);
    EXPECT_LT(QMallocUsage(), open);
    EXPECT_EQ(GetFamily(b), nullptr);
    EXPECT_EQ(CreateFamily("body"), -1);
    ASSERT_EQ(InitFamilies(), 0);
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES);
    // A second InitFamilies on an open layer must not add a second pool, which the unchanged
    // memory use below confirms.
    ASSERT_EQ(InitFamilies(), 0);
    EXPECT_EQ(QMallocUsage(), open);
}

TEST_F(FamilyTest, TheEngineServicesAnswerAboutParentsAndNodes) {
    Car("body", 3);
    EXPECT_STREQ(GetParentOf("part1")->Name, "body");
    EXPECT_EQ(GetParentOf("body"), nullptr);
    EXPECT_EQ(GetParentOf("ghost"), nullptr);
    // Children count from 0 in list order, newest first, so index 0 is part2 and index 2 is part0.
    EXPECT_STREQ(FindNthChild("body", 0)->Name, "part2");
    EXPECT_STREQ(FindNthChild("body", 2)->Name, "part0");
    EXPECT_EQ(FindNthChild("body", 3), nullptr);
    EXPECT_EQ(FindNthChild("body", -1), nullptr);
    EXPECT_EQ(FindNthChild("part0", 0), nullptr);
    // Finding only looks: the node stays marked free until TakeFamilyNode claims it and clears its
    // flags.
    Family *free = FindFamilyNode();
    EXPECT_EQ(free, &FamilyPool[0]);
    EXPECT_TRUE(free->Flags & FAMF_FREE);
    Family *taken = TakeFamilyNode();
    EXPECT_EQ(taken, free);
    EXPECT_EQ(taken->Flags, 0);
    EXPECT_EQ(FindFamilyNode(), &FamilyPool[1]);
    // 31 is the last valid handle; 32 is refused.
    EXPECT_EQ(SetFamily(31, taken), 0);
    EXPECT_EQ(GetFamily(31), taken);
    EXPECT_EQ(SetFamily(32, taken), -1);
    EXPECT_EQ(GetFamily(-1), nullptr);
}

using FamilyDeathTest = FamilyTest;

// Eight children fill a node; the ninth is fatal before anything is written.
TEST_F(FamilyDeathTest, ANinthChildIsFatalAndWithTheReportDroppedNothingIsKept) {
    Car("eight", 8);
    const i16 h = CreateFamily("eight");
    ASSERT_EQ(h, 0);
    EXPECT_EQ(GetFamily(h)->ChildCount, 8);
    Car("nine", 9, "n");
    const i32 free = FreeFamilyNodes();
    // The death test runs in a child process, so the fatal exit leaves this process's pool and
    // handles as they were.
    EXPECT_EXIT(Fatal([] { CreateFamily("nine"); }), ::testing::ExitedWithCode(7),
                "Error : Object has too many children. Increase MAXCHILDREN.");
    // With the report dropped, the call returns here instead of exiting, so the clean-up after a
    // failed build can be checked.
    Warnings = -1;
    EXPECT_EQ(CreateFamily("n4"), -1);
    EXPECT_EQ(FreeFamilyNodes(), free);
    EXPECT_EQ(GetFamily(1), nullptr);
}

TEST_F(FamilyTest, RunningOutOfNodesOrHandlesIsReportedAndTakesNothing) {
    Car("body", 5);
    // Leaves 4 nodes free where the car needs 6, so the build fails partway and must return the
    // nodes it had already taken.
    for (i32 k = 0; k < FAMILY_NODES - 4; ++k) ASSERT_NE(TakeFamilyNode(), nullptr);
    EXPECT_EQ(CreateFamily("body"), -1);
    EXPECT_EQ(Console(), "Error : No more family nodes. Increase MAXFAMILYNODES.\n");
    EXPECT_EQ(FreeFamilyNodes(), 4);
    EXPECT_EQ(GetFamily(0), nullptr);

    HeadlessClearConsole();
    // Starts the pool afresh, which also recovers the nodes taken by hand above, since no handle
    // holds them.
    InitFamilies();
    // An unknown name still uses up a handle and one node for its empty root, a cheap way to fill
    // the table.
    for (i16 h = 0; h < (i16)MAXFAMILIES; ++h) ASSERT_EQ(CreateFamily("ghost"), h);
    EXPECT_EQ(CreateFamily("body"), -1);
    EXPECT_EQ(Console(), "Error : No more free family handles. Increase MAXFAMILIES.\n");
    // Only the empty roots are still held; the refused car kept no nodes.
    EXPECT_EQ(FreeFamilyNodes(), FAMILY_NODES - (i32)MAXFAMILIES);
}

} // namespace
