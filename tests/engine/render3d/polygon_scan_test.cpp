// Polygons through the row converters at 1, 2 and 4 bytes per pixel, drawn on
// guarded 32 x 24 targets through the dispatch: the rows and columns filled,
// single columns, clip invariance, keys, colours per size, and the fault
// cases of the vertex loaders.
#include <array>
#include <set>
#include "engine/render3d/scan_edges.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

// '#' where a pixel differs from the background.
std::vector<std::string> MaskOf(const Surface &s, u32 background) {
    std::vector<std::string> rows;
    for (i32 y = 0; y < s.Height(); ++y) {
        std::string row;
        for (i32 x = 0; x < s.Width(); ++x) row += s.Get(x, y) != background ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Rows `first` on of a picture as written; every other row empty.
std::vector<std::string> Expected(i32 first, std::vector<std::string> rows, i32 height = 24) {
    std::vector<std::string> all((size_t)height, std::string(32, '.'));
    for (size_t i = 0; i < rows.size(); ++i) all[(size_t)first + i] = rows[i];
    return all;
}

std::string Show(const std::vector<std::string> &rows) {
    std::string s = "\n";
    for (const std::string &r : rows) s += r + "\n";
    return s;
}

// Texels 1..200 (never the key) that differ from their neighbours.
u32 PlainTexel(i32 x, i32 y) {
    return 1 + (u32)(x * 7 + y * 13) % 200;
}

// The types whose polygons cover the same pixels as a flat one: every row,
// single columns included.
std::vector<u16> FootprintTypes(u32 bytes) {
    std::vector<u16> types = {TEX_FLAT, TEX_MAP1, TEX_MAPFLOOR, TEX_MAPP};
    if (bytes == 2) types.push_back(TEX_MAPP1);
    return types;
}

class Scan : public PolygonTest {
  protected:
    // A texture of the type whose texels are PlainTexel.
    std::unique_ptr<TestTexture> Textured(u16 type, u32 texelBytes = 1) {
        auto t = MakeTexture(type, 64, 32, texelBytes);
        t->FillWith(PlainTexel);
        return t;
    }
};

struct Shape {
    const char *name;
    i32 portLeft, portTop, portRight, portBottom;
    std::vector<std::array<float, 2>> points;
    std::vector<std::string> mask;
};

// Edge walking, fill rule and clipping, by shape: the same pixels for every
// kind that draws single columns.
TEST_P(Scan, RowsAndColumnsFilledByShape) {
    const Shape shapes[] = {
        {"end row 9 fills rows 5 to 8; x = 10.9 starts at column 10", 0, 0, 31, 23,
         {{10.9f, 5}, {20.5f, 5}, {20.5f, 9}, {10.9f, 9}},
         Expected(5, {"..........###########...........",
                      "..........###########...........",
                      "..........###########...........",
                      "..........###########..........."})},
        {"a top horizontal edge is skipped", 0, 0, 31, 23,
         {{4, 2}, {12, 2}, {4, 10}},
         Expected(2, {"....########....................",
                      "....#######.....................",
                      "....######......................",
                      "....#####.......................",
                      "....####........................",
                      "....###.........................",
                      "....##..........................",
                      "....#..........................."})},
        {"filling runs through ClipBottom", 0, 0, 31, 19,
         {{2, 15}, {6, 15}, {6, 23.5f}, {2, 23.5f}},
         Expected(15, {"..#####.........................",
                       "..#####.........................",
                       "..#####.........................",
                       "..#####.........................",
                       "..#####........................."})},
        {"a polygon starting above PortTop keeps its edges", 0, 4, 31, 23,
         {{8, 0}, {16, 8}, {0, 8}},
         Expected(4, {"...##########...................",
                      "..############..................",
                      ".##############.................",
                      "################................"})},
        {"a port at (-5, -3) writes from column and row 0", -5, -3, 20, 15,
         {{-8, -6}, {26, -6}, {26, 30}, {-8, 30}},
         Expected(0, {"#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################...........",
                      "#####################...........", "#####################..........."})},
    };
    for (u16 type : FootprintTypes(Bytes())) {
        auto texture = Textured(type);
        for (const Shape &shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", type " + std::to_string(type));
            Surface s(32, 24, Bytes());
            s.SetPort(shape.portLeft, shape.portTop, shape.portRight, shape.portBottom);
            TestPolygon p(texture.get());
            // The corners take the texture's corners in turn, at rising depths.
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            size_t k = 0;
            for (auto [x, y] : shape.points) {
                p.Vertex(x, y, corners[k % 4][0], corners[k % 4][1], 255, 100.0f + 40 * k);
                ++k;
            }
            p.Draw();
            std::vector<std::string> mask = MaskOf(s, 0);
            EXPECT_EQ(mask, shape.mask) << Show(mask);
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

// One pixel column per row: the kinds that skip single columns draw nothing.
TEST_P(Scan, SingleColumnsDrawOnePixelPerRowOrNone) {
    struct Case {
        u16 type;
        bool draws;
    };
    std::vector<Case> cases = {{TEX_FLAT, true},     {TEX_MAP1, true},   {TEX_MAPFLOOR, true},
                               {TEX_MAPP, true},     {TEX_INTERP, false}, {TEX_GOURAUD2, false},
                               {TEX_SHINY, false},   {TEX_MAP1L, false}, {TEX_MAP1I, false},
                               {TEX_MAPSHINY, false}, {TEX_MAP2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        auto texture = Textured(c.type);
        texture->record.Filter[0] = 255;
        Surface s(32, 24, Bytes());
        TestPolygon p(texture.get(), 200);
        p.Vertex(10.2f, 4, 0, 0, 90, 100, 200).Vertex(10.7f, 4, 1, 0, 250, 300, 10);
        p.Vertex(10.7f, 9, 1, 1, 10, 200, 100).Vertex(10.2f, 9, 0, 1, 160, 50, 255);
        p.Draw();
        std::vector<std::string> mask = MaskOf(s, 0);
        std::vector<std::string> column = Expected(4, {"..........#.....................",
                                                       "..........#.....................",
                                                       "..........#.....................",
                                                       "..........#.....................",
                                                       "..........#....................."});
        EXPECT_EQ(mask, c.draws ? column : Expected(0, {})) << Show(mask);
    }
}

// A quad with every value different at each vertex, for the clip tests.
void ClipQuad(TestPolygon &p) {
    p.Vertex(1.3f, 1.2f, 0.05f, 0.1f, 40, 120, 250);
    p.Vertex(30.8f, 3.7f, 0.9f, 0.02f, 250, 900, 30);
    p.Vertex(27.2f, 22.9f, 0.97f, 0.95f, 130, 3000, 180);
    p.Vertex(2.6f, 20.1f, 0.02f, 0.8f, 220, 400, 90);
}

// Cut on the left at a group of 8 columns and on the top: what remains is what
// the whole polygon had there, for every textured kind and texel width and
// for Gouraud and shine. Shaded textures keep that on the top only: a cut
// span starts at its unclipped left intensity.
TEST_P(Scan, LeftAndTopCutsKeepEveryKindInPlace) {
    struct Case {
        u16 type;
        u16 texelWidth;
        bool leftKeeps;
    };
    std::vector<Case> cases = {{TEX_MAP1, 0, true},  {TEX_MAP1, 1, true},      {TEX_MAP1, 2, true},
                               {TEX_MAP1, 3, true},  {TEX_MAPFLOOR, 0, true},  {TEX_MAPFLOOR, 3, true},
                               {TEX_MAP2, 0, true},  {TEX_MAP1L, 0, true},     {TEX_MAPP, 0, true},
                               {TEX_INTERP, 0, true}, {TEX_SHINY, 0, true},    {TEX_MAP1I, 0, false},
                               {TEX_MAPSHINY, 0, false}};
    if (Bytes() == 2) cases.push_back({TEX_MAPP1, 0, true});
    for (const Case &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " width " + std::to_string(c.texelWidth));
        auto texture = Textured(c.type);
        texture->FillWith([](i32 x, i32 y) { return (x + y) % 5 ? PlainTexel(x, y) : 0u; });
        texture->record.Filter[0] = 200;
        Surface whole(32, 24, Bytes()), left(32, 24, Bytes()), top(32, 24, Bytes());
        for (Surface *s : {&whole, &left, &top}) {
            s->Clear(Bytes() == 1 ? 3 : 0x1234);
            // Each surface takes the drawing state for itself.
            s->SetPort(s == &left ? 8 : 0, s == &top ? 7 : 0, 31, 23);
            TestPolygon p(texture.get(), 230, c.texelWidth);
            ClipQuad(p);
            p.Draw();
        }
        i32 drawnLeft = 0, differLeft = 0, differTop = 0;
        for (i32 y = 0; y < 24; ++y)
            for (i32 x = 0; x < 32; ++x) {
                u32 background = Bytes() == 1 ? 3 : 0x1234;
                if (x >= 8) {
                    differLeft += left.Get(x, y) != whole.Get(x, y);
                    drawnLeft += left.Get(x, y) != background;
                } else {
                    EXPECT_EQ(left.Get(x, y), background);
                }
                if (y >= 7) {
                    differTop += top.Get(x, y) != whole.Get(x, y);
                } else {
                    EXPECT_EQ(top.Get(x, y), background);
                }
            }
        EXPECT_GT(drawnLeft, 200);
        EXPECT_EQ(differTop, 0);
        if (c.leftKeeps) {
            EXPECT_EQ(differLeft, 0);
        } else {
            EXPECT_GT(differLeft, 0);
        }
    }
}

// Texel 0 leaves the pixel: a keyed texture whose left half is 0 shows the
// background there and its texels elsewhere.
TEST_P(Scan, KeyColourZeroLeavesThePixel) {
    auto texture = Textured(TEX_MAP2);
    texture->FillWith([](i32 x, i32 y) { return x < 32 ? 0u : PlainTexel(x, y); });
    Surface s(32, 24, Bytes());
    const u32 background = Bytes() == 1 ? 250 : Bytes() == 2 ? 0xFFFF : 0xFFFFFF;
    s.Clear(background);
    TestPolygon p(texture.get());
    p.Vertex(0, 0, 0, 0).Vertex(32, 0, 1, 0).Vertex(32, 24, 1, 1).Vertex(0, 24, 0, 1);
    p.Draw();
    for (i32 y = 0; y < 24; ++y)
        for (i32 x = 0; x < 32; ++x) {
            if (x < 15) {
                EXPECT_EQ(s.Get(x, y), background) << x << "," << y;
            } else if (x > 17) {
                EXPECT_NE(s.Get(x, y), background) << x << "," << y;
            }
        }
}

// Equal intensities at every vertex give one colour over the whole polygon.
TEST_P(Scan, EqualGouraudEndsGiveOneColour) {
    for (u16 type : {TEX_INTERP, TEX_GOURAUD, TEX_GOURAUD2}) {
        auto texture = Textured(type);
        Surface s(32, 24, Bytes());
        TestPolygon p(texture.get(), 180);
        p.Vertex(3, 1, 0, 0, 170).Vertex(29, 4, 0, 0, 170).Vertex(22, 22, 0, 0, 170).Vertex(1, 17, 0, 0, 170);
        p.Draw();
        std::set<u32> colours;
        for (i32 y = 0; y < 24; ++y)
            for (i32 x = 0; x < 32; ++x)
                if (s.Get(x, y) != 0) colours.insert(s.Get(x, y));
        EXPECT_EQ(colours.size(), 1u) << "type " << type;
    }
}

// Types past the table's handled ones draw nothing at any size, nor does a
// cell of TEX_MAP1 at two and four bytes, nor TEX_MAPP1 except at two.
TEST_P(Scan, TypesWithoutAConverterDrawNothing) {
    std::vector<u16> types = {TEX_MAPCOLOURED, TEX_MAPCOLOUREDFILTER, TEX_COLOUREDFILTER, TEX_LAST, 40, 0xFFFF};
    if (Bytes() != 2) types.push_back(TEX_MAPP1);
    for (u16 type : types) {
        auto texture = Textured(type);
        Surface s(32, 24, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(2, 2, 0, 0).Vertex(28, 3, 1, 0).Vertex(20, 20, 1, 1);
        p.Draw();
        EXPECT_EQ(MaskOf(s, 0), Expected(0, {})) << "type " << type;
    }
    if (Bytes() == 1) return;
    auto texture = Textured(TEX_MAP1);
    for (u8 tag : {0, 0x25}) {
        Surface s(32, 24, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(2, 2, 0, 0).Vertex(28, 3, 1, 0).Vertex(20, 20, 1, 1).Tag(tag);
        p.Draw();
        EXPECT_EQ(MaskOf(s, 0) == Expected(0, {}), tag != 0) << "cell " << (u32)tag;
    }
}

// The fault cases of the vertex loaders. Coordinates outside 0..1 (files may
// hold anything, up to overflowing the conversion) act as the nearest end;
// depths past 16 bits (the race's far plane, the sky) act as the largest.
TEST_P(Scan, CoordinatesAndDepthsOutOfRangeActAsTheirLimits) {
    struct Values {
        float u0, u1, v0, v1, z0, z1;
    };
    const Values wild[] = {{-1e9f, 1e9f, -3.5f, 2.0f, 100, 100},
                           {1e9f, -1e9f, 7.0f, -0.25f, 100, 100},
                           {0, 1, 0, 1, 130000.0f, 536870912.0f},
                           {0, 1, 0, 1, -100.0f, 536870912.0f}};
    const Values tame[] = {{0, 1, 0, 1, 100, 100},
                           {1, 0, 1, 0, 100, 100},
                           {0, 1, 0, 1, 32767, 32767},
                           {0, 1, 0, 1, 1, 32767}};
    std::vector<u16> types = {TEX_MAP1, TEX_MAP2, TEX_MAPFLOOR, TEX_MAP1I, TEX_MAPP};
    if (Bytes() == 2) types.push_back(TEX_MAPP1);
    for (u16 type : types)
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE("type " + std::to_string(type) + " case " + std::to_string(k));
            auto texture = Textured(type, Bytes() == 2 && k % 2 ? 2 : 1);
            Surface a(32, 24, Bytes()), b(32, 24, Bytes());
            for (Surface *s : {&a, &b}) {
                const Values &w = s == &a ? wild[k] : tame[k];
                s->SetPort(0, 0, 31, 23);
                TestPolygon p(texture.get());
                p.Vertex(1, 1, w.u0, w.v0, 200, w.z0).Vertex(30, 2, w.u1, w.v0, 200, w.z1);
                p.Vertex(29, 22, w.u1, w.v1, 200, w.z1).Vertex(3, 20, w.u0, w.v1, 200, w.z0);
                p.Draw();
            }
            EXPECT_EQ(a.Differences(b), 0);
            EXPECT_NE(MaskOf(a, 0), Expected(0, {}));
        }
}

// The perspective fraction along an edge: 0 at the start vertex, 65535 at
// the end, for any pair of depths.
TEST(ScanEdges, PerspectiveFractionRunsFromStartToEnd) {
    for (auto [a, b] : {std::pair{1, 1}, {1, 32767}, {32767, 1}, {500, 600}, {4000, 30}})
        for (i32 d : {1, 2, 17, 479, 65535}) {
            EXPECT_EQ(scan::EdgeFraction(a, b, d, d), 0u) << a << " " << b << " " << d;
            EXPECT_EQ(scan::EdgeFraction(a, b, 0, d), 65535u) << a << " " << b << " " << d;
            u32 previous = 0;
            for (i32 c = d; c >= 0; c -= d / 7 + 1) {
                u32 f = scan::EdgeFraction(a, b, c, d);
                EXPECT_GE(f, previous);
                previous = f;
            }
        }
}

// Texel column of a pixel of the texture whose texel is 4 x its column.
u32 ColumnOf(u32 pixel, u32 bytes) {
    if (bytes == 1) return pixel / 4;
    if (bytes == 2) return pixel >> 5 & 63;
    return (pixel >> 8 & 255) / 4;
}

// A quad tilted in depth both ways: u never runs backwards along a row.
TEST_P(Scan, PerspectiveQuadsGiveMonotoneUOnEveryRow) {
    std::vector<u16> types = {TEX_MAPP, TEX_MAPFLOOR};
    if (Bytes() == 2) types.push_back(TEX_MAPP1);
    for (u16 type : types) {
        auto texture = MakeTexture(type, 64, 32);
        texture->FillWith([](i32 x, i32) { return (u32)x * 4; });
        Surface s(32, 24, Bytes());
        s.Clear(Bytes() == 1 ? 255 : 0xFFFFFFFF >> (32 - 8 * Bytes()));
        TestPolygon p(texture.get());
        p.Vertex(0.5f, 0, 0, 0, 255, 90).Vertex(31.5f, 1, 1, 0, 255, 3000);
        p.Vertex(30, 23.9f, 1, 1, 255, 700).Vertex(1, 22, 0, 1, 255, 40);
        p.Draw();
        i32 rows = 0;
        for (i32 y = 0; y < 24; ++y) {
            u32 previous = 0;
            i32 drawn = 0;
            for (i32 x = 0; x < 32; ++x) {
                u32 pixel = s.Get(x, y);
                if (pixel == (Bytes() == 1 ? 255u : 0xFFFFFFFFu >> (32 - 8 * Bytes()))) continue;
                u32 column = ColumnOf(pixel, Bytes());
                EXPECT_GE(column, previous) << "type " << type << " at " << x << "," << y;
                previous = column;
                ++drawn;
            }
            rows += drawn > 20;
        }
        EXPECT_GE(rows, 20) << "type " << type;
    }
}

// TEX_WIREFRAME is the closed outline through the window line primitive.
TEST_P(Scan, WireframeDrawsTheOutline) {
    auto texture = Textured(TEX_WIREFRAME);
    Surface s(32, 24, Bytes());
    const u32 background = Bytes() == 1 ? 7 : 0x123456 & (0xFFFFFFFFu >> (32 - 8 * Bytes()));
    s.Clear(background);
    TestPolygon p(texture.get());
    p.Vertex(3, 3).Vertex(20, 3).Vertex(20, 12).Vertex(3, 12);
    p.Draw();
    std::vector<std::string> mask = MaskOf(s, background);
    std::vector<std::string> side(8, "...#................#...........");
    side.insert(side.begin(), "...##################...........");
    side.push_back("...##################...........");
    EXPECT_EQ(mask, Expected(3, side)) << Show(mask);
}

// A two-vertex node goes to the line entry with its texture's colour index,
// whatever its type.
PolygonNode *lineNode;
i32 lineColour;
void RecordLine(PolygonNode *node, i32 colour) {
    lineNode = node;
    lineColour = colour;
}

TEST_P(Scan, TwoVertexNodesGoToTheLineEntry) {
    RegisterLineConverter(Bytes(), RecordLine);
    for (u16 type : {TEX_FLAT, TEX_MAP1, TEX_MAPP, TEX_MAPCOLOURED}) {
        auto texture = Textured(type);
        texture->SetColour(77);
        Surface s(32, 24, Bytes());
        TestPolygon p(texture.get());
        p.Vertex(2, 2).Vertex(20, 15);
        lineNode = nullptr;
        PolygonNode *node = p.Node();
        PolygonRoutine(node);
        EXPECT_EQ(lineNode, node);
        EXPECT_EQ(lineColour, 77);
        EXPECT_EQ(MaskOf(s, 0), Expected(0, {}));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Scan, ::testing::Values(1u, 2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

// What exists at two and four bytes only.
class ScanWide : public Scan {};

// TEX_FLAT packs 5-6-5 (two bytes) or 8-8-8 itself; TEX_FLATL follows the
// colour tables at the polygon's intensity.
TEST_P(ScanWide, FlatPacksTheColourAndFlatLitFollowsTheTables) {
    auto flat = Textured(TEX_FLAT), lit = Textured(TEX_FLATL);
    for (TestTexture *t : {flat.get(), lit.get()}) t->record.Red = 200, t->record.Green = 101, t->record.Blue = 57;
    Surface s(32, 24, Bytes());
    TestPolygon a(flat.get(), 128), b(lit.get(), 128);
    a.Vertex(1, 1).Vertex(14, 1).Vertex(14, 10).Vertex(1, 10);
    b.Vertex(17, 1).Vertex(30, 1).Vertex(30, 10).Vertex(17, 10);
    a.Draw();
    b.Draw();
    const u8 colour[4] = {57, 101, 200, 0};
    u32 packed = Bytes() == 2 ? (200 & 0xF8) << 8 | (101 & 0xFC) << 3 | 57 >> 3 : 200 << 16 | 101 << 8 | 57;
    u32 tables = Bytes() == 2 ? RgbToPixel16(200, 101, 57, 128) : RgbToPixel32(colour, 128);
    EXPECT_EQ(s.Get(5, 5), packed);
    EXPECT_EQ(s.Get(20, 5), tables);
    EXPECT_NE(packed, tables);
}

// Full shine on a bright colour: every field stops at its top, so the pixel
// is white at the Gouraud level (254, the most the edges give).
TEST_P(ScanWide, ShineStopsEveryFieldAtItsTop) {
    auto texture = Textured(TEX_SHINY);
    texture->record.Red = 200, texture->record.Green = 250, texture->record.Blue = 240;
    texture->record.Filter[0] = 255;
    texture->record.Filter[2] = 127;
    Surface s(32, 24, Bytes());
    TestPolygon p(texture.get(), 255);
    p.Vertex(1, 1, 0, 0, 255, 100, 255).Vertex(30, 1, 0, 0, 255, 100, 255);
    p.Vertex(30, 22, 0, 0, 255, 100, 255).Vertex(1, 22, 0, 0, 255, 100, 255);
    p.Draw();
    const u8 white[4] = {255, 255, 255, 0};
    u32 top = Bytes() == 2 ? RgbToPixel16(255, 255, 255, 254) : RgbToPixel32(white, 254);
    for (i32 y = 1; y < 22; ++y)
        for (i32 x = 1; x < 31; ++x) ASSERT_EQ(s.Get(x, y), top) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Depths, ScanWide, ::testing::Values(2u, 4u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });

// Screen-format 16-bit texels exist at two bytes only.
class Scan16 : public Scan {};

// Screen-format texels are copied as they are, by the plain, floor and
// perspective kinds alike.
TEST_P(Scan16, SixteenBitTexelsAreShownUnchanged) {
    auto texture = MakeTexture(TEX_MAP1, 32, 24, 2);
    std::set<u32> texels;
    texture->FillWith([&texels](i32 x, i32 y) {
        u32 t = 0x8001u + (u32)x * 37 + (u32)y * 1013;
        texels.insert(t);
        return t;
    });
    for (u16 type : {TEX_MAP1, TEX_MAPFLOOR, TEX_MAPP}) {
        texture->record.Type = type;
        Surface s(32, 24, 2);
        TestPolygon p(texture.get());
        p.Vertex(0, 0, 0, 0, 255, 100).Vertex(32, 0, 1, 0, 255, 100);
        p.Vertex(32, 24, 1, 1, 255, 300).Vertex(0, 24, 0, 1, 255, 300);
        p.Draw();
        std::set<u32> shown;
        for (i32 y = 0; y < 24; ++y)
            for (i32 x = 0; x < 32; ++x) {
                EXPECT_TRUE(texels.count(s.Get(x, y))) << x << "," << y << " type " << type;
                shown.insert(s.Get(x, y));
            }
        EXPECT_GT(shown.size(), 500u) << "type " << type;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, Scan16, ::testing::Values(2u),
                         [](const auto &info) { return std::to_string(info.param * 8) + "bit"; });


// Test palette colour i as a 32-bit pixel and as 5-6-5 fields.
u32 Rgb32(u32 i) {
    return (u32)TestRed(i) << 16 | (u32)TestGreen(i) << 8 | TestBlue(i);
}
u32 Fields16(u32 i) {
    return (u32)(TestRed(i) >> 3) << 11 | (u32)(TestGreen(i) >> 2) << 5 | TestBlue(i) >> 3;
}

// The card of unshaded kinds at every size: the 32-bit picture is the 8-bit
// one through the palette, the 16-bit one its 5-6-5 fields. Each size draws
// in a system opened for it (two-byte surfaces hold 5-6-5 palettes).
class CrossDepthCard : public QenTest {
  protected:
    // The card drawn at one size: TEX_FLAT, TEX_MAP1 at texel width 1,
    // TEX_MAP2 over TEX_FLAT, TEX_MAPFLOOR and TEX_MAPP, cut by the port.
    std::vector<u32> Draw(u32 bytes) {
        Raster = RasterState{};
        auto shiny = MakeShinyTable();
        Palette record;
        u16 palette = LoadPolygonState(bytes, record, shiny->data());
        auto make = [palette](u16 type) {
            auto t = std::make_unique<TestTexture>(type, 32, 16, 1, palette);
            t->FillWith([](i32 x, i32 y) { return (x * 5 + y * 11) % 7 ? (u32)(x * 7 + y * 13) & 255 : 0; });
            return t;
        };
        auto flat = make(TEX_FLAT), keyed = make(TEX_MAP2), map = make(TEX_MAP1), floor = make(TEX_MAPFLOOR),
             perspective = make(TEX_MAPP);
        flat->SetColour(33);
        // The background is colour 0 at every size.
        Surface s(48, 40, bytes);
        s.Clear(bytes == 1 ? 0 : bytes == 2 ? Fields16(0) : Rgb32(0));
        s.SetPort(2, 1, 45, 37);
        TestPolygon a(flat.get());
        a.Vertex(0, 0).Vertex(24, 0).Vertex(24, 19).Vertex(0, 19);
        a.Draw();
        TestPolygon b(keyed.get());
        b.Vertex(3, 2, 0.1f, 0).Vertex(22, 4, 0.9f, 0.1f).Vertex(19, 18, 1, 1).Vertex(1, 15, 0, 0.8f);
        b.Draw();
        TestPolygon c(map.get());
        c.Vertex(26, -3, 0, 0).Vertex(47, 1, 1, 0).Vertex(50, 18, 1, 1).Vertex(27, 19, 0, 1);
        c.Draw();
        TestPolygon d(floor.get());
        d.Vertex(8, 20, 0, 0, 255, 900).Vertex(20, 20, 1, 0, 255, 900).Vertex(24, 41, 1, 1, 255, 60).Vertex(-2, 41, 0, 1, 255, 60);
        d.Draw();
        TestPolygon e(perspective.get());
        e.Vertex(26, 21, 0, 0, 255, 40).Vertex(46, 22, 1, 0, 255, 2500).Vertex(44, 39, 1, 1, 255, 2500).Vertex(27, 38, 0, 1, 255, 40);
        e.Draw();
        EXPECT_TRUE(s.GuardsIntact());
        std::vector<u32> pixels;
        for (i32 y = 0; y < 40; ++y)
            for (i32 x = 0; x < 48; ++x) pixels.push_back(s.Get(x, y));
        ClearPolygonState();
        return pixels;
    }
};

TEST_F(CrossDepthCard, WideSizesShowTheOneBytePictureThroughThePalette) {
    ASSERT_EQ(OpenQuietSystem(0x10), 0);
    std::vector<u32> p8 = Draw(1), p32 = Draw(4);
    CloseSystem();
    ASSERT_EQ(OpenQuietSystem(0x18), 0);
    std::vector<u32> p16 = Draw(2);
    i32 drawn = 0, differ16 = 0, differ32 = 0;
    for (size_t k = 0; k < p8.size(); ++k) {
        u32 i = p8[k];
        drawn += i != 0;
        differ32 += p32[k] != Rgb32(i);
        differ16 += p16[k] != Fields16(i);
    }
    EXPECT_EQ(differ32, 0);
    EXPECT_EQ(differ16, 0);
    EXPECT_GT(drawn, 1200);
}

} // namespace
