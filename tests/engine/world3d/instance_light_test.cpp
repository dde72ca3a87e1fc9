// The light of a lit instance's points: lit now and kept, left as transformed,
// or taken from the kept run; twice the brightness bias on top, held to
// 0..255; the normals turned with the instance; highlights for shiny
// shapes only.
#include <algorithm>
#include "engine/render3d/highlight.h"
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

class InstanceLightTest : public InstanceDrawTest {
  protected:
    // Three points 320 ahead of the eye, where a light sits: the first faces
    // it, the second faces away, the third half way. Stored shades 250, 40
    // and 0; second bytes 77.
    RamObject *Lit(u16 shapeFlags = SHF_LIT) {
        Model &m = NewModel();
        m.points = {RomCoord{{0, 0, 0}, 250, 77}, RomCoord{{10, 0, 0}, 40, 77},
                    RomCoord{{0, 10, 0}, 0, 77}};
        m.normals = {RomCoord{{0, 0, -16384}, 0, 0}, RomCoord{{0, 0, 16384}, 0, 0},
                     RomCoord{{0, -11585, -11585}, 0, 0}};
        RamObject *o = Place(m, shapeFlags);
        o->Position = FloatVector{0, 0, 320};
        return o;
    }
    // The instance lit as the polygon-object routine lights it; the
    // intensities.
    std::vector<u8> Light(RamObject *o) {
        Prepare(o);
        LightRamObjectPoints(o, lights, World(), SparePoints0, RotatePointToShort, vp);
        return {SparePoints0[0].Intensity, SparePoints0[1].Intensity, SparePoints0[2].Intensity};
    }
    void SetUp() override {
        InstanceDrawTest::SetUp();
        lights = LightAt(0, 0, 0);
    }
    LightListNode *lights = nullptr;
};

u8 Add(i32 a, i32 b) {
    return (u8)std::clamp(a + b, 0, 255);
}

TEST_F(InstanceLightTest, PointsAreLitKeptOrLeftWithTheBiasOnTop) {
    RamObject *probe = Lit();
    const std::vector<u8> now = Light(probe);
    ASSERT_EQ(now[0], 255);
    ASSERT_EQ(now[1], AmbientLight);
    ASSERT_TRUE(now[2] > AmbientLight && now[2] < 235) << (int)now[2];

    struct Case {
        const char *name;
        u32 flags;
        i8 bias;
        bool run;
        std::vector<u8> intensities, kept;
    };
    const std::vector<u8> stored = {5, 200, 250};
    const Case cases[] = {
        {"lit", 0, 0, true, now, now},
        {"lit, bias 10", 0, 10, true, {255, Add(now[1], 20), Add(now[2], 20)}, now},
        {"lit, bias -128", 0, -128, true, {0, 0, 0}, now},
        {"lit without a run", 0, 10, false, {255, Add(now[1], 20), Add(now[2], 20)}, {}},
        {"as transformed", ROF_NOT_RELIT, 0, true, {250, 40, 0}, stored},
        {"as transformed, bias 10", ROF_NOT_RELIT, 10, true, {255, 60, 20}, stored},
        {"as transformed, bias -128", ROF_NOT_RELIT, -128, true, {0, 0, 0}, stored},
        {"frozen, bias 10", ROF_BRIGHTS_FROZEN, 10, true, {25, 220, 255}, stored},
        {"frozen, bias -128", ROF_BRIGHTS_FROZEN, -128, true, {0, 0, 0}, stored},
        {"frozen without a run",
         ROF_BRIGHTS_FROZEN,
         10,
         false,
         {255, Add(now[1], 20), Add(now[2], 20)},
         {}},
        {"frozen and not relit", ROF_BRIGHTS_FROZEN | ROF_NOT_RELIT, 0, true, stored, stored},
    };
    for (const Case &c : cases) {
        RamObject *o = Lit();
        std::vector<u8> run = stored;
        o->NBrights = c.run ? run.data() : nullptr;
        o->Flags |= c.flags;
        o->BrightnessBias = c.bias;
        EXPECT_EQ(Light(o), c.intensities) << c.name;
        if (c.run) {
            EXPECT_EQ(run, c.kept) << c.name;
        }
    }
}

// A lit instance frozen afterwards looks as it did when it was last lit, its
// bias counted once.
TEST_F(InstanceLightTest, AFrozenInstanceLooksAsItWasLit) {
    RamObject *o = Lit();
    std::vector<u8> run(3);
    o->NBrights = run.data();
    for (i8 bias : {10, -30, 0}) {
        o->BrightnessBias = bias;
        o->Flags &= ~(u32)ROF_BRIGHTS_FROZEN;
        const std::vector<u8> lit = Light(o);
        o->Flags |= ROF_BRIGHTS_FROZEN;
        EXPECT_EQ(Light(o), lit) << (int)bias;
    }
}

// The normals are turned by the routine given: turned round, the instance's
// second point faces the light and its first faces away.
TEST_F(InstanceLightTest, NormalsTurnWithTheInstance) {
    RamObject *o = Lit();
    MakeRotationMatrix(0, 2048, 0, &o->Matrix);
    o->Flags |= ROF_ROTATED;
    const std::vector<u8> turned = Light(o);
    EXPECT_EQ(turned[0], AmbientLight);
    EXPECT_EQ(turned[1], 255);
}

// A shiny shape's points get their highlights now, beside the diffuse;
// other shapes, and kept light, leave the second byte as transformed.
TEST_F(InstanceLightTest, OnlyShinyShapesGetHighlights) {
    struct Case {
        const char *name;
        u16 shapeFlags;
        u32 flags;
        bool highlighted;
    };
    const Case cases[] = {{"shiny", SHF_LIT | SHF_SHINY, 0, true},
                          {"not shiny", SHF_LIT, 0, false},
                          {"shiny, not relit", SHF_LIT | SHF_SHINY, ROF_NOT_RELIT, false}};
    for (const Case &c : cases) {
        RamObject *o = Lit(c.shapeFlags);
        o->Flags |= c.flags;
        Light(o);
        for (u32 i = 0; i < 3; ++i) {
            const ShapePoint &n = o->Shape->Normals[i];
            const u8 expected = c.highlighted ? CalcSpecularLight(&World()[i], &n, lights, vp) : 77;
            EXPECT_EQ(SparePoints0[i].Shine, expected) << c.name << " " << i;
        }
    }
    RamObject *o = Lit(SHF_LIT | SHF_SHINY);
    Light(o);
    EXPECT_NE(SparePoints0[0].Shine, 77);
}

} // namespace
