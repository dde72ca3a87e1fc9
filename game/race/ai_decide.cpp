// Computer drivers' decisions: each frame a computer car chooses an action, a
// lateral target and a speed cap from the cars around it.
#include "game/race/ai_decide.h"
#include <cstdio>
#include <cstring>
#include "engine/core/error.h"
#include "game/presentation/messages.h"
#include "game/race/ai_drive.h"
#include "game/race/ai_speed.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/track/start_lights.h"
#include "game/race/race_globals.h"
#include "game/race/race_state.h"
#include "game/race/section_occupancy.h"
#include "game/shell/message_texts.h"
#include "game/shell/text_numbers.h"
#include "game/shell/units.h"
#include "game/track/car_track.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"

// Picks an action, a lateral target and an optional speed cap for one computer car per call, then
// turns them into driving targets. AIDecideManoeuvre is a ladder of cases in which the first to
// return wins; DecideAndSteer wraps it and adjusts the lateral target, and ApplyAIAction carries
// the choice out. FillAISpeedTables has to run before the decisions, which compare cars through
// its tables. The caller must store the returned action in the state, because ApplyAIAction reads
// it from there. What lasts between frames is mostly in the car itself: its AIFlags, overtake
// target, overtake wait and held offset.
AICarState AICarStates[MAX_CARS];
AISpeedTables AISpeeds;


namespace {
i32 AbsI(i32 v) { return v < 0 ? -v : v; }

void Status(AICarState *s, const char *text) { snprintf(s->status, sizeof s->status, "%s", text); }

i32 Position3(const CarControl *c, i32 out[3]) {
    out[0] = c->xp;
    out[1] = c->yp;
    out[2] = c->zp;
    return 0;
}

i32 GroundDistance(const CarControl *a, const CarControl *b) { return Distance2D(a->xp, a->zp, b->xp, b->zp); }

// True for a car that is rolling, spinning or out of control; an overtake is given up on this.
bool Crashing(const CarControl *c) { return (c->RollFlags & 0x7) || c->SpinTimer > 0 || (c->Flags & CF_OUT_OF_CONTROL); }

bool InLane(const CarControl *c) { return c->InPitLane || (c->Flags2 & CF2_PIT_LANE); }

i32 RacingX(i16 section) { return RacingLineOffset(WrapSection(section)); }

// The lateral (right) and longitudinal (ahead) offset of b in a's frame.
void OffsetInFrame(const CarControl *a, const CarControl *b, i32 *lateral, i32 *ahead) {
    // Subtracting as unsigned lets far-apart coordinates wrap, where signed overflow would be
    // undefined.
    i32 x = (i32)((u32)b->xp - (u32)a->xp), z = (i32)((u32)b->zp - (u32)a->zp);
    RotateXZ(-(i32)a->angleY, &x, &z);
    *lateral = x;
    *ahead = z;
}

// The ClosingTime below which a car counts as too close; a blocked car reacts at twice the value.
i32 Limit(const CarControl *c) { return (c->AIFlags & AIF_BLOCKED) ? 100 : 50; }
} // namespace

void FillAISpeedTables() {
    for (u16 i = 0; i < MAX_CARS; ++i) {
        const CarControl *c = CarIsValid((i16)i) ? CarTable[i] : nullptr;
        if (!c) {
            AISpeeds.now[i] = AISpeeds.plan[i] = AISpeeds.target[i] = 0;
            continue;
        }
        AISpeeds.now[i] = c->speed;
        const bool human = c->CarType == CAR_USER;
        // The lower of present and target speed, so a follower already allows for a car about to
        // slow: speed 3000 with target 2000 plans 2000. A human's present speed stands in for all
        // three values.
        AISpeeds.plan[i] = human ? c->speed : (c->speed < c->TargetSpeed ? c->speed : c->TargetSpeed);
        AISpeeds.target[i] = human ? c->speed : c->TargetSpeed;
    }
}

void ShowChaseText(u16 car, u16 which) {
    if (!CarIsValid((i16)car)) return;
    char text[128];
    FormatGameText(text, sizeof text, which ? TEXT_CHASE_LOST : TEXT_CHASE_CLOSE, "s", PlayerDisplayName(car));
    ShowMessage(car, text, 10);
}

// Walks section by section from the car's own one, ahead for positive sections and back for
// negative, and keeps the nearest car by ground distance. The own section counts, so 2 covers it
// and the next one. With no match it returns 0xFFFF and the distance is 0x7FFFFFFF.
u16 FindCarInRange(u16 car, i16 sections, bool cone, i32 *outDistance, bool humansOnly, i32 maxLateral,
                   bool anySpeed) {
    const CarControl *me = CarTable[car];
    u16 best = 0xFFFF;
    i32 bestDistance = 0x7FFFFFFF;
    const i32 count = sections < 0 ? -sections : sections;
    const i32 step = sections < 0 ? -1 : 1;
    i32 p[3];
    Position3(me, p);
    for (i32 k = 0; k < count; ++k) {
        const i16 s = WrapSection((i16)(me->TrackSection + k * step));
        if (s < 0 || s >= NumSections()) break;
        // One bit per car, with the searching car's own bit removed.
        u32 mask = SectionCarMask(s) & ~(1u << car);
        while (mask) {
            const u16 o = (u16)__builtin_ctz(mask);
            mask &= mask - 1;
            if (!CarIsValid((i16)o)) continue;
            const CarControl *c = CarTable[o];
            if (humansOnly && c->CarType != CAR_USER) continue;
            // Two standing cars ignore one another unless the searcher is in the pit lane.
            if (!anySpeed && c->speed == 0 && me->speed == 0 && !InLane(me)) continue;
            // A maxLateral of 0 means no sideways limit.
            if (maxLateral && AbsI(c->SectionX - me->SectionX) > maxLateral) continue;
            if (!anySpeed) {
                if (InLane(c) != InLane(me)) continue;
                // Outside the pit lane a car slower than 223 finds nobody, so a car still standing
                // on the grid sees no car ahead.
                if (me->speed < 223 && !InLane(c)) continue;
            }
            // Other sections are ahead or behind as a whole; only in the shared one must the cone
            // decide. A forward search keeps cars inside it, a backward search those outside.
            if (cone && k == 0) {
                i32 q[3];
                Position3(c, q);
                const bool inside = InViewCone(p, TrackSections[s].Heading, q);
                if (inside != (step > 0)) continue;
            }
            const i32 d = GroundDistance(me, c);
            if (d < bestDistance) {
                bestDistance = d;
                best = o;
            }
        }
    }
    if (outDistance) *outDistance = bestDistance;
    return best;
}

// Looks in two sections and picks the car with the smallest distance ahead or behind among those
// within maxLateral sideways, both measured in this car's own frame.
u16 FindCarAtSide(u16 car, i32 maxLateral) {
    const CarControl *me = CarTable[car];
    // Below 641 into the section the pair is the previous and the own section, otherwise the own
    // and the next.
    const i16 first = me->SectionDist < 641 ? WrapSection((i16)(me->TrackSection - 1)) : me->TrackSection;
    const u32 mask = (SectionCarMask(first) | SectionCarMask(WrapSection((i16)(first + 1)))) & ~(1u << car);
    u16 best = 0xFFFF;
    i32 bestAhead = 0x7FFFFFFF;
    for (u32 m = mask; m;) {
        const u16 o = (u16)__builtin_ctz(m);
        m &= m - 1;
        if (!CarIsValid((i16)o)) continue;
        i32 lateral, ahead;
        OffsetInFrame(me, CarTable[o], &lateral, &ahead);
        if (AbsI(lateral) >= maxLateral) continue;
        if (AbsI(ahead) < bestAhead) {
            bestAhead = AbsI(ahead);
            best = o;
        }
    }
    return best;
}

u16 FindOvertaker(u16 car) {
    for (u16 o = 0; o < (u16)NumCars; ++o) {
        if (o == car || !CarIsValid((i16)o)) continue;
        const CarControl *c = CarTable[o];
        // The flags must be tested as well, because OvertakeTarget keeps its old value after an
        // overtake ends.
        if ((c->AIFlags & (AIF_OVERTAKING | AIF_FINISH_OVERTAKE)) && c->OvertakeTarget == car) return o;
    }
    return 0xFFFF;
}

// Counts the other cars from four sections behind to four ahead, nine sections in all.
i32 CountCarsNear(u16 car) {
    const CarControl *me = CarTable[car];
    u32 mask = 0;
    for (i16 k = -4; k <= 4; ++k) mask |= SectionCarMask(WrapSection((i16)(me->TrackSection + k)));
    return __builtin_popcount(mask & ~(1u << car));
}

i16 PathPast(u16 car, u16 other, u16 *noPath) {
    const CarControl *me = CarTable[car], *c = CarTable[other];
    i16 l, r;
    RoadEdgeDistances(c->TrackSection, &l, &r);
    const i32 o = c->SectionX;
    // Left is taken if it fits and either the right does not or we are already left of the car.
    // With edges -2000 and 2000 and the car at 0, we get -500 from -100 and 500 from 100.
    if (o - l - 500 > 0 && (r - o - 500 < 0 || me->SectionX < o)) return (i16)(o - 500);
    if (r - o - 500 > 0) return (i16)(o + 500);
    *noPath = 0xFFFF;
    return (i16)me->SectionX;
}

i32 ClosingTime(i32 d, i32 v, i32 w) {
    // A standing car ahead counts as reached at once; a standing car of our own never arrives.
    if (w < 1) return 0;
    if (v < 1) return 0x7FFFFFFF;
    i32 mph = SpeedToMph(v - w);
    // At least 1, so equal speeds or a faster car ahead cannot divide by zero or give a negative
    // time.
    if (mph < 1) mph = 1;
    // Widened to 64 bits because d * 100 can pass 32. Distance 4000 at speed 2000 gives 200, and
    // closing at 4 mph makes that 50.
    return (i32)((i64)d * 100 / v) / mph;
}

// Starts an overtake if every test passes. The result matters less than the AIF_OVERTAKING flag it
// sets, which AIDecideManoeuvre reads straight afterwards.
bool ConsiderOvertake(u16 car, u16 ahead, i32 distance) {
    CarControl *me = CarTable[car];
    const CarControl *a = CarTable[ahead];
    if (me->OvertakeWait > 0 || (me->AIFlags & (AIF_START_PHASE | 0x202))) return false;
    if (a->speed < 45 || (a->AIFlags & AIF_OVERTAKING)) return false;
    const bool human = a->CarType == CAR_USER;
    // A human may be tried while we are up to 178 slower; any other car needs at least equal speed
    // on our side.
    if (me->speed + (human ? 178 : 0) < a->speed) return false;
    if (!human && me->CarType != CAR_USER) {
        if (a->AutoRate <= me->AutoRate) {
            // The lower the other car's rate, the less straight is needed: equal rates need 13, a
            // rate 1500 lower needs 8 and one 3000 lower needs 3.
            if (me->StraightsAhead < (a->AutoRate - me->AutoRate + 3000) * 10 / 3000 + 3) return false;
        } else {
            i32 diff = AISpeeds.target[car] - AISpeeds.target[ahead];
            if (diff < 223) return false;
            // Held at 4469 so that the need below stays at least 1. A target-speed lead of 223
            // needs 10 straights, one of 2235 needs 5.
            if (diff > 4469) diff = 4469;
            if (me->StraightsAhead < 10 - diff * 10 / 4470) return false;
        }
    }
    // The car to be passed may itself be one of those counted, so more than one means a crowd.
    if (CountCarsNear(car) > 1) return false;
    i32 further = 0x7FFFFFFF;
    // A car less than 2000 in front of the target would leave little room to pull back in.
    if (FindCarInRange(ahead, 2, true, &further, false, 0, false) != 0xFFFF && further < 2000) return false;
    // How close we must be to start: 3200 normally, 2000 if the target lacks the fast-straight
    // flag and 1000 if the speeds are within 223. Humans are exempt.
    i32 limit = 3200;
    if (AbsI(me->speed - a->speed) < 223) limit = 1000;
    else if (!(a->AIFlags & AIF_FAST_STRAIGHT)) limit = 2000;
    if (!human && distance > limit) return false;
    StartOvertake(car, ahead);
    return true;
}

void StartOvertake(u16 car, u16 target) {
    CarControl *c = CarTable[car];
    c->AIFlags |= AIF_OVERTAKING;
    c->OvertakeTarget = (u8)target;
    c->OvertakeStart = RaceClock;
}

// The target is kept, because the finishing stage still needs to know whom to stay clear of.
void PassedOvertakeTarget(u16 car) {
    CarControl *c = CarTable[car];
    c->AIFlags = (c->AIFlags & ~AIF_OVERTAKING) | AIF_FINISH_OVERTAKE;
}

void AbortOvertake(u16 car) {
    CarControl *c = CarTable[car];
    // AIDecideManoeuvre counts this down by the frame's ticks, and ConsiderOvertake refuses until
    // it reaches 0.
    c->OvertakeWait = 200;
    c->AIFlags &= ~AIF_OVERTAKING;
}

// The first call latches the present offset and later calls return the same value until
// ReleaseLateral, so the car holds one line instead of following its own drift.
i32 HoldLateral(u16 car) {
    CarControl *c = CarTable[car];
    if (c->HeldLateral == AI_NO_HOLD) c->HeldLateral = c->SectionX;
    return c->HeldLateral;
}

void ReleaseLateral(u16 car) { CarTable[car]->HeldLateral = AI_NO_HOLD; }

void SetLateralTarget(u16, AICarState *state, i32 x) { state->lateral = (i16)ClampValue(x, 32767); }

void CapSpeed(u16, AICarState *state, i32 s) {
    // The lowest cap of the frame wins whatever the order of calls; -1 means none yet.
    if (state->cap == -1 || s < state->cap) state->cap = s;
}

i16 AIDecideManoeuvre(AICarState *st, u16 car) {
    CarControl *me = CarTable[car];
    // The cap starts afresh on each call, but lateral does not: a branch that sets no target
    // leaves last frame's value.
    st->cap = -1;
    me->OvertakeWait = me->OvertakeWait > FrameTicks ? me->OvertakeWait - FrameTicks : 0;
    u16 noPath = 0;

    // A human car ahead too slow to stay behind.
    i32 hd = 0;
    const u16 h = FindCarInRange(car, 2, false, &hd, true, 50, false);
    if (h != 0xFFFF) {
        const CarControl *hc = CarTable[h];
        // The reaction distance grows with the speed difference: 890 faster reacts within 1000.
        if (hc->speed >= 1340 && hc->speed < me->speed && hd < (me->speed - hc->speed) * 100 / 89) {
            CapSpeed(car, st, hc->speed);
            const i16 path = PathPast(car, h, &noPath);
            if (!noPath) {
                SetLateralTarget(car, st, path);
                Status(st, "Arrggh There Is A User Ahead, Trying To Dodge Them\n");
            } else {
                SetLateralTarget(car, st, HoldLateral(car));
                Status(st, "Arrggh There Is A User Ahead, NO ROUTE PAST !!!\n");
            }
            return AI_MATCH_SPEED;
        }
    }
    // Takes a new rate once the first lap is done and the car is past the head-for section; the
    // flag keeps it from being repeated every frame.
    if (me->Lap >= 1 && !(me->AIFlags & AIF_RACE_PACE) &&
        me->TrackSection > CurrentTrackInformation.HeadForSection + 10) {
        me->AIFlags |= AIF_RACE_PACE;
        me->AutoRate = (i16)AIAutoRate(me->CarIndex);
    }
    if (me->StraightsAhead < 3) me->AIFlags &= ~AIF_START_LANE;
    if (me->AIFlags & AIF_STOP) {
        CapSpeed(car, st, 0);
        Status(st, "Stopping");
        return AI_FOLLOW;
    }
    i32 closing = -1, cd = 0;
    const u16 behind = FindCarInRange(car, -4, true, &cd, true, 0, false);
    if (behind != 0xFFFF) {
        const i32 gap = AISpeeds.target[car] - CarTable[behind]->speed;
        // A human up to 893 below our target speed sets a cap at his own speed, letting him stay
        // in touch. With target 3000, a human at 2500 caps us at 2500, while one at 2000 does not.
        // It is applied further down, in the following and clear-track cases.
        if (gap >= 1 && gap <= 893) closing = CarTable[behind]->speed;
    }
    i32 D = 0x7FFFFFFF;
    const u16 A = FindCarInRange(car, 10, true, &D, false, 0, false);
    const u16 side = FindCarAtSide(car, 300);
    // Must come before the overtaking block, so that an overtake begun now is steered in this same
    // frame.
    if (A != 0xFFFF) ConsiderOvertake(car, A, D);

    bool startPhase = false;
    if (me->AIFlags & AIF_OVERTAKING) {
        const u16 t = me->OvertakeTarget;
        // A target that has gone or is no longer in front ends the pass, and the finishing block
        // below takes over in the same call.
        if (t >= NumCars || !CarIsValid((i16)t) || !CarIsBehind((i16)car, (i16)t)) {
            PassedOvertakeTarget(car);
        } else {
            const CarControl *tc = CarTable[t];
            i32 gap, ahead;
            OffsetInFrame(me, tc, &gap, &ahead);
            gap = AbsI(gap);
            const i32 clear = D - gap > 0 ? D - gap : 0;
            // Give up when crashing, when another car has become the nearest ahead, when the
            // target pulls away by more than 89, when a third car is alongside, or when nearly
            // touching. With D 550 and gap 180, clear is 370, which is too little.
            if (Crashing(me) || A != t || tc->speed > me->speed + 89 || (side != 0xFFFF && side != t) ||
                (clear < 400 && gap < 200)) {
                AbortOvertake(car);
            } else if (!CarNearRacingLine(tc)) {
                SetLateralTarget(car, st, RacingX(me->TrackSection));
                Status(st, "Overtaking on racing line");
                return AI_OVERTAKE_LINE;
            } else {
                const i16 path = PathPast(car, t, &noPath);
                if (!noPath) {
                    SetLateralTarget(car, st, path);
                    Status(st, "Overtaking on path");
                    return AI_OVERTAKE_PATH;
                }
                CapSpeed(car, st, tc->speed);
                // With no room to pass, match the target's speed and skip to the first-corner code
                // at the end, which steers around cars ahead.
                startPhase = true;
            }
        }
    }
    if (!startPhase && (me->AIFlags & AIF_FINISH_OVERTAKE)) {
        const u16 t = me->OvertakeTarget;
        const CarControl *tc = t < NumCars && CarIsValid((i16)t) ? CarTable[t] : nullptr;
        // The pass is finished once the two are at least 301 apart sideways; until then we keep
        // clear of the target's line.
        if (tc && AbsI(tc->SectionX - me->SectionX) < 301) {
            if (!CarNearRacingLine(tc)) {
                SetLateralTarget(car, st, RacingX(me->TrackSection));
                Status(st, "Finishing Overtaking on racing line");
                return AI_OVERTAKE_LINE;
            }
            const i16 path = PathPast(car, t, &noPath);
            if (!noPath) {
                SetLateralTarget(car, st, path);
                Status(st, "Finishing overtaking on path");
                return AI_OVERTAKE_PATH;
            }
            CapSpeed(car, st, tc->speed);
            SetLateralTarget(car, st, HoldLateral(car));
            Status(st, "Finishing OT but no route past car ahead.\n");
            return AI_MATCH_SPEED;
        }
        me->AIFlags &= ~AIF_FINISH_OVERTAKE;
    }
    if (!startPhase) {
        // Cleared every time, so the first-corner code has to grant it anew.
        me->AIFlags &= ~AIF_HEAD_FOR;
        if (me->AIFlags & AIF_START_PHASE) {
            // Holds the car still until its own start delay has run out.
            if (RaceClock - RaceStartClock <= AISpeed.StartDelay[car]) CapSpeed(car, st, 0);
            const TrackInformation &ti = CurrentTrackInformation;
            const i16 first = (me->AIFlags & AIF_BAD_START) ? ti.BadStartFirstSection : ti.FirstCornerSection;
            const i16 into = WrapDifference(me->TrackSection, first, (i16)NumSections());
            // A window of four sections, so the car need not be seen in the exact one.
            if (into >= 0 && into <= 3) me->AIFlags &= ~(u32)0x1088;
            const i16 head = WrapDifference(me->TrackSection, ti.HeadForCornerAtSection, (i16)NumSections());
            if (head >= 0 && head < 4) me->AIFlags |= AIF_FIRST_CORNER;
            // Read again, since the lines above may have changed the flags.
            startPhase = (me->AIFlags & AIF_START_PHASE) != 0;
        }
    }
    if (!startPhase) {
        u16 O = FindOvertaker(car);
        i32 od = 0;
        // With nobody overtaking us, the nearest car behind is considered too, but only with at
        // least 8 straights ahead.
        if (O == 0xFFFF && me->StraightsAhead >= 8) O = FindCarInRange(car, -4, false, &od, false, 0, false);
        if (O != 0xFFFF) {
            const CarControl *oc = CarTable[O];
            i32 g, ahead;
            OffsetInFrame(me, oc, &g, &ahead);
            g = AbsI(g);
            // Taking the sideways gap off the ground distance leaves a rough distance along the
            // track.
            const i32 d2 = GroundDistance(me, oc) - g;
            const bool lapped = oc->RaceDistance > me->RaceDistance;
            if (lapped && d2 < 2400) {
                SetLateralTarget(car, st, HoldLateral(car));
                Status(st, "We are being lapped, maintaining x");
                return AI_GIVE_WAY;
            }
            const i32 line = RacingX((i16)(me->TrackSection + 2));
            // We yield unless we are strictly nearer the racing line two sections on; a tie gives
            // way.
            if (d2 < 600 && !(AbsI(me->SectionX - line) < AbsI(oc->SectionX - line))) {
                SetLateralTarget(car, st, HoldLateral(car));
                Status(st, "Being forced off RL by opponent");
                return AI_GIVE_WAY;
            }
        }
        if (A != 0xFFFF && O == 0xFFFF) {
            const CarControl *a = CarTable[A];
            // A car flat out and at least 801 away needs no following, so neither cap nor lateral
            // target is set.
            if (!(a->AIFlags & AIF_OVERTAKING) && (a->AIFlags & AIF_FAST_STRAIGHT) && D >= 801) {
                Status(st, "Ahead going at full speed");
                return AI_CLEAR;
            }
            i32 gap, ahead;
            OffsetInFrame(me, a, &gap, &ahead);
            gap = AbsI(gap);
            bool tooClose = ClosingTime(D, AISpeeds.now[car], AISpeeds.now[A]) < Limit(me);
            // A human close ahead but nearly in line does not hold us back when 5 or more
            // straights remain.
            if (a->CarType == CAR_USER && D < 1600 && me->StraightsAhead >= 5 && gap < 200) tooClose = false;
            if (tooClose) {
                // Drops 223 below the planned speed of the car ahead to open a gap, never below 0:
                // a plan of 2000 caps at 1777.
                if (!(a->AIFlags & AIF_FAST_STRAIGHT) || (side != 0xFFFF && a->RaceDistance > me->RaceDistance))
                    CapSpeed(car, st, AISpeeds.plan[A] - 223 > 0 ? AISpeeds.plan[A] - 223 : 0);
                if (closing >= 0) CapSpeed(car, st, closing);
                if (a->AIFlags & AIF_OVERTAKING) {
                    const u16 f = a->OvertakeTarget;
                    // If the car ahead is itself overtaking, its target may soon be in front of
                    // us, so that speed caps us too when it is within 1000 sideways.
                    if (f < NumCars && CarIsValid((i16)f) && AbsI(CarTable[f]->SectionX - me->SectionX) <= 1000)
                        CapSpeed(car, st, AISpeeds.plan[f]);
                }
                // With a car alongside we hold our offset, as moving to the racing line could
                // steer into it.
                if (side != 0xFFFF) {
                    SetLateralTarget(car, st, HoldLateral(car));
                    Status(st, "Too Close, someone at our side: FOLLOW");
                    return AI_GIVE_WAY;
                }
                SetLateralTarget(car, st, RacingX(me->TrackSection));
                Status(st, "Too Close: FOLLOW");
                return AI_FOLLOW;
            }
        }
        if (closing >= 0) CapSpeed(car, st, closing);
        // The way is clear, so the next hold latches a fresh offset.
        ReleaseLateral(car);
        SetLateralTarget(car, st, RacingX(me->TrackSection));
        Status(st, "Clear track");
        return AI_CLEAR;
    }

    // The start: head for the first corner around the cars ahead.
    i32 bd = 0x7FFFFFFF;
    const u16 B = FindCarInRange(car, 3, true, &bd, false, 300, false);
    // Aiming at the corner needs the first-corner flag, a good start and nobody alongside.
    const bool headFor = (me->AIFlags & AIF_FIRST_CORNER) && !(me->AIFlags & AIF_BAD_START) && side == 0xFFFF;
    if (B == 0xFFFF) {
        if (headFor) me->AIFlags |= AIF_HEAD_FOR;
        if (!(me->AIFlags & AIF_HEAD_FOR)) SetLateralTarget(car, st, HoldLateral(car));
        Status(st, "Clear first corner.");
        return AI_FIRST_CORNER;
    }
    const CarControl *b = CarTable[B];
    const bool rushing = ClosingTime(bd, AISpeeds.now[car], AISpeeds.now[B]) < Limit(me) && me->speed > b->speed + 223;
    const bool parked = bd < 1200 && b->speed == 0;
    // The car ahead is far enough off, not being run into and not standing close, so there is no
    // need to go around it.
    if (bd >= 400 && !rushing && !parked) {
        if (headFor) me->AIFlags |= AIF_HEAD_FOR;
        const i32 plan = AISpeeds.plan[B];
        // A car ahead planning 446 or less sets no cap, so a slow getaway does not pin us. A plan
        // of 3000 caps at 3000, one of 5000 at 4554.
        if (plan > 446) CapSpeed(car, st, plan > 4469 ? plan - 446 : plan);
        if (!(me->AIFlags & AIF_HEAD_FOR)) SetLateralTarget(car, st, HoldLateral(car));
        Status(st, "Going for first corner, maintained x");
        return AI_FIRST_CORNER;
    }
    const i16 path = PathPast(car, B, &noPath);
    if (!noPath) {
        if (headFor) me->AIFlags |= AIF_HEAD_FOR;
        SetLateralTarget(car, st, path);
        snprintf(st->status, sizeof st->status, "Going for first corner, car in front x->%d", path);
        return AI_FIRST_CORNER;
    }
    CapSpeed(car, st, b->speed);
    SetLateralTarget(car, st, HoldLateral(car));
    Status(st, "No route past car ahead. Match their speed.\n");
    return AI_MATCH_SPEED;
}

i16 DecideAndSteer(AICarState *st, u16 car) {
    const i16 action = AIDecideManoeuvre(st, car);
    // Runs after the decision because it reworks the lateral target just chosen, using the car's
    // present offset, and holds the result to what an i16 can store.
    st->lateral = (i16)ClampValue(ApproachValue(st->lateral, CarTable[car]->SectionX, 8000), 32767);
    return action;
}

void ApplyAIAction(u16 car, AICarState *st) {
    CarControl *c = CarTable[car];
    c->Flags &= ~(u32)0x60000000;
    // The cap can lower the target speed but not raise it, and -1 leaves it alone.
    if (st->cap >= 0 && st->cap < c->TargetSpeed) c->TargetSpeed = st->cap;
    switch (st->action) {
    case AI_CLEAR:
    case AI_OVERTAKE_LINE:
    case AI_FOLLOW:
        RacingLineTarget(car);
        break;
    case AI_FIRST_CORNER:
        if (c->AIFlags & AIF_HEAD_FOR) {
            HeadForTarget(car);
            break;
        }
        // While the start-lane flag lasts, the assigned lane overrides the lateral target.
        LateralPathTarget(car, (c->AIFlags & AIF_START_LANE) ? c->AIStartLane : st->lateral);
        break;
    case AI_MATCH_SPEED:
    case AI_GIVE_WAY:
    case AI_OVERTAKE_PATH:
    case AI_PATH:
        LateralPathTarget(car, st->lateral);
        break;
    default:
        Error(ERR_FATAL, EC_TABLES, "AI illegal action %d\n", st->action);
        return;
    }
    const i32 d = c->TargetSpeed - c->speed;
    // The speed error goes to the first two entries and its negative to the other two: 300 below
    // target gives 300, 300, -300, -300. Clamped because the fields are 16 bits.
    c->WheelLoad[0] = c->WheelLoad[1] = (i16)ClampValue(d, 32767);
    c->WheelLoad[2] = c->WheelLoad[3] = (i16)ClampValue(-d, 32767);
    if (c->speed > c->TargetSpeed) c->Flags |= 0x40000000;
}

// Positive when b lies further round the lap than a, with the difference wrapped at the line.
i16 SectionAheadOf(i16 a, i16 b) { return WrapDifference(b, a, (i16)NumSections()); }

void SortSectionsByTrack(i16 *sections, i32 count) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (i32 i = 0; i + 1 < count; ++i) {
            // Only a strictly negative difference swaps; swapping equal sections as well would
            // keep the loop running for ever.
            if (SectionAheadOf(sections[i], sections[i + 1]) < 0) {
                const i16 t = sections[i];
                sections[i] = sections[i + 1];
                sections[i + 1] = t;
                swapped = true;
            }
        }
    }
}
