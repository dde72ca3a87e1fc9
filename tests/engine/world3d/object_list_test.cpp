// Object lists and the name cache: linking, walking, gathering by group, and
// lookups that never hand back a freed record or another list's instance.
#include <functional>
#include "tests/engine/world3d/instance_fixture.h"

namespace {

using ObjectListTest = InstanceTest;

TEST_F(ObjectListTest, AppendingAndPrependingLinkBothWays) {
    RomObject *box = Shape("box");
    RamObject *a = CreateRamObjectFromRom("a", box);
    RamObject *b = CreateRamObjectFromRom("b", box);
    RamObject *c = CreateRamObjectFromRom("c", box);
    // Nodes are taken from the head of the free chain, so the node the next append will use is
    // known in advance.
    ObjectListNode *first = ObjectListFree;
    ASSERT_EQ(AppendToObjectList(a, 5), 0);
    EXPECT_EQ(ObjectLists[5], first);
    EXPECT_EQ(first->Next, nullptr);
    EXPECT_EQ(first->Prev, nullptr);
    // The chain's new head must not keep a Prev link to the node that was just taken from it.
    EXPECT_EQ(ObjectListFree->Prev, nullptr);
    ASSERT_EQ(PrependToObjectList(b, 5), 0);
    EXPECT_EQ(Names(5), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(first->Prev, ObjectLists[5]);
    ASSERT_EQ(AppendToObjectList(c, 5), 0);
    EXPECT_EQ(Names(5), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(first->Next->Prev, first);
    // Lists run from 0 to 9, so -1 and 10 are the nearest numbers outside on either side.
    for (i16 bad : {-1, 10}) {
        EXPECT_EQ(AppendToObjectList(a, bad), -1);
        EXPECT_EQ(PrependToObjectList(a, bad), -1);
    }
    EXPECT_EQ(AppendToObjectList(nullptr, 6), -1);
    // Six nodes are in use: each of the three creations linked its instance into list 0, and list
    // 5 holds three more. The refused calls took none.
    EXPECT_EQ(FreeNodes(), MaxRObjects - 6);

    EXPECT_EQ(ReleaseObjectListNodes(10), -1);
    EXPECT_EQ(ReleaseObjectListNodes(5), 0);
    EXPECT_EQ(ObjectLists[5], nullptr);
    EXPECT_EQ(FreeNodes(), MaxRObjects - 3);
    // Releasing the nodes of a list leaves the instances alone: the three records stay taken and
    // remain linked in list 0.
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects - 3);
}

// The names of a list read backwards from its tail by the Prev links, each of
// which must answer the Next link that led to it; at most one more step than
// the list has nodes, so a loop shows as a wrong walk rather than a hang.
std::vector<std::string> BackwardNames(u16 list) {
    ObjectListNode *tail = ObjectLists[list];
    if (!tail) return {};
    EXPECT_EQ(tail->Prev, nullptr) << "the head has no Prev";
    u32 count = 1;
    while (tail->Next && count <= MaxRObjects) {
        EXPECT_EQ(tail->Next->Prev, tail);
        tail = tail->Next, ++count;
    }
    std::vector<std::string> names;
    for (ObjectListNode *n = tail; n && names.size() <= count; n = n->Prev)
        names.push_back(n->Object ? n->Object->Name : "(none)");
    return names;
}

TEST_F(ObjectListTest, UnlinkingFirstMiddleAndLastNodesKeepsBothDirections) {
    RomObject *box = Shape("box");
    for (const char *name : {"a", "b", "c", "d", "e"}) CreateRamObjectFromRom(name, box);
    struct Case {
        std::vector<std::string> unlinked; // in this order
        std::vector<std::string> left;
    };
    // The cases take out the head, a middle node and the tail, then both ends, neighbours in the
    // middle, all but the head, and finally the whole list.
    const Case cases[] = {
        {{"a"}, {"b", "c", "d", "e"}},   {{"c"}, {"a", "b", "d", "e"}},
        {{"e"}, {"a", "b", "c", "d"}},   {{"a", "e"}, {"b", "c", "d"}},
        {{"c", "b", "d"}, {"a", "e"}},   {{"e", "d", "c", "b"}, {"a"}},
        {{"a", "b", "c", "d", "e"}, {}},
    };
    for (const Case &c : cases) {
        // The instances stay in list 0 throughout and are looked up there. Only their extra nodes
        // in list 5 are taken apart and rebuilt for each case.
        for (const char *name : {"a", "b", "c", "d", "e"})
            ASSERT_EQ(AppendToObjectList(FindRamObject(name, 0), 5), 0);
        for (const std::string &name : c.unlinked) {
            ObjectListNode *node = ObjectLists[5];
            while (node && node->Object->Name != name) node = node->Next;
            ASSERT_NE(node, nullptr) << name;
            // Unlinking detaches the node and clears its links but does not free it.
            // ReturnObjectListNode has to follow, or the count of free nodes at the end of the
            // case comes out short.
            UnlinkObjectListNode(5, node);
            EXPECT_EQ(node->Next, nullptr) << name;
            EXPECT_EQ(node->Prev, nullptr) << name;
            ReturnObjectListNode(node);
        }
        EXPECT_EQ(Names(5), c.left) << c.unlinked.size() << " unlinked from " << c.unlinked[0];
        EXPECT_EQ(BackwardNames(5), std::vector<std::string>(c.left.rbegin(), c.left.rend()))
            << c.unlinked.size() << " unlinked from " << c.unlinked[0];
        // The walkers of the current list go the same two ways.
        CurrentObjectList = 5;
        std::vector<std::string> forward, backward;
        // The size check ends the walk if damaged links form a loop. An intact list never reaches
        // it, having at most four names left.
        for (ObjectListNode *n = NextObjectListNode(nullptr, 0); n && forward.size() <= 5;
             n = NextObjectListNode(n, 0))
            forward.push_back(n->Object->Name);
        for (ObjectListNode *n = PrevObjectListNode(nullptr, 0); n && backward.size() <= 5;
             n = PrevObjectListNode(n, 0))
            backward.push_back(n->Object->Name);
        // List 0 must be current again, as it was before the walkers were pointed at list 5.
        CurrentObjectList = 0;
        EXPECT_EQ(forward, c.left);
        EXPECT_EQ(backward, std::vector<std::string>(c.left.rbegin(), c.left.rend()));
        if (HasFailure()) {
            // Releasing a list whose links disagree would never end.
            ObjectLists[5] = nullptr;
            return;
        }
        ReleaseObjectListNodes(5);
        // The five nodes still in use are those of list 0.
        EXPECT_EQ(FreeNodes(), MaxRObjects - 5);
    }
}

TEST_F(ObjectListTest, OpenObjectListFindsTheFirstEmptyList) {
    RomObject *box = Shape("box");
    RamObject *a = CreateRamObjectFromRom("a", box);
    // Creating the instance put it into list 0, so list 1 is the first without nodes.
    EXPECT_EQ(OpenObjectList(), 1);
    for (i16 list = 1; list < 10; ++list) AppendToObjectList(a, list);
    EXPECT_EQ(OpenObjectList(), -1);
    // A list counts as empty as soon as it has no nodes, so releasing list 7 makes it the one to
    // be found.
    ReleaseObjectListNodes(7);
    EXPECT_EQ(OpenObjectList(), 7);
}

using ObjectListDeathTest = ObjectListTest;

TEST_F(ObjectListDeathTest, NodeExhaustionIsFatalAndWithTheReportDroppedTakesNothing) {
    Close3d(0);
    // The sixth argument limits the layer to two nodes. Creating the instance uses one in list 0
    // and the append to list 1 uses the other, leaving none for list 2.
    ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, 2, -1, -1, -1, -1, nullptr), 0);
    RamObject *a = CreateRamObjectFromRom("a", Shape("box"));
    ASSERT_EQ(AppendToObjectList(a, 1), 0);
    EXPECT_EXIT(Fatal([&] { AppendToObjectList(a, 2); }), ::testing::ExitedWithCode(4),
                "Error : No more RAM object list nodes. Increase MaxRObjects.");
    // With Warnings at -1 the error is not fatal and the calls return -1 instead. List 2 must then
    // stay empty rather than half linked.
    Warnings = -1;
    EXPECT_EQ(AppendToObjectList(a, 2), -1);
    EXPECT_EQ(PrependToObjectList(a, 2), -1);
    EXPECT_EQ(ObjectLists[2], nullptr);
}

TEST_F(ObjectListTest, WalkersSkipFreeRecordsAndFilterByFlags) {
    RomObject *box = Shape("box");
    // A new instance goes to the head of its list, so creating them from e down to a makes the
    // list read a, b, c, d, e.
    for (const char *name : {"e", "d", "c", "b", "a"}) CreateRamObjectFromRom(name, box);
    FindRamObject("b", 0)->Flags |= ROF_CACHED;
    FindRamObject("d", 0)->Flags |= ROF_ROTATED;
    // c gets the flag as well, so that a walk filtered by ROF_ROTATED would show it if its
    // released record were not skipped.
    FindRamObject("c", 0)->Flags |= ROF_ROTATED;
    ReleaseRamObject(FindRamObject("c", 0), NO_HANDLE);
    auto walk = [](bool forward, u32 mask) {
        std::string seen;
        for (ObjectListNode *n = forward ? NextObjectListNode(nullptr, mask)
                                         : PrevObjectListNode(nullptr, mask);
             n; n = forward ? NextObjectListNode(n, mask) : PrevObjectListNode(n, mask))
            seen += n->Object->Name;
        return seen;
    };
    EXPECT_EQ(walk(true, 0), "abde");
    EXPECT_EQ(walk(false, 0), "edba");
    // One matching flag is enough: b has only ROF_CACHED and d only ROF_ROTATED. A mask of 0
    // filters nothing out.
    EXPECT_EQ(walk(true, ROF_ROTATED | ROF_CACHED), "bd");
    EXPECT_EQ(walk(false, ROF_ROTATED), "d");
    CurrentObjectList = 3;
    EXPECT_EQ(walk(true, 0), "");
    // An out-of-range current list is walked as an empty one.
    CurrentObjectList = 10;
    EXPECT_EQ(walk(true, 0), "");
    EXPECT_EQ(walk(false, 0), "");
}

TEST_F(ObjectListTest, AddToObjectListGathersAGroupRangeThatMayWrap) {
    RomObject *box = Shape("box");
    const u16 groups[] = {0, 1, 5, 6, 50, 89, 90, 99, 100, 65535};
    for (u16 g : groups) {
        char name[8];
        snprintf(name, sizeof name, "g%u", g);
        CreateRamObjectFromRom(name, box)->Group = g;
    }
    // The list is walked from its head: the last created first.
    struct Case {
        u16 first, last, top;
        std::vector<std::string> joined;
    };
    // With first below last the range is plain and top plays no part. Otherwise it wraps: 90, 5,
    // 99 takes groups 90 to 99 and 0 to 5, leaving out 100 and 65535. Equal bounds wrap too, so 6,
    // 6, 6 also gathers 5, 1 and 0.
    const Case cases[] = {
        {90, 5, 99, {"g99", "g90", "g5", "g1", "g0"}},
        {5, 90, 0, {"g90", "g89", "g50", "g6", "g5"}},
        {6, 6, 6, {"g6", "g5", "g1", "g0"}},
        {100, 0, 65535, {"g65535", "g100", "g0"}},
    };
    for (const Case &c : cases) {
        HeadlessClearConsole();
        // The instances go into the first empty list, whose number is returned. They keep the
        // order of list 0, and one line is printed for each.
        const i16 list = AddToObjectList(c.first, c.last, c.top);
        EXPECT_EQ(list, 1) << c.first << "," << c.last;
        EXPECT_EQ(Names(1), c.joined) << c.first << "," << c.last;
        std::string printed;
        for (const std::string &name : c.joined) printed += "Added " + name + "\n";
        EXPECT_EQ(Console(), printed);
        ReleaseObjectListNodes(1);
    }
    // Gathering adds nodes and moves nothing: list 0 still holds all the instances, and its nodes
    // are the only ones in use once list 1 is released.
    EXPECT_EQ(Names(0).size(), std::size(groups));
    EXPECT_EQ(FreeNodes(), MaxRObjects - (i32)std::size(groups));
    // A free record in the list is not gathered.
    ReleaseRamObject(FindRamObject("g90", 0), NO_HANDLE);
    EXPECT_EQ(AddToObjectList(89, 95, 0), 1);
    EXPECT_EQ(Names(1), std::vector<std::string>{"g89"});
    ReleaseObjectListNodes(1);
    RamObject *any = FindRamObject("g0", 0);
    // With a node in each of the lists 1 to 9 there is no empty list left to gather into, so the
    // call fails.
    for (i16 list = 1; list < 10; ++list) AppendToObjectList(any, list);
    EXPECT_EQ(AddToObjectList(0, 100, 0), -1);
}

// An instance gathered into another list and then destroyed through its own
// list leaves both: the record it frees is taken by the next creation, which
// must not turn up in the gathered list nor be destroyed with it.
TEST_F(ObjectListTest, ADestroyedInstanceLeavesEveryListThatSharedIt) {
    RomObject *box = Shape("box");
    // There are three ways to destroy: by name, by list, and by purging what was created. Each has
    // to remove the instance from list 1 as well, though none is told about that list.
    const std::function<void(RamObject *)> destroyers[] = {
        [](RamObject *o) { DestroyRamObject(o->Name, -1); },
        [](RamObject *) { DestroyAllRamObjects(0); },
        [](RamObject *) { PurgeCreatedRamObjects(); },
    };
    for (const auto &destroy : destroyers) {
        RamObject *a = CreateRamObjectFromRom("a", box);
        a->Group = 7;
        ASSERT_EQ(AddToObjectList(7, 7, 0), 1);
        ASSERT_EQ(Names(1), std::vector<std::string>{"a"});
        destroy(a);
        EXPECT_TRUE(Names(1).empty());
        RamObject *b = CreateRamObjectFromRom("b", box);
        ASSERT_EQ(b, a); // the freed record is taken again
        // A stale node in list 1 would now point at b, since b sits in the record that a had.
        // Destroying list 1 would then free b, which the next two checks rule out.
        DestroyAllRamObjects(1);
        EXPECT_FALSE(b->Flags & ROF_FREE);
        EXPECT_EQ(FindRamObject("b", 0), b);
        DestroyAllRamObjects(0);
        EXPECT_EQ(FreeNodes(), MaxRObjects);
    }
}

TEST_F(ObjectListTest, AListThatCannotBeFinishedIsGivenBack) {
    Close3d(0);
    // Of four nodes the three creations take three, so gathering runs out at its second instance.
    // The single node already used for list 1 must come back, which is why one is free at the end.
    ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, 4, -1, -1, -1, -1, nullptr), 0);
    RomObject *box = Shape("box");
    for (const char *name : {"a", "b", "c"}) CreateRamObjectFromRom(name, box);
    Warnings = -1;
    EXPECT_EQ(AddToObjectList(0, 0, 0), -1);
    EXPECT_EQ(ObjectLists[1], nullptr);
    EXPECT_EQ(FreeNodes(), 1);
}

TEST_F(ObjectListTest, NamesOfOneByteSumShareABucketOfEightSlots) {
    RomObject *box = Shape("box");
    // Nine names of one byte sum, the first created last in the list.
    const char *names[] = {"abc", "acb", "bac", "bca", "cab", "cba", "aad", "ada", "daa"};
    // The bucket follows from the sum of the bytes: 97 + 98 + 99 and 97 + 97 + 100 are both 294,
    // so the order of the letters makes no difference.
    for (const char *name : names) ASSERT_EQ(Bucket(name), Bucket("abc"));
    for (const char *name : names) CreateRamObjectFromRom(name, box);
    // The cache is filled by looking names up, in this order: the first eight take slots 0 to 7,
    // and the ninth finds the bucket full and replaces "abc".
    for (const char *name : names) ASSERT_NE(FindRamObject(name, 0), nullptr);
    auto slots = Slots("abc");
    EXPECT_STREQ(slots[0].first->Name, "daa"); // the ninth took slot 0
    for (u16 k = 1; k < 8; ++k) EXPECT_STREQ(slots[k].first->Name, names[k]);
    // A hit is answered from its slot; "abc" is walked for again into slot 0.
    EXPECT_STREQ(FindRamObject("acb", 0)->Name, "acb");
    EXPECT_EQ(Slots("abc"), slots);
    EXPECT_STREQ(FindRamObject("abc", 0)->Name, "abc");
    // It is slot 0 again and not slot 1: a full bucket does not hand out its slots in turn.
    EXPECT_STREQ(Slots("abc")[0].first->Name, "abc");
}

TEST_F(ObjectListTest, MissesAreNeverCachedAndEachListTakesItsOwnSlot) {
    RomObject *box = Shape("box");
    RamObject *inZero = CreateRamObjectFromRom("car", box);
    // New instances join the current list. A name needs to be unique only within its list, so the
    // second "car" keeps its name.
    CurrentObjectList = 1;
    RamObject *inOne = CreateRamObjectFromRom("car", box);
    // The slots are copied before the first lookup, to show that the failed lookups below leave no
    // trace in them.
    const auto empty = Slots("car");
    EXPECT_EQ(FindRamObject("car", 2), nullptr);
    // "rac" shares the bucket of "car", so names have to be compared in full. "Car" checks that
    // case matters.
    EXPECT_EQ(FindRamObject("rac", 0), nullptr);
    EXPECT_EQ(FindRamObject("Car", 0), nullptr);
    EXPECT_EQ(Slots("car"), empty);
    EXPECT_EQ(FindRamObject("car", 0), inZero);
    EXPECT_EQ(FindRamObject("car", 1), inOne);
    EXPECT_EQ(FindRamObject("car", 0), inZero);
    auto slots = Slots("car");
    // A slot holds the record together with the list it was found in, so the two cars do not
    // displace each other. The repeated lookup in list 0 used its existing slot, and slot 2 stays
    // empty.
    EXPECT_EQ(slots[0], std::make_pair(inZero, (u16)0));
    EXPECT_EQ(slots[1], std::make_pair(inOne, (u16)1));
    EXPECT_EQ(slots[2].first, nullptr);
    EXPECT_EQ(FindRamObject(nullptr, 0), nullptr);
    EXPECT_EQ(FindRamObject("car", 10), nullptr);
    EXPECT_EQ(FindRamObject("car", NO_HANDLE), nullptr);
}

// Each case leaves a cached slot that once answered correctly; what it
// answered must not come back.
TEST_F(ObjectListTest, TheCacheNeverAnswersWithAFreedRecordOrAnotherListsInstance) {
    RomObject *box = Shape("box");
    struct Case {
        const char *label;
        void (*act)(RamObject *o, RomObject *box);
    };
    // The last two cases are the hardest: the new car may take the very record the old slot points
    // at, under the same name. Only its list, 1 instead of 0, tells that the slot is out of date.
    const Case cases[] = {
        {"list nodes released", [](RamObject *, RomObject *) { ReleaseObjectListNodes(0); }},
        {"record released", [](RamObject *o, RomObject *) { ReleaseRamObject(o, NO_HANDLE); }},
        {"destroyed, made again as car in list 1",
         [](RamObject *, RomObject *box) {
             DestroyRamObject("car", -1);
             CurrentObjectList = 1;
             CreateRamObjectFromRom("car", box);
             CurrentObjectList = 0;
         }},
        {"list destroyed, made again as car in list 1",
         [](RamObject *, RomObject *box) {
             DestroyAllRamObjects(0);
             CurrentObjectList = 1;
             CreateRamObjectFromRom("car", box);
             CurrentObjectList = 0;
         }},
    };
    for (const Case &c : cases) {
        DestroyAllRamObjects(NO_HANDLE);
        CurrentObjectList = 0;
        RamObject *o = CreateRamObjectFromRom("car", box);
        // This lookup is also what puts the instance into the cache, so the action that follows
        // leaves a stale slot behind.
        ASSERT_EQ(FindRamObject("car", 0), o) << c.label;
        c.act(o, box);
        EXPECT_EQ(FindRamObject("car", 0), nullptr) << c.label;
        // NO_HANDLE does not mean a search through all lists here: the last two cases leave a car
        // in list 1, and it must not be found.
        EXPECT_EQ(AddressRamObject("car", NO_HANDLE), nullptr) << c.label;
    }
}

TEST_F(ObjectListTest, TwoInstancesOfOneNameAreFoundFirstInListOrder) {
    RomObject *box = Shape("box");
    // The records are allocated and named by hand because CreateRamObjectFromRom never gives a
    // name twice in one list. The last check shows it making "post0" instead.
    RamObject *a = AllocRamObject(), *b = AllocRamObject();
    strcpy(a->Name, "post");
    strcpy(b->Name, "post");
    AppendToObjectList(a, 0);
    AppendToObjectList(b, 0);
    EXPECT_EQ(FindRamObject("post", 0), a);
    EXPECT_STREQ(CreateRamObjectFromRom("post", box)->Name, "post0");
}

} // namespace
