// Stand-ins until the computer drivers, collisions and damage arrive
// (Race 5): every computer car heads for the centre point two sections
// ahead at one speed, nothing collides, impacts are only recorded.
#include "engine/core/trig.h"
#include "game/race/car_attitude.h"
#include "game/race/car_geometry.h"
#include "game/race/cars.h"
#include "game/race/pending_race.h"
#include "game/race/race_state.h"
#include "game/track/track_geometry.h"
#include "game/track/track_records.h"
#include "game/track/track_splines.h"
#include "game/track/distances.h"

// AIDriveCar aims a car at a centre point further along the track, moves it, then finds its track
// position and attitude again from the new place. CarImpact appends to CarImpactCalls, and
// CarImpactCallCount says how many entries are filled. The other routines do nothing or give a
// fixed or simple answer.
i32 StandInDriveSpeed = 2000;
i32 AICornerFactor;
CarImpactCall CarImpactCalls[64];
u32 CarImpactCallCount;

void PrepareDriverData(u16) {}
void RunAllAICars() {}

void AIDriveCar(u16 car, u16) {
    CarControl *c = CarTable[car];
    if (TrackSections && NumSections() > 0) {
        // Two ahead of the last sections lies past the table: of 100 sections, 99 + 2 gives 101,
        // hence the wrap.
        const TrackSection &target = TrackSections[WrapSection((i16)(c->TrackSection + 2))];
        const i32 dx = (i32)((i64)target.CentrePoint.X - c->xp);
        const i32 dz = (i32)((i64)target.CentrePoint.Z - c->zp);
        // A car exactly on the point has no direction to aim in and keeps its heading.
        if (dx || dz) c->angleY = (i16)ArcTan2(dx, -dz);
    }
    // Cut to 16 bits, so StandInDriveSpeed must not exceed 32767.
    c->speed = (i16)(c->HandBrakeFlag ? 0 : StandInDriveSpeed);
    // A paused car still gets its heading and speed, but does not move.
    if (RacePaused) return;
    StraightMove(car);
    FindCarTrackPosition(car);
    CalcCarAttitude(car, false);
}

i32 CalcCarTargetSpeed(u16 car) {
    const CarControl *c = CarTable[car];
    return TrackSections ? TrackSpeedAt(c->TrackSection, c->SectionDist) : 0;
}

void DoCarCollisions() {}
void TrackCollisionResponse(u16) {}

void KerbTyreDamage(u16 car) {
    for (u16 w = 0; w < 4; ++w) TyreScrub(car, w);
}

void CrashTimerStep(u16) {}
void StartCrashTimer(u16 car) { CarTable[car]->Flags |= CF_CRASH_TIMER; }
// The distance is left unwritten, so the result must be tested before it is read.
u16 FindCarInRange(u16, i16, i32, i32 *) { return 0xFFFF; }
void ReviewPitPlan(u16, u16) {}
// Every box as a body 400 wide and 1000 long gives; no edge table yet.
CarBox CarBoxes[24];
i16 AllocCarBoxes() {
    for (CarBox &box : CarBoxes) box = CarBox{440, 1000, {}, {}};
    return 0;
}
void FreeCarBoxes() {}
void CrashControls(u16) {}
void CarSpinStep(u16) {}

void CarImpact(u16 car, u16 side, u16 kind, i32 speedDifference, u16 other) {
    // Calls past the 64th are dropped and the count stays at 64, a valid bound for reading.
    if (CarImpactCallCount < 64)
        CarImpactCalls[CarImpactCallCount++] = CarImpactCall{car, side, kind, other, speedDifference};
}

bool DistanceToCarBox(u16 car, const i32 point[3], i32 *outDistance, u16 *outSide, u16) {
    const CarControl *c = CarTable[car];
    // Measured to the car's own position, not to a box edge; the height in point[1] is ignored.
    if (outDistance) *outDistance = Distance2D(c->xp, c->zp, point[0], point[2]);
    if (outSide) *outSide = 0;
    return true;
}
