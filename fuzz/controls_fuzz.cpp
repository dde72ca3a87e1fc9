// Fuzz target: bindings, calibrations and frames of device input read into
// two human cars; steering, throttle and brake must stay in their ranges.
// Seeds: seeds/controls.bin
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/controls.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "platform/host/headless/headless.h"

namespace {

// Layout of one frame: byte 0 holds ticks and split screen, 1 to 4 keys, 5 to 8 the mouse's two
// deltas, 9 its buttons, 10 to 18 the first joystick and 19 to 27 the second. A shorter tail is
// dropped.
constexpr size_t FRAME_BYTES = 28;

struct Reader {
    const uint8_t *data;
    size_t size, at;
    // Takes all n bytes or none: on a short input neither out nor the position changes, which is
    // what ends the frame loop.
    bool Take(void *out, size_t n) {
        if (at + n > size) return false;
        memcpy(out, data + at, n);
        at += n;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    NumCars = 2;
    for (u16 car = 0; car < 2; ++car) {
        AllocCarControl(car, CAR_USER);
        ClearCarControl(car, CAR_USER);
        CarTable[car]->CarType = CAR_USER;
        CarTable[car]->JoyNum = car;
    }
    CarsSetUpFlag = 1;
    HeadlessSetJoystickCount(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Reader in{data, size, 0};
    if (!in.Take(LiveControls, sizeof LiveControls)) return 0;
    if (!in.Take(JoyCalibration1.Values, sizeof JoyCalibration1)) return 0;
    if (!in.Take(JoyCalibration2.Values, sizeof JoyCalibration2)) return 0;
    ResetControlState();
    GameConfig.SteeringLinearity[0] = GameConfig.SteeringLinearity[1] = 0;
    // The car records outlive an input, so these fields are zeroed to keep one input's controls
    // out of the next.
    for (u16 car = 0; car < 2; ++car) {
        CarControl *c = CarTable[car];
        c->steer = c->throttle = c->brake = c->digital_brake = 0;
        c->ShiftHold = 0;
        c->lastgearkey = 0;
    }
    u8 frame[FRAME_BYTES];
    while (in.Take(frame, FRAME_BYTES)) {
        // A first byte of 200 gives 200 % 64 = 8 ticks, 4 half-frame ticks and, from its top bit,
        // split screen on.
        FrameTicks = (u16)(frame[0] % 64);
        HalfFrameTicks = (u16)(FrameTicks / 2);
        SplitScreen = frame[0] >> 7;
        // Earlier keys go up first, so the last frame's do not pile up under this one's; a zero
        // key byte presses nothing.
        for (u16 k = 1; k < 128; ++k) HeadlessReleaseKey((u8)k);
        for (u16 k = 1; k <= 4; ++k)
            if (frame[k]) HeadlessPressKey(frame[k]);
        i16 mouse[2];
        memcpy(mouse, frame + 5, 4);
        RaceMouseDX = mouse[0];
        RaceMouseDY = mouse[1];
        RaceMouseButtons = frame[9];
        i32 joy[4];
        memcpy(joy, frame + 10, 8);
        memcpy(joy + 2, frame + 19, 8);
        HeadlessSetJoystick(0, joy[0], joy[1], frame[18]);
        HeadlessSetJoystick(1, joy[2], joy[3], frame[27]);
        // The sticks must be set before this read, and the read must come before either car is
        // polled.
        ReadJoysticks();
        for (u16 car = 0; car < 2; ++car) {
            PollCarControls(car);
            ResolveGearShift(car);
            const CarControl *c = CarTable[car];
            // Checked after every frame, while the values that broke a range are still the current
            // ones.
            if (c->steer < -2047 || c->steer > 2047) abort();
            if (c->throttle < 0 || c->throttle > 4095) abort();
            if (c->brake < 0 || c->brake > 4095) abort();
        }
    }
    for (u16 k = 1; k < 128; ++k) HeadlessReleaseKey((u8)k);
    ResetFuzzEngine();
    return 0;
}
