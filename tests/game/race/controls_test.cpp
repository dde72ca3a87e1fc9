// Control bindings read into a human car: pedal ramps, digital and analog
// steering, the calibrated joysticks, the mouse smoother, gear requests and
// their once-per-press rule, the linearity keys, the presets and the checks.
#include <gtest/gtest.h>
#include <cstring>
#include "engine/core/keys.h"
#include "game/race/car_control.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_main.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "platform/host/headless/headless.h"
#include "tests/game/race/race_fixture.h"
#include "tools/datagen/game_settings.h"

namespace {

// Drives PollCarControls and ReadControl with simulated keys, joysticks and mouse motion, then
// checks the fields they leave in the car. The path runs from a binding row in LiveControls,
// through the device's reading and the calibration or smoothing, to steer, throttle, brake and the
// gear flags; ResolveGearShift then settles the gear requests. Ramps and smoothers keep state from
// one poll to the next, so the order of polls within a test matters. FrameTicks sets how far a
// digital control moves in one poll. The other tests cover the presets, the joystick and
// calibration checks, and the printed reports.
constexpr ControlBinding Key(u16 code) { return {CTRL_KEY, 0, code, 0}; }

class ControlsTest : public RaceTest {
  protected:
    void SetUp() override {
        RaceTest::SetUp();
        ResetControlState();
        memset(LiveControls, 0, sizeof LiveControls);
        SetDefaultControls();
        // Preset 3 is all keys: 51 and 52 steer, 30 is throttle, 44 brake, 25 gear up and 38 gear
        // down. The tests that press these numbers depend on this row.
        memcpy(LiveControls[0], ControlSets[3], sizeof LiveControls[0]);
        // At linearity 0 the steering curve changes nothing, so the tests can state exact steering
        // steps.
        memset(GameConfig.SteeringLinearity, 0, sizeof GameConfig.SteeringLinearity);
        RacePaused = 0;
        FrameTicks = 2;
        HalfFrameTicks = 1;
        MakeCars(2, 0x3);
        // JoyNum picks the player's entry in SteeringLinearity, so the second car needs its own.
        // It can only be set once MakeCars has filled CarTable.
        CarTable[1]->JoyNum = 1;
    }
    CarControl *Car() { return CarTable[0]; }
    // Frames of the given length with the key held (or released when 0).
    void Frames(i32 count, u16 ticks, u8 held) {
        // The length stays in force after the call, for later polls too.
        FrameTicks = ticks;
        if (held) HeadlessPressKey(held);
        for (i32 i = 0; i < count; ++i) PollCarControls(0);
        // No poll follows the release, so the values reached while the key was down can still be
        // read. The next poll is the first to see the key up.
        if (held) HeadlessReleaseKey(held);
    }
    void Calibrate(JoystickCalibration &c, i32 min, i32 max, i32 low, i32 high) {
        // The same four limits serve both axes: first x, then y, each as minimum, maximum, centre
        // low, centre high.
        c = {{min, max, low, high, min, max, low, high}};
    }
};

TEST_F(ControlsTest, DigitalBrakeRampsAndFallsBackPastItsTop) {
    struct Case {
        i32 frames;
        u16 ticks;
        i16 digital, brake;
    } cases[] = {
        {100, 1, 4800, 3900},  // one second at 100 ticks
        {1, 1, 48, 0},         // under 50 the brake is off
        {2, 1, 96, 3000},
        {125, 1, 6000, 4095},  // 4500 held to the analog range
        {200, 1, 9600, 3000},  // past 9000 it falls back
        {400, 1, 16383, 3000}, // the count stops at its top
    };
    for (const Case &k : cases) {
        // The count carries over from the case before, as no poll has seen the key released.
        Car()->digital_brake = 0;
        Car()->brake = 0;
        Frames(k.frames, k.ticks, 44);
        EXPECT_EQ(Car()->digital_brake, k.digital) << k.frames;
        EXPECT_EQ(Car()->brake, k.brake) << k.frames;
    }
    // One poll without the key clears both at once, even from the full count; the brake has no
    // ramp down.
    Frames(1, 1, 0);
    EXPECT_EQ(Car()->digital_brake, 0);
    EXPECT_EQ(Car()->brake, 0);
}

TEST_F(ControlsTest, DigitalThrottleRampsUpAndDownWithinItsRange) {
    // The throttle gains 96 a tick, so 10 frames of 2 ticks give 1920. Twenty more would reach
    // 5760 and are held at 4095.
    Frames(10, 2, 30);
    EXPECT_EQ(Car()->throttle, 1920);
    Frames(20, 2, 30);
    EXPECT_EQ(Car()->throttle, 4095);
    // It falls three times as fast as it rises: 288 a tick, 576 for this frame. Ten more frames
    // would take off 5760, so it has to stop at 0.
    Frames(1, 2, 0);
    EXPECT_EQ(Car()->throttle, 4095 - 576);
    Frames(10, 2, 0);
    EXPECT_EQ(Car()->throttle, 0);
}

TEST_F(ControlsTest, DigitalSteeringKeys) {
    struct Case {
        i16 before;
        bool left, right;
        i16 after;
    } cases[] = {
        {0, false, true, 64},     {100, false, true, 164},  {-100, false, true, 0},  // reversal snaps to 0
        {0, true, false, -64},    {100, true, false, 0},    {-2000, true, false, -2047},
        {500, true, true, 500},   {-30, true, true, -30},   // both: unchanged
        {500, false, false, 436}, {-40, false, false, 0},   {30, false, false, 0},
    };
    for (const Case &k : cases) {
        Car()->steer = k.before;
        if (k.left) HeadlessPressKey(51);
        if (k.right) HeadlessPressKey(52);
        FrameTicks = 2;
        PollCarControls(0);
        HeadlessReleaseKey(51);
        HeadlessReleaseKey(52);
        EXPECT_EQ(Car()->steer, k.after) << k.before << " " << k.left << k.right;
    }
}

TEST_F(ControlsTest, JoystickAxesThroughTheCalibration) {
    HeadlessSetJoystickCount(2);
    // One binding reads the first joystick's x and the other the second's y, so both calibrations
    // and both axes are covered. Neither direction turns the sign here; both give the sign of the
    // raw value.
    const ControlBinding x = {CTRL_JOY, 1, 0, CDIR_LEFT}, y2 = {CTRL_JOY, 1, 1, CDIR_UP};
    struct Case {
        i32 min, max, low, high, raw;
        i32 value;
    } cases[] = {
        {-1000, 1000, -100, 100, 0, 0},     {-1000, 1000, -100, 100, 100, 0},
        {-1000, 1000, -100, 100, -100, 0},  {-1000, 1000, -100, 100, 1000, 255},
        {-1000, 1000, -100, 100, -1000, -255}, {-1000, 1000, -100, 100, 550, 128},
        {-1000, 1000, -100, 100, 5000, 255}, {-1000, 1000, -100, 100, -90000, -255},
        // Sides of no width: beyond the band gives the full value by its sign.
        {-100, 100, -100, 100, -101, -255}, {-100, 100, -100, 100, 101, 255},
        {-100, 100, -100, 100, 0, 0},
        // Raw units far apart need 64-bit products.
        {-2000000000, 2000000000, 0, 0, 1999999999, 255},
    };
    for (const Case &k : cases) {
        Calibrate(JoyCalibration1, k.min, k.max, k.low, k.high);
        Calibrate(JoyCalibration2, k.min, k.max, k.low, k.high);
        // The same raw value goes to the axis each binding reads and 0 to the other, so reading
        // the wrong axis would show.
        HeadlessSetJoystick(0, k.raw, 0, 0);
        HeadlessSetJoystick(1, 0, k.raw, 0);
        EXPECT_EQ(ReadControl(&x), k.value) << k.raw;
        EXPECT_EQ(ReadControl(&y2), k.value) << k.raw;
    }
}

TEST_F(ControlsTest, AnalogJoystickSteersAndPedals) {
    HeadlessSetJoystickCount(1);
    memcpy(LiveControls[0], ControlSets[0], sizeof LiveControls[0]);
    Calibrate(JoyCalibration1, -1000, 1000, -100, 100);
    HeadlessSetJoystick(0, 1000, -1000, 0);
    PollCarControls(0);
    // Steering divides by 512 and the pedals by 256, so full deflection gives 2039 for the wheel
    // and 4079 for a pedal, a little short of 4095.
    EXPECT_EQ(Car()->steer, 255 * 4095 / 512);
    EXPECT_EQ(Car()->throttle, 255 * 4095 / 256);  // up: negated, so pushed forward
    EXPECT_EQ(Car()->brake, 0);
    // Both pedals share the y axis. Pulling back must clear the throttle in the same poll that
    // sets the brake.
    HeadlessSetJoystick(0, -1000, 1000, 0);
    PollCarControls(0);
    EXPECT_EQ(Car()->steer, -255 * 4095 / 512);
    EXPECT_EQ(Car()->throttle, 0);
    EXPECT_EQ(Car()->brake, 255 * 4095 / 256);
}

TEST_F(ControlsTest, MouseSmootherRules) {
    const ControlBinding m = {CTRL_MOUSE, 1, 0, CDIR_LEFT};
    // Each call stands for one frame: the motion adds to a stored position and the returned value
    // moves toward it. The steps below run on from each other, so none can be moved or left out
    // without changing the later numbers.
    auto step = [&](i32 dx) {
        RaceMouseDX = dx;
        return ReadControl(&m);
    };
    EXPECT_EQ(step(5), 0);       // a small position counts as 0
    // The 5 from the first frame was kept although it read as 0; without it a third of 55 would
    // give 18.
    EXPECT_EQ(step(55), 20);     // 60: a third of it per frame
    EXPECT_EQ(step(0), 40);
    EXPECT_EQ(step(0), 60);
    EXPECT_EQ(step(0), 60);
    EXPECT_EQ(step(-30), 30);    // back toward 0 at up to 200
    EXPECT_EQ(step(-25), 0);     // 5 counts as 0: the position is reset
    EXPECT_EQ(step(9), 0);
    // The 9 counted as 0 but stayed in the position. Had the 5 before it stayed too, the position
    // would be 35 and the step 11.
    EXPECT_EQ(step(21), 10);     // 30 (9 + 21): at least 10 a frame
    EXPECT_EQ(step(-70), 0);     // the other side: both back to 0
    // With no new motion the result stays 0, which shows that the position was cleared too and did
    // not stay at -40.
    EXPECT_EQ(step(0), 0);
    EXPECT_EQ(step(3000), 170);  // the position is held to 512
    // A third of 512 is 170, and the second frame adds the same again.
    EXPECT_EQ(step(0), 340);
}

TEST_F(ControlsTest, MouseVerticalMotionStaysInThePedalRange) {
    ControlBinding *set = LiveControls[0];
    // Both pedals take the same vertical motion in opposite directions, so one movement can press
    // only one of them.
    set[CB_THROTTLE] = {CTRL_MOUSE, 1, 0, CDIR_DOWN};
    set[CB_BRAKE] = {CTRL_MOUSE, 1, 0, CDIR_UP};
    struct Case {
        i32 dy;
        // Motion of 96 still gives nothing, and 120 gives 1023, about a quarter of the range.
        // Nothing carries over from the frame before: full throttle is followed by full brake in a
        // single poll.
        i16 throttle, brake;
    } cases[] = {{1000, 4095, 0}, {-1000, 0, 4095}, {96, 0, 0}, {120, 1023, 0}};
    for (const Case &k : cases) {
        RaceMouseDY = k.dy;
        PollCarControls(0);
        EXPECT_EQ(Car()->throttle, k.throttle) << k.dy;
        EXPECT_EQ(Car()->brake, k.brake) << k.dy;
        EXPECT_GE(Car()->throttle, 0);
    }
}

TEST_F(ControlsTest, GearRequestsByDeviceAndDirection) {
    HeadlessSetJoystickCount(2);
    Calibrate(JoyCalibration1, -1000, 1000, -100, 100);
    Calibrate(JoyCalibration2, -1000, 1000, -100, 100);
    struct Case {
        ControlBinding b;
        i32 x, y;
        u32 buttons1, buttons2;
        u16 mouseButtons;
        u8 up;
    } cases[] = {
        {{CTRL_JOY, 0, 0, CDIR_BUT0}, 0, 0, 0x1, 0, 0, 1},
        {{CTRL_JOY, 0, 0, CDIR_BUT0}, 0, 0, 0x2, 0, 0, 0},
        {{CTRL_JOY, 0, 1, CDIR_BUT1}, 0, 0, 0, 0x2, 0, 1},
        {{CTRL_JOY, 0, 0, CDIR_LEFT}, -1000, 0, 0, 0, 0, 1},
        {{CTRL_JOY, 0, 0, CDIR_LEFT}, 1000, 0, 0, 0, 0, 0},
        {{CTRL_JOY, 0, 0, CDIR_RIGHT}, 1000, 0, 0, 0, 0, 1},
        {{CTRL_GRAVIS, 0, 0, CDIR_UP}, 0, -1000, 0, 0, 0, 1},
        {{CTRL_GRAVIS, 0, 0, CDIR_DOWN}, 0, -1000, 0, 0, 0, 0},
        {{CTRL_MOUSE, 0, 0, CDIR_BUT0}, 0, 0, 0, 0, 0x1, 1},
        {{CTRL_MOUSE, 0, 0, CDIR_BUT1}, 0, 0, 0, 0, 0x1, 0},
    };
    for (const Case &k : cases) {
        LiveControls[0][CB_GEAR_UP] = k.b;
        HeadlessSetJoystick(0, k.x, k.y, k.buttons1);
        HeadlessSetJoystick(1, k.x, k.y, k.buttons2 >> 0);
        ReadJoysticks();
        // The word holds the first joystick's buttons in the low four bits and the second's in the
        // next four, so button 1 of the second, 0x2, becomes 0x20.
        JoyButtonBits = k.buttons1 | (k.buttons2 << 4);
        RaceMouseButtons = k.mouseButtons;
        PollCarControls(0);
        // Only zero or not zero is compared. ResolveGearShift is not called, so the once-per-press
        // rule does not hold back requests in rows that follow each other.
        EXPECT_EQ(Car()->UpGearFlag != 0, k.up != 0) << k.b.device << " " << k.b.direction;
    }
    LiveControls[0][CB_GEAR_UP] = Key(25);
    HeadlessPressKey(25);
    PollCarControls(0);
    EXPECT_EQ(Car()->UpGearFlag, 1);
}

TEST_F(ControlsTest, AHeldGearKeyShiftsOnce) {
    CarModel &model = *CarLinks[0].model;
    // AutoGear starts at 0 with the car's flag at 1, so the 1 found after the loop shows that the
    // calls changed it.
    model.AutoGear = 0;
    Car()->AutoGearFlag = 1;
    HeadlessPressKey(25);
    u32 shifts = 0;
    // The poll raises the request while the key is down, and ResolveGearShift has to drop it after
    // the first frame; the sum counts what is left. The 300 frames go past 255 on purpose: a hold
    // count that wrapped to 0 would look like a new press and shift again.
    for (i32 frame = 0; frame < 300; ++frame) {
        PollCarControls(0);
        ResolveGearShift(0);
        shifts += Car()->UpGearFlag;
    }
    EXPECT_EQ(shifts, 1u);
    EXPECT_EQ(Car()->ShiftHold, 255);  // held at its top
    EXPECT_EQ(model.AutoGear, 1);
    HeadlessReleaseKey(25);
    // The release has to go through a poll and a resolve before the hold count returns to 0 and
    // another gear key can act.
    PollCarControls(0);
    ResolveGearShift(0);
    EXPECT_EQ(Car()->ShiftHold, 0);
    EXPECT_EQ(Car()->lastgearkey, 0);
    HeadlessPressKey(38);
    PollCarControls(0);
    ResolveGearShift(0);
    EXPECT_EQ(Car()->DnGearFlag, 1);
}

TEST_F(ControlsTest, LinearityKeysByPlayerAndShift) {
    struct Case {
        u16 split;
        u8 shift;
        u16 car;
        u8 key;
        u8 start;
        u16 half;
        u8 expect;
    } cases[] = {
        {0, 0, 0, 0x4E, 10, 1, 11},  {0, 0, 0, 0x4A, 10, 3, 7},
        {0, 0, 0, 0x4A, 2, 5, 0},    // 2 - 5 is 0, not 253
        {0, 0, 0, 0x4E, 99, 5, 100}, {1, 0, 0, 0x4E, 10, 1, 10},  // split screen needs Shift
        {1, 0x2A, 0, 0x4E, 10, 1, 11}, {1, 0x36, 0, 0x4E, 10, 1, 10},
        {1, 0x36, 1, 0x4E, 10, 1, 11}, {1, 0x2A, 1, 0x4E, 10, 1, 10},
    };
    for (const Case &k : cases) {
        SplitScreen = k.split;
        // The entry is looked up by the car's JoyNum and not by its place in CarTable.
        const u16 player = CarTable[k.car]->JoyNum;
        GameConfig.SteeringLinearity[player] = k.start;
        HalfFrameTicks = k.half;
        if (k.shift) HeadlessPressKey(k.shift);
        HeadlessPressKey(k.key);
        PollCarControls(k.car);
        HeadlessReleaseKey(k.key);
        if (k.shift) HeadlessReleaseKey(k.shift);
        EXPECT_EQ(GameConfig.SteeringLinearity[player], k.expect) << (int)k.start << " " << k.split;
    }
    SplitScreen = 0;
    // While the race is paused the same key leaves the value alone.
    RacePaused = 1;
    GameConfig.SteeringLinearity[0] = 10;
    HeadlessPressKey(0x4E);
    PollCarControls(0);
    EXPECT_EQ(GameConfig.SteeringLinearity[0], 10);
    RacePaused = 0;
}

TEST_F(ControlsTest, SteeringCurveAtNoLinearityIsTheIdentity) {
    GameConfig.SteeringLinearity[0] = 0;
    Car()->steer = 0;
    HeadlessPressKey(52);
    PollCarControls(0);
    // One step of 32 a tick for 2 ticks comes through the curve as the same 64.
    EXPECT_EQ(Car()->steer, 64);
}

TEST_F(ControlsTest, ThePresets) {
    // Some presets are exact copies of others, so a change to one has to be made to its twin as
    // well.
    EXPECT_EQ(memcmp(ControlSets[0], ControlSets[4], sizeof ControlSets[0]), 0);
    EXPECT_EQ(memcmp(ControlSets[0], ControlSets[12], sizeof ControlSets[0]), 0);
    EXPECT_EQ(memcmp(ControlSets[10], ControlSets[22], sizeof ControlSets[0]), 0);
    const ControlBinding none[8] = {};
    for (u16 set : {8, 11, 14, 15, 17, 19, 20, 21})
        EXPECT_EQ(memcmp(ControlSets[set], none, sizeof none), 0) << set;
    for (u16 set = 0; set < CONTROL_SETS; ++set) {
        // A preset is either wholly empty or has a device for every binding; a half-filled one
        // fails here.
        if (!memcmp(ControlSets[set], none, sizeof none)) continue;
        for (const ControlBinding &b : ControlSets[set]) EXPECT_NE(b.device, CTRL_NONE) << set;
    }
    struct Row {
        u16 set, binding;
        ControlBinding b;
    } rows[] = {
        {0, 2, {CTRL_JOY, 1, 0, CDIR_UP}},    {0, 7, {CTRL_JOY, 0, 0, CDIR_BUT3}},
        {1, 7, Key(14)},                      {2, 0, {CTRL_MOUSE, 1, 0, CDIR_LEFT}},
        {2, 3, {CTRL_MOUSE, 0, 0, CDIR_BUT1}}, {3, 0, Key(51)},
        {3, 4, Key(25)},                      {5, 6, {CTRL_GRAVIS, 0, 0, CDIR_BUT2}},
        {6, 6, Key(38)},                      {7, 2, {CTRL_JOY, 0, 1, CDIR_BUT0}},
        {9, 3, Key(49)},                      {10, 3, {CTRL_JOY, 1, 1, CDIR_RIGHT}},
        {13, 5, {CTRL_GRAVIS, 0, 1, CDIR_BUT1}}, {13, 6, Key(28)},
        {16, 7, Key(56)},                     {18, 7, {CTRL_GRAVIS, 0, 0, CDIR_BUT3}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(memcmp(&ControlSets[r.set][r.binding], &r.b, sizeof r.b), 0) << r.set << "/" << r.binding;
}

TEST_F(ControlsTest, CheckJoysticksFlagsAndReport) {
    // Preset 7 binds the second joystick and preset 3 only keys, so only the second joystick's
    // flags should come back as 1.
    memcpy(LiveControls[0], ControlSets[7], sizeof LiveControls[0]);
    memcpy(LiveControls[1], ControlSets[3], sizeof LiveControls[1]);
    GameConfig.Debug = 1;
    // Reading the output also empties it, so the later searches see only what was printed since.
    Shown();
    // The 9s are neither 0 nor 1, so a flag that was never written would show.
    u16 used1 = 9, used2 = 9, axes1 = 9, axes2 = 9;
    EXPECT_EQ(CheckJoysticks(&used1, &used2, &axes1, &axes2), 1);
    EXPECT_EQ(used1, 0);
    EXPECT_EQ(used2, 1);
    EXPECT_EQ(axes1, 0);
    EXPECT_EQ(axes2, 1);
    EXPECT_NE(Shown().find("Real joysticks used 1=0 2=1\n"), std::string::npos);
    memcpy(LiveControls[0], ControlSets[3], sizeof LiveControls[0]);
    // The report depends on Debug; the flags and the result do not.
    GameConfig.Debug = 0;
    EXPECT_EQ(CheckJoysticks(&used1, &used2, &axes1, &axes2), 0);
    EXPECT_EQ(Shown().find("Real joysticks"), std::string::npos);
    // The frame's poll reads them without a word.
    GameConfig.Debug = 1;
    ReadJoysticks();
    EXPECT_EQ(Shown().find("Real joysticks"), std::string::npos);
}

TEST_F(ControlsTest, CalibrationCheck) {
    struct Case {
        JoystickCalibration c;
        i16 result;
    } cases[] = {
        {{{-10, 10, -1, 1, -10, 10, -1, 1}}, 0},
        {{{-10, 10, -10, 10, -10, 10, -10, 10}}, 0},  // bands reaching the ends
        {{{-10, 0, -1, 0, -10, 10, -1, 1}}, -1},      // x maximum 0
        {{{-10, 10, -1, 1, -10, 0, -1, 0}}, -1},      // y maximum 0
        {{{-10, 10, 2, 1, -10, 10, -1, 1}}, -1},      // centre low above high
        {{{-10, 10, -11, 1, -10, 10, -1, 1}}, -1},    // centre low below minimum
        {{{-10, 10, -1, 1, -10, 10, -1, 11}}, -1},    // centre high above maximum
    };
    for (const Case &k : cases) EXPECT_EQ(CheckJoyCalibration(&k.c), k.result);
    // Preset 0 steers with the first joystick, so the bad calibration put in below belongs to a
    // device in use.
    memcpy(LiveControls[0], ControlSets[0], sizeof LiveControls[0]);
    JoyCalibration1 = cases[2].c;
    Shown();
    EXPECT_EQ(CheckJoystickCalibrations(), 1);
    EXPECT_NE(Shown().find("Joystick 1 is not calibrated properly\n"), std::string::npos);
    // The race it stops is not run: the window shows why until a key.
    const std::vector<std::string> &reports = HeadlessReportsShown();
    // Stops the test here if there is no report, since back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    EXPECT_NE(reports.back().find("Joystick 1 is not calibrated properly"), std::string::npos) << reports.back();
    // The report must be gone by the time the check returns.
    EXPECT_EQ(HeadlessReportShowing(), "");
}

TEST_F(ControlsTest, StoringCalibrationsKeepsTheRowsLastWords) {
    // Each row has ten words and a calibration fills the first eight, so words 8 and 9 must still
    // hold 1008 and 1009.
    for (i32 i = 0; i < 10; ++i) UserData.Joy1[i] = UserData.Joy2[i] = 1000 + i;
    Calibrate(JoyCalibration1, -5, 5, -1, 1);
    Calibrate(JoyCalibration2, -7, 7, -2, 2);
    StoreJoystickCalibration();
    EXPECT_EQ(UserData.Joy1[0], -5);
    EXPECT_EQ(UserData.Joy2[7], 2);
    EXPECT_EQ(UserData.Joy1[8], 1008);
    EXPECT_EQ(UserData.Joy2[9], 1009);
}

TEST_F(ControlsTest, PrintControlsShowsTheBindingsAndCalibrations) {
    memcpy(LiveControls[1], ControlSets[2], sizeof LiveControls[1]);
    Calibrate(JoyCalibration1, -10, 10, -1, 1);
    Calibrate(JoyCalibration2, -20, 20, -2, 2);
    Shown();
    HeadlessPressKey(SC_SPACE);
    PrintControls();
    const std::string text = Shown();
    // The quoted character is the one whose code equals the scan code, not the letter on the key:
    // 51 prints as '3'. Keys show LEFT because their direction field is 0.
    const char *expected =
        "Player 1\n"
        "CONTROL_STEERINGLEFT KEY '3' 51(D) LEFT \n"
        "CONTROL_STEERINGRIGHT KEY '4' 52(D) LEFT \n"
        "CONTROL_THROTTLE KEY '\x1e' 30(D) LEFT \n"
        "CONTROL_BRAKE KEY ',' 44(D) LEFT \n"
        "CONTROL_GEARUP KEY '\x19' 25(D) LEFT \n"
        "CONTROL_GEARDOWN KEY '&' 38(D) LEFT \n"
        "CONTROL_REVERSEVIEW KEY '2' 50(D) LEFT \n"
        "CONTROL_CHANGETYRES KEY '\x1d' 29(D) LEFT \n"
        "Player 2\n"
        "CONTROL_STEERINGLEFT MOUSE 0(A) LEFT \n";
    // Only the start is compared, so the rest of player 2's bindings is not fixed by this test.
    EXPECT_EQ(text.substr(0, strlen(expected)), expected);
    // Each axis prints as minimum, centre low, centre high, maximum, which differs from the order
    // in which they are stored.
    EXPECT_NE(text.find("Joy0 calibration\nx -10 -1<=>1 10\ny -10 -1<=>1 10\n"
                        "Joy1 calibration\nx -20 -2<=>2 20\ny -20 -2<=>2 20\n"),
              std::string::npos);
}

TEST_F(ControlsTest, DelayOnlyReports) {
    Shown();
    delay();
    EXPECT_NE(Shown().find("d_menu delay() routine needs writing\n"), std::string::npos);
}

} // namespace

namespace {

// A key, the car (0: player 1's, 1: player 2's) it moves, and what it moves
// there: 1 throttle, 2 brake, -3 steering left, 3 steering right.
struct SharedKeyCase {
    u8 scan;
    u16 car;
    i32 what;
};

i32 Moved(const CarControl *c, i32 what) {
    switch (what) {
    case 1: return c->throttle;
    case 2: return c->brake;
    // Left steering is negative, so turning the sign lets the caller ask for more than 0 in every
    // case.
    case -3: return -c->steer;
    default: return c->steer;
    }
}

} // namespace

TEST_F(ControlsTest, WithTheGeneratedSettingsTwoPlayersDriveFromOneKeyboard) {
    GameConfig = GeneratedGameConfig();
    // Has to come after the settings are replaced, so that the bindings of the generated settings
    // take the place of the preset from SetUp.
    ApplyControlSettings();
    const SharedKeyCase cases[] = {
        {30, 0, 1}, {44, 0, 2}, {51, 0, -3}, {52, 0, 3},  // A, Z, comma, full stop
        {35, 1, 1}, {49, 1, 2}, {47, 1, -3}, {48, 1, 3},  // H, N, V, B
    };
    for (const SharedKeyCase &k : cases) {
        for (u16 car = 0; car < 2; ++car) {
            CarControl *c = CarTable[car];
            // The brake's count is cleared with the brake, or a count left from an earlier key
            // would carry into this one.
            c->throttle = c->brake = c->steer = c->digital_brake = 0;
        }
        HeadlessPressKey(k.scan);
        // Ten frames of 2 ticks bring the brake count to 960, well past the 50 below which the
        // brake stays off. Both cars are polled each time, so a key bound to both players would
        // show.
        for (i32 i = 0; i < 10; ++i) {
            PollCarControls(0);
            PollCarControls(1);
        }
        HeadlessReleaseKey(k.scan);
        EXPECT_GT(Moved(CarTable[k.car], k.what), 0) << "key " << (int)k.scan;
        const CarControl *other = CarTable[1 - k.car];
        // The combined bits are 0 only if all three are 0, so steering to the left, a negative
        // value, is caught too.
        EXPECT_EQ(other->throttle | other->brake | other->steer, 0) << "key " << (int)k.scan;
    }
}
