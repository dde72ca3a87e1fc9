// Computer drivers' driving: computer cars move kinematically, their heading
// and speed set directly and their position following from them.
#include "game/race/ai_drive.h"
#include <cstring>
#include "engine/core/trig.h"
#include "engine/world3d/spline.h"
#include "game/race/ai_decide.h"
#include "game/race/ai_speed.h"
#include "game/race/car_attitude.h"
#include "game/race/car_collide.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/presentation/game_views.h"
#include "game/presentation/messages.h"
#include "game/race/race_rules.h"
#include "game/shell/shell_utilities.h"
#include "game/track/start_lights.h"
#include "game/race/pit_paths.h"
#include "game/race/race_globals.h"
#include "game/race/race_random.h"
#include "game/race/race_state.h"
#include "game/shell/game_settings.h"
#include "game/shell/units.h"
#include "game/track/distances.h"
#include "game/track/road_data.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"

namespace {
// Drives cars along their heading instead of by forces. RunAllAICars makes a frame's decisions in
// passes over the cars, while AIDriveCar takes one car from pit calls through target speed and
// steering to its new position. The two halves meet in the car record: the target functions write
// TargetPoint, SteerToTarget turns the heading toward it, and MoveAICar steps along that heading,
// finds the track section again and holds the car between the barriers. Pit stops run on flag
// pairs in the same record, which AIPitCalls and PitStrategy change in turn.
i32 AbsI(i32 v) { return v < 0 ? -v : v; }

bool Crashing(const CarControl *c) { return CarIsCrashing(c); }

bool InLane(const CarControl *c) { return c->InPitLane || (c->Flags2 & CF2_PIT_LANE); }

// A car's section indexes the section table only when it lies in it: a record
// from elsewhere (a replay, a car not yet placed) may hold any value.
bool OnTrack(i32 section) { return TrackSections && section >= 0 && section < NumSections(); }

// TargetPoint is a ground point: the height p[1] is dropped, so TargetPoint[1] holds world Z, not
// Y.
void SetTarget(CarControl *c, const i32 p[3]) {
    c->TargetPoint[0] = p[0];
    c->TargetPoint[1] = p[2];
}

void SetTargetU(CarControl *c, const u32 p[4]) {
    c->TargetPoint[0] = (i32)p[0];
    c->TargetPoint[1] = (i32)p[2];
}

// Where (section, distance, lateral) lies in the world.
void PlaceFromTrack(CarControl *c) {
    // Indexes the table unchecked, so the caller must have tested the section with OnTrack, as
    // HoldInsideBarriers does.
    const TrackSection &row = TrackSections[c->TrackSection];
    i32 s = c->SectionX, t = c->SectionDist;
    RotateXZ(row.Heading, &s, &t);
    c->xp = (i32)((u32)row.CentrePoint.X + (u32)s);
    c->zp = (i32)((u32)row.CentrePoint.Z + (u32)t);
}

// SectionX held l + 145 .. r - 145 of its section's barriers, the car turned
// along the section and placed there; the side it was moved from.
enum : u16 { BARRIERS_CLEAR, BARRIERS_LEFT, BARRIERS_RIGHT };
u16 HoldInsideBarriers(CarControl *c) {
    if (!OnTrack(c->TrackSection)) return BARRIERS_CLEAR;
    i16 l, r;
    BarrierDistances(c->TrackSection, &l, &r);
    i32 lo = l + 145, hi = r - 145;
    // Between barriers less than 290 apart the two limits cross, and the middle is used instead.
    // With l = -100 and r = 100, lo is 45 and hi is -45, so both become 0.
    if (lo > hi) lo = hi = (l + r) / 2;
    u16 from = BARRIERS_CLEAR;
    if (c->SectionX < lo) {
        c->SectionX = lo;
        from = BARRIERS_LEFT;
    } else if (c->SectionX > hi) {
        c->SectionX = hi;
        from = BARRIERS_RIGHT;
    }
    if (from == BARRIERS_CLEAR) return from;
    c->angleY = (i16)TrackSections[c->TrackSection].Heading;
    PlaceFromTrack(c);
    return from;
}

// The sum of the X and Z gaps, not the straight line, so it is never shorter than the true
// distance. It stops at 65535, since a far target cut to 16 bits could otherwise look close.
u16 TargetDistance(const CarControl *c) {
    const i64 d = AbsI((i32)((u32)c->TargetPoint[0] - (u32)c->xp)) + (i64)AbsI((i32)((u32)c->TargetPoint[1] - (u32)c->zp));
    return (u16)(d > 0xFFFF ? 0xFFFF : d);
}

i32 TargetGap(const CarControl *c, const u32 p[4]) {
    return Distance2D(c->xp, c->zp, (i32)p[0], (i32)p[2]);
}

bool StopDue(const CarControl *c) {
    return c->PitStopsDone < c->PitStopsPlanned && c->LapsToNextStop < 1;
}

// The team's box is free when the team-mate is not in the lane for a stop.
bool TeamBoxFree(u16 car) {
    // A car without a valid team-mate has the box to itself. A mate that is called in but lacks
    // CF_STARTED_IN_BOX does not occupy it either; both bits are needed.
    const i16 mate = FindTeamMate((i16)car);
    if (mate < 0 || !CarIsValid(mate)) return true;
    const CarControl *m = CarTable[mate];
    return (m->Flags & (CF_CALL_IN | CF_STARTED_IN_BOX)) != (CF_CALL_IN | CF_STARTED_IN_BOX);
}

} // namespace

const char *const AIStateNames[AI_STATE_NAMES] = {
    "CLEAR", "TOO BUSY", "SOME TRAFFIC", "OVERTAKE", "PULL OUT", "WE ARE SLOWER", "KEEP DIST", "ON THE GRID",
};

// The two flags form a cycle: neither set, then CF_CALL_IN when a stop is due, then both once the
// car is let in, then CF_STARTED_IN_BOX alone after PitStrategy clears the call, and neither again
// past the pit exit.
void AIPitCalls(u16 car) {
    CarControl *c = CarTable[car];
    const u32 pit = c->Flags & (CF_CALL_IN | CF_STARTED_IN_BOX);
    const i16 n = (i16)NumSections();
    if (pit == CF_STARTED_IN_BOX) {
        // The stop's flags are cleared in a window of eight sections, not at one, so a car that
        // steps over a section is still caught. With PitEndSection 10 on a long track, that is
        // sections 26 to 33.
        if (WrapDifference(c->TrackSection, WrapSection((i16)(PitEndSection + 16)), n) >= 0 && !InLane(c) &&
            WrapDifference(c->TrackSection, WrapSection((i16)(PitEndSection + 16)), n) < 8) {
            c->Flags &= ~(CF_CALL_IN | CF_STARTED_IN_BOX);
            c->Flags2 &= ~(CF2_PIT_STOP_DONE | CF2_ENTER_BOX | CF2_APPROACH_BOX | CF2_PIT_STOP);
        }
        return;
    }
    if (!pit) {
        if (StopDue(c)) c->Flags |= CF_CALL_IN;
        return;
    }
    if (pit == (CF_CALL_IN | CF_STARTED_IN_BOX)) {
        if (!InLane(c) || (c->Flags2 & CF2_PIT_STOP_DONE)) return;
        // From four sections short of the box on, and from two: a lane that
        // begins nearer the box than that has the car enter it slowing.
        const i16 garage = (i16)TeamGarageSection(car);
        const i32 toBox = WrapDifference(garage, c->TrackSection, n);
        if (toBox >= 0 && toBox <= 4) c->Flags2 |= CF2_ENTER_BOX;
        if (toBox >= 0 && toBox <= 2) c->Flags2 |= CF2_APPROACH_BOX;
        // CF2_PIT_STOP is set with the call to StartPitStop, so later frames beside the box do not
        // start the stop again.
        if (!(c->Flags2 & CF2_PIT_STOP) && (c->Flags2 & CF2_APPROACH_BOX) &&
            TargetGap(c, PitPoints[car].Box) < 32) {
            c->Flags2 |= CF2_PIT_STOP;
            StartPitStop(car, 750);
        }
        return;
    }
    if (c->TrackSection != WrapSection((i16)(PitStartSection - 8))) return;
    // What the players are shown; the slots are not race state.
    if (TeamBoxFree(car)) {
        c->Flags |= CF_STARTED_IN_BOX;
        ShowTeamMatePitMessage(car);
    } else {
        // CF_CALL_IN stays set, so a car refused here asks again whenever it is in this section,
        // next lap included.
        ShowPitCallMessage(car);
    }
}

void ResetAIDrivers() {
    // Zeroing leaves cap at 0, which is a cap and not "none"; PrepareDriverData and
    // InitDriverStates write the -1.
    memset(AICarStates, 0, sizeof AICarStates);
    memset(&AISpeeds, 0, sizeof AISpeeds);
    ResetAISpeedState();
    RaceStartClock = 0;
}

void PrepareDriverData(u16 car) {
    CarControl *c = CarTable[car];
    c->AISpeedFactor = AI_SPEED_FACTOR_ONE;
    c->HeldLateral = AI_NO_HOLD;
    c->AIFlags = AIF_START_PHASE;
    c->AIGear = 0;
    c->AIRpm = 0;
    AICarStates[car].cap = -1;
    // An AICornerFactor of zero counts as not set and gives 0x10000.
    AISpeed.SpeedFactor[car] = AICornerFactor ? AICornerFactor : 0x10000;
    AICarStates[car].action = AI_CLEAR;
}

i16 ResetBestLaps() {
    for (i16 car = 0; car < NumCars; ++car) {
        // The result is dropped. The draw is made for empty slots too, so the number of draws
        // depends on NumCars alone and not on which slots are filled.
        Random(1000);
        if (CarTable[car]) CarTable[car]->BestLapClocks = 0x7FFFFFFF;
    }
    return 1;
}

namespace {

// The straight sections ahead of each section, worked out when a race's
// track opens (every computer car asks each frame, up to 255 sections away)
// and bound to the section table it was worked from until the track closes.
struct StraightsTable {
    // Null marks the table as not usable.
    const TrackSection *sections;
    i32 count;
    u8 ahead[MAX_TRACK_SECTIONS];
};
StraightsTable Straights;

// Sections from this one on whose racing heading stays within 56 of its own,
// at most 255 (a u8 count would read a long straight as a short one); none
// from a section off the table.
i16 StraightsFrom(i16 section) {
    if (!OnTrack(section)) return 0;
    const i32 n = NumSections();
    const u16 own = TrackSections[section].RacingHeading;
    i16 count = 0;
    i32 at = section;
    // The section itself is counted, so a section on the table gives at least 1. Racing headings
    // 100, 120, 150, 160 differ from the first by 0, 20, 50 and 60, which gives 3. The bound on k
    // ends the walk after one lap when no heading breaks it.
    for (i32 k = 0; k < n && count < 255; ++k) {
        if (HeadingDifference(TrackSections[at].RacingHeading, own) >= 56) break;
        ++count;
        if (++at == n) at = 0;
    }
    return count;
}

} // namespace

void IndexStraights() {
    // Cleared first and set again only after the last entry, so an early return leaves no
    // half-filled or outdated table in use.
    Straights.sections = nullptr;
    const i32 n = NumSections();
    if (!TrackSections || n <= 0 || n > (i32)MAX_TRACK_SECTIONS) return;
    for (i32 s = 0; s < n; ++s) Straights.ahead[s] = (u8)StraightsFrom((i16)s);
    Straights.sections = TrackSections;
    Straights.count = n;
}

void ForgetStraights() { Straights.sections = nullptr; }

i16 CountStraightsAhead(u16 car) {
    const CarControl *c = CarTable[car];
    // The checks notice another table or length, but not racing headings changed in place; after
    // such a change IndexStraights must run again. When a check fails the count is walked afresh,
    // slower but by the same rule.
    if (Straights.sections && Straights.sections == TrackSections && Straights.count == NumSections() &&
        c->TrackSection >= 0 && c->TrackSection < Straights.count)
        return Straights.ahead[c->TrackSection];
    return StraightsFrom(c->TrackSection);
}

// Each pass finishes for all cars before the next begins. The speed tables are filled after the
// corner speeds and before the first decision, so every car decides from tables filled at the same
// point of the frame.
void RunAllAICars() {
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car)) UpdatePitLaneState((u16)car);
    for (i16 car = 0; car < NumCars; ++car)
        if (CarIsValid(car) && CarTable[car]->CarType == CAR_AUTO) CalcAICornerSpeed((u16)car);
    FillAISpeedTables();
    for (i16 car = 0; car < NumCars; ++car) {
        if (!CarIsValid(car)) continue;
        CarControl *c = CarTable[car];
        // A car of another type still gets a decision when CF_GROUND_PROBED is set.
        if (c->CarType != CAR_AUTO && !(c->Flags & CF_GROUND_PROBED)) continue;
        AICarState *st = &AICarStates[car];
        st->action = DecideAndSteer(st, (u16)car);
        // The race has no hold word, so the blocked bit follows the cap.
        if (st->cap != -1)
            c->AIFlags |= AIF_BLOCKED;
        else
            c->AIFlags &= ~AIF_BLOCKED;
        ApplyAIAction((u16)car, st);
    }
}

void AIDriveCar(u16 car, u16) {
    CarControl *c = CarTable[car];
    c->StraightsAhead = CountStraightsAhead(car);
    {
        const u16 here = RacingLineAngleAt(c->TrackSection, c->SectionDist, nullptr);
        const u16 ahead = RacingLineAngleAt(WrapSection((i16)(c->TrackSection + 2)), c->SectionDist, nullptr);
        // The change of line angle over two sections, negated and scaled by 8. The wrap matters
        // where the angle passes a full turn of 4096: from 4090 to 5 is a change of 11, giving
        // -88, not a jump of -4085.
        c->Curvature = (i16)(-8 * WrapAngleSigned((i32)ahead - here));
    }
    const bool retired = (c->Flags & CF_RETIRED) != 0;
    if (!retired) AIPitCalls(car);
    // Heading 0 points along +Z, and a growing angle turns toward -X. The 64-bit product leaves
    // room for the 16-bit fraction of the sine. Both velocities come from the heading and speed
    // held before this call steers and moves the car.
    c->VX = (i16)(((-(i64)Sin(c->angleY) * c->speed) >> 16) * 64 / 50);
    c->VZ = (i16)((((i64)Cos(c->angleY) * c->speed) >> 16) * 64 / 50);
    i32 target = CalcCarTargetSpeed(car);
    // A nonzero CarCollFlag up to 15 quarters the target, 4000 becoming 1000; above 15, or once
    // retired, the car is told to stop.
    if (c->CarCollFlag) target /= 4;
    if (c->CarCollFlag > 15 || retired) target = 0;
    c->TargetSpeed = target;
    // Crashing and retired cars are not steered but still go through MoveAICar, where a crashing
    // car slides along SpinHeading.
    if (!Crashing(c) && !retired) SteerToTarget(car);
    MoveAICar(car);
}

i32 SteerToTarget(u16 car) {
    CarControl *c = CarTable[car];
    const i32 dx = (i32)((u32)c->TargetPoint[0] - (u32)c->xp);
    const i32 dz = (i32)((u32)c->TargetPoint[1] - (u32)c->zp);
    i32 turn = 0;
    // Within 24 of the target on both axes the bearing would swing wildly with small moves, so the
    // heading is left alone and the steering eases back to centre.
    if (AbsI(dx) >= 24 || AbsI(dz) >= 24) {
        const u16 wanted = ArcTan2(dx, (i32)(0u - (u32)dz));
        i32 diff = WrapAngleSigned((i32)wanted - (u16)c->angleY);
        if (AbsI(diff) >= 126 && c->speed >= 6258) c->Flags2 |= CF2_SHARP_TURN;
        if (diff > 182) diff = 182;
        if (diff < -182) diff = -182;
        // The turn grows with FrameTicks, from a difference held to 182 either way. At FrameTicks
        // 4 the largest turn is 182 * 16 / 100 = 29, and a difference of 6 rounds to no turn.
        turn = diff * FrameTicks * 4 / 100;
        // A standing car does not turn on the spot. The mask keeps the heading in 0..4095.
        if (!Crashing(c) && c->speed != 0) c->angleY = (i16)(((i32)c->angleY + turn) & 0xFFF);
    }
    // The shown steering follows the turn actually made, with opposite sign: a turn of 29 asks for
    // 1060, and 56 or more reaches the 2047 limit.
    i32 s = AbsI(turn) * 2047 / 56;
    if (s > 2047) s = 2047;
    c->steer = (i16)ApproachValue(turn < 1 ? s : -s, c->steer, 4096);
    return (i32)((i64)AbsI(dx) + AbsI(dz) > 0x7FFFFFFF ? 0x7FFFFFFF : (i64)AbsI(dx) + AbsI(dz));
}

i16 RacingLineTarget(u16 car) {
    CarControl *c = CarTable[car];
    if (c->Flags2 & (CF2_APPROACH_BOX | CF2_PIT_STOP)) {
        // The box is approached in two legs: toward the garage point while more than 740 from the
        // box, then to the box itself.
        if (TargetGap(c, PitPoints[car].Box) > 740)
            SetTargetU(c, PitPoints[car].Garage);
        else
            SetTargetU(c, PitPoints[car].Box);
        return 0;
    }
    const u16 spline = (c->Flags & CF_STARTED_IN_BOX) && PitLineSpline != NO_HANDLE ? PitLineSpline : RacingLineSpline;
    if (spline == NO_HANDLE) return 0;
    const i32 p[3] = {c->xp, c->yp, c->zp};
    // The search starts two sections back, so a car whose nearest line point lies behind its
    // section still finds it.
    const i32 near = NearestSplinePos(spline, p, WrapSection((i16)(c->TrackSection - 2)), 5, 16);
    // The look-ahead grows with speed: 60 spline positions at rest, (100 + 25) * 12 / 5 = 300 at
    // 100 mph.
    const i32 pos = WrapTrackPos(near + (SpeedToMph(c->speed) + 25) * 12 / 5);
    i32 out[3];
    CalcSplinePosition(spline, pos, out);
    SetTarget(c, out);
    return 0;
}

void LateralPathTarget(u16 car, i32 lateral) {
    CarControl *c = CarTable[car];
    if (!OnTrack(c->TrackSection)) return;
    const i16 next = WrapSection((i16)(c->TrackSection + 1));
    i32 out[3];
    CentreLinePointAt(next, c->SectionDist, out);
    const i32 h0 = TrackSections[c->TrackSection].Heading;
    // Wrapping the difference before halving keeps the middle heading between the two. From 4090
    // to 10 the change is 16, so h is 4098, not a point half a turn away.
    const i32 h = h0 + WrapAngleSigned((i32)TrackSections[next].Heading - h0) / 2;
    i32 x = lateral, z = 0;
    RotateXZ(h, &x, &z);
    c->TargetPoint[0] = (i32)((u32)out[0] + (u32)x);
    c->TargetPoint[1] = (i32)((u32)out[2] + (u32)z);
}

void HeadForTarget(u16 car) {
    CarControl *c = CarTable[car];
    const i16 s = WrapSection(CurrentTrackInformation.HeadForSection);
    c->TargetPoint[0] = TrackSections[s].CentrePoint.X;
    c->TargetPoint[1] = TrackSections[s].CentrePoint.Z;
}

void MoveAICar(u16 car) {
    CarControl *c = CarTable[car];
    if (c->HandBrakeFlag)
        c->speed = 0;
    else
        UpdateAICarSpeed(car);
    const i32 heading = Crashing(c) ? c->SpinHeading : c->angleY;
    // A paused frame returns before PrevPos is written, so position and previous position both
    // stay as they were.
    if (RacePaused) return;
    c->PrevPos[0] = c->xp;
    c->PrevPos[1] = c->yp;
    c->PrevPos[2] = c->zp;
    c->dist = c->speed * FrameTicks / 100;
    c->sin = Sin(heading);
    c->cos = Cos(heading);
    // A step longer than the remaining distance would carry the car past the box, so it is put on
    // the target instead. TargetDistance never understates the distance, so the car is not snapped
    // from beyond one step.
    if ((c->Flags2 & CF2_APPROACH_BOX) && TargetDistance(c) < c->dist) {
        c->xp = c->TargetPoint[0];
        c->zp = c->TargetPoint[1];
        c->dist = c->dx = c->dz = 0;
    } else {
        c->dx = (i32)(-((i64)c->dist * c->sin) >> 16);
        c->dz = (i32)(((i64)c->dist * c->cos) >> 16);
        c->xp = (i32)((u32)c->xp + (u32)c->dx);
        c->zp = (i32)((u32)c->zp + (u32)c->dz);
    }
    FindCarTrackPosition(car);
    // Cars in the pit lane, or with CF_STARTED_IN_BOX set, are exempt, since their path leaves the
    // road between the barriers. Being moved changes the position, so the section is found again
    // before anything else reads it.
    if (!InLane(c) && !(c->Flags & CF_STARTED_IN_BOX) && KeepInsideBarriers(car)) {
        FindCarTrackPosition(car);
        // On the outside of a bend a section's frame reaches on past the next
        // section's start, and a place held inside the barriers across that
        // frame can lie outside them across the section the car is then found
        // in: it is held again, in that section's frame.
        for (i32 again = 0; again < 3 && HoldInsideBarriers(c) != BARRIERS_CLEAR; ++again) FindCarTrackPosition(car);
    }
    CalcCarAttitude(car, false);
}

bool KeepInsideBarriers(u16 car) {
    CarControl *c = CarTable[car];
    const u16 from = HoldInsideBarriers(c);
    if (from == BARRIERS_CLEAR) return false;
    // Only a crashing car is damaged by the barrier, by a hundredth of its speed, on one set of
    // parts for each side. MoveAICar's repeat holds use HoldInsideBarriers directly, so one move
    // damages the car once at most.
    if (Crashing(c)) {
        const i32 d = c->speed / 100;
        if (from == BARRIERS_LEFT)
            DamageCarParts(car, d, 0, d, 0, d, 0);
        else
            DamageCarParts(car, 0, d, 0, d, 0, d);
    }
    return true;
}

// Mode 0 makes the plan, 1 records a finished stop and 2 a finished lap; planned is read only in
// mode 0.
void PitStrategy(u16 car, u16 mode, u16 planned) {
    CarControl *c = CarTable[car];
    switch (mode) {
    case 0:
        c->PitStopWait = 0;
        c->LapsSinceStop = 0;
        c->PitStopsPlanned = (i16)planned;
        c->PitStopsDone = 0;
        // Stops split the race evenly, shifted a little so that cars do not all come in together:
        // 60 laps and 2 stops give 20 + Random(5) - 2. With no stops planned the count is left
        // alone, as StopDue then ignores it.
        if (planned > 0) c->LapsToNextStop = (i16)(NumRaceLaps / (planned + 1) + (i32)Random(5) - 2);
        break;
    case 1:
        c->PitStopsDone++;
        c->PitStopWait = 0;
        c->LapsSinceStop = 0;
        // PitStopsDone already includes this stop. On lap 20 of 60 with one of two stops done, the
        // next is due in 40 / 2 = 20 laps.
        if (c->PitStopsDone < c->PitStopsPlanned)
            c->LapsToNextStop = (i16)((NumRaceLaps - c->Lap) / (c->PitStopsPlanned - c->PitStopsDone + 1));
        // CF_STARTED_IN_BOX is left set; AIPitCalls clears it once the car is well past the pit
        // exit.
        c->Flags &= ~CF_CALL_IN;
        break;
    case 2:
        c->LapsSinceStop++;
        if (!InLane(c) && c->PitStopsPlanned && c->PitStopsDone < c->PitStopsPlanned) {
            // Tested before the count goes down, so a count that reaches 0 here raises the call at
            // the next lap's review, unless AIPitCalls raises it sooner.
            if (c->CarType == CAR_AUTO && c->LapsToNextStop < 1) c->Flags |= CF_CALL_IN;
            c->LapsToNextStop--;
        }
        break;
    default:
        break;
    }
}

void ReviewPitPlan(u16 car, u16 reason) {
    if (CarIsValid((i16)car)) PitStrategy(car, reason, (u16)CarTable[car]->PitStopsPlanned);
}

void InitDriverStates() {
    for (i16 car = 0; car < NumCars; ++car) {
        AICarState &st = AICarStates[car];
        st.action = AI_CLEAR;
        st.cap = -1;
        // The path starts at the car's own offset, limited to fit the 16-bit field, so the driver
        // has no sideways jump to make at the start.
        st.lateral = CarTable[car] ? (i16)ClampValue(CarTable[car]->SectionX, 32767) : 0;
    }
}

void PitLaneTarget(u16 car) {
    CarControl *c = CarTable[car];
    if (PitLineSpline == NO_HANDLE) return;
    const i16 next = WrapSection((i16)(c->TrackSection + 1));
    i32 out[3];
    SplinePointAt(PitLineSpline, next, c->SectionDist, out);
    SetTarget(c, out);
}

// PitMode runs 1, 2, 4, 5, then 6 for a racing car or 12 for one that stays parked; 6 and 11 both
// wait and lead to 7, the drive out. Speed changes by fixed steps per call, not scaled by
// FrameTicks.
void UpdateCarPitStop(u16 car) {
    CarControl *c = CarTable[car];
    const PitPointSet &pp = PitPoints[car];
    switch (c->PitMode) {
    case 1:
        c->PitStopTime = 0;
        if (GridStartMode == 1) {
            c->HalfLapFlag = 0;
            c->LapClocks = 0;
            c->Flags |= CF_OUT_LAP;
        }
        c->PitMode = 2;
        c->Flags = (c->Flags & ~CF_VIEW_BY_KEY) | CF_VIEW_LOCKED;
        [[fallthrough]];
    case 2: {
        PitLaneTarget(car);
        SteerToTarget(car);
        const i32 d = TargetGap(c, pp.Approach);
        if (d > 1281) {
            c->speed = (i16)(c->speed + 166 < 3333 ? c->speed + 166 : 3333);
        } else {
            // Below 1239 another step of 166 would fall under 1072, so the speed is set to 1072
            // outright; this also brings a slower car up to it.
            c->speed = (i16)(c->speed < 1239 ? 1072 : (c->speed - 166 > 1072 ? c->speed - 166 : 1072));
        }
        if (d < 1280) c->PitMode = 4;
        break;
    }
    case 4:
        c->speed = (i16)(c->speed < 1239 ? 1072 : (c->speed - 166 > 1072 ? c->speed - 166 : 1072));
        SetTargetU(c, pp.Garage);
        SteerToTarget(car);
        if (TargetGap(c, pp.Garage) < 160) c->PitMode = 5;
        break;
    case 5:
        // Slows to a crawl of 357: from 1072 the calls give 906, 740, 574, 408, 357.
        c->speed = (i16)(c->speed < 524 ? 357 : c->speed - 166);
        SetTargetU(c, pp.Box);
        SteerToTarget(car);
        if (TargetGap(c, pp.Box) < 40) {
            c->xp = (i32)pp.Box[0];
            c->zp = (i32)pp.Box[2];
            if (OnTrack(c->TrackSection)) c->angleY = (i16)TrackSections[c->TrackSection].Heading;
            c->speed = 0;
            c->PitMode = CarIsRacing((i16)car) ? 6 : 12;
        }
        break;
    case 6:
    case 11:
        c->PitStopTime += FrameTicks;
        // The stop lasts past 1000 even when PitStopWait is shorter. PitStrategy then zeroes that
        // wait for the next stop.
        if (c->PitStopTime > 1000 && c->PitStopTime >= c->PitStopWait) {
            c->PitMode = 7;
            PitStrategy(car, 1, 0);
        }
        break;
    case 7:
        c->speed = (i16)(c->speed + 166 < 3333 ? c->speed + 166 : 3333);
        PitLaneTarget(car);
        SteerToTarget(car);
        break;
    case 12:
        c->speed = 0;
        break;
    default:
        break;
    }
}
