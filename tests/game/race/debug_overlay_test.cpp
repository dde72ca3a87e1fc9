// The readout display drawn over player 1's view: readout 6's value bars of
// the wheels and of each ground sub-step (lengths, values out of range, the
// view's edges, no allocation, a golden picture), the ground probe filling
// the sub-step record on the circuit's hill, and readout 13's memory report.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/palette.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/race/car_attitude.h"
#include "game/race/cars.h"
#include "game/race/debug/debug_overlay.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_state.h"
#include "game/race/race_globals.h"
#include "game/race/track_place.h"
#include "game/track/text_lines.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_records.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/race/race_run_fixture.h"
#include "tools/datagen/game_palette.h"
#include "tools/smoke_scene.h"

namespace {

std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

constexpr u32 WHEEL = 59, STEP = 91;  // the bars' yellow and green
constexpr u32 BACKDROP = 6;

class ReadoutDisplayTest : public Layer2dTest {
  protected:
    void TearDown() override {
        Forget();
        Layer2dTest::TearDown();
    }
    // The race's module state as the test found it, the font closed.
    void Forget() {
        if (GroundSteps *g = CarGroundSteps(0)) *g = GroundSteps{};
        CloseCars();
        NumCars = 0;
        FreeCameraControls();
        ResetDebugTools();
        DebugDisplay = 0;
        ReadoutNumber = 0;
        DebugAllCars = 0;
        RacePort = NO_HANDLE;
        if (Font4x7 != 0xFFFF) CloseFont(Font4x7);
        Font4x7 = 0xFFFF;
    }
    // An 8-bit port of the game's palette and small font filled with the
    // backdrop, one car watched by player 1 whose view is the rectangle
    // given, and readout n on.
    void Open(u16 width, u16 height, std::vector<i32> view, u16 readout) {
        OpenLayer(width, height, 8);
        ASSERT_TRUE(WritePaletteFiles(dir));
        ASSERT_TRUE(WriteFontFiles(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        Font4x7 = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
        ASSERT_NE(Font4x7, NO_HANDLE);
        AllocCameraControls();
        CarsSetUpFlag = 1;
        NumCars = 1;
        ASSERT_NE(AllocCarControl(0, CAR_AUTO), nullptr);
        ClearCarControl(0, CAR_AUTO);
        CameraControl *camera = CameraControls[0];
        camera->FollowedCar = 0;
        for (u32 k = 0; k < 4; ++k) camera->ViewPortRect[k] = view[k];
        RacePort = spritePort;
        ResetDebugTools();
        DebugDisplay = 1;
        DebugAllCars = 0;
        ReadoutNumber = readout;
        FramesPerSecond = 0;
        DrawFilledBox(0, 0, width, height, BACKDROP);
    }
    // The wheel words and each wheel's sub-step heights over the ground the
    // wheel stood on before.
    static void SetBars(const i16 heights[4], const i32 before[4], u16 steps, const i32 ground[4][8]) {
        for (u32 w = 0; w < 4; ++w) CarTable[0]->wheelheight[w] = heights[w];
        GroundSteps *g = CarGroundSteps(0);
        g->Steps = steps;
        for (u32 w = 0; w < 4; ++w) {
            g->Before[w] = before[w];
            for (u32 k = 0; k < 8; ++k) g->Height[w][k] = ground[w][k];
        }
    }
    // Rows of column x in the colour, as first..last (-1, -1 for none); the
    // ink must be one run.
    std::pair<i32, i32> Run(i32 x, u32 colour, i32 height) const {
        i32 first = -1, last = -1;
        for (i32 y = 0; y < height; ++y)
            if (Pixel(x, y) == colour) {
                if (first < 0) first = y;
                EXPECT_TRUE(last < 0 || last == y - 1) << "column " << x << " broken at " << y;
                last = y;
            }
        return {first, last};
    }
};

// A frame of the sub-step bars in one picture: each wheel a group 48 wide
// from x 4, its own bar (range +-512) then a bar per sub-step 4 apart from 8
// on (range +-64), all 32 high from y 24 with the zero line at 40.
TEST_F(ReadoutDisplayTest, BarLengthsFollowTheValuesAndValuesOutOfRangeDrawNoBar) {
    Open(240, 80, {0, 0, 240, 80}, 6);
    const i16 heights[4] = {256, -128, 0, 600};
    const i32 before[4] = {1000, 1000, -50, 0};
    const i32 ground[4][8] = {{1000, 1032, 1064},  // 0, +32, +64 (the range's end)
                              {984, 1100, 1000},   // -16, +100 (past the range), 0
                              {-114, -50, -51},    // -64, 0, -1
                              {0, 0, 0}};
    SetBars(heights, before, 3, ground);
    DrawDebugOverlay();
    struct Bar {
        i32 x;
        u32 colour;
        std::pair<i32, i32> rows;
    } bars[] = {
        {4, WHEEL, {32, 40}},  {12, STEP, {40, 40}},  {16, STEP, {32, 40}},  {20, STEP, {24, 40}},
        {52, WHEEL, {40, 43}}, {60, STEP, {40, 43}},  {64, STEP, {-1, -1}},  {68, STEP, {40, 40}},
        {100, WHEEL, {40, 40}}, {108, STEP, {40, 55}}, {112, STEP, {40, 40}}, {116, STEP, {40, 40}},
        {148, WHEEL, {-1, -1}}, {156, STEP, {40, 40}}, {160, STEP, {40, 40}}, {164, STEP, {40, 40}},
    };
    for (const Bar &b : bars) {
        for (i32 dx = 0; dx < 3; ++dx) EXPECT_EQ(Run(b.x + dx, b.colour, 80), b.rows) << b.x + dx;
        // Every bar stands on its black background box, 3 x 32 from y 24.
        EXPECT_EQ(Pixel(b.x + 1, 23), BACKDROP) << b.x;
        EXPECT_NE(Pixel(b.x + 1, 24), BACKDROP) << b.x;
        EXPECT_NE(Pixel(b.x + 1, 55), BACKDROP) << b.x;
        EXPECT_EQ(Pixel(b.x + 1, 56), BACKDROP) << b.x;
        // The zero line reaches one column to the left when there is a bar.
        if (b.rows.first >= 0) {
            EXPECT_EQ(Pixel(b.x - 1, 40), b.colour) << b.x;
        }
    }
    // Only the frame's three sub-steps have bars (the number printed for a
    // value out of range may run on over the first rows).
    for (i32 w = 0; w < 4; ++w)
        for (i32 x = 4 + 48 * w + 19; x < 4 + 48 * w + 47; ++x)
            for (i32 y = 32; y < 56; ++y) ASSERT_EQ(Pixel(x, y), BACKDROP) << x << "," << y;
    // The values out of range are printed at their bars' tops in the font's
    // own ink, over the boxes of the bars to their right.
    auto printed = [&](i32 x0, i32 x1) {
        u32 n = 0;
        for (i32 y = 24; y < 32; ++y)
            for (i32 x = x0; x < x1; ++x) {
                const u32 p = Pixel(x, y);
                n += p != 0 && p != BACKDROP && p != WHEEL && p != STEP;
            }
        return n;
    };
    for (i32 x : {64, 148}) {
        EXPECT_GT(printed(x, x + 3), 0u) << x;
        EXPECT_GT(printed(x + 4, x + 7), 0u) << x;  // the neighbour's box does not hide it
    }
    for (i32 x : {4, 12, 20, 52, 100, 108, 116}) EXPECT_EQ(printed(x, x + 3), 0u) << x;
}

// The bars keep inside player 1's view: a column that would cross its right
// edge ends the row, and a view too low for them draws none.
TEST_F(ReadoutDisplayTest, BarsStopAtTheViewsEdges) {
    const i16 heights[4] = {100, 100, 100, 100};
    const i32 before[4] = {0, 0, 0, 0};
    i32 ground[4][8];
    for (auto &row : ground)
        for (i32 &h : row) h = 20;
    struct Case {
        std::vector<i32> view;
        i32 lastColumn;  // the rightmost column inked with a bar, -1 none
    } cases[] = {
        {{0, 0, 320, 120}, 4 + 3 * 48 + 8 + 7 * 4 + 2},  // all four groups of eight sub-steps
        {{0, 0, 100, 120}, 52 + 8 + 7 * 4 + 2},          // wheel 2's bar would cross x 100
        {{0, 0, 91, 120}, 52 + 8 + 7 * 4 + 2},           // wheel 1's eighth ends at 91: kept
        {{0, 0, 90, 120}, 52 + 8 + 6 * 4 + 2},           // and at 90 it is cut
        {{160, 40, 160, 80}, 164 + 3 * 48 + 8 + 2},      // the right half: one sub-step of wheel 3 fits
        {{0, 0, 320, 55}, -1},                           // 24 + 32 rows do not fit
    };
    for (const Case &k : cases) {
        Open(320, 120, k.view, 6);
        SetBars(heights, before, 8, ground);
        DrawDebugOverlay();
        i32 last = -1;
        for (i32 x = 0; x < 320; ++x)
            for (i32 y = 0; y < 120; ++y)
                if (Pixel(x, y) == WHEEL || Pixel(x, y) == STEP) last = x;
        EXPECT_EQ(last, k.lastColumn) << k.view[0] << "," << k.view[2] << "," << k.view[3];
        if (k.lastColumn >= 0) {
            EXPECT_EQ(Run(k.view[0] + 4, WHEEL, 120).second, k.view[1] + 40);
        }
        Forget();
        EXPECT_TRUE(CloseAll());
    }
}

// Every tool frame draws the same: the bars and the memory report take
// nothing from the allocator.
TEST_F(ReadoutDisplayTest, DrawingTheBarsAndTheMemoryReportAllocatesNothing) {
    Open(320, 120, {0, 0, 320, 120}, 6);
    const i16 heights[4] = {10, -600, 30, 40};
    const i32 before[4] = {0, 0, 0, 0};
    const i32 ground[4][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {-200, 0, 0, 0, 0, 0, 0, 0}};
    SetBars(heights, before, 8, ground);
    DrawDebugOverlay();
    const u64 calls = QMallocCalls();
    for (u16 readout : {6, 13, 6})
        for (i32 frame = 0; frame < 3; ++frame) {
            ReadoutNumber = readout;
            DrawDebugOverlay();
        }
    EXPECT_EQ(QMallocCalls(), calls);
}

TEST_F(ReadoutDisplayTest, AGoldenFrameOfTheBars) {
    Open(208, 64, {0, 0, 208, 64}, 6);
    // A car climbing: the left front 200 in the air, the right front over a
    // kerb (one rise past the bars' range), the right rear running downhill
    // and its wheel word past the range.
    const i16 heights[4] = {200, 0, 0, -700};
    const i32 before[4] = {500, 500, 480, 480};
    const i32 ground[4][8] = {{506, 512, 518, 524, 530, 536, 542, 548},
                              {506, 512, 560, 600, 536, 542, 548, 554},
                              {486, 492, 498, 504, 510, 516, 522, 528},
                              {474, 468, 462, 456, 450, 444, 438, 432}};
    SetBars(heights, before, 8, ground);
    DrawDebugOverlay();
    // The text line above holds the most polygons of any race run before in
    // the process: the bars' rows alone are compared.
    RgbImage all = WindowRgb(window), bars;
    bars.width = all.width;
    bars.height = 40;
    bars.pixels.assign(all.pixels.begin() + (size_t)20 * all.width * 3,
                       all.pixels.begin() + (size_t)60 * all.width * 3);
    EXPECT_TRUE(raster_test::MatchesGolden(bars, "readout6_bars", Goldens()));
}

// Readout 13 is the memory report's overlay form, with or without a car:
// the log's lines and the texture coordinates, drawn line by line under the
// overlay line from the view's corner.
TEST_F(ReadoutDisplayTest, ReadoutThirteenIsTheMemoryReportsOverlayForm) {
    Open(320, 120, {16, 8, 300, 110}, MEMORY_READOUT);
    char text[READOUT_BYTES];
    FormatReadout(MEMORY_READOUT, nullptr, text, sizeof text);
    char expected[READOUT_BYTES];
    snprintf(expected, sizeof expected,
             "\nCurrent RAM usage :\n0 out of %d ROM Coords.\n0 out of %d Facets.\n0 out of %d Textures.\n0 out "
             "of %d ROM Objects.\n0 out of %u RAM Objects.\n0 out of %d Lights.\nCurrent RAM used : %d\nMaxTCoords "
             "0 out of %d",
             MaxRomCoords, MaxFacets, MaxTextures, MaxObjects, (u32)MaxRObjects, MaxLights, (i32)QMallocUsage(),
             MaxTCoords);
    EXPECT_STREQ(text, expected);
    char log[READOUT_BYTES];
    FormatMemoryUsage(false, log, sizeof log);
    EXPECT_EQ(std::string(text).rfind(std::string(log) + "\nMaxTCoords ", 0), 0u);

    DrawDebugOverlay();
    // Ten lines from y 8 + 12, the first empty: ink in nine bands, the
    // first one line down, all from x 16 + 2.
    const i32 line = CharCellHeight('A', Font4x7), top = 8 + 12;
    std::vector<i32> bands;
    i32 left = 320;
    for (i32 y = 0; y < 120; ++y) {
        bool inked = false;
        for (i32 x = 0; x < 320; ++x)
            if (Pixel(x, y) != BACKDROP) {
                inked = true;
                left = std::min(left, x);
            }
        if (inked && (y - top) / line != (bands.empty() ? -1 : bands.back())) bands.push_back((y - top) / line);
    }
    EXPECT_EQ(bands, (std::vector<i32>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(left, 18);
    // The report is a readout of the display: an overlay mode above 1 hides it.
    DrawFilledBox(0, 0, 320, 120, BACKDROP);
    DebugAllCars = 2;
    DrawDebugOverlay();
    EXPECT_EQ(Run(18, 15, 120).first, -1);
    for (i32 y = 20; y < 120; ++y)
        for (i32 x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), BACKDROP) << x << "," << y;
}

// On the circuit's hill (100 up a section) a human car's wheels moved 600
// along the track are probed in eight sub-steps, each higher than the one
// before, the last being the wheel's ground; a computer car is probed once.
TEST_F(RaceRunTest, TheGroundStepRecordsEachSubStepOfTheProbe) {
    bool ran = false;
    ASSERT_EQ(Race(1, {4},
                   [&](i32, bool) {
                       ran = true;
                       CarControl *c = CarTable[0];
                       const CarControl saved = *c;
                       i32 before[4][4], after[4][4];
                       for (u32 w = 0; w < 4; ++w) {
                           i32 p[3];
                           SectionPoint(42, (i32)w % 2 ? 100 : -100, w < 2 ? 300 : 100, p);
                           before[w][0] = p[0], before[w][1] = p[1] + 50, before[w][2] = p[2], before[w][3] = 0;
                           SectionPoint(42, (i32)w % 2 ? 100 : -100, (w < 2 ? 300 : 100) + 600, p);
                           after[w][0] = p[0], after[w][1] = p[1] + 50, after[w][2] = p[2], after[w][3] = 0;
                       }
                       c->TrackSection = 42;
                       c->yp = before[0][1];
                       c->CarType = CAR_USER;
                       c->Flags &= ~CF_GROUND_PROBED;
                       const i32 start = c->groundheight[0];
                       CarWheelsToGround(0, before, after, true);
                       const GroundSteps *g = CarGroundSteps(0);
                       EXPECT_EQ(g->Steps, 8);
                       EXPECT_EQ(g->Before[0], start);
                       for (u32 w = 0; w < 4; ++w) {
                           for (u32 k = 1; k < 8; ++k) {
                               // 75 along the track is near 6 up.
                               EXPECT_GE(g->Height[w][k] - g->Height[w][k - 1], 4) << w << " " << k;
                               EXPECT_LE(g->Height[w][k] - g->Height[w][k - 1], 8) << w << " " << k;
                           }
                           EXPECT_EQ(g->Height[w][7], c->groundheight[w]) << w;
                       }
                       c->CarType = CAR_AUTO;
                       CarWheelsToGround(0, before, after, true);
                       EXPECT_EQ(g->Steps, 1);
                       for (u32 w = 0; w < 4; ++w) EXPECT_EQ(g->Height[w][0], c->groundheight[w]) << w;
                       EXPECT_EQ(CarGroundSteps(MAX_CARS), nullptr);
                       *c = saved;
                   }),
              0);
    EXPECT_TRUE(ran);
}

}  // namespace
