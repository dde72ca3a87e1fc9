// Light and instance files that are wrong: each report with its level, what
// the record keeps, files cut off inside a record (the record goes back, the
// next file is still read), parents that cannot be, and every fatal report,
// which ends the program or, dropped, returns -1 with the tables whole.
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "engine/core/trig.h"
#include "engine/world3d/include_stack.h"
#include "engine/world3d/instance_file.h"
#include "engine/world3d/layer3d.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

// Drives the instance and light readers with short texts written to a scratch file, then compares
// the console, the lists and the free counts with what each text should leave. Texts for reports
// that leave the program running are read straight through the two read helpers. Fatal ones sit in
// one table that is run twice: in a child process for the message and exit code, and in this
// process with reports dropped for the return value and what is kept. Readers, console and lists
// are global state, so loops over cases empty the lists or reopen the layer before each read.
class BrokenFilesTest : public InstanceTest {
  protected:
    void SetUp() override {
        InstanceTest::SetUp();
        box = Shape("box", 4, 2);
        ball = Shape("ball", 6, 3);
        HeadlessClearConsole();
    }

    // Overwrites the same file on each call, so the name in an expected "In file-" message is
    // t.trk whatever the case. With list left at -1 the reader picks the list itself; after the
    // lists are emptied it picks list 0, which the tests then look into.
    i16 ReadTrk(const std::string &text, i16 list = -1) {
        WriteFile("t.trk", text);
        return ReadRamObjects("t.trk", list);
    }
    i16 ReadLts(const std::string &text) {
        WriteFile("t.lts", text);
        return ReadLights("t.lts");
    }
    // Searches the current list, so it finds what was just read because the read makes its own
    // list current. A test that changes CurrentObjectList afterwards would look elsewhere.
    static RamObject *Named(const char *name) { return FindRamObject(name, CurrentObjectList); }

    // Every record in use is in a list, every node is free or in a list, no
    // parent name is left and no include is open.
    static void ExpectWhole() {
        // Nodes and records are counted apart because one record may hang in several lists. In the
        // case with the list nodes used up, x is in lists 1 and 5 and A in one: three nodes are
        // taken of three, but the set holds two records, which is also what the table must show as
        // used.
        i32 listed = 0;
        std::set<const RamObject *> objects;
        for (ObjectListNode *head : ObjectLists)
            for (ObjectListNode *n = head; n; n = n->Next) {
                ++listed;
                ASSERT_NE(n->Object, nullptr);
                objects.insert(n->Object);
                EXPECT_FALSE(n->Object->Flags & ROF_FREE) << n->Object->Name;
                // A resolved name must be zeroed, since these bytes are used for a frame slot
                // afterwards. A list whose instances hold frame slots would fail here, so the test
                // that plants a slot by hand does not call this function.
                for (u8 b : n->Object->ParentName) EXPECT_EQ(b, 0) << n->Object->Name;
            }
        EXPECT_EQ(listed + FreeNodes(), MaxRObjects);
        EXPECT_EQ(MaxRObjects - CountFreeRamObjects(), (i32)objects.size());
        u32 lightsListed = 0;
        for (LightListNode *head : LightLists)
            for (LightListNode *n = head; n; n = n->Next) ++lightsListed;
        // Light nodes are compared with light records directly, without a set, so this holds while
        // a light hangs in one list at a time.
        EXPECT_EQ((i32)lightsListed, MaxLights - CountFreeLights());
        EXPECT_EQ(IncludeStackEntries(), 0);
    }

  public:
    // Public because the check lambdas reach them through a BrokenFilesTest pointer, and a test's
    // derived class may not use protected members of its base that way.
    RomObject *box = nullptr, *ball = nullptr;
};

// One text and what reading it must leave: the exact console output, the names in list order, and
// further checks on the records. The check may be null where output and names say enough.
struct InstanceCase {
    const char *label;
    std::string text;
    std::string console;
    std::vector<std::string> names;
    std::function<void(BrokenFilesTest *)> check;
};

TEST_F(BrokenFilesTest, EachInstanceLineThatIsWrongIsReportedAndTheRecordKept) {
    const InstanceCase cases[] = {
        {"missing shape",
         "none 2\nA\n0,0,0\n0,0,0\nbox\nB\n0,0,0\n0,0,0\n",
         "Error : No such object-  none\nError : In file-  t.trk\n",
         {"A", "B"},
         [](BrokenFilesTest *) {
             // The record stays in the list without a shape, and the group number behind the
             // unknown name is still taken. The lines after it are read in step, or B would not be
             // found.
             EXPECT_EQ(Named("A")->Shape, nullptr);
             EXPECT_EQ(Named("A")->Group, 2);
         }},
        {"missing detail shape",
         "box\nA 8193\nbox 10\nnone\nNULL\nnull\n0,0,0\n0,0,0\n",
         "Error : No such object-  none\nError : In file-  t.trk\n",
         {"A"},
         [](BrokenFilesTest *t) {
             // 8193 is 8192 + 1, and with it four detail lines follow the name. "box 10" gives its
             // own distance; the three lines without one get 2000 times their level: 2000, 4000
             // and 6000. An unknown name and the two spellings of null all leave an empty level,
             // but just the unknown name is reported.
             RamObject *a = Named("A");
             const RomObject *shapes[DETAIL_LEVELS] = {t->box, nullptr, nullptr, nullptr};
             const u32 distances[DETAIL_LEVELS] = {10, 2000, 4000, 6000};
             for (u16 l = 0; l < DETAIL_LEVELS; ++l) {
                 EXPECT_EQ(a->DetailShapes[l], shapes[l]) << l;
                 EXPECT_EQ(a->DetailDistances[l], distances[l]) << l;
             }
         }},
        {"position of two numbers",
         "box\nA\n1,2\n5,6,7\n0,0,0\n",
         "2\nError : Error scanning for RAM object position : 1,2\n",
         {"A"},
         [](BrokenFilesTest *) {
             // A short position line is thrown away whole and the next line is tried in its place,
             // so X is 5 and not 1. The "2" at the start of the console output is how many numbers
             // were found.
             EXPECT_EQ(Named("A")->Position.X, 5.0f);
             EXPECT_EQ(Named("A")->Position.Z, 7.0f);
         }},
        {"position of one number",
         "box\nA\n-4\n1,1,1\n0,0,0\n",
         "1\nError : Error scanning for RAM object position : -4\n",
         {"A"},
         nullptr},
        {"angles of two numbers",
         "box\nA\n0,0,0\n5,6\n",
         "Error : Error scanning for RAM object pitch, roll, yaw : 5,6\n",
         {"A"},
         [](BrokenFilesTest *) {
             // Unlike a position, a short angle line is not read again: the two numbers found are
             // kept and the third angle is 0. Reading another line would run into the end of the
             // file and lose the record.
             RamObject *a = Named("A");
             EXPECT_EQ(a->Angles[0], 5);
             EXPECT_EQ(a->Angles[1], 6);
             EXPECT_EQ(a->Angles[2], 0);
             EXPECT_EQ(a->Flags, ROF_VISIBLE | 0x80u | ROF_ROTATED);
         }},
        {"a matrix row of two numbers",
         "box\nA 128\n0,0,0\n3,4\n0,0,0\n0,0,-2\n",
         "Error : Error scanning for RAM object vector : 3,4\n",
         {"A"},
         [](BrokenFilesTest *) {
             // With 128 in the flags three matrix rows follow the position in place of one angle
             // line. The short row counts as 3,4,0; its length is 5, so scaling to unit length
             // gives 0.6 and 0.8. The last row has length 2 and becomes 0,0,-1.
             const Matrix &m = Named("A")->Matrix;
             EXPECT_EQ(m.Row[0][0], 0.6f);
             EXPECT_EQ(m.Row[0][1], 0.8f);
             EXPECT_EQ(m.Row[1][1], 0.0f); // a zero row stays zero
             EXPECT_EQ(m.Row[2][2], -1.0f);
             // The file's own flags replace the default ones, so the visible bit that a bare name
             // receives is absent here.
             EXPECT_EQ(Named("A")->Flags, 0x80u | ROF_ROTATED);
         }},
        {"only a name",
         "box\nA\n0,0,0\n0,0,0\n",
         "",
         {"A"},
         [](BrokenFilesTest *) {
             RamObject *a = Named("A");
             // Without a flags word the instance is visible, and angles of zero leave the rotated
             // bit clear. IsIdentityMatrix answers 0 when the matrix is the identity.
             EXPECT_EQ(a->Flags, ROF_VISIBLE | 0x80u);
             EXPECT_EQ(a->BrightnessBias, 0);
             EXPECT_EQ(IsIdentityMatrix(&a->Matrix), 0);
         }},
        {"free bit read",
         "box\nA 33\n0,0,0\n0,0,1\n",
         "",
         {"A"},
         [](BrokenFilesTest *) {
             // The free bit in the 33 is dropped on reading. Kept, it would mark a record that is
             // in use as free, which ExpectWhole also looks for. The rotated bit comes from the
             // third angle being 1.
             EXPECT_EQ(Named("A")->Flags, ROF_VISIBLE | 0x80u | ROF_ROTATED);
         }},
        {"two parents",
         "box\nA\nP\nQ\n0,0,0\n0,0,0\nball\nP\n0,0,0\n0,0,0\nball\nQ\n0,0,0\n0,0,0\n",
         "Error : Object cannot have more than one parent. A\n",
         {"A", "P", "Q"},
         [](BrokenFilesTest *) { EXPECT_EQ(Named("A")->Parent, Named("Q")); }},
        // The parent that replaces the first is refused as the first would be.
        {"a second parent that is the object itself",
         "box\nA\nP\nA\n0,0,0\n0,0,0\nball\nP\n0,0,0\n0,0,0\n",
         "Error : Object cannot have more than one parent. A\n"
         "Error : Object cannot be its own parent. \n",
         {"A", "P"},
         [](BrokenFilesTest *) {
             // P is in the file and would be a valid parent, but once the second name has replaced
             // it there is no falling back: A ends without a parent, and its flag agrees with the
             // null pointer.
             EXPECT_EQ(Named("A")->Parent, nullptr);
             EXPECT_EQ(Named("A")->Flags & ROF_PARENTED, 0u);
         }},
        {"missing parent",
         "box\nA\nGhost\n0,0,0\n0,0,0\n",
         "Error : Couldn't find parent object. Ghost\n",
         {"A"},
         [](BrokenFilesTest *) {
             // A stays in the list as an instance of its own. Pointer and flag must be cleared
             // together, or code that trusts the flag would follow a null parent.
             EXPECT_EQ(Named("A")->Parent, nullptr);
             EXPECT_EQ(Named("A")->Flags & ROF_PARENTED, 0u);
         }},
        {"own parent",
         "box\nA\nA\n0,0,0\n0,0,0\n",
         "Error : Object cannot be its own parent. \n",
         {"A"},
         [](BrokenFilesTest *) {
             EXPECT_EQ(Named("A")->Parent, nullptr);
             EXPECT_EQ(Named("A")->Flags & ROF_PARENTED, 0u);
         }},
        // The second of two that name each other would close a loop that no
        // transform could ever leave.
        {"parents in a loop",
         "box\nA\nB\n0,0,0\n0,0,0\nbox\nB\nA\n0,0,0\n0,0,0\n",
         "Error : Object cannot be its own parent. \n",
         {"A", "B"},
         [](BrokenFilesTest *) {
             // A names B before B has been read, so names are matched to records after the
             // reading. A's link is made first and stands; B's would lead back to B through A and
             // is refused.
             EXPECT_EQ(Named("A")->Parent, Named("B"));
             EXPECT_EQ(Named("B")->Parent, nullptr);
             EXPECT_EQ(Named("B")->Flags & ROF_PARENTED, 0u);
         }},
        {"a duplicate parent name finds the first",
         "box\nA\nP\n0,0,0\n0,0,0\nball\nP\n1,0,0\n0,0,0\n"
         "box\nP\n2,0,0\n0,0,0\n",
         "",
         {"A", "P", "P"},
         [](BrokenFilesTest *) { EXPECT_EQ(Named("A")->Parent->Position.X, 1.0f); }},
    };
    // Emptying the lists sends each read to list 0 again, which both the return value and Names(0)
    // rely on. The console is cleared so that a case sees no report but its own.
    for (const InstanceCase &c : cases) {
        DestroyAllRamObjects(0xFFFF);
        HeadlessClearConsole();
        ASSERT_EQ(ReadTrk(c.text), 0) << c.label;
        EXPECT_EQ(Console(), c.console) << c.label;
        EXPECT_EQ(Names(0), c.names) << c.label;
        if (c.check) c.check(this);
        ExpectWhole();
    }
}

// Each file starts a record afresh: a record cut off by the end of its file
// goes back to the table, and the files after it are read.
TEST_F(BrokenFilesTest, ARecordCutOffByItsFileIsGivenBackAndTheNextIncludeRead) {
    WriteFile("cut.trk", "ball\nB\n0,0,0\n");
    WriteFile("after.trk", "box\nC\n0,0,0\n");
    const i32 records = CountFreeRamObjects();
    ASSERT_EQ(ReadTrk("box\nA\n0,0,0\n0,0,0\n#include cut.trk\n#include after.trk\nbox\nD 1\n"), 0);
    const std::string incomplete = "Error : Incomplete structure in RAM objects file. \n";
    // The main file ends inside D, cut.trk inside B, after.trk inside C.
    EXPECT_EQ(Console(), incomplete + incomplete + incomplete);
    EXPECT_EQ(Names(0), std::vector<std::string>{"A"});
    // One record fewer than at the start: A. The three records cut off in B, C and D must have
    // gone back to the table.
    EXPECT_EQ(CountFreeRamObjects(), records - 1);
    ExpectWhole();

    DestroyAllRamObjects(0xFFFF);
    HeadlessClearConsole();
    WriteFile("after.trk", "box\nC\n0,0,0\n0,0,0\n");
    // A's parent C stands in an included file, after a file that is cut off. The link can be made
    // just if names are resolved once the includes have been read and the broken one has not ended
    // the reading.
    ASSERT_EQ(ReadTrk("box\nA\nC\n0,0,0\n0,0,0\n#include cut.trk\n#include after.trk\n"), 0);
    EXPECT_EQ(Console(), incomplete);
    EXPECT_EQ(Names(0), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Named("A")->Parent, Named("C"));
    EXPECT_EQ(CountFreeRamObjects(), records - 2);
    EXPECT_EQ(FreeBrightsEntries(), MaxBrights);
    ExpectWhole();
}

// The list read into may hold instances already: they keep their parents and
// their frame slots, and can be parents of what is read.
TEST_F(BrokenFilesTest, InstancesAlreadyInTheListKeepTheirParentsAndFrames) {
    // CreateRamObjectFromRom puts the new instance into the current list, so the list is set
    // before the first call.
    CurrentObjectList = 0;
    RamObject *old = CreateRamObjectFromRom("Old", box);
    RamObject *kid = CreateRamObjectFromRom("Kid", box);
    kid->Parent = old;
    kid->Flags |= ROF_PARENTED;
    // The slot shares its bytes with the parent name. A reader that resolved or cleared names
    // across the whole list, and not just for the records it added, would take this 9 for a name
    // or wipe it.
    kid->ParentName[3] = 9; // a frame slot
    ASSERT_EQ(ReadTrk("ball\nA\nOld\n0,0,0\n0,0,0\n", 0), 0);
    EXPECT_EQ(Console(), "");
    // Created instances go to the front of the list, so Kid comes before Old, while instances read
    // from a file are put at the end.
    EXPECT_EQ(Names(0), (std::vector<std::string>{"Kid", "Old", "A"}));
    EXPECT_EQ(Named("A")->Parent, old);
    EXPECT_EQ(kid->Parent, old);
    EXPECT_EQ(kid->Flags & ROF_PARENTED, ROF_PARENTED);
    EXPECT_EQ(kid->ParentName[3], 9);
    // A list number that is given is used as it stands, returned, and made current.
    EXPECT_EQ(ReadTrk("box\nB\n0,0,0\n0,0,0\n", 7), 7);
    EXPECT_EQ(CurrentObjectList, 7);
    // Of the negative numbers -1 alone asks the reader to choose a list; -2 is out of range like
    // 10 and 0x7FFF. The read is refused and leaves no C in the current list.
    for (i16 list : {10, -2, 0x7FFF}) EXPECT_EQ(ReadTrk("box\nC\n0,0,0\n0,0,0\n", list), -1);
    EXPECT_EQ(Named("C"), nullptr);
}

// A cache is given only while the pool has room; a record that gets none
// keeps neither cache bit, and a file cannot set them itself.
TEST_F(BrokenFilesTest, CacheBitsStayOnlyWithACache) {
    // Leaves room for five coordinates. A, a box, takes four; B, a ball, needs six and finds one,
    // and so gets no cache.
    CacheCoordNext = CacheCoordPool + MaxCacheCoords - 5;
    ASSERT_EQ(ReadTrk("box\nA 131073\n0,0,0\n0,0,0\nball\nB 131073\n0,0,0\n0,0,0\n"
                      "box\nC 262145\n0,0,0\n0,0,0\nbox\nD 393217\n0,0,0\n0,0,0\n"),
              0);
    EXPECT_EQ(Named("A")->Cache, CacheCoordPool + MaxCacheCoords - 5);
    EXPECT_EQ(Named("A")->Flags & (ROF_CACHED | ROF_CACHE_STALE), ROF_CACHED | ROF_CACHE_STALE);
    for (const char *name : {"B", "C", "D"}) {
        EXPECT_EQ(Named(name)->Cache, nullptr) << name;
        EXPECT_EQ(Named(name)->Flags & (ROF_CACHED | ROF_CACHE_STALE), 0u) << name;
    }
    // One coordinate is still left: a request that does not fit must not move the pool pointer, or
    // later fitting requests would lose room.
    EXPECT_EQ(CacheCoordNext, CacheCoordPool + MaxCacheCoords - 1);
    EXPECT_EQ(Console(), "");
}

TEST_F(BrokenFilesTest, LightPositionLinesGiveATargetAndAConeByTheirCount) {
    // The flags, cone, threshold and target depth that one position line must leave in the light;
    // Position.X is checked in the loop.
    struct Case {
        const char *line;
        std::string console;
        u16 flags;
        u16 cone;
        i32 threshold;
        float targetZ;
    };
    const std::string position = "Error : Error scanning for a light position. \n";
    const std::string point = "Error : Error scanning for a light point at position. \n";
    // Three numbers give a plain light and six add a target with a cone of 2048. A seventh sets
    // the cone, held to 0 through 4095. The threshold is 65536 minus the cosine of half the cone
    // in whole units: 5000 becomes 4095 and uses Cos(2047), -7 becomes 0 and gives 65536 - 65536 =
    // 0, and 2048 uses Cos(1024), which is 0, giving 65536.
    const Case cases[] = {
        {"10,20,30", "", LF_ON, 0, 0, 0},
        {"10,20,30,0,0,0", "", LF_ON | LF_SPOT, 2048, 65536, 0},
        {"10,20,30,0,0,9,5000", "", LF_ON | LF_SPOT, 4095, 65536 - Cos(2047), 9},
        {"10,20,30,0,0,9,-7", "", LF_ON | LF_SPOT, 0, 0, 9},
        {"10,20,30,0,0,9,1024", "", LF_ON | LF_SPOT, 1024, 65536 - Cos(512), 9},
        {"10,20", position, LF_ON, 0, 0, 0},
        {"sun", position, LF_ON, 0, 0, 0},
        {"10,20,30,40", point, LF_ON, 0, 0, 0},
        {"10,20,30,40,50", point, LF_ON, 0, 0, 0},
    };
    for (const Case &c : cases) {
        DestroyLights(0xFFFF);
        HeadlessClearConsole();
        // A bad position line is not replaced by the next one, as it is for instances. The -1 must
        // still be there to be read as the strength, or the file would end inside the light and
        // the read return -1.
        ASSERT_EQ(ReadLts(std::string("a\n") + c.line + "\n-1\n"), 0) << c.line;
        EXPECT_EQ(Console(), c.console) << c.line;
        const Light *l = FindLightInList("a", 0);
        ASSERT_NE(l, nullptr) << c.line;
        EXPECT_EQ(l->Flags, c.flags) << c.line;
        EXPECT_EQ(l->Cone, c.cone) << c.line;
        EXPECT_EQ(l->ConeThreshold, c.threshold) << c.line;
        EXPECT_EQ(l->Target.Z, c.targetZ) << c.line;
        // Numbers found before the fault are kept: "10,20" leaves X at 10, while "sun" holds no
        // number and leaves it at 0.
        const bool numbers = c.line[0] != 's';
        EXPECT_EQ(l->Position.X, numbers ? 10.0f : 0.0f) << c.line;
    }
}

// A reach is held to what the lighting can use.
TEST_F(BrokenFilesTest, LightStrengthsAreHeldToTheirRange) {
    struct Case {
        const char *line;
        u16 flags;
        i32 strength;
    };
    // Just -1 means a light without reach. Other negative numbers count as a reach held to 0,
    // 20000000 is held to 10000000, and a word in place of a number leaves a plain light of
    // strength 0.
    const Case cases[] = {
        {"-1", LF_ON, 0},
        {"-5", LF_ON | LF_REACH, 0},
        {"0", LF_ON | LF_REACH, 0},
        {"7", LF_ON | LF_REACH, 7},
        {"20000000", LF_ON | LF_REACH, 10000000},
        {"-2147483648", LF_ON | LF_REACH, 0},
        {"far", LF_ON, 0},
    };
    for (const Case &c : cases) {
        DestroyLights(0xFFFF);
        ASSERT_EQ(ReadLts(std::string("a\n0,0,0\n") + c.line + "\n"), 0) << c.line;
        const Light *l = FindLightInList("a", 0);
        EXPECT_EQ(l->Flags, c.flags) << c.line;
        EXPECT_EQ(l->Strength, c.strength) << c.line;
    }
    EXPECT_EQ(Console(), "");
}

TEST_F(BrokenFilesTest, ALightCutOffByTheFilesEndIsGivenBack) {
    const i32 lights = CountFreeLights();
    const std::string cuts[] = {"b\n", "b\n1,2,3\n"};
    for (const std::string &cut : cuts) {
        DestroyLights(0xFFFF);
        HeadlessClearConsole();
        // A cut-off light makes the read return -1, where a cut-off instance still lets it return
        // 0. The finished light a stays in the list all the same.
        EXPECT_EQ(ReadLts("a\n1,2,3\n5\n" + cut), -1);
        EXPECT_EQ(Console(), "Error : Incomplete structure in Light file. \n");
        EXPECT_EQ(CountFreeLights(), lights - 1);
        ASSERT_NE(LightLists[0], nullptr);
        EXPECT_STREQ(LightLists[0]->Light->Name, "a");
        EXPECT_EQ(LightLists[0]->Next, nullptr);
        ExpectWhole();
    }
    // Lines that look like includes are no directive in a lights file.
    DestroyLights(0xFFFF);
    HeadlessClearConsole();
    WriteFile("more.lts", "c\n0,0,0\n-1\n");
    // The include line is passed over and not taken as a light's name; otherwise "a" would be read
    // as its position and a report printed.
    EXPECT_EQ(ReadLts("#include more.lts\na\n1,2,3\n5\n"), 0);
    EXPECT_EQ(FindLightInList("c", 0), nullptr);
    EXPECT_EQ(Console(), "");
    ExpectWhole();
}

// Fatal reports: each ends the program with its code; dropped, the read
// returns -1 at once, what was read before stays whole, and nothing half made
// is left.
struct FatalCase {
    const char *label;
    const char *limits; // config3D.dat
    bool lights;        // a lights file, else an instances file
    std::string text;
    const char *message;
    // In the table 2 goes with a file that cannot be opened, 4 with a full table or a name that is
    // too long, and 5 with no free list.
    int code;
    std::vector<std::string> kept; // names in the list with the report dropped
    std::function<void()> prepare; // after the layer opens
};

// EXPECT_EXIT takes its text as a regular expression, so the signs that have a meaning there get a
// backslash: "Open3d()" becomes "Open3d\(\)". The loop stops before the closing zero, which strchr
// would otherwise find in the set.
std::string Escaped(const char *message) {
    std::string out;
    for (const char *p = message; *p; ++p) {
        if (strchr("()[]{}.*+?^$|\\", *p)) out += '\\';
        out += *p;
    }
    return out;
}

class BrokenFilesFatalTest : public BrokenFilesTest {
  protected:
    // The limits take effect when the layer opens, so it is closed and the file written first.
    // Closing also means the shape must be made again; box is the single one, so texts in the
    // table can name no other. The console is cleared last to discard what the preparation
    // printed.
    void OpenFor(const FatalCase &c) {
        Close3d(0);
        WriteFile("config3D.dat", c.limits);
        ASSERT_EQ(Open3d(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, "config3D.dat"), 0);
        box = Shape("box", 4, 2);
        CurrentObjectList = 0;
        if (c.prepare) c.prepare();
        HeadlessClearConsole();
    }
    i16 ReadFor(const FatalCase &c) { return c.lights ? ReadLts(c.text) : ReadTrk(c.text); }
    std::vector<std::string> Kept(const FatalCase &c) {
        std::vector<std::string> names;
        if (c.lights)
            for (LightListNode *n = LightLists[0]; n; n = n->Next) names.push_back(n->Light->Name);
        else
            names = Names(0);
        return names;
    }
};

// In the first case B names A as parent and the read then fails at C. With the report dropped, B's
// name must still be cleared for ExpectWhole to pass. The names of twelve characters are refused;
// for a light the rest of the line is part of the name, so the report shows "TwelveChars1 x".
const FatalCase FATAL_CASES[] = {
    {"instance table full",
     "MaxRObjects 2\n",
     false,
     "box\nA\n0,0,0\n0,0,0\nbox\nB\nA\n0,0,0\n0,0,0\nbox\nC\n0,0,0\n0,0,0\n",
     "Error : No more RAM objects. Increase MaxRObjects.",
     4,
     {"A", "B"},
     nullptr},
    {"instance name too long",
     "",
     false,
     "box\nA\n0,0,0\n0,0,0\nbox\nTwelveChars1\n",
     "Error : RAM object name too long. Increase NAMECHARS. TwelveChars1",
     4,
     {"A"},
     nullptr},
    {"parent name too long",
     "",
     false,
     "box\nA\n0,0,0\n0,0,0\nbox\nB\nTwelveChars1\n",
     "Error : Parent RAM object name too long. TwelveChars1",
     4,
     {"A"},
     nullptr},
    {"list nodes used up",
     "MaxRObjects 3\n",
     false,
     "box\nA\n0,0,0\n0,0,0\nbox\nB\n0,0,0\n0,0,0\n",
     "Error : No more RAM object list nodes. Increase MaxRObjects.",
     4,
     {"A"},
     [] {
         // One record in two lists takes two of the three nodes but one of the three records. A
         // gets the last node; B still finds a record but no node, so the node report comes and
         // not the one for a full table.
         CurrentObjectList = 1;
         AppendToObjectList(CreateRamObjectFromRom("x", FindRomObject("box")), 5);
     }},
    {"every object list in use",
     "",
     false,
     "box\nA\n0,0,0\n0,0,0\n",
     "Error : No more object handles.",
     5,
     {"o"},
     [] {
         // One instance in each list leaves a read that chooses its own list with none that is
         // empty.
         for (u16 l = 0; l < MAXOBJECTLISTS; ++l) {
             CurrentObjectList = l;
             CreateRamObjectFromRom("o", FindRomObject("box"));
         }
     }},
    {"include missing",
     "",
     false,
     "box\nA\n0,0,0\n0,0,0\n#include gone.trk\n",
     "Error : Can't open file. gone.trk",
     2,
     {"A"},
     nullptr},
    {"light table full",
     "MaxLights 1\n",
     true,
     "a\n0,0,0\n-1\nb\n0,0,0\n-1\n",
     "Error : No more room for lights. Increase MaxLights.",
     4,
     {"a"},
     nullptr},
    {"light name too long",
     "",
     true,
     "a\n0,0,0\n-1\nTwelveChars1 x\n",
     "Error : Light name too long. Increase NAMECHARS. TwelveChars1 x",
     4,
     {"a"},
     nullptr},
    {"every light list in use",
     "",
     true,
     "a\n0,0,0\n-1\n",
     "Error : No more light handles.",
     5,
     {"l"},
     [] {
         FILE *f = fopen("l.lts", "wb");
         fputs("l\n0,0,0\n-1\n", f);
         fclose(f);
         // Each read takes a free list of its own, so this many reads use them up.
         for (u16 l = 0; l < MAXLIGHTLISTS; ++l) ReadLights("l.lts");
     }},
};

using BrokenFilesFatalDeathTest = BrokenFilesFatalTest;

TEST_F(BrokenFilesFatalDeathTest, EachFatalReportEndsTheProgramWithItsCode) {
    for (const FatalCase &c : FATAL_CASES) {
        OpenFor(c);
        // The read runs in a child process, so the tables here stay as OpenFor left them. The
        // layer is opened again for each case because the limits differ.
        EXPECT_EXIT(Fatal([&] { ReadFor(c); }), ::testing::ExitedWithCode(c.code),
                    Escaped(c.message))
            << c.label;
    }
    Close3d(0);
    EXPECT_EXIT(Fatal([&] { ReadTrk("box\nA\n0,0,0\n0,0,0\n"); }), ::testing::ExitedWithCode(2),
                Escaped("Error : Need to call Open3d() before reading RAM objects."));
    EXPECT_EXIT(Fatal([&] { ReadLts("a\n0,0,0\n-1\n"); }), ::testing::ExitedWithCode(2),
                Escaped("Error : Need to call Open3d() before reading lights."));
}

TEST_F(BrokenFilesFatalTest, WithReportsDroppedTheReadReturnsAtOnceLeavingTheTablesWhole) {
    for (const FatalCase &c : FATAL_CASES) {
        OpenFor(c);
        Warnings = -1;
        EXPECT_EQ(ReadFor(c), -1) << c.label;
        // Put back before the next OpenFor, so that trouble in its setup is still reported.
        Warnings = 2;
        EXPECT_EQ(Kept(c), c.kept) << c.label;
        ExpectWhole();
    }
    // Being closed is refused by each reader before it reads, and with the report dropped this too
    // comes back as -1.
    Close3d(0);
    Warnings = -1;
    EXPECT_EQ(ReadTrk("box\nA\n0,0,0\n0,0,0\n"), -1);
    EXPECT_EQ(ReadLts("a\n0,0,0\n-1\n"), -1);
    Warnings = 2;
}

} // namespace
