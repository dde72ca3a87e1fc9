// Fuzz target: the handling model. The input is a 92-byte car set-up, as a
// file or the network delivers it, then control words: the model starts from
// it as in a network race (no track file replaces it) and runs 200 frames of
// those controls, surfaces, wall hits and frame lengths. Every model word
// with a stated range must stay in it.
// Seeds: setups/*.img
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "fuzz/fuzz_support.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_files.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/info_records.h"
#include "tools/datagen/car_files.h"

namespace {

// True while the mass, the engine temperature and all four wheels' grips are in their stated
// ranges; the caller aborts on false.
bool InRange(const CarModel *m) {
    if (m->mass < 1336) return false;
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
    if (!(m->EngineTemp >= 180.0f && m->EngineTemp <= 200.0f)) return false;
    for (u32 w = 0; w < 4; ++w)
        if (m->TLongGrip[w] < 0 || m->TLongGrip[w] > 1000 || m->TLatGrip[w] < 0 || m->TLatGrip[w] > 1000)
            return false;
    return true;
}

// Endless source of control words: the index wraps round the input, so short inputs still drive
// all 200 frames. With 3 bytes the words are made of bytes 0 and 1, then 2 and 0, then 1 and 2.
// With no bytes every word is 0.
struct Reader {
    const uint8_t *data;
    size_t size, at;
    u16 Word() {
        if (!size) return 0;
        const u16 v = (u16)(data[at % size] | data[(at + 1) % size] << 8);
        at += 2;
        return v;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    OpenFuzzEngine();
    for (u32 r = 0; r < TORQUE_POINTS; ++r) TorqueCurve[r] = GeneratedTorquePoint(r);
    InitRandom(12345);
    NumCars = 1;
    NetworkRace = 1;
    RaceStarted = 1;
    AllocCarControl(0, CAR_USER);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Rejecting inputs shorter than a set-up keeps the copy below inside the data and the
    // remaining size from wrapping.
    if (size < sizeof(CarSetup) || !CarTable[0]) return 0;
    ClearCarControl(0, CAR_USER);
    CarControl *c = CarTable[0];
    CarModel *m = CarLinks[0].model;
    CarSetup *setup = CarLinks[0].setup;
    memcpy(setup, data, sizeof *setup);
    Reader in{data + sizeof *setup, size - sizeof *setup, 0};
    // One word holds all the options: bits 0 to 8 are the switches, and bits 9 to 15 give a random
    // index of 0 to 127.
    const u16 switches = in.Word();
    GameConfig.RFlagFuelConsumption = switches & 1;
    GameConfig.RFlagEngineTemperature = switches >> 1 & 1;
    GameConfig.RFlagDamageRadiator = switches >> 2 & 1;
    GameConfig.RFlagLoseRearWheel = switches >> 3 & 1;
    GameConfig.RFlagDamageSteer = switches >> 4 & 1;
    GameConfig.RFlagDamageFaring = switches >> 5 & 1;
    GameConfig.RFlagSpinOffRoad = switches >> 6 & 1;
    GameConfig.TyreWear = switches >> 7 & 1;
    HandlingSwitch = switches >> 8 & 1;
    GlobalInfo.EngineTorque = 20;
    c->CarType = CAR_USER;
    c->AutoGearFlag = setup->AutoGear != 0;
    c->xp = setup->xp;
    c->zp = setup->zp;
    for (i16 &cof : c->wheelcof) cof = 16384;
    SetRandomIndex(switches >> 9);
    InitCarModel(m, setup);
    ApplyGearMode(0);
    // Checked before any frame runs, so a set-up that starts out of range is told apart from a
    // step that leaves it.
    if (!InRange(m)) abort();
    for (u32 frame = 0; frame < 200; ++frame) {
        const u16 a = in.Word(), b = in.Word(), d = in.Word(), e = in.Word();
        c->throttle = (i16)(a & 4095);
        c->brake = (i16)(b & 4095);
        // Centres the 12-bit value: -2048 to 2047.
        c->steer = (i16)((i32)(d & 4095) - 2048);
        c->UpGearFlag = e & 1;
        c->DnGearFlag = e >> 1 & 1;
        c->ShiftHold = e >> 2 & 3;
        for (u32 w = 0; w < 4; ++w) {
            // Two bits of e per wheel give 0 to 3, and the wheel numbered by a's top four bits
            // gets 2 more, so surfaces run from 0 to 5. A top value of 4 or above raises no wheel.
            c->wheelsurface[w] = (i16)((e >> (4 + 2 * w) & 3) + (a >> 12 == w ? 2 : 0));
            c->wheelonkerb[w] = b >> (12 + w) & 1;
        }
        // Bits 12 to 14 of e choose the frame's event: 7 a wall hit, 6 a barrier hit, anything
        // else none.
        if ((e >> 12 & 7) == 7) {
            c->TrackCollFlag = 1;
            c->BounceDir = d >> 4;
            c->Push[0] = (i16)(a ^ b);
            c->Push[1] = (i16)(b ^ d);
        }
        if ((e >> 12 & 7) == 6) BarrierHitResponse(0, e >> 15, d & 7, (i16)b);
        c->angleY = m->yag;
        // Gives 2 to 10 ticks: with e's top bit set and a's top four bits 9, 2 + 4 + 4 = 10, and
        // the half is 5.
        FrameTicks = (u16)(2 + (e >> 15) * 4 + (a >> 12) % 5);
        if (FrameTicks > 10) FrameTicks = 10;
        HalfFrameTicks = FrameTicks >> 1;
        StepCarModel(0, m);
        if (!InRange(m)) abort();
    }
    ResetFuzzEngine();
    return 0;
}
