// The credits roll: rows centred on any width, the scroll by half the frame's
// ticks, the start again from the bottom, and rows the file cannot mean.
#include <cstring>
#include <filesystem>
#include "game/race/race_state.h"
#include "game/shell/credits.h"
#include "game/shell/game_cfg.h"
#include "tests/engine/display2d/sprite_fixture.h"
#include "tools/datagen/credits_files.h"

namespace {

class CreditsTest : public Layer2dTest {
  protected:
    void OpenCreditsOn(u16 width, u16 height, const CreditsRecord &record) {
        OpenLayer(width, height, 16);
        memset(&GameCfg, 0, sizeof GameCfg);
        std::filesystem::create_directories(dir + "/info");
        std::filesystem::create_directories(dir + "/z/fonts");
        WriteFile("z/fonts/tsf2.fff", EncodeFont(GeneratedFont(FONT_WIDE16)));
        CreditsRecord copy = record;
        ASSERT_EQ(WriteTextStructure(CreditsFields, &copy, "info\\credits.txt"), 0);
        OpenCredits();
        FrameTicks = 0;
    }
    void TearDown() override {
        CloseCredits();
        FrameTicks = 0;
        Layer2dTest::TearDown();
    }
    static CreditsRecord Rows(std::initializer_list<CreditsPlace> places, const char *text = "MWM") {
        CreditsRecord record{};
        u32 k = 0;
        for (const CreditsPlace &p : places) {
            record.rows[k].place = p;
            strcpy(record.rows[k++].text, text);
        }
        return record;
    }
    // The first lit column of window rows y0..y1, -1 when none.
    i32 FirstLitColumn(i32 y0, i32 y1, i32 width) {
        for (i32 x = 0; x < width; ++x)
            for (i32 y = y0; y <= y1; ++y)
                if (Pixel(x, y) != 0) return x;
        return -1;
    }
    // One frame that moves the pen by `moved` pixels before drawing the next.
    void Frame(u16 moved) {
        FrameTicks = (u16)(2 * moved);
        ClearWindow(window);
        DrawCredits();
    }
};

TEST_F(CreditsTest, TheGeneratedTableHasItsRowsAndEndsWithTheEndRow) {
    OpenCreditsOn(640, 480, GeneratedCredits());
    const CreditsRecord *table = CreditsTable();
    EXPECT_EQ(table->rows[0].place.x, -1);
    EXPECT_EQ(table->rows[2].place.x, 40);
    EXPECT_EQ(table->rows[3].place.font, 1);
    EXPECT_EQ(table->rows[6].place.font, -1);
    EXPECT_STREQ(table->rows[1].text, "CREDITS");
    EXPECT_EQ(CreditsPosition().y, -480);
}

TEST_F(CreditsTest, ACentredRowSitsInTheMiddleOfAnyWidth) {
    for (u16 width : {640, 800}) {
        const u16 height = width == 640 ? 480 : 600;
        OpenCreditsOn(width, height, Rows({{-1, 20, 0}, {100, 20, 0}, {0, 0, -1}}));
        Frame(height);  // the pen reaches the top of the screen
        Frame(0);
        EXPECT_EQ(CreditsRowsDrawn(), 2);
        const i32 centred = FirstLitColumn(20, 30, width), placed = FirstLitColumn(40, 50, width);
        // The same text drawn at x = 0 tells the glyphs' own margin.
        const u16 font = OpenFont("z\\fonts\\tsf2.fff", NO_HANDLE, 2);
        const i32 textWidth = StringWidth("MWM", font);
        ClearWindow(window);
        DrawString("MWM", 0, 200, font, 0);
        const i32 margin = FirstLitColumn(200, 210, width);
        CloseFont(font);
        EXPECT_EQ(centred, (width - textWidth) / 2 + margin) << width;
        EXPECT_EQ(placed, 100 + margin) << width;
        CloseCredits();
        EXPECT_TRUE(CloseAll());
    }
}

TEST_F(CreditsTest, TheRollClimbsHalfAPixelATickAndStartsAgainFromTheBottom) {
    OpenCreditsOn(640, 480, Rows({{-1, 20, 0}, {-1, 20, 0}, {0, 0, -1}}));
    FrameTicks = 7;
    DrawCredits();
    EXPECT_EQ(CreditsPosition().y, -480 + 3);
    Frame(477);  // pen at 0: both rows on screen next frame
    Frame(0);
    EXPECT_EQ(CreditsRowsDrawn(), 2);
    Frame(100);  // both rows above the top
    EXPECT_EQ(CreditsRowsDrawn(), 2);  // drawn before the move
    Frame(0);
    EXPECT_EQ(CreditsRowsDrawn(), 0);
    EXPECT_EQ(CreditsPosition().y, -480);
    // The rows come up again from the bottom, the first one first.
    Frame(30);
    EXPECT_EQ(CreditsRowsDrawn(), 0);
    Frame(0);
    EXPECT_EQ(CreditsRowsDrawn(), 1);
    EXPECT_NE(FirstLitColumn(470, 479, 640), -1);
}

TEST_F(CreditsTest, RowsOfAnUnknownFontOrFarOffTheScreenAreSkipped) {
    constexpr i32 MAX = 0x7FFFFFFF;
    // Fonts 2, -2 and 1000 name no slot and slot 1 has no font (y reaches 80);
    // two steps of MAX take the pen past 32 bits, where a wrapped sum would be
    // 78, on the screen; two steps back bring it to 80, where the one row shown
    // sits; the last two rows lie far off to the left and right.
    OpenCreditsOn(640, 480,
                  Rows({{-1, 20, 2}, {-1, 20, -2}, {-1, 20, 1000}, {-1, 20, 1}, {-1, MAX, 0},
                        {-1, MAX, 0}, {-1, -MAX, 0}, {-1, -MAX, 0}, {-MAX, 0, 0}, {MAX, 0, 0},
                        {0, 0, -1}}));
    Frame(480);
    Frame(0);
    EXPECT_EQ(CreditsRowsDrawn(), 1);
    EXPECT_EQ(FirstLitColumn(0, 75, 640), -1);
    EXPECT_NE(FirstLitColumn(80, 90, 640), -1);
}

} // namespace
