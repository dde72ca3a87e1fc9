// The save menu as a race shows it: F7 in a race of the generated settings
// (the developers' tools on), at 640 x 480 and at 1024 x 768 on the device,
// its lines one below the other with nothing of the race or the HUD between
// their letters.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "engine/display2d/font.h"
#include "game/presentation/hud_fonts.h"
#include "game/shell/game_settings.h"
#include "game/track/text_lines.h"
#include "game/track/tools/debug_menus.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_run_fixture.h"

namespace {

constexpr u8 KEY_F7 = 65, KEY_CANCEL = 46;
constexpr i32 MENU_X = 8, MENU_Y = 8;

struct Screen {
    i16 width, height, colourDepth;
    u8 ownRenderer;
};

class DebugMenuPictureTest : public RaceRunTest, public testing::WithParamInterface<Screen> {
  protected:
    // The picture the menu presented, in the race of the screen's settings.
    HeadlessFrame MenuPicture() {
        const Screen s = GetParam();
        GameConfig.GameScreenResolution[0] = s.width;
        GameConfig.GameScreenResolution[1] = s.height;
        GameConfig.ColourDepth = s.colourDepth;
        GameConfig.UseQenRender = s.ownRenderer;
        // The menu waits for its key: cancel.
        HeadlessSetStarvedHandler([](const char *) {
            HeadlessPressKey(KEY_CANCEL);
            HeadlessReleaseKey(KEY_CANCEL);
        });
        HeadlessFrame menu;
        // The race event's small font, as the game loads it round the race.
        Font4x7 = LoadLocalFont("font4x7.fff");
        EXPECT_NE(Font4x7, 0xFFFF);
        EXPECT_EQ(Race(40, {4}, [&](i32 pass, bool) {
                      if (pass == 30) {
                          HeadlessClearFrames();
                          HeadlessCapturePixels(true);
                          HeadlessPressKey(KEY_F7);
                          HeadlessReleaseKey(KEY_F7);
                      } else if (pass == 31) {
                          // The menu's picture, then the race's next frame.
                          EXPECT_GE(HeadlessFrames().size(), 2u);
                          if (!HeadlessFrames().empty()) menu = HeadlessFrames()[0];
                          cell = CharCellHeight('A', Font4x7);
                          widest = 0;
                          for (const std::string &l : Lines())
                              widest = std::max<i32>(widest, StringWidth(l.c_str(), Font4x7));
                          HeadlessCapturePixels(false);
                          HeadlessClearFrames();
                      }
                  }),
                  0);
        if (Font4x7 != 0xFFFF) CloseFont(Font4x7);
        Font4x7 = 0xFFFF;
        return menu;
    }
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        const std::string text = SAVE_FILE_MENU_TEXT;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    // The font's cell height and the widest line, measured while the race
    // has the font open.
    i32 cell = 0, widest = 0;
};

u32 PixelAt(const HeadlessFrame &f, i32 x, i32 y) {
    const u32 bytes = f.bits / 8;
    const u8 *p = &f.pixels[((size_t)y * f.width + (size_t)x) * bytes];
    u32 v = 0;
    for (u32 k = 0; k < bytes; ++k) v |= (u32)p[k] << (8 * k);
    return v;
}

TEST_P(DebugMenuPictureTest, SaveMenuLinesReadOneBelowTheOtherOverTheRace) {
    const HeadlessFrame menu = MenuPicture();
    const Screen s = GetParam();
    ASSERT_EQ(menu.width, (u16)s.width);
    ASSERT_EQ(menu.height, (u16)s.height);
    ASSERT_EQ(menu.pixels.size(), (size_t)menu.width * menu.height * (menu.bits / 8));

    // Each line's cell row, from its left to the end of its letters: one
    // colour behind the letters and one for them over the whole menu; a
    // line with letters shows both, an empty line the one.
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(cell, 8);
    ASSERT_GT(widest, 0);
    std::set<u32> menuColours;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::set<u32> lineColours;
        const i32 top = MENU_Y + (i32)i * cell;
        for (i32 y = top; y < top + cell; ++y)
            for (i32 x = MENU_X; x < MENU_X + widest; ++x) lineColours.insert(PixelAt(menu, x, y));
        menuColours.insert(lineColours.begin(), lineColours.end());
        const bool letters = lines[i].find_first_not_of(' ') != std::string::npos;
        EXPECT_EQ(lineColours.size(), letters ? 2u : 1u) << "line " << i << " \"" << lines[i] << "\"";
    }
    EXPECT_EQ(menuColours.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Screens, DebugMenuPictureTest,
                         testing::Values(Screen{640, 480, 0, 1}, Screen{1024, 768, 1, 0}),
                         [](const testing::TestParamInfo<Screen> &i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

}  // namespace
