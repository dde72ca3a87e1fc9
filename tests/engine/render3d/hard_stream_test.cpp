// The command stream a batch writes, read back through the device's decoder:
// primitives, skipped polygons, the capacity and the buffer size, the state
// blocks and their order, vertex values, blending and fog.
#include <cmath>
#include "engine/core/config.h"
#include "engine/core/system.h"
#include "platform/host/gl_device.h"
#include "platform/platform.h"
#include "tests/engine/render3d/device_fixture.h"

namespace {

using namespace device_test;

class StreamTest : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Fogging = 0;
        Gouraud = 1;
        ColourKeying = 0;
        Blurring = 0;
        Perspective = 0;
        Dithering = 0;
    }
    i32 Draw(PolygonSet &set, u16 outline = 0) {
        return WDrawHardPolygons(window, set.entries.data(), (u32)set.entries.size(), outline);
    }
};

TEST_F(StreamTest, TrianglesFanFromEachPolygonsFirstVertex) {
    REQUIRE_DEVICE();
    PolygonSet set;
    Texture *t = Tex(TEX_FLAT);
    set.Add(Fan(3, 100), t, TEX_FLAT);
    set.Add(Fan(6, 100), t, TEX_FLAT);
    ASSERT_EQ(Draw(set), 2);
    const Decoded d = Decode(W());
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.vertices.size(), 9u);
    const std::vector<ExecuteTriangle> want = {
        {0, 1, 2, TRIANGLE_START}, {3, 4, 5, TRIANGLE_START}, {3, 5, 6, TRIANGLE_EVEN},
        {3, 6, 7, TRIANGLE_EVEN},  {3, 7, 8, TRIANGLE_EVEN}};
    EXPECT_EQ(d.Triangles(), want);
    EXPECT_TRUE(d.Lines().empty());
}

TEST_F(StreamTest, OutlinesLeaveOutEdgesWhosePointsAreEqual) {
    REQUIRE_DEVICE();
    struct Case {
        std::vector<ScreenVertex> points;
        u16 material;
        u16 outline;
        std::vector<ExecuteLine> lines;
    };
    const ScreenVertex a = Vertex(10, 10, 50), b = Vertex(30, 10, 50), c = Vertex(30, 30, 50);
    const Case cases[] = {
        {{a, b, c}, TEX_FLAT, 1, {{0, 1}, {1, 2}, {2, 0}}},
        {{a, b, b, c}, TEX_FLAT, 1, {{0, 1}, {2, 3}, {3, 0}}},
        {{a, b, c, a}, TEX_FLAT, 1, {{0, 1}, {1, 2}, {2, 3}}},
        {{a, b, c}, TEX_WIREFRAME, 0, {{0, 1}, {1, 2}, {2, 0}}},
        {{a, c}, TEX_FLAT, 0, {{0, 1}}},
        {{a, a}, TEX_FLAT, 0, {}},
    };
    for (const Case &k : cases) {
        PolygonSet set;
        set.Add(k.points, Tex(k.material), k.material);
        ASSERT_EQ(Draw(set, k.outline), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.Lines(), k.lines) << k.points.size() << " " << k.material;
        EXPECT_TRUE(d.Triangles().empty());
    }
}

// 250 polygons of 5 vertices: 204 fit a capacity of 1024.
TEST_F(StreamTest, TheVertexCapacityEndsTheBatch) {
    REQUIRE_DEVICE();
    PolygonSet set;
    Texture *t = Tex(TEX_FLAT);
    for (int i = 0; i < 250; ++i) set.Add(Fan(5, 100), t, TEX_FLAT);
    EXPECT_EQ(Draw(set), 204);
    const Decoded d = Decode(W());
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.vertices.size(), 1020u);
    EXPECT_EQ(d.Triangles().size(), 204u * 3);
}

// A blended polygon with a vertex fogged below 128 is skipped: its states are
// written, its vertices keep their place, it has no primitives.
TEST_F(StreamTest, HalfFoggedBlendsAreSkipped) {
    REQUIRE_DEVICE();
    Fogging = 1;
    FogStart = 1000, FogEnd = 2000;
    struct Case {
        i32 fog;
        bool skipped;
    };
    for (const Case c : {Case{127, true}, Case{128, false}}) {
        FogValue = c.fog;
        PolygonSet set;
        set.Add(Fan(3, 100), Tex(TEX_FLAT), TEX_FLAT);
        set.Add(Fan(3, 100), Tex(TEX_FILTER), TEX_FILTER);
        set.Add(Fan(3, 100), Tex(TEX_FLAT), TEX_FLAT);
        ASSERT_EQ(Draw(set), 3);
        EXPECT_EQ(set.entries[1].Skip, c.skipped ? 1 : 0);
        EXPECT_EQ(set.entries[0].Skip, 0);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        std::vector<ExecuteTriangle> want = {{0, 1, 2, TRIANGLE_START}};
        if (!c.skipped) want.push_back({3, 4, 5, TRIANGLE_START});
        want.push_back({6, 7, 8, TRIANGLE_START});
        EXPECT_EQ(d.Triangles(), want) << c.fog;
        // The skipped blend's state change still stands in the stream.
        u32 blendOn = 0;
        for (auto s : d.States())
            if (s.first == STATE_ALPHA_BLEND_ENABLE && s.second == 1) ++blendOn;
        EXPECT_EQ(blendOn, 1u) << c.fog;
    }
}

// The fixed states follow the configuration and the window's caps; the depth
// states come only with a Z buffer.
TEST_F(StreamTest, TheFixedStatesFollowTheConfiguration) {
    REQUIRE_DEVICE();
    struct Case {
        i32 gouraud, fogging, keying, perspective, dithering;
        u32 fogColour;
        bool z;
    };
    const Case cases[] = {{1, 0, 0, 0, 0, 0x123456, false}, {0, 1, 1, 1, 1, 0xABCDEF, true}};
    for (const Case &c : cases) {
        Gouraud = c.gouraud, Fogging = c.fogging, ColourKeying = c.keying;
        Perspective = c.perspective, Dithering = c.dithering, FogColour = c.fogColour;
        if (c.z)
            W()->Flags |= WF_ZBUFFER;
        else
            W()->Flags &= (u16)~WF_ZBUFFER;
        PolygonSet set;
        set.Add(Fan(3, 100), Tex(TEX_FLAT), TEX_FLAT);
        ASSERT_EQ(Draw(set), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        std::vector<std::pair<u32, u32>> want = {
            {STATE_FOG_COLOUR, c.fogColour},
            {STATE_SHADE_MODE, c.gouraud ? SHADE_GOURAUD : SHADE_FLAT},
            {STATE_FOG_ENABLE, (u32)c.fogging},
            {STATE_SUBPIXEL, 1},
            {STATE_TEXTURE_MAP_BLEND, TEXTURE_BLEND_MODULATE},
            {STATE_DITHER_ENABLE, (u32)c.dithering},
            {STATE_TEXTURE_ADDRESS_U, ADDRESS_CLAMP},
            {STATE_TEXTURE_ADDRESS_V, ADDRESS_CLAMP},
            {STATE_TEXTURE_MAG, FILTER_NEAREST},
            {STATE_TEXTURE_MIN, FILTER_NEAREST},
            {STATE_WRAP_U, 0},
            {STATE_WRAP_V, 0},
            {STATE_COLOUR_KEY_ENABLE, (u32)c.keying},
            {STATE_CULL_MODE, CULL_NONE},
            {STATE_TEXTURE_PERSPECTIVE, (u32)c.perspective}};
        if (c.z) {
            want.push_back({STATE_ZENABLE, 1});
            want.push_back({STATE_ZWRITE_ENABLE, 1});
            want.push_back({STATE_ZFUNC, CMP_LESS_EQUAL});
        }
        std::vector<std::pair<u32, u32>> got = d.States();
        got.resize(want.size());
        EXPECT_EQ(got, want) << c.z;
    }
}

// A state block comes only when a polygon's state differs from the one
// before, items in a fixed order, each its own instruction; a primitive
// instruction whose records would start on a multiple of 8 bytes gets an
// empty triangle before it.
TEST_F(StreamTest, StateBlocksComeOnChangeInTheirOrder) {
    REQUIRE_DEVICE();
    Blurring = 1;
    ColourKeying = 1;
    SelectiveColourKeying = 0;
    Texture *flat = Tex(TEX_FLAT);
    Texture *filter = Tex(TEX_FILTER);
    filter->Flags = 0x8000 | 0x10; // linear, blend mode 1
    PolygonSet set;
    set.Add(Fan(3, 100), flat, TEX_FLAT);
    set.Add(Fan(3, 100), flat, TEX_FLAT);
    set.Add(Fan(3, 100), filter, TEX_FILTER);
    FilterTable[1] = 1;
    ASSERT_EQ(Draw(set), 3);
    const Decoded d = Decode(W());
    ASSERT_EQ(d.result, 0);
    std::vector<std::pair<u32, u32>> states = d.States();
    states.erase(states.begin(), states.begin() + 15);
    const std::vector<std::pair<u32, u32>> want = {
        // The first polygon sets everything.
        {STATE_COLOUR_KEY_ENABLE, 1},
        {STATE_TEXTURE_MAG, FILTER_NEAREST},
        {STATE_TEXTURE_MIN, FILTER_NEAREST},
        {STATE_ALPHA_BLEND_ENABLE, 0},
        {STATE_TEXTURE_HANDLE, 0},
        // The second is the same: nothing. The third: filter, blend, mode.
        {STATE_TEXTURE_MAG, FILTER_LINEAR},
        {STATE_TEXTURE_MIN, FILTER_LINEAR},
        {STATE_ALPHA_BLEND_ENABLE, 1},
        {STATE_SRC_BLEND, FACTOR_ONE},
        {STATE_DEST_BLEND, FACTOR_ONE},
        {STATE_TEXTURE_HANDLE, 0}};
    EXPECT_EQ(states, want);
    // Every primitive instruction's records start 8-byte aligned, and only
    // the pads are empty.
    u32 at = d.instructionOffset;
    u32 triangles = 0;
    for (const ExecuteInstruction &h : d.headers) {
        if (h.opcode == OP_TRIANGLE && h.count) {
            EXPECT_EQ((at + 4) % 8, 0u);
            ++triangles;
        }
        if (h.opcode == OP_TRIANGLE && !h.count) {
            EXPECT_EQ(at % 8, 0u);
        }
        at += 4 + (u32)h.size * h.count;
    }
    EXPECT_EQ(triangles, 2u);
    EXPECT_EQ(d.headers.back().opcode, OP_EXIT);
}

// The filter table's eight entries as source and destination factors.
TEST_F(StreamTest, TheEightBlendEntries) {
    REQUIRE_DEVICE();
    const u32 want[8][2] = {{FACTOR_ONE, FACTOR_INV_SRC_ALPHA}, {FACTOR_ONE, FACTOR_ONE},
                            {FACTOR_ZERO, FACTOR_INV_SRC_COLOUR},
                            {FACTOR_DEST_COLOUR, FACTOR_SRC_COLOUR}, {FACTOR_ONE, FACTOR_ONE},
                            {FACTOR_ONE, FACTOR_ONE}, {FACTOR_ONE, FACTOR_INV_SRC_ALPHA},
                            {FACTOR_SRC_ALPHA, FACTOR_INV_SRC_ALPHA}};
    for (u32 value = 0; value < 9; ++value) {
        FilterTable[0] = (u8)value;
        PolygonSet set;
        set.Add(Fan(3, 100), Tex(TEX_FILTER), TEX_FILTER); // mode 0
        ASSERT_EQ(Draw(set), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        std::vector<u32> src, dest;
        for (auto s : d.States()) {
            if (s.first == STATE_SRC_BLEND) src.push_back(s.second);
            if (s.first == STATE_DEST_BLEND) dest.push_back(s.second);
        }
        if (value == 8) {
            EXPECT_TRUE(src.empty() && dest.empty());
            continue;
        }
        ASSERT_EQ(src.size(), 1u) << value;
        ASSERT_EQ(dest.size(), 1u) << value;
        EXPECT_EQ(src[0], want[value][0]) << value;
        EXPECT_EQ(dest[0], want[value][1]) << value;
    }
}

// Depth, its reciprocal and the colour of each row of materials, lit as the
// engine's rasteriser lights the type: per vertex times the polygon's shade,
// the shade alone, or full light (the colour itself).
TEST_F(StreamTest, VertexValuesByMaterial) {
    REQUIRE_DEVICE();
    Texture *t = Tex(TEX_FLAT);
    t->Red = 200, t->Green = 100, t->Blue = 50;
    // The shiny curve read past its end: full white.
    t->Filter[0] = 255, t->Filter[2] = 127;
    auto scaled = [](u32 light) {
        return (u32)ComponentScaleTable[light * 256 + 200] << 16 |
               (u32)ComponentScaleTable[light * 256 + 100] << 8 | ComponentScaleTable[light * 256 + 50];
    };
    const u32 unscaled = 0xC86432;
    struct Case {
        u16 material;
        u8 shade;
        u32 colour;
        bool coords;
    };
    const Case cases[] = {
        {TEX_MAP1, 200, 0xFFFFFF, true},          {TEX_MAPP, 200, 0xFFFFFF, true},
        {TEX_MAP1L, 200, scaled(200), false},     {TEX_MAPSHINY, 255, 0x7F7F7F, true},
        {TEX_MAP1I, 128, 0x404040, true},         {TEX_MAPCOLOURED, 200, unscaled, true},
        {TEX_WIREFRAME, 200, unscaled, false},    {TEX_FLAT, 200, unscaled, false},
        {TEX_FLATL, 200, scaled(200), false},     {TEX_GOURAUD2, 255, scaled(127), false},
        {TEX_SHINY, 128, scaled(64), false},      {TEX_COLOUREDFILTER, 9, unscaled, false},
    };
    for (const Case &c : cases) {
        PolygonSet set;
        std::vector<ScreenVertex> v = Fan(3, 400);
        for (ScreenVertex &p : v) p.Intensity = 128, p.Shine = 255;
        set.Add(v, t, c.material);
        set.nodes.back().Shade = c.shade;
        ASSERT_EQ(Draw(set), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        ASSERT_EQ(d.vertices.size(), 3u);
        const ExecuteVertex &e = d.vertices[0];
        EXPECT_EQ(e.sx, v[0].X);
        EXPECT_EQ(e.sy, v[0].Y);
        EXPECT_EQ(e.sz, 400.0f * 0.000005f);
        EXPECT_EQ(e.rhw, 1.0f / 400.0f);
        EXPECT_EQ(e.colour, c.colour) << c.material;
        EXPECT_EQ(e.tu, c.coords ? 0.25f : 0.0f) << c.material;
        // Specular: no fog, and for the shiny types the highlight as a grey.
        const bool shiny = TextureTypeFlags(c.material) & 0x200;
        EXPECT_EQ(e.specular, 0xFF000000u | (shiny ? 0xFFFFFFu : 0u)) << c.material;
    }
}

// The filter's alpha is 15 less its parameter, kept to -16..15, times 8.
TEST_F(StreamTest, TheFilterAlphaForEveryParameter) {
    REQUIRE_DEVICE();
    Texture *t = Tex(TEX_FILTER);
    for (i32 p = -20; p <= 20; ++p) {
        t->Filter[0] = (u8)(i8)p;
        PolygonSet set;
        set.Add(Fan(3, 100), t, TEX_FILTER);
        ASSERT_EQ(Draw(set), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.vertices.size(), 3u);
        const i32 kept = p < -16 ? -16 : p > 15 ? 15 : p;
        EXPECT_EQ(d.vertices[0].colour, (u32)(15 - kept) * 8u << 24) << p;
    }
}

// The fog factor: FogValue kept to a byte before FogStart, falling to 0 at
// FogEnd; an empty range is a step at FogStart.
TEST_F(StreamTest, FogFactors) {
    REQUIRE_DEVICE();
    Fogging = 1;
    struct Case {
        float start, end;
        i32 value;
        float z;
        u32 factor;
    };
    const Case cases[] = {
        {1000, 2000, 200, 500, 200},  {1000, 2000, 200, 1500, 100}, {1000, 2000, 200, 1999, 0},
        {1000, 2000, 200, 2000, 0},   {1000, 2000, 300, 500, 255},  {1000, 2000, -5, 500, 0},
        {1000, 2000, 300, 1500, 127}, {1000, 1000, 200, 999, 200},  {1000, 1000, 200, 1000, 0},
        {2000, 1000, 200, 1500, 200}, {2000, 1000, 200, 2500, 0},
    };
    for (const Case &c : cases) {
        FogStart = c.start, FogEnd = c.end, FogValue = c.value;
        PolygonSet set;
        set.Add(Fan(3, c.z), Tex(TEX_FLAT), TEX_FLAT);
        ASSERT_EQ(Draw(set), 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.vertices.size(), 3u);
        EXPECT_EQ(d.vertices[0].specular >> 24, c.factor)
            << c.start << " " << c.end << " " << c.value << " " << c.z;
    }
}

// A depth at or behind the eye, or a coordinate that is not finite, has no
// reciprocal for the device: the polygon is skipped, the others drawn.
TEST_F(StreamTest, PolygonsWithoutADepthAreSkipped) {
    REQUIRE_DEVICE();
    const float nan = std::nanf("");
    const float bad[][3] = {{40, 40, 0}, {40, 40, -5}, {40, 40, nan}, {nan, 40, 100},
                            {40, INFINITY, 100}};
    for (const auto &b : bad) {
        PolygonSet set;
        Texture *t = Tex(TEX_FLAT);
        std::vector<ScreenVertex> v = Fan(3, 100);
        v[1] = Vertex(b[0], b[1], b[2]);
        set.Add(Fan(3, 100), t, TEX_FLAT);
        set.Add(v, t, TEX_FLAT);
        set.Add(Fan(3, 100), t, TEX_FLAT);
        ASSERT_EQ(Draw(set), 3);
        EXPECT_EQ(set.entries[1].Skip, 1);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0);
        const std::vector<ExecuteTriangle> want = {{0, 1, 2, TRIANGLE_START},
                                                   {6, 7, 8, TRIANGLE_START}};
        EXPECT_EQ(d.Triangles(), want);
        for (const ExecuteVertex &e : d.vertices) EXPECT_TRUE(std::isfinite(e.rhw));
    }
}

// A batch answers 0 when the buffer cannot be locked or its data set, and
// for a window without a device.
TEST_F(StreamTest, FailuresTakeNothing) {
    REQUIRE_DEVICE();
    PolygonSet set;
    set.Add(Fan(3, 100), Tex(TEX_FLAT), TEX_FLAT);
    for (u32 failure : {DEVICE_FAIL_LOCK, DEVICE_FAIL_EXECUTE_DATA}) {
        HeadlessFailDevice(failure);
        EXPECT_EQ(Draw(set), 0) << failure;
    }
    HeadlessFailDevice(0);
    EXPECT_EQ(Draw(set), 1);
    EXPECT_EQ(WDrawHardPolygons(window + 1, set.entries.data(), 1, 0), 0);
    EXPECT_EQ(WDrawHardPolygons(MAXWINDOWS, set.entries.data(), 1, 0), 0);
}

// A device with a 4 KB command buffer: each polygon's whole stream must fit,
// what does not ends the batch, and a polygon too big for an empty buffer
// takes nothing.
class SmallBufferTest : public StreamTest {
  protected:
    void BeforeOpen() override {
        HeadlessDevice d{GLDeviceRecord(), {}};
        d.device.Desc.BufferSize = 4096;
        d.device.Desc.BufferSizeFlag = DESC_BUFFER_SIZE;
        HeadlessSetDevices({d});
    }
};

TEST_F(SmallBufferTest, TheStreamStaysInsideTheBuffer) {
    REQUIRE_DEVICE();
    struct Case {
        u32 polygons, vertices;
        u16 outline;
    };
    for (const Case c : {Case{250, 3, 0}, Case{250, 8, 1}, Case{40, 20, 0}}) {
        PolygonSet set;
        Texture *t = Tex(TEX_FLAT);
        for (u32 i = 0; i < c.polygons; ++i) set.Add(Fan(c.vertices, 100), t, TEX_FLAT);
        const i32 taken = Draw(set, c.outline);
        EXPECT_GT(taken, 0);
        EXPECT_LT(taken, (i32)c.polygons);
        const Decoded d = Decode(W());
        ASSERT_EQ(d.result, 0) << c.vertices;
        EXPECT_EQ(d.vertices.size(), (size_t)taken * c.vertices);
        EXPECT_LE(d.instructionOffset + DeviceOf(W())->Data.instructionLength, 4096u);
        // One more polygon would not have fitted.
        PolygonSet more;
        for (i32 i = 0; i <= taken; ++i) more.Add(Fan(c.vertices, 100), t, TEX_FLAT);
        EXPECT_EQ(Draw(more, c.outline), taken);
    }
    PolygonSet huge;
    huge.Add(Fan(200, 100), Tex(TEX_FLAT), TEX_FLAT);
    EXPECT_EQ(Draw(huge), 0);
}

} // namespace
