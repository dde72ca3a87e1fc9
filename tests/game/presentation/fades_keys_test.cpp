// Fades run only on a change of direction, the key table sees a press for one
// frame, and lap times and gaps print in their two forms.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "engine/core/keys.h"
#include "engine/core/timer.h"
#include "engine/display2d/palette.h"
#include "engine/display2d/screen_palette.h"
#include "game/presentation/lap_time_text.h"
#include "game/presentation/race_keys_table.h"
#include "game/presentation/screen_fades.h"
#include "game/track/time_format.h"
#include "platform/host/headless/headless.h"
#include "platform/platform.h"
#include "tests/game/race/race_fixture.h"

namespace {

constexpr u8 SC_O = 0x18, SC_P = 0x19;

class FadesTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        SetCurrentPalette(OpenPalette(nullptr));
        ASSERT_EQ(LoadPalette("z/misc/palette.pal"), 0);
        ResetFades();
        ResetPaletteFade();
    }
    static bool Black() {
        for (u32 i = 0; i < 768; ++i)
            if (FadeBuffer[i]) return false;
        return true;
    }
};

TEST_F(FadesTest, ABlockingFadeRunsOnlyWhenTheDirectionChanges) {
    StartFade(-8);
    EXPECT_TRUE(Black());
    FadeBuffer[0] = 77;
    FadeScreenOut(8);  // a second fade-out in a row does nothing
    EXPECT_EQ(FadeBuffer[0], 77);
    FadeScreenIn(8);
    EXPECT_FALSE(Black());
    EXPECT_EQ(memcmp(FadeBuffer, PaletteCopy, 768), 0);
}

TEST_F(FadesTest, AStepwiseFadeRestartsOnlyOnAChangeAndEndsItsRunningFlag) {
    StartPaletteFade(8);
    EXPECT_TRUE(FadeRunning());
    StepFade();
    StepFade();
    EXPECT_EQ(FadeIndex, 2u);
    StartPaletteFade(8);  // same direction: the running fade goes on
    EXPECT_EQ(FadeIndex, 2u);
    StartPaletteFade(-4);
    EXPECT_EQ(FadeIndex, 0u);
    for (int k = 0; k < 3; ++k) StepFade();
    EXPECT_TRUE(FadeRunning());
    StepFade();
    EXPECT_FALSE(FadeRunning());
    EXPECT_TRUE(FadeFinished());
    EXPECT_TRUE(Black());
}

// The display's frames a fade waits for are not the game's time: a race frame
// that steps a fade is as long for the race as one that does not.
TEST_F(FadesTest, TheGameClockStandsStillWhileAFadeWaits) {
    SetTimerFrequency(100);
    const u32 blanks = HeadlessVerticalBlanks();
    const u32 clock = ReadTimer();
    StartFade(-8);
    StartPaletteFade(8);
    StepFade();
    StepFade();
    EXPECT_EQ(HeadlessVerticalBlanks(), blanks + 10);
    EXPECT_EQ(ReadTimer(), clock);
    HeadlessAdvance(40000);
    EXPECT_EQ(ReadTimer(), clock + 4);
}

// A fade inside the pause menu leaves the menu's hold on the clock in place:
// the time after it is still not the race's.
TEST_F(FadesTest, AFadeWhileTheClockIsHeldLeavesItHeld) {
    SetTimerFrequency(100);
    const u32 clock = ReadTimer();
    WPauseGameTime();
    StartFade(-8);
    EXPECT_TRUE(WGameTimePaused());
    HeadlessAdvance(40000);
    WResumeGameTime();
    // The whole held stretch, the fade and the menu time after it, is taken out.
    EXPECT_EQ(ReadTimer(), clock);
    HeadlessAdvance(40000);
    EXPECT_EQ(ReadTimer(), clock + 4);
}

TEST_F(FadesTest, ThePaletteShownWholeEndsAStepwiseFadeAndCountsAsFadedIn) {
    StartPaletteFade(-8);
    StepFade();
    ShowPaletteAtOnce();
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(PaletteFadeRunning(), 0u);
    const u32 index = FadeIndex;
    StepFade();  // nothing left to step
    EXPECT_EQ(FadeIndex, index);
    EXPECT_EQ(memcmp(PaletteCopy, CurrentPalette->Rgb, 768), 0);
    FadeBuffer[0] = 77;
    FadeScreenIn(8);  // already in
    EXPECT_EQ(FadeBuffer[0], 77);
    FadeScreenOut(8);
    EXPECT_TRUE(Black());
}

TEST_F(FadesTest, AResetEndsAStepwiseFadeAndForgetsTheDirection) {
    StartPaletteFade(-8);
    StepFade();
    ResetFades();
    EXPECT_FALSE(FadeRunning());
    EXPECT_EQ(PaletteFadeRunning(), 0u);
    FadeBuffer[0] = 77;
    FadeScreenOut(8);  // after the reset a fade-out is seen again
    EXPECT_TRUE(Black());
}

TEST_F(FadesTest, AKeyIsNewlyPressedForOneFrame) {
    UpdateKeyTable();
    EXPECT_FALSE(KeyNewlyPressed(SC_O));
    HeadlessPressKey(SC_O);
    UpdateKeyTable();
    EXPECT_TRUE(KeyNewlyPressed(SC_O));
    EXPECT_FALSE(KeyNewlyPressed(SC_P));
    UpdateKeyTable();
    EXPECT_FALSE(KeyNewlyPressed(SC_O));  // still held: not new
    HeadlessReleaseKey(SC_O);
    UpdateKeyTable();
    HeadlessPressKey(SC_O);
    UpdateKeyTable();
    EXPECT_TRUE(KeyNewlyPressed(SC_O));
    HeadlessReleaseKey(SC_O);
}

TEST(LapTimeText, TimesAndGapsPrintInTheirForms) {
    struct Case {
        i32 time;
        bool sign;
        const char *text;
    };
    for (Case k : {Case{-12345, true, "- 2:03.45"}, Case{4512, true, "+ 45.12"}, Case{4512, false, "45.12"},
                   Case{0, true, "+ 0.00"}, Case{8345, false, "1:23.45"},
                   Case{(i32)0x80000000, true, "- 357913:56.48"}}) {
        char out[16];
        FormatLapTime(k.time, out, k.sign);
        EXPECT_STREQ(out, k.text) << k.time;
    }
    char out[16];
    EXPECT_STREQ(FormatTime(out, 0x7FFFFFFF), "0:00.00");
}

}  // namespace
