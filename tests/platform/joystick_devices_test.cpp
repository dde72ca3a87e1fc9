// Game controllers: the device list made at open, reads with a dead zone, the
// background, and the constant force with its magnitude and direction.
#include <string>
#include "engine/core/system.h"
#include "platform/host/headless/headless.h"
#include "platform/joysticks.h"
#include "platform/platform.h"
#include "tests/support/fixture.h"

namespace {

// Plays the hardware through the Headless setters and checks what the joystick calls make of it,
// by return values, console text and the recorded force. The fixture sets the console flag, stick
// count, name and force capability before WOpenSystem, because that call lists the devices and
// prints them. WOpenJoysticks is left to the tests, since before it a stick gives only the neutral
// answer. Controllers have their own numbering from 0, so controller 0 is entry 2 of InputDevices,
// after the keyboard and the mouse. Tear-down closes the joysticks before the system.
struct JoystickDeviceTest : QenTest {
    void SetUp() override {
        QenTest::SetUp();
        SystemFlags |= SF_CONSOLE;
        HeadlessSetJoystickCount(2);
        HeadlessSetJoystickName(0, "Wheel");
        HeadlessSetJoystickForceCapable(0, true);
        ASSERT_EQ(WOpenSystem(), 1);
    }
    void TearDown() override {
        WCloseJoysticks();
        WCloseSystem();
        QenTest::TearDown();
    }
};

// The list holds every attached device: the keyboard and the mouse, then the
// game controllers.
TEST_F(JoystickDeviceTest, OpenListsEveryControllerAndSetsUpEachOne) {
    EXPECT_NE(HeadlessConsoleText().find(
                  "0> Instance : Keyboard\n0> Product : Keyboard\n"
                  "1> Instance : Mouse\n1> Product : Mouse\n"
                  "2> Instance : Joystick 1\n2> Product : Wheel\n"
                  "3> Instance : Joystick 2\n3> Product : Headless joystick 2\n"),
              std::string::npos)
        << HeadlessConsoleText();
    ASSERT_EQ(NumInputDevices, 4u);
    const u32 types[] = {INPUT_DEVICE_KEYBOARD, INPUT_DEVICE_MOUSE, INPUT_DEVICE_JOYSTICK,
                         INPUT_DEVICE_JOYSTICK};
    // Only the low byte of DevType is compared, so the bits above it may differ without failing
    // the test.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(InputDevices[i].DevType & 0xFF, types[i]) << i;
    HeadlessClearConsole();
    ASSERT_EQ(WOpenJoysticks(), 0);
    // The text is compared whole, which is why the console is cleared first. The force lines come
    // once although two controllers are attached, since only controller 0 was made force capable.
    EXPECT_EQ(
        HeadlessConsoleText(),
        "Joystick found.. 0\nForceFeedback device found..\nGuid for constant force found..\n");
    EXPECT_EQ(WGetJoystickCount(), 2u);
    EXPECT_STREQ(WGetJoystickName(0), "Wheel");
    // Valid numbers run from 0 to the count less one; 2 is the first past the end, and both sides
    // of the range answer null.
    EXPECT_EQ(WGetJoystickName(2), nullptr);
    EXPECT_EQ(WGetJoystickName(-1), nullptr);
    EXPECT_EQ(WJoystickHasForce(0), 1);
    EXPECT_EQ(WJoystickHasForce(1), 0);

    // The second record is usable too.
    HeadlessSetJoystickDevice(1, 100, 65535, 27000, 0x80000001);
    i32 x = 0, y = 0;
    u32 hat = 0;
    // The lowest and the highest button bit are set together, so the whole 32-bit mask has to come
    // through.
    EXPECT_EQ(WReadJoystickDevice(1, &x, &y, &hat), 0x80000001u);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 65535);
    EXPECT_EQ(hat, 27000u);
}

// Eight devices at most: with the keyboard and the mouse, six controllers. The
// controllers listed are the first six, and each reads its own stick.
TEST_F(JoystickDeviceTest, AFullListKeepsTheFirstControllers) {
    // The system was opened with two controllers, so the full list expected below also shows that
    // WOpenJoysticks takes in the sticks attached by then.
    HeadlessSetJoystickCount(8);
    for (i32 i = 0; i < 8; ++i) {
        // Each stick gets values of its own, so a mix-up shows: stick 3 must answer x 3000 and
        // button mask 8.
        HeadlessSetJoystickDevice(i, i * 1000, 0, 0xFFFFFFFF, 1u << i);
        HeadlessSetJoystickName(i, "Stick " + std::to_string(i));
    }
    ASSERT_EQ(WOpenJoysticks(), 0);
    EXPECT_EQ(NumInputDevices, MAXINPUTDEVICES);
    ASSERT_EQ(WGetJoystickCount(), 6u);
    for (i32 j = 0; j < 6; ++j) {
        i32 x = -1, y = -1;
        // The hat pointer may be null when the caller does not want it. Both axes start at -1, a
        // value no stick gives, so an x left unwritten is caught.
        EXPECT_EQ(WReadJoystickDevice(j, &x, &y, nullptr), 1u << j);
        EXPECT_EQ(x, j * 1000);
        EXPECT_EQ(WGetJoystickName(j), "Stick " + std::to_string(j));
    }
}

TEST_F(JoystickDeviceTest, UnreadableJoysticksAnswerCentredWithNoButtons) {
    // The stick is pushed into a corner with four buttons down, so a real reading cannot be taken
    // for the neutral one.
    HeadlessSetJoystickDevice(0, 0, 0, 9000, 0xF);
    i32 x = 1, y = 1;
    u32 hat = 1;
    // An unreadable stick gives no error code: the buttons are 0, as for a stick at rest, and the
    // outputs are still written, with 32768 as the middle of 0 to 65535.
    EXPECT_EQ(WReadJoystickDevice(0, &x, &y, &hat), 0u); // not set up yet
    EXPECT_EQ(x, 32768);
    EXPECT_EQ(hat, 0xFFFFFFFFu);
    ASSERT_EQ(WOpenJoysticks(), 0);
    EXPECT_EQ(WReadJoystickDevice(0, &x, &y, &hat), 0xFu);
    EXPECT_EQ(WReadJoystickDevice(5, &x, &y, &hat), 0u);
    EXPECT_EQ(WReadJoystickDevice(-1, &x, &y, &hat), 0u);

    // In the background nothing stays pressed.
    HeadlessSetActive(false);
    EXPECT_EQ(WReadJoystickDevice(0, &x, &y, &hat), 0u);
    EXPECT_EQ(x, 32768);
    EXPECT_EQ(y, 32768);
    HeadlessSetActive(true);
    // Nothing is called between coming to the front and this read, so the read itself has to get
    // the device back.
    EXPECT_EQ(WReadJoystickDevice(0, &x, &y, &hat), 0xFu);
    EXPECT_EQ(x, 0);
}

TEST_F(JoystickDeviceTest, DeadZoneCentresSmallDeflectionsAndKeepsTheEnds) {
    ASSERT_EQ(WOpenJoysticks(), 0);
    // The zone is given in ten-thousandths of the way from the centre to an end. 10000 is accepted
    // further down, so 10001 is the first value too large.
    EXPECT_EQ(WSetJoystickDeadZone(0, 10001), -1);
    EXPECT_EQ(WSetJoystickDeadZone(0, -1), -1);
    EXPECT_EQ(WSetJoystickDeadZone(7, 1000), -1);
    ASSERT_EQ(WSetJoystickDeadZone(0, 2500), 0); // a quarter of each half
    // A quarter of 32768 is 8192, and a deflection of exactly that still counts as centred. Beyond
    // it the remaining 24576 steps are stretched over the whole half: 12288 past the edge is
    // halfway, so 16384 from the centre. The upper end lies only 32767 above the centre, yet must
    // still come out as 65535.
    struct Case {
        i32 raw, expected;
    } cases[] = {
        {32768, 32768},
        {32768 + 8191, 32768},
        {32768 - 8192, 32768},
        {65535, 65535},
        {0, 0},
        {32768 + 8192 + 24576 / 2, 32768 + 16384},
    };
    for (const Case &c : cases) {
        HeadlessSetJoystickDevice(0, c.raw, c.raw, 0xFFFFFFFF, 0);
        i32 x = -1, y = -1;
        WReadJoystickDevice(0, &x, &y, nullptr);
        EXPECT_EQ(x, c.expected) << c.raw;
        EXPECT_EQ(y, c.expected) << c.raw;
    }
    // A zone of the whole half centres even a stick pushed right to its ends.
    ASSERT_EQ(WSetJoystickDeadZone(0, 10000), 0);
    HeadlessSetJoystickDevice(0, 65535, 0, 0xFFFFFFFF, 0);
    i32 x = -1, y = -1;
    WReadJoystickDevice(0, &x, &y, nullptr);
    EXPECT_EQ(x, 32768);
    EXPECT_EQ(y, 32768);
}

TEST_F(JoystickDeviceTest, ConstantForceScalesMagnitudeAndNormalisesDirection) {
    ASSERT_EQ(WOpenJoysticks(), 0);
    EXPECT_EQ(WSetJoystickForce(1, 1.0f), -1);        // no force feedback
    EXPECT_EQ(WPlayJoystickForce(0, 1, 0, 1, 0), -1); // no effect yet
    EXPECT_EQ(WFreeJoystickForce(0), -1);

    // The strength is held to 0 to 1 and then multiplied by 10000, so 1.5 gives 10000 and -0.2
    // gives 0. The first call accepted here also makes the effect that the plays below need.
    struct Magnitude {
        float given;
        u32 scaled;
    } magnitudes[] = {{1.5f, 10000}, {-0.2f, 0}, {0.25f, 2500}, {1.0f, 10000}};
    for (const Magnitude &m : magnitudes) {
        ASSERT_EQ(WSetJoystickForce(0, m.given), 0);
        EXPECT_EQ(HeadlessJoystickForce(0).gain, m.scaled) << m.given;
    }

    // The rows must stay in this order, because the last two expect the duration left by the
    // second. In the first, 3/5 and 4/5 become -60 and 80 in hundredths; in the second, a
    // magnitude of 2 is held to 10000 and the duration loses its fraction.
    struct Play {
        float dx, dy, magnitude, duration;
        i32 dirX, dirY;
        u32 magnitudeOut, durationOut;
    } plays[] = {
        // The x direction is turned round; (3, 4) has length 5.
        {3, 4, 0.5f, 0, -60, 80, 5000, 0},
        {-1, 0, 2, 250000.9f, 100, 0, 10000, 250000},
        // No duration keeps the last one.
        {0, -2, 1, 0, 0, -100, 10000, 250000},
        // No direction at all plays nothing instead of dividing by zero.
        {0, 0, 1, 0, 0, 0, 0, 250000},
    };
    for (const Play &p : plays) {
        ASSERT_EQ(WPlayJoystickForce(0, p.dx, p.dy, p.magnitude, p.duration), 0);
        HeadlessForce f = HeadlessJoystickForce(0);
        EXPECT_EQ(f.dirX, p.dirX) << p.dx << "," << p.dy;
        EXPECT_EQ(f.dirY, p.dirY) << p.dx << "," << p.dy;
        EXPECT_EQ(f.magnitude, p.magnitudeOut) << p.dx << "," << p.dy;
        EXPECT_EQ(f.duration, p.durationOut) << p.dx << "," << p.dy;
    }
    // The row without a direction counts as a play too, only with magnitude 0.
    EXPECT_EQ(HeadlessJoystickForce(0).plays, 4u);

    EXPECT_EQ(WFreeJoystickForce(0), 0);
    EXPECT_FALSE(HeadlessJoystickForce(0).created);
    EXPECT_EQ(WFreeJoystickForce(0), -1);
    EXPECT_EQ(WStartJoystickForcePolar(0), -1);

    // The jolt is made ready but not played.
    WCreateJoystickJolt(0);
    HeadlessForce jolt = HeadlessJoystickForce(0);
    EXPECT_TRUE(jolt.created);
    EXPECT_EQ(jolt.gain, 10000u);
    // The count belongs to the effect, so the four plays of the freed one are not carried over.
    EXPECT_EQ(jolt.plays, 0u);
    EXPECT_EQ(WStartJoystickForcePolar(0), 0);
    jolt = HeadlessJoystickForce(0);
    EXPECT_EQ(jolt.dirX, 100);
    EXPECT_EQ(jolt.magnitude, 10000u);
    EXPECT_EQ(jolt.duration, 200000u);

    HeadlessClearConsole();
    // TearDown closes the joysticks again, so a second close has to be harmless.
    WCloseJoysticks();
    EXPECT_EQ(HeadlessConsoleText(), "JoyEffect : 0\nJoy lpdid : 0\nJoy lpdid2 : 0\n"
                                     "Joy lpdid : 0\nJoy lpdid2 : 0\n");
    EXPECT_FALSE(HeadlessJoystickForce(0).created);
}

} // namespace
