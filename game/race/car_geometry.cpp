// Car gaps, headings and the small per-frame helpers.
#include "game/race/car_geometry.h"
#include "engine/core/trig.h"
#include "game/race/car_collide.h"
#include "game/race/car_model.h"
#include "game/race/cars.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/track_place.h"
#include "game/track/ground.h"
#include "game/track/track_animations.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// Places cars against each other, the track sections and the road edge, and carries the small
// steps for straight movement, tyre scrub and part loss. Track position is a section number plus a
// distance inside it, and section numbers wrap round the lap. Headings count 4096 to a turn, and
// sine and cosine are 16.16. Except in the two counters, which test validity first, a car number
// must already have its record in CarTable.
i16 WheelSmokeTimer[24][4];

namespace {

// Sections passed going forward, wrapped over the lap: with 100 sections, 95 to 5 gives -90, then
// 10.
i32 ForwardSections(i32 from, i32 to) {
    const i32 n = NumSections();
    if (n <= 0) return to - from;
    i32 d = (to - from) % n;
    return d < 0 ? d + n : d;
}

} // namespace

// In different sections, a is behind when the forward way to b is under half a lap. Of 100
// sections, a gap of exactly 50 gives false in both orders, as do equal distances in one section.
bool CarIsBehind(i16 a, i16 b) {
    const CarControl *ca = CarTable[a], *cb = CarTable[b];
    if (ca->TrackSection != cb->TrackSection)
        return ForwardSections(ca->TrackSection, cb->TrackSection) < NumSections() / 2;
    return ca->SectionDist < cb->SectionDist;
}

// Positive when b is ahead. Otherwise the gap is measured forward from b and negated, so it takes
// the side CarIsBehind chose.
i32 CarGapAlongTrack(i16 a, i16 b) {
    const CarControl *ca = CarTable[a], *cb = CarTable[b];
    if (CarIsBehind(a, b))
        return ForwardSections(ca->TrackSection, cb->TrackSection) * SECTION_LENGTH +
               (cb->SectionDist - ca->SectionDist);
    return -(ForwardSections(cb->TrackSection, ca->TrackSection) * SECTION_LENGTH +
             (ca->SectionDist - cb->SectionDist));
}

i32 CarGapWrapped(i16 a, i16 b) {
    const CarControl *ca = CarTable[a], *cb = CarTable[b];
    const i32 sections = WrapDifference(cb->TrackSection, ca->TrackSection, (i16)NumSections());
    return sections * SECTION_LENGTH + (cb->SectionDist - ca->SectionDist);
}

u16 HeadingDifference(i32 a, i32 b) { return AngleAbs(a - b); }

bool CarFacesWrongWay(u16 car) {
    const CarControl *c = CarTable[car];
    if (!TrackSections || c->TrackSection < 0 || c->TrackSection >= NumSections()) return false;
    i32 heading = c->angleY;
    if (c->CarType == CAR_USER && CarLinks[car].model) heading = CarLinks[car].model->yag;
    // The mask folds the difference into one turn, so 100 against 3900 gives 296. Wrong way means
    // more than a quarter turn off on either side; exactly 1024 or 3072 still passes.
    const u32 d = (u32)(heading - TrackSections[c->TrackSection].Heading) & 0xFFF;
    return d >= 1025 && d <= 3071;
}

// Moves by rate per 100 ticks and lands exactly on the target. With rate 50 and 20 ticks the step
// is 10, so 0 goes to 10, 20, then 25 for a target of 25. The rate must not be negative, or a
// value at its target would leave it.
i32 ApproachValue(i32 target, i32 current, i32 rate) {
    const i64 step = (i64)rate * FrameTicks / 100;
    const i64 gap = (i64)target - current;
    if (gap > step) return (i32)(current + step);
    if (gap < -step) return (i32)(current - step);
    return target;
}

i32 ClampValue(i32 value, i32 limit) {
    if (value > limit) return limit;
    if (value < -limit) return -limit;
    return value;
}

i32 Percent(i32 a, i32 b) { return (i32)((i64)a * b / 100); }

void StraightMove(u16 car) {
    CarControl *c = CarTable[car];
    c->dist = c->speed * FrameTicks / 100;
    c->sin = Sin(c->angleY);
    c->cos = Cos(c->angleY);
    // Heading 0 runs along +z, and sine is negated because a growing heading turns toward -x.
    c->dx = (i32)(-((i64)c->dist * c->sin) >> 16);
    c->dz = (i32)(((i64)c->dist * c->cos) >> 16);
    c->xp += c->dx;
    c->zp += c->dz;
}

// Parts 2 and 3 are the front and rear wing, 6 to 9 the wheels; part 7 reads PartDamage[3], the
// front right. Other numbers give 0.
i16 PartDamageOf(u16 car, u16 part) {
    const CarControl *c = CarTable[car];
    if (part == 2) return c->PartDamage[0][0];
    if (part == 3) return c->PartDamage[1][0];
    if (part >= 6 && part <= 9) return c->PartDamage[part - 4][0];
    return 0;
}

i16 CarDamageCount(u16 car) {
    const CarControl *c = CarTable[car];
    i16 count = (c->Flags & CF_WING_LOST) ? 1 : 0;
    for (u16 k = 0; k < 6; ++k) count += c->PartDamage[k][0] >= 20;
    return count;
}

void TyreScrub(u16 car, u16 wheel) {
    CarControl *c = CarTable[car];
    i16 &damage = c->PartDamage[2 + wheel][0];
    // Reversing scrubs a tyre as much as driving forward does.
    const i32 speed = c->speed < 0 ? -c->speed : c->speed;
    if (damage < 70 || damage > 99 || speed <= 2234) return;
    // At speed 3000 and 20 ticks this adds 60000 / 4096 = 14, taking 80 to 94.
    const i32 worn = damage + speed * FrameTicks / 4096;
    damage = (i16)(worn > 100 ? 100 : worn);
    WheelSmokeTimer[car][wheel] = 400;
}

i16 CountCarsRacingOnTrack() {
    i16 n = 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarIsRacing(car) && !CarTable[car]->InPitLane) ++n;
    return n;
}

// The mask is tested against Flags, not Flags2, and a car with any one of its bits counts.
i16 CountCarsWithPitFlag(u32 flag) {
    i16 n = 0;
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && (CarTable[car]->Flags & flag)) ++n;
    return n;
}

i32 BeyondRoadEdge(i16 section, i32 dist, i32 lateral) {
    // Within 500 of the centre line the answer is 0 without looking up the edges.
    if (lateral >= -500 && lateral <= 500) return 0;
    i16 l0, r0, l1, r1;
    RoadEdgeDistances(WrapSection(section), &l0, &r0);
    RoadEdgeDistances(WrapSection((i16)(section + 1)), &l1, &r1);
    if (dist < 0) dist = 0;
    if (dist > SECTION_LENGTH) dist = SECTION_LENGTH;
    // Edges are interpolated along the section: 600 and 700 give 650 halfway, so a lateral of 660
    // is 10 beyond. The result stops at 16.
    const i32 left = l0 + (l1 - l0) * dist / SECTION_LENGTH;
    const i32 right = r0 + (r1 - r0) * dist / SECTION_LENGTH;
    const i64 beyond = lateral > right ? (i64)lateral - right : (lateral < left ? (i64)left - lateral : 0);
    return beyond > 16 ? 16 : (i32)beyond;
}

u16 SurfaceBeyondEdge(i16 section, i32 dist, u16 side) {
    constexpr i32 PAST_EDGE = 32;
    section = WrapSection(section);
    i16 left, right;
    RoadEdgeDistances(section, &left, &right);
    const i32 s = side == 0 ? left - PAST_EDGE : right + PAST_EDGE;
    i32 p[3];
    SectionPoint(section, s, dist, p);
    u32 surface = 0;
    i16 at = section;
    const i32 height = FindGroundUnder(0, p, &at, p[1], 1, &surface, 4, nullptr);
    // No ground found is treated as kind 4, and kind 4 is reported as 1.
    u16 kind = height < GROUND_NONE ? (u16)(surface & 0xF) : 4;
    return kind == 4 ? 1 : kind;
}

// True only in the call that brings the damage to 100, so the part is thrown once: 90 plus 30
// gives 100 and true, and the next call gives false. Negative amounts add nothing.
bool PartLost(u16 car, u16 part, i32 amount) {
    CarControl *c = CarTable[car];
    i16 *damage = part == 2 ? &c->PartDamage[0][0]
                  : part == 3 ? &c->PartDamage[1][0]
                  : (part >= 6 && part <= 9) ? &c->PartDamage[part - 4][0]
                                             : nullptr;
    if (!damage || *damage >= 100) return false;
    const i32 total = *damage + (amount > 0 ? amount : 0);
    *damage = (i16)(total > 100 ? 100 : total);
    if (*damage < 100) return false;
    // The part flies off: a wheel from where it stood, a wing from the middle
    // of the box's edge it spanned.
    i32 at[4] = {0, 0, 0, 0};
    // Only 6 to 9 can arrive here, since other numbers left with no damage pointer.
    if (part >= 6) {
        for (u16 a = 0; a < 3; ++a) at[a] = c->WheelPos[part - 6][a];
    } else {
        i32 left[3], right[3];
        CarCornerPoint(car, part == 2 ? CORNER_FRONT_LEFT : CORNER_REAR_LEFT, left);
        CarCornerPoint(car, part == 2 ? CORNER_FRONT_RIGHT : CORNER_REAR_RIGHT, right);
        for (u16 a = 0; a < 3; ++a) at[a] = (i32)(((i64)left[a] + right[a]) / 2);
    }
    SpawnTempSmallObject(c, at, (i16)part, nullptr, c->TrackSection);
    return true;
}

// Looks from one section behind to two ahead, by squared distance on the ground plane; height is
// ignored and a tie keeps the earlier section.
i16 NearestOfFourSections(i16 section, const i32 point[3]) {
    i16 best = WrapSection((i16)(section - 1));
    i64 bestDistance = -1;
    for (i32 k = -1; k <= 2; ++k) {
        const i16 s = WrapSection((i16)(section + k));
        const SplinePoint &c = TrackSections[s].CentrePoint;
        const i64 dx = (i64)point[0] - c.X, dz = (i64)point[2] - c.Z;
        const i64 d = dx * dx + dz * dz;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

u16 WheelFrameByAngle(i16 word) {
    if (word > -65 && word < 65) return 0;
    // Bits 10 and 11 give the quarter turn: 1500 gives 1, -100 gives 3.
    return (u16)(((u16)word >> 10) & 3);
}

// 4096 is neutral. Steering shifts it by an amount that fades to nothing at speed 2500: a user car
// with ModelSteer 3200 at speed 1250 has term 100 and fade 5000, giving 4046.
i32 SteeringLockFactor(u16 car) {
    const CarControl *c = CarTable[car];
    const i32 term = c->CarType == CAR_USER ? c->ModelSteer / 32 : c->steer / 64;
    i32 fade = 10000 - 4 * (c->speed < 0 ? -c->speed : c->speed);
    if (fade < 0) fade = 0;
    return 4096 - term * fade / 10000;
}

// Bit 0 of corner picks the right side, bit 1 the rear. The height is the car's own, without pitch
// or roll.
void CarCornerPoint(u16 car, u16 corner, i32 out[3]) {
    const CarControl *c = CarTable[car];
    const CarBox &box = CarBoxes[car];
    i32 x = (corner & 1) ? box.Width / 2 : -(box.Width / 2);
    i32 z = (corner & 2) ? -(box.Length / 2) : box.Length / 2;
    RotateXZ(c->angleY, &x, &z);
    out[0] = (i32)((i64)c->xp + x);
    out[1] = c->yp;
    out[2] = (i32)((i64)c->zp + z);
}

void CarCornerPointF(u16 car, u16 corner, float out[3]) {
    i32 p[3];
    CarCornerPoint(car, corner, p);
    IntToFloatVector(p, out);
}

bool PointBesideCar(u16 car, const i32 point[3], u16 *side) {
    const CarControl *c = CarTable[car];
    const CarBox &box = CarBoxes[car];
    // The point in the car's own frame: x to its right, z ahead.
    i64 dx = (i64)point[0] - c->xp, dz = (i64)point[2] - c->zp;
    const i64 cs = Cos(c->angleY), sn = Sin(c->angleY);
    // Turns the offset back by the heading, the inverse of the direction StraightMove drives in.
    const i64 x = (cs * dx + sn * dz) >> 16;
    const i64 z = (cs * dz - sn * dx) >> 16;
    u16 where;
    if (z > box.Length / 2)
        where = 0;
    else if (z < -(box.Length / 2))
        where = 2;
    else
        where = x >= 0 ? 1 : 3;
    // Sides are 0 ahead, 1 right, 2 behind, 3 left. Only the length is tested, so a point inside
    // the box or far out to the side also counts as beside.
    if (side) *side = where;
    return where == 1 || where == 3;
}
