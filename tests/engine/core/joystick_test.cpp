// Joystick reads through the headless devices, calibration and time-outs.
#include <gtest/gtest.h>
#include "engine/core/config.h"
#include "engine/core/joystick.h"
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "tests/support/fixture.h"

namespace {

// Checks the joystick calls against headless devices whose position and buttons each test sets by
// hand. The fixture opens the system first, and a failed open stops the test in SetUp. Calibration
// depends on the joystick bits in SystemFlags, and both it and the time-outs leave their results
// in globals that the tests set or read directly.
class JoystickTest : public QenTest {
  protected:
    void SetUp() override {
        QenTest::SetUp();
        ASSERT_EQ(OpenQuietSystem(), 0);
    }
};

TEST_F(JoystickTest, ReadsBothJoysticksIntoSeparateBits) {
    HeadlessSetJoystickCount(2);
    HeadlessSetJoystick(0, 10, 20, 0x5);
    HeadlessSetJoystick(1, 30, 40, 0x3);
    i32 x = 0, y = 0;
    EXPECT_EQ(ReadJoystick1(&x, &y), 0x5u);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The second joystick's buttons sit four bits higher: 0x3 comes back as 0x30, so the joint
    // read gives 0x5 | 0x30 = 0x35.
    EXPECT_EQ(ReadJoystick2(&x, &y), 0x30u);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    x = y = 0;
    EXPECT_EQ(ReadJoysticks(&x, &y), 0x35u);
    EXPECT_EQ(x, 30); // the second read leaves its position
    EXPECT_EQ(JoystickButtons1(), 0x5u);
    EXPECT_EQ(JoystickButtons2(), 0x30u);
}

TEST_F(JoystickTest, CalibrationWithoutAJoystickChangesNothing) {
    SystemFlags &= ~(u32)(SF_JOYSTICK1 | SF_JOYSTICK2);
    JoystickTolerance = JoystickTolerance1 = JoystickTolerance2 = 100;
    EXPECT_EQ(CalibrateJoysticks(), -1);
    EXPECT_EQ(JoystickTolerance, 100);
    EXPECT_EQ(JoystickTolerance1, 100);
    EXPECT_EQ(JoystickTolerance2, 100);
}

TEST_F(JoystickTest, CalibrationMakesOnePassAndSharesTheTolerance) {
    HeadlessSetJoystickCount(1);
    SystemFlags |= SF_JOYSTICK1;
    JoystickTolerance = 100;
    // The 7s differ from the shared 100 to show which value calibration starts from: all three end
    // at 115.
    JoystickTolerance1 = JoystickTolerance2 = 7;
    u32 blanks = HeadlessVerticalBlanks();
    EXPECT_EQ(CalibrateJoysticks(), 0);
    EXPECT_EQ(JoystickTolerance, 115);
    EXPECT_EQ(JoystickTolerance1, 115);
    EXPECT_EQ(JoystickTolerance2, 115);
    EXPECT_EQ(HeadlessVerticalBlanks(), blanks + 1);
    SystemFlags &= ~(u32)SF_JOYSTICK1;
}

TEST_F(JoystickTest, Timeouts) {
    SetJoystickTimeouts(1234);
    EXPECT_EQ(GetJoystickTimeout(), 1234);
    EXPECT_EQ(JoystickTimeout1, 1234);
    EXPECT_EQ(JoystickTimeout2, 1234);
    // Setting one joystick's time-out leaves the shared value at 1234.
    EXPECT_EQ(SetJoystickTimeout1(5), 5);
    EXPECT_EQ(SetJoystickTimeout2(6), 6);
    EXPECT_EQ(JoystickTimeout, 1234);
    EXPECT_EQ(JoystickTimeout1, 5);
    EXPECT_EQ(JoystickTimeout2, 6);
}

} // namespace
