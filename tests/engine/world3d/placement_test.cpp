// Placing instances: positions, angles and turns with their upkeep, flags and
// parents, groups and visibility, the matrix routines; and what every routine
// does with an instance that is not there.
#include <cmath>
#include <functional>
#include "engine/world3d/matrix.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/point_transform.h"
#include "tests/engine/world3d/instance_fixture.h"

namespace {

// Each test starts with one shape, box, and one instance of it, car. Both pointers refer to
// records held in the engine's tables, so car must not be used after a test destroys the
// instances.
class PlacementTest : public InstanceTest {
  protected:
    void SetUp() override {
        // The base SetUp has to run first, because the shape and the instance are made in what it
        // prepares.
        InstanceTest::SetUp();
        box = Shape("box");
        car = CreateRamObjectFromRom("car", box);
    }
    // Copies only the 3 by 3 rotation, row by row, and leaves out the fourth column. Comparing two
    // such vectors is exact, with no tolerance, so it shows whether two routines did the same
    // arithmetic in the same order.
    static std::vector<float> Rows(const Matrix &m) {
        std::vector<float> v;
        for (u32 r = 0; r < 3; ++r)
            for (u32 c = 0; c < 3; ++c) v.push_back(m.Row[r][c]);
        return v;
    }
    // Takes the dot product of every pair of rows: a row with itself must give 1 and two different
    // rows 0, each within 1e-6.
    static void ExpectOrthonormal(const Matrix &m) {
        for (u32 a = 0; a < 3; ++a)
            for (u32 b = 0; b < 3; ++b) {
                float dot = 0;
                for (u32 j = 0; j < 3; ++j) dot += m.Row[a][j] * m.Row[b][j];
                EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-6f) << a << " " << b;
            }
    }
    // The instance of a name made visible in group g.
    RamObject *Grouped(const char *name, u16 g) {
        // A new instance is already visible, so only the group is left to set. It is written
        // straight into the field, which keeps SetRamObjectGroup out of the tests that use this
        // helper.
        RamObject *o = CreateRamObjectFromRom(name, box);
        o->Group = g;
        return o;
    }
    // Lists the visible names of the current object list from its head, each followed by a space,
    // so expected strings end in a space and an empty string means nothing is visible. New
    // instances go in at the head, so the latest one made comes first.
    static std::string Visible() {
        std::string seen;
        // The comma joins both appends into one statement, which keeps the space under the same
        // condition as the name.
        for (ObjectListNode *n = ObjectLists[CurrentObjectList]; n; n = n->Next)
            if (n->Object->Flags & ROF_VISIBLE) seen += n->Object->Name, seen += " ";
        return seen;
    }
    RomObject *box = nullptr;
    RamObject *car = nullptr;
};

// Every turn routine: 31 turns leave the matrix as the turns made it, the
// 32nd makes it orthonormal again and starts the count over.
TEST_F(PlacementTest, TheThirtySecondTurnReorthonormalises) {
    struct Case {
        // Pairs a turn routine with the three single-axis routines that should produce the same
        // matrix when they are called in the order X, Y, Z.
        const char *label;
        i16 (*turn)(const char *, u16, u16, u16, u16);
        void (*x)(u16, Matrix *), (*y)(u16, Matrix *), (*z)(u16, Matrix *);
    };
    const Case cases[] = {
        {"own axes", RotateRamObject, PostRotateMatrixX, PostRotateMatrixY, PostRotateMatrixZ},
        {"parent axes", RotateRamObjectInParent, RotateMatrixX, RotateMatrixY, RotateMatrixZ},
    };
    for (const Case &c : cases) {
        // The first case leaves a turned matrix behind, so the second must begin again from the
        // identity, as plain does.
        SetRamObjectAngles("car", 0, 0, 0, NO_HANDLE);
        Matrix plain;
        SetIdentityMatrix(&plain);
        for (int turn = 1; turn <= 32; ++turn) {
            ASSERT_EQ(c.turn("car", 7, 13, 4090, NO_HANDLE), 0);
            // The same turn is applied to a bare matrix that is never tidied. A full circle is
            // 4096 units, so 4090 is a turn of six units backwards.
            c.x(7, &plain), c.y(13, &plain), c.z(4090, &plain);
            // Exact equality after 31 turns shows that no tidying has happened yet, since an early
            // one would alter the low bits.
            if (turn == 31) {
                EXPECT_EQ(car->RotationCount, 31) << c.label;
                EXPECT_EQ(Rows(car->Matrix), Rows(plain)) << c.label;
            }
        }
        // By now plain holds all 32 turns, so one tidying must bring it to exactly the matrix of
        // the car, whose own tidying came at the end of its 32nd turn.
        OrthonormaliseRotation(&plain);
        EXPECT_EQ(car->RotationCount, 0) << c.label;
        EXPECT_EQ(Rows(car->Matrix), Rows(plain)) << c.label;
        ExpectOrthonormal(car->Matrix);
        EXPECT_TRUE(car->Flags & ROF_ROTATED) << c.label;
    }
}

// A turn of zero on every axis is accepted with 0 but leaves the count and ROF_ROTATED alone, so
// it does not bring the next tidying closer.
TEST_F(PlacementTest, AZeroTurnCountsNothingAndTurnsNothing) {
    for (auto turn : {RotateRamObject, RotateRamObjectInParent}) {
        ASSERT_EQ(turn("car", 0, 0, 0, NO_HANDLE), 0);
        EXPECT_EQ(car->RotationCount, 0);
        EXPECT_EQ(car->Flags & ROF_ROTATED, 0u);
        // IsIdentityMatrix answers 0 when the matrix is the identity, in the way a comparison
        // gives 0 for equal. Read as a yes or no it would be taken the wrong way round.
        EXPECT_EQ(IsIdentityMatrix(&car->Matrix), 0);
    }
    // Own-axes turns move the kept angles, with a 16-bit wrap; parent-axes
    // turns leave them.
    SetRamObjectAngles("car", 4000, 0, 100, NO_HANDLE);
    // The kept angles wrap at 65536 and not at the full circle of 4096: 4000 + 200 stays 4200,
    // while 100 + 65535 = 65635 wraps to 99.
    RotateRamObject("car", 200, 5, 65535, NO_HANDLE);
    RotateRamObjectInParent("car", 9, 9, 9, NO_HANDLE);
    u16 ax, ay, az;
    ASSERT_EQ(GetRamObjectAngles("car", &ax, &ay, &az, NO_HANDLE), 0);
    EXPECT_EQ(std::vector<u16>({ax, ay, az}), (std::vector<u16>{4200, 5, 99}));
}

TEST_F(PlacementTest, AnglesBuildTheMatrixFromScratch) {
    // This earlier turn must leave no trace in the result, which shows that setting angles
    // replaces the matrix and restarts the count instead of adding to them.
    RotateRamObject("car", 100, 0, 0, NO_HANDLE);
    ASSERT_EQ(SetRamObjectAngles("car", 1024, 0, 0, NO_HANDLE), 0);
    // 1024 units are a quarter turn. The entries are compared exactly, so the sine and cosine must
    // come out as whole 1 and 0 with no small remainder.
    EXPECT_EQ(Rows(car->Matrix), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, -1, 0}));
    EXPECT_EQ(car->RotationCount, 0);
    EXPECT_TRUE(car->Flags & ROF_ROTATED);
    Matrix m;
    MakeRotationMatrix(300, 600, 900, &m);
    SetRamObjectAngles("car", 300, 600, 900, NO_HANDLE);
    EXPECT_EQ(Rows(car->Matrix), Rows(m));
    // Orientation alone keeps the angles that were given.
    ASSERT_EQ(SetRamObjectOrientation("car", 1024, 0, 0, NO_HANDLE), 0);
    EXPECT_EQ(Rows(car->Matrix), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, -1, 0}));
    // The matrix now belongs to 1024, 0, 0 while the stored angles still say 300, 600, 900. After
    // an orientation call the angles can no longer be used to rebuild the matrix.
    EXPECT_EQ(std::vector<u16>(car->Angles, car->Angles + 3), (std::vector<u16>{300, 600, 900}));
    // All zero: the identity, and the transforms skip it.
    for (auto set : {SetRamObjectAngles, SetRamObjectOrientation}) {
        // The small turn comes first so that the matrix, the flag and the count all have something
        // to be cleared.
        RotateRamObject("car", 5, 0, 0, NO_HANDLE);
        ASSERT_EQ(set("car", 0, 0, 0, NO_HANDLE), 0);
        EXPECT_EQ(IsIdentityMatrix(&car->Matrix), 0);
        EXPECT_EQ(car->Flags & ROF_ROTATED, 0u);
        EXPECT_EQ(car->RotationCount, 0);
    }
}

// An instance can be reached by name with NO_HANDLE or by handle with a null name. The test writes
// one way and reads the other, so both must lead to the same record.
TEST_F(PlacementTest, PositionsAreWholeThirtyTwoBitValuesAndMovesSixteenBitDeltas) {
    const u16 h = GetRamObjectHandle("car");
    // Neither 2000000000 nor -70000 fits in 16 bits. The first is also exactly representable as a
    // float, so it can be compared without a tolerance.
    ASSERT_EQ(SetRamObjectPosition(nullptr, 2000000000, -70000, 3, h), 0);
    FloatVector p;
    ASSERT_EQ(GetRamObjectPosition("car", &p, NO_HANDLE), 0);
    EXPECT_EQ(p.X, 2000000000.0f);
    EXPECT_EQ(p.Y, -70000.0f);
    ASSERT_EQ(SetRamObjectPosition("car", 10, -70000, 3, NO_HANDLE), 0);
    // The deltas cover both ends of the signed 16-bit range: 10 - 1 = 9, -70000 + 32767 = -37233
    // and 3 - 32768 = -32765.
    ASSERT_EQ(MoveRamObject("car", -1, 32767, -32768, NO_HANDLE), 0);
    GetRamObjectPosition(nullptr, &p, h);
    EXPECT_EQ(p.X, 9.0f);
    EXPECT_EQ(p.Y, -37233.0f);
    EXPECT_EQ(p.Z, -32765.0f);
}

// Every placement ends the same way: a cached instance's cache goes stale.
TEST_F(PlacementTest, EveryPlacementMarksAKeptCacheStale) {
    // The car's Cache will point at this local array, so it has to be set back to null before the
    // test returns, as is done after the loop.
    FloatVector4 cache[4];
    RamObject *other = CreateRamObjectFromRom("other", box);
    // The order matters in one place: orphan needs the parent that adopt has just given, since an
    // instance without one is refused with -1. Set flags replaces the whole word, so it passes
    // ROF_CACHED again to keep the car a cached instance.
    const std::vector<std::pair<const char *, std::function<i16()>>> calls = {
        {"position", [] { return SetRamObjectPosition("car", 1, 2, 3, NO_HANDLE); }},
        {"move", [] { return MoveRamObject("car", 1, 2, 3, NO_HANDLE); }},
        {"angles", [] { return SetRamObjectAngles("car", 1, 2, 3, NO_HANDLE); }},
        {"orientation", [] { return SetRamObjectOrientation("car", 1, 2, 3, NO_HANDLE); }},
        {"rotate", [] { return RotateRamObject("car", 1, 2, 3, NO_HANDLE); }},
        {"rotate in parent", [] { return RotateRamObjectInParent("car", 1, 2, 3, NO_HANDLE); }},
        {"set bias", [] { return SetRamObjectDepthBias("car", 5); }},
        {"add bias", [] { return AddRamObjectDepthBias("car", 5); }},
        {"set flags", [] { return SetRamObjectFlags("car", ROF_VISIBLE | ROF_CACHED); }},
        {"or flags", [] { return OrRamObjectFlags("car", 0x200, NO_HANDLE); }},
        {"and flags", [] { return AndRamObjectFlags("car", ~0x200u, NO_HANDLE); }},
        {"adopt", [] { return AdoptRamObject("other", "car", NO_HANDLE, NO_HANDLE); }},
        {"orphan", [] { return OrphanRamObject("car", NO_HANDLE); }},
        {"matrix",
         [] {
             Matrix m;
             SetIdentityMatrix(&m);
             return SetRamObjectMatrix("car", &m);
         }},
    };
    for (const auto &[label, call] : calls) {
        // Every round starts again as cached and not stale. Otherwise the mark left by one call
        // would make the next one pass without doing anything.
        car->Flags = (car->Flags | ROF_CACHED) & ~ROF_CACHE_STALE;
        car->Cache = cache;
        ASSERT_EQ(call(), 0) << label;
        EXPECT_TRUE(car->Flags & ROF_CACHE_STALE) << label;
        EXPECT_FALSE(other->Flags & ROF_CACHE_STALE) << label;
    }
    // Without the cache itself nothing is marked.
    car->Cache = nullptr;
    // ROF_CACHED is still set from the last round, so it is the null pointer that keeps the stale
    // mark from being set.
    car->Flags &= ~ROF_CACHE_STALE;
    SetRamObjectPosition("car", 0, 0, 0, NO_HANDLE);
    EXPECT_FALSE(car->Flags & ROF_CACHE_STALE);
}

// Instances can be missing in four ways: an unknown name, a handle with nothing in it, a handle
// beyond the table and a handle that has been given back.
TEST_F(PlacementTest, AnInstanceThatIsNotThereGivesMinusOneAndNothingChanges) {
    const u16 empty = 7, outside = 1000;
    const u16 h = GetRamObjectHandle("car");
    // This gives up only the handle. The car itself stays in the list and can still be found by
    // name, which the checks at the end rely on.
    FreeRamObjectHandle(nullptr, (i16)h, nullptr);
    FloatVector p{};
    u16 a;
    Matrix m;
    SetIdentityMatrix(&m);
    for (u16 handle : {NO_HANDLE, empty, outside, h}) {
        // With a real handle number the name passed is that of an instance that does exist. The -1
        // then proves that the handle alone decides, and that a dead handle does not fall back to
        // a search by name.
        const char *name = handle == NO_HANDLE ? "ghost" : "car";
        // All the calls run while this list is being built and their results are checked
        // afterwards, so a call that wrongly succeeded would also act on the ones after it.
        const std::vector<std::pair<const char *, i32>> results = {
            {"position", SetRamObjectPosition(name, 1, 2, 3, handle)},
            {"move", MoveRamObject(name, 1, 2, 3, handle)},
            {"angles", SetRamObjectAngles(name, 1, 2, 3, handle)},
            {"orientation", SetRamObjectOrientation(name, 1, 2, 3, handle)},
            {"rotate", RotateRamObject(name, 1, 2, 3, handle)},
            {"rotate in parent", RotateRamObjectInParent(name, 1, 2, 3, handle)},
            {"or", OrRamObjectFlags(name, 0x200, handle)},
            {"and", AndRamObjectFlags(name, 0, handle)},
            {"adopt child", AdoptRamObject("car", name, NO_HANDLE, handle)},
            {"adopt parent", AdoptRamObject(name, "car", handle, NO_HANDLE)},
            {"orphan", OrphanRamObject(name, handle)},
            {"get position", GetRamObjectPosition(name, &p, handle)},
            {"world position", GetRamObjectWorldPosition(name, &p, handle)},
            {"get angles", GetRamObjectAngles(name, &a, &a, &a, handle)},
            {"visible", SetRamObjectVisible(name, 0, handle)},
            {"group", SetRamObjectGroup(name, 4, handle)},
        };
        for (const auto &[label, result] : results) EXPECT_EQ(result, -1) << label << handle;
        // The flags fill an unsigned word, so a missing instance is reported as all bits set,
        // which is -1 seen as a u32.
        EXPECT_EQ(GetRamObjectFlags(name, handle), 0xFFFFFFFFu) << handle;
    }
    // These routines take no handle, so an unknown name is the only way to miss. For the parent
    // query, -1 is a third answer beside 0 and 1, and a caller that tests only for nonzero would
    // take it for yes.
    const std::vector<std::pair<const char *, i32>> byName = {
        {"set bias", SetRamObjectDepthBias("ghost", 1)},
        {"add bias", AddRamObjectDepthBias("ghost", 1)},
        {"set flags", SetRamObjectFlags("ghost", 0)},
        {"group", GetRamObjectGroup("ghost")},
        {"has parent", RamObjectHasParent("ghost")},
        {"matrix", SetRamObjectMatrix("ghost", &m)},
        {"local to world", RamObjectLocalToWorld("ghost", &p)},
        {"inverse rotate", RamObjectInverseRotate("ghost", &p)},
        {"shape offset", SetRomObjectDepthOffset("ghost", 1)},
        {"add shape offset", AddRomObjectDepthOffset("ghost", 1)},
    };
    for (const auto &[label, result] : byName) EXPECT_EQ(result, -1) << label;
    // After all the refused calls the car must be just as it was created, and p must keep the
    // zeros it was given, since a failed read may not write its output.
    EXPECT_EQ(car->Flags, (u32)(ROF_VISIBLE | ROF_MADE_IN_CODE));
    EXPECT_EQ(IsIdentityMatrix(&car->Matrix), 0);
    EXPECT_EQ(car->Position.X, 0.0f);
    EXPECT_EQ(car->Group, 0);
    EXPECT_EQ(p.X, 0.0f);
    EXPECT_EQ(Console(), "");
}

TEST_F(PlacementTest, FlagsBiasAndTheShapesDepthOffset) {
    ASSERT_EQ(SetRamObjectDepthBias("car", 32767), 0);
    // The bias is a signed 16-bit value that wraps and is not held at its limit: 32767 + 1 becomes
    // -32768.
    ASSERT_EQ(AddRamObjectDepthBias("car", 1), 0);
    EXPECT_EQ(car->DepthBias, -32768);
    // Set replaces the word, Or adds to it and And masks it: 0x80000001 becomes 0x80000601 and
    // then, with bit 0 cleared by the mask -2, 0x80000600. The top bit has to survive all three.
    ASSERT_EQ(SetRamObjectFlags("car", 0x80000001u), 0);
    ASSERT_EQ(OrRamObjectFlags("car", 0x600, NO_HANDLE), 0);
    ASSERT_EQ(AndRamObjectFlags("car", (u32)-2, NO_HANDLE), 0);
    EXPECT_EQ(GetRamObjectFlags("car", NO_HANDLE), 0x80000600u);
    struct Case {
        u8 mode;
        bool visible;
    };
    // Each case starts from the state the last one left, so the order is part of the test. Mode 2
    // flips visible to hidden, mode 3 leaves it hidden, the second 2 flips it back and 0 hides it.
    for (Case c : {Case{1, true}, Case{7, true}, Case{2, false}, Case{3, false}, Case{2, true},
                   Case{0, false}}) {
        EXPECT_EQ(SetRamObjectVisible("car", c.mode, NO_HANDLE), 0);
        EXPECT_EQ((car->Flags & ROF_VISIBLE) != 0, c.visible) << (int)c.mode;
    }
    // The offset is stored on the shape, not on the instance, as a signed 16-bit value: 65535 is
    // read back as -1, and adding 3 gives 2.
    ASSERT_EQ(SetRomObjectDepthOffset("box", 65535), 0);
    EXPECT_EQ(box->DepthOffset, -1);
    ASSERT_EQ(AddRomObjectDepthOffset("box", 3), 0);
    EXPECT_EQ(box->DepthOffset, 2);
    // Shape names are matched with their case, so Box does not find box.
    EXPECT_EQ(SetRomObjectDepthOffset("Box", 1), -1);
}

TEST_F(PlacementTest, GroupRangesMayWrapAndGroupZeroIsNoGroup) {
    DestroyAllRamObjects(0);
    // Groups 7 and 8 are left out so that ranges run across a gap, and 10 lies above the largest
    // number the ranges below allow.
    for (u16 g : {0, 1, 2, 3, 4, 5, 6, 9, 10}) {
        char name[8];
        snprintf(name, sizeof name, "g%u", g);
        Grouped(name, g);
    }
    struct Case {
        u16 first, last, max;
        const char *shown;
    };
    // When first is not below last, the range runs up to max and starts again from the bottom: 5
    // to 2 with a max of 9 takes 5, 6, 9 and then 0, 1, 2. Equal ends go all the way round, so 4
    // to 4 shows everything up to 9. Group 10 stays hidden in each case.
    const Case cases[] = {
        {5, 2, 9, "g9 g6 g5 g2 g1 g0 "},
        {2, 5, 9, "g5 g4 g3 g2 "},
        {4, 4, 9, "g9 g6 g5 g4 g3 g2 g1 g0 "},
    };
    for (const Case &c : cases) {
        HideAllRamObjects();
        ShowRamObjectGroupRange(c.first, c.last, c.max);
        EXPECT_EQ(Visible(), c.shown) << c.first << "," << c.last;
    }
    ShowAllRamObjects();
    // For hiding, 65535 stands for all groups at once, but group 0 is exempt and stays visible.
    HideRamObjectGroup(65535);
    EXPECT_EQ(Visible(), "g0 ");
    ShowRamObjectGroup(0);
    HideAllRamObjects();
    ShowRamObjectGroup(0);
    EXPECT_EQ(Visible(), "g0 ");
    ShowRamObjectGroup(4);
    // Asking to hide group 0 changes nothing, which is why g0 is still listed although group 0 can
    // be shown by its number.
    HideRamObjectGroup(0);
    EXPECT_EQ(Visible(), "g4 g0 ");
    // Mode 2 on all groups flips each one except group 0: g4, the only other one visible, goes
    // out, the rest come on and g0 stays as it was.
    SetRamObjectGroupVisible(65535, 2);
    EXPECT_EQ(Visible(), "g10 g9 g6 g5 g3 g2 g1 g0 ");
    SetRamObjectGroupVisible(9, 0);
    // Mode 3 leaves g10 visible, just as it left a hidden instance hidden in the single-instance
    // test. Mode 0 on group 0 has no effect either, so g9 is the only one to go.
    SetRamObjectGroupVisible(10, 3);
    SetRamObjectGroupVisible(0, 0);
    EXPECT_EQ(Visible(), "g10 g6 g5 g3 g2 g1 g0 ");
    // Another list is not touched.
    CurrentObjectList = 1;
    Grouped("elsewhere", 3)->Flags &= ~ROF_VISIBLE;
    CurrentObjectList = 0;
    ShowAllRamObjects();
    EXPECT_FALSE(FindRamObject("elsewhere", 1)->Flags & ROF_VISIBLE);
}

// Showing a view row's groups in one walk leaves every instance as showing
// each group in turn would: group 0 and 65535 only by their own number,
// repeats and absent groups harmless, the hidden rest untouched.
TEST_F(PlacementTest, GroupsShownTogetherMatchGroupsShownOneByOne) {
    DestroyAllRamObjects(0);
    for (u16 g : {0, 1, 2, 3, 4, 5, 9, 65535}) {
        // The longest name, g65535, takes seven bytes with its terminator and still fits.
        char name[8];
        snprintf(name, sizeof name, "g%u", g);
        Grouped(name, g);
    }
    // Group 5 appears in none of the rows, so g5 is visible only because the test sets its flag.
    // It has to survive both ways of showing, which proves that neither hides what it was not
    // asked about.
    RamObject *kept = FindRamObject("g5", 0);
    // The rows cover an empty list, a single group, a repeat, the two special numbers, groups with
    // no instances and a longer unsorted mix.
    const std::vector<std::vector<u16>> rows = {
        {}, {4}, {1, 9, 9, 3}, {0, 65535}, {7, 8}, {2, 1, 0, 4, 3, 9, 65535}};
    for (const std::vector<u16> &row : rows) {
        HideAllRamObjects();
        kept->Flags |= ROF_VISIBLE;
        for (u16 g : row) ShowRamObjectGroup(g);
        const std::string oneByOne = Visible();
        // The second way must start from the same state as the first, so everything is hidden and
        // g5 is switched on again.
        HideAllRamObjects();
        kept->Flags |= ROF_VISIBLE;
        // For the empty row data() may be null, so the routine has to go by the count of 0 and not
        // read through the pointer.
        ShowRamObjectGroups(row.data(), (u32)row.size());
        EXPECT_EQ(Visible(), oneByOne) << row.size();
    }
}

TEST_F(PlacementTest, ParentsAdoptOrphansAndGroupsClimbTheChain) {
    RamObject *wheel = CreateRamObjectFromRom("wheel", box);
    RamObject *nut = CreateRamObjectFromRom("nut", box);
    // An instance cannot be its own parent. The second attempt names the car once by name and once
    // by handle, so the refusal has to compare the instances found and not the arguments.
    EXPECT_EQ(AdoptRamObject("car", "car", NO_HANDLE, NO_HANDLE), -1);
    const u16 h = GetRamObjectHandle("car");
    EXPECT_EQ(AdoptRamObject(nullptr, "car", h, NO_HANDLE), -1);
    EXPECT_EQ(RamObjectHasParent("car"), 0);
    EXPECT_EQ(OrphanRamObject("car", NO_HANDLE), -1);

    // The flag is set by hand so that the check below can show adoption clearing it.
    wheel->Flags |= ROF_DETACHED;
    // The parent comes first and the child second, with their handles in the same order. The chain
    // built here is car, then wheel, then nut.
    ASSERT_EQ(AdoptRamObject(nullptr, "wheel", h, NO_HANDLE), 0);
    ASSERT_EQ(AdoptRamObject("wheel", "nut", NO_HANDLE, NO_HANDLE), 0);
    EXPECT_EQ(wheel->Parent, car);
    EXPECT_EQ(wheel->Flags & (ROF_PARENTED | ROF_ADOPTED | ROF_DETACHED),
              (u32)(ROF_PARENTED | ROF_ADOPTED));
    EXPECT_EQ(RamObjectHasParent("nut"), 1);
    // Setting a group also sets it on every ancestor but never on a child. From the nut, 12
    // reaches all three; from the wheel, 3 reaches the car and leaves the nut at 12.
    ASSERT_EQ(SetRamObjectGroup("nut", 12, NO_HANDLE), 0);
    EXPECT_EQ(std::vector<u16>({car->Group, wheel->Group, nut->Group}),
              (std::vector<u16>{12, 12, 12}));
    SetRamObjectGroup("wheel", 3, NO_HANDLE);
    EXPECT_EQ(std::vector<u16>({car->Group, wheel->Group, nut->Group}),
              (std::vector<u16>{3, 3, 12}));

    // Turned and moved parents: the orphan keeps its place in the world.
    SetRamObjectPosition("car", 1000, 0, 0, NO_HANDLE);
    SetRamObjectAngles("car", 0, 1024, 0, NO_HANDLE);
    SetRamObjectPosition("wheel", 100, 0, 0, NO_HANDLE);
    SetRamObjectAngles("wheel", 1024, 0, 0, NO_HANDLE);
    SetRamObjectPosition("nut", 0, 10, 0, NO_HANDLE);
    FloatVector world, after;
    ASSERT_EQ(GetRamObjectWorldPosition("nut", &world, NO_HANDLE), 0);
    // (0,10,0) turned by the wheel to (0,0,-10), moved to (100,0,-10), turned
    // by the car to (10,0,100) and moved to (1010,0,100).
    EXPECT_NEAR(world.X, 1010.0f, 1e-3f);
    EXPECT_NEAR(world.Y, 0.0f, 1e-3f);
    EXPECT_NEAR(world.Z, 100.0f, 1e-3f);
    // Letting go writes the world position into the nut's own position. Equality is exact for X
    // and Z because the stored value is the one computed before.
    ASSERT_EQ(OrphanRamObject("nut", NO_HANDLE), 0);
    GetRamObjectWorldPosition("nut", &after, NO_HANDLE);
    EXPECT_EQ(after.X, world.X);
    EXPECT_EQ(after.Z, world.Z);
    EXPECT_EQ(nut->Parent, nullptr);
    // Only the place is carried over. The turns of the wheel and the car are not folded into the
    // nut's matrix, so it stays the identity.
    EXPECT_EQ(IsIdentityMatrix(&nut->Matrix), 0);
    EXPECT_EQ(nut->Flags & (ROF_PARENTED | ROF_DETACHED), (u32)ROF_DETACHED);
    // Without a parent the world position is the stored one.
    GetRamObjectWorldPosition("car", &world, NO_HANDLE);
    EXPECT_EQ(world.X, 1000.0f);
    // The plain position is relative to the parent: the wheel reads 100 here although its parent
    // stands at 1000.
    GetRamObjectPosition("wheel", &world, NO_HANDLE);
    EXPECT_EQ(world.X, 100.0f);
}

TEST_F(PlacementTest, MatricesGivenByColumnsAndCarriedUpTheChain) {
    // Given the other way round: the rotation is transposed, the rest kept.
    const Matrix columns{{{0, 0, -1, 7}, {0, 1, 0, 8}, {1, 0, 0, 9}}};
    ASSERT_EQ(SetRamObjectMatrix("car", &columns), 0);
    // Row 0 of the result is column 0 of the input, (0, 0, 1), and so on. The fourth column is not
    // part of the transposition, so the 7 stays in row 0.
    EXPECT_EQ(Rows(car->Matrix), (std::vector<float>{0, 0, 1, 0, 1, 0, -1, 0, 0}));
    EXPECT_EQ(car->Matrix.Row[0][3], 7.0f);
    EXPECT_TRUE(car->Flags & ROF_ROTATED);

    RamObject *wheel = CreateRamObjectFromRom("wheel", box);
    AdoptRamObject("car", "wheel", NO_HANDLE, NO_HANDLE);
    SetRamObjectPosition("car", 1000, 0, 0, NO_HANDLE);
    SetRamObjectPosition("wheel", 0, 0, 50, NO_HANDLE);
    // The wheel's matrix counts even though it is not marked turned.
    MakeRotationMatrix(0, 0, 1024, &wheel->Matrix);
    ASSERT_FALSE(wheel->Flags & ROF_ROTATED);
    FloatVector p{10, 0, 0};
    // The point is changed in place, going from the wheel up to the car. TransformedPoint keeps
    // the result of the last rotation before the position is added, hence 50 there and 1050 in p.
    ASSERT_EQ(RamObjectLocalToWorld("wheel", &p), 0);
    // Wheel: (10,0,0) -> (0,-10,0) + (0,0,50); car: -> (50,-10,0) + (1000,0,0).
    EXPECT_EQ(TransformedPoint.X, 50.0f);
    EXPECT_EQ(TransformedPoint.Y, -10.0f);
    EXPECT_EQ(TransformedPoint.Z, 0.0f);
    EXPECT_EQ(p.X, 1050.0f);
    EXPECT_EQ(p.Y, -10.0f);
    EXPECT_EQ(p.Z, 0.0f);
    // Back: each rotation transposed, each position then added.
    FloatVector v{1050, -10, 0};
    // This goes up the chain in the same order, wheel first, and still adds the positions. It is
    // therefore not the reverse of the call above: the point that call produced does not come back
    // as (10, 0, 0) but as (950, 1050, 10).
    ASSERT_EQ(RamObjectInverseRotate("wheel", &v), 0);
    // Wheel: transpose(Rz) (1050,-10,0) = (10, 1050, 0) + (0,0,50);
    // car: transpose (10,1050,50) = (-50, 1050, 10) + (1000,0,0).
    EXPECT_NEAR(v.X, 950.0f, 1e-3f);
    EXPECT_NEAR(v.Y, 1050.0f, 1e-3f);
    EXPECT_NEAR(v.Z, 10.0f, 1e-3f);
}

} // namespace
