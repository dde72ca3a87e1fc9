// The view editor's help ticker (the bit formatter is tested with the views).
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include "game/presentation/game_views.h"
#include "game/presentation/view_editor.h"
#include "game/race/race_state.h"
#include "game/track/text_lines.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tests/support/fixture.h"
#include "tools/datagen/font_files.h"

namespace {

class ViewEditorTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        RaceViewWidth = 320, RaceViewHeight = 240;
        FrameTicks = 10;
    }
    void TearDown() override {
        StartViewEditorTicker(VIEW_EDITOR_HELP_LINES);
        QenTest::TearDown();
    }
};

// 16 characters per 100 ticks, entering from the right edge as an indent of
// 5 pixels a character, until the start passes the end of the text.
TEST_F(ViewEditorTest, TheTickerScrollsInFromTheRightAndStopsPastTheEnd) {
    const char *text = "ABCDEFGHIJ";
    struct Case {
        i16 width;
        i32 position;
        bool running;
        const char *shown;
        i32 x;
    };
    const Case cases[] = {
        {320, 0, true, "ABCDEFGHIJ", 320},
        {320, 6, true, "ABCDEFGHIJ", 320},  // 0.96 of a character: not yet moved
        {320, 7, true, "ABCDEFGHIJ", 315},
        {320, 400, true, "ABCDEFGHIJ", 0},
        {320, 425, true, "EFGHIJ", 0},
        {320, 462, true, "J", 0},
        {320, 468, true, "", 0},  // the start at the end: running, nothing left
        {320, 469, false, "", 0},
        {160, 0, true, "ABCDEFGHIJ", 160},
        {160, 250, true, "IJ", 0},
    };
    for (const Case &c : cases) {
        RaceViewWidth = c.width;
        const char *shown = nullptr;
        i32 x = -1;
        EXPECT_EQ(ViewTickerAt(text, c.position, &shown, &x), c.running) << c.position;
        if (!c.running) continue;
        EXPECT_STREQ(shown, c.shown) << c.position;
        EXPECT_EQ(x, c.x) << c.position;
    }
}

TEST_F(ViewEditorTest, AStartedLineRunsFrameByFrameUntilItHasPassedAndAnUnknownLineNeverRuns) {
    for (u16 line = 0; line < VIEW_EDITOR_HELP_LINES; ++line) {
        const std::string text = ViewEditorHelpLine(line);
        ASSERT_FALSE(text.empty()) << line;
        StartViewEditorTicker(line);
        u32 steps = 0;
        while (StepViewEditorTicker()) ASSERT_LT(++steps, 100000u);
        // The last drawn position p = 10 (steps - 1) still had its start at
        // most at the end; the next did not.
        const char *shown = nullptr;
        i32 x = 0;
        EXPECT_TRUE(ViewTickerAt(text.c_str(), 10 * ((i32)steps - 1), &shown, &x)) << line;
        EXPECT_FALSE(ViewTickerAt(text.c_str(), 10 * (i32)steps, &shown, &x)) << line;
        EXPECT_EQ(StepViewEditorTicker(), 0) << line;  // stays stopped
    }
    EXPECT_STREQ(ViewEditorHelpLine(VIEW_EDITOR_HELP_LINES), "");
    StartViewEditorTicker(VIEW_EDITOR_HELP_LINES);
    EXPECT_EQ(StepViewEditorTicker(), 0);
}

// The view-flag editor names every bit; a value that is not one bit has no
// name. A view's flags are shown as its 32 bits and, most significant first,
// each bit beside its flag's name.
TEST_F(ViewEditorTest, TheViewFlagEditorShowsEachBitBesideItsName) {
    struct Named {
        u32 bit;
        const char *name;
    };
    const Named named[] = {
        {VF_TILT, "TILT"},
        {VF_SHOW_BONNET, "SHOW BONNET (CAR)"},
        {VF_SHOW_DIALS, "SHOW DIALS  (BIKE)"},
        {VF_SUSPENSION_HALF, "SUSPENSION UP/DOWN(HALF)"},
        {VF_TV_ZOOM, "T.V. ZOOM"},
        {VF_LOOK_BACK_ON_BIKE, "LOOK BACK VIEW ON BIKE"},
        {VF_LOOK_BACK_OFF_BIKE, "LOOK BACK VIEW OFF BIKE"},
        {0, ""},
        {3, ""},
    };
    for (const Named &k : named) EXPECT_STREQ(ViewFlagName(k.bit), k.name) << k.bit;
    std::set<std::string> names;
    for (u32 n = 0; n < 32; ++n) names.insert(ViewFlagName(1u << n));
    EXPECT_EQ(names.size(), 32u);
    EXPECT_EQ(names.count(""), 0u);

    ResetGameViews();  // view 0: 0x0004C60B
    char text[VIEW_FLAGS_TEXT_BYTES];
    ViewFlagsText(0, text, sizeof text);
    const std::string shown = text;
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "VIEW 0 00000000000001001100011000001011");
    for (const char *line : {"\n0 LOOK BACK VIEW OFF BIKE\n", "\n1 MIRROR\n", "\n0 DEMO VIEW\n",
                             "\n1 HIDE CAR\n", "\n0 FULL TILT\n", "\n1 TILT\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 33);
    EXPECT_EQ(shown.find("\n1 TILT\n"), shown.size() - 8);  // bit 0 last
    ViewFlagsText(0, text, 10);
    EXPECT_STREQ(text, "VIEW 0 00");
}

// Drawn in the small font on the view's bottom line: nothing while the line
// is still beyond the right edge, ink only from row RaceViewHeight - 10 down
// once it has come in.
class ViewEditorDrawingTest : public Layer2dTest {};

TEST_F(ViewEditorDrawingTest, TheTickerDrawsOnTheBottomLineInTheSmallFont) {
    OpenLayer(320, 240, 8);
    ASSERT_TRUE(WriteFontFiles(dir));
    Font4x7 = OpenFont(FONT_4X7, NO_HANDLE, 0);
    ASSERT_NE(Font4x7, NO_HANDLE);
    RaceViewWidth = 320, RaceViewHeight = 240;
    FrameTicks = 10;
    auto inkedRows = [&](i32 top, i32 bottom) {
        for (i32 y = top; y < bottom; ++y)
            for (i32 x = 0; x < 320; ++x)
                if (Pixel(x, y)) return true;
        return false;
    };
    StartViewEditorTicker(HELP_CAMERAS);
    EXPECT_EQ(StepViewEditorTicker(), 1);  // tick 0: a whole width of indent
    EXPECT_FALSE(inkedRows(0, 240));
    for (i32 step = 1; step < 40; ++step) ASSERT_EQ(StepViewEditorTicker(), 1);
    EXPECT_EQ(StepViewEditorTicker(), 1);  // tick 400: the line from column 0
    EXPECT_TRUE(inkedRows(230, 240));
    EXPECT_FALSE(inkedRows(0, 230));
    bool firstCell = false;  // the line's first character at the left edge
    for (i32 y = 230; y < 240; ++y)
        for (i32 x = 0; x < 5; ++x) firstCell = firstCell || Pixel(x, y) != 0;
    EXPECT_TRUE(firstCell);
    StartViewEditorTicker(VIEW_EDITOR_HELP_LINES);
    // A view's flags, 33 lines from the top left corner of the view.
    DrawFilledBox(0, 0, 320, 240, 0);
    ResetGameViews();
    DrawViewFlags(0, 2, 2, 1);
    const i32 h = StringHeight("A", Font4x7);
    EXPECT_TRUE(inkedRows(2, 2 + h));
    EXPECT_TRUE(inkedRows(2 + 20 * h, 2 + 21 * h));  // the line of bit 12
    CloseFont(Font4x7);
    Font4x7 = 0xFFFF;
    EXPECT_TRUE(CloseAll());
}

}  // namespace
