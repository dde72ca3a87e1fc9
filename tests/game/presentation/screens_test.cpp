// The screens around the race: the prompts and the yes/no question, the
// overlay menu, the slides, the picture screens and their captions, the
// loading keep-alive and the colour remap builder.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "engine/core/keys.h"
#include "engine/core/load_callback.h"
#include "engine/core/system.h"
#include "engine/core/timer.h"
#include "engine/display2d/font.h"
#include "engine/display2d/layer2d.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "engine/display2d/sprite_port.h"
#include "engine/display2d/window.h"
#include "engine/display2d/port.h"
#include "game/presentation/cd_music.h"
#include "game/presentation/colour_remap.h"
#include "game/presentation/messages.h"
#include "game/presentation/overlay_menu.h"
#include "game/presentation/picture_screens.h"
#include "game/presentation/prompts.h"
#include "game/presentation/screen_captions.h"
#include "game/presentation/screen_fades.h"
#include "game/presentation/slides.h"
#include "game/presentation/track_files.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "game/shell/message_texts.h"
#include "game/shell/screen_modes.h"
#include "game/shell/text_numbers.h"
#include "game/track/loading_bar.h"
#include "game/track/track_list.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/engine/render3d/raster_fixture.h"
#include "tests/game/race/race_fixture.h"
#include "tests/game/shell/text_fixture.h"
#include "tools/datagen/font_files.h"
#include "tools/datagen/slide_pictures.h"
#include "tools/smoke_scene.h"

namespace {

// Runs the game's prompts, menus, slides and picture screens on the headless display and checks
// the frames presented, the text printed and the keys left over. Keys are typed before the screen
// that reads them is called, as nothing else can answer while it waits. Tests that draw call
// OpenScreen, which opens screen, window, palette, shade table and font and publishes them in the
// globals the race's screens use. TearDown closes whatever of these was opened, in reverse for
// font, window and screen.
constexpr u8 SC_A = 30, SC_O = 24, SC_J = 36, SC_S = 31;

std::string Goldens() {
    return TestSourceFolder(__FILE__) + "goldens/";
}

class ScreensTest : public RaceTest {
  protected:
    // The language is chosen before the texts are read. Cleared best laps make the loading picture
    // say NO TIME, and pixel capture must be on before a frame is presented, since FrameRow reads
    // the stored pixels.
    void SetUp() override {
        RaceTest::SetUp();
        ChooseLanguage("ENGLISH");
        ReadGameText();
        // The pictures' fonts of these tests, whatever the data set holds.
        const std::string large = EncodeFont(GeneratedFont(FONT_RUNS8));
        for (const char *name : {"font1.fff", "10x12f.fff", "10x12.fff"}) WriteFile(std::string("z/fonts/") + name, large);
        WriteFile("z/fonts/smlfont.fff", EncodeFont(GeneratedFont(FONT_SMALL8)));
        ASSERT_EQ(Open2d(nullptr), 0);
        GameConfig.Track = 0;
        ReadTrackList();
        memset(TrackBestLaps, 0, sizeof TrackBestLaps);
        ResetScreenModes();
        ResetFades();
        HeadlessCapturePixels(true);
        Shown();
    }
    // Several tests never open a screen, so font, window, screen and shade table are each checked
    // before closing. The overlay menu and the loading display are reset here too, because a test
    // that fails early does not reach its own clean-up.
    void TearDown() override {
        if (font != 0xFFFF) CloseFont(font);
        if (WindowPointer(window)) LogCloseWindow(window);
        if (OpenScreenCount()) LogCloseScreen();
        if (GameShadeTable >= 0) FreeShadeTable(GameShadeTable);
        GameShadeTable = -1;
        HudFont = 0xFFFF;
        RaceWindow = RacePort = 0xFFFF;
        RaceViewWidth = RaceViewHeight = 0;
        ClearOverlayMenu();
        StopLoadingDisplay();
        HeadlessCapturePixels(false);
        FreeGameText();
        RaceTest::TearDown();
    }
    // A 640 x 480 window filling a screen of the depth, the game's palette
    // and shade table, and the message font.
    void OpenScreen(u16 bits) {
        LogOpenScreen(640, 480, bits);
        window = LogOpenWindow(640, 480, 0, 0, bits);
        ASSERT_NE(window, 0xFFFF);
        ClearWindow(window);
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        SetPalette();
        GameShadeTable = NewShadeTable();
        ScaleShadeTable((u16)GameShadeTable, 40960, 40960, 40960, 0);
        font = OpenFont(FONT_RUNS8, 0xFFFF, 2);
        ASSERT_NE(font, 0xFFFF);
        // The question with just a text argument is given no window or font, so it depends on
        // these globals.
        HudFont = font;
        RaceWindow = window;
        RaceViewWidth = 640, RaceViewHeight = 480;
        // Set-up frames are dropped, which lets the tests count frames from 0.
        HeadlessClearFrames();
        Shown();
    }
    // Presses and releases each key in turn, so a whole series waits in the keyboard queue and one
    // call can read several.
    static void Type(std::initializer_list<u8> keys) {
        for (u8 k : keys) {
            HeadlessPressKey(k);
            HeadlessReleaseKey(k);
        }
    }
    // Row y of presented frame k.
    static std::vector<u8> FrameRow(size_t k, u32 y) {
        const HeadlessFrame &f = HeadlessFrames().at(k);
        // Bytes per pixel are the bits rounded up to whole bytes: 8 bits give 1 and 16 give 2, so
        // a row of 640 is 640 or 1280 bytes long.
        const size_t bytes = (size_t)f.width * ((f.bits + 7) / 8);
        return std::vector<u8>(f.pixels.begin() + y * bytes, f.pixels.begin() + (y + 1) * bytes);
    }
    // The generated slides have one byte a pixel, so these rows can be compared with frames of an
    // 8-bit screen but not of a 16-bit one.
    static std::vector<u8> SlideRow(u32 slide, u32 y) {
        const std::vector<u8> pixels = SlidePixels(slide);
        return std::vector<u8>(pixels.begin() + (size_t)y * 640, pixels.begin() + (size_t)(y + 1) * 640);
    }
    // The generated picture's index in the generator's list.
    static u32 Picture(const char *name) {
        for (u32 k = 0; k < SlidePictures().size(); ++k)
            if (std::string(SlidePictures()[k].name).find(name) != std::string::npos) return k;
        ADD_FAILURE() << name;
        return 0;
    }
    u16 window = 0xFFFF, font = 0xFFFF;
};

TEST_F(ScreensTest, TheYesKeyFollowsTheLanguageAndNoIsAlways49) {
    OpenScreen(8);
    // Keys that mean nothing in the language are passed over: in language 1 the Y is skipped and
    // the O answers yes. Languages 7 and 200 fall back to Y, and Escape does not count as a no.
    struct Case {
        u8 language;
        std::vector<u8> keys;
        i16 answer;
    } cases[] = {
        {0, {SC_Y}, 1},         {0, {SC_A, SC_N}, 0},       {1, {SC_Y, SC_O}, 1}, {1, {SC_Y, SC_N}, 0},
        {2, {SC_J}, 1},         {3, {SC_S}, 1},             {3, {SC_Y, SC_N}, 0}, {7, {SC_Y}, 1},
        {200, {SC_ESCAPE, SC_Y}, 1},
    };
    for (const Case &k : cases) {
        UserData.Language = k.language;
        // Typed one at a time because Type takes an initializer list, which cannot be made from a
        // vector.
        for (u8 key : k.keys) Type({key});
        EXPECT_EQ(AskYesNo("QUIT?", window, font), k.answer) << (int)k.language;
        EXPECT_EQ(KeyHit(), 0) << "the answer ends the reading";
    }
}

TEST_F(ScreensTest, TheQuestionIsDrawnIntoBothBuffersAndEachPassWaitsAVerticalBlank) {
    OpenScreen(16);
    const u32 blanks = HeadlessVerticalBlanks();
    Type({SC_N});
    EXPECT_EQ(AskYesNo("QUIT RACE?", window, font), 0);
    // Two presentations of the drawn box, then one pass that read the key.
    ASSERT_EQ(HeadlessFrames().size(), 3u);
    // Equal checksums show that both buffers hold the same box; otherwise the question would
    // flicker as they are swapped.
    EXPECT_EQ(HeadlessFrames()[0].crc, HeadlessFrames()[1].crc);
    // Only the pass that reads the key waits for the blank; the two presentations before it add
    // none.
    EXPECT_EQ(HeadlessVerticalBlanks(), blanks + 1);
    // The race's own question asks over the race window in the message font.
    Type({SC_Y});
    EXPECT_EQ(AskYesNo("QUIT RACE?"), 1);
}

TEST_F(ScreensTest, ARequestToQuitAnswersNo) {
    OpenScreen(8);
    // No key is typed here, so only the posted quit can end the question.
    HeadlessPostQuit();
    EXPECT_EQ(AskYesNo("QUIT?", window, font), 0);
}

TEST_F(ScreensTest, AKeyPromptTakesThePressAndTheTimedOneGivesUpAfter200Passes) {
    OpenScreen(8);
    SetTimerFrequency(100);
    Type({SC_A});
    EXPECT_EQ(WaitForScreenKey(window), SC_A);
    Type({SC_O});
    EXPECT_EQ(WaitForScreenKeyTimed(window), SC_O);
    const u64 before = HeadlessNow();
    EXPECT_EQ(WaitForScreenKeyTimed(window), 0);
    const u64 waited = HeadlessNow() - before;
    // The clock runs in microseconds, 10000 to a tick at 100 ticks a second. Each of the 200
    // passes may take from 20 to just under 30 ms, so giving up takes 4 to 6 seconds. The result
    // is then 0, no key.
    EXPECT_GE(waited, 200u * 20000u);
    EXPECT_LT(waited, 200u * 30000u);
    Type({SC_Y});
    EXPECT_EQ(ShowTextAndWaitForKey("PRESS A KEY", window, font), SC_Y);
}

TEST_F(ScreensTest, TheOverlayMenuHolds16ItemsAndItsCursorStaysOnSelectableOnes) {
    ClearOverlayMenu();
    // 0xFFFF stands for no choice, as the menu is empty.
    EXPECT_EQ(OverlayMenuChoice(), 0xFFFF);
    ASSERT_EQ(AddOverlayMenuItem("TITLE", 100, false), 0);
    ASSERT_EQ(AddOverlayMenuItem("ONE", 1, true), 0);
    ASSERT_EQ(AddOverlayMenuItem("NOT HERE", 2, false), 0);
    ASSERT_EQ(AddOverlayMenuItem("THREE", 3, true), 0);
    ASSERT_EQ(AddOverlayMenuItem("FOOTER", 4, false), 0);
    // The title cannot be selected, so the cursor starts on ONE.
    EXPECT_EQ(OverlayMenuChoice(), 1);
    struct Move {
        i32 dy;
        bool moved;
        u16 choice;
    } moves[] = {{0, false, 1}, {-5, false, 1}, {7, true, 3}, {1, false, 3}, {-1, true, 1}};
    // The moves build on each other. Up from ONE meets only the title and stays; down passes over
    // NOT HERE to THREE; further down there is only the footer, so the cursor stays; up returns to
    // ONE. The result tells whether the cursor moved.
    for (const Move &m : moves) {
        HeadlessMoveMouse(0, m.dy, 0);
        EXPECT_EQ(MoveOverlayMenuCursor(), m.moved) << m.dy;
        EXPECT_EQ(OverlayMenuChoice(), m.choice) << m.dy;
    }
    // Five items are there already and these eleven make 16. The next one is refused with -1 and
    // leaves the count as it was.
    for (u16 k = 5; k < 16; ++k) EXPECT_EQ(AddOverlayMenuItem("MORE", k, true), 0);
    EXPECT_EQ(AddOverlayMenuItem("SEVENTEENTH", 16, true), -1);
    EXPECT_EQ(OverlayMenuCount(), 16);
    EXPECT_STREQ(OverlayMenuItemText(15), "MORE");
    // A long text is kept to its 255 characters.
    ClearOverlayMenu();
    const std::string longText(300, 'L');
    AddOverlayMenuItem(longText.c_str(), 0, true);
    EXPECT_EQ(std::string(OverlayMenuItemText(0)), longText.substr(0, 255));
}

TEST_F(ScreensTest, SlidesShowInTurnUntilOneIsMissing) {
    OpenScreen(8);
    // The second argument picks the set: 1 shows the front slides and 0 the back ones. The front
    // set has two pictures, so the search for a third ends the show.
    ShowDemoPictures(window, 1);
    ASSERT_EQ(HeadlessFrames().size(), 2u);
    // Rows near the top, in the upper part and near the bottom, so that a picture cut short or
    // shifted would be noticed.
    for (u32 y : {0u, 100u, 470u}) {
        EXPECT_EQ(FrameRow(0, y), SlideRow(0, y)) << y;  // front00
        EXPECT_EQ(FrameRow(1, y), SlideRow(1, y)) << y;  // front01
    }
    // Faded in at the end, each slide shown for 100 waits of 12 ms.
    EXPECT_EQ(memcmp(FadeBuffer, PaletteCopy, 768), 0);
    HeadlessClearFrames();
    ShowDemoPictures(window, 0);
    ASSERT_EQ(HeadlessFrames().size(), 1u);
    EXPECT_EQ(FrameRow(0, 100), SlideRow(2, 100));  // back00 alone
    // Without the language's first slide nothing is shown.
    HeadlessClearFrames();
    // The language is part of the slide's file name, and language 1 has no slides in the generated
    // data.
    UserData.Language = 1;
    ShowDemoPictures(window, 1);
    EXPECT_EQ(HeadlessFrames().size(), 0u);
}

TEST_F(ScreensTest, EscEndsTheSlidesFadedOut) {
    OpenScreen(8);
    // The A does not bring the next slide, or there would be a second frame; Escape then ends the
    // show. Both keys are used up.
    Type({SC_A, SC_ESCAPE});
    ShowDemoPictures(window, 1);
    EXPECT_EQ(HeadlessFrames().size(), 1u);
    // 256 colours of three bytes, all at 0: the palette is left black.
    for (u32 k = 0; k < 768; ++k) ASSERT_EQ(FadeBuffer[k], 0) << k;
    EXPECT_EQ(KeyHit(), 0);
}

TEST_F(ScreensTest, MissingPicturesAreReportedAndTheScreenDrawnWithoutThem) {
    OpenScreen(8);
    // A plain picture that is missing presents nothing, while the ending and captioned screens
    // still present their two frames each. The frames are not cleared in between, which is why the
    // count goes 0, 2, 4.
    SimpleShowBuffer("z\\OW\\pics\\none.bif", window);
    EXPECT_NE(Shown().find("Could not find SimpleShowBuffer pic \"z\\OW\\pics\\none.bif\"\n"), std::string::npos);
    EXPECT_EQ(HeadlessFrames().size(), 0u);
    ShowEndingScreen("z\\OW\\pics\\gone.bif", window, true);
    EXPECT_NE(Shown().find("Could not load ending pic \"z\\OW\\pics\\gone.bif\"\n"), std::string::npos);
    EXPECT_EQ(HeadlessFrames().size(), 2u);
    ShowCaptionedPicture("z\\OW\\pics\\lost.bif", window);
    EXPECT_NE(Shown().find("Bif not found \"z\\OW\\pics\\lost.bif\"\n"), std::string::npos);
    EXPECT_EQ(HeadlessFrames().size(), 4u);
}

TEST_F(ScreensTest, PicturePathsLieUnderTheBasePath) {
    char path[PICTURE_PATH_BYTES];
    LoadingPicPath(path);
    EXPECT_STREQ(path, ".\\z\\OW\\pics\\demo\\loading.bif");
    PicturePath(path, "wait.bif");
    EXPECT_STREQ(path, ".\\z\\OW\\pics\\wait.bif");
    UserData.Language = 2;
    // The digits in the name are the language, 2, then the slide, 3; false picks the back set.
    // Unlike the two paths above, this one has no base path in front.
    SlidePath(path, sizeof path, false, 3);
    EXPECT_STREQ(path, "z\\OW\\pics\\demo\\back23.bif");
}

TEST_F(ScreensTest, TheRaceWinAndWaitScreensShowTheirPictures) {
    OpenScreen(8);
    ShowRaceWinScreen(window, 0, 0);
    // Each screen is presented twice, once for each buffer, so the wait screen's first frame is
    // number 2.
    ASSERT_EQ(HeadlessFrames().size(), 2u);
    EXPECT_EQ(FrameRow(0, 100), SlideRow(Picture("racew00"), 100));
    ShowWaitScreen(window);
    ASSERT_EQ(HeadlessFrames().size(), 4u);
    EXPECT_EQ(FrameRow(2, 100), SlideRow(Picture("wait"), 100));
    EXPECT_EQ(Shown().find("Could not"), std::string::npos);
    StopCdMusic();
}

TEST_F(ScreensTest, TheEndingPicturesComeInTurnEachWaitingForAKey) {
    OpenScreen(8);
    Type({SC_A, SC_A, SC_A, SC_A, SC_A});
    ShowEndingPictures(window);
    EXPECT_EQ(KeyHit(), 0) << "five waits took the five keys";
    // Each screen drawn twice, then one pass of its wait.
    ASSERT_EQ(HeadlessFrames().size(), 15u);
    const char *pictures[] = {"loading", "ending0", "ending1", "ending.bif"};
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(FrameRow(3 * k, 100), SlideRow(Picture(pictures[k]), 100)) << k;
    std::vector<u8> black(640, 0);
    EXPECT_EQ(FrameRow(12, 100), black);  // the captions alone
    EXPECT_EQ(Shown().find("Could not"), std::string::npos);
}

TEST_F(ScreensTest, CaptionsOutsideTheirRangeTakeTheNearestOne) {
    // The six difficulty texts start at 426 and the four game types at 432, so 2 gives 428 and
    // 434. Values below 0 take the first text and values beyond the end the last: 5 is still a
    // difficulty but already past the game types. 40000 would turn negative if cut to 16 bits and
    // wrongly give the first text.
    struct Case {
        i32 value;
        u32 difficulty, gameType;
    } cases[] = {{-3, 426, 432}, {0, 426, 432}, {2, 428, 434}, {3, 429, 435}, {5, 431, 435}, {6, 431, 435},
                 {40000, 431, 435}};
    for (const Case &k : cases) {
        EXPECT_STREQ(DifficultyText(k.value), GameText(k.difficulty)) << k.value;
        EXPECT_STREQ(GameTypeText(k.value), GameText(k.gameType)) << k.value;
    }
    // Race types below 0 count as practice and those above 2 as a race. Flag 0x10 turns practice
    // into free practice but changes nothing for a race.
    struct Session {
        i16 raceType;
        u32 flags, text;
    } sessions[] = {{0, 0, TEXT_PRACTICE}, {0, 0x10, TEXT_FREE_PRACTICE}, {-2, 0, TEXT_PRACTICE},
                    {1, 0, TEXT_QUALIFYING},  {2, 0x10, TEXT_RACE},       {9, 0, TEXT_RACE}};
    for (const Session &s : sessions) {
        GameConfig.RaceType = s.raceType;
        GameConfig.Flags = s.flags;
        EXPECT_STREQ(SessionNameText(), GameText(s.text)) << s.raceType;
    }
}

TEST_F(ScreensTest, DistancesReadInTheLanguagesUnit) {
    char text[32];
    // The distance is in centimetres: 453200 is 4.532 km, which reads as 4.53 KM, or 2.82 miles at
    // 1.609 km to the mile.
    FormatDistance(text, 453200);
    EXPECT_STREQ(text, "2.82 MILES");
    LanguageInfo.Languages[0].UseKM[0] = 1;
    FormatDistance(text, 453200);
    EXPECT_STREQ(text, "4.53 KM");
    // The first language is set to kilometres by now, so reading MILES here shows that an unknown
    // language does not borrow its setting.
    UserData.Language = 200;  // no such language: miles
    FormatDistance(text, 100000);
    EXPECT_STREQ(text, "0.62 MILES");
}

TEST_F(ScreensTest, TheLoadingKeepAliveRefreshesEvery32ndCallAfter10Ticks) {
    OpenScreen(8);
    SetTimerFrequency(100);
    // Static because the bar's callback is a plain function pointer, and a lambda that captures
    // cannot be one.
    static u32 bars;
    bars = 0;
    OpenLoadingBar(8, "loading.fff", 7, [](i16, i16) { ++bars; });
    // Counting starts over here, so draws made while the bar was being opened are left out.
    bars = 0;
    StartLoadingDisplay();
    // The time is looked at on calls 1, 33, 65, 97 and so on. Two of these fall in this run, but
    // no tick has gone by, so neither refreshes.
    for (int k = 0; k < 64; ++k) CallLoadCallback();  // no time passed
    EXPECT_EQ(bars, 0u);
    // 11 ticks at 100 a second, just over the 10 that must pass between refreshes.
    HeadlessAdvance(110000);
    CallLoadCallback();  // the 65th call, 11 ticks on
    EXPECT_EQ(bars, 1u);
    EXPECT_EQ(HeadlessFrames().size(), 1u);
    for (int k = 0; k < 32; ++k) CallLoadCallback();  // the 97th comes too soon
    EXPECT_EQ(bars, 1u);
    HeadlessAdvance(110000);
    // These are calls 98 to 128. Enough time has passed, but the next call that looks at the clock
    // is the 129th, made below.
    for (int k = 0; k < 31; ++k) CallLoadCallback();  // not a 32nd
    EXPECT_EQ(bars, 1u);
    CallLoadCallback();
    EXPECT_EQ(bars, 2u);
    StopLoadingDisplay();
    // Both conditions would be met here, 20 ticks and 64 calls, so only the stop can keep the bar
    // from being drawn.
    HeadlessAdvance(200000);
    for (int k = 0; k < 64; ++k) CallLoadCallback();
    EXPECT_EQ(bars, 2u);
    CloseLoadingBar();
}

TEST_F(ScreensTest, RemapTablesSpreadEachRangeOverItsColours) {
    u8 table[256];
    // A range gives the number of entries, the first entry, the number of colours and the first
    // colour. Entries 10 to 13 spread over 8 colours from 100, two apart: 100, 102, 104, 106. The
    // second range runs past 255, so its third entry is 0. A count of 0 ends the list; if the last
    // range were applied, entry 0 would become 0 instead of 52.
    const RemapRange ranges[] = {{4, 10, 8, 100}, {3, 254, 3, 50}, {0, 0, 0, 0}, {5, 0, 5, 0}};
    BuildColourRemap(table, ranges);
    // Entries outside the ranges, such as 9, 14 and 200, map to themselves.
    const u8 expected[][2] = {{9, 9},     {10, 100}, {11, 102}, {12, 104}, {13, 106}, {14, 14},
                              {254, 50},  {255, 51}, {0, 52},   {1, 1},    {200, 200}};
    for (const auto &e : expected) EXPECT_EQ(table[e[0]], e[1]) << (int)e[0];
    // Eight entries from 250 take the colours from 254 on, and both sides wrap at 256: 250 gets
    // 254, 252 gets 0, and entry 1, the last, gets 5. Entry 2 is not touched.
    FillColourRemap(table, 250, 8, 254);
    EXPECT_EQ(table[250], 254);
    EXPECT_EQ(table[251], 255);
    EXPECT_EQ(table[0], 4);
    EXPECT_EQ(table[1], 5);
    EXPECT_EQ(table[2], 2);
}

TEST_F(ScreensTest, PanelTextIsShadedOnlyWhileThePanelsAre) {
    OpenScreen(16);
    const u16 port = OpenSpritePort(0, 0, 640, 480, window);
    ASSERT_NE(port, 0xFFFF);
    SetCurrentSpritePort(port);
    // The ground is a mid grey, because shading could not darken black.
    SetPortClear(SpritePortPort(port), 0x7BEF);
    // The box reaches two pixels left of the text: that pixel tells.
    const i32 x = 100, y = 200;
    // The image holds three bytes a pixel. The one read, a pixel left of the text, lies in the box
    // but is not covered by a letter.
    auto boxPixel = [&]() {
        const RgbImage image = WindowRgb(window);
        const size_t at = ((size_t)(y + 2) * 640 + (x - 1)) * 3;
        return std::vector<u8>(image.pixels.begin() + at, image.pixels.begin() + at + 3);
    };
    ClearPort(SpritePortPort(port));
    const std::vector<u8> ground = boxPixel();
    // The filter setting applies only to panel text: plain shaded text gets its box even with the
    // filter at 0.
    struct Case {
        bool panel;
        u8 filter;
        bool shaded;
    } cases[] = {{true, 0, false}, {true, 1, true}, {false, 0, true}};
    for (const Case &k : cases) {
        // Cleared for each case, or the box of one case would still darken the ground in the next.
        ClearPort(SpritePortPort(port));
        GlobalInfo.FilterPanel = k.filter;
        if (k.panel) DrawPanelShadedText("PANEL", x, y, font);
        else DrawShadedText("PANEL", x, y, font);
        const std::vector<u8> seen = boxPixel();
        EXPECT_EQ(seen != ground, k.shaded) << k.panel << " " << (int)k.filter;
        // Shading must darken the ground, not merely change it; the green byte stands for all
        // three.
        if (k.shaded) EXPECT_LT(seen[1], ground[1]);
    }
    CloseSpritePort(port);
}

// What each picture must show (looked at 4x):
// - screen_loading: the loading picture's horizontal bands of greens and greys
//   with "LOADING" in white on black across the middle, and at x 40 from y 60,
//   one orange line every 24 rows over the picture: PRACTICE, LOADING, MEDIUM
//   SIMULATION, TYRE WEAR YES, DAMAGE NO, Qen Test Circuit, LAP LENGTH 2.82
//   MILES, BEST LAP NO TIME;
// - screen_slide: the first intro slide's columns through the colour ramps,
//   darker upwards, with "INTRO 1" in white on black;
// - screen_menu: black, five orange lines centred on the width and as a block
//   on the height: SCREEN RESOLUTION, "> 640 x 480 <", "! 800 x 600 !",
//   1024 x 768, EXIT;
// - screen_shaded: grey, "SHADED" centred 32 lines above the bottom over a
//   darker box two pixels wider on the left and three on the right.
TEST_F(ScreensTest, PictureScreensAt640x480x16) {
    OpenScreen(16);
    // These settings supply the caption lines: race type 0 gives PRACTICE, difficulty 2 MEDIUM,
    // game type 1 SIMULATION. With the four damage flags at 0 the line reads DAMAGE NO, and 4532
    // metres read as 2.82 MILES.
    GlobalInfo.UseLoadingText = 1;
    GameConfig.RaceType = 0;
    GameConfig.Difficulty = 2;
    GameConfig.GameType = 1;
    GameConfig.TyreWear = 1;
    GameConfig.RFlagDamageSteer = GameConfig.RFlagDamageRadiator = 0;
    GameConfig.RFlagDamageFatal = GameConfig.RFlagDamageFaring = 0;
    CurrentTrackInformation.LapLengthInMetres = 4532;
    char path[PICTURE_PATH_BYTES];
    LoadingPicPath(path);
    ShowCaptionedPicture(path, window);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "screen_loading", Goldens()));
    // Searches for the bare word, so it catches the different wordings of the missing-picture
    // reports, such as "Could not" and "Bif not found".
    EXPECT_EQ(Shown().find("not"), std::string::npos);

    ShowDemoPictures(window, 1);  // ends on the second slide
    ClearWindow(window);
    HeadlessClearFrames();
    UserData.Language = 0;
    SlidePath(path, sizeof path, true, 0);
    SimpleShowBuffer(path, window);
    EXPECT_EQ(HeadlessFrames().size(), 2u);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "screen_slide", Goldens()));

    const u16 port = OpenSpritePort(0, 0, 640, 480, window);
    ASSERT_NE(port, 0xFFFF);
    SetCurrentSpritePort(port);
    ClearWindow(window);
    ClearOverlayMenu();
    AddOverlayMenuItem("SCREEN RESOLUTION", 0, false);
    // The first selectable item, so the cursor is on it and drawing puts the > and < round it. The
    // exclamation marks of the next item are part of its own text.
    AddOverlayMenuItem("640 x 480", 1, true);
    AddOverlayMenuItem("! 800 x 600 !", 2, true);
    AddOverlayMenuItem("1024 x 768", 3, true);
    AddOverlayMenuItem("EXIT", 4, true);
    DrawOverlayMenu(font);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "screen_menu", Goldens()));
    // The pause menu's pointer goes just right of the marked line as drawn:
    // the line's text ends there and nothing of the menu lies beyond it.
    {
        const RgbImage image = WindowRgb(window);
        // A menu line is the height of the font plus 4 rows, which has to agree with the spacing
        // DrawOverlayMenu uses.
        const i32 line = StringHeight("A", font) + 4;
        i32 x = 0, y = 0;
        ASSERT_TRUE(OverlayMenuCursorEnd(font, &x, &y));
        // The block of five lines is centred on the 480 rows. If a line were 14 high, the block
        // would start at (480 - 70) / 2 = 205 and the second line at 219.
        EXPECT_EQ(y, (480 - 5 * line) / 2 + line);  // "> 640 x 480 <", the second line
        // Counts the pixels that are not black between two columns, over the height of the marked
        // line.
        auto lit = [&](i32 from, i32 to) {
            u32 n = 0;
            for (i32 row = y; row < y + line; ++row)
                for (i32 col = from; col < to; ++col) {
                    const u8 *p = &image.pixels[((size_t)row * 640 + (size_t)col) * 3];
                    n += (p[0] | p[1] | p[2]) != 0;
                }
            return n;
        };
        // The end must be tight: some ink within the 8 columns before x, and none from x to the
        // right edge.
        EXPECT_GT(lit(x - 8, x), 0u);
        EXPECT_EQ(lit(x, 640), 0u);
    }

    ClearWindow(window);
    WindowPointer(window);
    // A lighter ground shows the shading.
    SetPortClear(SpritePortPort(port), 0x7BEF);
    ClearPort(SpritePortPort(port));
    // -1 asks for the default place: centred across the width for x, and 32 lines above the bottom
    // for y.
    DrawShadedText("SHADED", -1, -1, font);
    EXPECT_TRUE(raster_test::MatchesGolden(WindowRgb(window), "screen_shaded", Goldens()));
    CloseSpritePort(port);
}

}  // namespace
