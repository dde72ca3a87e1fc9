// The edge table at one byte per pixel on guarded 32 x 24 targets: circles,
// ellipse points, lines and single points filled between their edges, the
// clip box, the pixel plot, the keyed strips and the 2D normalisation, with
// the smallest case of each fault mended, and a seeded storm.
#include <random>
#include "engine/core/qmalloc.h"
#include "engine/render3d/edge_table.h"
#include "tests/engine/render3d/raster_fixture.h"

using namespace raster_test;

namespace {

constexpr i32 W = 32, H = 24;
constexpr u32 FILL = EDGE_FILL_COLOUR;

std::vector<std::string> MaskOf(const Surface &s) {
    std::vector<std::string> rows;
    for (i32 y = 0; y < s.Height(); ++y) {
        std::string row;
        for (i32 x = 0; x < s.Width(); ++x) row += s.Get(x, y) == FILL ? '#' : s.Get(x, y) ? '?' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Rows `first` on as written, every other row empty.
std::vector<std::string> Expected(i32 first, std::vector<std::string> rows) {
    std::vector<std::string> all((size_t)H, std::string(W, '.'));
    for (size_t i = 0; i < rows.size(); ++i) all[(size_t)first + i] = rows[i];
    return all;
}

std::string Show(const std::vector<std::string> &rows) {
    std::string s = "\n";
    for (const std::string &r : rows) s += r + "\n";
    return s;
}

class EdgeTable : public RasterTest {
  protected:
    void SetUp() override {
        RasterTest::SetUp();
        ResetEdgeTable(EdgeLeft);
    }
};

// A circle of radius 4 about (10, 10) fills rows 6 to 14; a radius of 0
// draws nothing.
TEST_P(EdgeTable, CirclesFillTheRowsBetweenTheirEdges) {
    Surface s(W, H, 1);
    FillTwoCircles8(10, 10, 4, 24, 14, 0);
    const std::vector<std::string> circle = {
        ".........###....................",
        ".......#######..................",
        ".......#######..................",
        "......#########.................",
        "......#########.................",
        "......#########.................",
        ".......#######..................",
        ".......#######..................",
        ".........###....................",
    };
    EXPECT_EQ(MaskOf(s), Expected(6, circle)) << Show(MaskOf(s));
    Surface second(W, H, 1);
    FillTwoCircles8(10, 10, 0, 24, 14, 2);
    EXPECT_EQ(MaskOf(second), Expected(12, {
                                             ".......................###......",
                                             "......................#####.....",
                                             "......................#####.....",
                                             "......................#####.....",
                                             ".......................###......",
                                         }))
        << Show(MaskOf(second));
    EXPECT_TRUE(s.GuardsIntact() && second.GuardsIntact());
}

// Partly above the port's top, a circle fills only the rows the port shows.
TEST_P(EdgeTable, ACircleAboveThePortFillsOnlyItsVisibleRows) {
    Surface s(W, H, 1);
    s.SetPort(0, 3, 31, 23);
    FillTwoCircles8(10, 2, 4, 0, 0, 0);
    EXPECT_EQ(MaskOf(s), Expected(3, {
                                         "......#########.................",
                                         ".......#######..................",
                                         ".......#######..................",
                                         ".........###....................",
                                     }))
        << Show(MaskOf(s));
    EXPECT_TRUE(s.GuardsIntact());
}

// A row with one point is one pixel; two lines bound the rows between them;
// ellipse points give the rows above and below the centre; columns are cut
// to the port.
TEST_P(EdgeTable, PointsAndLinesBoundTheirRows) {
    Surface s(W, H, 1);
    s.SetPort(2, 0, 29, 23);
    EdgeTablePoint(7, 1);
    EdgeTableLine(3, 4, 9, 10);
    EdgeTableLine(24, 4, 18, 10);
    EdgeTableEllipsePoints(15, 16, 20, 3);
    FillEdgeTable8();
    EXPECT_EQ(MaskOf(s), Expected(1, {
                                         ".......#........................",
                                         "................................",
                                         "................................",
                                         "...######################.......",
                                         "....####################........",
                                         ".....##################.........",
                                         "......################..........",
                                         ".......##############...........",
                                         "........############............",
                                         ".........##########.............",
                                         "................................",
                                         "................................",
                                         "..############################..",
                                         "................................",
                                         "................................",
                                         "................................",
                                         "................................",
                                         "................................",
                                         "..############################..",
                                     }))
        << Show(MaskOf(s));
}

// The smallest fault cases: rows past the table's 1200 are ignored however
// tall the clip box, a row range past it fills nothing beyond, and the zero
// vector keeps its value.
TEST_P(EdgeTable, RowsPastTheTableAreIgnored) {
    Surface s(W, H, 1);
    ClipBottom = 5000;
    EdgeTablePoint(4, 1200);
    EdgeTablePoint(4, 4000);
    EXPECT_EQ(EdgeTop, EDGE_NO_TOP);
    EXPECT_EQ(EdgeBottom, EDGE_NO_BOTTOM);
    EdgeTop = 0, EdgeBottom = 3000;
    FillEdgeTable8();
    ClipBottom = H - 1;
    EXPECT_EQ(MaskOf(s), Expected(0, {}));
}

TEST_P(EdgeTable, NormalisingScalesToOneInSixteenSixteen) {
    struct Case {
        i32 x, y, nx, ny;
    } cases[] = {
        {0, 0, 0, 0},
        {3 << 16, 4 << 16, 39321, 52428},
        {65536, 0, 65536, 0},
        {-5, 0, -65536, 0},
        {1 << 30, -(1 << 30), 46340, -46340},
        {INT32_MIN, INT32_MIN, -46340, -46340},
    };
    for (const Case &c : cases) {
        i32 x = c.x, y = c.y;
        NormaliseFixed2D(&x, &y);
        EXPECT_EQ(x, c.nx) << c.x << "," << c.y;
        EXPECT_EQ(y, c.ny) << c.x << "," << c.y;
    }
}

// Strips sample their source in 8.8 steps, leave its 0 pixels, and keep to
// the clip box; a strip of length 0 draws nothing.
TEST_P(EdgeTable, KeyedStripsScaleTheirSource) {
    const u8 source[4] = {5, 0, 7, 9};
    Surface s(W, H, 1);
    s.SetPort(4, 2, 27, 20);
    KeyedStripH8(s.Row(3), 2, source, 8, 4);
    KeyedStripH8(s.Row(5), 10, source, 0, 4);
    KeyedStripV8(s.Origin(), 20, 0, source, 12, 4);
    KeyedStripV8(s.Origin(), 22, 5, source, 0, 4);
    std::vector<u32> row;
    for (i32 x = 0; x < 12; ++x) row.push_back(s.Get(x, 3));
    EXPECT_EQ(row, (std::vector<u32>{0, 0, 0, 0, 0, 0, 7, 7, 9, 9, 0, 0}));
    std::vector<u32> column;
    for (i32 y = 0; y < 14; ++y) column.push_back(s.Get(20, y));
    EXPECT_EQ(column, (std::vector<u32>{0, 0, 5, 5, 0, 0, 0, 7, 7, 7, 9, 9, 0, 0}));
    i32 drawn = 0;
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) drawn += s.Get(x, y) != 0;
    EXPECT_EQ(drawn, 4 + 7);
}

TEST_P(EdgeTable, PlotsLandInsideThePortOnly) {
    Surface s(W, H, 1);
    s.SetPort(4, 2, 27, 20);
    PortOffsetX = 1;
    PlotPortPixel8(0, 0, 33);
    PlotPortPixel8(-1, 5, 34);
    PlotPortPixel8(22, 18, 35);
    PlotPortPixel8(23, 18, 36);
    PortOffsetX = 0;
    EXPECT_EQ(s.Get(5, 2), 33u);
    EXPECT_EQ(s.Get(4, 7), 34u);
    EXPECT_EQ(s.Get(27, 20), 35u);
    i32 drawn = 0;
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x) drawn += s.Get(x, y) != 0;
    EXPECT_EQ(drawn, 3);
}

// Seeded circles, points, lines and strips anywhere in 16 bits: nothing is
// written outside the port, nothing read outside the tables, nothing
// allocated.
TEST_P(EdgeTable, AStormStaysInsideThePort) {
    std::mt19937 rng(0xED6E);
    auto range = [&rng](i32 low, i32 high) { return std::uniform_int_distribution<i32>(low, high)(rng); };
    Surface s(W, H, 1);
    s.FillWith([](i32 x, i32 y) { return (u32)(x * 5 + y) & 127; });
    s.SetPort(3, 2, 26, 19);
    const u64 outside = s.OutsideChecksum();
    const u8 source[9] = {1, 0, 3, 4, 0, 6, 7, 8, 9};
    const u64 calls = QMallocCalls();
    auto coordinate = [&]() { return (i16)(range(0, 3) ? range(-40, 70) : range(-32768, 32767)); };
    for (i32 n = 0; n < 3000; ++n) {
        switch (range(0, 5)) {
        case 0: FillTwoCircles8(coordinate(), coordinate(), (i16)range(-50, 60), coordinate(), coordinate(),
                                (i16)(range(0, 20) ? range(0, 40) : range(-32768, 32767)));
            break;
        case 1: EdgeTableLine(coordinate(), coordinate(), coordinate(), coordinate()); break;
        case 2: EdgeTablePoint(range(-100000, 100000), range(-3000, 3000)); break;
        // The row strip cuts columns only: its row is the caller's.
        case 3: KeyedStripH8(s.Row(range(2, 19)), coordinate(), source, range(-5, 80), range(-2, 9)); break;
        case 4: KeyedStripV8(s.Origin(), coordinate(), coordinate(), source, range(-5, 80), range(-2, 9)); break;
        default: FillEdgeTable8(); ResetEdgeTable(range(0, 1) ? EdgeLeft : EdgeRight); break;
        }
    }
    EXPECT_EQ(QMallocCalls(), calls);
    EXPECT_EQ(s.OutsideChecksum(), outside);
    EXPECT_TRUE(s.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(OneByte, EdgeTable, ::testing::Values(1u));

} // namespace
