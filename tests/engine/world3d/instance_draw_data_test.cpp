// Shapes of the generated data set drawn as the reader leaves them: a cube
// shows exactly the faces turned to the eye, a subdivided panel is drawn whole
// from the start, a line keeps its two width bytes, a sign shows the texture
// pair of its frame.
#include "engine/display2d/palette.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/texture.h"
#include "tests/engine/world3d/instance_draw_fixture.h"
#include "tools/datagen/datagen.h"

namespace {

using namespace instance_draw_test;

class InstanceDrawDataTest : public InstanceDrawTest {
  protected:
    void SetUp() override {
        InstanceDrawTest::SetUp();
        ASSERT_TRUE(CopyGeneratedDataSet(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        SystemFlags |= SF_DATA_DIRECTORY;
        ASSERT_EQ(ReadTextures("3d\\scene.tex", 1, 0), 0);
        ASSERT_EQ(ReadRom("3d\\scene.obs"), 0);
        HeadlessClearConsole();
    }

    // An instance of a generated shape at a position, turned about y.
    RamObject *Instance(const char *shape, FloatVector position, u16 turn = 0) {
        RamObject *o = CreateRamObject(shape, shape);
        EXPECT_NE(o, nullptr) << shape;
        o->Position = position;
        MakeRotationMatrix(0, turn, 0, &o->Matrix);
        o->Flags |= ROF_ROTATED;
        return o;
    }
    void DrawFrame(RamObject *o) {
        ResetFrameLists();
        Polygons.clear();
        const u16 state = Prepare(o);
        if (o->Shape->Flags & SHF_SUBDIVIDED)
            SelectSubdividedFacets(o->Shape, (i16)vp->Near, state);
        DrawRamObject(o, vp, nullptr, state, 0);
    }
};

// Each face drawn lies on the cube's side nearer the eye.
TEST_F(InstanceDrawDataTest, TheCubeShowsTheFacesTurnedToTheEye) {
    struct Case {
        const char *name;
        FloatVector position;
        u16 turn;
        size_t faces;
    };
    const Case cases[] = {{"ahead", {0, 0, 1000}, 0, 1},
                          {"up and right", {300, 300, 1000}, 0, 3},
                          {"down and left", {-300, -300, 1000}, 0, 3},
                          {"ahead, turned an eighth", {0, 0, 1000}, 512, 2}};
    for (const Case &c : cases) {
        RamObject *o = Instance("cube", c.position, c.turn);
        DrawFrame(o);
        EXPECT_EQ(Polygons.size(), c.faces) << c.name;
        for (const Handed &h : Polygons) {
            FloatVector centre{0, 0, 0};
            for (u32 k = 0; k < h.facet->PointCount; ++k) {
                const FloatVector4 &p = World()[h.facet->Points[k]];
                centre.X += p.X / 4, centre.Y += p.Y / 4, centre.Z += p.Z / 4;
            }
            const FloatVector out{centre.X - c.position.X, centre.Y - c.position.Y,
                                  centre.Z - c.position.Z};
            EXPECT_LT(out.X * c.position.X + out.Y * c.position.Y + out.Z * c.position.Z, 0.0f)
                << c.name;
        }
    }
}

TEST_F(InstanceDrawDataTest, TheSubdividedPanelIsDrawnWholeFromTheStart) {
    RamObject *o = Instance("panel", {0, -100, 1000});
    DrawFrame(o);
    ASSERT_EQ(Polygons.size(), 1u);
    EXPECT_EQ(Polygons[0].facet, &o->Shape->Facets[0]);
    EXPECT_TRUE(Polygons[0].facet->Flags & FF_SUBDIVIDED);
    EXPECT_EQ(Polygons[0].points.size(), 4u);
}

TEST_F(InstanceDrawDataTest, TheWireKeepsItsWidthBytes) {
    RamObject *o = Instance("wire", {0, 0, 320});
    DrawFrame(o);
    ASSERT_EQ(Polygons.size(), 1u);
    EXPECT_EQ(Polygons[0].points.size(), 2u);
    EXPECT_EQ(Polygons[0].flags, PLF_UNCLIPPED_LINE);
    EXPECT_EQ(Polygons[0].extraA, 3);
    EXPECT_EQ(Polygons[0].extraB, 7);
    EXPECT_EQ(Polygons[0].texture, FindTexture("Red"));
}

// Seen from its front (turned round), the sign shows the front of the pair of
// its frame, or of facet 0's slot for frame 255.
TEST_F(InstanceDrawDataTest, TheSignShowsThePairOfItsFrame) {
    RamObject *o = Instance("sign", {0, 0, 640}, 2048);
    struct Case {
        u8 frame, slot;
        const char *texture;
    };
    const Case cases[] = {
        {0, 0, "Checker"}, {1, 0, "Panel"}, {2, 0, "Sign"}, {255, 2, "Sign"}, {255, 1, "Panel"}};
    for (const Case &c : cases) {
        o->TextureFrame = c.frame;
        o->ParentName[0] = (char)c.slot;
        DrawFrame(o);
        ASSERT_EQ(Polygons.size(), 1u) << c.texture;
        EXPECT_EQ(Polygons[0].texture, FindTexture(c.texture)) << c.texture;
    }
    MakeRotationMatrix(0, 0, 0, &o->Matrix);
    DrawFrame(o);
    EXPECT_TRUE(Polygons.empty());
}

} // namespace
