// Animated track objects: set-up, the per-frame step by the race clock, car
// hits, flight and topple. Route fractions are 16.16 in 64 bits. One car hit
// reaches each record at most once, so linked records that name each other
// end. A cycle or period of 0 advances nothing instead of dividing by it.
#include "game/track/track_animations.h"
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "engine/core/error.h"
#include "engine/core/trig.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/placement.h"
#include "engine/world3d/ram_object.h"
#include "engine/world3d/shape.h"
#include "engine/world3d/texture.h"
#include "game/race/car_control.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/car_collide.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_state.h"
#include "game/shell/units.h"
#include "game/track/car_effects.h"
#include "game/track/ground.h"
#include "game/track/section_lookup.h"
#include "game/track/temp_objects.h"
#include "game/track/track_geometry.h"
#include "game/track/track_list.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"

// Runs the animated objects beside the track. LoadAnimations reads the records, lets them take
// over objects already in the world, sets them up and keeps a copy for RestartAnimations. Each
// frame UpdateAnimations steps every active record: picture, route, then flight or topple if hit,
// then the test against the cars. Pictures and routes are worked out from RaceClock, not
// accumulated, while hit motion advances by FrameTicks. A hit enters through TestCars or
// HitAnimationsByCollisionIds, and both end in HitRecord, which may pass it on to linked records.
// Mirror then copies the results for the race hash.
AnimObject AnimObjects[MAX_ANIMS];
i16 NumAnimObjects;
u32 AnimHitCount;

namespace {

// Section and group number of a dynamic object waiting to be spawned. It is used as a group as it
// stands, whereas real sections are grouped as section + 1.
constexpr u16 PARKED = 1000;
// A car at or below this speed touches an object without hitting it.
constexpr i32 HIT_SPEED = 44;
constexpr i32 MAX_FLIGHT_SPEED = 1340;
constexpr i32 SLOW_HIT_SPEED = 671;
// Lives in the same state word as the other AS_ bits, so none of them may use this value.
constexpr u16 AS_FALLING = 0x4000;  // the fall step has begun

// What the race hash covers of each record: its state, place and angles.
struct AnimLive {
    u32 flags;
    u16 state;
    i16 section;
    i32 x, y, z;
    i16 yAngleNow, direction, roll, tilt;
    i32 speedXZ, speedY;
    i16 frameNow;
    // Fills the last two bytes by name, so that Mirror writes them as 0 and no unset padding
    // enters the block.
    u16 Pad;
};
static_assert(sizeof(AnimLive) == 40);

struct AnimState {
    AnimLive live[MAX_ANIMS];
    // Each blow from a car takes a new number, and a record whose mark equals it has already been
    // reached. The number must be raised before the first HitRecord of a blow, or that record may
    // be passed over.
    u32 hitGeneration;
    u32 hitMark[MAX_ANIMS];
    // Where the next search for a dynamic object begins, so that spawns take them in turn.
    i16 spawnNext;
};
AnimState A;

// The animations as their load set them up, for the next race over the same
// track: the load consumed the track's objects it replaced.
struct LoadedAnimations {
    AnimObject objects[MAX_ANIMS];
    i16 count;
    bool kept;
};
LoadedAnimations L;

i32 Abs(i32 v) { return v < 0 ? -v : v; }

u16 SectionCount() { return TrackSections ? (u16)NumSections() : 0; }

// Called last in the load, restart, update and reset, so the copy shows finished values and not a
// half-made step.
void Mirror() {
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        const AnimObject &a = AnimObjects[n];
        A.live[n] = {a.flags, a.state, a.section, a.x, a.y, a.z, a.yAngleNow, a.direction, a.roll, a.tilt,
                     a.speedXZ, a.speedY, a.frameNow, 0};
    }
}

// Standing: the off-volumes on and the on-volumes off; finished: the reverse.
void SwitchVolumes(const AnimObject &a, bool standing) {
    // Without a loaded collision set there are no volumes to switch.
    if (TrackCollisionHandle == 0xFFFF) return;
    const i16 h = (i16)TrackCollisionHandle;
    for (u8 k = 0; k < a.collOffCount; ++k)
        (standing ? EnableCollisionVolumes : DisableCollisionVolumes)(h, a.collOffIds[k][0], (u16)a.collOffIds[k][1]);
    for (u8 k = 0; k < a.collOnCount; ++k)
        (standing ? DisableCollisionVolumes : EnableCollisionVolumes)(h, a.collOnIds[k][0], (u16)a.collOnIds[k][1]);
}

void SetGroup(AnimObject &a, i16 section) {
    // An unchanged section costs no call. Where the group must be set regardless, the caller first
    // puts -1 in a.section.
    if (section == a.section) return;
    a.section = section;
    if (a.routeHandle != 0xFFFF) SetRamObjectGroup(nullptr, (u16)(section + 1), a.routeHandle);
    if (a.shadowHandle >= 0) SetRamObjectGroup(nullptr, (u16)(section + 1), (u16)a.shadowHandle);
}

void PlaceInstance(const AnimObject &a) {
    if (a.routeHandle == 0xFFFF) return;
    // The offset belongs to the object's shape alone; the shadow lies straight below the record's
    // point, at ground height.
    SetRamObjectPosition(nullptr, a.x + a.offset[0], a.y + a.offset[1], a.z + a.offset[2], a.routeHandle);
    if (a.shadowHandle >= 0) SetRamObjectPosition(nullptr, a.x, a.groundY, a.z, (u16)a.shadowHandle);
}

void StartPosition(AnimObject &a) {
    const AnimPoint &p = a.points[a.currentPoint];
    a.x = p.x, a.y = p.y, a.z = p.z;
    a.groundY = p.y;
    a.yAngleNow = a.yAngle;
    a.direction = a.yAngle;
}

// The tilt as the instance takes it, by side.
u16 SidedTilt(const AnimObject &a) { return (a.state & AS_TILT_SIDE) ? (u16)(4096 - a.tilt) : (u16)a.tilt; }

void ApplyAngles(AnimObject &a) {
    if (a.routeHandle == 0xFFFF) return;
    const bool toppling = (a.flags & AF_TOPPLEOVER) && (a.state & AS_HIT);
    u16 ax = 0, ay = (u16)a.yAngleNow, az = 0;
    // The order of these cases matters: a standing object that faces its route leans by tilt and
    // roll, while a toppling one puts its tilt on the axis its flags choose. What remains shows
    // only its roll.
    if ((a.flags & AF_FACEXZ) && a.pointCount >= 2 && !(a.state & AS_HIT)) {
        ax = SidedTilt(a);
        az = (u16)a.roll;
    } else if (toppling && (a.flags & AF_WOBBLEZAXIS)) {
        ay = (u16)((a.flags & AF_CLOCKWISE) ? a.yAngleNow + SidedTilt(a) : a.yAngleNow - SidedTilt(a));
    } else if (toppling && (a.flags & AF_FACEXZ)) {
        ax = (u16)-SidedTilt(a);
        ay = (u16)a.direction;
    } else if (toppling) {
        ax = SidedTilt(a);
    } else {
        ax = (u16)-a.roll;
    }
    // The mask turns negative angles back into range: -100 becomes 3996.
    SetRamObjectAngles(nullptr, (u16)(ax & 4095), (u16)(ay & 4095), (u16)(az & 4095), a.routeHandle);
}

// Once the bit is set UpdateAnimation skips the record, so it stays as it lies until a reset, a
// restart or a new spawn clears the state.
void Finish(AnimObject &a) {
    a.state |= AS_FINISHED;
    SwitchVolumes(a, false);
}

// Declared early because HitLinks and HitRecord call each other.
void HitRecord(AnimObject &a, i16 car, i32 heading, i32 speed, i32 fromX, i32 fromZ);

void HitLinks(AnimObject &a, i16 car) {
    for (i16 k = 0; k < 8 && a.links[k]; ++k) {
        // Links are offsets from the record's own index and 0 ends the list: record 12 with link
        // -2 reaches record 10. A target outside the table is reported and the rest of the list
        // still runs.
        const i32 target = a.index + a.links[k];
        if (target < 0 || target >= NumAnimObjects) {
            Error(ERR_MINOR, EC_TABLES, "Linked anim not found anim%d link%d linknum%d\n", a.index, k, a.links[k]);
            continue;
        }
        AnimObject &b = AnimObjects[target];
        // The linked record is struck at its own threshold speed, so a topple object always takes
        // the topple branch in StartTopple. The generation is not raised here, which is what ends
        // a ring of links.
        HitRecord(b, car, b.yAngle + 2048, MphToSpeed(b.mph), b.x, b.z);
    }
}

void StartTopple(AnimObject &a, i16 car, i32 speed, i32 fromX, i32 fromZ) {
    // Below the threshold the object only rocks. If it is already rocking and the car was touching
    // it the frame before, the rocking is left to run and not restarted each frame.
    if (Abs(speed) < MphToSpeed(a.mph)) {
        if ((a.state & AS_HIT) && (a.state & AS_TOUCHED_BEFORE)) return;
        a.wobblePeriod = a.period;
        a.amplitude = a.swing * 4096 / 360;
    } else {
        // One degree more than the topple angle, so the swing can pass the limit in ToppleStep.
        // For topple 44 the amplitude is 45 * 4096 / 360 = 512, against a limit of 500.
        a.amplitude = (a.topple + 1) * 4096 / 360;
        a.wobblePeriod = a.period + 50;
        a.state |= AS_TOPPLING;
    }
    a.phase = 0;
    a.state |= AS_HIT;
    if (!(a.flags & AF_FACEXZ)) {
        const i32 p[3] = {a.x, a.y, a.z}, q[3] = {fromX, a.y, fromZ};
        if (InViewCone(p, a.yAngle, q)) a.state &= (u16)~AS_TILT_SIDE;
        else a.state |= AS_TILT_SIDE;
    }
    // Neighbours follow only when this object goes over, not when it rocks.
    if (a.state & AS_TOPPLING) HitLinks(a, car);
}

void HitRecord(AnimObject &a, i16 car, i32 heading, i32 speed, i32 fromX, i32 fromZ) {
    if (!(a.flags & AF_ACTIVE) || A.hitMark[a.index] == A.hitGeneration) return;
    // Marked before anything else, so that a link leading back here finds the record already
    // reached.
    A.hitMark[a.index] = A.hitGeneration;
    CarControl *c = car >= 0 ? CarTable[car] : nullptr;
    // Comes before the test for finished objects below, so one that has already fallen can still
    // jolt the car. An object fixed in X and Z passes 3 to CarImpact instead of 1.
    if ((a.flags & AF_EFFECTBIKE) && c) {
        const i32 p[3] = {c->xp, c->yp, c->zp}, q[3] = {a.x, a.y, a.z};
        CarImpact((u16)car, PointOnLeftOf(p, c->angleY, q) ? 1 : 0, (a.flags & AF_FIXEDXZPOS) ? 3 : 1, speed, 0xFFFF);
    }
    // Set only when contact begins, not in each frame it lasts.
    if (c && !(a.state & AS_TOUCHED_BEFORE)) c->CarCollFlag |= 1;
    ++AnimHitCount;
    if (a.state & (AS_FINISHED | AS_TOPPLING)) return;
    if (a.flags & AF_TOPPLEOVER) {
        StartTopple(a, car, speed, fromX, fromZ);
        return;
    }
    const i32 s = Abs(speed);
    // A third of the car's speed goes upwards, and both parts are capped: a speed of 3000 gives
    // 1000 up and 1340 along.
    a.speedY = (a.flags & AF_FIXEDYPOS) ? 0 : (s / 3 < MAX_FLIGHT_SPEED ? s / 3 : MAX_FLIGHT_SPEED);
    a.speedXZ = (a.flags & AF_FIXEDXZPOS) ? 0 : (s < MAX_FLIGHT_SPEED ? s : MAX_FLIGHT_SPEED);
    // A reversing car travels opposite to its heading.
    const i32 travel = speed < 0 ? heading + 2048 : heading;
    i32 dir = c ? ArcTan2(a.x - fromX, fromZ - a.z) : a.yAngle;
    if (!c) dir = travel;
    const i16 diff = WrapDifference((i16)(dir & 4095), (i16)(travel & 4095), 4096);
    // The further the line from car to object lies from the car's travel, the weaker the throw: in
    // line it keeps all of it, at 60 degrees half.
    const i64 scale = Abs(Cos(diff));
    a.speedY = (i32)((a.speedY * scale) >> 16);
    a.speedXZ = (i32)((a.speedXZ * scale) >> 16);
    if (s < SLOW_HIT_SPEED) a.speedY = 0;
    // From 319 units (28 degrees) off the line of travel the direction is replaced by a fixed
    // angle on the same side: 318 units, or 1730 (about 152 degrees) when the difference is more
    // than a quarter turn.
    if (Abs(diff) >= 319) {
        const i32 turn = Abs(diff) > 1024 ? 1730 : 318;
        dir = diff < 0 ? travel - turn : travel + turn;
    }
    a.direction = (i16)(dir & 4095);
    a.yAngleNow = a.direction;
    if (a.flags & AF_SPININAIR) a.spin = 341;
    // Only the touch bits survive. Dropping the landed and stopped bits lets an object that is hit
    // again in motion take off afresh.
    a.state = (u16)((a.state & (AS_TOUCHING | AS_TOUCHED_BEFORE)) | AS_HIT);
    if (a.flags & AF_LINKED) HitLinks(a, car);
}

void FlightStep(AnimObject &a) {
    const i32 ticks = FrameTicks;
    if (!(a.state & AS_LANDED) && !(a.state & AS_STOPPED)) {
        a.yAngleNow = (i16)((a.yAngleNow + a.spin) & 4095);
        a.roll = (i16)((a.roll + a.rollRate) & 4095);
    }
    if (!(a.state & AS_LANDED)) {
        // Speeds are per 100 ticks: at 1340 a frame of 4 ticks moves 53 units.
        a.y += ticks * a.speedY / 100;
        if (a.y <= a.groundY) {
            a.y = a.groundY;
            a.state |= AS_LANDED;
            a.spin = 0;
            a.rollRate = 0;
            // Applied in this order, so explicit landing angles win over the upright and side
            // settings.
            if (a.flags & AF_LANDUPRIGHT) a.roll = 0, a.tilt = 0;
            if (a.flags & AF_LANDONSIDE) a.roll = 1024;
            if (a.flags & AF_LANDANGLES) {
                a.yAngleNow = (i16)(a.landAngles[1] * 4096 / 360);
                a.roll = (i16)(a.landAngles[2] * 4096 / 360);
            }
        } else {
            a.speedY -= ticks * 998 / 100;
        }
    }
    if (!(a.state & AS_STOPPED)) {
        const i32 d = ticks * a.speedXZ / 100;
        // Less than one unit in a frame counts as standing still: speed 30 over 3 ticks gives 0.
        if (d < 1) {
            a.state |= AS_STOPPED;
        } else {
            // The same sense as a car's heading: X falls with the sine and Z grows with the
            // cosine.
            a.x += (i32)((-(i64)d * Sin(a.direction)) >> 16);
            a.z += (i32)(((i64)d * Cos(a.direction)) >> 16);
            // Sliding on the ground loses speed twice as fast as flying.
            a.speedXZ += ticks * ((a.state & AS_LANDED) ? -1600 : -800) / 100;
            if (a.speedXZ < 0) a.speedXZ = 0;
            // The ground search needs a valid section to start from and moves it on; SetGroup
            // below then takes the object along to the section found.
            i16 section = a.section >= 0 && a.section < (i16)SectionCount() ? a.section : 0;
            const i32 point[3] = {a.x, a.y, a.z};
            a.groundY = FindGroundUnder(0, point, &section, a.y, 0, nullptr, 1, nullptr);
            // Where the ground rises under the object it is lifted with it and never left below.
            if (a.y < a.groundY) a.y = a.groundY;
            SetGroup(a, section);
        }
    }
    PlaceInstance(a);
    if ((a.state & AS_LANDED) && (a.state & AS_STOPPED)) {
        // Clears the hit, landed and stopped bits, so the object can be struck again from where it
        // lies.
        if (a.flags & AF_REPEATHIT) a.state &= (u16)(AS_TOUCHING | AS_TOUCHED_BEFORE);
        else if (!(a.flags & AF_TOPPLEOVER)) Finish(a);
    }
}

// Works in two stages. First the tilt rocks as half sine waves, each with half the height and
// about two thirds of the length of the last, to alternate sides. Once a frame ends with the tilt
// beyond the limit, the next begins the fall, which runs to a quarter turn and finishes the
// record.
void ToppleStep(AnimObject &a) {
    const i32 limit = a.topple * 4096 / 360;
    if (!(a.state & AS_FALLING) && a.tilt <= limit) {
        // The period divides below, so one under a tick ends the rocking.
        if (a.wobblePeriod < 1) {
            a.tilt = 0;
            a.state &= (u16)~(AS_HIT | AS_TOPPLING);
            return;
        }
        a.phase += FrameTicks;
        if (a.phase >= a.wobblePeriod) {
            a.amplitude /= 2;
            // Under 11 units, about one degree, the object is put upright and can be hit again.
            if (a.amplitude < 11) {
                a.tilt = 0;
                a.state &= (u16)~(AS_HIT | AS_TOPPLING);
                return;
            }
            a.state ^= AS_TILT_SIDE;
            a.phase -= a.wobblePeriod;
            // Periods shrink by a third: 60, 40, 27. If the leftover phase already fills the new
            // period, as after a long frame, the rocking ends instead.
            a.wobblePeriod -= a.wobblePeriod / 3;
            if (a.wobblePeriod <= a.phase) {
                a.tilt = 0;
                a.state &= (u16)~(AS_HIT | AS_TOPPLING);
                return;
            }
        }
        a.tilt = (i16)(((i64)a.amplitude * Sin(a.phase * 2048 / a.wobblePeriod)) >> 16);
        if (a.tilt < 0) a.tilt = 0;
        return;
    }
    if (!(a.state & AS_FALLING)) {
        a.state |= AS_FALLING;
        a.wobblePeriod = 50;
        // The fall starts from the tilt reached, so there is no jump between the stages.
        a.amplitude = a.tilt;
        a.phase = 0;
    }
    a.phase += FrameTicks;
    // A quarter sine from that tilt to 1024: from 500, halfway through the 50 ticks, the tilt is
    // about 870.
    a.tilt = (i16)(a.amplitude + (((i64)(1024 - a.amplitude) * Sin(a.phase * 1024 / a.wobblePeriod)) >> 16));
    if (a.phase >= a.wobblePeriod || a.tilt > 1023) {
        a.tilt = 1024;
        Finish(a);
    }
}

void TestCars(AnimObject &a) {
    // Moves last frame's contact into the touched-before bit and clears the current one, which is
    // how a new touch is told from a lasting one.
    a.state = (u16)((a.state & ~(AS_TOUCHING | AS_TOUCHED_BEFORE)) | ((a.state & AS_TOUCHING) ? AS_TOUCHED_BEFORE : 0));
    bool hit = false;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        const CarControl *c = CarTable[car];
        // A cheap rejection before the test against the car's box.
        if (Abs(c->xp - a.x) > 300 || Abs(c->zp - a.z) > 300 || Abs(c->yp - a.y) > 2 * a.height) continue;
        const i32 point[3] = {a.x, a.y, a.z};
        i32 distance = 0;
        if (!DistanceToCarBox((u16)car, point, &distance, nullptr, (a.flags & AF_AWAYNOHIT) ? 1 : 0)) continue;
        if (distance > a.radius) continue;
        a.state |= AS_TOUCHING;
        // Only the first car fast enough strikes in a frame; later ones still mark the contact.
        // Abs lets a reversing car count.
        if (!hit && Abs(c->speed) > HIT_SPEED) {
            hit = true;
            ++A.hitGeneration;
            HitRecord(a, car, c->angleY, c->speed, c->xp, c->zp);
        }
    }
}

void FrameStep(AnimObject &a) {
    if (a.flags & AF_ANIMFACET) {
        // One of eight frames, changing every 16 clock units. The position is added so that
        // objects in different places need not flicker in step.
        const u8 frame = (u8)((RaceClock / 16 + (u32)Abs(a.x) + (u32)Abs(a.z)) % 8);
        SetRamObjectAnimFrame(nullptr, 0, frame, a.routeHandle);
        SetRamObjectAnimFrame(nullptr, 1, frame, a.routeHandle);
    }
    i16 frame = a.frameNow;
    if ((a.state & AS_HIT) && (a.flags & AF_COLLFRAMES) && a.collisionFrames > 0) {
        // Collision pictures follow the ordinary ones in frameNames: the first while moving, the
        // second once landed. With a single one it serves for both.
        const i16 after = (i16)(a.collisionFrames >= 2 ? 1 : a.collisionFrames - 1);
        frame = (i16)(a.objectFrames + ((a.state & AS_LANDED) ? after : 0));
    } else if (a.objectFrames > 1 && a.frameCycle > 0) {
        // Taken from the clock alone, so the picture cannot drift. With times 50 and 30 and the
        // clock at 140, the remainder is 60 and frame 1 shows.
        i32 t = (i32)(RaceClock % (u32)a.frameCycle);
        frame = 0;
        while (frame < a.objectFrames - 1 && t >= a.frameTime[frame]) t -= a.frameTime[frame++];
    }
    if (frame != a.frameNow) {
        a.frameNow = frame;
        if (a.routeHandle != 0xFFFF) SetRomObject(nullptr, a.frameNames[frame], a.routeHandle);
    }
}

void RouteStep(AnimObject &a) {
    if (!(a.stopCount > 1 || (a.flags & AF_PLACE))) return;
    const bool place = a.flags & AF_PLACE;
    // The request to place is used up here; it lets a record with a single stop be positioned
    // once.
    a.flags &= ~AF_PLACE;
    i16 k = 0;
    i64 fraction = 0;
    if (a.stopCount > 1 && a.routeTime > 0) {
        i32 t = (i32)(RaceClock % (u32)a.routeTime);
        while (k < a.stopCount - 1 && t >= a.stopTime[k]) t -= a.stopTime[k++];
        // The part of the leg done, in 16.16: 25 of 100 gives 16384, a quarter. A leg of time 0
        // stays at its start.
        if (a.stopTime[k] > 0) fraction = ((i64)t << 16) / a.stopTime[k];
    } else if (!place) {
        return;
    }
    const i16 p0 = a.stopCount > 1 ? a.stopPoint[k] : a.currentPoint;
    // The last leg leads back to the first stop.
    const i16 p1 = a.stopCount > 1 ? a.stopPoint[(k + 1) % a.stopCount] : p0;
    a.currentPoint = p0;
    // Once struck, the object belongs to the flight or topple step. Its route point is still kept
    // current above.
    if (a.state & AS_HIT) return;
    const AnimPoint &from = a.points[p0], &to = a.points[p1];
    a.x = from.x + (i32)(((i64)(to.x - from.x) * fraction) >> 16);
    a.y = from.y + (i32)(((i64)(to.y - from.y) * fraction) >> 16);
    a.z = from.z + (i32)(((i64)(to.z - from.z) * fraction) >> 16);
    a.groundY = a.y;
    const u16 sections = SectionCount();
    if (sections) {
        const i16 s0 = (i16)a.pointSection[p0], s1 = (i16)a.pointSection[p1];
        // The shorter way round the lap is followed: from 98 to 2 of 100 the difference is 4, so
        // halfway gives 100, which wraps to section 0.
        const i16 diff = WrapDifference(s1, s0, (i16)sections);
        SetGroup(a, WrapSection((i16)(s0 + ((diff * fraction) >> 16))));
    }
    if ((a.flags & AF_FACEXZ) && a.pointCount >= 2 && p1 != p0)
        a.yAngleNow = (i16)((ArcTan2(to.x - from.x, to.z - from.z) + 1024) & 4095);
    PlaceInstance(a);
    SwitchVolumes(a, true);
}

// The route comes before the hit motion, and the cars are tested against the place reached this
// frame. A hit found there starts to move on the next update. Angles go last, after the steps that
// can change them.
void UpdateAnimation(AnimObject &a) {
    if (a.state & AS_FINISHED) return;
    FrameStep(a);
    RouteStep(a);
    if (a.state & AS_HIT) {
        if ((a.flags & AF_TOPPLEOVER)) ToppleStep(a);
        else FlightStep(a);
    }
    // A small object parked for the next crash lies nowhere on the track (at
    // the world's origin, which may well be the track's middle): no car meets it.
    if ((a.flags & AF_COLLIDABLE) && !(a.flags & AF_TCOLLACTIVE) && a.section != (i16)PARKED) TestCars(a);
    ApplyAngles(a);
}

void SetUpAnimation(AnimObject &a) {
    // Cleared first and set again only when the object and its handle exist, so a record that
    // fails here is skipped everywhere that checks the flag.
    a.flags &= ~AF_ACTIVE;
    if (!FindRomObject(a.frameNames[0])) {
        Error(ERR_MINOR, EC_TABLES, "Cant create animation route object %s\n", a.frameNames[0]);
        return;
    }
    RamObject *object = CreateRamObject("ObjSOC", a.frameNames[0]);
    if (!object) {
        Error(ERR_MINOR, EC_TABLES, "Cant create animation route object %s\n", a.frameNames[0]);
        return;
    }
    memcpy(a.routeObjectName, object->Name, sizeof a.routeObjectName);
    a.routeObjectName[ANIM_NAME_BYTES - 1] = 0;
    a.routeHandle = GetRamObjectHandle(object->Name);
    if (a.routeHandle == 0xFFFF) {
        Error(ERR_MINOR, EC_TABLES, "Cant create handle for animation route object %s\n", a.routeObjectName);
        // Without a handle nothing could move or free the object later, so it is removed at once.
        DestroyRamObjectInList(object, CurrentObjectList);
        return;
    }
    if (!(a.flags & AF_REPLACERAM) && object->Shape) {
        a.offset[0] = 0;
        // Lifts the shape until its lowest point rests on the record's Y: a BoundsMin.Y of -40
        // gives an offset of 40.
        a.offset[1] = (i16)-object->Shape->BoundsMin.Y;
        a.offset[2] = (i16)((object->Shape->BoundsMax.Z - object->Shape->BoundsMin.Z) / 2);
    }
    for (i16 k = 0; k < a.pointCount; ++k) {
        const i32 p[3] = {a.points[k].x, a.points[k].y, a.points[k].z};
        const i32 s = SectionCount() ? NearestSection(p) : 0;
        // The section nearest each point is found once here and used by RouteStep every frame; a
        // failed search counts as section 0.
        a.pointSection[k] = (u16)(s < 0 ? 0 : s);
    }
    OrRamObjectFlags(nullptr, ROF_VISIBLE, a.routeHandle);
    if (a.priority) SetRamObjectDepthBias(a.routeObjectName, a.priority);
    // These two sums are the lengths by which RouteStep and FrameStep reduce the clock.
    a.routeTime = 0;
    for (i16 k = 0; k < a.stopCount; ++k) a.routeTime += a.stopTime[k];
    a.frameCycle = 0;
    for (i16 k = 0; k < a.objectFrames; ++k) a.frameCycle += a.frameTime[k];
    if (a.flags & AF_SHADOW) {
        const u16 h = CreateTempRamObject(0, 0, 0, "SOshadow", 0, 0);
        a.shadowHandle = h == 0xFFFF ? (i16)-1 : (i16)h;
    }
    a.frameNow = 0;
    a.state = 0;
    StartPosition(a);
    a.flags |= AF_ACTIVE;
    if (a.flags & AF_DYNAMIC) {
        a.x = a.y = a.z = 0;
        a.section = PARKED;
        SetRamObjectGroup(nullptr, PARKED, a.routeHandle);
    } else {
        // No real section is -1, so SetGroup cannot take this for an unchanged section and skip
        // the call.
        a.section = -1;
        SetGroup(a, (i16)a.pointSection[a.currentPoint]);
    }
    PlaceInstance(a);
    ApplyAngles(a);
    SwitchVolumes(a, true);
}

void ExpandReplaceAll() {
    // Fixed beforehand, so the clones added at the end are not expanded in turn.
    const i16 count = NumAnimObjects;
    for (i16 n = 0; n < count; ++n) {
        if (!(AnimObjects[n].flags & AF_REPLACEALL)) continue;
        // A copy, because the first match reuses record n and overwrites its replaceName, which
        // the search still needs.
        const AnimObject pattern = AnimObjects[n];
        bool found = false;
        // Ends because InitAnimsRamObject destroys each object found, so the next search meets
        // another or none.
        while (RamObject *o = FindRamObjectByRomName(pattern.replaceName, 1)) {
            i16 index = n;
            if (found) {
                const u16 clone = CloneAnimation(&pattern);
                if (clone == 0xFFFF) {
                    Error(ERR_MINOR, EC_TABLES, "Error Cloning rom animation \"%s\"\n", pattern.replaceName);
                    break;
                }
                index = (i16)clone;
            }
            AnimObject &r = AnimObjects[index];
            char shape[ANIM_NAME_BYTES];
            // Both names must be copied before InitAnimsRamObject destroys the object they belong
            // to.
            memcpy(shape, o->Shape->Name, sizeof shape);
            shape[ANIM_NAME_BYTES - 1] = 0;
            memcpy(r.replaceName, o->Name, sizeof r.replaceName);
            r.replaceName[ANIM_NAME_BYTES - 1] = 0;
            found = true;
            if (InitAnimsRamObject(&r) != 0) {
                Error(ERR_MINOR, EC_TABLES, "Error InitAnimsRamObject for rom object \"%s\"\n", r.replaceName);
                break;
            }
            memcpy(r.frameNames[r.frameNow], shape, sizeof shape);
        }
        // Replaces all the flags, so the record is neither set up nor active.
        if (!found) AnimObjects[n].flags = AF_NOTHING_REPLACED;
    }
}

u16 LoadTexture(const char *name) {
    const i16 handle = GetTextureHandle(name);
    if (handle == -1) Error(ERR_MINOR, EC_TABLES, "%s texture handle error\n", name);
    // A failure becomes 0xFFFF, the value FreeAnimations checks before freeing.
    return (u16)handle;
}

} // namespace

// Hands a world object's place over to the record and then destroys the object. A record without
// points of its own gets one point and one stop there, so it stands still; one with points keeps
// its route. Returns -1 and changes nothing if the object is not found.
i16 InitAnimsRamObject(AnimObject *a) {
    RamObject *o = FindRamObjectByName(a->replaceName, 1);
    if (!o) {
        Error(ERR_MINOR, EC_TABLES, "Could not find RAM object %s to replace with S.O.C. object\n", a->replaceName);
        return -1;
    }
    if (!(a->flags & AF_HASPOINTS)) {
        a->pointCount = 1;
        a->points[0] = {(i32)o->Position.X, (i32)o->Position.Y, (i32)o->Position.Z, 0};
        a->stopCount = 1;
        a->stopPoint[0] = 0;
        a->stopTime[0] = 10000;
        a->currentPoint = 0;
        const u16 heading = RamObjectHeading(o->Name);
        if (heading != 0xFFFF) a->yAngle = (i16)heading;
    }
    a->priority = (i16)o->DepthBias;
    DestroyRamObjectInList(o, CurrentObjectList);
    return 0;
}

u16 CloneAnimation(const AnimObject *record) {
    if (NumAnimObjects >= MAX_ANIMS) return 0xFFFF;
    AnimObject &r = AnimObjects[NumAnimObjects];
    r = *record;
    // The index must match the slot, since links count from it and it selects the hit mark.
    r.index = NumAnimObjects;
    return (u16)NumAnimObjects++;
}

i16 LoadAnimations() {
    NumAnimObjects = 0;
    AnimHitCount = 0;
    A.spawnNext = 0;
    char path[512];
    snprintf(path, sizeof path, "%s%c%s.ani", TrackDirectory(), '\\', "OW");
    NumAnimObjects = ReadAnimationFile(path, 0);
    snprintf(path, sizeof path, "%sz%c%s%cobs%cgeneral.ani", GetZInstallPath(), '\\', "OW", '\\', '\\');
    // The second file is read in behind the first, starting at the count so far.
    NumAnimObjects = ReadAnimationFile(path, NumAnimObjects);
    ExpandReplaceAll();
    for (i16 n = 0; n < NumAnimObjects; ++n)
        if (!(AnimObjects[n].flags & AF_NOTHING_REPLACED)) SetUpAnimation(AnimObjects[n]);
    EffectTexturesA[0] = LoadTexture("psmoke0");
    EffectTexturesB[0] = LoadTexture("pgravel0");
    EffectTexturesB[1] = LoadTexture("pgravel1");
    // Copied after set-up, so the kept records hold live handles and a restart need not create the
    // objects again.
    memcpy(L.objects, AnimObjects, sizeof(AnimObject) * (u32)NumAnimObjects);
    L.count = NumAnimObjects;
    L.kept = true;
    InitEffects();
    Mirror();
    // The live words are a mirror the module writes from its objects every
    // frame; nothing reads them back.
    AddRaceStateBlock("animations", A.live, sizeof A.live, 0, AnyRaceBlockImage);
    return 0;
}

bool AnimationsLoaded() { return L.kept; }

// Restores the records and then brings the world objects, still in existence, back into line with
// them: shape, visibility, group, place, angles and collision volumes.
void RestartAnimations() {
    NumAnimObjects = L.count;
    memcpy(AnimObjects, L.objects, sizeof(AnimObject) * (u32)L.count);
    AnimHitCount = 0;
    A.spawnNext = 0;
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        AnimObject &a = AnimObjects[n];
        if (!(a.flags & AF_ACTIVE) || a.routeHandle == 0xFFFF) continue;
        SetRomObject(nullptr, a.frameNames[a.frameNow], a.routeHandle);
        OrRamObjectFlags(nullptr, ROF_VISIBLE, a.routeHandle);
        const u16 group = a.section == (i16)PARKED ? PARKED : (u16)(a.section + 1);
        // Set directly because the restored section already holds its final value and SetGroup
        // would see no change.
        SetRamObjectGroup(nullptr, group, a.routeHandle);
        if (a.shadowHandle >= 0) SetRamObjectGroup(nullptr, group, (u16)a.shadowHandle);
        PlaceInstance(a);
        ApplyAngles(a);
        SwitchVolumes(a, true);
    }
    InitEffects();
    Mirror();
    // The live words are a mirror the module writes from its objects every
    // frame; nothing reads them back.
    AddRaceStateBlock("animations", A.live, sizeof A.live, 0, AnyRaceBlockImage);
}

void UpdateAnimations() {
    for (i16 n = 0; n < NumAnimObjects; ++n)
        if (AnimObjects[n].flags & AF_ACTIVE) UpdateAnimation(AnimObjects[n]);
    Mirror();
}

// Puts the records back in place without the kept copy: hit state, motion and angles are cleared,
// standing volumes switched on, and dynamic objects parked again.
void ResetAnimations() {
    ResetEffects();
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        AnimObject &a = AnimObjects[n];
        if (!(a.flags & AF_ACTIVE)) continue;
        a.state = 0;
        a.speedXZ = a.speedY = 0;
        a.spin = a.roll = a.rollRate = a.tilt = 0;
        a.phase = a.amplitude = a.wobblePeriod = 0;
        SwitchVolumes(a, true);
        StartPosition(a);
        if (a.flags & AF_DYNAMIC) {
            a.x = a.y = a.z = 0;
            a.section = PARKED;
            SetRamObjectGroup(nullptr, PARKED, a.routeHandle);
        } else {
            SetGroup(a, (i16)a.pointSection[a.currentPoint]);
        }
        PlaceInstance(a);
        ApplyAngles(a);
    }
    Mirror();
}

void FreeAnimations() {
    DestroyCarEffects();
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        AnimObject &a = AnimObjects[n];
        if (!(a.flags & AF_ACTIVE)) continue;
        if (a.routeHandle != 0xFFFF) DestroyRamObject(nullptr, (i16)a.routeHandle);
        if (a.shadowHandle >= 0) DestroyRamObject(nullptr, a.shadowHandle);
        a.routeHandle = 0xFFFF;
        a.shadowHandle = -1;
        a.flags &= ~AF_ACTIVE;
    }
    NumAnimObjects = 0;
    // The kept records name handles that are now destroyed, so they must not be restored.
    L.kept = false;
    for (u16 *h : {&EffectTexturesA[0], &EffectTexturesB[0], &EffectTexturesB[1]}) {
        if (*h != 0xFFFF) FreeTextureHandle(nullptr, *h);
        *h = 0xFFFF;
    }
}

// Takes the next active dynamic object in turn, even one still in use, and gives it a new point,
// section and, if a name is found, shape. Returns its index, or -1 if there is none.
i16 SpawnTempSmallObject(CarControl *car, const i32 point[4], i16 part, const char *shapeName, i16 section) {
    i16 found = -1;
    for (i16 k = 0; k < NumAnimObjects && found < 0; ++k) {
        // With no records the loop does not run, so there is no division by zero.
        const i16 n = (i16)((A.spawnNext + k) % NumAnimObjects);
        if ((AnimObjects[n].flags & (AF_DYNAMIC | AF_ACTIVE)) == (AF_DYNAMIC | AF_ACTIVE)) found = n;
    }
    if (found < 0) {
        Error(ERR_MINOR, EC_TABLES, "No Temporary Small Objects for collisions\n");
        return -1;
    }
    A.spawnNext = (i16)((found + 1) % NumAnimObjects);
    AnimObject &a = AnimObjects[found];
    a.points[0] = {point[0], point[1], point[2], point[3]};
    a.currentPoint = 0;
    a.state = 0;
    // The object is moved by RouteStep on the next update, which this flag lets through despite
    // its single stop.
    a.flags |= AF_PLACE;
    a.speedXZ = a.speedY = 0;
    const char *name = shapeName;
    if (!name && car) name = CarPartShapeName((i16)car->ModelNum, part);
    if (name && name[0]) {
        snprintf(a.frameNames[a.frameNow], ANIM_NAME_BYTES, "%s", name);
        if (SetRomObject(nullptr, a.frameNames[a.frameNow], a.routeHandle) != 0)
            Printf("Failed SetRomObject TempSmallObject %s\n", a.frameNames[a.frameNow]);
    }
    // Forces SetGroup to act even if the object already lay in this section.
    a.section = -1;
    SetGroup(a, section);
    return found;
}

bool HitAnimationsByCollisionIds(u16 car, i16 id, i16 secondId) {
    if (!CarIsValid((i16)car)) return false;
    const CarControl *c = CarTable[car];
    bool any = false;
    // One number for the whole call: records sharing the ids are each struck, but none twice, even
    // when they link to one another.
    ++A.hitGeneration;
    for (i16 n = 0; n < NumAnimObjects; ++n) {
        AnimObject &a = AnimObjects[n];
        if (!(a.flags & AF_ACTIVE) || !(a.flags & AF_TURNCOLLOFF)) continue;
        // One matching pair is enough. The result tells that a record matched, even if HitRecord
        // then left it alone, and no minimum speed applies on this path.
        for (u8 k = 0; k < a.collOffCount; ++k)
            if (a.collOffIds[k][0] == id && a.collOffIds[k][1] == secondId) {
                HitRecord(a, (i16)car, c->angleY, c->speed, c->xp, c->zp);
                any = true;
                break;
            }
    }
    return any;
}

void FormatAnimationInfo(i16 index, char *buffer, u32 bytes) {
    if (index < 0 || index >= NumAnimObjects) {
        // A bad index gives an empty string, and a buffer of size 0 is not written.
        if (bytes) buffer[0] = 0;
        return;
    }
    const AnimObject &a = AnimObjects[index];
    snprintf(buffer, bytes, "%d. %s, pnt %d/%d, ob%d/%d", index, a.frameNames[a.frameNow], a.currentPoint,
             a.pointCount, a.frameNow, a.objectFrames);
}
