// Track position, wheel ground probes and the car's attitude.
#include "game/race/car_collide.h"
#include "game/race/car_attitude.h"
#include "engine/core/error.h"
#include "engine/core/trig.h"
#include "engine/display2d/primitives.h"
#include "game/race/car_geometry.h"
#include "game/race/car_model.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/race_rules.h"
#include "game/race/race_state.h"
#include "game/race/track_place.h"
#include "game/track/ground.h"
#include "game/track/car_track.h"
#include "game/track/race_world.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// Puts a car on the track's ground and derives its height, pitch and roll from where its wheels
// stand. FindCarTrackPosition gives the section, which CalcCarAttitude needs first because the
// wheel probes start their search there. CalcCarAttitude moves the wheels, has CarWheelsToGround
// find their heights and surfaces, and then sets yp, angleX, angleZ and Bank. The wheel arrays in
// CarControl carry state from call to call: last ground, vertical speed and bump time.
u32 GroundProbeCount;

namespace {

// Kept for the developers' readout only; the race never reads it back.
struct AttitudeState {
    GroundSteps Steps[MAX_CARS];
} A;

// This order is the wheel index used by the per-wheel arrays here: 0 and 1 are in front, odd
// wheels are on the right.
constexpr u16 WHEELS[4] = {PART_FRONTLEFT, PART_FRONTRIGHT, PART_BACKLEFT, PART_BACKRIGHT};
constexpr u16 SURFACE_AIR = 4;
constexpr u16 SURFACE_KERB = 3;

i32 Abs(i32 v) { return v < 0 ? -v : v; }

// Pieces this many sections from the start are probed; the whole track after
// a miss.
constexpr u16 NEAR_SECTIONS = 4, ALL_SECTIONS = 0x7FFF;

i32 Probe(const i32 point[3], i16 *section, i32 referenceY, u32 *surface, u16 reach = NEAR_SECTIONS) {
    ++GroundProbeCount;
    return FindGroundUnder(0, point, section, referenceY, 1, surface, reach, nullptr);
}

bool SectionLeapable(i16 section) {
    const TrackInformation &info = CurrentTrackInformation;
    if (!info.CarCanLeapInAir) return false;
    for (u16 s : info.LeapableSections)
        if (s == (u16)section) return true;
    return false;
}

// The length of a wheel's move: the root of the squares, or the plain sum
// along an axis. Above 2^32 squared it is long enough for every sub-step.
i64 MoveLength(i32 dx, i32 dz) {
    if (dx == 0 || dz == 0) return (i64)Abs(dx) + Abs(dz);
    const u64 s = (u64)((i64)dx * dx) + (u64)((i64)dz * dz);
    // FixedSqrt takes 32 bits, so a longer move must not reach it; 512 gives 9 steps, which
    // GroundProbeSteps caps at 8.
    if (s >= (1ull << 32)) return 64 * MAX_GROUND_STEPS;
    return FixedSqrt((u32)s) >> 8;
}

// pitch or bank from the height difference d over the length l.
i16 Tilt(i32 d, i32 l) {
    // Holding d within the length keeps the square below from going negative and limits the tilt
    // to a quarter turn.
    if (d > l) d = l;
    if (d < -l) d = -l;
    const i64 root2 = (i64)l * l - (i64)d * d;
    // A square too big for 32 bits is shifted down by 16 first. That costs the root 8 bits, which
    // makes up for the 8 fraction bits FixedSqrt returns.
    const i32 root = root2 >= (1ll << 32) ? (i32)(FixedSqrt((u32)(root2 >> 16)) >> 0)
                                           : (i32)(FixedSqrt((u32)root2) >> 8);
    return (i16)((-1024 - (i32)ArcTan2(root, d)) & 0xFFF);
}

// A wheel of a leapable section more than 16 above the ground flies on under
// gravity (held within 240 of the ground while the car lies on its side); any
// other wheel lands, which its caller does.
bool WheelStaysUp(CarControl *c, u16 w, i32 ground, bool leapable) {
    i32 &height = c->WheelPos[w][1];
    i16 &vspeed = c->WheelVSpeed[w];
    // Gravity takes about 20 a tick: with 4 ticks, -1996 * 4 / 100 = -79.
    i32 v = vspeed + (FrameTicks - 500 * FrameTicks) * 4 / 100;
    const i32 moved = height + FrameTicks * v / 100;
    // Nothing is stored on this path, because the caller needs the old height to work out the
    // landing speed.
    if (!leapable || moved - ground <= 16) return false;
    height = moved;
    if (c->Bank >= 2036 && height - ground > 240) {
        height = ground + 240;
        v = 0;
    }
    vspeed = (i16)ClampValue(v, 0x7FFF);
    return true;
}

} // namespace

void FindCarTrackPosition(u16 car) {
    CarControl *c = CarTable[car];
    const i32 point[3] = {c->xp, c->yp, c->zp};
    i16 section = c->TrackSection;
    u32 surface = 0;
    i32 height = Probe(point, &section, c->yp, &surface);
    if (height == GROUND_NOT_FOUND) {
        // A car put down far from its last section is missed by the near search, so the whole
        // track is tried before the centre line.
        height = Probe(point, &section, c->yp, &surface, ALL_SECTIONS);
    }
    if (height != GROUND_NOT_FOUND && section >= 0 && section < NumSections()) {
        const TrackSection &row = TrackSections[section];
        // Turned back by the section's heading, the offset from its centre reads as distance along
        // (t) and across (s).
        i32 s = (i32)((i64)point[0] - row.CentrePoint.X);
        i32 t = (i32)((i64)point[2] - row.CentrePoint.Z);
        RotateXZ(-(i32)row.Heading, &s, &t);
        c->TrackSection = section;
        c->SectionDist = t;
        c->SectionX = s;
    } else {
        // No landscape under the car: its place from the centre line.
        i16 at;
        i32 dist, lateral;
        if (TrackPlaceOfPoint(point, &at, &dist, &lateral)) {
            c->TrackSection = at;
            c->SectionDist = dist;
            c->SectionX = lateral;
        }
    }
    UpdatePitLaneState(car);
    if (CarIsOnRoad(c))
        c->Flags2 |= CF2_ON_ROAD;
    else
        c->Flags2 &= ~CF2_ON_ROAD;
}

u16 GroundProbeSteps(i32 dx, i32 dz) {
    const i64 steps = MoveLength(dx, dz) / 64 + 1;
    return (u16)(steps > MAX_GROUND_STEPS ? MAX_GROUND_STEPS : steps);
}

// Probes the ground under the wheels, then settles their heights. A human car without
// CF_GROUND_PROBED is probed along its move, so a rise between the two places can be met; other
// cars are probed at the end only and get no new bump time. A miss keeps the wheel's earlier
// ground and surface.
void CarWheelsToGround(u16 car, const i32 before[4][4], const i32 after[4][4], bool keepHeights) {
    CarControl *c = CarTable[car];
    GroundProbeCount = 0;
    i32 ground[4];
    u32 surface[4];
    i32 rise[4] = {0, 0, 0, 0};
    for (u16 w = 0; w < 4; ++w) {
        ground[w] = c->groundheight[w];
        surface[w] = (u32)c->wheelsurface[w];
    }
    GroundSteps dummy;
    GroundSteps &seen = car < MAX_CARS ? A.Steps[car] : dummy;
    for (u16 w = 0; w < 4; ++w) seen.Before[w] = ground[w];
    if (c->CarType != CAR_USER || (c->Flags & CF_GROUND_PROBED)) {
        seen.Steps = 1;
        for (u16 w = 0; w < 4; ++w) {
            i16 section = c->TrackSection;
            u32 s = 0;
            i32 h = Probe(after[w], &section, c->yp, &s);
            // Only wheel 0 retries over the whole track; another wheel that misses keeps its last
            // ground.
            if (h == GROUND_NOT_FOUND && w == 0) {
                h = Probe(after[w], &section, c->yp, &s, ALL_SECTIONS);
            }
            if (h < GROUND_NONE) {
                ground[w] = h;
                surface[w] = s;
            }
            seen.Height[w][0] = ground[w];
        }
    } else {
        u16 steps = 1;
        // The longest wheel move sets the count for all four, so step k is the same part of the
        // move for each wheel.
        for (u16 w = 0; w < 4; ++w) {
            const u16 n = GroundProbeSteps(after[w][0] - before[w][0], after[w][2] - before[w][2]);
            if (n > steps) steps = n;
        }
        seen.Steps = steps;
        for (u16 w = 0; w < 4; ++w) {
            i32 last = ground[w];
            for (u16 k = 1; k <= steps; ++k) {
                i32 point[3];
                // Step k stands at k / steps of the move, so the last one is exactly at the new
                // place.
                for (u16 a = 0; a < 3; a += 2)
                    point[a] = (i32)((i64)before[w][a] +
                                     ((i64)after[w][a] - before[w][a]) * k / steps);
                point[1] = after[w][1];
                i16 section = c->TrackSection;
                u32 s = 0;
                const i32 h = Probe(point, &section, c->yp, &s);
                if (h < GROUND_NONE) {
                    // Keeps the steepest single climb, not the total: heights 0, 10, 40, 20 give
                    // 30.
                    if (h - last > rise[w]) rise[w] = h - last;
                    last = h;
                    surface[w] = s;
                }
                seen.Height[w][k - 1] = last;
            }
            ground[w] = last;
        }
    }
    const bool leapable = SectionLeapable(c->TrackSection);
    for (u16 w = 0; w < 4; ++w) {
        c->groundheight[w] = ground[w];
        i32 &height = c->WheelPos[w][1];
        c->wheelcof[w] = 16384;
        if (rise[w] > 0) c->WheelBumpTimer[w] = (i16)(rise[w] > 0x7FFF ? 0x7FFF : rise[w]);
        if (keepHeights) {
            height = ground[w];
        } else if (!WheelStaysUp(c, w, ground[w], leapable)) {
            i16 &vspeed = c->WheelVSpeed[w];
            const i32 change = ground[w] - height;
            height = ground[w];
            // The landing speed is the height change per second: 20 down in 4 ticks gives -500. A
            // climb of 101 or more gives 0, and a drop faster than 1280 becomes a small rise of
            // 64.
            i32 v = change >= 101 ? 0 : (FrameTicks ? change * 100 / FrameTicks : 0);
            if (v < -1280) v = 64;
            vspeed = (i16)ClampValue(v, 0x7FFF);
        }
        // In the air only when still above the ground once it has landed: a
        // wheel lands wherever leaps are not allowed, so the height it had
        // over a descent's lower ground in the last frame is no flight.
        const u16 kind = height > ground[w] ? SURFACE_AIR : (u16)(surface[w] & 0xF);
        c->wheelsurface[w] = (i16)kind;
        c->wheelonkerb[w] = kind == SURFACE_KERB;
    }
    for (u16 w = 0; w < 4; ++w)
        c->wheelheight[w] = (i16)ClampValue(c->WheelPos[w][1] - ground[w], 0x7FFF);
}

GroundSteps *CarGroundSteps(u16 car) { return car < MAX_CARS ? &A.Steps[car] : nullptr; }

void CarWheelBase(u16 car, i32 *wheelbase, i32 *width, i32 *frontZ, i32 *rearZ) {
    const CarPartOffset *o = CarOffsets[CarTable[car]->ModelNum % CAR_MODELS];
    const i32 *fl = o[PART_FRONTLEFT].Position, *fr = o[PART_FRONTRIGHT].Position;
    const i32 *rl = o[PART_BACKLEFT].Position, *rr = o[PART_BACKRIGHT].Position;
    *frontZ = (fl[2] + fr[2]) / 2;
    *rearZ = (rl[2] + rr[2]) / 2;
    *wheelbase = *frontZ - *rearZ;
    *width = ((fr[0] + rr[0]) - (fl[0] + rl[0])) / 2;
}

// Turns the model's wheel offsets by the heading, lets CarWheelsToGround set the heights, and
// reads height, pitch and roll from them. xp, zp, angleY and TrackSection must already be those of
// the new place. With reset the wheels go straight onto the ground, with no move behind them.
void CalcCarAttitude(u16 car, bool reset) {
    CarControl *c = CarTable[car];
    i32 wheelbase, width, frontZ, rearZ;
    CarWheelBase(car, &wheelbase, &width, &frontZ, &rearZ);
    const CarPartOffset *o = CarOffsets[c->ModelNum % CAR_MODELS];

    i32 before[4][4], after[4][4];
    for (u16 w = 0; w < 4; ++w) {
        i32 x = o[WHEELS[w]].Position[0], z = o[WHEELS[w]].Position[2];
        RotateXZ(c->angleY, &x, &z);
        // Saved before WheelPos is overwritten below, since this is the start of the probed move.
        for (u16 a = 0; a < 4; ++a) before[w][a] = c->WheelPos[w][a];
        after[w][0] = (i32)((i64)c->xp + x);
        after[w][1] = c->WheelPos[w][1];
        after[w][2] = (i32)((i64)c->zp + z);
        after[w][3] = 0;
        if (reset)
            for (u16 a = 0; a < 4; ++a) before[w][a] = after[w][a];
        c->WheelPos[w][0] = after[w][0];
        c->WheelPos[w][2] = after[w][2];
    }
    CarWheelsToGround(car, before, after, reset);

    u16 kerbed = 0, kerbedRight = 0;
    for (u16 w = 0; w < 4; ++w) {
        i16 &bump = c->WheelBumpTimer[w];
        bump = bump > (i16)FrameTicks ? (i16)(bump - FrameTicks) : 0;
        if (c->wheelsurface[w] == 1 || c->wheelsurface[w] == 2) {
            ++kerbed;
            kerbedRight += (w == 1 || w == 3);
        }
    }
    const bool onKerb = kerbed > 0;
    // Two wheels on surface 1 or 2 at 894 (20 mph) or more, heading within 30 degrees of the
    // section's, count as a blow. The side is right only with a majority: one wheel of two gives
    // left.
    if (kerbed > 1 && c->speed >= 894 && c->TrackSection >= 0 && c->TrackSection < NumSections() &&
        AngleAbs((i32)c->angleY - TrackSections[c->TrackSection].Heading) <= 341)
        CarImpact(car, kerbedRight * 2 > kerbed ? 1 : 0, 3, 0, 0);

    const i32 *h[4] = {&c->WheelPos[0][1], &c->WheelPos[1][1], &c->WheelPos[2][1],
                       &c->WheelPos[3][1]};
    const i64 front = ((i64)*h[0] + *h[1]) / 2, rear = ((i64)*h[2] + *h[3]) / 2;
    if (wheelbase < 1) {
        // Coincident axles: no axle weighting and no pitch.
        c->yp = (i32)(((i64)*h[0] + *h[1] + *h[2] + *h[3]) / 4);
        c->angleX = 0;
    } else {
        // The height at the car's origin on the line between the axles: frontZ 150, rearZ -100,
        // front 10 and rear 0 give 10 * 100 / 250 = 4.
        c->yp = (i32)((front * -rearZ + rear * frontZ) / wheelbase);
        c->angleX = Tilt((i32)(front - rear), wheelbase);
    }
    const i64 left = ((i64)*h[0] + *h[2]) / 2, right = ((i64)*h[1] + *h[3]) / 2;
    if (!c->RollFlags) {
        if (width < 1) {
            // Left and right wheels on one line: no roll, no lift.
            c->angleZ = 0;
        } else {
            i64 d = left - right;
            const bool rightHigher = d < 0;
            if (d < 0) d = -d;
            if (d > 2 * (i64)width) d = 2 * (i64)width;
            const i32 turn = (i32)(d * 1024 / width);
            // The roll reaches a quarter turn at a difference of one width and a half turn at two:
            // half a width gives 299, a full one 1024.
            i32 a = d <= width ? (65536 - Cos(turn)) >> 6 : 1024 + ((Sin(turn - 1024) * 1024) >> 16);
            if (rightHigher) a = 4096 - a;
            c->angleZ = (i16)(a & 0xFFF);
            // Bank is still the last call's here, as it is renewed further down.
            const i32 lift = (Abs(Sin(a)) * (Abs(c->Bank) > 1024 ? 46 : 70)) >> 16;
            c->yp += lift;
        }
    }
    c->Bank = wheelbase < 1 ? 0 : Tilt((i32)ClampValue((i32)(left - right), wheelbase), wheelbase);

    // Taken before CarSpinStep, so a turn made there reaches sin, cos and WrongWay at the next
    // call.
    c->sin = Sin(c->angleY);
    c->cos = Cos(c->angleY);
    c->WrongWay = CarFacesWrongWay(car);
    if (onKerb)
        c->Flags |= CF_ON_KERB;
    else
        c->Flags &= ~CF_ON_KERB;
    CarSpinStep(car);
    c->SmoothBank = (i16)ApproachValue(c->DAngle / 16, c->SmoothBank, 200);
    c->BodyLean = (i16)(((c->wheelheight[2] + c->wheelheight[3]) / 2 -
                         (c->wheelheight[0] + c->wheelheight[1]) / 2) / 1024);
}

// The flag set here makes CarIsCrashing true and stops CalcCarAttitude from writing angleZ, so the
// roll is not levelled out by the ground. The angle is negative to the left and positive to the
// right.
i16 CarStartRoll(u16 car, u16 side, i16 amount) {
    if (car >= MAX_CARS || !CarTable[car]) return -1;
    CarControl *c = CarTable[car];
    if (c->RollFlags & (ROLL_LEFT | ROLL_RIGHT)) {
        Error(ERR_MINOR, EC_TABLES, "CarStartRoll() flags already in use %d\n", c->RollFlags);
        return -1;
    }
    c->RollFlags |= side ? ROLL_RIGHT : ROLL_LEFT;
    c->RollAngle = (i16)(side ? amount : -amount);
    return 0;
}
