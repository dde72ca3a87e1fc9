// The one-line editor with scripted keys: typing, deleting, limits on length,
// width and digits, Escape putting the text back, and a frame per key.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "tests/engine/display2d/sprite_fixture.h"

namespace {

constexpr u8 A = 30, B = 48, C = 46, ONE = 2, TWO = 3, MINUS = 12, BACKSPACE = 14, ENTER = SC_ENTER,
             ESCAPE = SC_ESCAPE, SPACE = SC_SPACE, F1 = 59;

class EditTextLineTest : public Layer2dTest {
  protected:
    void SetUp() override {
        Layer2dTest::SetUp();
        OpenLayer(128, 16, 8);
        WriteFont("small.fff", GeneratedFont(FONT_SMALL8));
        font = OpenFont("small.fff", NO_HANDLE, 0);
        HeadlessClearFrames();
    }

    // Edits text (in a 400-byte buffer) with the keys pressed beforehand.
    i16 Edit(std::string &text, const std::vector<u8> &keys, u16 maxLength = 20, i16 maxWidth = -1,
             u16 digitsOnly = 0) {
        char buffer[400] = {};
        strcpy(buffer, text.c_str());
        HeadlessTypeKeys(keys);
        i16 result = EditTextLine(buffer, maxLength, maxWidth, 2, 2, font, window, '_', digitsOnly,
                                  0, nullptr, nullptr, nullptr, nullptr);
        text = buffer;
        return result;
    }

    u16 font = NO_HANDLE;
};

TEST_F(EditTextLineTest, KeysAreTypedAndDeletedUntilEnter) {
    std::string text = "X";
    EXPECT_EQ(Edit(text, {A, B, BACKSPACE, C, SPACE, ONE, F1, ENTER}), 0);
    EXPECT_EQ(text, "XAC 1");
    // One frame before each key.
    EXPECT_EQ(HeadlessFrames().size(), 8u);
}

TEST_F(EditTextLineTest, EscapePutsTheTextBackAsItWas) {
    std::string text = "LAP";
    EXPECT_EQ(Edit(text, {BACKSPACE, BACKSPACE, BACKSPACE, BACKSPACE, A, ESCAPE}), -1);
    EXPECT_EQ(text, "LAP");
    // A text longer than the limit is edited as its first characters and
    // comes back whole.
    text = "ABCDEFG";
    EXPECT_EQ(Edit(text, {BACKSPACE, C, ESCAPE}, 4), -1);
    EXPECT_EQ(text, "ABCDEFG");
    EXPECT_EQ(Edit(text, {BACKSPACE, C, ENTER}, 4), 0);
    EXPECT_EQ(text, "ABCC");
}

TEST_F(EditTextLineTest, LengthWidthAndDigitLimitsHoldBackKeys) {
    std::string text;
    EXPECT_EQ(Edit(text, {A, B, C, A, B, ENTER}, 3), 0);
    EXPECT_EQ(text, "ABC");
    // Text and cursor must stay narrower than 20: cells are 6 wide.
    text.clear();
    EXPECT_EQ(Edit(text, {A, A, A, A, ENTER}, 20, 20), 0);
    EXPECT_EQ(text, "AAA");
    text.clear();
    EXPECT_EQ(Edit(text, {ONE, A, MINUS, SPACE, TWO, ENTER}, 20, -1, 1), 0);
    EXPECT_EQ(text, "1-2");
}

// Without the platform keyboard the keys come from the console; its end
// leaves the editor as Escape does, with the text put back.
TEST_F(EditTextLineTest, ConsoleKeysEditAndTheEndOfInputEscapes) {
    CloseKeyboard();
    char buffer[32] = "X";
    HeadlessConsoleInput("ab\b1 \n");
    EXPECT_EQ(EditTextLine(buffer, 20, -1, 2, 2, font, window, '_', 0, 0, nullptr, nullptr, nullptr,
                           nullptr),
              0);
    EXPECT_STREQ(buffer, "XA1 ");
    HeadlessClearFrames();
    // A wait that starves is answered, so an editor that never stops still ends.
    HeadlessSetStarvedHandler([](const char *) { HeadlessConsoleInput("\x1b"); });
    HeadlessConsoleInput("c");
    EXPECT_EQ(EditTextLine(buffer, 20, -1, 2, 2, font, window, '_', 0, 0, nullptr, nullptr, nullptr,
                           nullptr),
              -1);
    EXPECT_STREQ(buffer, "XA1 ");
    EXPECT_EQ(HeadlessFrames().size(), 2u); // before "c" and before the end
}

u32 Pressed;
void PressUntil300(const char *) {
    HeadlessPressKey(++Pressed < 300 ? A : ENTER);
}

TEST_F(EditTextLineTest, TheLengthStaysWithinTheEditorsBuffers) {
    Pressed = 0;
    HeadlessSetStarvedHandler(PressUntil300);
    std::string text;
    EXPECT_EQ(Edit(text, {}, 1000), 0);
    EXPECT_EQ(text, std::string(254, 'A'));
}

std::vector<std::pair<void *, void *>> Calls;
void Record(void *a, void *b) {
    Calls.push_back({a, b});
}

TEST_F(EditTextLineTest, TheCallbackRunsBeforeEachDrawingAndTheTextIsShown) {
    Calls.clear();
    char buffer[32] = "A";
    int first = 1, second = 2;
    HeadlessCapturePixels(true);
    HeadlessTypeKeys({B, ENTER});
    EXPECT_EQ(EditTextLine(buffer, 10, -1, 0, 0, font, window, '_', 0, 0, nullptr, Record, &first,
                           &second),
              0);
    EXPECT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0], std::make_pair((void *)&first, (void *)&second));
    // The last frame shows "AB_" as DrawString draws it.
    std::vector<u8> shown = HeadlessFrames().back().pixels;
    ASSERT_NE(std::count(shown.begin(), shown.end(), 0), (long)shown.size());
    ClearWindow(window);
    DrawString("AB_", 0, 0, font, 0);
    for (i32 y = 0; y < 10; ++y)
        for (i32 x = 0; x < 24; ++x)
            ASSERT_EQ(shown[(size_t)y * 128 + x], Pixel(x, y)) << x << ", " << y;
}

} // namespace
