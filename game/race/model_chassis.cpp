// The handling model's chassis: grip, the steering limit and wheel angle,
// drag, wheel loads, per-wheel forces with lock-up and wheel spin, the
// integration into velocity, yaw and position, and tyre wear.
#include "engine/core/trig.h"
#include "game/race/car_control.h"
#include "game/race/car_setup.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_math.h"
#include "game/race/model_work.h"
#include "game/race/race_random.h"
#include "game/shell/game_settings.h"
#include "game/track/track_records.h"

namespace {

// Turns the controls held in MW and the car's state into per-wheel forces once per sub-step,
// limits them by tyre grip and integrates them into velocity, heading and position. ChassisSubStep
// fixes the order, because the steps pass results on through the shared work record MW. What has
// to outlast a sub-step, such as grip fractions, lock-up counts and the slide, is kept in
// CarModel. Integrate leaves accelerations and Tyres leaves axle grips that the next sub-step
// starts from. Wheels 0 and 1 are the front pair, and odd wheels are on the right.
constexpr i32 SURFACE_GRIP[4] = {16384, 12000, 12000, 12000};
// Brake input added at a rear wheel while a gear is engaged, so the surface slows the car even
// with the pedal released.
constexpr i32 SURFACE_REAR_BRAKE[4] = {100, 200, 400, 60};
// Added to a wheel's dirt per sub-step. With -2 a tyre at the ceiling of 750 needs 375 sub-steps
// to come clean.
constexpr i32 SURFACE_DIRT[4] = {-2, 10, 20, 2};
constexpr i32 SURFACE_RECOVERY[4] = {10, 10, 10, 10};
constexpr i32 FRONT_GRIP[4] = {10000, 9900, 9800, 9700};
constexpr i32 REAR_GRIP[4] = {10000, 9950, 9900, 9850};
// These divide the wear in Tyres, so a larger number wears more slowly: at equal rate and work,
// grade 3 in front wears at 170/250, or 68 percent, of grade 0.
constexpr i32 FRONT_ALLOWANCE[4] = {170, 200, 220, 250};
constexpr i32 REAR_ALLOWANCE[4] = {510, 570, 630, 690};
// At a racing pace on the generated circuit the softest front tyres lose a
// tenth of their grip in five laps and a fifth in ten, the hardest rear ones
// about a hundredth in ten.
constexpr i64 WEAR_DIVISOR = 300000;

i32 Grade(const CarModel *m, u32 w) { return ClampInt(m->TGrade[w], 0, 3); }
i32 SurfGrip(u32 w) { return SURFACE_GRIP[SurfaceIndex(MW.surface[w])]; }
bool OffRoad(u32 w) { return MW.surface[w] != SURF_ROAD && MW.surface[w] != SURF_NONE; }
i32 Sign(i64 v) { return v < 0 ? -1 : 1; }
// Stops on the target instead of passing it: 95 towards 100 by 10 gives 100. The step must be
// positive, so callers that derive it from a fraction raise it to at least 1.
i32 Approach(i32 value, i32 target, i32 step) {
    if (value < target) return value + step < target ? value + step : target;
    if (value > target) return value - step > target ? value - step : target;
    return value;
}

// Rotates the world accelerations left by the previous Integrate into the car's frame, then closes
// a quarter of the gap to them: from 0 towards 100 the value goes to 25, then 43.
void SmoothedAccelerations(CarControl *c, CarModel *m) {
    const i64 s = Sin(m->yag), co = Cos(m->yag);
    i32 a = ClampI32((s * m->za + co * m->xa) >> 16);
    i32 b = ClampI32((co * m->za - s * m->xa) >> 16);
    const i32 da = a - m->CarIAcc, db = b - m->CarKAcc;
    const i32 stepA = AbsI32(da) / 4 > 1 ? AbsI32(da) / 4 : 1;
    const i32 stepB = AbsI32(db) / 4 > 1 ? AbsI32(db) / 4 : 1;
    a = Approach(m->CarIAcc, a, stepA);
    b = Approach(m->CarKAcc, b, stepB);
    for (u32 w = 0; w < 4; ++w) {
        // A kerb under a front wheel pushes the long value down and one under a rear wheel pushes
        // it up; left and right do the same across. The push is stored with the smoothed value, so
        // it fades over the following sub-steps.
        if (!c->wheelonkerb[w]) continue;
        b += w < 2 ? -200 : 200;
        a += (w & 1) ? 200 : -200;
    }
    m->CarIAcc = (i16)ClampInt(a, -32768, 32767);
    m->CarKAcc = (i16)ClampInt(b, -32768, 32767);
    MW.accLat = a;
    MW.accLong = b;
}

// Yields the steering grip F and the axle grips Gf and Gr. A grip word of 10000 on road gives F
// 40000 and an axle grip of 100000; one wheel on a 12000 surface cuts the axle to 73242.
void AxleGrip(CarControl *c, CarModel *m) {
    i64 F = (i64)m->FGrip * 4;
    i64 Gf = (i64)m->FGrip * 10 * SurfGrip(0) / 16384 * SurfGrip(1) / 16384;
    i64 Gr = (i64)m->RGrip * 10 * SurfGrip(2) / 16384 * SurfGrip(3) / 16384;
    if (CarPartLost(c, DAMAGE_WHEEL0)) F /= 2;
    if (CarPartLost(c, DAMAGE_WHEEL0 + 1)) F /= 2;
    const i32 speed = MW.forward / 57;
    if (speed > 70) {
        const i32 extra = TruncDouble((double)F * (0.9975 * m->FWingAng / 16383.0 - 0.75));
        // The wing's gain or loss is phased in between speed 70 and 80, so F does not jump at the
        // threshold. A full wing of 16383 ends up adding about a quarter.
        F += (i64)extra * (speed - 70 < 10 ? speed - 70 : 10) / 10;
        // A front wing flatter than the rear one lowers F in proportion, but not below half. The
        // floor of 1 keeps a flat rear wing from dividing by zero.
        const i64 byWings = F * m->FWingAng / (m->RWingAng > 1 ? m->RWingAng : 1);
        const i64 cap = F / 2 > byWings ? F / 2 : byWings;
        if (F > cap) F = cap;
        const i32 low = 200 - speed > 0 ? 200 - speed : 0;
        // Below three quarters of full wing, axle grip falls with speed until the wing's own share
        // holds it. At speed 70 the speed term is 130/130, which joins the full grip without a
        // step; at 200 it is zero.
        if (m->RWingAng < 12287.25) {
            const i64 byAngle = TruncDouble(m->RWingAng * (double)Gr * 1.33 / 16383.0);
            const i64 bySpeed = (i64)low * Gr / 130;
            Gr = byAngle > bySpeed ? byAngle : bySpeed;
        }
        if (m->FWingAng < 12287.25) {
            const i64 byAngle = TruncDouble(m->FWingAng * (double)Gf * 1.33 / 16383.0);
            const i64 bySpeed = (i64)low * Gf / 130;
            Gf = byAngle > bySpeed ? byAngle : bySpeed;
        }
    }
    MW.F = ClampI32(F);
    MW.Gf = ClampI32(Gf);
    MW.Gr = ClampI32(Gr);
}

void SteeringAndWheelAngle(CarControl *c, CarModel *m) {
    const i32 row = ClampInt(AbsI32(MW.forward) / 57, 0, GRIP_ROWS - 1);
    const i32 *grip = CarGripTable((u16)m->Owner);
    i32 perc = 0;
    if (grip) {
        const i32 *r = grip + row * GRIP_COLUMNS;
        // The last column whose demand is still below F sets the usable steering, in steps of 10
        // up to 2040. With no table it stays 0, and so does the reported ModelSteer.
        for (i32 col = 0; col < (i32)GRIP_USED_COLUMNS; ++col)
            if (r[col] < MW.F) perc = 10 * col;
    }
    c->OldPerc = (i16)perc;
    // The push after a barrier hit: the driver may only add to it.
    i32 steering;
    if (m->KickTimer >= 1) {
        m->KickTimer = (i16)(m->KickTimer - 1);
        steering = m->KickSteer;
        if ((MW.steer > 0) == (m->KickSteer > 0)) steering += MW.steer;
    } else {
        // Once the timer has run out the push fades by four tenths per sub-step, 1000 to 600 to
        // 360, and truncation brings it to zero.
        m->KickSteer = (i16)(m->KickSteer * 6 / 10);
        m->KickTimer = 0;
        steering = MW.steer + m->KickSteer;
    }
    // What the grip allows is reported to the driver aids; the wheels take
    // the driver's steering and slide when it asks too much.
    c->ModelSteer = (i16)-ClampInt((i64)steering * perc / 2047, -2047, 2047);
    if (CurrentTrackInformation.Camber) {
        // A word nothing has filled means a level road.
        const i32 word = c->RoadCamber ? c->RoadCamber : 2048;
        // Wraps the camber word into -2048 to 2047 around level. A diff of 10 at SectionX 0 gives
        // across 700 and so adds 45 to the steering.
        const i32 diff = ((word - 2048 + 2048) & 0xFFF) - 2048;
        const i32 across = ClampInt(700 - c->SectionX, 0, 1400);
        steering = ClampInt((i64)steering + (i64)diff * 9 * across / 1400, -2047, 2047);
        if (MW.forward > 5700) MW.brake = ClampInt(MW.brake + AbsI32(diff * 3), 0, 4095);
    }
    MW.steering = steering;
    const SteerEntry *table = CarSteerTable((u16)m->Owner);
    // Push and driver together can exceed the table's range, so the index is clamped here; adding
    // 2048 maps it to entries 0 to 4095.
    const i32 angle = table ? table[ClampInt(steering, -2048, 2047) + 2048].angle : 0;
    MW.wheelSin = FineSin(angle);
    MW.wheelCos = FineCos(angle);
}

// Drag grows with the square of the speed and takes the opposite sign. FaringDamage counts as
// extra front wing angle, so it adds front drag.
void Drag(CarControl *c, CarModel *m) {
    const i64 f = MW.forward;
    const i64 f2 = f * f;
    const i32 sign = Sign(f);
    MW.bodyDrag = ClampI32(-sign * (f2 / (m->cd ? m->cd : 1)));
    const i64 front = (i64)m->FaringDamage + m->FWingAng;
    const i64 frontCd = m->FWingCd ? m->FWingCd : 1, rearCd = m->RWingCd ? m->RWingCd : 1;
    i64 fw = 2 * (f2 * ((front * front) >> 14) / 16384) / frontCd;
    i64 rw = 2 * (f2 * (((i64)m->RWingAng * m->RWingAng) >> 14) / 16384) / rearCd;
    fw = -sign * fw / 4;
    rw = -sign * rw / 4;
    // Running close behind a car cuts wing drag: to 75 percent at distance 0 and 87.5 percent at
    // 1250, reaching the full value at 2500 without a jump.
    if (c->CarAheadFlag && c->CarAheadDist < 2500) {
        const i64 d = c->CarAheadDist > 0 ? c->CarAheadDist : 0;
        fw = fw * (d + 7500) / 10000;
        rw = rw * (d + 7500) / 10000;
    }
    if (f == 0) fw = rw = 0;
    MW.frontWingDrag = ClampI32(fw);
    MW.rearWingDrag = ClampI32(rw);
}

// Plays one bump: the value climbs by fifths of the target, then falls back by a fifth or at least
// 11 per call. A target of 100 runs 20, 40, 60, 80, 100, 80, 64, 52, 41, 30, 19, 8, 0. Both
// arguments must be non-negative, so roll is passed by size.
void BumpTowards(i16 &value, i16 &target) {
    if (target > value) {
        value = (i16)(value + (target / 5 > 1 ? target / 5 : 1));
        if (value > target) value = target;
        return;
    }
    value = (i16)(value - (value / 5 > 11 ? value / 5 : 11));
    if (value < 0) value = 0;
    // Clearing the target keeps the value from climbing again and, once the value is 0, lets the
    // next bump be drawn.
    target = 0;
}

void WheelLoadsAndGround(CarControl *c, CarModel *m) {
    const i32 L = m->mass * 1309 / 256;
    const i32 p = ClampInt(ClampInt(MW.accLong, -50, 50) + m->BumpPitch, -200, 200);
    const i32 r = ClampInt(ClampInt(MW.accLat, -50, 50) + m->BumpRoll, -200, 200);
    for (u32 w = 0; w < 4; ++w) {
        // Roll and pitch shift load between the wheels by each wheel's place in geoi and geok; a
        // third of the result goes to the car record.
        const i32 load = L - (i32)((((i64)m->geoi[w] * r + (i64)m->geok[w] * p) * m->SusStf[w]) >> 14);
        c->WheelLoad[w] = (i16)ClampInt(load / 3, -32768, 32767);
    }
    i32 off = 0, left = 0, right = 0;
    for (u32 w = 0; w < 4; ++w)
        if (OffRoad(w)) {
            ++off;
            if (w & 1)
                ++right;
            else
                ++left;
        }
    // A new bump is drawn only when the last has died away. At forward 5700 with no side speed the
    // bound is 505, clamped to 200, and two wheels off the road halve that to 100 at most.
    if (off && !m->BumpPitch && !m->BumpPitchTarget) {
        const i32 n = (AbsI32(MW.forward) / 57 + AbsI32(MW.lateral) + 1) * 5;
        const i32 v = ClampInt(Random(n), 0, 200);
        m->BumpPitchTarget = (i16)(v * off / 4);
    }
    if (off && !m->BumpRoll && !m->BumpRollTarget) {
        const i32 n = (AbsI32(MW.forward) / 57 + AbsI32(MW.lateral) + 1) * 5;
        const i32 v = ClampInt(Random(n), 0, 200) * off / 4;
        // Odd wheels are on the right: one side alone off the road fixes the sign of the roll,
        // both sides leave it to chance.
        i32 side = right && !left ? 1 : left && !right ? -1 : (Random(2) ? 1 : -1);
        m->BumpRollTarget = (i16)(v * side);
    }
    BumpTowards(m->BumpPitch, m->BumpPitchTarget);
    // Roll works on the size and keeps the target's side.
    i16 rollSize = (i16)AbsI32(m->BumpRoll), rollTarget = (i16)AbsI32(m->BumpRollTarget);
    // The sign follows the target while there is one, and the remaining roll once the target is
    // cleared.
    const i32 rollSign = m->BumpRollTarget < 0 || (!m->BumpRollTarget && m->BumpRoll < 0) ? -1 : 1;
    BumpTowards(rollSize, rollTarget);
    m->BumpRoll = (i16)(rollSize * rollSign);
    m->BumpRollTarget = (i16)(rollTarget * rollSign);
    if (AbsI32(MW.forward) > 284)
        for (u32 w = 0; w < 4; ++w)
            m->TDirt[w] = (i16)ClampInt(m->TDirt[w] + SURFACE_DIRT[SurfaceIndex(MW.surface[w])], 0, 750);
}

// Wing angle raises the load from 8000 to 16000, a gradient lowers it by its cosine, and tyre,
// surface and road factors then scale it in turn, each with 16384 as one.
void GripLoads(CarControl *c, CarModel *m) {
    const i64 gradientCos = AbsI32(Cos(c->RoadGradient));
    for (u32 w = 0; w < 4; ++w) {
        const i32 wing = w < 2 ? m->FWingAng : m->RWingAng;
        const i64 load = ((8000 + (i64)wing * 8000 / 16383) * gradientCos) >> 16;
        MW.gripLoad[w] = ClampI32(load);
        i32 tyre = m->TGrip[w];
        // SpinTurnStep starts the flag at 3000 and takes off 15 per call, so the rear grip is
        // replaced from the fifth call, at 2925.
        if (w >= 2 && m->SpinTurnFlag && AbsI32(m->SpinTurnFlag) < 2930) tyre = 8000;
        i64 g = (load * tyre) >> 14;
        g = (g * SurfGrip(w)) >> 14;
        // Grade 3 feels only a quarter of the road factor's departure from 16384: 8192 becomes
        // 14336.
        const i64 cof = Grade(m, w) == 3 ? ((i64)c->wheelcof[w] + 49152) / 4 : c->wheelcof[w];
        g = (g * cof) >> 14;
        MW.wheelGrip[w] = g < 0 ? 0 : ClampI32(g);
    }
}

void SlipForces(CarControl *c, CarModel *m) {
    for (u32 w = 0; w < 4; ++w) {
        // The turning of the car adds to the speed at each wheel according to its position; front
        // wheels then view that speed along their own steered direction.
        i64 lat = (i64)MW.lateral - MulFrac14(ClampI32(((i64)m->wy * m->geok[w]) >> 8), 6434);
        i64 lon = (i64)MW.forward + MulFrac14(ClampI32(((i64)m->wy * m->geoi[w]) >> 8), 6434);
        if (w < 2) {
            const i64 rl = (MW.wheelCos * lat + MW.wheelSin * lon) >> 16;
            const i64 rk = (MW.wheelCos * lon - MW.wheelSin * lat) >> 16;
            lat = rl;
            lon = rk;
        }
        if (CarPartLost(c, (u16)(DAMAGE_WHEEL0 + w))) {
            // A lost wheel only drags against its motion. LongitudinalForces skips it, so this
            // long force stands.
            MW.latForce[w] = ClampI32(-4 * lat);
            MW.longForce[w] = ClampI32(-4 * lon);
        } else {
            // The force that would stop the sideways motion in a single sub-step, a quarter per
            // wheel: with mass 600 and lat 10 each gives -1500, and the four together take 10 off
            // the speed. The grip limits then cut it down.
            MW.latForce[w] = ClampI32(-(lat * m->mass / 4));
            MW.longForce[w] = 0;
        }
        m->Vw[w] = (i16)ClampInt(MW.forward, -32768, 32767);
    }
}

// Each wheel gets its brake share less the slope's pull, and each rear wheel also gets MW.torque.
// With no gear engaged or a shift in progress, 500 is added to the rear brake input instead of the
// surface value.
void LongitudinalForces(CarControl *c, CarModel *m) {
    const i64 slope = ((i64)Sin(c->RoadGradient) * m->mass * 5) >> 15;
    const bool engaged = (m->gear && !c->UpGearFlag && !c->DnGearFlag) || m->AutoGear;
    for (u32 w = 0; w < 4; ++w) {
        if (CarPartLost(c, (u16)(DAMAGE_WHEEL0 + w))) continue;
        i64 force;
        if (w >= 2) {
            const i32 extra = engaged ? SURFACE_REAR_BRAKE[SurfaceIndex(MW.surface[w])] : 500;
            const i32 input = MW.brake + extra < 4095 ? MW.brake + extra : 4095;
            force = (i64)BrakeForce(MW.forward, input, m, 16384 - m->BrkBias) + MW.torque - slope;
        } else {
            force = (i64)BrakeForce(MW.forward, MW.brake, m, m->BrkBias) - slope;
        }
        MW.longForce[w] = ClampI32(force);
    }
}

void GripLimits(CarControl *c, CarModel *m, i32 limit[4]) {
    MW.frontRadius = ClampI32((i64)MW.Gf * 10 * 16384 / 100000);
    MW.rearRadius = ClampI32((i64)MW.Gr * 10 * 16384 / 100000);
    // While SpinRate is set the hold is renewed to 20, so it outlasts the spin by a few sub-steps.
    // It also switches Yaw to free rotation and stops PowerSlide.
    if (c->SpinRate) m->HoldTimer = 20;
    if (m->HoldTimer > 0) {
        --m->HoldTimer;
        m->SkidState = 1;
    }
    for (u32 w = 0; w < 4; ++w) limit[w] = w < 2 ? MW.frontRadius : MW.rearRadius;
    // SkidState still holds what wheel 3 left in the last sub-step unless the hold set it. A car
    // already sliding gets far lower limits, 32768 instead of 163840 on road at full grip, so it
    // must slow its slip well down to regain hold.
    if (m->SkidState)
        for (u32 w = 0; w < 4; ++w) limit[w] = 2 * SurfGrip(w);
    // At Gr 100000 the yaw limit is 10000, at 50000 it is 8750. The count needs an unbroken run
    // above it, and LockUpAndSpin acts from 31.
    const i64 spinLimit = (2000 - (100000 - (i64)MW.Gr) / 200) * 5;
    if (AbsI32(m->YVel) > spinLimit)
        m->RearSpinCount = (i16)(m->RearSpinCount < 32767 ? m->RearSpinCount + 1 : 32767);
    else
        m->RearSpinCount = 0;
}

void SkidPerWheel(CarModel *m, const i32 limit[4]) {
    for (u32 w = 0; w < 4; ++w) {
        const i32 lat = AbsI32(MW.latForce[w]), lon = AbsI32(MW.longForce[w]);
        u8 s = 0;
        if (lon && lon > limit[w]) s = 1;
        // Tested last so that sideways sliding wins when both limits are broken.
        if (lat && lat > limit[w]) s = 2;
        m->SkidState = s;
        MW.skid[w] = s;
        if (!s) {
            // A gripping wheel wins back 100 thousandths per sub-step and is never left above
            // full.
            m->TLongGrip[w] = (i16)(m->TLongGrip[w] > 1000 ? 1000 : Approach(m->TLongGrip[w], 1000, 100));
            m->TLatGrip[w] = (i16)(m->TLatGrip[w] > 1000 ? 1000 : Approach(m->TLatGrip[w], 1000, 100));
            continue;
        }
        const i64 byLat = (i64)limit[w] * 1000 / (lat > 1 ? lat : 1);
        const i64 byLong = (i64)limit[w] * 1000 / (lon > 1 ? lon : 1);
        i32 target = ClampInt(byLat < byLong ? byLat : byLong, 0, 1000);
        // Sliding costs extra once the fraction is below 900: a limit of 40000 against a force of
        // 50000 gives 800, which becomes 600.
        if (target < 900) target -= target / 4;
        const i32 div = SURFACE_RECOVERY[SurfaceIndex(MW.surface[w])];
        if (w < 2) {
            m->TLongGrip[w] = (i16)target;
            m->TLatGrip[w] = (i16)target;
        } else {
            // Rear wheels move by a tenth of their present fraction, where front wheels take the
            // target at once, so the rear lets go gradually.
            const i32 stepLong = m->TLongGrip[w] / div > 1 ? m->TLongGrip[w] / div : 1;
            const i32 stepLat = m->TLatGrip[w] / div > 1 ? m->TLatGrip[w] / div : 1;
            m->TLongGrip[w] = (i16)Approach(m->TLongGrip[w], target, stepLong);
            m->TLatGrip[w] = (i16)Approach(m->TLatGrip[w], target, stepLat);
        }
        if (m->TLongGrip[w] < 50) m->TLongGrip[w] = 50;
        if (m->TLatGrip[w] < 50) m->TLatGrip[w] = 50;
        // The mark grows with load and lost side grip: gripLoad 16000 and a fraction of 600 give
        // 99. It is at least 1, which makes ApplyFractions scale the wheel.
        const i64 flag = (((i64)MW.gripLoad[w] / 2 + 8192) * ((1000 - m->TLatGrip[w]) / 4) >> 14) + 1;
        if (flag > m->TSkidFlag[w]) m->TSkidFlag[w] = (u8)(flag > 255 ? 255 : flag);
    }
}

void CapGrip(CarModel *m, u32 w, i32 lat, i32 lon) {
    if (m->TLatGrip[w] > lat) m->TLatGrip[w] = (i16)lat;
    if (m->TLongGrip[w] > lon) m->TLongGrip[w] = (i16)lon;
}

// Compares the brake with a limit per axle and counts the sub-steps above it without a break; the
// longer the lock-up, the lower the grip caps. It has to follow SkidPerWheel, because CapGrip only
// lowers fractions already set.
void LockUpAndSpin(CarControl *c, CarModel *m) {
    const i32 rearShare = 16384 - m->BrkBias;
    // The two formulas meet at 4000 for an even split. More front bias makes the front lock
    // sooner: BrkBias 10000 leaves 6384 for the rear and gives a limit of 3558 at full grip.
    const i64 frontTerm = rearShare < 8193 ? 2000 + (i64)rearShare * 4000 / 16384 : 3850 + (i64)rearShare * 300 / 16384;
    const i64 frontLimit = (i64)MW.Gf * frontTerm / 100000;
    const bool moving = !c->HandBrakeFlag && AbsI32(MW.forward) > 89;
    if (MW.brake > frontLimit && moving) {
        if (m->FrontLockCount < 0xFFFF) ++m->FrontLockCount;
        const i32 n = m->FrontLockCount;
        if (n < 800) {
            if (n > 1)
                for (u32 w = 0; w < 2; ++w) m->TSkidFlag[w] = (u8)(n * 2 + 10 < 255 ? n * 2 + 10 : 255);
            if (n > (i64)MW.Gf * 25 / 100000) MW.steer /= 4;
            if (n >= 11) {
                // From the eleventh sub-step both caps start at 890. Side grip stops falling at
                // 750 from count 25, long grip at 20 from count 98.
                const i32 lat = (100 - n) * 10 > 750 ? (100 - n) * 10 : 750;
                const i32 lon = (100 - n) * 10 > 20 ? (100 - n) * 10 : 20;
                for (u32 w = 0; w < 2; ++w) CapGrip(m, w, lat, lon);
            }
        }
    } else {
        m->FrontLockCount = 0;
    }
    const i64 rearTerm = m->BrkBias < 8193 ? 2000 + (i64)m->BrkBias * 4000 / 16384 : 3500 + (i64)m->BrkBias * 1000 / 16384;
    i64 rearLimit = (i64)MW.Gr * rearTerm / 100000;
    // High engine speed halves the brake input the rear axle can take before it locks.
    if (m->old_rpm > 14400) rearLimit /= 2;
    if (MW.brake > rearLimit && moving) {
        if (m->RearLockCount < 0xFFFF) ++m->RearLockCount;
        const i32 n = m->RearLockCount;
        if (n < 800) {
            if (n > 1)
                for (u32 w = 2; w < 4; ++w) m->TSkidFlag[w] = (u8)(n * 2 + 10 < 255 ? n * 2 + 10 : 255);
            if (n >= 11) {
                const i32 lat = (100 - n) * 10 > 750 ? (100 - n) * 10 : 750;
                const i32 lon = (100 - n) * 10 > 20 ? (100 - n) * 10 : 20;
                for (u32 w = 2; w < 4; ++w) {
                    CapGrip(m, w, lat, lon);
                    // A mark of 1 still has the fractions applied but stays under the 50 that
                    // PowerSlide looks for, so an ordinary rear lock-up starts no slide. The
                    // setting below raises it above 50 after a longer lock-up.
                    m->TSkidFlag[w] = 1;
                }
            }
            if (GameConfig.RFlagLoseRearWheel && n > (i64)MW.Gr * 60 / 100000)
                for (u32 w = 2; w < 4; ++w) {
                    CapGrip(m, w, 750, 20);
                    m->TSkidFlag[w] = (u8)(n + 50 < 255 ? n + 50 : 255);
                }
        }
    } else {
        m->RearLockCount = 0;
    }
    const bool keys = c->UpGearFlag || c->DnGearFlag;
    const i32 g = (i16)m->gear;
    // Wheel spin off the line: at full rear grip it needs more than 12000 rpm in first gear,
    // moving forward below 2850.
    const bool launchSpin = m->old_rpm > (i64)MW.Gr * 12000 / 100000 && m->LaunchCount && g == 1 &&
                            MW.forward > 0 && MW.forward < 2850 && !c->HandBrakeFlag && !keys;
    // Throttle may break a turning rear loose; at full rear grip first gear needs more than 3300
    // and second more than 3600. Reverse reads as -1 here and is excluded.
    const bool slideSpin = GameConfig.RFlagLoseRearWheel && m->RearSpinCount >= 31 &&
                           MW.throttle > (i64)(g + 10) * MW.Gr * 300 / 100000 && g > 0 &&
                           MW.forward >= 1 && !keys;
    if (launchSpin || slideSpin)
        for (u32 w = 2; w < 4; ++w) {
            CapGrip(m, w, 250, 100);
            m->TSkidFlag[w] = 100;
        }
}

void ApplyFractions(CarModel *m) {
    for (u32 w = 0; w < 4; ++w) {
        if (MW.surface[w] == SURF_NONE) {
            MW.latForce[w] = MW.longForce[w] = 0;
            m->TSkidFlag[w] = 0;
            continue;
        }
        // A wheel that neither slides nor is marked keeps its whole force, even while its
        // fractions are still recovering.
        if (!m->TSkidFlag[w] && !MW.skid[w]) continue;
        MW.latForce[w] = (i32)((i64)MW.latForce[w] * m->TLatGrip[w] / 1000);
        MW.longForce[w] = (i32)((i64)MW.longForce[w] * m->TLongGrip[w] / 1000);
    }
}

// Sums the wheel forces and drag, turns them back to world axes, and adds them to the momentum fxv
// and fzv. Speed is momentum divided by mass, so mass must not be zero.
void Integrate(CarModel *m) {
    i64 lat = 0, lon = 0;
    for (u32 w = 0; w < 4; ++w) {
        lat += MW.latForce[w];
        lon += MW.longForce[w];
    }
    lon += (i64)MW.bodyDrag + MW.frontWingDrag + MW.rearWingDrag;
    MW.latTotal = ClampI32(lat);
    MW.longTotal = ClampI32(lon);
    const i32 s4 = Sin(m->yag) / 4, c4 = Cos(m->yag) / 4;
    m->fxa = ClampI32((i64)MulFrac14(MW.latTotal, c4) - MulFrac14(MW.longTotal, s4));
    m->fza = ClampI32((i64)MulFrac14(MW.longTotal, c4) + MulFrac14(MW.latTotal, s4));
    m->fya = 0;
    m->xa = (i16)ClampInt(m->fxa / m->mass, -32768, 32767);
    m->za = (i16)ClampInt(m->fza / m->mass, -32768, 32767);
    const i64 yaw = ((i64)MW.longForce[3] + MW.longForce[1] - MW.longForce[2] - MW.longForce[0]) * 2 +
                    MW.latForce[2] + MW.latForce[3] - MW.latForce[0] - MW.latForce[1];
    m->YAcc = ClampI32(yaw);
    m->fxv = ClampI32((i64)m->fxv + m->fxa);
    m->fzv = ClampI32((i64)m->fzv + m->fza);
    m->xv = (i16)ClampInt(m->fxv / m->mass, -16384, 16384);
    m->zv = (i16)ClampInt(m->fzv / m->mass, -16384, 16384);
    // Unsigned addition lets the position wrap without signed overflow.
    m->xp = (i32)((u32)m->xp + (u32)ShiftSigned(m->xv, 6));
    m->zp = (i32)((u32)m->zp + (u32)ShiftSigned(m->zv, 6));
}

void PowerSlide(CarModel *m) {
    const bool reverse = m->gear == GEAR_REVERSE;
    bool sliding = (m->TSkidFlag[2] > 50 || m->TSkidFlag[3] > 50) && !reverse;
    // After a slide has grown too large the latch blocks a new one until SlideVel has decayed to
    // zero.
    if (!m->SlideVel) m->SlideLatch = 0;
    if (AbsI32(m->SlideVel) > 1600) m->SlideLatch = 1;
    if (!sliding && AbsI32(m->SlideVel) >= 481 && MW.forward >= 2281) {
        sliding = true;
        if (AbsI32(m->SlideVel) > 1120) m->SlideLatch = 1;
        // Also counts as skidding in Tyres, which runs later and doubles the basic wear.
        m->TSkidFlag[2] = m->TSkidFlag[3] = 100;
    }
    if (m->SlideLatch || MW.forward < 285 || (MW.forward < 2280 && MW.throttle < 100) || m->HoldTimer)
        sliding = false;
    i32 v = m->SlideVel;
    if (sliding) {
        // A slide follows the present turning direction; with no rotation the side is drawn at
        // random.
        if (!v) v = m->YVel > 0 ? 1 : m->YVel < 0 ? -1 : (5 - (i32)Random(10) < 0 ? -1 : 1);
        const i32 grow = (m->gear == 1 && AbsI32(MW.steering) < 1900 && MW.brake < 100) ? 4 : 20;
        v += v < 0 ? -grow : grow;
    } else {
        v = AbsI32(MW.forward) >= 57 ? v * 9 / 10 : v * 3 / 10;
    }
    const bool rearOff = MW.surface[2] != SURF_ROAD || MW.surface[3] != SURF_ROAD;
    const i32 limit = HandlingSwitch && !rearOff ? 768 : 1616;
    m->SlideVel = (i16)ClampInt(v, -limit, limit);
    // The slide moves position and heading directly and leaves the momentum alone, so it ends
    // without any speed to undo.
    m->xp = (i32)((u32)m->xp + (u32)MulFrac14(m->SlideVel, Cos(m->yag) >> 6));
    m->zp = (i32)((u32)m->zp + (u32)MulFrac14(m->SlideVel, Sin(m->yag) >> 6));
    m->YPos = (i32)((u32)m->YPos + (u32)(m->SlideVel * 1000 / 16));
}

void Yaw(CarModel *m) {
    i64 yv = (i64)m->YVel + (i64)ShiftSigned(m->YAcc, 6) * 10 / 20;
    // Outside a hold the steering sets the turning rate outright and replaces the integrated one;
    // at F 40000 and the highest gain it is 8 times the steering. Lost long grip at wheel 0 scales
    // it down, so locked front wheels barely turn the car.
    if (!m->HoldTimer) {
        const i64 gain = ((i64)m->StMaxCopy * 50) >> 14;
        yv = ((i64)AbsI32(MW.F) / 2 + 20000) * (gain < 8 ? gain : 8) * MW.steering / 40000;
        yv = yv * m->TLongGrip[0] / 1000;
        if (MW.forward < 1) yv = -yv;
    }
    if (MW.forward < 570) yv = yv * MW.forward / 570;
    if (!(AbsI32(m->xv) >> 6) && !(AbsI32(m->zv) >> 6)) yv = 0;
    m->YVel = ClampInt(yv, -0x40000000, 0x40000000);
    m->wy = (i16)ClampInt(ShiftSigned(m->YVel, 4), -32768, 32767);
    m->YPos = (i32)(((u32)m->YPos + (u32)m->YVel) & 0x0FFFFFFF);
    m->yag = (i16)(ShiftSigned(m->YPos, 10) & 0xFFF);
    m->xag &= 0xFFF;
    m->zag &= 0xFFF;
    m->DispXAng = (MW.accLong >> 2) & 0xFFF;
    m->DispYAng = (-(MW.accLat >> 2)) & 0xFFF;
}

void Tyres(CarModel *m) {
    m->TyreDist += (float)AbsI32(2 * m->kv) / 57.0f / 3600.0f;
    if (GameConfig.TyreWear) {
        const float dist = m->TyreDist > 1.0f ? m->TyreDist : 1.0f;
        for (u32 w = 0; w < 4; ++w) {
            const i64 work = (i64)AbsI32(MW.latForce[w]) + AbsI32(MW.longForce[w]);
            const i64 u = work / 1000;
            i64 wear = (i64)m->TWear[w] + u;
            if (m->TSkidFlag[w] > 20) wear += u;
            if (MW.surface[w] == 1) wear += u;
            if (MW.surface[w] == SURF_GRASS) wear += 2 * u;
            m->TWear[w] = ClampInt(wear, 0, 0x7FFFFFFF);
            const float perDistance = (float)m->TWear[w] / dist;
            m->TWearRteSlow[w] = (i16)(perDistance >= 32767.0f    ? 32767
                                       : perDistance <= -32768.0f ? -32768
                                                                  : (i32)perDistance);
            // A tyre wears with the work it does, the more the harder it is
            // worked for its compound: by its rate against the grade's
            // allowance. Both axles work against each other in every turn,
            // so the rate runs several times past every allowance at any
            // pace: worn only by the rate beyond the allowance, every grade
            // was down to half its grip within a lap, and with the rates
            // scaled to the allowances the hard compounds and every rear
            // tyre would never wear.
            const i32 allowance = w < 2 ? FRONT_ALLOWANCE[Grade(m, w)] : REAR_ALLOWANCE[Grade(m, w)];
            const i64 rate = m->TWearRteSlow[w] > 0 ? m->TWearRteSlow[w] : 0;
            // The rate already includes skid and surface extras. At allowance 170 the divisor is
            // 51000000, so rate 1000 with work 102000 adds 2; smaller products truncate to
            // nothing.
            m->TWorn[w] = ClampI32((i64)m->TWorn[w] + rate * work / ((i64)allowance * WEAR_DIVISOR));
        }
    }
    // Wheel 0 stands for the front axle and wheel 2 for the rear. Wear of 50000 leaves three
    // quarters of the grip, and the cap of 100000 leaves half.
    const i64 wornF = m->TWorn[0] < 100000 ? (m->TWorn[0] < 0 ? 0 : m->TWorn[0]) : 100000;
    const i64 wornR = m->TWorn[2] < 100000 ? (m->TWorn[2] < 0 ? 0 : m->TWorn[2]) : 100000;
    i32 fg = (i32)((i64)(FRONT_GRIP[Grade(m, 0)] + FRONT_GRIP[Grade(m, 1)]) / 2 * (200000 - wornF) / 200000);
    i32 rg = (i32)((i64)(REAR_GRIP[Grade(m, 2)] + REAR_GRIP[Grade(m, 3)]) / 2 * (200000 - wornR) / 200000);
    if (m->GrassLoss) {
        // A loss of 3000 caps the rear at 2500 and the front at 7500; at 1500 the caps are 6250
        // and 8750.
        const i32 x = 3000 - m->GrassLoss;
        const i32 rearCap = TruncDouble(2500 + x * 2.5);
        const i32 frontCap = 7500 + x * 2500 / 3000;
        if (rg > rearCap) rg = rearCap;
        if (fg > frontCap) fg = frontCap;
    }
    m->FGrip = (i16)fg;
    m->RGrip = (i16)rg;
}

} // namespace

// Nearly full steering and throttle at walking pace, at an angle to the track, start a turn on the
// spot. It lasts up to 200 calls and ends at once when the throttle drops below 1000.
void SpinTurnStep(CarControl *c, CarModel *m) {
    if (m->gear != GEAR_REVERSE && !m->SpinTurnFlag && MW.forward > 0 && MW.forward < 570 &&
        AbsI32(c->ModelSteer) >= 1901 && MW.throttle >= 4001 && AbsI32(c->CarTrackAngle) > 100)
        m->SpinTurnFlag = (i16)(c->ModelSteer < 0 ? -3000 : 3000);
    m->SpinTurnFlag = (i16)Approach(m->SpinTurnFlag, 0, 15);
    if (MW.throttle < 1000) m->SpinTurnFlag = 0;
}

// Input is out of 4096 and share out of 16384: a table value of 1000 with input 2048 and share
// 8192 gives 250.
i32 BrakeForce(i32 speed, i32 input, const CarModel *m, i32 share) {
    const i64 table = CurveLookup(m->BrkTbl, 4, speed);
    return ClampI32((table * 4 * input) / 16384 * share / 16384);
}

i32 TyreCurveForce(i32 a, i32 b, const CarModel *m) {
    return MulFrac14(CurveLookup(m->TyrFkTbl, 6, ClampI32((i64)a - b)), MW.wheelGrip[0]);
}

i32 ModelWheelGrip(u16 wheel) { return wheel < 4 ? MW.wheelGrip[wheel] : 0; }

// Speeds come first because every later step reads them. AxleGrip must precede the steering, which
// compares F with the grip table, and the steering must precede LongitudinalForces, since camber
// can raise the brake.
void ChassisSubStep(CarControl *c, CarModel *m) {
    for (i16 &s : m->SusStf) s = 16383;
    const i64 s = Sin(m->yag), co = Cos(m->yag);
    MW.forward = ClampI32((co * m->zv - s * m->xv) >> 16);
    MW.lateral = ClampI32((co * m->xv + s * m->zv) >> 16);
    SmoothedAccelerations(c, m);
    MW.steer = ClampInt(MW.steer, -2047, 2047);
    AxleGrip(c, m);
    SteeringAndWheelAngle(c, m);
    Drag(c, m);
    WheelLoadsAndGround(c, m);
    GripLoads(c, m);
    SlipForces(c, m);
    EngineSubStep(c, m);
    // Marks from the previous sub-step stay until EngineSubStep has returned; the steps below then
    // build them afresh.
    for (u8 &f : m->TSkidFlag) f = 0;
    LongitudinalForces(c, m);
    i32 limit[4];
    GripLimits(c, m, limit);
    SkidPerWheel(m, limit);
    LockUpAndSpin(c, m);
    ApplyFractions(m);
    Integrate(m);
    PowerSlide(m);
    Yaw(m);
    Tyres(m);
}
