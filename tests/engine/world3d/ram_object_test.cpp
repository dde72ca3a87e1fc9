// Placed instances: creation with unique names, destruction and what it gives
// back, handles, brights, and an instance's shapes.
#include <set>
#include "engine/world3d/matrix.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

using RamObjectTest = InstanceTest;

// Each name asked for stays in use, so a case depends on those before it. A taken name gets the
// lowest free number added at its end, and only the current list is searched: "Car" is given
// unchanged in list 1 although list 0 has one.
TEST_F(RamObjectTest, NamesAreMadeUniqueWithinTheCurrentList) {
    RomObject *box = Shape("box");
    struct Case {
        u16 list;
        const char *asked;
        const char *given;
    };
    // Names hold 11 characters. With a one-digit number the stem is first cut to 8, which leaves
    // room for three digits: "LongNameXYZ" becomes "LongName" and then "LongName0". "Car0" is
    // itself taken by the second case, so it grows to "Car00". A null name counts as the empty
    // one, which the case before it has used, so all that is left is the number.
    const Case cases[] = {
        {0, "Car", "Car"},
        {0, "Car", "Car0"},
        {0, "Car", "Car1"},
        {1, "Car", "Car"},
        {0, "Car0", "Car00"},
        {0, "LongNameXYZ", "LongNameXYZ"},
        {0, "LongNameXYZ", "LongName0"},
        {0, "TwentyCharactersLong", "TwentyChara"},
        {0, "TwentyCharactersLong", "TwentyCh0"},
        {0, "", ""},
        {0, nullptr, "0"},
    };
    for (const Case &c : cases) {
        CurrentObjectList = c.list;
        RamObject *o = CreateRamObjectFromRom(c.asked, box);
        ASSERT_NE(o, nullptr) << c.given;
        EXPECT_STREQ(o->Name, c.given);
    }
    EXPECT_EQ(Names(1), std::vector<std::string>{"Car"});
    EXPECT_EQ(Console(), "");
}

TEST_F(RamObjectTest, AThousandCopiesOfAnElevenCharacterNameStayWithinEleven) {
    Close3d(0);
    // The sixth argument sets the number of instance records. The loop below makes 1002 and
    // destroys none, so 1100 is enough.
    ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, 1100, -1, -1, -1, -1, nullptr), 0);
    RomObject *box = Shape("box");
    std::set<std::string> names;
    RamObject *o = nullptr;
    for (int i = 0; i < 1002; ++i) {
        o = CreateRamObjectFromRom("ElevenChars", box);
        ASSERT_NE(o, nullptr);
        ASSERT_LE(strlen(o->Name), 11u);
        names.insert(o->Name);
        // The first instance takes the plain name, so instance i gets number i - 1: the second
        // ends in 0, and i == 1000 ends in 999.
        if (i == 1) {
            EXPECT_STREQ(o->Name, "ElevenCh0");
        }
        if (i == 1000) {
            EXPECT_STREQ(o->Name, "ElevenCh999");
        }
    }
    // Number 1000 has four digits, so the stem gives up one more character: 7 + 4 is still 11. The
    // set then shows that shortening the stem made no two names alike.
    EXPECT_STREQ(o->Name, "ElevenC1000");
    EXPECT_EQ(names.size(), 1002u);
    // A number freed by a destruction is the first taken again.
    ASSERT_EQ(DestroyRamObject("ElevenCh500", -1), 0);
    EXPECT_STREQ(CreateRamObjectFromRom("ElevenChars", box)->Name, "ElevenCh500");
}

TEST_F(RamObjectTest, ANewInstanceIsVisibleMadeInCodeAtTheOriginAtTheHead) {
    RomObject *lit = Shape("lit", 40, 3, SHF_LIT | SHF_FACET_BRIGHTS);
    CurrentObjectList = 2;
    ASSERT_NE(CreateRamObject("first", "lit"), nullptr);
    RamObject *o = CreateRamObject("second", "lit");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(LastCreatedRamObject, o);
    EXPECT_EQ(Names(2), (std::vector<std::string>{"second", "first"}));
    // New nodes go in at the head, so the head must have no Prev and the node it pushed down must
    // point back to it.
    EXPECT_EQ(ObjectLists[2]->Prev, nullptr);
    EXPECT_EQ(ObjectLists[2]->Next->Prev, ObjectLists[2]);
    EXPECT_EQ(o->Shape, lit);
    // The whole word is compared, so a stray flag such as ROF_PARENTED or ROF_FREE on a new record
    // would fail here.
    EXPECT_EQ(o->Flags, (u32)(ROF_VISIBLE | ROF_MADE_IN_CODE));
    EXPECT_EQ(IsIdentityMatrix(&o->Matrix), 0);
    EXPECT_EQ(o->Position.X + o->Position.Y + o->Position.Z, 0.0f);
    EXPECT_EQ(o->Angles[0] | o->Angles[1] | o->Angles[2], 0);
    EXPECT_EQ(o->Group, 0);
    EXPECT_EQ(o->DepthBias, 0);
    EXPECT_EQ(o->Parent, nullptr);
    EXPECT_EQ(o->TextureFrame, NO_TEXTURE_FRAME);
    // 40 points take two entries, 3 facets one.
    ASSERT_NE(o->NBrights, nullptr);
    ASSERT_NE(o->FBrights, nullptr);
    // A pool entry is 32 bytes, so the distance from the start of the pool divided by 32 is the
    // entry's index. BrightsFlags holds the length of the run at that index.
    EXPECT_EQ(BrightsFlags[(o->NBrights - BrightsPool) / 32], 2);
    EXPECT_EQ(BrightsFlags[(o->FBrights - BrightsPool) / 32], 1);
    // Both instances own their brights even though they share one shape: 2 x (2 + 1) entries.
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights - 6);
}

TEST_F(RamObjectTest, AMissingShapeIsASeriousReportAndMakesNothing) {
    RomObject *freed = Shape("gone");
    // The pointer to this shape stays usable, and only the flag marks it as free. Creation has to
    // test the flag as well as null.
    freed->Flags = SHF_FREE;
    const i32 records = CountFreeRamObjects();
    EXPECT_EQ(CreateRamObject("a", "nowhere"), nullptr);
    EXPECT_EQ(CreateRamObject("a", nullptr), nullptr);
    EXPECT_EQ(CreateRamObjectFromRom("a", nullptr), nullptr);
    EXPECT_EQ(CreateRamObjectFromRom("a", freed), nullptr);
    std::string four;
    for (int i = 0; i < 4; ++i) four += "Error : Cannot find ROM object. \n";
    EXPECT_EQ(Console(), four);
    // A refused creation must keep neither a record nor a node, or repeated failures would use up
    // the tables.
    EXPECT_EQ(CountFreeRamObjects(), records);
    EXPECT_EQ(FreeNodes(), MaxRObjects);
    EXPECT_EQ(LastCreatedRamObject, nullptr);
}

using RamObjectDeathTest = RamObjectTest;

// Records and nodes run out separately: the nodes go when the node pool is
// used by other lists, the records when they are taken without nodes.
TEST_F(RamObjectDeathTest, ExhaustionIsFatalAndWithTheReportDroppedLeavesTheTablesWhole) {
    Close3d(0);
    // Three records come with three nodes. The instance "a" uses one of each, and the two appends
    // use the other nodes, so the next creation finds a record but no node.
    ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, 3, -1, -1, -1, -1, nullptr), 0);
    RomObject *box = Shape("box");
    RamObject *a = CreateRamObjectFromRom("a", box);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(AppendToObjectList(a, 4), 0);
    ASSERT_EQ(AppendToObjectList(a, 5), 0);
    // The exit happens in a child process, so the tables here are unchanged and the same call can
    // be tried again below.
    EXPECT_EXIT(Fatal([&] { CreateRamObjectFromRom("b", box); }), ::testing::ExitedWithCode(4),
                "Error : No room in RAM object linked list.");
    // With the report dropped the call returns to its caller, which is the only way to see what a
    // failed creation leaves behind.
    Warnings = -1;
    EXPECT_EQ(CreateRamObjectFromRom("b", box), nullptr);
    // Three records less the one "a" holds: the failed creation kept none.
    EXPECT_EQ(CountFreeRamObjects(), 2);

    Warnings = 2;
    // Now the other way round: two nodes come back, and the two remaining records are taken
    // directly, without nodes.
    ReleaseObjectListNodes(4);
    ReleaseObjectListNodes(5);
    ASSERT_NE(AllocRamObject(), nullptr);
    ASSERT_NE(AllocRamObject(), nullptr);
    EXPECT_EXIT(Fatal([&] { CreateRamObjectFromRom("b", box); }), ::testing::ExitedWithCode(4),
                "Error : No more RAM objects.");
    Warnings = -1;
    EXPECT_EQ(CreateRamObjectFromRom("b", box), nullptr);
    EXPECT_EQ(FreeNodes(), 2);
    EXPECT_EQ(Names(0), std::vector<std::string>{"a"});
    // A failed creation must leave the last created instance as it was, and not null or half made.
    EXPECT_EQ(LastCreatedRamObject, a);
}

TEST_F(RamObjectTest, DestroyingGivesBackTheRecordItsNodeHandlesAndBrights) {
    Shape("lit", 40, 3, SHF_LIT | SHF_FACET_BRIGHTS);
    RamObject *o = CreateRamObject("car", "lit");
    ASSERT_NE(CreateRamObject("other", "lit"), nullptr);
    // Every call takes a new slot, even for the same object, so destruction has to clear both.
    const u16 h1 = GetRamObjectHandle("car"), h2 = GetRamObjectHandle("car");
    ASSERT_EQ(h1, 0);
    ASSERT_EQ(h2, 1);
    EXPECT_EQ(DestroyRamObject("car", -1), 0);
    EXPECT_EQ(o->Flags, (u32)ROF_FREE);
    EXPECT_EQ(o->Name[0], 0);
    EXPECT_EQ(o->FBrights, nullptr);
    EXPECT_EQ(o->NBrights, nullptr);
    EXPECT_EQ(o->TextureFrame, NO_TEXTURE_FRAME);
    EXPECT_EQ(HandlesInUse(), 0);
    EXPECT_EQ(Names(0), std::vector<std::string>{"other"});
    EXPECT_EQ(ObjectLists[0]->Prev, nullptr);
    EXPECT_EQ(FreeNodes(), MaxRObjects - 1);
    // The three entries still out belong to "other": two for its 40 points and one for its 3
    // facets.
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights - 3);

    // By handle, and the free chain is a stack: the node given back is taken next.
    const u16 h = GetRamObjectHandle("other");
    // The only node left in the list is remembered here, because after the destruction it can be
    // reached only through the free chain.
    ObjectListNode *node = ObjectLists[0];
    EXPECT_EQ(DestroyRamObject(nullptr, (i16)h), 0);
    EXPECT_EQ(ObjectListFree, node);
    // "other" was the last one created, so the pointer is cleared with it and does not lead to a
    // free record.
    EXPECT_EQ(LastCreatedRamObject, nullptr);
    ExpectAllFree();
    EXPECT_EQ(Console(), "");
}

TEST_F(RamObjectTest, DestroyingWhatIsNotThereChangesNothing) {
    RomObject *box = Shape("box");
    CurrentObjectList = 3;
    RamObject *elsewhere = CreateRamObjectFromRom("elsewhere", box);
    const u16 h = GetRamObjectHandle("elsewhere");
    CurrentObjectList = 0;
    ASSERT_NE(CreateRamObjectFromRom("here", box), nullptr);
    struct Case {
        const char *name;
        i16 handle;
        const char *printed;
    };
    // A handle of -1 selects by name, in the current list only. Slot 999 is in the table but
    // empty, 1000 is the first number past its end, and -2 must not be taken for the "no handle"
    // value.
    const Case cases[] = {
        {"ghost", -1, "Can't find RAM object to destroy : ghost (handle == -1)\n"},
        {"elsewhere", -1, "Can't find RAM object to destroy : elsewhere (handle == -1)\n"},
        {"x", 999, "Can't find RAM object to destroy : x (handle == 999)\n"},
        {"x", 1000, "Can't find RAM object to destroy : x (handle == 1000)\n"},
        {"x", -2, "Can't find RAM object to destroy : x (handle == -2)\n"},
        // Found by its handle, but not in the current list.
        {"x", (i16)h, ""},
    };
    for (const Case &c : cases) {
        HeadlessClearConsole();
        EXPECT_EQ(DestroyRamObject(c.name, c.handle), -1) << c.name << c.handle;
        EXPECT_EQ(Console(), c.printed);
    }
    // The refused destruction must not be half done: the record, its handle and its node in list 3
    // all stay.
    EXPECT_EQ(elsewhere->Flags, (u32)(ROF_VISIBLE | ROF_MADE_IN_CODE));
    EXPECT_EQ(RamObjectHandles[h], elsewhere);
    EXPECT_EQ(Names(0), std::vector<std::string>{"here"});
    EXPECT_EQ(Names(3), std::vector<std::string>{"elsewhere"});
}

TEST_F(RamObjectTest, ChildrenOfAFreedParentAreLeftWithoutOne) {
    RomObject *box = Shape("box");
    RamObject *body = CreateRamObjectFromRom("body", box);
    RamObject *wheel = CreateRamObjectFromRom("wheel", box);
    CurrentObjectList = 1;
    RamObject *far = CreateRamObjectFromRom("far", box);
    CurrentObjectList = 0;
    // One child shares the parent's list and the other is in list 1, so clearing the links has to
    // reach beyond the current list.
    for (RamObject *child : {wheel, far}) {
        child->Parent = body;
        child->Flags |= ROF_PARENTED;
    }
    ASSERT_EQ(DestroyRamObject("body", -1), 0);
    for (RamObject *child : {wheel, far}) {
        EXPECT_EQ(child->Parent, nullptr) << child->Name;
        EXPECT_EQ(child->Flags & ROF_PARENTED, 0u) << child->Name;
    }
    // The record is taken again by the next instance; had the wheel kept its
    // pointer, giving the new one the wheel as a parent would close a loop.
    RamObject *again = CreateRamObjectFromRom("again", box);
    EXPECT_EQ(again, body);
    EXPECT_EQ(wheel->Parent, nullptr);

    // The same through the other ways of freeing a record; the child in
    // another list is reached as well.
    enum Way { RELEASE, PURGE, DESTROY_LIST };
    // The child is in list 1 and the parent in list 0, which is current. Purging and destroying
    // list 0 therefore free the parent alone, and the child survives to be looked at.
    for (Way way : {RELEASE, PURGE, DESTROY_LIST}) {
        DestroyAllRamObjects(NO_HANDLE);
        CurrentObjectList = 1;
        RamObject *child = CreateRamObjectFromRom("child", box);
        CurrentObjectList = 0;
        RamObject *parent = CreateRamObjectFromRom("parent", box);
        child->Parent = parent;
        child->Flags |= ROF_PARENTED;
        if (way == RELEASE) ReleaseRamObject(parent, NO_HANDLE);
        if (way == PURGE) PurgeCreatedRamObjects();
        if (way == DESTROY_LIST) DestroyAllRamObjects(0);
        EXPECT_EQ(child->Parent, nullptr) << way;
        EXPECT_EQ(child->Flags & ROF_PARENTED, 0u) << way;
    }
}

TEST_F(RamObjectTest, DestroyingAListOrAllOfThemEmptiesThemAndKeepsTheCurrentList) {
    RomObject *lit = Shape("lit", 40, 3, SHF_LIT);
    for (u16 list : {0, 4, 9}) {
        CurrentObjectList = list;
        for (const char *name : {"a", "b", "c"})
            ASSERT_NE(CreateRamObjectFromRom(name, lit), nullptr);
        GetRamObjectHandle("b");
    }
    CurrentObjectList = 4;
    // List 10 is one past the last. NO_HANDLE means all lists to DestroyAllRamObjects, but
    // DestroyObjectList refuses it; the count of nine records below shows that neither call freed
    // anything.
    EXPECT_EQ(DestroyAllRamObjects(10), -1);
    EXPECT_EQ(DestroyObjectList(NO_HANDLE), -1);
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects - 9);
    // List 9 goes while list 4 is current. Three of the nine records come back, and one of the
    // three handles is cleared with its "b".
    EXPECT_EQ(DestroyObjectList(9), 0);
    EXPECT_EQ(ObjectLists[9], nullptr);
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects - 6);
    EXPECT_EQ(HandlesInUse(), 2);
    EXPECT_EQ(CurrentObjectList, 4);
    EXPECT_EQ(DestroyAllRamObjects(NO_HANDLE), 0);
    for (ObjectListNode *list : ObjectLists) EXPECT_EQ(list, nullptr);
    EXPECT_EQ(HandlesInUse(), 0);
    ExpectAllFree();
}

TEST_F(RamObjectTest, PurgingRemovesOnlyTheCurrentListsInstancesMadeInCode) {
    RomObject *box = Shape("box");
    for (const char *name : {"a", "b", "c", "d"}) CreateRamObjectFromRom(name, box);
    CurrentObjectList = 1;
    CreateRamObjectFromRom("other", box);
    CurrentObjectList = 0;
    // Without this flag an instance counts as not made in code, so the purge must pass over "b"
    // and "d". The survivors are neither first nor next to each other, so nodes are unlinked while
    // the walk goes on.
    FindRamObject("b", 0)->Flags &= ~ROF_MADE_IN_CODE;
    FindRamObject("d", 0)->Flags &= ~ROF_MADE_IN_CODE;
    const u16 h = GetRamObjectHandle("c");
    EXPECT_EQ(PurgeCreatedRamObjects(), 0);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(Names(1), std::vector<std::string>{"other"});
    EXPECT_EQ(RamObjectHandles[h], nullptr);
    // Nodes are still held by "d", "b" and "other".
    EXPECT_EQ(FreeNodes(), MaxRObjects - 3);
}

TEST_F(RamObjectTest, ReleasingFreesTheRecordAndItsHandlesButNoNode) {
    Shape("lit", 40, 3, SHF_LIT);
    RamObject *o = CreateRamObject("car", "lit");
    const u16 a = GetRamObjectHandle("car"), b = GetRamObjectHandle("car");
    EXPECT_EQ(ReleaseRamObject(nullptr, NO_HANDLE), -1);
    // A handle outside the table refuses the whole call, and the record is not freed, as the flags
    // below show.
    EXPECT_EQ(ReleaseRamObject(o, 1000), -1);
    EXPECT_EQ(o->Flags, (u32)(ROF_VISIBLE | ROF_MADE_IN_CODE));
    EXPECT_EQ(ReleaseRamObject(o, a), 0);
    EXPECT_EQ(RamObjectHandles[a], nullptr);
    EXPECT_EQ(RamObjectHandles[b], o); // the slot given only
    EXPECT_TRUE(o->Flags & ROF_FREE);
    // Unlike destruction, a release leaves the name in place, so lookups must go by ROF_FREE and
    // not by an empty name.
    EXPECT_STREQ(o->Name, "car");
    EXPECT_EQ(o->NBrights, nullptr);
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights);
    EXPECT_EQ(Names(0), std::vector<std::string>{"car"}); // the node stays
    // Neither the name nor the other handle finds the free record.
    EXPECT_EQ(FindRamObject("car", 0), nullptr);
    EXPECT_EQ(AddressRamObject(nullptr, b), nullptr);
    // The list still has its one node, but the walk skips nodes whose record is free and so
    // reaches the end.
    EXPECT_EQ(NextObjectListNode(nullptr, 0), nullptr);
}

TEST_F(RamObjectTest, HandlesAreSlotsOfTheTable) {
    RomObject *box = Shape("box");
    RamObject *car = CreateRamObjectFromRom("car", box);
    EXPECT_EQ(GetRamObjectHandle("ghost"), NO_HANDLE);
    EXPECT_EQ(HandlesInUse(), 0);
    u16 h[3];
    for (u16 &k : h) k = GetRamObjectHandle("car");
    EXPECT_EQ(std::vector<u16>(h, h + 3), (std::vector<u16>{0, 1, 2}));
    for (u16 k : h) EXPECT_EQ(AddressRamObject("ignored", k), car);
    // With -1 every slot of the named object is freed, and the result is how many there were. The
    // call further down passes the object itself, and then the name is not used.
    EXPECT_EQ(FreeRamObjectHandle("car", -1, nullptr), 3);
    EXPECT_EQ(HandlesInUse(), 0);
    for (u16 &k : h) k = GetRamObjectHandle("car");
    EXPECT_EQ(FreeRamObjectHandle("ignored", -1, car), 3);

    const u16 one = GetRamObjectHandle("car");
    struct Case {
        i16 handle;
        i16 result;
    };
    // A single slot gives 1 when freed. The second try finds it empty and fails, like an empty
    // slot, a number past the table and a negative one.
    for (Case c :
         {Case{(i16)one, 1}, Case{(i16)one, -1}, Case{999, -1}, Case{1000, -1}, Case{-2, -1}})
        EXPECT_EQ(FreeRamObjectHandle(nullptr, c.handle, nullptr), c.result) << c.handle;
    // A bad handle does not fall back to the name: "car" exists, yet the result is null.
    for (u16 bad : {(u16)999, (u16)1000, (u16)0xFFFE})
        EXPECT_EQ(AddressRamObject("car", bad), nullptr);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(FreeRamObjectHandle("ghost", -1, nullptr), -1);
    EXPECT_EQ(Console(), "Ram ghost Was NULL!\n");
}

TEST_F(RamObjectDeathTest, AFullHandleTableIsFatalEvenForAMissingName) {
    RomObject *box = Shape("box");
    CreateRamObjectFromRom("car", box);
    for (u16 k = 0; k < MAXRAMOBJECTHANDLES; ++k) ASSERT_EQ(GetRamObjectHandle("car"), k);
    // The table is found to be full before the name is looked up, so even "ghost" ends in the
    // fatal report and not in NO_HANDLE.
    EXPECT_EXIT(Fatal([] { GetRamObjectHandle("ghost"); }), ::testing::ExitedWithCode(4),
                "Error : No more RAM object handles. Increase MAXRAMOBJECTHANDLES.");
    Warnings = -1;
    EXPECT_EQ(GetRamObjectHandle("car"), NO_HANDLE);
    EXPECT_EQ(HandlesInUse(), MAXRAMOBJECTHANDLES);
}

TEST_F(RamObjectTest, BrightsRunsAreWholeEntriesTakenFirstFit) {
    struct Case {
        i16 count;
        u8 entries;
    };
    // A run takes count / 32 + 1 entries, so an exact multiple gets one more: 31 fits in one
    // entry, 32 takes two and 64 three. Each run is freed before the next, so first fit starts at
    // the pool's beginning every time.
    for (Case c : {Case{0, 1}, Case{31, 1}, Case{32, 2}, Case{63, 2}, Case{64, 3}}) {
        u8 *run = AllocBrights(c.count);
        ASSERT_EQ(run, BrightsPool) << c.count;
        // Every entry of a run carries the run's length, not just the first, and the entry after
        // it must stay 0.
        for (u8 k = 0; k < c.entries; ++k) EXPECT_EQ(BrightsFlags[k], c.entries) << c.count;
        EXPECT_EQ(BrightsFlags[c.entries], 0) << c.count;
        EXPECT_EQ(FreeBrights(run), 0);
        EXPECT_EQ(FreeBrightsEntries(), MaxBrights);
    }
    // A gap of two entries takes a two-entry run, not a three-entry one.
    u8 *a = AllocBrights(40), *b = AllocBrights(0), *c = AllocBrights(0);
    EXPECT_EQ(FreeBrights(a), 0);
    // Runs a, b and c hold entries 0-1, 2 and 3. A count of 70 needs three entries, so it passes
    // over the gap at 0-1 and starts at entry 4, right after c.
    EXPECT_EQ(AllocBrights(70), c + 32);
    EXPECT_EQ(AllocBrights(32), a);
    EXPECT_EQ(b, BrightsPool + 64);

    EXPECT_EQ(AllocBrights(-1), nullptr);
    // In order: null, an address before the pool, one inside an entry, one just past the end, and
    // an entry that is not in use.
    for (u8 *bad : {(u8 *)nullptr, BrightsPool - 32, b + 1, BrightsPool + 32 * (size_t)MaxBrights,
                    BrightsPool + 32 * 20})
        EXPECT_EQ(FreeBrights(bad), -1);
    EXPECT_EQ(FreeBrights(b), 0);
    EXPECT_EQ(FreeBrights(b), -1);
    EXPECT_EQ(Console(), "");
}

TEST_F(RamObjectTest, WhenBrightsRunOutTheRunIsNullNeverStale) {
    Close3d(0);
    WriteFile("config3D.dat", "MaxBrights 4\n");
    // With four entries in the pool, "small" takes entry 0 for its 20 points, while "large" would
    // need 200 / 32 + 1 = 7 and can never fit.
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    Shape("small", 20, 1, SHF_LIT);
    Shape("large", 200, 1, SHF_LIT);
    RamObject *o = CreateRamObject("car", "small");
    ASSERT_NE(o->NBrights, nullptr);
    ASSERT_NE(AllocBrights(60), nullptr); // entries 1 and 2
    HeadlessClearConsole();
    // The old run goes back first, yet the seven entries do not fit.
    EXPECT_EQ(SetRomObject("car", "large", NO_HANDLE), 0);
    EXPECT_EQ(o->NBrights, nullptr);
    EXPECT_EQ(BrightsFlags[0], 0);
    EXPECT_EQ(Console(), "Error : Out of Brights ram. Increase MaxBrights.\n");
    HeadlessClearConsole();
    RamObject *p = CreateRamObject("car", "large");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->NBrights, nullptr);
    EXPECT_EQ(Console(), "Error : Out of Brights ram. Increase MaxBrights.\n");
}

TEST_F(RamObjectTest, ARunLongerThanItsLengthByteHoldsIsRefused) {
    Close3d(0);
    WriteFile("config3D.dat", "MaxBrights 600\n");
    ASSERT_EQ(OpenDefaults("config3D.dat"), 0);
    // 255 x 32 - 1 bytes make 254 + 1 = 255 entries, the most that the one-byte length can hold.
    u8 *longest = AllocBrights(255 * 32 - 1);
    ASSERT_EQ(longest, BrightsPool);
    EXPECT_EQ(BrightsFlags[254], 255);
    HeadlessClearConsole();
    // One byte more makes 256 entries. 345 of the 600 are still free, so the refusal comes from
    // the length and not from lack of room; a length cut to a byte would read 0, the mark of a
    // free entry.
    EXPECT_EQ(AllocBrights(255 * 32), nullptr);
    EXPECT_EQ(Console(), "Error : Out of Brights ram. Increase MaxBrights.\n");
    EXPECT_EQ(FreeBrights(longest), 0);
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights);
}

TEST_F(RamObjectTest, ShapesAndDetailLevelsRefitTheBrights) {
    RomObject *plain = Shape("plain", 100, 100);
    RomObject *lit = Shape("lit", 40, 3, SHF_LIT);
    RomObject *facets = Shape("facets", 5, 70, SHF_FACET_BRIGHTS);
    RomObject *both = Shape("both", 80, 10, SHF_LIT | SHF_FACET_BRIGHTS);
    ASSERT_NE(CreateRamObject("car", "plain"), nullptr);
    RamObject *o = FindRamObject("car", 0);
    EXPECT_EQ(o->NBrights, nullptr);
    EXPECT_EQ(SetRomObject("car", "lit", NO_HANDLE), 0);
    EXPECT_EQ(GetRamObjectRom("car", NO_HANDLE), lit);
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights - 2);
    EXPECT_EQ(SetRomObject("car", "nothing", NO_HANDLE), -1);
    EXPECT_EQ(SetRomObject("ghost", "lit", NO_HANDLE), -1);
    EXPECT_EQ(GetRamObjectRom("ghost", NO_HANDLE), nullptr);

    // Levels: the largest counts among the shapes that keep each kind.
    EXPECT_EQ(SetRamObjectDetailLevel("car", 4, "lit", 10, NO_HANDLE), -1);
    EXPECT_EQ(SetRamObjectDetailLevel("car", -1, "lit", 10, NO_HANDLE), -1);
    EXPECT_EQ(SetRamObjectDetailLevel("car", 0, "nothing", 10, NO_HANDLE), -1);
    EXPECT_EQ(SetRamObjectDetailLevel("ghost", 0, "lit", 10, NO_HANDLE), -1);
    EXPECT_EQ(o->Flags & ROF_DETAIL_LEVELS, 0u);
    EXPECT_EQ(o->DetailDistances[0], 0u);
    EXPECT_EQ(SetRamObjectDetailLevel("car", 0, "facets", 1000, NO_HANDLE), 0);
    EXPECT_EQ(o->Flags & ROF_DETAIL_LEVELS, (u32)ROF_DETAIL_LEVELS);
    // Once there are detail levels they decide the brights, not the main shape: "lit" is still
    // set, but the point brights are gone.
    EXPECT_EQ(o->NBrights, nullptr); // no lit detail shape
    ASSERT_NE(o->FBrights, nullptr);
    EXPECT_EQ(BrightsFlags[(o->FBrights - BrightsPool) / 32], 3);
    EXPECT_EQ(SetRamObjectDetailLevel("car", 1, "both", 2000, NO_HANDLE), 0);
    // Shape names are matched with their case, while the word for no shape is taken as "NULL" or
    // "null".
    EXPECT_EQ(SetRamObjectDetailLevel("car", 2, "PLAIN", 3000, NO_HANDLE), -1);
    EXPECT_EQ(SetRamObjectDetailLevel("car", 2, "plain", 3000, NO_HANDLE), 0);
    // The 100 points and facets of "plain" would need four entries, but it keeps no brights and
    // does not count. Facets need 70 / 32 + 1 = 3, from "facets", and points 80 / 32 + 1 = 3, from
    // "both".
    EXPECT_EQ(BrightsFlags[(o->FBrights - BrightsPool) / 32], 3);
    EXPECT_EQ(BrightsFlags[(o->NBrights - BrightsPool) / 32], 3);
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights - 6);
    EXPECT_EQ(std::vector<RomObject *>(o->DetailShapes, o->DetailShapes + 4),
              (std::vector<RomObject *>{facets, both, plain, nullptr}));
    EXPECT_EQ(std::vector<u32>(o->DetailDistances, o->DetailDistances + 4),
              (std::vector<u32>{1000, 2000, 3000, 0}));
    // Emptying level 1 removes the only lit shape, so the point brights go, while the distance is
    // still stored. The level is filled again at the end of each round so that the next one has
    // something to remove.
    for (const char *none : {"NULL", "null", (const char *)nullptr}) {
        EXPECT_EQ(SetRamObjectDetailLevel("car", 1, none, 5, NO_HANDLE), 0);
        EXPECT_EQ(o->DetailShapes[1], nullptr);
        EXPECT_EQ(o->NBrights, nullptr);
        EXPECT_EQ(o->DetailDistances[1], 5u);
        SetRamObjectDetailLevel("car", 1, "both", 2000, NO_HANDLE);
    }
    const u16 h = GetRamObjectHandle("car");
    EXPECT_EQ(SetRamObjectBrightness(nullptr, -7, h), 0);
    EXPECT_EQ(o->BrightnessBias, -7);
    EXPECT_EQ(SetRamObjectBrightness("ghost", 1, NO_HANDLE), -1);
    DestroyAllRamObjects(NO_HANDLE);
    ExpectAllFree();
}

// A current list set past the ten is no list: nothing is made, found or
// destroyed, and nothing is reported.
TEST_F(RamObjectTest, ACurrentListOutsideTheTenIsNoList) {
    RomObject *box = Shape("box");
    ASSERT_NE(CreateRamObjectFromRom("car", box), nullptr);
    // Both numbers must be refused before they are used as an index into the ten lists.
    for (u16 list : {(u16)10, (u16)0xFFFF}) {
        CurrentObjectList = list;
        EXPECT_EQ(CreateRamObjectFromRom("car", box), nullptr);
        EXPECT_EQ(AddressRamObject("car", NO_HANDLE), nullptr);
        EXPECT_EQ(GetRamObjectHandle("car"), NO_HANDLE);
        EXPECT_EQ(DestroyRamObject("car", -1), -1);
        EXPECT_EQ(PurgeCreatedRamObjects(), -1);
        EXPECT_EQ(AddToObjectList(0, 0, 0), -1);
    }
    EXPECT_EQ(CountFreeRamObjects(), MaxRObjects - 1);
    EXPECT_EQ(Names(0), std::vector<std::string>{"car"});
    // DestroyRamObject prints its usual line once for each of the two list numbers; the other
    // calls print nothing.
    EXPECT_EQ(Console(), "Can't find RAM object to destroy : car (handle == -1)\n"
                         "Can't find RAM object to destroy : car (handle == -1)\n");
}

TEST_F(RamObjectTest, WidenPointKeepsTheSign) {
    // Widening without the sign would turn -32768 into 32768 and -1 into 65535.
    const ShapePoint p{-32768, 32767, -1};
    i32 out[3];
    WidenPoint(&p, out);
    EXPECT_EQ(std::vector<i32>(out, out + 3), (std::vector<i32>{-32768, 32767, -1}));
}

} // namespace
