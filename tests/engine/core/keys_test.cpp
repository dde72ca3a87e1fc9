// The key ring as the engine reads it: GetKey's two forms, WaitForKey, and the
// console fallback without the platform keyboard.
#include <string>
#include "engine/core/keys.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/host/host.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

class KeysTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenSystem(0x18), 0);
        ASSERT_TRUE(SystemFlags & SF_KEYBOARD);
    }
};

TEST_F(KeysTest, WaitingKeysComeBackAsBareScanCodesInOrder) {
    HeadlessTypeKeys({SC_Q, 0x1E, 0xC8});
    ASSERT_EQ(KeyHit(), 1);  // one pump fills the ring
    EXPECT_EQ(GetKey(), SC_Q);
    EXPECT_EQ(GetKey(), 0x1E);
    EXPECT_EQ(GetKey(), 0xFFC8);  // extended codes come back sign-extended
    EXPECT_EQ(KeyHit(), 0);
}

TEST_F(KeysTest, EmptyRingPumpsAndReturnsTheCharacterInTheHighByte) {
    HeadlessPressKey(SC_Q);
    EXPECT_EQ(GetKey(), 0x5110);
}

TEST_F(KeysTest, WaitForKeyDropsOtherKeys) {
    HeadlessTypeKeys({SC_N, SC_SPACE, SC_Y, SC_Q});
    EXPECT_EQ(WaitForKey(SC_Y), ('Y' << 8) | SC_Y);
    EXPECT_EQ(GetKey(), SC_Q);  // keys after the wanted one stay
}

TEST_F(KeysTest, DiscardKeysEmptiesTheRing) {
    HeadlessTypeKeys({2, 3, 4});
    DiscardKeys();
    EXPECT_EQ(KeyHit(), 0);
}

TEST_F(KeysTest, KeyDownReadsTheHeldState) {
    HeadlessPressKey(0x2A);
    EXPECT_NE(KeyDown(0x2A), 0);
    HeadlessReleaseKey(0x2A);
    EXPECT_EQ(KeyDown(0x2A), 0);
}

TEST(ScanToCharTable, KnownCodes) {
    struct Case {
        u8 scan;
        u8 ch;
    };
    const Case cases[] = {{1, 27},    {2, '1'},  {11, '0'}, {14, 8},    {15, 9},   {16, 'Q'},
                          {28, 13},   {30, 'A'}, {41, '`'}, {43, '\\'}, {53, '?'}, {57, ' '},
                          {71, '7'},  {77, '6'}, {80, 4},   {29, 0},    {87, 0},   {0xC8, 0}};
    for (const Case &c : cases) EXPECT_EQ(ScanToChar[c.scan], c.ch) << (int)c.scan;
    EXPECT_EQ(ConsoleCharToScan('y'), SC_Y);
    EXPECT_EQ(ConsoleCharToScan('N'), SC_N);
    EXPECT_EQ(ConsoleCharToScan('q'), SC_Q);
    EXPECT_EQ(ConsoleCharToScan(-1), 0);
}

class ConsoleKeysTest : public QenTest {};

// GetKey gives the character typed, and -1 at the end of input; WaitForKey
// gives the key's scan code in its low byte, as with the platform keyboard.
TEST_F(ConsoleKeysTest, WithoutThePlatformKeyboardKeysComeFromTheConsole) {
    ASSERT_EQ(OpenSystem(0x18 | 2), 0);
    ASSERT_FALSE(SystemFlags & SF_KEYBOARD);
    HeadlessConsoleInput("yq");
    EXPECT_EQ(KeyHit(), 1);
    EXPECT_EQ(GetKey(), 'y');
    EXPECT_EQ(WaitForKey(0) & 0xFF, SC_Q);
    EXPECT_EQ(KeyHit(), 0);
    EXPECT_EQ(GetKey(), 0xFFFF);
}

// A console that cannot tell a waiting character from the end of its input
// (standard input at its end polls as readable for ever).
u32 WaitingAsked;
i32 AlwaysWaiting() {
    return ++WaitingAsked < 1000 ? 1 : 0; // gives up in the end, so a fault fails the test
}

TEST_F(ConsoleKeysTest, DiscardingStopsAtTheEndOfInput) {
    ASSERT_EQ(OpenSystem(0x18 | 2), 0);
    HeadlessConsoleInput("ab");
    HostDriver *host = CurrentHost();
    i32 (*waiting)() = host->consoleCharWaiting;
    host->consoleCharWaiting = AlwaysWaiting;
    WaitingAsked = 0;
    DiscardKeys();
    host->consoleCharWaiting = waiting;
    EXPECT_EQ(WaitingAsked, 3u); // two characters and then the end
    EXPECT_EQ(GetKey(), 0xFFFF);
}

} // namespace
