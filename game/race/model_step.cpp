// The handling model's step: the order of one frame, the control inputs and
// their driver rules, and the simplified step that slides a car off a wall.
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/car_collide.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_math.h"
#include "game/race/model_work.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"

// One scratch serves all cars, so the steps of two cars must not overlap. After a step it still
// holds the values of the car stepped last.
ModelWork MW;

namespace {

constexpr i16 GRASS_LIMIT[4] = {3000, 2850, 2700, 2550};

// At least one sub-step runs even when the clock shows none, and a slow frame is cut to five, so
// the model then falls behind real time.
i32 StepTicks() { return ClampInt(HalfFrameTicks, 1, 5); }

// Turns the world velocity into the car's frame. At heading 0, forward is zv and lateral is xv; at
// a quarter turn, forward is -xv.
void CarFrameSpeeds(const CarModel *m) {
    const i64 s = Sin(m->yag), co = Cos(m->yag);
    MW.forward = ClampI32((co * m->zv - s * m->xv) >> 16);
    MW.lateral = ClampI32((co * m->xv + s * m->zv) >> 16);
}

// The side a spin turns to: the steering's (1 for positive), or a draw when
// the wheel is nearly straight, taken before the spin's amount.
u16 SpinSide(i32 steering) {
    if (AbsI32(steering) < 10) return (u16)Random(2);
    return steering > 0;
}

// n counts the wheels off the road and g those on grass. Speeds run at 57 to the mph, so 285,
// 1425, 1710 and 2280 are 5, 25, 30 and 40 mph. The order of the random draws is part of the
// result: moving one changes the draws that follow it.
void OffRoadRules(CarControl *c, CarModel *m) {
    i32 n = 0, g = 0;
    for (u32 w = 0; w < 4; ++w) {
        n += MW.surface[w] != SURF_ROAD && MW.surface[w] != SURF_NONE;
        g += MW.surface[w] == SURF_GRASS;
    }
    const i32 est = AbsI32(MW.estimate);
    if (!GameConfig.RFlagSpinOffRoad && (n >= 2 || g >= 2) && est > 1425 && Random(100) < 75)
        MW.brake = MW.brake > 4000 ? MW.brake : 4000;
    const i32 ticks = MW.subSteps;
    if (g >= 2 && est > 285) {
        const i32 limit = GRASS_LIMIT[ClampInt(m->TGrade[3], 0, 3)];
        // Loss builds by 50 a tick but wears off by only 1, and only above 1710 with fewer than
        // two wheels on grass; at lower speeds it stays. For grade 0 at five ticks, 3000 is
        // reached in 12 steps.
        if (m->GrassLoss < limit) m->GrassLoss = (i16)(m->GrassLoss + 50 * ticks < limit ? m->GrassLoss + 50 * ticks : limit);
    } else if (est > 1710) {
        m->GrassLoss = (i16)(m->GrassLoss > ticks ? m->GrassLoss - ticks : 0);
    }
    if (m->GrassLoss < 0) m->GrassLoss = 0;
    if ((n >= 1 || g >= 2) && est > 1425)
        m->TDirtDir = (i16)ClampInt(m->TDirtDir + n * ticks, -32768, 32767);
    else
        m->TDirtDir = 0;
    if (!GameConfig.RFlagSpinOffRoad) return;
    const bool spinning = c->SpinTimer || c->SpinRate;
    // TDirtDir must first pass 100: four wheels off at two ticks add 8 a step, so that takes 13
    // steps. The draw comes before the gear and spin checks and is used up even when they refuse
    // the spin.
    if (m->TDirtDir > 100 && est > 2280 && (i32)Random(2000) < MW.throttle + 100 &&
        m->gear != GEAR_REVERSE && !spinning) {
        m->TDirtDir = 0;
        const u16 side = SpinSide(MW.steer);
        const i32 amount = ((i32)Random(est / 2280) + 10) * n;
        StartSideSpin(c->CarIndex, side, amount);
    } else if (g == 4 && est >= 2281 && !spinning) {
        const u16 side = SpinSide(MW.steer);
        const i32 amount = (i32)Random(23) * 4 + 40;
        StartSideSpin(c->CarIndex, side, amount);
        m->TDirtDir = 0;
    }
}

} // namespace

u32 SurfaceIndex(i16 surface) { return surface >= 0 && surface <= 3 ? (u32)surface : 0; }

bool CarPartLost(const CarControl *car, u16 part) {
    // A part number outside the table counts as not lost.
    return part < 6 && car->PartDamage[part][0] >= 100;
}

void ResetCarModelWork() { memset(&MW, 0, sizeof MW); }

// Indexes outside the table read its nearest end. The values are those of the car stepped last.
i32 ModelTableA(i32 index) { return MW.tableA[ClampInt(index, 0, 12)]; }
i32 ModelTableB(i32 index) { return MW.tableB[ClampInt(index, 0, 12)]; }
i16 ModelTablePair(i32 index, i32 half) { return MW.tablePair[ClampInt(index, 0, 12)][ClampInt(half, 0, 1)]; }

// Copies the driver's inputs into MW and bends them by the rules in a fixed order: brake
// overrides, steering damage, spins, then engine faults and off-road rules. Those last two come at
// the end so that they see the inputs already adjusted.
i16 ProcessCarControls(CarControl *c, CarModel *m) {
    if (CarPartLost(c, DAMAGE_FRONT_WING)) m->FWingAng = 0;
    if (CarPartLost(c, DAMAGE_REAR_WING)) m->RWingAng = 0;
    for (u32 w = 0; w < 4; ++w) MW.surface[w] = c->wheelsurface[w];
    // Nearly undoes CarSpeedWord: a kv of 6400 is stored as 4900 and comes back as 6272.
    MW.estimate = c->speed * 32 / 25;
    MW.steer = -c->steer;
    MW.brake = c->brake;
    // Rolling backwards without reverse selected brakes fully, just as the handbrake does.
    if (c->HandBrakeFlag || (MW.estimate < 0 && !c->ReverseFlag)) MW.brake = 4095;
    MW.throttle = c->throttle;
    if (GameConfig.RFlagLoseRearWheel && m->old_rpm >= 13501 && !c->HandBrakeFlag &&
        MW.throttle < 500 && m->gear && !c->UpGearFlag && !c->DnGearFlag)
        MW.brake = MW.brake + 3000 > 4095 ? 4095 : MW.brake + 3000;
    if (GameConfig.RFlagDamageSteer) MW.steer += m->SteerDamage;
    // Clamped after the damage is added, so the sum plus 2048 stays inside the 4096-entry steering
    // table.
    MW.steer = ClampInt(MW.steer, -2046, 2046);
    if (c->SpinTimer) MW.throttle = MW.brake = 0;
    if (c->SpinRate) MW.brake = 0;
    EngineFaults(c, m);
    OffRoadRules(c, m);
    return 0;
}

// The stages down to JumpStartCheck run once a frame; the chassis and the fuel run once per
// sub-step.
void UpdateCarModel(CarControl *c, CarModel *m) {
    CarFrameSpeeds(m);
    // Below 57 both ways with the brake well on, the car is stopped outright. Velocity, force
    // words and turn are cleared together so that none of them sets it moving again.
    if (AbsI32(MW.forward) < 57 && AbsI32(MW.lateral) < 57 && MW.brake >= 3500) {
        m->xv = m->zv = 0;
        m->fxv = m->fyv = m->fzv = 0;
        m->YVel = 0;
        m->wy = 0;
    }
    SpinTurnStep(c, m);
    EngineRpmFromWheels(m);
    GearChangeStep(c, m, MW.forward, MW.throttle, MW.subSteps);
    JumpStartCheck(c, m);
    for (i32 i = 0; i < MW.subSteps; ++i) {
        ChassisSubStep(c, m);
        FuelSubStep(c, m);
    }
}

// Replaces the controls and the full model for a step in which the car hit something: it reflects
// the velocity, takes speed off, turns the car and moves it. Clearing TrackCollFlag first returns
// the next step to the full model unless a new hit sets it.
void UpdateCarModelSimple(CarControl *c, CarModel *m) {
    c->TrackCollFlag = 0;
    m->xp = c->xp;
    m->yp = c->yp;
    m->zp = c->zp;
    c->EffectBlock[0] |= 1;
    const i32 level = (i32)((i64)c->speed * 127 / 10000);
    c->SoundWords[0] = (u16)ClampInt(level, 0, 127);
    CarFrameSpeeds(m);
    // Damage reads the angle against the car, whatever the wall's compass.
    ImpactEffects(c, m, (c->BounceDir - m->yag) & 0xFFF, MW.forward, 15);

    // The wall's normal: the push words when the collision left them, else
    // the bounce direction, so a cleared pair never reaches the root.
    i64 nx = c->Push[0], nz = c->Push[1];
    if (!nx && !nz) {
        nx = -(i64)Sin(c->BounceDir) >> 2;
        nz = (i64)Cos(c->BounceDir) >> 2;
    }
    // Brings the larger part of the normal into 8192..18917. Halving from above or doubling from
    // below cannot jump over that range, so the loop ends, but only for a normal that is not zero.
    // The squares then sum to at most 715705778, which fits the u32 and keeps the root under
    // IntSqrt's limit.
    for (;;) {
        const i64 big = (nx < 0 ? -nx : nx) > (nz < 0 ? -nz : nz) ? (nx < 0 ? -nx : nx) : (nz < 0 ? -nz : nz);
        if (big > 18917) {
            nx /= 2;
            nz /= 2;
        } else if (big < 8192) {
            nx *= 2;
            nz *= 2;
        } else {
            break;
        }
    }
    const u32 root = IntSqrt((u32)(nx * nx + nz * nz));
    nx = nx * 16384 / root;
    nz = nz * 16384 / root;

    const i64 ux = -(i64)Sin(c->BounceDir), uz = Cos(c->BounceDir);
    // The bounce is worked out relative to BounceVel, which is added back afterwards.
    const i64 vx = (i64)m->xv - c->BounceVel[0], vz = (i64)m->zv - c->BounceVel[1];
    i64 vn = (vx * ux + vz * uz) >> 16;
    i64 vt = (vx * uz - vz * ux) >> 16;
    vn = -vn;
    // Kept before the car's own spin is mixed in, since the turn further down uses the plain
    // bounce.
    const i64 reflected = vn;
    vn += (nz * m->wy) >> 17;
    vt += (nx * m->wy) >> 17;
    m->xv = (i16)ClampInt(((vn * ux + vt * uz) >> 16) + c->BounceVel[0], -16384, 16384);
    m->zv = (i16)ClampInt(((vn * uz - vt * ux) >> 16) + c->BounceVel[1], -16384, 16384);

    // An eighth is lost first, then half of what is still above 500: 1000 becomes 875, then 437.
    m->xv = (i16)(m->xv - ShiftSigned(m->xv, 3));
    m->zv = (i16)(m->zv - ShiftSigned(m->zv, 3));
    if (m->xv > 500 || m->xv < -500) m->xv = (i16)(m->xv / 2);
    if (m->zv > 500 || m->zv < -500) m->zv = (i16)(m->zv / 2);
    m->HoldTimer = 20;
    m->fxv = m->mass * m->xv;
    m->fzv = m->mass * m->zv;

    // Uses the car-frame speeds from before the bounce, taken at the top of this method.
    const i64 lever = ((i64)MW.lateral * nz + (i64)MW.forward * nx) >> 7;
    const i64 n = (reflected < 0 ? -reflected : reflected) * lever;
    m->wy = (i16)ClampInt((i64)m->wy + ShiftSigned(n, 14), -16384, 16384);
    m->YVel = ClampInt((i64)m->YVel + ShiftSigned(n, 10), -0x40000000, 0x40000000);

    // Speeds carry six bits of fraction, so 64 moves the car one unit per sub-step. The unsigned
    // sum wraps where a signed one would overflow.
    m->xp = (i32)((u32)m->xp + (u32)((MW.subSteps * m->xv) >> 6));
    m->zp = (i32)((u32)m->zp + (u32)((MW.subSteps * m->zv) >> 6));
    m->yag = (i16)((m->yag + ((MW.subSteps * m->wy) >> 6)) & 0xFFF);
    m->xag &= 0xFFF;
    m->zag &= 0xFFF;
}

void FinishCarModel(CarControl *c, CarModel *m) {
    CarFrameSpeeds(m);
    c->xp = m->xp;
    c->yp = m->yp;
    c->zp = m->zp;
    // Read again from the new velocity and heading, because the MW speeds predate the step.
    m->kv = (i16)ClampInt(MW.forward, -32768, 32767);
}

i16 CarSpeedWord(i32 kv) { return (i16)(kv * 49 / 64); }

// Runs one car for one frame. The car's position and heading are the authority on entry, the model
// works on its copy, and the result goes back at the end. car must be a valid index; an empty slot
// or a null model does nothing.
void StepCarModel(u16 car, CarModel *m) {
    CarControl *c = CarTable[car];
    if (!c || !m) return;
    ResetCarModelWork();
    MW.subSteps = StepTicks();
    m->xp = c->xp;
    m->yp = c->yp;
    m->zp = c->zp;
    // The fine heading keeps its fraction while the car still points where
    // the model left it: a slow yaw would otherwise be lost every frame.
    const u32 heading = (u32)c->angleY & 0xFFF;
    // With YPos at 100 * 1024 + 300 and the car at heading 100, the 300 is kept; if something
    // turned the car to 101, it drops to 0.
    const u32 fraction = ((u32)m->YPos >> 10 & 0xFFF) == heading ? (u32)m->YPos & 0x3FF : 0;
    m->yag = (i16)heading;
    m->YPos = (i32)(heading * 1024 + fraction);
    if (c->TrackCollFlag) {
        UpdateCarModelSimple(c, m);
    } else {
        ProcessCarControls(c, m);
        UpdateCarModel(c, m);
    }
    FinishCarModel(c, m);
    c->speed = CarSpeedWord(m->kv);
    c->angleY = m->yag;
}
