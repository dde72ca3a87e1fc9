// The curvature look-ahead and the driving help.
#include "game/race/ai_speed.h"
#include "game/race/driver_assists.h"
#include "engine/core/trig.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

namespace {

// Averages the heading changes between track sections into DAngle, recomputes the car's target
// speed after it, and bends a driver's controls to suit. The brake help and the steering help both
// read DAngle to tell a bend from a straight, so UpdateTrackLookAhead has to run before them. The
// brake help trims TargetSpeed, throttle and brake, while the steering help scales steer by how
// far the car points away from the racing line. Without track sections the look-ahead returns 0
// and the steering help leaves steer alone.
i32 Abs(i32 v) { return v < 0 ? -v : v; }

i16 SectionTurn(i32 section) {
    const i16 a = WrapSection((i16)section), b = WrapSection((i16)(section + 1));
    return AngleSigned((i32)TrackSections[b].Heading - TrackSections[a].Heading);
}

} // namespace

i16 TrackLookAhead(i16 section) {
    if (!TrackSections || NumSections() <= 0) return 0;
    i32 near = 0, far = 0;
    for (i32 k = 0; k < 6; ++k) near += SectionTurn(section + k);
    for (i32 k = 6; k < 18; ++k) far += SectionTurn(section + k);
    near /= 6;
    far /= 12;
    // The near average wins from 50 in size: six changes of 60 return 60, while six of 40 return
    // the far average, even if that is 0.
    return (i16)(Abs(near) >= 50 ? near : far);
}

void UpdateTrackLookAhead(u16 car) {
    CarControl *c = CarTable[car];
    c->DAngle = TrackLookAhead(c->TrackSection);
    c->TargetSpeed = CalcCarTargetSpeed(car);
}

i32 BrakeAssistLimit(i32 targetSpeed, i32 offset) {
    i32 off = Abs(offset);
    if (off > 1000) off = 1000;
    // Takes offset/3600 of the target off: a target of 3600 gives 3100 at offset 500 and 2600 at
    // 1000 or beyond. The product is 64-bit so that it cannot overflow.
    return targetSpeed - (i32)((i64)off * targetSpeed / 1800 / 2);
}

i32 BrakeAssistOffset(u16 car) {
    const CarControl *c = CarTable[car];
    if (!TrackSections || NumSections() <= 0) return 0;
    const u16 own = TrackSections[WrapSection(c->TrackSection)].Heading;
    for (i32 k = 1; k <= 4; ++k) {
        const TrackSection &row = TrackSections[WrapSection((i16)(c->TrackSection + k))];
        if (AngleAbs((i32)row.Heading - own) < 16) continue;
        i32 s = (i32)((i64)c->xp - row.CentrePoint.X);
        i32 t = (i32)((i64)c->zp - row.CentrePoint.Z);
        RotateXZ(-(i32)row.Heading, &s, &t);
        return ClampValue(s, 1000);
    }
    return 0;
}

void BrakeAssist(u16 car) {
    CarControl *c = CarTable[car];
    const bool bend = Abs(c->DAngle) >= 40 ||
                      (GameConfig.Track == 11 && c->TrackSection >= 45 && c->TrackSection <= 55);
    if (!bend || CarFacesWrongWay(car)) return;
    const i32 limit = BrakeAssistLimit(c->TargetSpeed, BrakeAssistOffset(car));
    const i32 step = HalfFrameTicks * 100;
    if (c->speed > limit) {
        if (c->throttle > (i16)c->TargetSpeed) c->throttle = (i16)c->TargetSpeed;
        c->TargetSpeed = c->TargetSpeed > step ? c->TargetSpeed - step : 0;
        if (c->brake < 3000) c->brake = 3000;
    }
    // The limit was fixed before TargetSpeed changed above, so the two branches exclude each
    // other; between them lies a band of 446 in which nothing changes.
    if (limit - c->speed > 446) {
        c->TargetSpeed = c->TargetSpeed + step > 4096 ? 4096 : c->TargetSpeed + step;
        if (c->throttle > (i16)c->TargetSpeed) c->throttle = (i16)c->TargetSpeed;
    }
}

// kv * 9 has to reach 20480, so the help starts at kv 2276 (20484). As 20480 is a multiple of 512,
// the mask does not move that threshold.
bool SteeringAssistOn(i32 kv) { return ((kv * 9) & ~511) >= 20480; }

i32 SteeringAssistFactor(i32 error, bool straight) {
    const i32 e = (i32)((i64)Abs(error) * 125 * 144 / 4096);
    i32 factor = 10000;
    if (e < 25) {
        // An e of 12 gives 5000 and 24 gives exactly 10000. A heading error of 5 makes e 21 and
        // the factor 8750; from 6 on the steering passes whole.
        factor = e * 125 * 80 / 6 / 4;
        if (factor > 10000) factor = 10000;
    }
    if (straight && factor < 1100) factor = 1100;
    return factor;
}

void SteeringAssist(u16 car) {
    CarControl *c = CarTable[car];
    const CarModel *model = CarLinks[car].model;
    if (!model || !SteeringAssistOn(model->kv) || !TrackSections || NumSections() <= 0) return;
    const i32 speed = c->speed < 0 ? -c->speed : c->speed;
    const i32 mph = speed * 3600 / 160900;
    const i32 ahead = (mph + 25) * 12;
    i32 point[3];
    RacingLinePointAt(c->TrackSection, c->SectionDist + ahead, point);
    const i32 dx = (i32)((i64)point[0] - c->xp), dz = (i32)((i64)point[2] - c->zp);
    const i32 wanted = ArcTan2(dx, -dz);
    const i32 heading = model->yag;
    const i32 error = AngleSigned(wanted - heading);
    // At a DAngle of exactly 40 the car counts as on a straight here and as in a bend below, so
    // both the 1100 floor and the cap apply.
    const bool straight = Abs(c->DAngle) < 41;
    const i32 factor = SteeringAssistFactor(error, straight);
    i32 steer = (i32)((i64)c->steer * factor / 10000);
    // In a bend the help never steers harder than the error asks.
    if (Abs(c->DAngle) >= 40 && Abs(steer) > Abs(error)) steer = steer < 0 ? -Abs(error) : Abs(error);
    c->steer = (i16)steer;
}
