// Facets of a placed instance handed to the viewport: the side seen, the
// texture frame, facet light, the depth key, the screen test's three outcomes,
// the near split, lines and their widths, the point block, the coordinate
// list's limit, and no allocation on the way.
#include <unistd.h>
#include "engine/core/qmalloc.h"
#include "tests/engine/world3d/instance_draw_fixture.h"

namespace {

using namespace instance_draw_test;

// The square (100, 100)-(140, 140) at depth 320, and a point halfway along its
// top edge.
Model &Square(Model &m) {
    m.points = {At(100, 100, 320), At(140, 100, 320), At(140, 140, 320), At(100, 140, 320),
                At(120, 100, 320)};
    return m;
}

// Each row: the facet's points (clockwise on screen is its front), its two
// textures and flags; the texture drawn, or none. A facet seen edge-on (its
// first three points in a line) shows its back; one that may not be flat
// looks again from points 1, 2, 3.
TEST_F(InstanceDrawTest, TheSideSeenChoosesTheTexture) {
    Texture *a = Tex(TEX_FLAT, 1, "a"), *b = Tex(TEX_FLAT, 2, "b");
    const std::vector<u16> cw = {0, 1, 2, 3}, ccw = {0, 3, 2, 1}, edgeOn = {0, 4, 1, 2, 3},
                           edgeOnBack = {3, 2, 1, 4, 0}, triangleBack = {0, 2, 1};
    struct Case {
        const char *name;
        std::vector<u16> points;
        Texture *front, *back;
        u16 flags;
        Texture *drawn;
    };
    const Case cases[] = {
        {"front, two textures", cw, a, b, 0, a},
        {"back, two textures", ccw, a, b, 0, b},
        {"edge-on, two textures", edgeOn, a, b, 0, b},
        {"front, one texture", cw, a, a, 0, a},
        {"back, one texture", ccw, a, a, 0, a},
        {"edge-on, one texture", edgeOn, a, a, 0, a},
        {"front, no back", cw, a, nullptr, 0, a},
        {"back, no back", ccw, a, nullptr, 0, nullptr},
        {"edge-on, no back", edgeOn, a, nullptr, 0, nullptr},
        {"edge-on, second look", edgeOn, a, nullptr, FF_NOT_FLAT, a},
        {"back, second look", edgeOnBack, a, nullptr, FF_NOT_FLAT, nullptr},
        {"triangle's back, second look", triangleBack, a, nullptr, FF_NOT_FLAT, nullptr},
        {"no texture at all", cw, nullptr, nullptr, 0, nullptr},
    };
    for (const Case &c : cases) {
        Model &m = Square(NewModel());
        m.facets = {Poly(c.points, c.front, c.back, c.flags)};
        RamObject *o = Place(m);
        Polygons.clear();
        DrawUnclipped(o);
        if (!c.drawn) {
            EXPECT_TRUE(Polygons.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(Polygons.size(), 1u) << c.name;
        EXPECT_EQ(Polygons[0].texture, c.drawn) << c.name;
        EXPECT_EQ(Polygons[0].points.size(), c.points.size()) << c.name;
    }
}

// Three pairs; each pair shows one texture on both sides. Fourteen facets:
// slots hold the frames of facets 0..11 only.
class TextureFrameTest : public InstanceDrawTest {
  protected:
    void Build(u8 pairCount, u16 extraFlags = 0) {
        textures.clear();
        for (u8 k = 0; k < 4; ++k) textures.push_back(Tex(TEX_FLAT, k, "frame"));
        pairs.assign(2u * (pairCount ? pairCount : 1), nullptr);
        for (size_t k = 0; k < pairs.size(); ++k) pairs[k] = textures[k / 2];
        Model &m = Square(NewModel());
        for (u8 i = 0; i < 14; ++i) {
            Facet f = Poly({0, 1, 2, 3}, nullptr, nullptr, (u16)(FF_PAIRS | extraFlags), i);
            f.FrontPairs = pairs.data();
            f.BackPairs = pairs.data() + 1;
            f.PairCount = pairCount;
            m.facets.push_back(f);
        }
        object = Place(m);
    }
    // The frame each facet showed, by its tag.
    std::vector<i32> Frames() {
        Polygons.clear();
        DrawUnclipped(object);
        std::vector<i32> frames(14, -1);
        for (const Handed &h : Polygons)
            for (i32 k = 0; k < 4; ++k)
                if (h.texture == textures[(size_t)k]) frames[h.tag] = k;
        return frames;
    }
    std::vector<Texture *> textures;
    std::vector<Texture *> pairs;
    RamObject *object = nullptr;
};

// The instance's frame serves every facet; frame 255 sends each facet to its
// slot, and facets past the twelfth, which have none, to frame 0. Frames are
// signed and taken modulo the pairs, so none reads past them; with no pairs
// at all the frame is 0.
TEST_F(TextureFrameTest, TheFrameOrEachFacetsSlotChoosesThePair) {
    struct Case {
        const char *name;
        u8 pairs;
        u8 frame;
        i8 slot; // every slot, or -2 for slot i = i % 3
        std::vector<i32> frames;
    };
    const std::vector<i32> all0(14, 0), all1(14, 1);
    std::vector<i32> bySlot;
    for (i32 i = 0; i < 14; ++i) bySlot.push_back(i < 12 ? i % 3 : 0);
    std::vector<i32> slotsThen0(14, 2);
    slotsThen0[12] = slotsThen0[13] = 0;
    std::vector<i32> sevenThen0(14, 1);
    sevenThen0[12] = sevenThen0[13] = 0;
    const Case cases[] = {
        {"frame 1", 3, 1, 0, all1},           {"frame 255, own slots", 3, 255, -2, bySlot},
        {"slots -1", 3, 255, -1, slotsThen0}, {"slots 7", 3, 255, 7, sevenThen0},
        {"frame 4", 3, 4, 0, all1},           {"frame -128", 3, 0x80, 0, all1},
        {"frame 127", 3, 127, 0, all1},       {"no pairs", 0, 5, 0, all0},
    };
    for (const Case &c : cases) {
        Build(c.pairs);
        object->TextureFrame = c.frame;
        for (i32 i = 0; i < 12; ++i) object->ParentName[i] = (char)(c.slot == -2 ? i % 3 : c.slot);
        EXPECT_EQ(Frames(), c.frames) << c.name;
    }
}

// With the frame following the angle, facet 0's slot is recomputed from the
// camera's second angle against the instance's heading, frames centred on
// their angles: of 4 frames, frame 2 straight ahead (up to 511 on), 3 a
// quarter turn of the camera on, 0 for an instance turned round. Facet 12 has no slot: it shows
// the frame computed and nothing past the slots is written. An explicit frame
// still wins, though the slot is kept up to date; with no pairs, frame 0.
TEST_F(TextureFrameTest, TheSlotFollowsTheAngleItIsSeenFrom) {
    Build(4, FF_FRAME_BY_ANGLE);
    object->BrightnessBias = 33;
    struct Case {
        const char *name;
        i16 camera;
        u16 turned;
        u8 frame;
        i32 shown, slot;
    };
    const Case cases[] = {
        {"straight ahead", 0, 0, 255, 2, 2},
        {"camera a quarter turn on", 1024, 0, 255, 3, 3},
        {"camera past the middle of frame 2", 600, 0, 255, 3, 3},
        {"camera short of the middle", 400, 0, 255, 2, 2},
        {"instance turned round", 0, 2048, 255, 0, 0},
        {"explicit frame", 1024, 0, 1, 1, 3},
    };
    for (const Case &c : cases) {
        vp->Angles[1] = c.camera;
        MakeRotationMatrix(0, c.turned, 0, &CurrentMatrix);
        object->TextureFrame = c.frame;
        memset(object->ParentName, 0x55, sizeof object->ParentName);
        const std::vector<i32> frames = Frames();
        EXPECT_EQ(frames[0], c.shown) << c.name;
        EXPECT_EQ(frames[12], c.shown) << c.name;
        EXPECT_EQ(object->ParentName[0], c.slot) << c.name;
        EXPECT_EQ(object->BrightnessBias, 33) << c.name;
    }
    Build(0, FF_FRAME_BY_ANGLE);
    EXPECT_EQ(Frames(), std::vector<i32>(14, 0));
}

// A lit type's facet light: kept in FBrights, or lit now and kept; frozen
// (ROF_BRIGHTS_FROZEN) the kept byte is used. Without a run nothing is kept
// and the facet is lit. Other types get 255.
TEST_F(InstanceDrawTest, FacetLightIsLitOrKept) {
    Texture *lit = Tex(TEX_FLATL, 1, "lit"), *plain = Tex(TEX_FLAT, 2, "plain");
    LightListNode *lights = LightAt(1000, 0, 0);
    struct Case {
        const char *name;
        Texture *texture;
        bool frozen, run;
        bool fromRun; // else lit now
        bool kept;
    };
    const Case cases[] = {
        {"lit now and kept", lit, false, true, false, true},
        {"frozen", lit, true, true, true, false},
        {"frozen without a run", lit, true, false, false, false},
        {"lit without a run", lit, false, false, false, false},
        {"unlit type", plain, false, true, false, false},
    };
    for (const Case &c : cases) {
        Model &m = Square(NewModel());
        m.facets = {Poly({0, 3, 2, 1}, c.texture, c.texture),
                    Poly({0, 1, 2, 3}, c.texture, c.texture)};
        RamObject *o = Place(m);
        std::vector<u8> run = {77, 99};
        o->FBrights = c.run ? run.data() : nullptr;
        if (c.frozen) o->Flags |= ROF_BRIGHTS_FROZEN;
        Polygons.clear();
        DrawUnclipped(o, lights);
        ASSERT_EQ(Polygons.size(), 2u) << c.name;
        const u8 now = CalcFacetBrightness(&m.facets[1], lights, World());
        ASSERT_TRUE(now != 99 && now != 255) << c.name;
        const u8 expected = c.texture == plain ? 255 : c.fromRun ? 99 : now;
        EXPECT_EQ(Polygons[1].shade, expected) << c.name;
        EXPECT_EQ(run[1], c.kept ? now : 99) << c.name;
    }
}

// The key is the instance's bias + the shape's offset + the facet's offset in
// 16 bits, handed over as the emitter's signed bias; every polygon carries
// its facet, the facet's byte and an extra byte of 0.
TEST_F(InstanceDrawTest, TheDepthKeyWrapsInSixteenBits) {
    Texture *t = Tex(TEX_FLAT);
    struct Case {
        i16 bias, offset;
        u16 word;
        i16 key;
    };
    const Case cases[] = {{0, 0, 0, 0},
                          {-100, 30000, 40000, 4364},
                          {10, -20, 0xFFF0, -26},
                          {32767, 1, 0, -32768},
                          {-1, 0, 1, 0}};
    for (const Case &c : cases) {
        Model &m = Square(NewModel());
        m.facets = {Poly({0, 1, 2, 3}, t, t, 0, 0x5A)};
        m.facets[0].Word = c.word;
        RamObject *o = Place(m);
        o->DepthBias = c.bias;
        o->Shape->DepthOffset = c.offset;
        Polygons.clear();
        Draw(o);
        ASSERT_EQ(Polygons.size(), 1u);
        EXPECT_EQ(Polygons[0].bias, c.key) << c.bias << " " << c.offset << " " << c.word;
        EXPECT_EQ(Polygons[0].facet, &m.facets[0]);
        EXPECT_EQ(Polygons[0].tag, 0x5A);
        EXPECT_EQ(Polygons[0].extraByte, 0);
    }
}

// A polygon wholly inside is handed over as it is and counted; one across an
// edge is cut to the port and not counted; one wholly outside is dropped. A
// screen rectangle (TEX_MAP3) is first cut square, its texels cut off kept.
TEST_F(InstanceDrawTest, TheScreenTestDrawsCutsOrDrops) {
    Texture *t = Tex(TEX_FLAT);
    Texture *rect = Tex(TEX_MAP3, 3, "rect");
    rect->Width = rect->Height = 16;
    Model &m = NewModel();
    m.points = {At(100, 100, 320), At(140, 100, 320), At(140, 140, 320), At(100, 140, 320),
                At(-30, 50, 320),  At(30, 50, 320),   At(30, 90, 320),   At(-30, 90, 320),
                At(-90, 50, 320),  At(-50, 50, 320),  At(-50, 90, 320),  At(-90, 90, 320),
                At(-20, -25, 320), At(40, -25, 320),  At(40, 10, 320),   At(-20, 10, 320)};
    m.facets = {Poly({0, 1, 2, 3}, t, t, 0, 1), Poly({4, 5, 6, 7}, t, t, 0, 2),
                Poly({8, 9, 10, 11}, t, t, 0, 3), Poly({12, 13, 14, 15}, rect, rect, 0, 4)};
    RamObject *o = Place(m);
    Draw(o);
    ASSERT_EQ(Polygons.size(), 3u);
    EXPECT_EQ(PolygonsDrawn, 1u);
    EXPECT_EQ(Polygons[0].tag, 1);
    EXPECT_EQ(Polygons[0].points.size(), 4u);
    EXPECT_EQ(Polygons[1].tag, 2);
    for (const ScreenVertex &v : Polygons[1].points) EXPECT_GE(v.X, 0.0f);
    EXPECT_EQ(Polygons[2].tag, 4);
    EXPECT_EQ(Polygons[2].texture, rect);
    EXPECT_EQ(Polygons[2].extraA, 20 % 16);
    EXPECT_EQ(Polygons[2].extraB, 25 % 16);
    for (const ScreenVertex &v : Polygons[2].points) EXPECT_TRUE(v.X >= 0.0f && v.Y >= 0.0f);
    // Drawn unclipped, the same facets are all handed over as they are.
    Polygons.clear();
    PolygonsDrawn = 0;
    DrawUnclipped(o);
    EXPECT_EQ(Polygons.size(), 4u);
    EXPECT_EQ(PolygonsDrawn, 4u);
}

// An instance across the near plane: facets from its view points, each one
// that crosses cut there (one vertex more, the new ones on the plane) and
// marked PLF_NEAR_CUT; one wholly beyond is not marked, one wholly nearer is
// not drawn. The caller's PLF_NEAR_CUT is never passed on; the side is seen
// after the cut.
TEST_F(InstanceDrawTest, FacetsAcrossTheNearPlaneAreCutThere) {
    Texture *front = Tex(TEX_FLAT, 1, "front"), *back = Tex(TEX_FLAT, 2, "back");
    Model &m = NewModel();
    // A floor 2 below the eye from depth 5 to 300; a square beyond; a square
    // nearer than Near.
    m.points = {P(-4, -2, 5),      P(4, -2, 5),       P(4, -2, 300),     P(-4, -2, 300),
                At(100, 100, 320), At(140, 100, 320), At(140, 140, 320), At(100, 140, 320),
                P(-1, 1, 5),       P(1, 1, 5),        P(1, -1, 5),       P(-1, -1, 5)};
    m.facets = {Poly({3, 2, 1, 0}, front, back, 0, 1), Poly({4, 5, 6, 7}, front, back, 0, 2),
                Poly({8, 9, 10, 11}, front, back, 0, 3), Poly({0, 1, 2, 3}, front, back, 0, 4)};
    RamObject *o = Place(m);
    ASSERT_EQ(Prepare(o), POINTS_NEARER | POINTS_BEYOND);
    DrawRamObject(o, vp, nullptr, POINTS_NEARER | POINTS_BEYOND, PLF_NEAR_CUT | 0x0010);
    ASSERT_EQ(Polygons.size(), 3u);
    for (const Handed &h : Polygons) EXPECT_NE(h.tag, 3);
    const Handed &floor = Polygons[0];
    EXPECT_EQ(floor.tag, 1);
    EXPECT_EQ(floor.flags, PLF_NEAR_CUT | 0x0010);
    ASSERT_EQ(floor.points.size(), 4u);
    u32 onPlane = 0;
    for (const ScreenVertex &v : floor.points) {
        EXPECT_GE(v.Z, 10.0f);
        onPlane += v.Z == 10.0f;
    }
    EXPECT_EQ(onPlane, 2u);
    // Seen from above, the floor wound 3, 2, 1, 0 runs clockwise: its front.
    EXPECT_EQ(floor.texture, front);
    EXPECT_EQ(Polygons[1].tag, 2);
    EXPECT_EQ(Polygons[1].flags, 0x0010);
    EXPECT_EQ(Polygons[2].tag, 4);
    EXPECT_EQ(Polygons[2].texture, back);
    EXPECT_EQ(Polygons[2].flags, PLF_NEAR_CUT | 0x0010);
}

// A line is handed over with its widths at each end (width byte x projection
// units / depth, the depth no nearer than Near), the front texture and full
// light; across the near plane its nearer end is first moved onto it. A line
// with its two bytes given (FF_LINE_BYTES) goes unclipped, marked
// PLF_UNCLIPPED_LINE; others are cut to the port, or dropped outside it.
TEST_F(InstanceDrawTest, LinesCarryTheirWidthsAndAreCutUnlessMarked) {
    Texture *red = Tex(TEX_FLAT, 4, "red");
    struct Case {
        const char *name;
        std::vector<RomCoord> ends;
        u16 flags;
        u16 widthA, widthB;
        bool drawn, unclipped, cut;
    };
    const RomCoord inA = At(100, 100, 20), inB = At(150, 120, 40);
    const Case cases[] = {
        {"inside", {inA, inB}, 0, 3 * 320 / 20, 7 * 320 / 40, true, false, false},
        {"marked", {inA, inB}, FF_LINE_BYTES, 48, 56, true, true, false},
        {"across the near plane", {P(0, 0, 5), inB}, 0, 3 * 320 / 10, 56, true, false, true},
        {"across the port's edge", {At(-50, 100, 20), inB}, 0, 48, 56, true, false, false},
        {"marked, across the port's edge",
         {At(-50, 100, 20), inB},
         FF_LINE_BYTES,
         48,
         56,
         true,
         true,
         false},
        {"outside the port", {At(-50, 100, 20), At(-10, 150, 40)}, 0, 0, 0, false, false, false},
        {"nearer than Near", {P(0, 0, 5), P(10, 0, 8)}, 0, 0, 0, false, false, false},
    };
    for (const Case &c : cases) {
        Model &m = NewModel();
        m.points = c.ends;
        // A far point keeps the instance's near state where the case puts it.
        m.points.push_back(At(160, 120, 1000));
        Facet line = Poly({0, 1}, red, nullptr, c.flags, 9);
        line.LineWidths[0] = 3;
        line.LineWidths[1] = 7;
        m.facets = {line};
        RamObject *o = Place(m);
        Polygons.clear();
        Draw(o);
        if (!c.drawn) {
            EXPECT_TRUE(Polygons.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(Polygons.size(), 1u) << c.name;
        const Handed &h = Polygons[0];
        EXPECT_EQ(h.points.size(), 2u) << c.name;
        EXPECT_EQ(h.extraA, c.widthA) << c.name;
        EXPECT_EQ(h.extraB, c.widthB) << c.name;
        EXPECT_EQ(h.texture, red) << c.name;
        EXPECT_EQ(h.shade, 255) << c.name;
        EXPECT_EQ(h.flags, (c.unclipped ? PLF_UNCLIPPED_LINE : 0) | (c.cut ? PLF_NEAR_CUT : 0))
            << c.name;
        if (!c.unclipped) {
            for (const ScreenVertex &v : h.points) EXPECT_GE(v.X, 0.0f) << c.name;
        }
        EXPECT_EQ(PolygonsDrawn, 0u) << c.name;
    }
}

// The point block: every screen point laid down first, then each polygon's
// own points copied from it to the cursor and handed over, counted, with
// PLF_POINT_BLOCK; a line reads its ends' depths from the block.
TEST_F(InstanceDrawTest, ThePointBlockIsFollowedByEachPolygonsOwnPoints) {
    Texture *t = Tex(TEX_FLAT);
    Model &m = Square(NewModel());
    m.points.push_back(At(60, 60, 40));
    Facet line = Poly({5, 0}, t, nullptr, FF_LINE_BYTES, 3);
    line.LineWidths[0] = 2;
    line.LineWidths[1] = 1;
    m.facets = {Poly({0, 1, 2, 3}, t, nullptr, 0, 1), Poly({0, 3, 2, 1}, t, nullptr, 0, 2),
                Poly({4, 1, 2}, t, t, 0, 4), line};
    RamObject *o = Place(m);
    Prepare(o);
    DrawRamObjectPointBlock(o, vp, nullptr, POINTS_BEYOND, 0x0010);
    ASSERT_EQ(Polygons.size(), 3u);
    i64 at = m.points.size();
    for (const Handed &h : Polygons) {
        EXPECT_EQ(h.at, at) << (int)h.tag;
        const Facet &f = *h.facet;
        ASSERT_EQ(h.points.size(), f.PointCount);
        for (u32 k = 0; k < f.PointCount; ++k) {
            EXPECT_EQ(h.points[k].X, SparePoints1[f.Points[k]].X);
            EXPECT_EQ(h.points[k].Y, SparePoints1[f.Points[k]].Y);
        }
        at += f.PointCount;
    }
    for (size_t i = 0; i < m.points.size(); ++i) EXPECT_EQ(CoordListPool[i].Z, SparePoints1[i].Z);
    EXPECT_EQ(Polygons[0].flags, PLF_POINT_BLOCK | 0x0010);
    EXPECT_EQ(Polygons[1].flags, PLF_POINT_BLOCK | 0x0010);
    EXPECT_EQ(Polygons[2].tag, 3);
    EXPECT_EQ(Polygons[2].flags, PLF_POINT_BLOCK | PLF_UNCLIPPED_LINE | 0x0010);
    EXPECT_EQ(Polygons[2].extraA, 2 * 320 / 40);
    EXPECT_EQ(Polygons[2].extraB, 1 * 320 / 320);
    EXPECT_EQ(PolygonsDrawn, 2u);
    EXPECT_EQ(CoordListNext - CoordListPool, at);
}

// Nothing a frame does allocates, whichever path it takes.
TEST_F(InstanceDrawTest, DrawingAllocatesNothing) {
    Texture *t = Tex(TEX_MAP1), *lit = Tex(TEX_FLATL);
    Model &m = NewModel();
    m.points = {P(-4, -2, 5),     P(4, -2, 5),     P(4, -2, 300),   P(-4, -2, 300),
                At(-30, 50, 320), At(30, 50, 320), At(30, 90, 320), At(-30, 90, 320)};
    m.normals.assign(m.points.size(), RomCoord{{0, 16384, 0}, 0, 0});
    m.facets = {Poly({3, 2, 1, 0}, t, lit), Poly({4, 5, 6, 7}, lit, lit)};
    RamObject *o = Place(m, SHF_LIT | SHF_SHINY);
    std::vector<u8> facetRun(2), pointRun(8);
    o->FBrights = facetRun.data();
    o->NBrights = pointRun.data();
    LightListNode *lights = LightAt(0, 100, 0);
    const u64 calls = QMallocCalls();
    for (int frame = 0; frame < 3; ++frame) {
        ResetFrameLists();
        const u16 state = Prepare(o);
        LightRamObjectPoints(o, lights, World(), SparePoints0, RotatePointToShort, vp);
        DrawRamObject(o, vp, lights, state, 0);
        m.points[0].Z = m.points[1].Z = 50;
        const u16 beyond = Prepare(o);
        DrawRamObject(o, vp, lights, beyond, 0);
        DrawRamObjectUnclipped(o, vp, lights, beyond, 0);
        DrawRamObjectPointBlock(o, vp, lights, beyond, 0);
        m.points[0].Z = m.points[1].Z = 5;
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_FALSE(Polygons.empty());
}

class InstanceDrawDeathTest : public InstanceDrawTest {
  protected:
    void SetUp() override {
        InstanceDrawTest::SetUp();
        ::Console = 0;
    }
};

// A facet needs its points and the growth of clipping them (n + 6 entries) at
// the cursor. Short of that: the fatal report, and should it return, nothing
// written at the list's end and the instance left there, on every path.
TEST_F(InstanceDrawDeathTest, AFullCoordinateListStopsTheInstance) {
    Texture *t = Tex(TEX_FLAT);
    Model &a = NewModel();
    a.points = {P(-4, -2, 5), P(4, -2, 5), P(4, -2, 300), P(-4, -2, 300)};
    a.facets = {Poly({3, 2, 1, 0}, t, t), Poly({3, 2, 1, 0}, t, t)};
    RamObject *across = Place(a);
    Model &b = Square(NewModel());
    b.facets = {Poly({0, 1, 2, 3}, t, t), Poly({0, 1, 2, 3}, t, t)};
    RamObject *beyond = Place(b);
    auto frame = [&](int path) {
        RamObject *o = path == 0 ? across : beyond;
        const u16 state = Prepare(o);
        if (path < 2) DrawRamObject(o, vp, nullptr, state, 0);
        if (path == 2) DrawRamObjectUnclipped(o, vp, nullptr, state, 0);
        if (path == 3) DrawRamObjectPointBlock(o, vp, nullptr, state, 0);
    };
    const ScreenVertex canary = Vertex(-7, -7, -7);
    for (int path = 0; path < 4; ++path) {
        Warnings = 0;
        ResetFrameLists();
        CoordListNext = CoordListPool + MaxCoords - 9;
        EXPECT_EXIT(
            {
                HeadlessSetEcho(true);
                dup2(2, 1);
                frame(path);
            },
            ::testing::ExitedWithCode(4), "Error : CCoordList overflow. Increase MaxCoords. \n")
            << path;
        Warnings = -1;
        for (i32 i = MaxCoords - 9; i < MaxCoords; ++i) CoordListPool[i] = canary;
        Polygons.clear();
        frame(path);
        EXPECT_TRUE(Polygons.empty()) << path;
        EXPECT_EQ(CoordListNext, CoordListPool + MaxCoords - 9) << path;
        for (i32 i = MaxCoords - 9; i < MaxCoords; ++i) EXPECT_EQ(CoordListPool[i].X, -7.0f) << i;
    }
}

} // namespace
