// Lights and light lists: the by-name routines, ties to instances, the
// brightness of points and facets under plain, reaching and spot lights, and
// emptying the lists.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include "engine/core/trig.h"
#include "engine/world3d/light.h"
#include "engine/world3d/matrix.h"
#include "engine/world3d/ram_object.h"
#include "tests/engine/world3d/world3d_fixture.h"

namespace {

class LightsTest : public World3dTest {
  protected:
    void SetUp() override {
        World3dTest::SetUp();
        ASSERT_EQ(OpenDefaults(), 0);
        AmbientLight = 0;
        HeadlessClearConsole();
    }

    // Reads the text as a lights file and makes its list current.
    i16 Read(const std::string &text, const char *name = "t.lts") {
        WriteFile(name, text);
        i16 list = ReadLights(name);
        if (list >= 0) CurrentLightList = (u16)list;
        return list;
    }
    static LightListNode *List() { return LightLists[CurrentLightList]; }
    static Light *Named(const char *name) { return FindLightInList(name, (i16)CurrentLightList); }
    static u32 FreeNodes() {
        u32 n = 0;
        for (LightListNode *node = LightListFree; node; node = node->Next) ++n;
        return n;
    }

    // An instance in the table, linked into object list 0 and found by name.
    static RamObject *Instance(const char *name, FloatVector position, u16 turnY = 0) {
        RamObject *o = AllocRamObject();
        strcpy(o->Name, name);
        o->Position = position;
        o->Flags = ROF_VISIBLE;
        if (turnY) o->Flags |= ROF_ROTATED;
        MakeRotationMatrix(0, turnY, 0, &o->Matrix);
        ObjectListNode *node = ObjectListFree;
        ObjectListFree = node->Next;
        if (ObjectListFree) ObjectListFree->Prev = nullptr;
        *node = ObjectListNode{o, ObjectLists[0], nullptr};
        if (ObjectLists[0]) ObjectLists[0]->Prev = node;
        ObjectLists[0] = node;
        CurrentObjectList = 0;
        return o;
    }

    static Facet Outline(std::initializer_list<u16> points) {
        Facet f{};
        for (u16 p : points) f.Points[f.PointCount++] = p;
        return f;
    }

    static u8 AtOrigin(ShapePoint normal) {
        const FloatVector origin{0, 0, 0};
        return CalcPointBrightness(&origin, &normal, List());
    }
};

TEST_F(LightsTest, ThePlainLightAddsTheCosineOfItsAngle) {
    ASSERT_EQ(Read("sun\n0,1000,0\n-1\n"), 0);
    struct Case {
        ShapePoint normal;
        u8 brightness;
    };
    // c = cos x 65536, held to 65535, adds c >> 8.
    const Case cases[] = {
        {{0, 1, 0}, 255}, {{0, 300, 0}, 255}, {{1, 1, 0}, 181},
        {{1, 0, 0}, 0},   {{0, -1, 0}, 0},    {{0, 0, 0}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AtOrigin(c.normal), c.brightness) << c.normal.X << "," << c.normal.Y;
    // Added to the ambient level, and held at 255.
    AmbientLight = 40;
    EXPECT_EQ(AtOrigin({1, 1, 0}), 221);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 255);
    EXPECT_EQ(AtOrigin({0, -1, 0}), 40);
}

TEST_F(LightsTest, WithNoListOrEveryLightOffTheAmbientLevelIsHeldToAByte) {
    ASSERT_EQ(Read("a\n0,1000,0\n-1\nb\n0,500,0\n300\nc\n0,900,0,0,0,0\n-1\n"), 0);
    const FloatVector origin{0, 0, 0};
    const ShapePoint up{0, 1, 0};
    for (const char *name : {"a", "b", "c"}) ASSERT_EQ(SwitchLight(name, 0), 0);
    const Facet facet = Outline({0, 1, 2});
    const FloatVector4 points[3] = {{{100, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 100}, 0}};
    for (i32 ambient : {0, 16, 255, 300, -20}) {
        AmbientLight = ambient;
        const u8 held = (u8)(ambient < 0 ? 0 : ambient > 255 ? 255 : ambient);
        EXPECT_EQ(CalcPointBrightness(&origin, &up, List()), held) << ambient;
        EXPECT_EQ(CalcPointBrightness(&origin, &up, nullptr), held) << ambient;
        EXPECT_EQ(CalcFacetBrightness(&facet, List(), points), held) << ambient;
        EXPECT_EQ(CalcFacetBrightness(&facet, nullptr, points), held) << ambient;
    }
}

// Reach 1000: full at the light, half way at 500, nothing from 1000 on.
TEST_F(LightsTest, AReachFallsOffLinearlyToNothing) {
    struct Case {
        i32 distance;
        u8 brightness;
    };
    const Case cases[] = {{1, 255}, {100, 230}, {500, 127}, {750, 63},
                          {999, 0}, {1000, 0},  {5000, 0}};
    for (const Case &c : cases) {
        DestroyLights(0xFFFF);
        ASSERT_EQ(Read("lamp\n0," + std::to_string(c.distance) + ",0\n1000\n"), 0);
        EXPECT_EQ(AtOrigin({0, 1, 0}), c.brightness) << c.distance;
    }
}

// A reach of 0 (a negative one is read as 0) lights nothing, even less than a
// unit from the light, where the falloff would divide by zero.
TEST_F(LightsTest, AReachOfNothingAddsNothing) {
    ASSERT_EQ(Read("zero\n0,0,0\n0\nneg\n0,10,0\n-5\n"), 0);
    EXPECT_EQ(Named("neg")->Strength, 0);
    EXPECT_EQ(Named("neg")->Flags, LF_ON | LF_REACH);
    const FloatVector below{0, -0.5f, 0};
    const ShapePoint up{0, 1, 0};
    EXPECT_EQ(CalcPointBrightness(&below, &up, List()), 0);
    SwitchLight("neg", 0);
    EXPECT_EQ(CalcPointBrightness(&below, &up, List()), 0);
    ASSERT_EQ(SetLightStrength("zero", 1), 0);
    EXPECT_EQ(CalcPointBrightness(&below, &up, List()), 255);
}

TEST_F(LightsTest, ASpotLightsOnlyWithinHalfItsCone) {
    // Over the origin, aimed straight down; the surface faces the light.
    struct Case {
        i32 cone;    // -1: none given (2048)
        i32 offAxis; // the lit point's angle off the aim, 4096 a turn
        bool lit;
    };
    const Case cases[] = {
        {-1, 0, true},      {-1, 1000, true}, {-1, 1024, false},  {1024, 400, true},
        {1024, 600, false}, {0, 0, false},    {4095, 1000, true},
    };
    for (const Case &c : cases) {
        DestroyLights(0xFFFF);
        std::string line = "0,1000,0,0,0,0";
        if (c.cone >= 0) line += "," + std::to_string(c.cone);
        ASSERT_EQ(Read("spot\n" + line + "\n-1\n"), 0);
        // The point lies off the axis by the angle, 500 units from the light;
        // its normal points back at the light.
        const float s = (float)Sin(c.offAxis) / 65536.0f, co = (float)Cos(c.offAxis) / 65536.0f;
        const FloatVector point{500 * s, 1000 - 500 * co, 0};
        const ShapePoint normal{(i16)(-1000 * s), (i16)(1000 * co), 0};
        const u8 b = CalcPointBrightness(&point, &normal, List());
        EXPECT_EQ(b, c.lit ? 255 : 0) << c.cone << " " << c.offAxis;
    }
}

// Behind the light (the aim pointing away) nothing is lit, in front all.
TEST_F(LightsTest, ASpotWithTheDefaultConeLightsEverythingInFrontOfItAndNothingBehind) {
    ASSERT_EQ(Read("spot\n0,1000,0,0,2000,0\n-1\n"), 0);
    EXPECT_EQ(Named("spot")->ConeThreshold, 65536);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 0);
    ASSERT_EQ(SetLightTarget("spot", 0, 0, 0, 0), 0);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 255);
    // A reach and a cone together.
    DestroyLights(0xFFFF);
    ASSERT_EQ(Read("spot\n0,500,0,0,0,0\n1000\n"), 0);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 127);
}

TEST_F(LightsTest, AFacetIsLitAtItsCentreByTheNormalOfItsFirstThreePoints) {
    ASSERT_EQ(Read("lamp\n50,500,50\n1000\n"), 0);
    // Wound so that the normal points up; the centre is (50, 0, 50).
    const FloatVector4 points[4] = {
        {{100, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 100}, 0}, {{100, 0, 100}, 0}};
    const Facet up = Outline({0, 1, 2, 3});
    const Facet down = Outline({3, 2, 1, 0});
    const Facet line = Outline({0, 1});
    EXPECT_EQ(CalcFacetBrightness(&up, List(), points), 127);
    EXPECT_EQ(CalcFacetBrightness(&down, List(), points), 0);
    EXPECT_EQ(CalcFacetBrightness(&line, List(), points), 0);
    // Points are taken by the facet's indices.
    const FloatVector4 lifted[4] = {
        {{100, 250, 0}, 0}, {{0, 250, 0}, 0}, {{0, 250, 100}, 0}, {{100, 250, 100}, 0}};
    EXPECT_EQ(CalcFacetBrightness(&up, List(), lifted), 191);
}

// Lights add in list order, each held at 255 as it goes.
TEST_F(LightsTest, LightsOnAListAddUpToAByte) {
    ASSERT_EQ(Read("a\n0,1000,0\n-1\nb\n1000,1000,0\n-1\n"), 0);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 255);
    EXPECT_EQ(AtOrigin({-1, 1, 0}), 181);
    ASSERT_EQ(SwitchLight("a", 0), 0);
    EXPECT_EQ(AtOrigin({0, 1, 0}), 181);
    ASSERT_EQ(SwitchLight("a", 2), 0);
    ASSERT_EQ(SwitchLight("b", 2), 0);
    EXPECT_EQ(AtOrigin({-1, 1, 0}), 181);
}

TEST_F(LightsTest, SwitchingByModeAndTwiceToggledIsUnchanged) {
    ASSERT_EQ(Read("a\n0,0,0\n-1\n"), 0);
    Light *a = Named("a");
    const struct {
        u16 mode;
        bool on;
    } steps[] = {{2, false}, {2, true}, {0, false}, {0, false}, {1, true}, {7, true}, {3, true}};
    for (const auto &s : steps) {
        EXPECT_EQ(SwitchLight("a", s.mode), 0);
        EXPECT_EQ((a->Flags & LF_ON) != 0, s.on) << s.mode;
    }
    EXPECT_EQ(SwitchLight("b", 1), -1);
    EXPECT_EQ(SwitchLight("A", 1), -1);
}

// Strengths in 64 bits: a delta that would wrap a 32-bit sum is held instead.
TEST_F(LightsTest, StrengthsAreHeldToTheLimitWithoutWrapping) {
    ASSERT_EQ(Read("lamp\n0,0,0\n1000\nplain\n0,0,0\n-1\n"), 0);
    Light *lamp = Named("lamp");
    struct Case {
        bool add;
        i32 value;
        i32 strength;
    };
    const Case cases[] = {
        {true, 500, 1500},           {true, -2000, 0},     {false, 9999999, 9999999},
        {true, INT32_MAX, 10000000}, {true, INT32_MIN, 0}, {false, INT32_MAX, 10000000},
        {true, 7, 10000000},         {false, -1, 0},       {false, 42, 42},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.add ? AddLightStrength("lamp", c.value) : SetLightStrength("lamp", c.value), 0);
        EXPECT_EQ(lamp->Strength, c.strength) << c.add << " " << c.value;
    }
    // A light without a reach refuses both, as does a missing one.
    EXPECT_EQ(AddLightStrength("plain", 10), -1);
    EXPECT_EQ(SetLightStrength("plain", 10), -1);
    EXPECT_EQ(Named("plain")->Strength, 0);
    EXPECT_EQ(SetLightStrength("none", 10), -1);
    // The limit is the setting's.
    MaxLightStrength = 5000;
    EXPECT_EQ(SetLightStrength("lamp", 6000), 0);
    EXPECT_EQ(lamp->Strength, 5000);
}

TEST_F(LightsTest, DirectionsAreHalvedUntilTheyFitAWord) {
    ASSERT_EQ(Read("spot\n0,0,0,100000,0,0\n-1\n"), 0);
    Light *spot = Named("spot");
    EXPECT_EQ(spot->Direction.X, 25000);
    EXPECT_EQ(spot->Direction.Y, 0);
    struct Case {
        i32 x, y, z;
        ShapePoint direction;
    };
    const Case cases[] = {
        {32767, -32768, 5, {32767, -32768, 5}},
        {32768, 3, -3, {16384, 1, -2}},
        {-2000000000, 0, 7, {-30518, 0, 0}},
        {0, 0, 0, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(SetLightTarget("spot", c.x, c.y, c.z, 0), 0);
        EXPECT_EQ(spot->Direction.X, c.direction.X) << c.x;
        EXPECT_EQ(spot->Direction.Y, c.direction.Y) << c.x;
        EXPECT_EQ(spot->Direction.Z, c.direction.Z) << c.x;
    }
    // A light without a target keeps no direction.
    ASSERT_EQ(Read("lamp\n0,0,0\n5\n", "l.lts"), 1);
    ASSERT_EQ(MoveLightTarget("lamp", 100, 0, 0, 0), 0);
    EXPECT_EQ(Named("lamp")->Direction.X, 0);
}

TEST_F(LightsTest, MovingAndSettingEndsKeepsTheOffsetWhenAsked) {
    ASSERT_EQ(Read("light1\n0,5000,0,300,0,-400\n-1\n"), 0);
    Light *sun = Named("light1");
    // The race loader lifts the sun high and keeps its direction.
    ASSERT_EQ(SetLightPosition("light1", 1000, 200000, -7, 1), 0);
    EXPECT_EQ(sun->Position.Y, 200000.0f);
    EXPECT_EQ(sun->Target.X, 1300.0f);
    EXPECT_EQ(sun->Target.Y, 195000.0f);
    EXPECT_EQ(sun->Target.Z, -407.0f);
    const ShapePoint kept = sun->Direction;
    ASSERT_EQ(SetLightTarget("light1", 0, 0, 0, 1), 0);
    EXPECT_EQ(sun->Position.X, -300.0f);
    EXPECT_EQ(sun->Position.Y, 5000.0f);
    EXPECT_EQ(sun->Position.Z, 400.0f);
    EXPECT_EQ(sun->Direction.X, kept.X);
    EXPECT_EQ(sun->Direction.Y, kept.Y);
    // Without keep the other end stays.
    ASSERT_EQ(SetLightPosition("light1", 0, 100, 0, 0), 0);
    EXPECT_EQ(sun->Target.X, 0.0f);
    EXPECT_EQ(sun->Direction.Y, -100);
    ASSERT_EQ(MoveLight("light1", 10, -20, 30, 0), 0);
    EXPECT_EQ(sun->Position.Y, 80.0f);
    EXPECT_EQ(sun->Target.Y, 0.0f);
    ASSERT_EQ(MoveLight("light1", 1, 1, 1, 1), 0);
    EXPECT_EQ(sun->Target.X, 1.0f);
    EXPECT_EQ(sun->Position.X, 11.0f);
    ASSERT_EQ(MoveLightTarget("light1", 0, 5, 0, 1), 0);
    EXPECT_EQ(sun->Position.Y, 86.0f);
    EXPECT_EQ(sun->Target.Y, 6.0f);
    EXPECT_EQ(sun->Direction.Y, -80);
    for (auto call : {+[] { return MoveLight("x", 1, 1, 1, 1); },
                      +[] { return MoveLightTarget("x", 1, 1, 1, 1); },
                      +[] { return SetLightPosition("x", 1, 1, 1, 1); },
                      +[] { return SetLightTarget("x", 1, 1, 1, 1); }})
        EXPECT_EQ(call(), -1);
}

// The offset rides in the instance's space: turned a quarter about Y, its x
// is the world's z.
TEST_F(LightsTest, AnAttachedLightFollowsItsInstanceAndDetachingLeavesItWhereItIs) {
    ASSERT_EQ(Read("head\n100,50,0,100,0,1000\n2000\n"), 0);
    Light *head = Named("head");
    RamObject *car = Instance("car", FloatVector{1000, 0, 0}, 1024);
    EXPECT_EQ(IsLightPositionAttached("head"), 0);
    EXPECT_EQ(AttachLightToRamObject("nocar", "head"), -1);
    EXPECT_EQ(AttachLightToRamObject("car", "nohead"), -1);
    EXPECT_EQ(head->Flags & LF_POSITION_TIED, 0);
    ASSERT_EQ(AttachLightToRamObject("car", "head"), 0);
    EXPECT_EQ(IsLightPositionAttached("head"), 1);
    EXPECT_EQ(IsLightTargetAttached("head"), 0);
    EXPECT_EQ(head->PositionObject, car);

    FloatVector position, target;
    ShapePoint direction;
    CalcLightVector(head, &position, &target, &direction);
    EXPECT_EQ(position.X, 1000.0f);
    EXPECT_EQ(position.Y, 50.0f);
    EXPECT_EQ(position.Z, 100.0f);
    EXPECT_EQ(target.Z, 1000.0f);
    EXPECT_EQ(direction.X, -900);
    EXPECT_EQ(direction.Y, -50);
    EXPECT_EQ(direction.Z, 900);
    EXPECT_EQ(DetachLightTarget("head"), -1);

    // The brightness follows the instance: 1950 units below the light, then
    // 50 units once the car has come down.
    const FloatVector ground{1000, -1900, 100};
    const ShapePoint up{0, 1, 0};
    head->Flags &= ~LF_SPOT;
    EXPECT_EQ(CalcPointBrightness(&ground, &up, List()), 6);
    car->Position.Y = -1900;
    EXPECT_EQ(CalcPointBrightness(&ground, &up, List()), 249);

    ASSERT_EQ(DetachLightPosition("head"), 0);
    EXPECT_EQ(head->Position.X, 1000.0f);
    EXPECT_EQ(head->Position.Y, -1850.0f);
    EXPECT_EQ(head->Position.Z, 100.0f);
    EXPECT_EQ(head->PositionObject, nullptr);
    EXPECT_EQ(IsLightPositionAttached("head"), 0);
    EXPECT_EQ(DetachLightPosition("head"), -1);
    car->Position.Y = 0;
    EXPECT_EQ(CalcPointBrightness(&ground, &up, List()), 249);
    EXPECT_EQ(IsLightPositionAttached("none"), -1);
}

TEST_F(LightsTest, DestroyingListsFreesEveryLightAndNode) {
    ASSERT_EQ(Read("a\n0,0,0\n-1\nb\n0,0,0\n-1\nc\n0,0,0\n-1\n", "one.lts"), 0);
    ASSERT_EQ(Read("d\n0,0,0\n-1\ne\n0,0,0\n-1\n", "two.lts"), 1);
    ASSERT_EQ(Read("f\n0,0,0\n-1\n", "three.lts"), 2);
    EXPECT_EQ(CountFreeLights(), MaxLights - 6);
    EXPECT_EQ(FreeNodes(), (u32)MaxLights - 6);
    CurrentLightList = 1;
    EXPECT_EQ(DestroyLights(1), 2);
    EXPECT_EQ(LightLists[1], nullptr);
    EXPECT_EQ(CurrentLightList, 1);
    EXPECT_EQ(DestroyLights(1), 0);
    EXPECT_EQ(DestroyLights(10), -1);
    EXPECT_EQ(DestroyLights(0xFFFE), -1);
    EXPECT_NE(FindLightInList("a", 0), nullptr);
    EXPECT_EQ(FindLightInList("d", 1), nullptr);
    // The list handle is the first empty one again.
    ASSERT_EQ(Read("g\n0,0,0\n-1\n", "four.lts"), 1);
    EXPECT_EQ(DestroyLights(0xFFFF), 5);
    for (LightListNode *head : LightLists) EXPECT_EQ(head, nullptr);
    EXPECT_EQ(CountFreeLights(), MaxLights);
    EXPECT_EQ(FreeNodes(), (u32)MaxLights);
    EXPECT_EQ(NextLight(nullptr), nullptr);
    for (i32 i = 0; i < MaxLights; ++i) {
        EXPECT_EQ(Lights[i].Flags, LF_FREE);
        EXPECT_EQ(Lights[i].Name[0], 0);
    }
}

TEST_F(LightsTest, LookupsFindTheFirstOfANameInTheirOwnList) {
    ASSERT_EQ(Read("twin\n1,0,0\n-1\ntwin\n2,0,0\n-1\n", "one.lts"), 0);
    ASSERT_EQ(Read("other\n0,0,0\n-1\n", "two.lts"), 1);
    // Head insertion: the record read last is first.
    EXPECT_EQ(FindLightInList("twin", 0)->Position.X, 2.0f);
    EXPECT_EQ(FindLightInList("twin", 1), nullptr);
    EXPECT_EQ(FindLightInList("other", 1)->Position.X, 0.0f);
    for (i16 list : {-1, 10, 0x7FFF}) EXPECT_EQ(FindLightInList("twin", list), nullptr);
    EXPECT_EQ(FindLightInList(nullptr, 0), nullptr);
    CurrentLightList = 12;
    EXPECT_EQ(SwitchLight("twin", 1), -1);
    // Table order, whatever the lists.
    u32 n = 0;
    for (Light *l = NextLight(nullptr); l; l = NextLight(l)) ++n;
    EXPECT_EQ(n, 3u);
}

} // namespace
