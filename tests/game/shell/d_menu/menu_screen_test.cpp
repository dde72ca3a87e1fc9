// The menu screen: the active parts of item texts, text entry keys, key names
// by language, fonts and wallpapers, the window upkeep, and golden pictures of
// three screens.
#include <cstring>
#include <fstream>
#include <sstream>
#include "engine/core/config.h"
#include "engine/core/error.h"
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "engine/display2d/bitmap.h"
#include "engine/display2d/window.h"
#include "game/race/car_setup.h"
#include "game/shell/d_menu/front_end_setups.h"
#include "game/shell/d_menu/key_names.h"
#include "game/shell/d_menu/menu_handlers.h"
#include "game/shell/d_menu/menu_input.h"
#include "game/shell/d_menu/menu_screen.h"
#include "game/shell/game_cfg.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/shell/d_menu/front_end_fixture.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/front_end_art.h"
#include "tools/smoke_scene.h"

namespace {

// The folder is worked out from this source's own path, so the pictures are looked for in goldens/
// beside it.
std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

using MenuScreenTest = FrontEndTest;

// Lists param and left edge of the controls registered for one item, in the order they were
// registered, so a test can check numbering and order together.
std::vector<std::pair<i16, i32>> Controls(u16 item) {
    std::vector<std::pair<i16, i32>> out;
    for (u16 i = 0; i < DActiveControlCount(); ++i)
        if (DActiveControlAt(i)->item == item) out.push_back({DActiveControlAt(i)->param, DActiveControlAt(i)->x0});
    return out;
}

// A '$' takes the next number from 1, while '&' takes the count of '$' so far without raising it:
// 0 in "plain&", 2 after "$$". Buttons count up from -10 by their order, not their kind, so "\B>"
// is -9 straight after "\B<" but -8 with a slider between them.
TEST_F(MenuScreenTest, ItemTextsRegisterTheirActiveParts) {
    struct Case {
        const char *text;
        std::vector<i16> params;
    };
    const std::vector<Case> cases = {
        {"a $b $c $", {1, 2, 3}},
        {"two $$ then&", {1, 2, 2}},
        {"plain&", {0}},
        {"\\B<\\B>", {-10, -9}},
        {"\\B<\\BR\x05\\B>", {-10, -9, -8}},
        {"\\x\\\\ no buttons", {}},
    };
    for (const Case &c : cases) {
        // The cases share item 7, so parts left by the case before would be counted with this
        // one's.
        DClearActiveControls();
        DEditText(c.text, 100, 50, DF_TEXT, 7, 0, false);
        std::vector<i16> params;
        for (auto &p : Controls(7)) params.push_back(p.first);
        EXPECT_EQ(params, c.params) << c.text;
    }
    // '&' covers the text drawn before it; '^' starts 30 pixels into the column.
    DClearActiveControls();
    // The returned width is that of the drawn text, which is why the control's right edge can be
    // checked as 100 + w.
    i32 w = DEditText("abc&", 100, 50, DF_TEXT, 7, 0, false);
    ASSERT_EQ(DActiveControlCount(), 1);
    EXPECT_EQ(DActiveControlAt(0)->x0, 100);
    EXPECT_EQ(DActiveControlAt(0)->x1, 100 + w);
    DClearActiveControls();
    DEditText("^\\B<", 100, 50, DF_TEXT, 7, 0, false);
    EXPECT_EQ(DActiveControlAt(0)->x0, 130);
    // The slider's knob is drawn at its offset: the bar's pixel there turns red.
    DClearActiveControls();
    // The cases above drew a slider at this same place, and its pixels must not be taken for the
    // new knob.
    ClearWindow(FrontEndWindow);
    // The byte 0x29 is 41 and the knob is looked for at 100 + 40, so the byte carries the offset
    // plus one. A zero byte would end the string.
    DEditText("\\BR\x29", 100, 50, DF_TEXT, 7, 0, false);
    RgbImage image = WindowRgb(FrontEndWindow);
    // Reads the red byte of a three-byte pixel in row 56, six rows below the text's y of 50, in a
    // window 640 wide.
    auto red = [&](i32 x) { return image.pixels[((size_t)56 * 640 + x) * 3] > 200; };
    EXPECT_TRUE(red(100 + 40));
    // With x = 136 and x = 147 not red, the knob around x = 140 is at most ten pixels wide in this
    // row.
    EXPECT_FALSE(red(100 + 39 - 3));
    EXPECT_FALSE(red(100 + 47));
}

TEST_F(MenuScreenTest, TextEntryKeys) {
    struct Case {
        const char *before;
        // Scan code and whether shift is held.
        std::vector<std::pair<u8, bool>> keys;
        const char *after;
        i16 ended;
    };
    // Esc empties the text and ends the entry, Enter ends it and keeps the text, and 14 takes off
    // the last character. 129 is Esc's code 1 with the release bit added, and it must not act as
    // Esc.
    const std::vector<Case> cases = {
        {"name", {{SC_ESCAPE, false}}, "", 1},
        {"name", {{14, false}}, "nam", 0},
        {"", {{2, true}, {3, true}, {4, true}, {11, true}, {10, true}}, "!@#)(", 0},
        {"", {{30, true}, {30, false}, {57, false}}, "Aa ", 0},
        {"ab", {{SC_ENTER, false}}, "ab", 1},
        {"ab", {{59, false}, {1 + 128, false}}, "ab", 0}, // keys outside the set
    };
    for (const Case &c : cases) {
        char text[32];
        strcpy(text, c.before);
        i16 ended = 0;
        // Only the last key's result is kept, so a case's ended value speaks for its final key.
        for (auto &k : c.keys) ended = DTextEntryKey(text, k.first, k.second, 31, 300, DF_TEXT);
        EXPECT_STREQ(text, c.after) << c.before;
        EXPECT_EQ(ended, c.ended) << c.before;
    }
    // Forty letters of 7 pixels take 280 of the 1000, so here the limit of 31 characters stops the
    // text and not the width.
    char text[40] = "";
    for (int i = 0; i < 40; ++i) DTextEntryKey(text, 30, false, 31, 1000, DF_TEXT);
    EXPECT_EQ(strlen(text), 31u);
    text[0] = 0;
    for (int i = 0; i < 40; ++i) DTextEntryKey(text, 30, false, 31, 70, DF_TEXT);
    EXPECT_EQ(strlen(text), 10u); // 7-pixel cells in a 70-pixel field
}

TEST_F(MenuScreenTest, KeyNamesFollowTheLanguage) {
    struct Case {
        u8 language, scan;
        const char *name;
    };
    const std::vector<Case> cases = {
        {0, 2, "1"},         {0, 16, "Q"},          {0, 28, "RETURN"},     {0, 42, "SHIFT LEFT"},
        {0, 54, "SHIFT RIGHT"}, {0, 58, "CAPSLOCK"}, {0, 59, "???"},       {0, 41, "???"},
        {1, 12, ")"},        {1, 16, "A"},          {1, 30, "Q"},          {1, 17, "Z"},
        {1, 44, "W"},        {1, 39, "M"},          {1, 43, "*"},          {1, 50, "?"},
        {1, 51, ";"},        {1, 52, ":"},          {1, 42, "SHIFT"},      {1, 28, "Entr\x82" "e"},
        {2, 21, "Z"},        {2, 44, "Y"},          {2, 27, "+"},          {2, 13, "'"},
        {2, 12, "?"},        {2, 26, "\x9a"},       {2, 39, "\x99"},       {2, 40, "\x8e"},
        {2, 54, "SHIFT"},    {3, 42, "SHIFT SX"},   {3, 54, "SHIFT DX"},   {3, 28, "INVIO"},
        {3, 13, "\x8d"},     {3, 43, "\x97"},       {3, 26, "\x8a"},       {3, 39, "\x95"},
        {3, 40, "\x85"},     {3, 12, "'"},          {3, 16, "Q"},
    };
    for (const Case &c : cases) {
        // The names belong to the language set last, so it is set before each lookup.
        InitKeyNames(c.language);
        EXPECT_STREQ(KeyName(c.scan), c.name) << (int)c.language << " " << (int)c.scan;
    }
}

TEST_F(MenuScreenTest, WallpapersAndTheirFallbacks) {
    EXPECT_EQ(SetWallPaper(7), 0);
    EXPECT_EQ(DWallPaperIndex(), 7);
    Shown();
    // An index out of range is no failure: picture 0 is taken, the call returns 0 and only a
    // message tells of it.
    EXPECT_EQ(SetWallPaper(30), 0);
    EXPECT_EQ(DWallPaperIndex(), 0);
    EXPECT_EQ(Shown(), "SetWallPaper illegal index = 30\n");
    // On a 5-5-5 display the picture is converted: the band's colour moves.
    DShowInfoMenu(0);
    RgbImage before = WindowRgb(FrontEndWindow);
    SystemFlags |= SF_SHOW_555;
    // Picture 0 is already the current one, so the way through 5 makes the return to 0 a real
    // change with the flag set.
    SetWallPaper(5);
    SetWallPaper(0);
    DShowInfoMenu(0);
    SystemFlags &= ~SF_SHOW_555;
    // The pixel at x = 10, two rows into the band, put together low byte first.
    u16 raw = (u16)(WindowPixels(FrontEndWindow)[(WALLPAPER_BAND_TOP + 2) * 640 * 2 + 20] |
                    WindowPixels(FrontEndWindow)[(WALLPAPER_BAND_TOP + 2) * 640 * 2 + 21] << 8);
    u16 band = WallpaperBandColour(0);
    // From 5-6-5 to 5-5-5: red moves down one bit, green loses its lowest bit and blue stays. Full
    // green 0x07E0 becomes 0x03E0.
    u16 as555 = (u16)((band >> 11) << 10 | ((band >> 6) & 0x1F) << 5 | (band & 0x1F));
    EXPECT_EQ(raw, as555);
    // A missing picture leaves a black background.
    strcpy(FrontEndHdPath, "nowhere\\");
    // With -1 the missing file comes back as a result of -1, where the font test below first gets
    // a fatal report.
    Warnings = -1;
    EXPECT_EQ(SetWallPaper(3), -1);
    Warnings = 2;
    EXPECT_EQ(BitmapPixels(0) != nullptr, true);
    strcpy(FrontEndHdPath, ".\\");
}

TEST_F(MenuScreenTest, AMissingFontEndsTheProgram) {
    // The fonts are closed first, so that the opening has to look for the files again.
    DCloseFrontEndFonts();
    strcpy(FrontEndHdPath, "nowhere\\");
    EXPECT_FATAL_REPORT(DOpenFrontEndFonts(), EC_FILES, "Font not found nowhere\\\\d\\\\fnt\\\\font1.fff");
    Warnings = -1;
    EXPECT_EQ(DOpenFrontEndFonts(), -1);
    Warnings = 2;
    // 0xFFFF is the handle of a font that is not open.
    EXPECT_EQ(DFont(DF_TEXT), 0xFFFF);
}

// The result is 1 for each inactive call and 0 again from the first active one. Five calls give
// three lines, as a stretch is reported when it changes and not on each call.
TEST_F(MenuScreenTest, WindowUpkeepReportsAnInactiveStretch) {
    EXPECT_EQ(PlenWindowsMaintenance(0), 0);
    HeadlessSetActive(false);
    EXPECT_EQ(PlenWindowsMaintenance(0), 1);
    EXPECT_EQ(PlenWindowsMaintenance(0), 1);
    HeadlessSetActive(true);
    EXPECT_EQ(PlenWindowsMaintenance(0), 0);
    EXPECT_EQ(PlenWindowsMaintenance(0), 0);
    EXPECT_EQ(Shown(), "PlenWindowsMaintenance: Just become inactive\n"
                       "PlenWindowsMaintenance: Started to become active\n"
                       "PlenWindowsMaintenance: Finished becoming active\n");
}

// Golden pictures: the screens as drawn with the mouse at a fixed place.
struct Golden {
    // Also the name the stored picture is looked up by, while label finds the menu item to show.
    const char *name;
    const char *label;
    u8 language;
    i32 mouseX, mouseY;
};

TEST_F(MenuScreenTest, ScreensMatchTheirGoldens) {
    const Golden goldens[] = {
        {"menu_first_tab", "RACEMENU", 0, 230, 72},
        {"menu_workshop", "WORKSHOP", 0, 600, 440},
        {"menu_controls_french", "CONTROLS", 1, 600, 440},
    };
    // Set before any drawing, so that the pictures do not hang on whatever values were there.
    GameConfig.TyreWear = 1;
    GameConfig.Players = 1;
    UpdateActiveCarSetup(0, 0)->FrntWing = 40 * 163;
    for (const Golden &g : goldens) {
        UserData.Language = g.language;
        // The key names keep their own language, so setting UserData.Language alone would leave
        // them in the one before.
        InitKeyNames(g.language);
        DMouse.x = g.mouseX;
        DMouse.y = g.mouseY;
        DMouse.idleCount = 0;
        DShowInfoMenu(Labelled(g.label));
        // An EXPECT, so one differing screen does not keep the others from being compared.
        EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(FrontEndWindow), g.name, Goldens())) << g.name;
    }
    UserData.Language = 0;
}

} // namespace
