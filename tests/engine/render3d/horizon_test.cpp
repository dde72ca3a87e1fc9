// The horizon: its tables' values and limits, the setters, detail bits and
// modes, tables following a resized port, and the sky and ground quads drawn
// under the scene, on their own nodes, across the port.
#include <algorithm>
#include <cstring>
#include "engine/render3d/clip.h"
#include "engine/render3d/horizon.h"
#include "tests/engine/render3d/frame_fixture.h"

namespace {

using namespace frame_test;

// What a quad converter was handed: its node, texture and corners.
struct SeenQuad {
    PolygonNode *node;
    const Texture *texture;
    const TCoord *tcoords;
    std::vector<ScreenVertex> vertices;
    u8 id;
};
std::vector<SeenQuad> Seen;

void RecordQuad(PolygonNode *node, i32) {
    Seen.push_back(SeenQuad{
        node, node->Texture, node->TCoords,
        std::vector<ScreenVertex>(node->Vertices, node->Vertices + node->VertexCount), node->Tag});
}

class HorizonTest : public FrameTest {
  protected:
    std::string Limits() const override {
        return FrameTest::Limits() +
               "HorizonCurveTop 16384\nHorizonCurveBottom 4096\nDefaultHorizonDetail 3\n"
               "DefaultHorizonOffset 7\nDefaultHorizonShift 5\n";
    }
    void SetUp() override {
        FrameTest::SetUp();
        Seen.clear();
        for (u16 type : {TEX_FLAT, TEX_MAP1})
            RegisterPolygonConverter(Bits() / 8, CONVERTERS_PLAIN, type, RecordQuad);
        big = OpenWindow(1700, 480, Bits(), 0, 0);
        ASSERT_NE(big, NO_HANDLE);
    }

    // A viewport of the size given on the big window, eye at the origin looking
    // along z (or at the target given).
    u16 OpenSized(i16 width, i16 height, u16 flags = 0, i32 targetY = 0) {
        u16 h = OpenViewPort(0, 0, 0, 0, 0, width, height, width, height, 320, 1, 1000000, 0,
                             targetY, 1000, 0, big, 0, 0, flags);
        EXPECT_NE(h, NO_HANDLE);
        if (h != NO_HANDLE) {
            SetCurrentViewPort(h);
            ViewPortOn();
        }
        return h;
    }
    static std::vector<u32> Upper(const ViewPort *vp, i32 n) {
        return std::vector<u32>(vp->HorizonUpper, vp->HorizonUpper + n);
    }
    static std::vector<u32> Lower(const ViewPort *vp, i32 n) {
        return std::vector<u32>(vp->HorizonLower, vp->HorizonLower + n);
    }

    u16 big = NO_HANDLE;
};

// 640 x 480: half the height is 240 rows.
TEST_F(HorizonTest, TablesBendFromTheCentreColumnToTheEdges) {
    u16 h = OpenSized(640, 480);
    ViewPort *vp = ViewPortPointer(h);
    struct Case {
        i32 top, bottom;
        i16 offset;
        u32 upperCentre, upperEdge, lowerCentre;
    } cases[] = {
        {32768, 8192, 0, 65536, 43690, 30},
        {32768, 8192, 100, 65436, 43590, 30},
        {32768, 8192, -5, 65541, 43695, 30},
        {0, 0, 0, 65536, 65536, 0},
        // A top factor of -1.0 or less leaves no denominator: 1 is used.
        {-65536, 65536, 0, 65536, 240 * 65536, 240},
        {-1000000, 8192, 0, 65536, 240 * 65536, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << " " << c.bottom << " " << c.offset);
        ASSERT_EQ(OpenHorizon(h, c.top, c.bottom, 0, c.offset, 2), 0);
        const std::vector<u32> upper = Upper(vp, 640), lower = Lower(vp, 640);
        EXPECT_EQ(upper[320], c.upperCentre);
        EXPECT_EQ(upper[0], c.upperEdge);
        EXPECT_EQ(lower[320], c.lowerCentre);
        EXPECT_EQ(lower[0], 0u);
        // Columns the same distance either side of the centre match.
        for (i32 d = 1; d < 320; ++d) {
            ASSERT_EQ(upper[320 - d], upper[320 + d]) << d;
            ASSERT_EQ(lower[320 - d], lower[320 + d]) << d;
        }
        EXPECT_EQ(vp->HorizonTop, c.top);
        EXPECT_EQ(vp->HorizonBottom, c.bottom);
        EXPECT_EQ(vp->HorizonOffset, c.offset);
    }
    // The positive factors bend monotonically: the sky's factor falls and the
    // ground's rows fall towards the edges.
    ASSERT_EQ(OpenHorizon(h, 32768, 8192, 0, 0, 2), 0);
    for (i32 i = 1; i <= 320; ++i) {
        EXPECT_GE(vp->HorizonUpper[i], vp->HorizonUpper[i - 1]) << i;
        EXPECT_GE(vp->HorizonLower[i], vp->HorizonLower[i - 1]) << i;
    }
}

TEST_F(HorizonTest, TheSettersRemakeTheTablesKeepingTheOtherValues) {
    u16 h = OpenSized(640, 480);
    u16 fresh = OpenSized(640, 480);
    ViewPort *vp = ViewPortPointer(h), *ref = ViewPortPointer(fresh);
    ASSERT_EQ(OpenHorizon(h, 32768, 8192, 0, 50, 2), 0);

    ASSERT_EQ(SetHorizonCurve(h, 20000, 3000), 0);
    ASSERT_EQ(OpenHorizon(fresh, 20000, 3000, 0, 50, 2), 0);
    EXPECT_EQ(Upper(vp, 640), Upper(ref, 640));
    EXPECT_EQ(Lower(vp, 640), Lower(ref, 640));

    ASSERT_EQ(SetHorizonOffset(h, -20), 0);
    ASSERT_EQ(OpenHorizon(fresh, 20000, 3000, 0, -20, 2), 0);
    EXPECT_EQ(Upper(vp, 640), Upper(ref, 640));
    EXPECT_EQ(Lower(vp, 640), Lower(ref, 640));
    EXPECT_EQ(vp->HorizonTop, 20000);
    EXPECT_EQ(vp->HorizonBottom, 3000);
    EXPECT_EQ(vp->HorizonOffset, -20);

    ASSERT_EQ(SetHorizonShift(h, 9), 0);
    EXPECT_EQ(vp->HorizonShift, 9);
    EXPECT_EQ(Upper(vp, 640), Upper(ref, 640));
}

// Detail bits 0 and 1 become viewport flags 1 and 2; the rasteriser's column
// mode follows them, with both bits drawing as mode 2.
TEST_F(HorizonTest, DetailBitsSetTheFlagsAndTheBandMode) {
    u16 h = OpenSized(320, 240, VPF_FLOOR | VPF_DEPTH_QUEUE);
    ViewPort *vp = ViewPortPointer(h);
    struct Case {
        u16 detail;
        u16 flags;
        u32 mode;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 2}, {4, 0, 0}, {0xFFFD, 1, 1}};
    for (const Case &c : cases) {
        ASSERT_EQ(SetHorizonDetail(h, c.detail), 0);
        EXPECT_EQ(vp->Flags, c.flags | VPF_FLOOR | VPF_DEPTH_QUEUE) << c.detail;
        EXPECT_EQ(vp->HorizonDetail, c.detail);
        SetRasterViewPort(vp);
        EXPECT_EQ(RasterHorizonMode, c.mode) << c.detail;
        ASSERT_EQ(OpenHorizon(h, 32768, 8192, c.detail, 0, 2), 0);
        EXPECT_EQ(vp->Flags, c.flags | VPF_FLOOR | VPF_DEPTH_QUEUE) << c.detail;
        ASSERT_EQ(SetHorizonDetail(h, 0), 0);
    }
}

// OpenViewPort with the horizon flag opens the horizon with the engine's
// defaults (here from the limits file).
TEST_F(HorizonTest, AViewportWithTheHorizonFlagOpensItWithTheDefaults) {
    u16 h = OpenSized(640, 480, VPF_HORIZON);
    u16 plain = OpenSized(640, 480);
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_NE(vp->HorizonUpper, nullptr);
    ASSERT_NE(vp->HorizonLower, nullptr);
    EXPECT_EQ(vp->Flags & (VPF_HORIZON_DETAIL | VPF_HORIZON), 7);
    EXPECT_EQ(vp->HorizonShift, 5);
    EXPECT_EQ(vp->HorizonTop, 16384);
    EXPECT_EQ(vp->HorizonBottom, 4096);
    EXPECT_EQ(vp->HorizonOffset, 7);
    EXPECT_EQ(vp->HorizonUpper[320], 65536u - 7);
    EXPECT_EQ(vp->HorizonLower[320], 15u);
    EXPECT_EQ(ViewPortPointer(plain)->HorizonUpper, nullptr);
    EXPECT_EQ(ViewPortPointer(plain)->Flags & VPF_HORIZON_DETAIL, 0);
}

TEST_F(HorizonTest, BadHandlesAreRefused) {
    u16 h = OpenSized(320, 240);
    ASSERT_EQ(CloseViewPort(h), 0);
    for (u16 handle : {h, (u16)10, (u16)0xFFFF}) {
        HeadlessClearConsole();
        EXPECT_EQ(OpenHorizon(handle, 32768, 8192, 0, 0, 2), -1);
        EXPECT_EQ(Console(),
                  "Error : Cannot open horizon for a NULL viewport. Call SetCurrentViewPort.\n");
        HeadlessClearConsole();
        EXPECT_EQ(CloseHorizon(handle), -1);
        EXPECT_EQ(Console(), "Error : Cannot Close horizon for a NULL viewport. \n");
        HeadlessClearConsole();
        EXPECT_EQ(SetHorizonOffset(handle, 1), -1);
        EXPECT_EQ(SetHorizonCurve(handle, 1, 1), -1);
        EXPECT_EQ(SetHorizonShift(handle, 1), -1);
        EXPECT_EQ(SetHorizonDetail(handle, 1), -1);
        EXPECT_EQ(Console(), "");
    }
}

// Tables of 1600 entries serve ports 2..1600 wide and at least 2 high; other
// ports have none, yet open, keep the values and draw sky and ground.
TEST_F(HorizonTest, OnlyPortsTheTablesFitGetTables) {
    Texture *ground = Tex(TEX_FLAT, 3, "ground");
    Texture *sky = Tex(TEX_FLAT, 4, "sky");
    struct Case {
        i16 width, height;
        bool tables;
    } cases[] = {{1, 240, false},    {2, 240, true},  {1600, 240, true},
                 {1601, 240, false}, {320, 1, false}, {320, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        u16 h = OpenSized(c.width, c.height, VPF_HORIZON);
        ASSERT_NE(h, NO_HANDLE);
        ViewPort *vp = ViewPortPointer(h);
        EXPECT_EQ(vp->HorizonUpper != nullptr, c.tables);
        EXPECT_EQ(vp->HorizonLower != nullptr, c.tables);
        EXPECT_EQ(OpenHorizon(h, 32768, 8192, 1, 3, 4), c.tables ? 0 : -1);
        EXPECT_EQ(vp->HorizonShift, 4);
        EXPECT_EQ(vp->Flags & VPF_HORIZON_DETAIL, 1);
        EXPECT_EQ(SetHorizonCurve(h, 1000, 2000), 0);
        EXPECT_EQ(SetHorizonOffset(h, 9), 0);
        EXPECT_EQ(vp->HorizonTop, 1000);
        EXPECT_EQ(vp->HorizonOffset, 9);
        EXPECT_EQ(MakeHorizonTables(vp, 32768, 8192, 0), c.tables ? 0 : -1);
        if (c.tables) {
            // Two columns: the edge, then the centre.
            EXPECT_EQ(vp->HorizonUpper[c.width / 2], 65536u);
            EXPECT_EQ(vp->HorizonLower[0], 0u);
        }
        Seen.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        ASSERT_EQ(Seen.size(), 2u);
        EXPECT_EQ(Seen[0].texture, ground);
        EXPECT_EQ(Seen[1].texture, sky);
        ASSERT_EQ(CloseViewPort(h), 0);
    }
}

// The race resizes its views after a change of resolution: their tables must
// follow, or bands would read columns never made.
TEST_F(HorizonTest, TablesFollowTheirPortWhenItIsResized) {
    u16 h = OpenSized(640, 480, VPF_HORIZON);
    u16 ref = OpenSized(1024, 480, VPF_HORIZON);
    ViewPort *vp = ViewPortPointer(h);
    ASSERT_EQ(SetHorizonCurve(h, 20000, 5000), 0);
    ASSERT_EQ(SetHorizonCurve(ref, 20000, 5000), 0);
    ASSERT_EQ(SetCurrentViewPort(h), 0);
    ASSERT_EQ(SetViewPort(0, 0, 0, 0, 0, 1024, 480, 1024, 480, 320, 1, 1000000, 0, 0, 1000, 0, big),
              0);
    EXPECT_EQ(Upper(vp, 1024), Upper(ViewPortPointer(ref), 1024));
    EXPECT_EQ(Lower(vp, 1024), Lower(ViewPortPointer(ref), 1024));

    ASSERT_EQ(SetViewPort(0, 0, 0, 0, 0, 1601, 480, 1601, 480, 320, 1, 1000000, 0, 0, 1000, 0, big),
              0);
    EXPECT_EQ(vp->HorizonUpper, nullptr);
    EXPECT_EQ(vp->HorizonLower, nullptr);
    EXPECT_EQ(vp->HorizonTop, 20000);
}

TEST_F(HorizonTest, ClosingFreesBothTablesAndTheRasterisersCopies) {
    u16 h = OpenSized(640, 480, VPF_HORIZON);
    ViewPort *vp = ViewPortPointer(h);
    SetRasterViewPort(vp);
    ASSERT_EQ(RasterHorizon1, vp->HorizonUpper);
    ASSERT_EQ(CloseHorizon(h), 0);
    EXPECT_EQ(vp->HorizonUpper, nullptr);
    EXPECT_EQ(vp->HorizonLower, nullptr);
    EXPECT_EQ(RasterHorizon1, nullptr);
    EXPECT_EQ(RasterHorizon2, nullptr);
    EXPECT_EQ(CloseHorizon(h), 0);
}

// The quads as they are made, before the screen clip cuts them to the port.
u16 Uncut(u16 count, ScreenVertex *, ViewPort *, Texture **) {
    return count;
}

class SkyAndGroundTest : public HorizonTest {
  protected:
    static float MinX(const SeenQuad &q) {
        float m = q.vertices[0].X;
        for (const ScreenVertex &v : q.vertices) m = std::min(m, v.X);
        return m;
    }
    static float MaxX(const SeenQuad &q) {
        float m = q.vertices[0].X;
        for (const ScreenVertex &v : q.vertices) m = std::max(m, v.X);
        return m;
    }
};

// 320 x 240: centre (160, 120), hs = 0.005 x 239. Pitch k = PitchSin x
// (10 x (320 / 25) + 100) = PitchSin x 220.
TEST_F(SkyAndGroundTest, TheQuadsMeetOnTheHorizonLineAndReachPastThePort) {
    ScreenClipHook = Uncut;
    Texture *ground = Tex(TEX_FLAT, 3, "ground");
    Texture *sky = Tex(TEX_FLAT, 4, "sky");
    const float hs = 0.005f * 239, d = 500 * hs;
    const float k = 0.70710678f * 220;
    struct Case {
        const char *label;
        i16 roll;
        i32 targetY;
        float ground[4][2], sky[4][2];
    } cases[] = {
        {"level",
         0,
         0,
         {{660, 120}, {-340, 120}, {-340, 120 + d}, {660, 120 + d}},
         {{660, 120}, {-340, 120}, {-340, 120 - d}, {660, 120 - d}}},
        {"rolled a quarter turn",
         1024,
         0,
         {{160, 120 + d}, {160, 120 - d}, {-340, 120 - d}, {-340, 120 + d}},
         {{160, 120 + d}, {160, 120 - d}, {660, 120 - d}, {660, 120 + d}}},
        // Looking 45 degrees down lifts the horizon by k x hs.
        {"pitched down",
         0,
         -1000,
         {{660, 120 - hs * k}, {-340, 120 - hs * k}, {-340, 120 + d}, {660, 120 + d}},
         {{660, 120 - hs * k}, {-340, 120 - hs * k}, {-340, 120 - d}, {660, 120 - d}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        u16 h = OpenSized(320, 240, VPF_HORIZON, c.targetY);
        ViewPortPointer(h)->Roll = c.roll;
        Seen.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        ASSERT_EQ(Seen.size(), 2u);
        const float(*expected[2])[2] = {c.ground, c.sky};
        const Texture *textures[2] = {ground, sky};
        for (u32 q = 0; q < 2; ++q) {
            EXPECT_EQ(Seen[q].texture, textures[q]);
            ASSERT_EQ(Seen[q].vertices.size(), 4u);
            for (u32 i = 0; i < 4; ++i) {
                EXPECT_NEAR(Seen[q].vertices[i].X, expected[q][i][0], 0.01f) << q << " " << i;
                EXPECT_NEAR(Seen[q].vertices[i].Y, expected[q][i][1], 0.01f) << q << " " << i;
                EXPECT_EQ(Seen[q].vertices[i].Z, 536870912.0f);
                EXPECT_EQ(Seen[q].vertices[i].Intensity, 255);
            }
            EXPECT_EQ(Seen[q].node->Depth, 2147483648.0f);
            EXPECT_EQ(Seen[q].node->MidDepth, 2147483648.0f);
            EXPECT_EQ(Seen[q].node->Shade, 255);
            EXPECT_EQ(Seen[q].id, 0);
            EXPECT_EQ(Seen[q].node->PolygonFlags, 0);
        }
        ASSERT_EQ(CloseViewPort(h), 0);
    }
}

TEST_F(SkyAndGroundTest, EachQuadNeedsItsTextureAndComesBeforeTheScene) {
    ScreenClipHook = Uncut;
    Texture *sky = Tex(TEX_MAP1, 4, "sky");
    TCoord coords[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    sky->TCoords = coords;
    sky->PointCount = 4, sky->TCoordCount = 5;
    Texture *flat = Tex(TEX_FLAT, 5, "scene");
    Instance(Script{{Quad(9, flat, 500)}});
    u16 h = OpenSized(320, 240, VPF_HORIZON);
    ASSERT_EQ(UpdateViewPort(h), 0);
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].texture, sky);
    EXPECT_EQ(Seen[0].tcoords, coords); // mapped: the texture's own coordinates
    EXPECT_EQ(Seen[1].id, 9);
    EXPECT_NE(Seen[1].node, Seen[0].node);

    // Without the flag nothing of the horizon is drawn.
    MaskViewPortFlags((u16)~VPF_HORIZON);
    Seen.clear();
    ASSERT_EQ(UpdateViewPort(h), 0);
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].id, 9);
}

// Cut to the port, the quads cover it from its first column to its last:
// rolled a little on ports well under 1000 pixels wide, which their 500 pixels
// reach past, and level on wider ones, which they reach exactly (half the width
// either side; rolled, the line's ends come inside a port so short).
TEST_F(SkyAndGroundTest, WidePortsAreCoveredSideToSide) {
    Tex(TEX_FLAT, 3, "ground");
    Tex(TEX_FLAT, 4, "sky");
    const struct {
        i16 width;
        std::vector<i16> rolls;
    } cases[] = {{320, {0, 50, -50}}, {640, {0, 50, -50}}, {1280, {0}}, {1600, {0}}};
    for (const auto &[width, rolls] : cases) {
        u16 h = OpenSized(width, 240, VPF_HORIZON);
        for (i16 roll : rolls) {
            ViewPortPointer(h)->Roll = roll;
            Seen.clear();
            ASSERT_EQ(UpdateViewPort(h), 0);
            ASSERT_EQ(Seen.size(), 2u);
            for (const SeenQuad &q : Seen) {
                EXPECT_EQ(MinX(q), 0.0f) << width << " " << roll;
                EXPECT_EQ(MaxX(q), (float)width) << width << " " << roll;
            }
        }
        ASSERT_EQ(CloseViewPort(h), 0);
    }
}

// Rolled 30 degrees and looking down. Up to 1000 columns the quads reach 500
// pixels from the centre; a 1920 x 480 port (the height, and so hs, of 640 x
// 480) reaches half its width in every sideways term, so its line leans by hs
// tan(roll) as the narrower port's does and passes through (cx + s k,
// cy - hs c k), and the two quads together cover the port.
TEST_F(SkyAndGroundTest, UnderRollAndPitchWidePortsLeanAsNarrowOnes) {
    ScreenClipHook = Uncut;
    Tex(TEX_FLAT, 3, "ground");
    Tex(TEX_FLAT, 4, "sky");
    const u16 wide = OpenWindow(1920, 480, Bits(), 0, 0);
    ASSERT_NE(wide, NO_HANDLE);
    const float hs = 0.005f * 479;
    for (i16 width : {(i16)640, (i16)1920}) {
        SCOPED_TRACE(width);
        u16 h = OpenViewPort(0, 0, 0, 0, 0, width, 480, width, 480, 320, 1, 1000000, 0, -500, 1000,
                             0, wide, 0, 0, VPF_HORIZON);
        ASSERT_NE(h, NO_HANDLE);
        ASSERT_EQ(SetCurrentViewPort(h), 0);
        ASSERT_EQ(ViewPortOn(), 0);
        ViewPort *vp = ViewPortPointer(h);
        vp->Roll = 341; // 30 degrees to within a twelfth of a step
        Seen.clear();
        ASSERT_EQ(UpdateViewPort(h), 0);
        ASSERT_EQ(Seen.size(), 2u);
        const float s = vp->RollSin, c = vp->RollCos, k = vp->PitchSin * 220;
        ASSERT_NEAR(s, 0.5f, 0.001f);
        ASSERT_NEAR(vp->PitchSin, 0.4472f, 0.0001f);
        const float cx = width / 2, cy = 240;
        const SeenQuad &ground = Seen[0], &sky = Seen[1];
        ASSERT_EQ(ground.vertices.size(), 4u);
        ASSERT_EQ(sky.vertices.size(), 4u);
        if (width == 640) {
            const float r = 500;
            const float expected[2][4][2] = {{{cx + s * k + r * c, cy + hs * (r * s - c * k)},
                                              {cx + s * k - r * c, cy + hs * (-r * s - c * k)},
                                              {cx - r * c - r * s, cy + hs * (r * c - r * s)},
                                              {cx + r * c - r * s, cy + hs * (r * c + r * s)}},
                                             {{cx + s * k + r * c, cy + hs * (r * s - c * k)},
                                              {cx + s * k - r * c, cy + hs * (-r * s - c * k)},
                                              {cx + r * s - r * c, cy + hs * (-r * c - r * s)},
                                              {cx + r * s + r * c, cy + hs * (r * s - r * c)}}};
            for (u32 q = 0; q < 2; ++q)
                for (u32 i = 0; i < 4; ++i) {
                    EXPECT_NEAR(Seen[q].vertices[i].X, expected[q][i][0], 0.01f) << q << " " << i;
                    EXPECT_NEAR(Seen[q].vertices[i].Y, expected[q][i][1], 0.01f) << q << " " << i;
                }
        }
        // Both quads share the line's two ends.
        for (u32 i = 0; i < 2; ++i) {
            EXPECT_EQ(ground.vertices[i].X, sky.vertices[i].X);
            EXPECT_EQ(ground.vertices[i].Y, sky.vertices[i].Y);
        }
        const ScreenVertex &a = ground.vertices[0], &b = ground.vertices[1];
        EXPECT_NEAR((a.Y - b.Y) / (a.X - b.X), hs * s / c, 0.0001f);
        EXPECT_NEAR((a.X + b.X) / 2, cx + s * k, 0.01f);
        EXPECT_NEAR((a.Y + b.Y) / 2, cy - hs * c * k, 0.01f);
        if (width == 1920) {
            // Every point of the port (a grid and its corners) lies in a quad.
            auto inside = [](const SeenQuad &q, float x, float y) {
                bool left = false, right = false;
                for (u32 i = 0; i < 4; ++i) {
                    const ScreenVertex &p = q.vertices[i], &n = q.vertices[(i + 1) % 4];
                    const float cross = (n.X - p.X) * (y - p.Y) - (n.Y - p.Y) * (x - p.X);
                    left |= cross<0, right |= cross> 0;
                }
                return !(left && right);
            };
            i32 uncovered = 0;
            for (i32 y = 0; y <= 480; y += 16)
                for (i32 x = 0; x <= 1920; x += 16)
                    uncovered +=
                        !inside(ground, (float)x, (float)y) && !inside(sky, (float)x, (float)y);
            EXPECT_EQ(uncovered, 0);
        }
        ASSERT_EQ(CloseViewPort(h), 0);
    }
    CloseWindow(wide);
}

class SkyAndGround16Test : public SkyAndGroundTest {
  protected:
    u16 Bits() const override { return 16; }
};

// On the device path the nodes are kept until the frame's end: the sky must
// not take over the ground's node or vertices.
TEST_F(SkyAndGround16Test, OnTheDevicePathEachQuadKeepsItsOwnNode) {
    Texture *ground = Tex(TEX_FLAT, 3, "ground");
    Texture *sky = Tex(TEX_MAP1, 4, "sky");
    u16 h = OpenSized(320, 240, VPF_HORIZON);
    ASSERT_FALSE(RenderFlags & RENDER_SOFTWARE);
    ASSERT_EQ(UpdateViewPort(h), 0);
    ASSERT_EQ(NumHardPolygons, 2u);
    const PolygonNode *g = HardPolygonPool[0].Node, *s = HardPolygonPool[1].Node;
    ASSERT_NE(g, s);
    EXPECT_EQ(g->Texture, ground);
    EXPECT_EQ(s->Texture, sky);
    EXPECT_EQ(HardPolygonPool[0].Material, TEX_FLAT);
    EXPECT_EQ(HardPolygonPool[1].Material, TEX_MAP1);
    EXPECT_EQ(g->TCoords, nullptr);
    EXPECT_EQ(s->TCoords, sky->TCoords);
    // The ground still lies below the horizon, the sky above.
    EXPECT_GT(g->Vertices[2].Y, 120.0f);
    EXPECT_LT(s->Vertices[2].Y, 120.0f);
    EXPECT_GE(s->Vertices, g->Vertices + 4);
}

// Through the engine's own converters at each pixel size: a 1280-wide port is
// sky above its centre row and ground below it, from side to side.
class SkyAndGroundDrawTest : public FrameTest, public ::testing::WithParamInterface<u16> {
  protected:
    u16 Bits() const override { return GetParam(); }
    u32 Pixel(u8 index, u8 r, u8 g, u8 b) const {
        if (Bits() == 8) return index;
        if (Bits() == 16) return (u32)(r >> 3) << 11 | (u32)(g >> 2) << 5 | b >> 3;
        return (u32)r << 16 | (u32)g << 8 | b;
    }
};

TEST_P(SkyAndGroundDrawTest, AWidePortIsSkyAboveTheHorizonAndGroundBelowSideToSide) {
    InstallRasterConverters();
    if (Bits() == 16) SelectSoftwareRender();
    Texture *ground = Tex(TEX_FLAT, 3, "ground");
    Texture *sky = Tex(TEX_FLAT, 5, "sky");
    ground->Red = 0, ground->Green = 160, ground->Blue = 0;
    sky->Red = 0, sky->Green = 0, sky->Blue = 200;
    const u16 wide = OpenWindow(1280, 240, Bits(), 0, 0);
    ASSERT_NE(wide, NO_HANDLE);
    u16 h = OpenViewPort(0, 0, 0, 0, 0, 1280, 240, 1280, 240, 320, 1, 1000000, 0, 0, 1000, 0, wide,
                         0, 0, VPF_HORIZON);
    ASSERT_NE(h, NO_HANDLE);
    ASSERT_EQ(SetCurrentViewPort(h), 0);
    ASSERT_EQ(ViewPortOn(), 0);
    ASSERT_EQ(UpdateViewPort(h), 0);
    ::Window *w = WindowPointer(wide);
    const u8 *pixels = WGetDrawBuffer(w);
    const u32 skyPixel = Pixel(5, 0, 0, 200), groundPixel = Pixel(3, 0, 160, 0);
    i32 wrong = 0;
    for (i32 y = 0; y < 240; ++y) {
        if (y == 120) continue; // the horizon row itself may be either
        for (i32 x = 0; x < 1280; ++x) {
            u32 v = 0;
            memcpy(&v, pixels + (size_t)y * w->Pitch + (size_t)x * w->PixelBytes, w->PixelBytes);
            wrong += v != (y < 120 ? skyPixel : groundPixel);
        }
    }
    EXPECT_EQ(wrong, 0);
    CloseWindow(wide);
}

INSTANTIATE_TEST_SUITE_P(Depths, SkyAndGroundDrawTest, ::testing::Values(8, 16, 32),
                         [](const auto &info) { return std::to_string(info.param) + "Bits"; });

} // namespace
