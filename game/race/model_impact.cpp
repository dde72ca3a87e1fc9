// The handling model after impacts: damage from a hit, the push and spin of
// a barrier hit, and the steering response curves of the player controls.
#include "engine/core/trig.h"
#include "game/race/car_control.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_math.h"
#include "game/race/race_random.h"
#include "game/shell/game_settings.h"

namespace {

// sin on 0..pi/2 by its series: the same bits from every C library.
double QuarterSine(double x) {
    const double x2 = x * x;
    double term = x, sum = x;
    // Each term comes from the last one times -x2 / (2n(2n + 1)), so n = 1 turns x into -x^3/6.
    // The fixed count of nine steps keeps the work the same for each x.
    for (i32 n = 1; n < 10; ++n) {
        term = -term * x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

// Newton's iteration. It starts at v or 1, whichever is larger, so at or above the root, and comes
// down to it: 0.75 goes 1, 0.875, 0.8661. Zero and negative input return 0 and never reach the
// division.
double Root(double v) {
    if (v <= 0.0) return 0.0;
    double r = v > 1.0 ? v : 1.0;
    for (i32 i = 0; i < 60; ++i) r = 0.5 * (r + v / r);
    return r;
}

} // namespace

// Mask bit 1 selects the steering, bit 2 the radiator and bit 4 the faring, and each also needs
// its setting switched on. The checks short-circuit, so a part that is switched off draws no
// random number. Returns the radiator's share, which half the faring damage can raise.
i32 ImpactEffects(CarControl *c, CarModel *m, i32 angle, i32 speed, u32 mask) {
    const i32 mph = AbsI32(speed) / 57;
    // Sin is 16.16, so a hit square on the side gives 16 per mph: 50 mph gives 800. The faring's
    // threshold of 640 is therefore passed only above 40 mph, and later still at a slant.
    const i32 side = (i32)((i64)mph * AbsI32(Sin(angle)) / 4096);
    i32 r = 0;
    if (GameConfig.RFlagDamageRadiator && (mask & 2)) r = (i32)Random(mph * 5);
    if ((mask & 1) && GameConfig.RFlagDamageSteer && side > (i32)Random(640)) {
        i32 step = mph * 5 > r ? mph * 5 : r;
        // Damage already there keeps its direction, so later hits add to it and never cancel it.
        // Only the first hit takes its sign from the half turn the angle lies in.
        const bool negative = m->SteerDamage ? m->SteerDamage < 0 : (angle & 0xFFF) > 2048;
        if (negative) step = -step;
        m->SteerDamage = (i16)ClampInt((i64)m->SteerDamage + step, -2046, 2046);
    }
    if (GameConfig.RFlagDamageFaring && (mask & 4) && side > 640) {
        const i32 d = (i32)Random(mph * 10);
        m->FaringDamage = (i16)ClampInt((i64)m->FaringDamage + d, -32768, 32767);
        if (d / 2 > r) r = d / 2;
    }
    // The clamp above only stops the i16 from wrapping; this is the real ceiling.
    if (m->FaringDamage > 16383) m->FaringDamage = 16383;
    // A value of -1 is a mark, not an amount, and must not be added to.
    if (m->RadiatorDamage != -1) m->RadiatorDamage = ClampI32((i64)m->RadiatorDamage + r);
    (void)c;
    return r;
}

void BarrierHitResponse(u16 car, u16 side, u16 kind, i32 amount) {
    if (car >= MAX_CARS || !CarTable[car] || !CarLinks[car].model) return;
    CarControl *c = CarTable[car];
    CarModel *m = CarLinks[car].model;
    const i32 k = m->kv;
    // A quarter turn to either side, so ImpactEffects sees the hit as fully sideways.
    const i32 angle = side ? 1024 : 3072;
    switch (kind) {
    case 0:
        m->KickTimer = (i16)(AbsI32(k) / 285);
        m->KickSteer = (i16)(side ? 5 * k / 57 : -(5 * k / 57));
        ImpactEffects(c, m, angle, k, 1);
        if (k > 0) c->SoundWords[2] = (u16)(k * 5 / 114);
        break;
    case 1:
    case 3: {
        const bool positive = Random(100) < 50;
        const i32 v = (kind == 1 ? 10 : 5) * k / 57;
        m->KickTimer = kind == 1 ? 20 : 10;
        m->KickSteer = (i16)(positive ? v : -v);
        break;
    }
    case 2:
    case 4: {
        c->EffectBlock[0] |= 0x8;
        // The amount works against the car's speed. With k = 5700 and amount 0, v is 1140: the
        // push becomes 17100 and the timer is held to 22.
        const i32 v = k / 5 - amount / 4;
        c->SoundWords[0] = (u16)ClampInt((i64)v * 127 / 500, 100, 127);
        c->SoundWords[1] = side ? 128 : 0;
        if (v < 0) {
            m->KickSteer = (i16)ClampInt(side ? v : -(i64)v, -32767, 32767);
            const i32 t = v / 50;
            const i32 size = ClampInt(AbsI32(t), 4, 10);
            // The timer is negative for a negative v even when v / 50 truncates to 0: v = -30
            // gives t = 0, size 4 and a timer of -4.
            m->KickTimer = (i16)(t < 0 || (t == 0 && v < 0) ? -size : size);
        } else {
            // Saturated: a fast hit must not wrap the push to the other side.
            const i64 push = (i64)v * 15 > 1500 ? (i64)v * 15 : 1500;
            m->KickSteer = (i16)ClampInt(side ? push : -push, -32767, 32767);
            m->KickTimer = (i16)ClampInt(v / 10, 14, 22);
        }
        if (Random(100) < 25) {
            const u32 mask = Random(100) < 6 ? 1 : 6;
            ImpactEffects(c, m, angle, k / 4, mask);
        }
        break;
    }
    default:
        break;
    }
}

// Blends a straight line (blend 0) with a curve that rises fast near the centre (blend 1): a
// quarter sine, or a circle's arc when mode is 0. On the arc, half travel of 1023.5 gives about
// 1773. Input beyond 2047 is held at the end, and the sign is put back last.
double SteerResponseCurve(double x, double blend, i32 mode) {
    double t = (x < 0 ? -x : x) / 2047.0;
    if (t > 1.0) t = 1.0;
    const double shaped = mode ? QuarterSine(t * 1.5707963267948966) : Root(1.0 - (1.0 - t) * (1.0 - t));
    const double v = ((shaped - t) * blend + t) * 2047.0;
    return x < 0 ? -v : v;
}

double SteerResponseCurveEx(double x, double blend, i32 mode) {
    // A negative blend uses the curve as it is. A positive one mirrors it about the end of travel,
    // so the response is gentle at the centre and steep at full lock: 1023.5 on the full arc gives
    // 2047 - 1773 = 274, and 0 stays 0.
    if (blend < 0) return SteerResponseCurve(x, -blend, mode);
    if (x < 0) return SteerResponseCurve(x + 2047.0, blend, mode) - 2047.0;
    return SteerResponseCurve(x - 2047.0, blend, mode) + 2047.0;
}
