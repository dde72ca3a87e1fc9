// The scanner over the generated circuit with 24 cars, its cameras and the
// editors' marks, drawn in the small font into an 8-bit port against a golden
// picture; where ScannerPos puts points; and the debug graph's drawing of
// one point, a flat line and an empty list.
#include <gtest/gtest.h>
#include "platform/host/headless/headless.h"
#include <cstring>
#include "engine/core/qmalloc.h"
#include "engine/display2d/font.h"
#include "engine/display2d/palette.h"
#include "game/presentation/camera_control.h"
#include "game/presentation/race_camera.h"
#include "game/presentation/racing_line_markers.h"
#include "game/race/cars.h"
#include "game/race/debug/debug_overlay.h"
#include "game/race/debug/readouts.h"
#include "game/race/race_state.h"
#include "game/race/race_globals.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_graph.h"
#include "game/track/tools/scanner.h"
#include "game/track/tools/tool_state.h"
#include "game/track/track_cameras.h"
#include "game/track/track_records.h"
#include "game/track/track_sound.h"
#include "game/track/track_splines.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tools/datagen/circuit.h"
#include "tools/datagen/circuit_world.h"
#include "tools/datagen/game_palette.h"
#include "tools/smoke_scene.h"

namespace {

// Draws the track scanner, the debug overlay, section numbers and debug graph into small 8-bit
// layers and checks the pixels that come out. Tests that need a track call OpenCircuit first,
// which fills the track, spline, camera and car globals from a generated circuit; TearDown
// releases them. The graph tests open just a layer and close it themselves. As the drawing code is
// steered by globals such as NumCars, EditorMode and RaceClock, tests also put back several of the
// values they change.
std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

// Owns the circuit behind the globals: the model member keeps the generated data, while
// TrackSections points to a separate copy. The font handle lives in the global Font4x7, with
// 0xFFFF meaning that none is open.
class ScannerTest : public Layer2dTest {
  protected:
    // Also runs after an ASSERT in OpenCircuit stopped the set-up half way, so the sections and
    // the font are released just when they are there. The pointer and the handle are then reset,
    // or the next test would start with stale ones. The base class comes last, after the things
    // opened on top of its layer are gone.
    void TearDown() override {
        CloseCars();
        NumCars = 0;
        FreeCameraControls();
        CloseTrackSplines();
        QFreeIfSet(TrackSections);
        TrackSections = nullptr;
        memset(&CurrentTrackInfo, 0, sizeof CurrentTrackInfo);
        memset(&TrackCameras, 0, sizeof TrackCameras);
        ResetDebugTools();
        if (Font4x7 != 0xFFFF) CloseFont(Font4x7);
        Font4x7 = 0xFFFF;
        Layer2dTest::TearDown();
    }
    // The circuit in memory with its splines, cameras and 24 cars spread round it.
    void OpenCircuit(u16 width, u16 height) {
        OpenLayer(width, height, 8);
        // The generated palette and font files have to be on disk before LoadPalette and OpenFont
        // look for them.
        ASSERT_TRUE(WritePaletteFiles(dir));
        ASSERT_TRUE(WriteFontFiles(dir));
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        Font4x7 = OpenFont(FONT_SMALL8, NO_HANDLE, 0);
        ASSERT_NE(Font4x7, NO_HANDLE);
        model = MakeCircuit(CIRCUIT_DATA_SET_M);
        CurrentTrackInfo = model.info;
        // TearDown frees this block with QFreeIfSet, so it must come from QMalloc; pointing
        // TrackSections into the model's vector would free memory that the vector owns.
        TrackSections = (TrackSection *)QMalloc((u32)(model.sections.size() * sizeof(TrackSection)), "sections");
        memcpy(TrackSections, model.sections.data(), model.sections.size() * sizeof(TrackSection));
        // The spline openers get no track argument: CurrentTrackInfo and TrackSections must be
        // filled before them.
        ASSERT_EQ(OpenCentreLineSpline(), 0);
        ASSERT_EQ(OpenRacingLineSpline(0), 0);
        CircuitCameraSet(model, &TrackCameras);
        AllocCameraControls();
        CarsSetUpFlag = 1;
        NumCars = 24;
        for (u16 car = 0; car < 24; ++car) {
            ASSERT_NE(AllocCarControl(car, CAR_AUTO), nullptr);
            ClearCarControl(car, CAR_AUTO);
            CarControl *c = CarTable[car];
            // Seven sections between neighbours: car 1 stands on section 7 and car 10 on 70. The
            // modulo wraps cars past the last section round to the start, which keeps the index
            // within TrackSections.
            const i16 s = (i16)((car * 7) % NumSections());
            c->TrackSection = s;
            c->xp = TrackSections[s].RacingPoint.X;
            c->zp = TrackSections[s].RacingPoint.Z;
            c->angleY = (i16)TrackSections[s].Heading;
        }
        CameraControls[0]->FollowedCar = 0;
        ResetDebugTools();
        SetScannerWindow(width, height);
        InitScanner(width, height);
    }
    CircuitModel model;
};

TEST_F(ScannerTest, PointsLandAroundTheCentreAtTheScaleAndTheCircuitFitsTheWindow) {
    OpenCircuit(320, 240);
    const i32 s = Scanner.Scale;
    // A scale of 0 would make each offset below 0, and the cases would all test the centre point.
    ASSERT_GE(s, 1);
    const i32 *c = Scanner.Centre;
    struct Case {
        i32 dx, dz, x, y;
    } cases[] = {{0, 0, 160, 120}, {10, 0, 161, 120}, {0, 10, 160, 119}, {-10, -10, 159, 121}, {0, 1, 160, 120}};
    for (const Case &k : cases) {
        // Offsets are in tenths of the scale, so dx = 10 is one whole scale unit and moves the
        // point one pixel, from 160 to 161. Greater z goes up the picture: dz = 10 gives y 119. A
        // tenth of a unit, dz = 1, leaves the point at 120.
        const i32 p[3] = {c[0] + k.dx * s / 10, 0, c[2] + k.dz * s / 10};
        i32 x, y;
        ScannerPos(p, &x, &y);
        EXPECT_EQ(x, k.x) << k.dx << "," << k.dz;
        EXPECT_EQ(y, k.y) << k.dx << "," << k.dz;
    }
    // The scale has to bring the whole racing line inside the window; the right and bottom limits,
    // 320 and 240, are already outside.
    for (i32 n = 0; n < NumSections(); ++n) {
        const i32 p[3] = {TrackSections[n].RacingPoint.X, 0, TrackSections[n].RacingPoint.Z};
        i32 x, y;
        ScannerPos(p, &x, &y);
        EXPECT_TRUE(x >= 0 && x < 320 && y >= 0 && y < 240) << n << ": " << x << "," << y;
    }
}

TEST_F(ScannerTest, TheWholeCircuitWithCarsCamerasAndTheEditorsMarks) {
    OpenCircuit(320, 240);
    ToolSwitches.WholeTrack = 1;
    ToolSwitches.SoundEdit = 1;
    EditorMode = EDITOR_RACING_LINE;
    // Section 70 is both the section being edited and the one given sound flags, so the two marks
    // meet at one place in the picture.
    EditSection = 70;
    SetSectionSoundFlags(70, 0x5);
    EditedCamera = 1;
    DrawScanner(CameraControls[0]);
    // EXPECT rather than ASSERT, so that the flags below are cleared even when the picture
    // differs.
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "scanner_320x240", Goldens()));
    SetSectionSoundFlags(70, 0);
}

TEST_F(ScannerTest, WithoutWholeTrackScanningOnlyTheCamerasWindowIsDrawn) {
    OpenCircuit(320, 240);
    NumCars = 1;  // the followed car alone, so the track lines dominate
    CameraControls[0]->SectionWindow[0] = 3;
    CameraControls[0]->SectionWindow[1] = -2;
    // Counts the pixels that are not colour 0, the colour the layer is wiped with between the two
    // drawings.
    auto inked = [&] {
        u32 n = 0;
        for (i32 y = 0; y < 240; ++y)
            for (i32 x = 0; x < 320; ++x) n += Pixel(x, y) != 0;
        return n;
    };
    ToolSwitches.WholeTrack = 1;
    DrawScanner(CameraControls[0]);
    const u32 whole = inked();
    DrawFilledBox(0, 0, 320, 240, 0);
    ToolSwitches.WholeTrack = 0;
    // With the camera list emptied, marks for track cameras cannot add to the second count.
    TrackCameras.Count = 0;
    DrawScanner(CameraControls[0]);
    const u32 window = inked();
    // The short stretch must show something, yet stay under a tenth of the whole track's ink: with
    // 2000 pixels for the whole, at most 199 pass.
    EXPECT_GT(window, 10u);
    EXPECT_LT(window * 10, whole);
    // OpenCircuit allocated 24 car controls, so the count is put back before TearDown closes the
    // cars.
    NumCars = 24;
}

TEST_F(ScannerTest, TheOverlayLineSitsAtTheTopWithItsStateRightAligned) {
    OpenCircuit(320, 240);
    RacePort = spritePort;
    CameraControls[0]->ViewPortRect[2] = 320;
    CameraControls[0]->ViewPortRect[3] = 240;
    // The leftmost inked column of the top line from x on.
    auto firstInk = [&](i32 from) {
        // Goes column by column through the top 12 rows. If nothing is inked the result is -1,
        // which fails the lower bound of 2 checked below.
        for (i32 x = from; x < 320; ++x)
            for (i32 y = 0; y < 12; ++y)
                if (Pixel(x, y)) return x;
        return -1;
    };
    struct Case {
        u8 editor;
        const char *state;
    } cases[] = {{EDITOR_OFF, "ENABLED"}, {EDITOR_TRACK, "DISABLED"}};
    for (const Case &k : cases) {
        // Wiped for each case, or the longer DISABLED and ENABLED would be drawn over one another.
        DrawFilledBox(0, 0, 320, 240, 0);
        EditorMode = k.editor;
        DebugAllCars = 7;
        DrawDebugOverlay();
        EXPECT_GE(firstInk(0), 2) << k.state;
        EXPECT_LT(firstInk(0), 6) << k.state;
        // The state ends two pixels short of the right edge, 320 - 2 = 318, so its first column is
        // 318 less its width. The line on the left starts at 2 in the same way.
        const i32 at = 318 - StringWidth(k.state, Font4x7);
        const i32 lineEnd = 2 + StringWidth("Adjust collision mask for this section", Font4x7);
        // If the texts met, the search from lineEnd + 1 would start inside the state and miss its
        // first column.
        ASSERT_LT(lineEnd, at);
        EXPECT_EQ(firstInk(lineEnd + 1), at) << k.state;
    }
    DebugAllCars = 0;
    RacePort = NO_HANDLE;
}

TEST_F(ScannerTest, SectionNumbersStandUnderTheirTitleEightPixelsApart) {
    OpenCircuit(64, 64);
    const i16 sections[] = {5, 17, 103};
    DrawSectionNumbers(sections, 3);
    // Looks at seven rows of an eight-row line, leaving out the last one.
    auto rowInked = [&](i32 top) {
        for (i32 y = top; y < top + 7; ++y)
            for (i32 x = 0; x < 64; ++x)
                if (Pixel(x, y)) return true;
        return false;
    };
    EXPECT_FALSE(rowInked(8));
    // The title takes the line at 16 and the three numbers those at 24, 32 and 40; the lines at 8
    // and 48 must stay blank.
    for (i32 top : {16, 24, 32, 40}) EXPECT_TRUE(rowInked(top)) << top;
    EXPECT_FALSE(rowInked(48));
    ScannerReference = 1000;
    // Whole steps of 200 ticks since the reference: 399 / 200 gives 1 and 400 / 200 gives 2.
    EXPECT_EQ(ElapsedScannerTicks(1000), 0);
    EXPECT_EQ(ElapsedScannerTicks(1399), 1);
    EXPECT_EQ(ElapsedScannerTicks(1400), 2);
    ScannerReference = 0;
}

class GraphDrawingTest : public Layer2dTest {};

TEST_F(GraphDrawingTest, TheCheckerboardAndTheBreathingCarBox) {
    OpenLayer(40, 40, 8);
    // A board of 6 by 3 in colour 5 inks the pixels whose x + y is even. The grid read back is one
    // column and one row larger, to show that nothing spills over.
    ScreenCheckerboard(6, 3, 5);
    EXPECT_EQ(Grid(0, 0, 7, 4, {{0, '.'}, {5, '#'}}),
              (std::vector<std::string>{"#.#.#..", ".#.#.#.", "#.#.#..", "......."}));
    // The radius follows the clock in a cycle of 16: it grows from 8 to 15 over ticks 0 to 7, then
    // shrinks back to 8 by tick 15. Clock 21 is tick 5 of the second cycle, so 8 + 5 = 13.
    struct Case {
        u32 clock;
        i32 radius;
    } cases[] = {{0, 8}, {3, 11}, {7, 15}, {8, 15}, {15, 8}, {16 + 5, 13}};
    for (const Case &k : cases) {
        DrawFilledBox(0, 0, 40, 40, 0);
        RaceClock = k.clock;
        DrawCarBoxOutline(20, 20, 8, 9);
        u32 inked = 0;
        for (i32 y = 0; y < 40; ++y)
            for (i32 x = 0; x < 40; ++x) inked += Pixel(x, y) == 9;
        // The count stays 64 at each radius tested. A closed square of radius r has 8r pixels, 64
        // at 8 but 88 at 11, so a larger box is drawn with gaps in its sides.
        EXPECT_EQ(inked, 64u) << k.clock;  // 16 a side, each corner once
        EXPECT_EQ(Pixel(20 - k.radius, 20 - k.radius), 9u) << k.clock;
        EXPECT_EQ(Pixel(20 + k.radius, 20 + k.radius), 9u) << k.clock;
        EXPECT_EQ(Pixel(20 + k.radius + 1, 20), 0u) << k.clock;
        EXPECT_EQ(Pixel(20, 20), 0u);
    }
    RaceClock = 0;
    EXPECT_TRUE(CloseAll());
}

TEST_F(GraphDrawingTest, OnePointAFlatLineAndAnEmptyListDrawWithoutARange) {
    // The graph area is x 10 to 50 and y 10 to 30, with the smallest value at the bottom left. A
    // range of 0 counts as 1, which keeps the scaling from dividing by zero and puts a flat line
    // at y 30. Across the full width a line has 50 - 10 + 1 = 41 pixels, and upright 21. The far
    // apart points differ by 4000000000, more than an i32 holds, and the range stops at
    // 2147483647.
    struct Case {
        const char *what;
        void (*add)();
        std::vector<std::pair<i32, i32>> inked;  // (x, y) of colour 7
        u32 count;                               // pixels inked in all
        const char *printed;                     // the debug prints
    } cases[] = {
        {"empty", [] {}, {}, 0, ""},
        {"one point", [] { GraphPoint(5, 5, 7); }, {{10, 30}}, 1, "Draw Index 4 Range 1 1\n"},
        {"flat line", [] { GraphLine(0, 3, 8, 3, 7); }, {{10, 30}, {30, 30}, {50, 30}}, 41,
         "Draw Index 6 Range 8 1\nDrawLine 10 30 50 30 7\n"},
        {"upright line", [] { GraphLine(2, 0, 2, 8, 7); }, {{10, 30}, {10, 20}, {10, 10}}, 21,
         "Draw Index 6 Range 1 8\nDrawLine 10 30 10 10 7\n"},
        {"far apart", [] { GraphLine(-2000000000, 0, 2000000000, 4, 7); }, {{10, 30}, {50, 10}}, 41,
         "Draw Index 6 Range 2147483647 4\nDrawLine 10 30 50 10 7\n"},
    };
    for (const Case &k : cases) {
        OpenLayer(64, 40, 8);
        GraphBegin(10, 10, 40, 20);
        k.add();
        // Cleared after the points are added, so the comparison covers just what DrawDebugLines
        // prints.
        HeadlessClearConsole();
        DrawDebugLines();
        EXPECT_EQ(HeadlessConsoleText(), k.printed) << k.what;
        u32 count = 0;
        for (i32 y = 0; y < 40; ++y)
            for (i32 x = 0; x < 64; ++x) count += Pixel(x, y) != 0;
        EXPECT_EQ(count, k.count) << k.what;
        for (const auto &[x, y] : k.inked) EXPECT_EQ(Pixel(x, y), 7u) << k.what << " " << x << "," << y;
        EXPECT_TRUE(CloseAll());
    }
}

}  // namespace
