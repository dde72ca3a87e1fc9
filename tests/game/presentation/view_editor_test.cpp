// The view editor's help ticker (the bit formatter is tested with the views).
#include <gtest/gtest.h>
#include <string>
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
    CloseFont(Font4x7);
    Font4x7 = 0xFFFF;
    EXPECT_TRUE(CloseAll());
}

}  // namespace
