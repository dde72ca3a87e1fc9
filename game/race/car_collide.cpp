// Cars kept apart and damaged. Boxes are integer tables built once, so every
// machine of a network race pushes cars the same way.
#include "game/race/car_collide.h"
#include <cstring>
#include "engine/core/trig.h"
#include "game/race/car_geometry.h"
#include "game/race/car_offsets.h"
#include "game/race/cars.h"
#include "game/race/model.h"
#include "game/race/model_math.h"
#include "game/race/car_model.h"
#include "game/presentation/race_camera.h"
#include "game/shell/shell_utilities.h"
#include "game/track/track_animations.h"
#include "game/track/track_animations.h"
#include "game/race/race_globals.h"
#include "game/race/race_hash.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/race/ai_decide.h"
#include "game/race/ai_speed.h"
#include "game/shell/game_settings.h"
#include "engine/world3d/collision.h"
#include "engine/world3d/math3d_types.h"
#include "game/track/distances.h"
#include "game/track/track_load.h"
#include "game/track/track_records.h"
#include "game/track/track_geometry.h"

// Keeps cars out of each other and of the track's walls, and works out what a blow costs.
// DoCarCollisions tests the pairs, pushes touching cars apart over several rounds and hands the
// first round's contacts to CarImpact, which may spin a CAR_AUTO car and sends the others to
// BarrierHitResponse. CarCollisionResponse sweeps a car's corners along its move since FrameStart
// and pulls it back from what it hits. Both deal damage through DamageCarParts, which can retire a
// car and start the timer that CrashTimerStep advances. AllocCarBoxes must come first, as the
// tests read CarBoxes.
CarBox CarBoxes[MAX_CARS];
CarContactState CarContacts;

namespace {
// The frame's contacts as they happened (see FrameCarContactBits).
struct FrameContactRecord {
    // Taken before the cars are pushed apart, so it outlives the retests that clear
    // CarContacts.bits.
    u8 carBits[MAX_CARS];
    u8 objectHit[MAX_CARS];
};
FrameContactRecord FrameContacts;

i32 AbsI(i32 v) { return v < 0 ? -v : v; }
i64 AbsL(i64 v) { return v < 0 ? -v : v; }

bool Valid(u16 car) { return car < MAX_CARS && CarIsValid((i16)car); }

// b's point (lateral s, ahead t in b's frame) in a's frame.
void PointInFrame(const CarControl *a, const CarControl *b, i32 s, i32 t, i32 *x, i32 *z) {
    // The point is turned by the difference of headings, then b's centre is added in a's frame.
    // Unsigned differences wrap where signed ones would overflow.
    RotateXZ((i32)b->angleY - a->angleY, &s, &t);
    i32 ox = (i32)((u32)b->xp - (u32)a->xp), oz = (i32)((u32)b->zp - (u32)a->zp);
    RotateXZ(-(i32)a->angleY, &ox, &oz);
    *x = (i32)((u32)ox + (u32)s);
    *z = (i32)((u32)oz + (u32)t);
}

// A wing lost flies off from the middle of the box's edge it spanned.
void SpawnWing(u16 car, u16 wing) {
    CarControl *c = CarTable[car];
    i32 left[3], right[3], at[4] = {0, 0, 0, 0};
    CarCornerPoint(car, wing == 0 ? CORNER_FRONT_LEFT : CORNER_REAR_LEFT, left);
    CarCornerPoint(car, wing == 0 ? CORNER_FRONT_RIGHT : CORNER_REAR_RIGHT, right);
    for (u16 a = 0; a < 3; ++a) at[a] = (i32)(((i64)left[a] + right[a]) / 2);
    SpawnTempSmallObject(c, at, (i16)(2 + wing), nullptr, c->TrackSection);
}

void DamageWheel(u16 car, u16 wheel, i32 amount) {
    if (amount <= 0) return;
    PartLost(car, (u16)(6 + wheel), amount);
    // Smoke time adds up over blows and is held at 32767 to fit its word.
    const i32 smoke = WheelSmokeTimer[car][wheel] + amount + 100;
    WheelSmokeTimer[car][wheel] = (i16)(smoke > 32767 ? 32767 : smoke);
}

// Wings take their damage unheld, so the retirement test can see a wing
// scraped far past lost; the word saturates instead of wrapping.
void DamageWing(u16 car, u16 wing, i32 amount) {
    if (amount <= 0) return;
    i16 &word = CarTable[car]->PartDamage[wing][0];
    // The wing flies off once, on the blow that brings the word to 100: 98 + 3 does it, a later
    // blow does not.
    const bool wasLost = word >= 100;
    const i32 total = word + amount;
    word = (i16)(total > 32767 ? 32767 : total);
    if (!wasLost && word >= 100) SpawnWing(car, wing);
}

// The leading racing human car, 0xFFFF when none races.
u16 LeadingRacingHumanCar() {
    u16 best = 0xFFFF;
    i16 pos = 0x7FFF;
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car) || CarTable[car]->CarType != CAR_USER || !CarIsRacing(car)) continue;
        if (CarTable[car]->RacePos < pos) {
            pos = CarTable[car]->RacePos;
            best = (u16)car;
        }
    }
    return best;
}

bool AnyCarFinished() {
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && (CarTable[car]->Flags & CF_FINISHED)) return true;
    return false;
}
} // namespace

// Tabulates, for directions 64 units apart (4096 to a turn), how far the edge lies from the centre
// and which side is met. Of the two edge lines the nearer one counts: for 400 by 1000, direction 0
// gives 500 at side 0, and direction 512 gives 282 at side 1024, because the length edge would be
// 707 away. A zero sine or cosine means that edge is never met, marked by -1.
void BuildCarBox(CarBox *box, i32 width, i32 length) {
    box->Width = width;
    box->Length = length;
    const i64 halfL = length / 2, halfW = width / 2;
    for (u32 k = 0; k < CAR_BOX_SECTORS; ++k) {
        const i64 c = Cos((i32)(k * 64)), s = Sin((i32)(k * 64));
        const i64 byLength = c ? halfL * 65536 / AbsL(c) : -1;
        const i64 byWidth = s ? halfW * 65536 / AbsL(s) : -1;
        const bool lengthEdge = byWidth < 0 || (byLength >= 0 && byLength <= byWidth);
        const i64 d = lengthEdge ? byLength : byWidth;
        box->EdgeDistance[k] = (u16)(d > 0xFFFF ? 0xFFFF : d);
        box->EdgeSide[k] = lengthEdge ? (c > 0 ? 0 : 2048) : (s > 0 ? 1024 : 3072);
    }
}

// A replay file's computer-driver states: an action the driver knows (any
// other ends the program) and a status text that ends inside its field.
bool AIStatesFit(const u8 *image, const void *, u32 bytes) {
    if (bytes != sizeof AICarStates) return false;
    for (u32 car = 0; car < MAX_CARS; ++car) {
        AICarState st;
        // The image is plain bytes with no promised alignment, so the state is copied out before
        // it is read.
        memcpy(&st, image + car * sizeof st, sizeof st);
        switch (st.action) {
        case AI_CLEAR: case AI_OVERTAKE_LINE: case AI_MATCH_SPEED: case AI_FIRST_CORNER:
        case AI_FOLLOW: case AI_GIVE_WAY: case AI_OVERTAKE_PATH: case AI_PATH: break;
        default: return false;
        }
        if (!memchr(st.status, 0, sizeof st.status)) return false;
    }
    return true;
}

// The speed factors (16.16) scale a target speed that must stay a speed:
// at most sixteen times the track's.
bool AISpeedFits(const u8 *image, const void *, u32 bytes) {
    AISpeedState s;
    if (bytes != sizeof s) return false;
    memcpy(&s, image, sizeof s);
    for (i32 factor : s.SpeedFactor)
        if (factor < 0 || factor > 16 * 0x10000) return false;
    return s.DamageEffects <= 1;
}

// Builds a box per car from its body's extents, 40 wider than the model; a car without a record or
// extents gets 400 by 1000. The records must hold their ModelNum by now. It also registers the
// driver, speed and contact blocks, two of them with checks on what a replay brings in.
i16 AllocCarBoxes() {
    memset(CarBoxes, 0, sizeof CarBoxes);
    memset(&CarContacts, 0, sizeof CarContacts);
    for (i16 car = 0; car < NumCars; ++car) {
        i32 width = 400, length = 1000;
        if (CarTable[car]) {
            i16 lo[3], hi[3];
            const u16 model = CarTable[car]->ModelNum < CAR_MODELS ? CarTable[car]->ModelNum : 0;
            if (GetRomObjectExtents(CarOffsets[model][PART_BODY].Names[0], lo, hi) == 0) {
                width = hi[0] - lo[0] + 40;
                length = hi[2] - lo[2];
            }
        }
        BuildCarBox(&CarBoxes[car], width, length);
    }
    AddRaceStateBlock("AICarStates", AICarStates, sizeof AICarStates, 0, AIStatesFit);
    AddRaceStateBlock("AISpeed", &AISpeed, sizeof AISpeed, 0, AISpeedFits);
    // The contacts are found again every frame before they are read.
    AddRaceStateBlock("CarContacts", &CarContacts, sizeof CarContacts, 0, AnyRaceBlockImage);
    return 0;
}

// The boxes live in a fixed array, so there is nothing to release.
void FreeCarBoxes() {}

// The distance runs from the box's edge, not the centre, and can be negative for a point inside.
// Either output may be null. Returns false, with both outputs untouched, only for a point that
// aheadOnly rules out.
bool DistanceToCarBox(u16 car, const i32 point[3], i32 *outDistance, u16 *outSide, bool aheadOnly) {
    const CarControl *c = CarTable[car];
    const i32 dx = (i32)((u32)point[0] - (u32)c->xp), dz = (i32)((u32)point[2] - (u32)c->zp);
    const u16 direction = ArcTan2(dx, (i32)(0u - (u32)dz));
    if (aheadOnly) {
        // Ahead means the way the car travels, so a reversing car looks behind itself; a quarter
        // turn to either side still counts.
        const i32 travel = c->angleY + (c->speed < 0 ? 2048 : 0);
        if (AbsI(WrapAngleSigned((i32)direction - travel)) > 1024) return false;
    }
    const i32 angle = ((i32)direction - c->angleY) & 0xFFF;
    const u32 sector = (u32)(((angle - 32) & 0xFC0) >> 6);
    if (outDistance) *outDistance = Distance2D(c->xp, c->zp, point[0], point[2]) - CarBoxes[car].EdgeDistance[sector];
    if (outSide) *outSide = CarBoxes[car].EdgeSide[sector];
    return true;
}

// Gives an offset from the car's centre, not a world position. The angle is relative to the
// heading, and extra moves the point out past the edge: angle 0 and extra 0 give the middle of the
// front.
void CarBoxEdgePoint(u16 car, i32 angle, i32 extra, i32 *outX, i32 *outZ) {
    const CarControl *c = CarTable[car];
    const u32 sector = (u32)((angle & 0xFFF) >> 6);
    const i64 d = (i64)CarBoxes[car].EdgeDistance[sector] + extra;
    const i32 h = c->angleY + angle;
    *outX = (i32)(-(d * Sin(h)) >> 16);
    *outZ = (i32)((d * Cos(h)) >> 16);
}

// Asks which of b's seven points lie inside a's box: centre, two points a quarter length from it,
// and the corners. It says nothing of a's corners inside b, so both orders have to be run. Cars
// more than 500 apart on either axis are skipped.
void TestCarPair(u16 a, u16 b) {
    const CarControl *ca = CarTable[a], *cb = CarTable[b];
    if (AbsI((i32)((u32)cb->xp - (u32)ca->xp)) > 500 || AbsI((i32)((u32)cb->zp - (u32)ca->zp)) > 500) return;
    const i32 hw = CarBoxes[a].Width / 2, hl = CarBoxes[a].Length / 2;
    const i32 bw = CarBoxes[b].Width / 2, bl = CarBoxes[b].Length / 2;
    struct P {
        i32 s, t;
        u8 bit;
    };
    const P points[7] = {{0, 0, CONTACT_CENTRE},   {0, bl / 2, CONTACT_FRONT}, {0, -bl / 2, CONTACT_REAR},
                         {-bw, bl, CONTACT_FL},    {bw, bl, CONTACT_FR},       {-bw, -bl, CONTACT_RL},
                         {bw, -bl, CONTACT_RR}};
    u8 bits = 0;
    for (const P &p : points) {
        i32 x, z;
        PointInFrame(ca, cb, p.s, p.t, &x, &z);
        if (AbsI(x) <= hw && AbsI(z) <= hl) bits |= p.bit;
    }
    CarContacts.pair[a][b] = bits;
}

void TestAllCarPairs() {
    // TestCarPair leaves a distant pair unwritten, so the old bits must go first.
    memset(CarContacts.pair, 0, sizeof CarContacts.pair);
    for (u16 a = 0; a < (u16)NumCars; ++a) {
        CarContacts.bits[a] = 0;
        CarContacts.mask[a] = 0;
    }
    // Testing a pair changes no car's validity: asked once per car.
    bool valid[MAX_CARS];
    const u16 cars = (u16)(NumCars < (i16)MAX_CARS ? (NumCars > 0 ? NumCars : 0) : MAX_CARS);
    for (u16 a = 0; a < cars; ++a) valid[a] = Valid(a);
    for (u16 a = 0; a < cars; ++a) {
        if (!valid[a]) continue;
        for (u16 b = 0; b < cars; ++b)
            if (b != a && valid[b]) TestCarPair(a, b);
    }
    for (u16 a = 0; a < cars; ++a) {
        // A car with CF_CRASH_600, set late in its crash, neither pushes nor is pushed.
        if (!valid[a] || (CarTable[a]->Flags & CF_CRASH_600)) continue;
        for (u16 b = 0; b < cars; ++b) {
            if (b == a || !valid[b] || (CarTable[b]->Flags & CF_CRASH_600)) continue;
            // One car's corner may be inside the other without the reverse, so the two tests are
            // joined and both cars learn of the contact.
            const u8 both = CarContacts.pair[a][b] | CarContacts.pair[b][a];
            if (!both) continue;
            CarContacts.bits[a] |= both;
            CarContacts.mask[a] |= 1u << b;
        }
        if (CarContacts.bits[a]) CarTable[a]->RollFlags |= ROLL_CAR_MOVED;
    }
}

// Separates touching cars in at most 16 rounds: each round finds every car's push direction, moves
// the cars, then tests again. The contacts of the first round are kept aside, because the retests
// wipe them, and drive CarImpact once the cars are apart. With no contact at the start nothing is
// moved or hit.
void DoCarCollisions() {
    for (u16 a = 0; a < (u16)NumCars; ++a)
        if (Valid(a)) CarTable[a]->RollFlags &= ~ROLL_CAR_MOVED;
    TestAllCarPairs();
    for (u16 a = 0; a < MAX_CARS; ++a) FrameContacts.carBits[a] = a < (u16)NumCars ? CarContacts.bits[a] : 0;
    u8 firstBits[MAX_CARS] = {};
    u32 firstMask[MAX_CARS] = {};
    i32 rounds = 0;
    for (; rounds < 16; ++rounds) {
        bool any = false;
        for (u16 a = 0; a < (u16)NumCars; ++a) any |= Valid(a) && CarContacts.bits[a];
        if (!any) break;
        for (u16 a = 0; a < (u16)NumCars; ++a) {
            if (!Valid(a)) continue;
            CarContacts.pushDir[a] = 0xFFFF;
            CarContacts.lateralPush[a] = 0;
            const u8 bits = CarContacts.bits[a];
            const u32 mask = CarContacts.mask[a];
            if (rounds == 0) {
                firstBits[a] = bits;
                firstMask[a] = mask;
            }
            if (!bits || !mask) continue;
            CarControl *c = CarTable[a];
            i64 sx = 0, sz = 0;
            i32 n = 0;
            // Clears the lowest set bit each time, which visits the partners in car order.
            for (u32 m = mask; m; m &= m - 1) {
                const u16 b = (u16)__builtin_ctz(m);
                sx += CarTable[b]->xp;
                sz += CarTable[b]->zp;
                ++n;
            }
            i64 ax = sx / n, az = sz / n;
            if (n == 1) {
                const u16 b = (u16)__builtin_ctz(mask);
                // Two cars on one spot would push along the same line forever.
                if (AbsL(ax - c->xp) <= 4 && AbsL(az - c->zp) <= 4) ax += a < b ? 8 : -8;
            }
            CarContacts.pushDir[a] = ArcTan2((i32)(c->xp - ax), (i32)(-(c->zp - az)));
            // Under 1341 (about 30 mph) a contact does no damage. Damage is dealt again in each
            // round the cars still touch, so a deep overlap costs more than a brush.
            const i32 amount = c->speed < 1341 ? 0 : 3;
            if (amount) {
                const i32 fl = (bits & CONTACT_FL) ? amount : 0, rr = (bits & CONTACT_RR) ? amount : 0;
                const i32 fr = (bits & CONTACT_FR) ? amount : 0, rl = (bits & CONTACT_RL) ? amount : 0;
                DamageCarParts(a, fl, fr, rl, rr, (fl || fr) ? amount : 0, (rr || rl) ? amount : 0);
            }
            i32 lateral = 0;
            // Diagonal corners add up and neighbours cancel: front left with rear right gives
            // -112, both front corners 0.
            if (bits & CONTACT_FL) lateral -= 56;
            if (bits & CONTACT_RR) lateral -= 56;
            if (bits & CONTACT_FR) lateral += 56;
            if (bits & CONTACT_RL) lateral += 56;
            CarContacts.lateralPush[a] = (i16)lateral;
        }
        // Moves wait until all directions are known, so no car's push depends on another's having
        // been made. A move is 10 units.
        for (u16 a = 0; a < (u16)NumCars; ++a) {
            if (!Valid(a) || CarContacts.pushDir[a] == 0xFFFF) continue;
            CarControl *c = CarTable[a];
            const i32 h = CarContacts.pushDir[a];
            c->xp = (i32)((u32)c->xp + (u32)(-(10 * Sin(h)) >> 16));
            c->zp = (i32)((u32)c->zp + (u32)((10 * Cos(h)) >> 16));
        }
        TestAllCarPairs();
    }
    if (!rounds) return;
    for (u16 a = 0; a < (u16)NumCars; ++a) {
        if (!Valid(a) || !firstBits[a] || !firstMask[a]) continue;
        // Only the lowest-numbered partner of the first round counts for the impact.
        const u16 b = (u16)__builtin_ctz(firstMask[a]);
        const CarControl *c = CarTable[a], *o = CarTable[b];
        const i32 p[3] = {c->xp, c->yp, c->zp}, q[3] = {o->xp, o->yp, o->zp};
        const u16 side = PointOnLeftOf(p, c->angleY, q) ? 0 : 1;
        const i32 dv = o->speed - c->speed;
        if (c->CarType == CAR_AUTO && o->CarType == CAR_AUTO) {
            // Two CAR_AUTO cars react only to a speed difference of 1340 or more, and then one
            // time in ten. The chance is drawn only in that case.
            if (AbsI(dv) < 1340 || PercentChance(90)) continue;
        }
        CarImpact(a, side, 2, dv, firstBits[a]);
    }
}

bool CarIsCrashing(const CarControl *c) {
    return (c->RollFlags & (ROLL_LEFT | ROLL_RIGHT)) || c->SpinTimer > 0 || (c->Flags & CF_OUT_OF_CONTROL);
}

bool CarIsCrashing(u16 car) { return Valid(car) && CarIsCrashing(CarTable[car]); }

// Marks the hit and passes it on by kind of car. A racing human car hit before the start with its
// hand brake off is retired, so that test has to come before the brake is cleared. A CAR_AUTO car
// spins only above a speed difference of 670 (15 mph), so a kerb blow, which comes with 0, leaves
// it on course.
void CarImpact(u16 car, u16 side, u16 kind, i32 dv, u16 bits) {
    if (!Valid(car)) return;
    CarControl *c = CarTable[car];
    CarContacts.hitFlag[car] = 1;
    CarContacts.hitTimer[car] = 3;
    if (c->CarType == CAR_USER && !RaceStarted && !c->HandBrakeFlag && CarIsRacing((i16)car)) {
        c->Flags |= CF_RETIRED;
        StartCrashTimer(car);
    }
    c->HandBrakeFlag = 0;
    if (c->CarType != CAR_AUTO) {
        BarrierHitResponse(car, side, kind, dv);
        return;
    }
    i32 direction = 0;
    if (AbsI(dv) > 1340 && PercentChance(25)) direction = (bits & 0x9) ? -1 : (bits & 0x6) ? 1 : 0;
    if (AbsI(dv) > 670) StartCarSpin(car, direction, (bits & 0x5) ? 284 : (bits & 0xA) ? -284 : 0);
}

// Refused while the car is crashing, so a running spin is not restarted. The rate doubles to 1024
// for a given direction at 1341 or more; direction 0 turns the positive way. While SpinTimer runs,
// CalcAICornerSpeed holds the target at 0.
void StartCarSpin(u16 car, i32 direction, i32 angle) {
    CarControl *c = CarTable[car];
    if (CarIsCrashing(c)) return;
    i32 rate = (direction && AbsI(c->speed) >= 1341) ? 1024 : 512;
    if (direction < 0) rate = -rate;
    c->SpinRate = (i16)rate;
    c->SpinTimer = 300;
    c->RollFlags |= ROLL_SPIN;
    c->SpinHeading = c->angleY;
    c->TargetHeading = (u16)((c->angleY + angle) & 0xFFF);
}

// KickTimer blocks a second kick for 8 calls of CarSpinStep. ROLL_SPIN is not set, so
// CrashControls leaves throttle and brake alone, though SpinTimer makes the car count as crashing.
void StartSideSpin(u16 car, u16 side, i32 amount) {
    CarControl *c = car < MAX_CARS ? CarTable[car] : nullptr;
    if (!c || c->KickTimer) return;
    c->KickTimer = 8;
    c->SpinTimer = 100;
    c->SpinRate = (i16)ClampValue(side ? amount : -amount, 32767);
}

// Sets a rate but no SpinTimer, so the kick does not make the car count as crashing. The human
// car's small 8 is multiplied by 64 in CarSpinStep.
void StartKickSpin(u16 car, i32 direction) {
    CarControl *c = car < MAX_CARS ? CarTable[car] : nullptr;
    if (!c || c->KickTimer || !direction) return;
    c->KickTimer = 8;
    const i32 rate = c->CarType == CAR_AUTO ? 256 : c->CarType == CAR_USER ? 8 : 32;
    c->SpinRate = (i16)(direction < 0 ? -rate : rate);
}

// Needs more than 1787 (40 mph) and a corner bit that gives a direction. One draw sets both
// strength and length: 5000 gives rate 512 and 150 ticks.
void StartContactSpin(u16 car, u16 bits) {
    CarControl *c = car < MAX_CARS ? CarTable[car] : nullptr;
    if (!c || CarIsCrashing(c) || c->speed <= 1787) return;
    const i32 direction = (bits & 0x6) ? 1 : (bits & 0x9) ? -1 : 0;
    if (!direction) return;
    i32 r = (i32)Random(c->speed);
    if (r > 10000) r = 10000;
    c->SpinRate = (i16)(direction * (r * 1024 / 10000));
    c->SpinTimer = (i16)(r * 300 / 10000);
}

// Runs the timer down and lets the rate decay: at 4 ticks, 512 loses 40 and becomes 472. When the
// timer runs out, the spin flag and rate are cleared together.
void CarSpinStep(u16 car) {
    CarControl *c = CarTable[car];
    if (c->KickTimer > 0) --c->KickTimer;
    if (c->SpinTimer > 0) {
        c->SpinTimer = (i16)(c->SpinTimer - FrameTicks);
        if (c->SpinTimer <= 0) {
            c->RollFlags &= ~ROLL_SPIN;
            c->SpinTimer = 0;
            c->SpinRate = 0;
        }
    }
    // A decay as large as the rate stops the spin in either direction.
    const i32 rate = c->SpinRate;
    const i32 decay = FrameTicks * rate * 2 / 100;
    c->SpinRate = (i16)(AbsI(decay) >= AbsI(rate) ? 0 : rate - decay);
    if (!c->SpinRate) return;
    // A human car's heading comes from its model, so the spin goes in as turning speed; other cars
    // are turned directly.
    if (c->CarType == CAR_USER && CarLinks[car].model)
        CarLinks[car].model->YVel += c->SpinRate * 64;
    else
        c->angleY = (i16)((c->angleY + c->SpinRate) & 0xFFF);
}

void CrashControls(u16 car) {
    CarControl *c = CarTable[car];
    if (CarIsCrashing(c) && (c->RollFlags & ROLL_SPIN)) {
        c->throttle = 0;
        c->brake = 4095;
    }
    // Rolled more than 45 degrees, the car cannot be steered. This comes second, so its brake of
    // 1023 replaces the spin's 4095.
    if ((c->RollFlags & (ROLL_LEFT | ROLL_RIGHT)) && AbsI(WrapAngleSigned(c->RollAngle)) > 512) {
        c->steer = 0;
        c->throttle = 0;
        c->brake = 1023;
    }
}

// Does nothing when the damage option is off. Wing damage ends a race in two stages: a blow to a
// wing already past 16384 sets CF_WING_LOST, and a later wing blow with both wings past 8192
// retires the car. The tests read the damage before this blow is added.
void DamageCarParts(u16 car, i32 fl, i32 fr, i32 rl, i32 rr, i32 fw, i32 rw) {
    if (!GameConfig.RFlagDamageFatal || !Valid(car)) return;
    CarControl *c = CarTable[car];
    if (c->Flags & CF_WING_LOST) {
        if ((fw || rw) && c->PartDamage[0][0] > 8192 && c->PartDamage[1][0] > 8192 && !(c->Flags & CF_RETIRED)) {
            StartCrashTimer(car);
            c->Flags |= CF_RETIRED;
        }
    } else if ((c->PartDamage[0][0] > 16384 && fw >= 1) || (c->PartDamage[1][0] > 16384 && rw >= 1)) {
        c->Flags |= CF_WING_LOST;
    }
    DamageWheel(car, 0, fl);
    DamageWheel(car, 1, fr);
    DamageWheel(car, 2, rl);
    DamageWheel(car, 3, rr);
    DamageWing(car, 0, fw);
    DamageWing(car, 1, rw);
}

void StartCrashTimer(u16 car) {
    CarControl *c = CarTable[car];
    // A second crash does not restart the clock.
    if (c->Flags & CF_CRASH_TIMER) return;
    c->CrashTimer = 0;
    c->Flags |= CF_CRASH_TIMER;
}

// Advances the timer without looking at CF_CRASH_TIMER, so the caller decides which cars run it.
// Past 600 the car drops out of car contacts and, unless someone has finished, its cameras go to
// the leading human car. Past 1100 the timer stands still.
void CrashTimerStep(u16 car) {
    CarControl *c = CarTable[car];
    i32 t = c->CrashTimer + FrameTicks;
    if (t > 600 && !(c->Flags & CF_CRASH_600)) {
        c->Flags |= CF_CRASH_600;
        // With no racing human car the cameras keep the car they watch.
        const u16 lead = LeadingRacingHumanCar();
        if (!AnyCarFinished() && lead != 0xFFFF) SwitchCamerasWatching(car, lead);
    }
    if (t > 1100) {
        c->Flags |= CF_CRASH_1100;
        t = 1100;
    }
    c->CrashTimer = (i16)t;
}

// A timer at 850 gives 250. CrashTimerStep stops at 1100, so the overrun stays within 500.
i32 CarCrashTimeOverrun(u16 car) {
    const CarControl *c = CarTable[car];
    if (!(c->Flags & CF_CRASH_TIMER)) return 0;
    return c->CrashTimer > 600 ? c->CrashTimer - 600 : 0;
}

void HitTimersStep() {
    for (u16 car = 0; car < MAX_CARS; ++car) {
        if (CarContacts.hitTimer[car]) --CarContacts.hitTimer[car];
        CarContacts.hitFlag[car] = 0;
        // A track object's touch is a hit flag too: it slows its car for the
        // drive that reads it, not for the rest of the race.
        const bool there = (i16)car < NumCars && CarTable[car];
        // Copied before it is cleared, so FrameObjectHitFlag can still report the touch after this
        // step.
        FrameContacts.objectHit[car] = there ? CarTable[car]->CarCollFlag : 0;
        if (there) CarTable[car]->CarCollFlag = 0;
    }
}

u8 FrameCarContactBits(u16 car) { return car < MAX_CARS ? FrameContacts.carBits[car] : 0; }

u8 FrameObjectHitFlag(u16 car) { return car < MAX_CARS ? FrameContacts.objectHit[car] : 0; }

void KerbTyreDamage(u16 car) {
    for (u16 w = 0; w < 4; ++w) TyreScrub(car, w);
}

void TrackCollisionResponse(u16 car) { CarCollisionResponse(car, false); }

namespace {

// A human car's model moving at v against its heading: the bounce back of a
// blow too slow to carry it on.
void BounceBack(u16 car, i32 v) {
    CarModel *m = CarLinks[car].model;
    if (!m) return;
    const i64 s = Sin(m->yag), co = Cos(m->yag);
    // Forward is (-sin, cos): backward is its negation.
    m->xv = (i16)ClampInt((i32)((s * v) >> 16), -16384, 16384);
    m->zv = (i16)ClampInt((i32)((-co * v) >> 16), -16384, 16384);
    m->fxv = m->mass * m->xv;
    m->fzv = m->mass * m->zv;
}

// The model's velocities times num / den, its force words kept in step.
void ScaleModelVelocity(u16 car, i32 num, i32 den) {
    CarModel *m = CarLinks[car].model;
    if (!m) return;
    m->xv = (i16)ClampInt((i32)((i64)m->xv * num / den), -16384, 16384);
    m->zv = (i16)ClampInt((i32)((i64)m->zv * num / den), -16384, 16384);
    m->fxv = m->mass * m->xv;
    m->fzv = m->mass * m->zv;
}

} // namespace

// factor is in 128ths: 96 brings 3000 down to 2250. From 2235 up, a factor above 128 becomes 141,
// a gain of a tenth. A human car's model must change too, and it is handled before c->speed is
// overwritten because the choice between scaling and bouncing reads it.
void ImpactSpeedChange(u16 car, i32 factor, i32 threshold) {
    CarControl *c = CarTable[car];
    if (factor >= 129 && c->speed >= 2235) factor = 141;
    if (c->CarType == CAR_USER) {
        if (c->speed >= threshold)
            ScaleModelVelocity(car, factor, 128);
        else
            BounceBack(car, threshold / 44 * 100);
    }
    const i32 s = c->speed * factor / 128;
    // One blow does not take a CAR_AUTO car below the threshold: 1500 at factor 64 and threshold
    // 894 would be 750, and ends at 894.
    if (c->CarType == CAR_AUTO && s < threshold && c->speed >= threshold) {
        c->speed = (i16)threshold;
        return;
    }
    c->speed = (i16)ClampValue(s, 32767);
}

// Throws a human car back at half its velocity, or at a fixed 223 when it is under 89, where half
// would hardly free it. A CAR_AUTO car gets a fixed speed and a target heading half a turn round;
// other kinds are left as they are.
void ImpactReversal(u16 car) {
    CarControl *c = CarTable[car];
    if (c->CarType == CAR_USER) {
        if (AbsI(c->speed) < 89)
            BounceBack(car, 223);
        else
            ScaleModelVelocity(car, -1, 2);
        return;
    }
    if (c->CarType != CAR_AUTO) return;
    c->speed = 670;
    c->SpinTimer = 16;
    c->TargetHeading = (u16)((c->TargetHeading + 2048) & 0xFFF);
}

// Sweeps the four corners from FrameStart to the present place and answers the nearest hit. A car
// that was put somewhere new needs a call with reset first, or the sweep would cross all the track
// between. While TrackCollFlag is set the test is skipped and FrameStart stays put.
void CarCollisionResponse(u16 car, bool reset) {
    if (!Valid(car)) return;
    CarControl *c = CarTable[car];
    const auto keepStart = [c] {
        c->FrameStart[0] = c->xp;
        c->FrameStart[1] = c->yp;
        c->FrameStart[2] = c->zp;
        c->FrameStartHeading = (u16)c->angleY;
    };
    if (reset) {
        keepStart();
        return;
    }
    if (c->TrackCollFlag) return;
    if (TrackCollisionHandle == NO_HANDLE || NumSections() <= 0) {
        keepStart();
        return;
    }
    const i32 mx = (i32)((u32)c->xp - (u32)c->FrameStart[0]), mz = (i32)((u32)c->zp - (u32)c->FrameStart[2]);
    const i32 steps = Distance2D(0, 0, mx, mz) > 320 ? 2 : 1;
    const i16 first = WrapSection((i16)(c->TrackSection - 4)), last = WrapSection((i16)(c->TrackSection + 4));
    float best = 0;
    u16 bestVolume = 0xFFFF, bestPlane = 0;
    i32 bestCorner = -1;
    FloatVector4 bestPoint{}, bestEnd{};
    // A move over 320 is swept in two halves. A hit in the first half ends the search, because
    // anything in the second lies further along the way.
    for (i32 step = 0; step < steps && bestCorner < 0; ++step) {
        for (u16 k = 0; k < 4; ++k) {
            i32 now[3];
            CarCornerPoint(car, k, now);
            // Counts back from the present place: with two halves, the first runs from the full
            // move back to half of it, the second from there to now.
            const i64 backA = steps - step, backB = steps - step - 1;
            const FloatVector a{(float)(now[0] - mx * backA / steps), (float)now[1], (float)(now[2] - mz * backA / steps)};
            const FloatVector b{(float)(now[0] - mx * backB / steps), (float)now[1], (float)(now[2] - mz * backB / steps)};
            const u16 hits = TestCollision((i16)TrackCollisionHandle, &a, &b, first, last, (i16)(NumSections() - 1), 0, 15);
            if (hits == 65535) continue;
            for (i16 n = 0; n < (i16)hits && n < 8; ++n) {
                u16 volume, plane;
                float distance;
                FloatVector4 point;
                if (GetCollisionHit(0, n, &volume, &distance, &point, nullptr, &plane) == 65535) continue;
                if (bestCorner < 0 || distance < best) {
                    best = distance;
                    bestVolume = volume;
                    bestPlane = plane;
                    bestCorner = k;
                    bestPoint = point;
                    bestEnd = FloatVector4{{b.X, b.Y, b.Z}, 0};
                }
            }
        }
    }
    if (bestCorner >= 0) {
        c->TrackCollFlag = 1;
        c->LastTrackCollTime = RaceClock;
        c->Push[0] = c->Push[1] = 0;
        // Twice the overshoot is taken off: a corner ending 30 past the wall puts the car 60 back,
        // clear by as much as it was in.
        c->xp -= 2 * (i32)(bestEnd.X - bestPoint.X);
        c->zp -= 2 * (i32)(bestEnd.Z - bestPoint.Z);
        FloatVector normal{0, 0, 0};
        if (GetCollisionPlaneNormal((i16)bestVolume, (i16)bestPlane, &normal) == 0) {
            const float nx = normal.X, nz = normal.Z;
            c->BounceDir = ArcTan2((i32)(nx * 65536.0f), (i32)(-nz * 65536.0f));
        }
        u16 id = 0, second = 0;
        if (GetCollisionVolumeIds((i16)bestVolume, &id, &second) == 0) HitAnimationsByCollisionIds(car, (i16)id, (i16)second);
        if (GameConfig.RFlagDamageFatal) {
            const i32 speed = AbsI(c->speed);
            // Speed 3000 costs 30, and a crawl still costs 1. From 7152 up all parts suffer; below
            // that, only the wheel at the corner that hit and the wing at that end.
            i32 d = speed / 100;
            if (d < 1 && speed < 1787) d = 1;
            if (speed >= 7152) {
                DamageCarParts(car, d, d, d, d, d, d);
            } else {
                i32 w[4] = {0, 0, 0, 0};
                w[bestCorner] = d;
                DamageCarParts(car, w[0], w[1], w[2], w[3], bestCorner < 2 ? d : 0, bestCorner >= 2 ? d : 0);
            }
        }
    }
    // Stored after the car has been pulled back, so the next sweep starts on the right side of the
    // wall.
    keepStart();
}
