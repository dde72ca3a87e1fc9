// Services kept with the screen code: the replace question, lower-casing, the
// timer rate from a divisor, byte readers, and the screen clear.
#include "engine/display2d/screen_services.h"
#include <cmath>
#include "engine/core/file.h"
#include "engine/core/timer.h"
#include "engine/display2d/file_bytes.h"
#include "engine/display2d/screen_mode.h"
#include "tests/engine/display2d/screen_fixture.h"

namespace {

class ScreenServicesTest : public ScreenTest {};

TEST_F(ScreenServicesTest, ReplaceQuestionAsksUntilAnswered) {
    Open();
    const u8 SC_A = 30, SC_X = 45;
    HeadlessTypeKeys({SC_X, SC_N});
    EXPECT_EQ(ConfirmReplace("snap.raw"), 0);
    EXPECT_EQ(Console(), "File snap.raw exists. Replace? (y/n/a)\n"
                         "File snap.raw exists. Replace? (y/n/a)\n");
    HeadlessTypeKeys({SC_Y});
    EXPECT_EQ(ConfirmReplace("a"), 1);
    EXPECT_EQ(SystemFlags & SF_REPLACE_ALL, 0u);
    HeadlessTypeKeys({SC_A});
    EXPECT_EQ(ConfirmReplace("a"), 1);
    EXPECT_NE(SystemFlags & SF_REPLACE_ALL, 0u);
    HeadlessClearConsole();
    EXPECT_EQ(ConfirmReplace("b"), 1); // all: no more questions
    EXPECT_EQ(Console(), "");
}

// Without the platform keyboard the console answers; a console that has run
// dry can never say yes, so the end of its input answers N at once.
TEST_F(ScreenServicesTest, ReplaceQuestionOnTheConsole) {
    Open(0x18 | 2);
    HeadlessConsoleInput("xY");
    EXPECT_EQ(ConfirmReplace("a"), 1);
    EXPECT_EQ(Console(), "File a exists. Replace? (y/n/a)\n"
                         "File a exists. Replace? (y/n/a)\n");
    HeadlessClearConsole();
    // A wait that starves is answered, so a question asked for ever still ends.
    HeadlessSetStarvedHandler([](const char *) { HeadlessConsoleInput("n"); });
    EXPECT_EQ(ConfirmReplace("b"), 0);
    EXPECT_EQ(Console(), "File b exists. Replace? (y/n/a)\n");
}

TEST_F(ScreenServicesTest, LowerCaseInPlace) {
    char text[] = "Snap.RAW 12";
    EXPECT_EQ(StringToLower(text), 0);
    EXPECT_STREQ(text, "snap.raw 12");
    EXPECT_EQ(StringToLower(nullptr), 0);
}

TEST_F(ScreenServicesTest, TimerRateFromTheCounterDivisor) {
    struct Case {
        u8 high, low;
        u32 rate;
    };
    const Case cases[] = {
        {0x42, 0x96, 70},  // 17046
        {0x2E, 0x9C, 100}, // 11932
        {0, 1, 1193280},
        {0, 0, 18}, // 0 counts as 65536
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SetTimerDivisor(c.high, c.low), c.rate);
        EXPECT_EQ(TimerRate, c.rate);
        EXPECT_FLOAT_EQ(TimerInverse, 1.0f / (float)c.rate);
    }
}

TEST_F(ScreenServicesTest, ByteReaders) {
    Open();
    WriteFile("bytes.bin", std::string("\x12\x34\x56\x78\xAB\xCD\x01\x02\xFF", 9));
    u16 h = FileOpen("bytes.bin", "rb");
    ASSERT_NE(h, NO_HANDLE);
    EXPECT_EQ(FileReadLongBE(h), 0x12345678u);
    EXPECT_EQ(FileReadWordBE(h), 0xABCD);
    EXPECT_EQ(FileReadWord(h), 0x0201);
    EXPECT_EQ(FileReadByte(h), 0xFF);
    EXPECT_EQ(FileReadByte(h), 0xFFFF); // none left
    EXPECT_EQ(FileReadWordBE(h), 0);
    EXPECT_EQ(FileReadLongBE(h), 0u);
    FileClose(h);
}

TEST_F(ScreenServicesTest, ClearScreenClearsAndFlipsTheCurrentWindow) {
    Open();
    ClearScreen(); // no window: nothing to clear
    EXPECT_TRUE(HeadlessFrames().empty());
    HeadlessCapturePixels(true);
    ASSERT_EQ(SetScreenMode(320, 200, 8), 0);
    ASSERT_EQ(OpenWindow(320, 200, 8, 0, 0), 0);
    Poke(319, 199, 7);
    Poke(0, 0, 7);
    ClearScreen();
    ASSERT_EQ(HeadlessFrames().size(), 1u);
    EXPECT_EQ(FramePixel(LastFrame(), 319, 199), 0u);
    EXPECT_EQ(FramePixel(LastFrame(), 0, 0), 0u);
}

} // namespace
